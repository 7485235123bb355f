// The two-dimensional line functions, the region overlap and the pair iterator.
//
// A function runs on doubles when its line arguments are the module's own Lines and every
// module name its steps call still holds the module's own function; otherwise each step calls
// what the module name holds at that moment.
#include "geometry.h"

namespace tarnel::geometry {

namespace {

// An empty optional becomes None, which is how the intersection functions say that there is no
// intersection.
nb::object optional_point(Call& c, const std::optional<kernels::Vec2>& p) {
    return p ? new_point(c, p->x, p->y) : nb::none();
}

// Calls the module-level function and not the line's method, so a replacement bound to that name
// is honoured on the step-by-step paths.
nb::object params_of(Call& c, nb::handle line) {
    return call(lookup(c, Own::get_line_function_parameters), {line});
}

// Simply forwards to the line's own method, so any object that offers that method will do.
nb::object get_line_function_parameters(Call& c) {
    auto [line] = c.args<1>();
    return call_method(line, names::line_params, {});
}
// Hands back the property's value as it is, without converting it to bool.
nb::object line_is_horizontal(Call& c) {
    auto [line] = c.args<1>();
    return getattr(line, names::horizontal);
}
nb::object line_is_vertical(Call& c) {
    auto [line] = c.args<1>();
    return getattr(line, names::vertical);
}

nb::object between(Call& c, double x, double x1, double x2, nb::handle inclusive) {
    // The absolute tolerance is read from the module on each call, while the relative one is fixed
    // at 1e-09.
    const double atol = to_double(c.global(names::atol));
    // Closeness to a bound is settled before the strict comparison, so a value just inside a bound
    // counts as lying on it. The answer is then the `inclusive` object itself, whatever its type.
    if (isclose(x, x1, 1e-09, atol) || isclose(x, x2, 1e-09, atol))
        return nb::borrow(inclusive);
    // The bounds may come in either order: for x = 3 with bounds 5 and 1, the first half fails and
    // the second, 1 < 3 < 5, holds. A NaN fails all the comparisons and gives False.
    return nb::bool_((x1 < x && x < x2) || (x2 < x && x < x1));
}

nb::object between_bounds(Call& c) {
    auto [x, x1, x2, inclusive] = c.args<4>();
    // The three numbers become doubles here, but inclusive stays an object because it may be the
    // answer.
    return between(c, float_value(x), float_value(x1), float_value(x2), inclusive);
}

// x_between_bounds and y_between_bounds.
nb::object named_between_bounds(Call& c) {
    auto [x, x1, x2, inclusive] = c.args<4>();
    // Skips the Python call while _between_bounds is still the module's own. A replacement
    // receives the arguments exactly as they were passed in.
    if (c.state().holds({Own::between_bounds}))
        return between(c, float_value(x), float_value(x1), float_value(x2), inclusive);
    return call(lookup(c, Own::between_bounds), {x, x1, x2, inclusive});
}

nb::object extended_line_with_x(Call& c) {
    auto [line, x_value] = c.args<2>();
    // Converted before either path is chosen, so an unsuitable x fails in the same way on both.
    const double x = float_value(x_value);
    Seg l;
    Tol tol;
    if (c.state().holds({Own::get_line_function_parameters, Own::Point}) && read_seg(c, line, l) &&
        fast_tolerances(c, tol)) {
        const kernels::Vec2 p = kernels::extended_line_with_x(l, x, tol);
        return new_point(c, p.x, p.y);
    }
    nb::object ab[2];
    unpack(params_of(c, line), ab, 2);
    // Evaluates y = a*x + b; with a = 2, b = 1 and x = 3 this gives 7. The line is treated as
    // endless, so x may lie beyond its ends. The point is then built from the caller's own x
    // object.
    const double y = to_double(ab[0]) * x + to_double(ab[1]);
    return call(lookup(c, Own::Point), {x_value, make_float(y)});
}

nb::object extended_line_with_y(Call& c) {
    auto [line, y_value] = c.args<2>();
    const double y = float_value(y_value);
    Seg l;
    Tol tol;
    if (c.state().holds({Own::get_line_function_parameters, Own::Point}) && read_seg(c, line, l) &&
        fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const double x = kernels::extended_line_with_y(l, y, tol, fault);
        check(fault);
        return make_float(x);
    }
    nb::object ab[2];
    unpack(params_of(c, line), ab, 2);
    const double a = to_double(ab[0]), b = to_double(ab[1]);
    // Dividing doubles by zero in C++ gives an infinity or NaN instead of an error, so Python's
    // ZeroDivisionError has to be raised by hand. The test is exact: a slope that is merely close
    // to 0 still goes on to the division.
    if (a == 0.0)
        raise_fault(Fault::ZeroDivision);
    // The line function solved for x: with a = 2, b = 1 and y = 7 this is (7 - 1) / 2 = 3.
    return make_float((y - b) / a);
}

nb::object bounded_line_with_y(Call& c) {
    auto [line, y_intersection] = c.args<2>();
    Seg l;
    Tol tol;
    // The list names each module object that the steps below reach, directly or through
    // extended_line_with_y. A new step that calls another module function needs its name added
    // here, or a replacement would be ignored on the fast path.
    if (c.state().holds({Own::extended_line_with_y, Own::between_bounds,
                         Own::get_line_function_parameters, Own::Point}) &&
        read_seg(c, line, l) && fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const std::optional<double> x =
            kernels::bounded_line_with_y(l, float_value(y_intersection), tol, fault);
        check(fault);
        return x ? make_float(*x) : nb::none();
    }
    // The line is first taken as endless, and the x found is then tested against the two ends.
    // From (0, 0) to (4, 8), y = 10 gives x = 5, which lies outside 0 to 4, so the answer is None;
    // y = 6 gives 3.
    nb::object x = call(lookup(c, Own::extended_line_with_y), {line, y_intersection});
    nb::object sx = coordinate(line, names::start_point, names::x);
    nb::object ex = coordinate(line, names::end_point, names::x);
    // No inclusive argument is passed, so the default of True applies and meeting the line exactly
    // at an end counts.
    if (truth(call(lookup(c, Own::between_bounds), {x, sx, ex})))
        return x;
    return nb::none();
}

// Whether the module's own functions that calculate_intersection_extended_lines calls are bound.
bool holds_extended_lines_steps(Call& c) {
    // Shared with the bounded variants, whose fast paths depend on the same steps and on more
    // besides.
    return c.state().holds({Own::line_is_vertical, Own::extended_line_with_x,
                            Own::get_line_function_parameters, Own::Point});
}

nb::object extended_lines(Call& c) {
    auto [l1, l2] = c.args<2>();
    Seg a, b;
    Tol tol;
    if (holds_extended_lines_steps(c) && read_seg(c, l1, a) && read_seg(c, l2, b) &&
        fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const std::optional<kernels::Vec2> p = kernels::extended_lines(a, b, tol, fault);
        check(fault);
        return optional_point(c, p);
    }
    nb::object is_vertical = lookup(c, Own::line_is_vertical);
    // Two vertical lines are parallel and give None, even when they lie on top of each other.
    if (truth(call(is_vertical, {l1})) && truth(call(is_vertical, {l2})))
        return nb::none();
    // A vertical line has no slope, but it fixes x, so the other line is evaluated at that x. The
    // check below does the same with the roles exchanged.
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
    // Slopes that are close count as parallel. The intercepts are not compared, so coinciding
    // lines also give None.
    if (isclose(a1, a2, 1e-09, to_double(c.global(names::atol))))
        return nb::none();
    // As in extended_line_with_y, a zero divisor must become Python's exception, because the C++
    // division would carry on silently.
    if (a2 - a1 == 0.0)
        raise_fault(Fault::ZeroDivision);
    // Setting a1*x + b1 equal to a2*x + b2 gives this x. For y = x and y = -x + 4 it is (0 - 4) /
    // (-1 - 1) = 2, and the first line then gives y = 2.
    const double x = (b1 - b2) / (a2 - a1);
    return new_point(c, x, a1 * x + b1);
}

// The same for calculate_intersection_bounded_line_extended_line.
bool holds_bounded_extended_steps(Call& c) {
    // This operation also goes through the extended intersection and the bounds test, so those two
    // names must be unreplaced as well.
    return holds_extended_lines_steps(c) &&
           c.state().holds({Own::extended_lines, Own::between_bounds});
}

nb::object bounded_line_extended_line(Call& c) {
    auto [bounded, extended, inclusive] = c.args<3>();
    Seg a, b;
    Tol tol;
    bool incl;
    // Only a plain bool can be handed to the kernel. Other values take the steps below, where the
    // object itself is passed to the bounds function.
    if (plain_bool(inclusive, incl) && holds_bounded_extended_steps(c) && read_seg(c, bounded, a) &&
        read_seg(c, extended, b) && fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const std::optional<kernels::Vec2> p =
            kernels::bounded_line_extended_line(a, b, incl, tol, fault);
        check(fault);
        return optional_point(c, p);
    }
    // Finds the intersection with both lines endless; what follows only decides whether it lies
    // within the bounded one.
    nb::object p = call(lookup(c, Own::extended_lines), {bounded, extended});
    if (p.is_none())
        return p;
    nb::object s = getattr(bounded, names::start_point), e = getattr(bounded, names::end_point);
    nb::object bounds = lookup(c, Own::between_bounds);
    auto within = [&](Name& axis) {
        return truth(
            call(bounds, {getattr(p, axis), getattr(s, axis), getattr(e, axis), inclusive}));
    };
    // All points of a horizontal line sit on its y bounds, so a y test would merely answer
    // `inclusive` and reject inner points when that is false. Only x is tested here, and for a
    // vertical line only y.
    if (truth(getattr(bounded, names::horizontal)) && within(names::x))
        return p;
    if (truth(getattr(bounded, names::vertical)) && within(names::y))
        return p;
    // A sloping line needs both coordinates between its ends. This is also reached when one of the
    // single-axis tests above has failed.
    if (within(names::x) && within(names::y))
        return p;
    // A last chance for a point at an end, decided by point equality instead of the bounds
    // function, and only when ends are to count.
    if (truth(inclusive) && (eq(p, s) || eq(p, e)))
        return p;
    return nb::none();
}

nb::object bounded_lines(Call& c) {
    auto [l1, l2, inclusive] = c.args<3>();
    Seg a, b;
    Tol tol;
    bool incl;
    // The one-sided function is called twice below, so it has to be the module's own too, on top
    // of everything that function relies on.
    if (plain_bool(inclusive, incl) && holds_bounded_extended_steps(c) &&
        c.state().holds({Own::bounded_line_extended_line}) && read_seg(c, l1, a) &&
        read_seg(c, l2, b) && fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const std::optional<kernels::Vec2> p = kernels::bounded_lines(a, b, incl, tol, fault);
        check(fault);
        return optional_point(c, p);
    }
    auto extent = [&](nb::handle line, Name& axis, double& lo, double& hi) {
        const double s = to_double(coordinate(line, names::start_point, axis));
        const double e = to_double(coordinate(line, names::end_point, axis));
        // Sorts the two ends along the axis, so the comparison of extents does not depend on which
        // way the line runs.
        lo = e < s ? e : s;
        hi = e > s ? e : s;
    };
    const bool touching_counts = truth(inclusive);
    // Lines whose extents lie apart on x or on y cannot meet, so they are turned away before any
    // intersection is calculated.
    for (Name* axis : {&names::x, &names::y}) {
        double lo1, hi1, lo2, hi2;
        extent(l1, *axis, lo1, hi1);
        extent(l2, *axis, lo2, hi2);
        // With hi1 = 2 and lo2 = 2 the extents only touch: an inclusive call goes on, while an
        // exclusive one stops here with None.
        const bool apart = touching_counts ? (hi1 < lo2 || lo1 > hi2) : (hi1 <= lo2 || lo1 >= hi2);
        if (apart)
            return nb::none();
    }
    nb::object one_sided = lookup(c, Own::bounded_line_extended_line);
    // The one-sided test bounds only its first line, so it is run with each line in that role. The
    // lines meet only if both runs find a point.
    nb::object i1 = call(one_sided, {l1, l2, inclusive});
    nb::object i2 = call(one_sided, {l2, l1, inclusive});
    if (i1.is_none() || i2.is_none())
        return nb::none();
    // The two runs derive the same point from lines in exchanged order, so they are compared with
    // point equality, and the first is returned.
    if (eq(i1, i2))
        return i1;
    // Nothing follows this call, so raise_fault must not return: two different points end in an
    // exception and not in a result.
    raise_fault(Fault::Unequal);
}

nb::object point_is_on_bounded_line(Call& c) {
    auto [point_like, line_like, inclusive] = c.args<3>();
    nb::object point = point_from(c, point_like);
    // The argument is spread into a tuple and a new Line is built from it, so two points work as
    // well as a Line, which yields its placed ends when iterated. Points that coincide are refused
    // by the Line constructor.
    nb::object line_args = to_tuple(line_like);
    nb::object line = call_star(lookup(c, Own::Line), line_args);
    Vec3 p;
    Seg l;
    Tol tol;
    if (read_point(c, point, p) && read_seg(c, line, l) &&
        c.state().holds({Own::Point, Own::Vector}) && fast_tolerances(c, tol)) {
        Fault fault = Fault::None;
        const std::optional<bool> r = kernels::point_on_segment(p, l, tol, fault);
        check(fault);
        // An empty result means the point is at an end, where the caller's own inclusive object is
        // the answer.
        return r ? nb::bool_(*r) : nb::borrow(inclusive);
    }
    // The ends are handled first because they answer `inclusive`, and because the vector from the
    // start to itself could not be normalised below.
    if (eq(point, getattr(line, names::start_point)) || eq(point, getattr(line, names::end_point)))
        return nb::borrow(inclusive);
    nb::object v = call_method(getattr(line, names::start_point), names::vector_to, {point});
    nb::object unit = call_method(v, names::normalize, {});
    // Equal unit vectors mean that the point lies on the line's ray, beyond its start. A point off
    // the line or behind the start fails here.
    nb::object same = rich_compare(unit, call_method(line, names::direction, {}), Py_EQ);
    if (!truth(same))
        return same;
    nb::object full =
        call_kw(getattr(line, names::direction), {}, {{names::normalize, nb::bool_(false)}});
    nb::object shorter = getattr(v, names::magnitude);
    // With the direction settled, only the distance from the start is left to check. On a line
    // from (0, 0, 0) to (4, 0, 0), the point (6, 0, 0) has the right direction but 6 < 4 is false,
    // so it lies past the end.
    return rich_compare(shorter, getattr(full, names::magnitude), Py_LT);
}

// find_overlap(region_a, region_b, inclusive) compares the bounds as the objects they are.
bool touching(nb::handle a, nb::handle b) {
    // Called without tolerances, so the defaults of isclose apply and not the module's own
    // settings.
    return isclose(to_double(a), to_double(b));
}

nb::object find_overlap(Call& c) {
    auto [region_a, region_b, inclusive] = c.args<3>();
    nb::object a[2], b[2];
    unpack(region_a, a, 2);
    unpack(region_b, b, 2);
    // A descending region is turned round, so that index 0 is the lower bound from here on. The
    // region is unpacked a second time for this, so it must be something that can be iterated more
    // than once, such as a tuple.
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
    // Regions (1, 2) and (2, 3) touch at 2: inclusive gives (2, 2), otherwise the answer is None.
    // Closeness takes precedence over order, so with inclusive a tiny gap between the bounds still
    // counts as touching.
    if (truth(inclusive)) {
        if (!(touching(a[0], b[1]) || touching(b[0], a[1])) &&
            (compare(a[0], b[1], Py_GT) || compare(b[0], a[1], Py_GT)))
            return nb::none();
    } else if (touching(a[0], b[1]) || touching(b[0], a[1]) || compare(a[0], b[1], Py_GE) ||
               compare(b[0], a[1], Py_GE)) {
        return nb::none();
    }
    // The overlap runs from the larger lower bound to the smaller upper one. For (1, 5) and (7,
    // 3), the second is first turned to (3, 7) and the result is (3, 5). On a tie the bound of
    // region_a is kept, and the bounds are returned as the objects that came in.
    nb::object start = compare(b[0], a[0], Py_GT) ? b[0] : a[0];
    nb::object end = compare(b[1], a[1], Py_LT) ? b[1] : a[1];
    return nb::make_tuple(start, end);
}

nb::object current_next(Call& c) {
    auto [lst] = c.args<1>();
    nb::object it = iterate(lst);
    nb::object pair[2];
    // tee splits one iterator into two independent ones. From here on only those two may be
    // advanced, since moving the original would make them miss elements.
    unpack(call(c.global(names::tee), {it}), pair, 2);
    // Puts the second iterator one element ahead, so [1, 2, 3] gives (1, 2) and (2, 3). zip stops
    // at the shorter one, so the last element starts no pair and a list of one element gives none.
    next_item(pair[1]);
    return call(c.global(names::zip_name), {pair[0], pair[1]});
}

} // namespace

void bind_line_functions(Module& m) {
    const Ann line = Ann::expr("Line");
    const Ann optional_point_ann = Ann::expr("Optional[Point]");
    // Registered without an Own slot, unlike most functions here; no step in the code above looks
    // this function up by name.
    m.function({"calculate_intersection_bounded_line_with_y",
                bounded_line_with_y,
                {arg("line", line), arg("y_intersection", Ann::float_())},
                Ann::expr("Optional[float]"),
                "The x at which the line between its two points meets the horizontal line at "
                "`y_intersection`; None when there is no intersection.\n"});
    // The last argument is the slot that holds and lookup use for this function, so it must match
    // the one the paths above ask for.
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
    // Shared by two registrations. The default of True is relied on by the steps of
    // bounded_line_with_y, which leave inclusive out.
    const std::vector<Param> bounds = {arg("x", Ann::float_()), arg("x1", Ann::float_()),
                                       arg("x2", Ann::float_()),
                                       arg("inclusive", Ann::bool_()).def(true)};
    function(m, {"_between_bounds", between_bounds, bounds, Ann::bool_()}, Own::between_bounds);
    m.function({"x_between_bounds", named_between_bounds, bounds, Ann::bool_(),
                "Whether x lies between the lower bound x1 and the upper bound x2.\n\n"
                ":param inclusive: True to count equality with either bound.\n"});
    // Has its own parameter list because callers may pass y, y1 and y2 by keyword; the
    // implementation only sees positions and is the same as for x.
    m.function({"y_between_bounds",
                named_between_bounds,
                {arg("y", Ann::float_()), arg("y1", Ann::float_()), arg("y2", Ann::float_()),
                 arg("inclusive", Ann::bool_()).def(true)},
                Ann::bool_(),
                "Whether y lies between the lower bound y1 and the upper bound y2.\n\n"
                ":param inclusive: True to count equality with either bound.\n"});
    function(m,
             {"point_is_on_bounded_line",
              point_is_on_bounded_line,
              {arg("point", Ann::expr("Union[Point, Tuple[float, float, float]]")),
               arg("line", Ann::expr("Union[Line, Tuple[Tuple[float, float, float], "
                                     "Tuple[float, float, float]]]")),
               arg("inclusive", Ann::bool_()).def(true)},
              Ann::bool_(),
              "Whether the point lies within the ends of the line.\n\n"
              ":param inclusive: True to count a point on an end.\n"},
             Own::point_is_on_bounded_line);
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
    function(m,
             {"calculate_intersection_bounded_lines",
              bounded_lines,
              {arg("bounded_line1", line), arg("bounded_line2", line),
               arg("inclusive", Ann::bool_()).def(true)},
              optional_point_ann,
              "The intersection of two lines with fixed end points, in two dimensions (Z is "
              "ignored).\n\n"
              ":param inclusive: True to count intersections at the end points.\n"},
             Own::bounded_lines);
}

// Here inclusive defaults to False, the opposite of the intersection functions, so regions that
// only touch do not overlap unless asked for.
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
    function(m,
             {"_current_next",
              current_next,
              {posonly("lst", Ann::expr("List[T]"))},
              Ann::expr("Iterator[Tuple[T, T]]"),
              "An iterator over pairs of each element and the next one.\n"},
             Own::current_next);
}

} // namespace tarnel::geometry
