// Vector: a three-dimensional vector value with public float components x, y and z.
#include "geometry.h"

#include <cmath>

namespace tarnel::geometry {

namespace {

nb::object cls_of(nb::handle self) {
    return nb::borrow(reinterpret_cast<PyObject*>(Py_TYPE(self.ptr())));
}

nb::object num(PyObject* r) {
    if (!r)
        throw nb::python_error();
    return nb::steal(r);
}

nb::object init(Call& c) {
    setattr(c.self(), names::x, c[1]);
    setattr(c.self(), names::y, c[2]);
    setattr(c.self(), names::z, c[3]);
    return nb::none();
}

Name* const components[3] = {&names::x, &names::y, &names::z};

nb::object equals(Call& c) { return tolerant_equals(c, Own::Vector, components); }

nb::object repr(Call& c) {
    std::string text = "Vector(";
    for (int i = 0; i < 3; ++i) {
        if (i)
            text += ", ";
        text += to_string(getattr(c.self(), *components[i]));
    }
    return nb::str((text + ")").c_str());
}

nb::object neg(Call& c) {
    nb::handle self = c.self();
    nb::object x = num(PyNumber_Negative(getattr(self, names::x).ptr()));
    nb::object y = num(PyNumber_Negative(getattr(self, names::y).ptr()));
    nb::object z = num(PyNumber_Negative(getattr(self, names::z).ptr()));
    return call(cls_of(self), {x, y, z});
}

// Component-wise self (op) other, through the components' own arithmetic.
nb::object componentwise(Call& c, PyObject* (*op)(PyObject*, PyObject*)) {
    nb::handle self = c.self(), other = c[1];
    nb::object r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = num(op(getattr(self, *components[i]).ptr(), getattr(other, *components[i]).ptr()));
    return call(cls_of(self), {r[0], r[1], r[2]});
}

nb::object add(Call& c) {
    return componentwise(c, PyNumber_Add);
}
nb::object sub(Call& c) {
    return componentwise(c, PyNumber_Subtract);
}

nb::object mul(Call& c) {
    nb::handle self = c.self(), s = c[1];
    nb::object r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = num(PyNumber_Multiply(getattr(self, *components[i]).ptr(), s.ptr()));
    return call(cls_of(self), {r[0], r[1], r[2]});
}

nb::object rmul(Call& c) {
    return call_method(c.self(), names::mul, {c[1]});
}

nb::object squared_magnitude(Call& c) {
    nb::object two = nb::int_(2);
    nb::object sum;
    for (Name* n : components) {
        nb::object sq = num(PyNumber_Power(getattr(c.self(), *n).ptr(), two.ptr(), Py_None));
        sum = sum.is_valid() ? num(PyNumber_Add(sum.ptr(), sq.ptr())) : sq;
    }
    return sum;
}

nb::object magnitude(Call& c) {
    const double sq = to_double(getattr(c.self(), names::squared_magnitude));
    if (sq < 0.0)
        raise(nb::handle(PyExc_ValueError), "math domain error");
    return make_float(std::sqrt(sq));
}

nb::object coordinates(Call& c) {
    nb::handle self = c.self();
    return nb::make_tuple(getattr(self, names::x), getattr(self, names::y),
                          getattr(self, names::z));
}

nb::object normalize(Call& c) {
    nb::handle self = c.self();
    nb::object m = getattr(self, names::magnitude);
    nb::object r[3];
    for (int i = 0; i < 3; ++i) {
        PyObject* q = PyNumber_TrueDivide(getattr(self, *components[i]).ptr(), m.ptr());
        if (!q && PyErr_ExceptionMatches(PyExc_ZeroDivisionError)) {
            nb::python_error division;
            raise_in_handler(division.value(), PyExc_ValueError, "Null vector can't be normalized");
        }
        r[i] = num(q);
    }
    return call(cls_of(self), {r[0], r[1], r[2]});
}

nb::object dot(Call& c) {
    nb::handle self = c.self(), other = c[1];
    nb::object sum;
    for (Name* n : components) {
        nb::object p = num(PyNumber_Multiply(getattr(self, *n).ptr(), getattr(other, *n).ptr()));
        sum = sum.is_valid() ? num(PyNumber_Add(sum.ptr(), p.ptr())) : p;
    }
    return sum;
}

nb::object cross(Call& c) {
    nb::handle self = c.self(), other = c[1];
    nb::object a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = getattr(self, *components[i]);
        b[i] = getattr(other, *components[i]);
    }
    auto term = [&](int i, int j) {
        nb::object p = num(PyNumber_Multiply(a[i].ptr(), b[j].ptr()));
        nb::object q = num(PyNumber_Multiply(a[j].ptr(), b[i].ptr()));
        return num(PyNumber_Subtract(p.ptr(), q.ptr()));
    };
    return call(cls_of(self), {term(1, 2), term(2, 0), term(0, 1)});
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
                Ann::none(),
                ":param x: X-coordinate.\n:param y: Y-coordinate.\n"
                ":param z: Z-coordinate, 0 when not given.\n"})
        .method({"__getitem__", xyz_item, {self_(), arg("index", Ann::int_())}, Ann::float_()})
        .method({"__iter__", xyz_iter, {self_()}, Ann::expr("Iterator[float]")})
        .method(
            {"__eq__",
             equals,
             {self_(), arg("other", Ann::object(reinterpret_cast<PyObject*>(&PyBaseObject_Type)))},
             Ann::bool_()})
        .method({"__repr__", repr, {self_()}, Ann::str()})
        .method({"__neg__", neg, {self_()}, self_ann})
        .method({"__add__", add, {self_(), arg("other", self_ann)}, self_ann})
        .method({"__sub__", sub, {self_(), arg("other", self_ann)}, self_ann})
        .method({"__mul__", mul, {self_(), arg("other", Ann::float_())}, self_ann})
        .method({"__rmul__", rmul, {self_(), arg("other", Ann::float_())}, self_ann})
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
