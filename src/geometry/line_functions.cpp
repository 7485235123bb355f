// The two-dimensional line functions, the region overlap and the pair iterator.
//
// A function runs on doubles when its line arguments are the module's own Lines and every
// module name its steps call still holds the module's own function; otherwise each step calls
// what the module name holds at that moment.
#include "geometry.h"

namespace tarnel::geometry {

namespace {

Name zip_name{"zip"}, normalize_kw{"normalize"};

double attr_double(nb::handle obj, Name& name) {
    return to_double(getattr(obj, name));
}

nb::object coordinate(nb::handle line, Name& point, Name& axis) {
    return getattr(getattr(line, point), axis);
}

// `inclusive` as a fast path can use it: exactly True or False.
bool plain_bool(nb::handle obj, bool& out) {
    if (obj.ptr() != Py_True && obj.ptr() != Py_False)
        return false;
    out = obj.ptr() == Py_True;
    return true;
}

nb::object optional_point(Call& c, const std::optional<kernels::Vec2>& p) {
    return p ? new_point(c, p->x, p->y) : nb::none();
}

nb::object params_of(Call& c, nb::handle line) {
    return call(lookup(c, Own::get_line_function_parameters), {line});
}

nb::object get_line_function_parameters(Call& c) {
    return call_method(c[0], names::line_params, {});
}
nb::object line_is_horizontal(Call& c) {
    return getattr(c[0], names::horizontal);
}
nb::object line_is_vertical(Call& c) {
    return getattr(c[0], names::vertical);
}

nb::object between(Call& c, double x, double x1, double x2, nb::handle inclusive) {
    const double atol = to_double(c.global(names::atol));
    if (isclose(x, x1, 1e-09, atol) || isclose(x, x2, 1e-09, atol))
        return nb::borrow(inclusive);
    return nb::bool_((x1 < x && x < x2) || (x2 < x && x < x1));
}

nb::object between_bounds(Call& c) {
    return between(c, c.f(0), c.f(1), c.f(2), c[3]);
}

// x_between_bounds and y_between_bounds.
nb::object named_between_bounds(Call& c) {
    if (own(c, {Own::between_bounds}))
        return between(c, c.f(0), c.f(1), c.f(2), c[3]);
    return call(lookup(c, Own::between_bounds), {c[0], c[1], c[2], c[3]});
}

nb::object extended_line_with_x(Call& c) {
    nb::handle line = c[0];
    const double x = c.f(1);
    Seg l;
    Tol tol;
    if (own(c, {Own::get_line_function_parameters, Own::Point}) && read_seg(line, l) &&
        fast_tolerances(c, tol)) {
        const kernels::Vec2 p = kernels::extended_line_with_x(l, x, tol);
        return new_point(c, p.x, p.y);
    }
    nb::object ab[2];
    unpack(params_of(c, line), ab, 2);
    const double y = to_double(ab[0]) * x + to_double(ab[1]);
    return call(lookup(c, Own::Point), {c[1], make_float(y)});
}

nb::object extended_line_with_y(Call& c) {
    nb::handle line = c[0];
    const double y = c.f(1);
    Seg l;
    Tol tol;
    if (own(c, {Own::get_line_function_parameters, Own::Point}) && read_seg(line, l) &&
        fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const double x = kernels::extended_line_with_y(l, y, tol, fault);
        check(fault);
        return make_float(x);
    }
    nb::object ab[2];
    unpack(params_of(c, line), ab, 2);
    const double a = to_double(ab[0]), b = to_double(ab[1]);
    if (a == 0.0)
        raise_fault(Fault::ZeroDivision);
    return make_float((y - b) / a);
}

nb::object bounded_line_with_y(Call& c) {
    nb::handle line = c[0];
    Seg l;
    Tol tol;
    if (own(c, {Own::extended_line_with_y, Own::between_bounds, Own::get_line_function_parameters,
                Own::Point}) &&
        read_seg(line, l) && fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const std::optional<double> x = kernels::bounded_line_with_y(l, c.f(1), tol, fault);
        check(fault);
        return x ? make_float(*x) : nb::none();
    }
    nb::object x = call(lookup(c, Own::extended_line_with_y), {line, c[1]});
    nb::object sx = coordinate(line, names::start_point, names::x);
    nb::object ex = coordinate(line, names::end_point, names::x);
    if (truth(call(lookup(c, Own::between_bounds), {x, sx, ex})))
        return x;
    return nb::none();
}

bool own_extended_lines(Call& c) {
    return own(c, {Own::line_is_vertical, Own::extended_line_with_x,
                   Own::get_line_function_parameters, Own::Point});
}

nb::object extended_lines(Call& c) {
    nb::handle l1 = c[0], l2 = c[1];
    Seg a, b;
    Tol tol;
    if (own_extended_lines(c) && read_seg(l1, a) && read_seg(l2, b) && fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const std::optional<kernels::Vec2> p = kernels::extended_lines(a, b, tol, fault);
        check(fault);
        return optional_point(c, p);
    }
    nb::object is_vertical = lookup(c, Own::line_is_vertical);
    if (truth(call(is_vertical, {l1})) && truth(call(is_vertical, {l2})))
        return nb::none();
    if (truth(call(is_vertical, {l1})))
        return call(lookup(c, Own::extended_line_with_x),
                    {l2, coordinate(l1, names::start_point, names::x)});
    if (truth(call(is_vertical, {l2})))
        return call(lookup(c, Own::extended_line_with_x),
                    {l1, coordinate(l2, names::start_point, names::x)});
    nb::object p1[2], p2[2];
    unpack(params_of(c, l1), p1, 2);
    unpack(params_of(c, l2), p2, 2);
    const double a1 = to_double(p1[0]), b1 = to_double(p1[1]);
    const double a2 = to_double(p2[0]), b2 = to_double(p2[1]);
    if (isclose(a1, a2, 1e-09, to_double(c.global(names::atol))))
        return nb::none();
    if (a2 - a1 == 0.0)
        raise_fault(Fault::ZeroDivision);
    const double x = (b1 - b2) / (a2 - a1);
    return new_point(c, x, a1 * x + b1);
}

bool own_bounded_extended(Call& c) {
    return own_extended_lines(c) && own(c, {Own::extended_lines, Own::between_bounds});
}

nb::object bounded_line_extended_line(Call& c) {
    nb::handle bounded = c[0], extended = c[1], inclusive = c[2];
    Seg a, b;
    Tol tol;
    bool incl;
    if (plain_bool(inclusive, incl) && own_bounded_extended(c) && read_seg(bounded, a) &&
        read_seg(extended, b) && fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const std::optional<kernels::Vec2> p =
            kernels::bounded_line_extended_line(a, b, incl, tol, fault);
        check(fault);
        return optional_point(c, p);
    }
    nb::object p = call(lookup(c, Own::extended_lines), {bounded, extended});
    if (p.is_none())
        return p;
    nb::object s = getattr(bounded, names::start_point), e = getattr(bounded, names::end_point);
    nb::object bounds = lookup(c, Own::between_bounds);
    auto within = [&](Name& axis) {
        return truth(
            call(bounds, {getattr(p, axis), getattr(s, axis), getattr(e, axis), inclusive}));
    };
    if (truth(getattr(bounded, names::horizontal)) && within(names::x))
        return p;
    if (truth(getattr(bounded, names::vertical)) && within(names::y))
        return p;
    if (within(names::x) && within(names::y))
        return p;
    if (truth(inclusive) && (eq(p, s) || eq(p, e)))
        return p;
    return nb::none();
}

nb::object bounded_lines(Call& c) {
    nb::handle l1 = c[0], l2 = c[1], inclusive = c[2];
    Seg a, b;
    Tol tol;
    bool incl;
    if (plain_bool(inclusive, incl) && own_bounded_extended(c) &&
        own(c, {Own::bounded_line_extended_line}) && read_seg(l1, a) && read_seg(l2, b) &&
        fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const std::optional<kernels::Vec2> p = kernels::bounded_lines(a, b, incl, tol, fault);
        check(fault);
        return optional_point(c, p);
    }
    auto extent = [&](nb::handle line, Name& axis, double& lo, double& hi) {
        const double s = attr_double(getattr(line, names::start_point), axis);
        const double e = attr_double(getattr(line, names::end_point), axis);
        lo = e < s ? e : s;
        hi = e > s ? e : s;
    };
    const bool touching_counts = truth(inclusive);
    for (Name* axis : {&names::x, &names::y}) {
        double lo1, hi1, lo2, hi2;
        extent(l1, *axis, lo1, hi1);
        extent(l2, *axis, lo2, hi2);
        const bool apart = touching_counts ? (hi1 < lo2 || lo1 > hi2) : (hi1 <= lo2 || lo1 >= hi2);
        if (apart)
            return nb::none();
    }
    nb::object one_sided = lookup(c, Own::bounded_line_extended_line);
    nb::object i1 = call(one_sided, {l1, l2, inclusive});
    nb::object i2 = call(one_sided, {l2, l1, inclusive});
    if (i1.is_none() || i2.is_none())
        return nb::none();
    if (eq(i1, i2))
        return i1;
    raise_fault(Fault::Unequal);
}

nb::object point_is_on_bounded_line(Call& c) {
    nb::handle inclusive = c[2];
    nb::object point = point_from(c, c[0]);
    nb::object line_args = nb::steal(PySequence_Tuple(c[1].ptr()));
    if (!line_args.is_valid())
        throw nb::python_error();
    PyObject* made = PyObject_Call(lookup(c, Own::Line).ptr(), line_args.ptr(), nullptr);
    if (!made)
        throw nb::python_error();
    nb::object line = nb::steal(made);
    Vec3 p;
    Seg l;
    Tol tol;
    if (read_point(point, p) && read_seg(line, l) && own(c, {Own::Point, Own::Vector}) &&
        fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const std::optional<bool> r = kernels::point_on_segment(p, l, tol, fault);
        check(fault);
        return r ? nb::bool_(*r) : nb::borrow(inclusive);
    }
    if (eq(point, getattr(line, names::start_point)) || eq(point, getattr(line, names::end_point)))
        return nb::borrow(inclusive);
    nb::object v = call_method(getattr(line, names::start_point), names::vector_to, {point});
    nb::object unit = call_method(v, names::normalize, {});
    nb::object same = nb::steal(
        PyObject_RichCompare(unit.ptr(), call_method(line, names::direction, {}).ptr(), Py_EQ));
    if (!same.is_valid())
        throw nb::python_error();
    if (!truth(same))
        return same;
    nb::object full =
        call_kw(getattr(line, names::direction), {}, {{normalize_kw, nb::bool_(false)}});
    nb::object shorter = nb::steal(PyObject_RichCompare(
        getattr(v, names::magnitude).ptr(), getattr(full, names::magnitude).ptr(), Py_LT));
    if (!shorter.is_valid())
        throw nb::python_error();
    return shorter;
}

// find_overlap(region_a, region_b, inclusive): compares the bounds as the objects they are.
bool compare(nb::handle a, nb::handle b, int op) {
    const int r = PyObject_RichCompareBool(a.ptr(), b.ptr(), op);
    if (r < 0)
        throw nb::python_error();
    return r != 0;
}

bool touching(nb::handle a, nb::handle b) {
    return isclose(to_double(a), to_double(b));
}

nb::object find_overlap(Call& c) {
    nb::handle region_a = c[0], region_b = c[1];
    nb::object a[2], b[2];
    unpack(region_a, a, 2);
    unpack(region_b, b, 2);
    if (compare(a[0], a[1], Py_GT)) {
        nb::object r[2];
        unpack(region_a, r, 2);
        a[1] = r[0];
        a[0] = r[1];
    }
    if (compare(b[0], b[1], Py_GT)) {
        nb::object r[2];
        unpack(region_b, r, 2);
        b[1] = r[0];
        b[0] = r[1];
    }
    if (truth(c[2])) {
        if (!(touching(a[0], b[1]) || touching(b[0], a[1])) &&
            (compare(a[0], b[1], Py_GT) || compare(b[0], a[1], Py_GT)))
            return nb::none();
    } else if (touching(a[0], b[1]) || touching(b[0], a[1]) || compare(a[0], b[1], Py_GE) ||
               compare(b[0], a[1], Py_GE)) {
        return nb::none();
    }
    nb::object start = compare(b[0], a[0], Py_GT) ? b[0] : a[0];
    nb::object end = compare(b[1], a[1], Py_LT) ? b[1] : a[1];
    return nb::make_tuple(start, end);
}

nb::object current_next(Call& c) {
    nb::object it = nb::steal(PyObject_GetIter(c[0].ptr()));
    if (!it.is_valid())
        throw nb::python_error();
    nb::object pair[2];
    unpack(call(c.global(names::tee), {it}), pair, 2);
    PyObject* first = PyIter_Next(pair[1].ptr());
    if (first)
        Py_DECREF(first);
    else if (PyErr_Occurred())
        throw nb::python_error();
    return call(c.global(zip_name), {pair[0], pair[1]});
}

} // namespace

void bind_line_functions(Module& m) {
    const Ann line = Ann::expr("Line");
    const Ann optional_point_ann = Ann::expr("Optional[Point]");
    m.function({"calculate_intersection_bounded_line_with_y",
                bounded_line_with_y,
                {arg("line", line), arg("y_intersection", Ann::float_())},
                Ann::expr("Optional[float]"),
                "The x at which the line between its two points meets the horizontal line at "
                "`y_intersection`; None when there is no intersection.\n"});
    function(m,
             {"calculate_intersection_extended_line_with_y",
              extended_line_with_y,
              {arg("line", line), arg("y_intersection", Ann::float_())},
              Ann::float_(),
              "The x of the infinitely extended line at the given y.\n"},
             Own::extended_line_with_y);
    function(m,
             {"line_is_horizontal",
              line_is_horizontal,
              {posonly("line", line)},
              Ann::bool_(),
              "True if the line is horizontal.\n"},
             Own::line_is_horizontal);
    function(m,
             {"line_is_vertical",
              line_is_vertical,
              {posonly("line", line)},
              Ann::bool_(),
              "True if the line is vertical.\n"},
             Own::line_is_vertical);
    const std::vector<Param> bounds = {arg("x", Ann::float_()), arg("x1", Ann::float_()),
                                       arg("x2", Ann::float_()),
                                       arg("inclusive", Ann::bool_()).def(true)};
    function(m, {"_between_bounds", between_bounds, bounds, Ann::bool_()}, Own::between_bounds);
    m.function({"x_between_bounds", named_between_bounds, bounds, Ann::bool_(),
                "Whether x lies between the lower bound x1 and the upper bound x2.\n\n"
                ":param inclusive: True to count equality with either bound.\n"});
    m.function({"y_between_bounds",
                named_between_bounds,
                {arg("y", Ann::float_()), arg("y1", Ann::float_()), arg("y2", Ann::float_()),
                 arg("inclusive", Ann::bool_()).def(true)},
                Ann::bool_(),
                "Whether y lies between the lower bound y1 and the upper bound y2.\n\n"
                ":param inclusive: True to count equality with either bound.\n"});
    m.function({"point_is_on_bounded_line",
                point_is_on_bounded_line,
                {arg("point", Ann::expr("Union[Point, Tuple[float, float, float]]")),
                 arg("line", Ann::expr("Union[Line, Tuple[Tuple[float, float, float], "
                                       "Tuple[float, float, float]]]")),
                 arg("inclusive", Ann::bool_()).def(true)},
                Ann::bool_(),
                "Whether the point lies within the ends of the line.\n\n"
                ":param inclusive: True to count a point on an end.\n"});
    function(m,
             {"calculate_intersection_extended_line_with_x",
              extended_line_with_x,
              {arg("line", line), arg("x", Ann::float_())},
              Ann::expr("Point"),
              "The point at which the line meets the vertical line at position x.\n"},
             Own::extended_line_with_x);
    function(m,
             {"get_line_function_parameters",
              get_line_function_parameters,
              {posonly("line", line)},
              Ann::expr("Tuple[float, float]"),
              "The parameters (a, b) of the line function y = ax + b.\n"},
             Own::get_line_function_parameters);
    function(m,
             {"calculate_intersection_extended_lines",
              extended_lines,
              {arg("extended_line1", line), arg("extended_line2", line)},
              optional_point_ann,
              "The intersection of two infinitely extended lines; None when they are parallel.\n"},
             Own::extended_lines);
    function(m,
             {"calculate_intersection_bounded_line_extended_line",
              bounded_line_extended_line,
              {arg("bounded_line", line), arg("extended_line", line),
               arg("inclusive", Ann::bool_()).def(true)},
              optional_point_ann,
              "The intersection of a line with fixed end points and an infinitely extended "
              "line.\n\n"
              ":param inclusive: True to count end points on the other line.\n"},
             Own::bounded_line_extended_line);
    m.function({"calculate_intersection_bounded_lines",
                bounded_lines,
                {arg("bounded_line1", line), arg("bounded_line2", line),
                 arg("inclusive", Ann::bool_()).def(true)},
                optional_point_ann,
                "The intersection of two lines with fixed end points, in two dimensions (Z is "
                "ignored).\n\n"
                ":param inclusive: True to count intersections at the end points.\n"});
}

void bind_find_overlap(Module& m) {
    function(m,
             {"find_overlap",
              find_overlap,
              {arg("region_a", Ann::expr("Tuple[float, float]")),
               arg("region_b", Ann::expr("Tuple[float, float]")),
               arg("inclusive", Ann::bool_()).def(false)},
              Ann::expr("Union[None, Tuple[float, float]]"),
              "The overlap of two regions given by their two bounds.\n\n"
              "The direction of a region does not matter: (1, 2) is handled exactly like (2, 1). "
              "The returned tuple is always in ascending order.\n\n"
              ":param inclusive: True to count an overlap in a single point.\n"},
             Own::find_overlap);
}

void bind_current_next(Module& m) {
    m.function({"_current_next",
                current_next,
                {posonly("lst", Ann::expr("List[T]"))},
                Ann::expr("Iterator[Tuple[T, T]]"),
                "An iterator over pairs of each element and the next one.\n"});
}

} // namespace tarnel::geometry
