// Point: a read-only position with float coordinates _x, _y and _z.
#include "geometry.h"

#include "arrays.h"

namespace tarnel::geometry {

namespace {

nb::object init(Call& c) {
    for (int i = 1; i <= 3; ++i)
        if (c.is_none(i))
            raise(nb::handle(PyExc_TypeError), "Cannot instantiate a Point with None.");
    Name* const slots[3] = {&names::_x, &names::_y, &names::_z};
    for (int i = 1; i <= 3; ++i) {
        nb::handle v = c[i];
        setattr(c.self(), *slots[i - 1],
                PyFloat_CheckExact(v.ptr()) ? nb::borrow(v) : make_float(to_double(v)));
    }
    return nb::none();
}

Name* const coordinates_[3] = {&names::x, &names::y, &names::z};

Name* const stored_[3] = {&names::_x, &names::_y, &names::_z};

nb::object equals(Call& c) { return tolerant_equals(c, Own::Point, stored_); }

nb::object repr(Call& c) {
    nb::object format = nb::str(".3e");
    std::string text = "Point(";
    for (int i = 0; i < 3; ++i) {
        PyObject* f = PyObject_Format(getattr(c.self(), *coordinates_[i]).ptr(), format.ptr());
        if (!f)
            throw nb::python_error();
        if (i)
            text += ", ";
        text += to_string(nb::steal(f));
    }
    return nb::str((text + ")").c_str());
}

nb::object get_x(Call& c) {
    return getattr(c.self(), names::_x);
}
nb::object get_y(Call& c) {
    return getattr(c.self(), names::_y);
}
nb::object get_z(Call& c) {
    return getattr(c.self(), names::_z);
}

nb::object coordinates(Call& c) {
    const double v[3] = {to_double(getattr(c.self(), names::x)),
                         to_double(getattr(c.self(), names::y)),
                         to_double(getattr(c.self(), names::z))};
    return arrays::vector(v, 3);
}

nb::object copy(Call& c) {
    nb::handle self = c.self();
    return call(nb::handle(reinterpret_cast<PyObject*>(Py_TYPE(self.ptr()))),
                {getattr(self, names::_x), getattr(self, names::_y), getattr(self, names::_z)});
}

nb::object coincides_with(Call& c) {
    PyObject* r = PyObject_RichCompare(c.self().ptr(), c[1].ptr(), Py_EQ);
    if (!r)
        throw nb::python_error();
    return nb::steal(r);
}

nb::object vector_to(Call& c) {
    nb::handle self = c.self(), point = c[1];
    nb::object d[3];
    for (int i = 0; i < 3; ++i) {
        PyObject* item = PySequence_Check(point.ptr())
                             ? PySequence_GetItem(point.ptr(), i)
                             : PyObject_GetItem(point.ptr(), nb::int_(i).ptr());
        if (!item)
            throw nb::python_error();
        nb::object held = nb::steal(item);
        PyObject* r = PyNumber_Subtract(item, getattr(self, *coordinates_[i]).ptr());
        if (!r)
            throw nb::python_error();
        d[i] = nb::steal(r);
    }
    return call(lookup(c, Own::Vector), {d[0], d[1], d[2]});
}

nb::object get_local_coordinates(Call& c) {
    nb::object np = c.global(names::np);
    nb::object array = np.attr("array");
    nb::object own_items = nb::steal(PySequence_Tuple(c.self().ptr()));
    if (!own_items.is_valid())
        throw nb::python_error();
    nb::object own = call(array, {own_items});
    nb::object origin_items = nb::steal(PySequence_Tuple(c[1].ptr()));
    if (!origin_items.is_valid())
        throw nb::python_error();
    nb::object origin = call(array, {origin_items});
    PyObject* diff = PyNumber_Subtract(own.ptr(), origin.ptr());
    if (!diff)
        throw nb::python_error();
    nb::object result = nb::steal(diff);
    if (truth(c[2]))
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
    const Ann number = Ann::object(reinterpret_cast<PyObject*>(&PyFloat_Type));
    const Ann point_like = Ann::expr("Union['Point', Tuple[float, float, float]]");
    cls.method({"__init__",
                init,
                {self_(), arg("x", number), arg("y", number), arg("z", number).def(0.0)},
                Ann::none(),
                ":param x: X-coordinate.\n:param y: Y-coordinate.\n"
                ":param z: Z-coordinate, 0 when not given.\n"
                ":raises TypeError: for a None coordinate.\n"})
        .method({"__getitem__", xyz_item, {self_(), arg("index", Ann::int_())}, Ann::float_()})
        .method({"__iter__", xyz_iter, {self_()}, Ann::expr("Iterator[float]")})
        .method(
            {"__eq__",
             equals,
             {self_(), arg("other", Ann::object(reinterpret_cast<PyObject*>(&PyBaseObject_Type)))},
             Ann::bool_()})
        .method({"__repr__", repr, {self_()}, Ann::str()})
        .property({"x", get_x, {self_()}, Ann::float_(), "X-coordinate."})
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
