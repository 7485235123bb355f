// Vector: a three-dimensional vector value with public float components x, y and z.
#include "binding/record.h"
#include "geometry.h"
#include "value_rows.h"

#include <cmath>

namespace tarnel::geometry {

namespace {

using namespace record;

// The shared x, y, z order. cross relies on these positions for its index pairs, and the
// constructor calls below rely on them for argument order.
Name* const components[3] = {&names::x, &names::y, &names::z};

nb::object equals(Call& c) {
    return tolerant_equals(c, Own::Vector, components);
}

nb::object repr(Call& c) {
    auto [self] = c.args<1>();
    std::string text = "Vector(";
    for (int i = 0; i < 3; ++i) {
        if (i)
            text += ", ";
        text += to_text(getattr(self, *components[i]));
    }
    return str_passing(text + ")");
}

// The result is built by calling the type of self, here and in the other operations that return a
// vector. A subclass therefore gets its own type back, and its constructor must accept three
// positional values.
nb::object neg(Call& c) {
    auto [self] = c.args<1>();
    nb::object x = negative(getattr(self, names::x));
    nb::object y = negative(getattr(self, names::y));
    nb::object z = negative(getattr(self, names::z));
    return call(type_of(self), {x, y, z});
}

// Component-wise self (op) other, through the components' own arithmetic.
nb::object componentwise(Call& c, nb::object (*op)(nb::handle, nb::handle)) {
    // Nothing checks the type of other; it only needs x, y and z. The component of self is the
    // left operand, which matters for subtraction: (1, 2, 3) - (0, 1, 5) gives (1, 1, -2).
    auto [self, other] = c.args<2>();
    nb::object r[3];
    for (int i = 0; i < 3; ++i) {
        nb::object mine = getattr(self, *components[i]);
        r[i] = op(mine, getattr(other, *components[i]));
    }
    return call(type_of(self), {r[0], r[1], r[2]});
}

nb::object add_vector(Call& c) {
    return componentwise(c, add);
}
nb::object subtract_vector(Call& c) {
    return componentwise(c, subtract);
}

// The component stands on the left of each product, so its own multiplication is tried first, and
// an unsuitable factor fails there.
nb::object scale(Call& c) {
    auto [self, factor] = c.args<2>();
    nb::object r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = multiply(getattr(self, *components[i]), factor);
    return call(type_of(self), {r[0], r[1], r[2]});
}

// Python comes here for 3 * v after int has declined the product. Forwarding through the __mul__
// method lets a subclass that overrides it cover both sides.
nb::object scale_from_left(Call& c) {
    auto [self, factor] = c.args<2>();
    return call_method(self, names::mul, {factor});
}

// The sum starts as the first square instead of zero, so the result keeps the type the components'
// arithmetic gives: the integers 1, 2 and 3 yield the integer 14.
nb::object squared_magnitude(Call& c) {
    auto [self] = c.args<1>();
    nb::object two = nb::int_(2);
    nb::object sum;
    for (Name* n : components) {
        // This is Python's own power, so a float component too large to square raises
        // OverflowError instead of turning into infinity.
        nb::object sq = checked(PyNumber_Power(getattr(self, *n).ptr(), two.ptr(), Py_None));
        sum = sum.is_valid() ? add(sum, sq) : sq;
    }
    return sum;
}

// Reads squared_magnitude as an attribute, so an override in a subclass also changes the length.
nb::object magnitude(Call& c) {
    auto [self] = c.args<1>();
    const double sq = to_double(getattr(self, names::squared_magnitude));
    // A sum of real squares is not negative, but an overridden property or unusual component type
    // could give such a value. The error then has the type Python's math.sqrt raises. NaN passes
    // this test and comes out as NaN.
    if (sq < 0.0)
        raise(nb::handle(PyExc_ValueError), "math domain error");
    return make_float(std::sqrt(sq));
}

nb::object coordinates(Call& c) {
    auto [self] = c.args<1>();
    nb::object x = getattr(self, names::x);
    nb::object y = getattr(self, names::y);
    nb::object z = getattr(self, names::z);
    return nb::make_tuple(x, y, z);
}

// The length is read once and divides every component: (3, 4, 0) has length 5.0 and becomes (0.6,
// 0.8, 0.0).
nb::object normalize(Call& c) {
    auto [self] = c.args<1>();
    nb::object m = getattr(self, names::magnitude);
    nb::object r[3];
    for (int i = 0; i < 3; ++i) {
        // The null vector is recognised by the failed division itself, not by a test beforehand:
        // its length is 0.0, so the first component already raises.
        try {
            r[i] = true_divide(getattr(self, *components[i]), m);
        } catch (nb::python_error& division) {
            // Any other error, such as a component that cannot be divided, goes on unchanged. Only
            // division by zero becomes the ValueError, with the original exception passed along.
            if (!division.matches(PyExc_ZeroDivisionError))
                throw;
            raise_in_handler(division.value(), PyExc_ValueError, "Null vector can't be normalized");
        }
    }
    return call(type_of(self), {r[0], r[1], r[2]});
}

// As in squared_magnitude, the sum starts as the first term. (1, 2, 3) and (4, 5, 6) give 4 + 10 +
// 18 = 32.
nb::object dot(Call& c) {
    auto [self, other] = c.args<2>();
    nb::object sum;
    for (Name* n : components) {
        nb::object mine = getattr(self, *n);
        nb::object p = multiply(mine, getattr(other, *n));
        sum = sum.is_valid() ? add(sum, p) : p;
    }
    return sum;
}

// All six components are read before any arithmetic, since each one is used in two of the terms.
nb::object cross(Call& c) {
    auto [self, other] = c.args<2>();
    nb::object a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = getattr(self, *components[i]);
        b[i] = getattr(other, *components[i]);
    }
    // The pairs (1, 2), (2, 0) and (0, 1) run cyclically, which sets the signs; swapping a pair
    // would negate that component. For (1, 2, 3) and (4, 5, 6) the terms are 12 - 15 = -3, 12 - 6
    // = 6 and 5 - 8 = -3.
    auto term = [&](int i, int j) {
        nb::object p = multiply(a[i], b[j]);
        nb::object q = multiply(a[j], b[i]);
        return subtract(p, q);
    };
    return call(type_of(self), {term(1, 2), term(2, 0), term(0, 1)});
}

// The class appears in its own signatures, so the annotation refers to it by name.
constexpr Ann vector_ann = Ann::text_ref("Vector");

// Only z has a default, so Vector(1, 2) lies in the x-y plane with z = 0.0.
constexpr Constructor vector_init{
    .params = {self_(), arg("x", Ann::float_()), arg("y", Ann::float_()),
               arg("z", Ann::float_()).def(0.0)},
    .steps = {store("x", value_of("x")), store("y", value_of("y")), store("z", value_of("z"))},
    .doc = ":param x: X-coordinate.\n:param y: Y-coordinate.\n"
           ":param z: Z-coordinate, 0 when not given.\n",
};

// squared_magnitude and magnitude have to stay properties: magnitude and normalize read them as
// attributes, as does the area computation of Triangle, and a plain method would hand them a bound
// method in place of a number.
constexpr RecordTable vector{
    .name = "Vector",
    .doc = "A three-dimensional vector in space.\n\n"
           "Supports negation, addition, subtraction, multiplication by a number from either "
           "side,\nthe dot product and the cross product:\n\n"
           "    -Vector(1, 2, 3)                          # Vector(-1, -2, -3)\n"
           "    Vector(1, 2, 3) + Vector(1, 2, 3)         # Vector(2, 4, 6)\n"
           "    Vector(1, 2, 3) * 3 == 3 * Vector(1, 2, 3)  # Vector(3, 6, 9)\n"
           "    Vector(1, 2, 3).dot(Vector(1, 2, 3))      # 14\n"
           "    Vector(1, 0, 0).cross(Vector(0, 1, 0))    # Vector(0, 0, 1)\n",
    .init = &vector_init,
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
                {.kind = Member::Kind::Method,
                 .name = "__neg__",
                 .impl = neg,
                 .params = {self_()},
                 .ret = vector_ann},
                {.kind = Member::Kind::Method,
                 .name = "__add__",
                 .impl = add_vector,
                 .params = {self_(), arg("other", vector_ann)},
                 .ret = vector_ann},
                {.kind = Member::Kind::Method,
                 .name = "__sub__",
                 .impl = subtract_vector,
                 .params = {self_(), arg("other", vector_ann)},
                 .ret = vector_ann},
                {.kind = Member::Kind::Method,
                 .name = "__mul__",
                 .impl = scale,
                 .params = {self_(), arg("other", Ann::float_())},
                 .ret = vector_ann},
                {.kind = Member::Kind::Method,
                 .name = "__rmul__",
                 .impl = scale_from_left,
                 .params = {self_(), arg("other", Ann::float_())},
                 .ret = vector_ann},
                hook_property(
                    "squared_magnitude", squared_magnitude, Ann::float_(),
                    "Magnitude without taking the square root, cheaper than `magnitude`."),
                hook_property("magnitude", magnitude, Ann::float_(), "Length of the vector."),
                hook_property("coordinates", coordinates, Ann::expr("Tuple[float, float, float]"),
                              "Coordinates as a tuple (X, Y, Z)."),
                {.kind = Member::Kind::Method,
                 .name = "normalize",
                 .impl = normalize,
                 .params = {self_()},
                 .ret = vector_ann,
                 .doc = "The vector scaled to unit length.\n\n:raises ValueError: for the null "
                        "vector.\n"},
                {.kind = Member::Kind::Method,
                 .name = "dot",
                 .impl = dot,
                 .params = {self_(), arg("other", vector_ann)},
                 .ret = Ann::float_(),
                 .doc = "Scalar product."},
                {.kind = Member::Kind::Method,
                 .name = "cross",
                 .impl = cross,
                 .params = {self_(), arg("other", vector_ann)},
                 .ret = vector_ann,
                 .doc = "Vector product."}},
};

} // namespace

// The key must be the one that equals passes to tolerant_equals.
void bind_vector(Module& m) {
    finish(m, vector, Own::Vector);
}

} // namespace tarnel::geometry
