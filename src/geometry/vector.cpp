// Vector: a three-dimensional vector value with public float components x, y and z.
#include "geometry.h"

#include <cmath>

namespace tarnel::geometry {

namespace {

Name* const components[3] = {&names::x, &names::y, &names::z};

nb::object init(Call& c) {
    auto [self, x, y, z] = c.args<4>();
    setattr(self, names::x, x);
    setattr(self, names::y, y);
    setattr(self, names::z, z);
    return nb::none();
}

nb::object equals(Call& c) {
    return tolerant_equals(c, Own::Vector, components);
}

nb::object repr(Call& c) {
    auto [self] = c.args<1>();
    std::string text = "Vector(";
    for (int i = 0; i < 3; ++i) {
        if (i)
            text += ", ";
        text += to_string(getattr(self, *components[i]));
    }
    return make_str(text + ")");
}

nb::object neg(Call& c) {
    auto [self] = c.args<1>();
    nb::object x = negative(getattr(self, names::x));
    nb::object y = negative(getattr(self, names::y));
    nb::object z = negative(getattr(self, names::z));
    return call(type_of(self), {x, y, z});
}

// Component-wise self (op) other, through the components' own arithmetic.
nb::object componentwise(Call& c, nb::object (*op)(nb::handle, nb::handle)) {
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

nb::object scale(Call& c) {
    auto [self, factor] = c.args<2>();
    nb::object r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = multiply(getattr(self, *components[i]), factor);
    return call(type_of(self), {r[0], r[1], r[2]});
}

nb::object scale_from_left(Call& c) {
    auto [self, factor] = c.args<2>();
    return call_method(self, names::mul, {factor});
}

nb::object squared_magnitude(Call& c) {
    auto [self] = c.args<1>();
    nb::object two = nb::int_(2);
    nb::object sum;
    for (Name* n : components) {
        nb::object sq = checked(PyNumber_Power(getattr(self, *n).ptr(), two.ptr(), Py_None));
        sum = sum.is_valid() ? add(sum, sq) : sq;
    }
    return sum;
}

nb::object magnitude(Call& c) {
    auto [self] = c.args<1>();
    const double sq = to_double(getattr(self, names::squared_magnitude));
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

nb::object normalize(Call& c) {
    auto [self] = c.args<1>();
    nb::object m = getattr(self, names::magnitude);
    nb::object r[3];
    for (int i = 0; i < 3; ++i) {
        try {
            r[i] = true_divide(getattr(self, *components[i]), m);
        } catch (nb::python_error& division) {
            if (!division.matches(PyExc_ZeroDivisionError))
                throw;
            raise_in_handler(division.value(), PyExc_ValueError, "Null vector can't be normalized");
        }
    }
    return call(type_of(self), {r[0], r[1], r[2]});
}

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

nb::object cross(Call& c) {
    auto [self, other] = c.args<2>();
    nb::object a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = getattr(self, *components[i]);
        b[i] = getattr(other, *components[i]);
    }
    auto term = [&](int i, int j) {
        nb::object p = multiply(a[i], b[j]);
        nb::object q = multiply(a[j], b[i]);
        return subtract(p, q);
    };
    return call(type_of(self), {term(1, 2), term(2, 0), term(0, 1)});
}

} // namespace

void bind_vector(Module& m) {
    ClassBuilder cls(
        m, "Vector", {},
        "A three-dimensional vector in space.\n\n"
        "Supports negation, addition, subtraction, multiplication by a number from either side,\n"
        "the dot product and the cross product:\n\n"
        "    -Vector(1, 2, 3)                          # Vector(-1, -2, -3)\n"
        "    Vector(1, 2, 3) + Vector(1, 2, 3)         # Vector(2, 4, 6)\n"
        "    Vector(1, 2, 3) * 3 == 3 * Vector(1, 2, 3)  # Vector(3, 6, 9)\n"
        "    Vector(1, 2, 3).dot(Vector(1, 2, 3))      # 14\n"
        "    Vector(1, 0, 0).cross(Vector(0, 1, 0))    # Vector(0, 0, 1)\n");
    const Ann self_ann = Ann::text_ref("Vector");
    cls.method({"__init__",
                init,
                {self_(), arg("x", Ann::float_()), arg("y", Ann::float_()),
                 arg("z", Ann::float_()).def(0.0)},
                Ann::unannotated(),
                ":param x: X-coordinate.\n:param y: Y-coordinate.\n"
                ":param z: Z-coordinate, 0 when not given.\n"});
    value_protocol(cls, equals, repr);
    cls.method({"__neg__", neg, {self_()}, self_ann})
        .method({"__add__", add_vector, {self_(), arg("other", self_ann)}, self_ann})
        .method({"__sub__", subtract_vector, {self_(), arg("other", self_ann)}, self_ann})
        .method({"__mul__", scale, {self_(), arg("other", Ann::float_())}, self_ann})
        .method({"__rmul__", scale_from_left, {self_(), arg("other", Ann::float_())}, self_ann})
        .property({"squared_magnitude",
                   squared_magnitude,
                   {self_()},
                   Ann::float_(),
                   "Magnitude without taking the square root, cheaper than `magnitude`."})
        .property({"magnitude", magnitude, {self_()}, Ann::float_(), "Length of the vector."})
        .property({"coordinates",
                   coordinates,
                   {self_()},
                   Ann::expr("Tuple[float, float, float]"),
                   "Coordinates as a tuple (X, Y, Z)."})
        .method({"normalize",
                 normalize,
                 {self_()},
                 self_ann,
                 "The vector scaled to unit length.\n\n:raises ValueError: for the null vector.\n"})
        .method({"dot", dot, {self_(), arg("other", self_ann)}, Ann::float_(), "Scalar product."})
        .method({"cross", cross, {self_(), arg("other", self_ann)}, self_ann, "Vector product."});
    finish(cls, Own::Vector);
}

} // namespace tarnel::geometry
