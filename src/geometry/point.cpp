// Point: a read-only position with float coordinates _x, _y and _z.
#include "geometry.h"

#include "arrays.h"

namespace tarnel::geometry {

namespace {

Name* const coordinates_[3] = {&names::x, &names::y, &names::z};

Name* const stored_[3] = {&names::_x, &names::_y, &names::_z};

nb::object init(Call& c) {
    auto [self, x, y, z] = c.args<4>();
    const nb::handle given[3] = {x, y, z};
    for (nb::handle v : given)
        if (v.is_none())
            raise(nb::handle(PyExc_TypeError), "Cannot instantiate a Point with None.");
    for (int i = 0; i < 3; ++i) {
        nb::handle v = given[i];
        setattr(self, *stored_[i],
                PyFloat_CheckExact(v.ptr()) ? nb::borrow(v) : make_float(to_double(v)));
    }
    return nb::none();
}

nb::object equals(Call& c) {
    return tolerant_equals(c, Own::Point, stored_);
}

nb::object repr(Call& c) {
    auto [self] = c.args<1>();
    nb::object format = make_str(".3e");
    std::string text = "Point(";
    for (int i = 0; i < 3; ++i) {
        nb::object value = getattr(self, *coordinates_[i]);
        nb::object formatted = checked(PyObject_Format(value.ptr(), format.ptr()));
        if (i)
            text += ", ";
        text += to_string(formatted);
    }
    return make_str(text + ")");
}

nb::object get_x(Call& c) {
    auto [self] = c.args<1>();
    return getattr(self, names::_x);
}
nb::object get_y(Call& c) {
    auto [self] = c.args<1>();
    return getattr(self, names::_y);
}
nb::object get_z(Call& c) {
    auto [self] = c.args<1>();
    return getattr(self, names::_z);
}

nb::object coordinates(Call& c) {
    auto [self] = c.args<1>();
    const double v[3] = {to_double(getattr(self, names::x)), to_double(getattr(self, names::y)),
                         to_double(getattr(self, names::z))};
    return arrays::vector(v, 3);
}

nb::object copy(Call& c) {
    auto [self] = c.args<1>();
    return call(type_of(self),
                {getattr(self, names::_x), getattr(self, names::_y), getattr(self, names::_z)});
}

nb::object coincides_with(Call& c) {
    auto [self, other] = c.args<2>();
    return rich_compare(self, other, Py_EQ);
}

nb::object vector_to(Call& c) {
    auto [self, point] = c.args<2>();
    nb::object d[3];
    for (int i = 0; i < 3; ++i) {
        nb::object theirs = item(point, i);
        d[i] = subtract(theirs, getattr(self, *coordinates_[i]));
    }
    return call(lookup(c, Own::Vector), {d[0], d[1], d[2]});
}

nb::object get_local_coordinates(Call& c) {
    auto [self, local_origin, spherical] = c.args<3>();
    nb::object array = getattr(c.global(names::np), names::array);
    nb::object own = call(array, {to_tuple(self)});
    nb::object origin = call(array, {to_tuple(local_origin)});
    nb::object result = subtract(own, origin);
    if (truth(spherical))
        return call(c.global(names::cartesian_to_spherical), {result});
    return result;
}

} // namespace

void bind_point(Module& m) {
    ClassBuilder cls(m, "Point", {},
                     "A point given by the three-dimensional coordinates X, Y and Z; the basis of\n"
                     "many structural two- and three-dimensional objects.\n\n"
                     "``Point(1, 2)`` is a two-dimensional point, its Z being 0.\n");
    const Ann self_ann = Ann::text_ref("Point");
    const Ann number = Ann::type(&PyFloat_Type);
    const Ann point_like = Ann::expr("Union['Point', Tuple[float, float, float]]");
    cls.method({"__init__",
                init,
                {self_(), arg("x", number), arg("y", number), arg("z", number).def(0.0)},
                Ann::unannotated(),
                ":param x: X-coordinate.\n:param y: Y-coordinate.\n"
                ":param z: Z-coordinate, 0 when not given.\n"
                ":raises TypeError: for a None coordinate.\n"});
    value_protocol(cls, equals, repr);
    cls.property({"x", get_x, {self_()}, Ann::float_(), "X-coordinate."})
        .property({"y", get_y, {self_()}, Ann::float_(), "Y-coordinate."})
        .property({"z", get_z, {self_()}, Ann::float_(), "Z-coordinate."})
        .property({"coordinates",
                   coordinates,
                   {self_()},
                   Ann::expr("np.ndarray"),
                   "Coordinates as an array (X, Y, Z)."})
        .method({"copy", copy, {self_()}, self_ann, "A deep copy of the point."})
        .method({"coincides_with",
                 coincides_with,
                 {self_(), arg("other", self_ann)},
                 Ann::bool_(),
                 "True when the point coincides with `other` within the tolerances."})
        .method({"vector_to",
                 vector_to,
                 {self_(), arg("point", point_like)},
                 Ann::expr("Vector"),
                 "The vector pointing from this point to `point`.\n\n"
                 ":param point: a Point, or its coordinates (x, y, z).\n"})
        .method(
            {"get_local_coordinates",
             get_local_coordinates,
             {self_(), arg("local_origin", point_like), arg("spherical", Ann::bool_()).def(false)},
             Ann::expr("np.ndarray"),
             "The coordinates of this point relative to a local origin.\n\n"
             ":param local_origin: the origin, a Point or its coordinates (x, y, z).\n"
             ":param spherical: True for spherical coordinates (r, theta, phi).\n"});
    finish(cls, Own::Point);
}

} // namespace tarnel::geometry
