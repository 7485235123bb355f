// Point: a read-only position with float coordinates _x, _y and _z.
#include "binding/record.h"
#include "geometry.h"
#include "value_rows.h"

#include "arrays.h"

namespace tarnel::geometry {

namespace {

using namespace record;

// Axis order shared by repr and vector_to: entry i must name component i, because vector_to pairs
// it with item i of its argument. Reads through these names go by the public attributes, not the
// stored fields.
Name* const coordinates_[3] = {&names::x, &names::y, &names::z};

// The stored attributes that equals hands to tolerant_equals. They must be the same names that
// point_init stores and the x, y and z properties read.
Name* const stored_[3] = {&names::_x, &names::_y, &names::_z};

nb::object equals(Call& c) {
    return tolerant_equals(c, Own::Point, stored_);
}

// Each coordinate goes through Python's own format protocol with ".3e", so Point(1, 2) gives
// "Point(1.000e+00, 2.000e+00, 0.000e+00)".
nb::object repr(Call& c) {
    auto [self] = c.args<1>();
    nb::object format = make_str(".3e");
    std::string text = "Point(";
    for (int i = 0; i < 3; ++i) {
        nb::object value = getattr(self, *coordinates_[i]);
        nb::object formatted = checked(PyObject_Format(value.ptr(), format.ptr()));
        if (i)
            text += ", ";
        text += to_text(formatted);
    }
    return str_passing(text + ")");
}

// All three coordinates are turned into doubles before the array is made, in the order X, Y, Z.
nb::object coordinates(Call& c) {
    auto [self] = c.args<1>();
    const double v[3] = {to_double(getattr(self, names::x)), to_double(getattr(self, names::y)),
                         to_double(getattr(self, names::z))};
    return arrays::vector(v, 3);
}

// Calls the type of self rather than the module's Point, so an instance of a subclass gives
// another of that subclass. Its constructor must therefore accept three positional coordinates.
nb::object copy(Call& c) {
    auto [self] = c.args<1>();
    return call(type_of(self),
                {getattr(self, names::_x), getattr(self, names::_y), getattr(self, names::_z)});
}

// Leaves the decision to Python's ==, so the tolerances are those of __eq__, and the result is
// passed on as the comparison gives it.
nb::object coincides_with(Call& c) {
    auto [self, other] = c.args<2>();
    return rich_compare(self, other, Py_EQ);
}

// Target minus self: from (1, 2, 0) to (4, 6, 0) gives Vector(3, 4, 0). The target is read by
// index and self by attribute, which is why a plain tuple works as `point`.
nb::object vector_to(Call& c) {
    auto [self, point] = c.args<2>();
    nb::object d[3];
    for (int i = 0; i < 3; ++i) {
        nb::object theirs = item(point, i);
        d[i] = subtract(theirs, getattr(self, *coordinates_[i]));
    }
    return call(lookup(c, Own::Vector), {d[0], d[1], d[2]});
}

// Both points become tuples and then numpy arrays, so the subtraction is elementwise: (4, 6, 0)
// seen from (1, 2, 0) gives [3, 4, 0]. For spherical output it is this difference that is
// converted, not the point itself. np and the conversion function are read from the module's
// globals at each call.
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

constexpr Ann point_ann = Ann::text_ref("Point");
// For arguments that are read by index or converted to a tuple, where a bare coordinate triple
// serves as well as a Point.
constexpr Ann point_like = Ann::expr("Union['Point', Tuple[float, float, float]]");

// None is refused before the coordinates are converted.
constexpr Constructor point_init{
    .params = {self_(), arg("x", Ann::builtin("float")), arg("y", Ann::builtin("float")),
               arg("z", Ann::builtin("float")).def(0.0)},
    .steps = {{.kind = Step::Kind::Check,
               .check = refuse_none,
               .params = {"x", "y", "z"},
               .exception = "TypeError",
               .prefix = "Cannot instantiate a Point with None."},
              store("_x", value_of("x"), Transform::Float),
              store("_y", value_of("y"), Transform::Float),
              store("_z", value_of("z"), Transform::Float)},
    .doc = ":param x: X-coordinate.\n:param y: Y-coordinate.\n"
           ":param z: Z-coordinate, 0 when not given.\n"
           ":raises TypeError: for a None coordinate.\n",
};

// The params of each method must match in number what its hook unpacks with c.args: three for
// get_local_coordinates, two for vector_to, one for copy. The stored names in the properties must
// stay those that point_init fills.
constexpr RecordTable point{
    .name = "Point",
    .doc = "A point given by the three-dimensional coordinates X, Y and Z; the basis of\n"
           "many structural two- and three-dimensional objects.\n\n"
           "``Point(1, 2)`` is a two-dimensional point, its Z being 0.\n",
    .init = &point_init,
    .members = {xyz_item_member,
                xyz_iter_member,
                {.kind = Member::Kind::Method,
                 .name = "__eq__",
                 .impl = equals,
                 .params = {self_(), arg("other", Ann::builtin("object"))},
                 .ret = Ann::bool_()},
                {.kind = Member::Kind::Method,
                 .name = "__repr__",
                 .impl = repr,
                 .params = {self_()},
                 .ret = Ann::str()},
                stored_property("x", "_x", Ann::float_(), "X-coordinate."),
                stored_property("y", "_y", Ann::float_(), "Y-coordinate."),
                stored_property("z", "_z", Ann::float_(), "Z-coordinate."),
                hook_property("coordinates", coordinates, Ann::expr("np.ndarray"),
                              "Coordinates as an array (X, Y, Z)."),
                {.kind = Member::Kind::Method,
                 .name = "copy",
                 .impl = copy,
                 .params = {self_()},
                 .ret = point_ann,
                 .doc = "A deep copy of the point."},
                {.kind = Member::Kind::Method,
                 .name = "coincides_with",
                 .impl = coincides_with,
                 .params = {self_(), arg("other", point_ann)},
                 .ret = Ann::bool_(),
                 .doc = "True when the point coincides with `other` within the tolerances."},
                {.kind = Member::Kind::Method,
                 .name = "vector_to",
                 .impl = vector_to,
                 .params = {self_(), arg("point", point_like)},
                 .ret = Ann::expr("Vector"),
                 .doc = "The vector pointing from this point to `point`.\n\n"
                        ":param point: a Point, or its coordinates (x, y, z).\n"},
                {.kind = Member::Kind::Method,
                 .name = "get_local_coordinates",
                 .impl = get_local_coordinates,
                 .params = {self_(), arg("local_origin", point_like),
                            arg("spherical", Ann::bool_()).def(false)},
                 .ret = Ann::expr("np.ndarray"),
                 .doc = "The coordinates of this point relative to a local origin.\n\n"
                        ":param local_origin: the origin, a Point or its coordinates (x, y, z).\n"
                        ":param spherical: True for spherical coordinates (r, theta, phi).\n"}},
};

} // namespace

// Ties the class to the Own::Point slot, the one that lookups of Point and the checks for the
// module's own Point refer to.
void bind_point(Module& m) {
    finish(m, point, Own::Point);
}

} // namespace tarnel::geometry
