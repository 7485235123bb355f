// Line: a straight segment between two untransformed points, placed by its transformation.
//
// Each query has a fast path on doubles, taken when the line is an instance of the module's
// own Line, the module names it relies on hold the module's own objects and the tolerances
// are plain floats; otherwise it goes through the members and module names step by step.
#include "geometry.h"

#include "arrays.h"

#include <cmath>

namespace tarnel::geometry {

namespace {

// The fast path's view of self: its placed end points.
bool fast(Call& c, nb::handle line, Seg& seg, Tol& tol) {
    // The && chain stops at the first failure, so seg and tol may be read only after a true
    // answer. Tolerances are asked for even by callers that ignore them, such as length, so
    // unusual tolerances send those to the member path too.
    return read_seg(c, line, seg) && fast_tolerances(c, tol) &&
           c.state().holds({Own::Point, Own::Vector});
}

// End minus start, so the result points from start to end and its sign carries the line's
// direction. From (1, 2, 0) to (4, 6, 0) this gives (3, 4, 0), whose magnitude is 5.
Vec3 delta(const Seg& l) {
    return {l.e.x - l.s.x, l.e.y - l.s.y, l.e.z - l.s.z};
}

// Works on two loose points because init needs the answer before the line has any points of its
// own to read.
bool points_equal(Call& c, nb::handle a, nb::handle b) {
    Vec3 pa, pb;
    Tol tol;
    // Only Point has to be the module's own here, since no vector is made; otherwise Python's ==
    // decides, with whatever the objects define.
    if (read_point(c, a, pa) && read_point(c, b, pb) && c.state().holds({Own::Point}) &&
        fast_tolerances(c, tol))
        return kernels::equal(pa, pb, tol);
    return eq(a, b);
}

// Both arguments are converted, and the pair is checked, before any of the three attributes is
// set, so a refused pair leaves the line without points. Coincidence is judged by point equality
// within the tolerances, not by exact equality of the coordinates.
nb::object init(Call& c) {
    auto [self, start_point, end_point, color] = c.args<4>();
    init_base(c, self, Own::Line);
    nb::object start = point_from(c, start_point);
    nb::object end = point_from(c, end_point);
    // The exception type matters to overlap_result, which builds a Line and takes this ValueError
    // to mean that the overlap has shrunk to a single point.
    if (points_equal(c, start, end))
        raise(nb::handle(PyExc_ValueError), "Start and end point may not coincide");
    // The points are stored as given, without the transformation. The start_point and end_point
    // properties derive the placed points from them, while to_trimesh reads these two directly.
    setattr(self, names::orig_start, start);
    setattr(self, names::orig_end, end);
    setattr(self, names::color, color);
    return nb::none();
}

nb::object name(Call&) {
    return make_str("line");
}

nb::object getitem(Call& c) {
    auto [self, index] = c.args<2>();
    // Goes through the properties, so indexing answers the placed points and not the stored ones.
    return getattr(self, list_index(index, 2) == 0 ? names::start_point : names::end_point);
}

nb::object iter(Call& c) {
    auto [self] = c.args<1>();
    // Start comes before end, so unpacking a line into two names gives them in that order, the
    // same order as indexing.
    return attr_iterator(self, {&names::start_point, &names::end_point});
}

nb::object equals(Call& c) {
    auto [self, other] = c.args<2>();
    // NotImplemented lets Python try the other operand's comparison and then fall back to
    // identity, so comparing a line with an unrelated object gives False instead of an error.
    if (!is_instance(other, lookup(c, Own::Line)))
        return nb::borrow(Py_NotImplemented);
    Seg a, b;
    Tol tol;
    // The comparison is directed: start is matched with start and end with end, so a line from A
    // to B does not equal the line from B to A. Vector plays no part, which is why this asks for
    // less than fast does.
    if (read_seg(c, self, a) && read_seg(c, other, b) && c.state().holds({Own::Point}) &&
        fast_tolerances(c, tol))
        return nb::bool_(kernels::equal(a.s, b.s, tol) && kernels::equal(a.e, b.e, tol));
    nb::object start = getattr(self, names::start_point);
    nb::object first = rich_compare(start, getattr(other, names::start_point), Py_EQ);
    // Behaves like Python's `and`: a falsy first result is handed back as the object it is, and
    // the end points are then not read at all.
    if (!truth(first))
        return first;
    nb::object end = getattr(self, names::end_point);
    return rich_compare(end, getattr(other, names::end_point), Py_EQ);
}

nb::object start_point(Call& c) {
    auto [self] = c.args<1>();
    return placed_point(c, self, names::orig_start);
}
nb::object end_point(Call& c) {
    auto [self] = c.args<1>();
    return placed_point(c, self, names::orig_end);
}

// Asks through the attribute, so a subclass that overrides direction is honoured, and passes
// normalize by keyword as a real bool.
nb::object direction_of(nb::handle self, bool normalized) {
    return call_kw(getattr(self, names::direction), {},
                   {{names::normalize, nb::bool_(normalized)}});
}

nb::object length(Call& c) {
    auto [self] = c.args<1>();
    Seg l;
    Tol tol;
    if (fast(c, self, l, tol)) {
        // The kernels report failures through this variable instead of throwing. Each call is
        // followed by check before its result is used, so an overflowing square surfaces as a
        // Python exception and not as a wrong number.
        Fault fault = Fault::None;
        const double m = kernels::magnitude(delta(l), fault);
        check(fault);
        return make_float(m);
    }
    // The vector must be the unnormalised one here; a normalised direction would give a magnitude
    // of about 1 for a line of any length.
    return getattr(direction_of(self, false), names::magnitude);
}

nb::object direction(Call& c) {
    auto [self, normalize] = c.args<2>();
    Seg l;
    Tol tol;
    // Truth is taken once, ahead of the choice of path, so any object is accepted for normalize
    // and both paths act on the same answer.
    const bool normalized = truth(normalize);
    if (fast(c, self, l, tol)) {
        Fault fault = Fault::None;
        // Only the normalising branch can set a fault: a zero magnitude gives NullVector and a
        // square that is too large gives Overflow. The plain difference leaves it at None. For a
        // difference of (3, 4, 0) the normalised answer is (0.6, 0.8, 0).
        const Vec3 d = normalized ? kernels::normalize(delta(l), fault) : delta(l);
        check(fault);
        return new_vector(c, d);
    }
    // The member path builds the same vector through the start point's vector_to, and normalises
    // in a second step only when asked.
    nb::object start = getattr(self, names::start_point);
    nb::object v = call_method(start, names::vector_to, {getattr(self, names::end_point)});
    return normalized ? call_method(v, names::normalize, {}) : v;
}

nb::object collinear(Call& c) {
    auto [self, point_like] = c.args<2>();
    // Conversion comes before the choice of path, so an argument that cannot become a point fails
    // in the same way on both.
    nb::object p = point_from(c, point_like);
    Seg l;
    Tol tol;
    Vec3 point;
    if (fast(c, self, l, tol) && read_point(c, p, point)) {
        Fault fault = Fault::None;
        const bool r = kernels::collinear(l, point, tol, fault);
        check(fault);
        return nb::bool_(r);
    }
    nb::object start = getattr(self, names::start_point);
    // The vector to the point is normally taken from the start. If the point equals the start,
    // that vector would have no length to normalise, so the end is used instead; the two ends
    // never coincide for a line that init accepted.
    nb::object from = compare(start, p, Py_NE) ? start : getattr(self, names::end_point);
    nb::object vec = call_method(call_method(from, names::vector_to, {p}), names::normalize, {});
    nb::object dir = call_method(self, names::direction, {});
    nb::object same = rich_compare(dir, vec, Py_EQ);
    // The unit vector from the line to the point may run with the direction or against it, so both
    // signs are tried. For a line from (0, 0, 0) to (2, 0, 0) and the point (-3, 0, 0), the vector
    // is (-1, 0, 0) and the direction (1, 0, 0); only the negated comparison matches.
    if (truth(same))
        return same;
    return rich_compare(dir, negative(vec), Py_EQ);
}

// The point argument of project_point and distance_to_point: read by index, not converted.
bool read_indexed(Call& c, nb::handle point, Vec3& p) {
    double v[3];
    if (read_point(c, point, p))
        return true;
    // An argument that read_point refuses gets a second chance as three numbers. If that fails
    // too, the answer is false and the caller moves on to the member path, which works with the
    // original object.
    if (!read_numbers(point, v, 3))
        return false;
    p = {v[0], v[1], v[2]};
    return true;
}

// The fast path of project_point and distance_to_point: the point and its projection.
bool fast_projection(Call& c, nb::handle self, nb::handle point, Vec3& p, Vec3& projected) {
    Seg l;
    Tol tol;
    // The line is examined first, so the point is not touched when the line itself rules out the
    // fast path.
    if (!fast(c, self, l, tol) || !read_indexed(c, point, p))
        return false;
    Fault fault = Fault::None;
    projected = kernels::project_point(l, p, fault);
    // Faults are raised in here, so the two callers see either true with a usable projection, or
    // false, or an exception.
    check(fault);
    return true;
}

nb::object project_point(Call& c) {
    auto [self, point] = c.args<2>();
    Vec3 p, r;
    if (fast_projection(c, self, point, p, r))
        return new_point(c, r.x, r.y, r.z);
    // Projects by start + dir * (dir . (point - start)), which holds because direction defaults to
    // unit length. With a line from (1, 0, 0) to (3, 0, 0) and the point (4, 5, 0), the vector
    // from the start is (3, 5, 0), the dot product 3 and the result (4, 0, 0). That lies beyond
    // the end: the line counts as unbounded and nothing is clamped.
    nb::object dir = call_method(self, names::direction, {});
    nb::object start = getattr(self, names::start_point);
    nb::object projection =
        call_method(dir, names::dot, {call_method(start, names::vector_to, {point})});
    nb::object scaled = multiply(projection, dir);
    // The sum need not be a Point, so it is passed through point_from to give the caller the same
    // type as the fast path.
    return point_from(c, add(scaled, getattr(self, names::start_point)));
}

nb::object distance_to_point(Call& c) {
    auto [self, point] = c.args<2>();
    Vec3 p, r;
    if (fast_projection(c, self, point, p, r)) {
        Fault fault = Fault::None;
        // The distance is the length of the vector from the projection to the point. For the point
        // (4, 5, 0) projected to (4, 0, 0), this is the magnitude of (0, 5, 0), which is 5.
        const double d = kernels::magnitude({p.x - r.x, p.y - r.y, p.z - r.z}, fault);
        check(fault);
        return make_float(d);
    }
    // Calls project_point as a member, so an override in a subclass also changes the distance.
    nb::object projected = call_method(self, names::project_point, {point});
    return getattr(call_method(projected, names::vector_to, {point}), names::magnitude);
}

// Shared by length_vector and unit_vector, which differ only in the flag. It follows direction
// step by step but ends in a numpy array instead of a Vector.
nb::object direction_array(Call& c, bool normalized) {
    auto [self] = c.args<1>();
    Seg l;
    Tol tol;
    if (fast(c, self, l, tol)) {
        Fault fault = Fault::None;
        const Vec3 d = normalized ? kernels::normalize(delta(l), fault) : delta(l);
        check(fault);
        const double v[3] = {d.x, d.y, d.z};
        return arrays::vector(v, 3);
    }
    // Here numpy is reached through the module's own np name, so whatever that name holds at the
    // time of the call builds the array.
    nb::object coords = getattr(direction_of(self, normalized), names::coordinates);
    return call(getattr(c.global(names::np), names::array), {coords});
}

nb::object length_vector(Call& c) {
    return direction_array(c, false);
}
nb::object unit_vector(Call& c) {
    return direction_array(c, true);
}

nb::object geometries(Call& c) {
    auto [self] = c.args<1>();
    nb::object start = getattr(self, names::start_point);
    // The start is read first and the pair keeps that order.
    return nb::make_tuple(start, getattr(self, names::end_point));
}

// horizontal (y close, x not) or vertical (x close, y not), from one read of both points.
nb::object orientation(Call& c, bool want_vertical) {
    auto [self] = c.args<1>();
    Seg l;
    Tol tol;
    // Only coordinates are compared, so this path does without the Vector check that fast makes.
    if (read_seg(c, self, l) && fast_tolerances(c, tol) && c.state().holds({Own::Point}))
        return nb::bool_(want_vertical ? kernels::vertical(l, tol) : kernels::horizontal(l, tol));
    nb::object s = getattr(self, names::start_point), e = getattr(self, names::end_point);
    tol = tolerances(c);
    // `same` is the axis on which the ends must agree, and `other` the one on which they must
    // differ: x and y for vertical, y and x for horizontal.
    Name& same = want_vertical ? names::x : names::y;
    Name& other = want_vertical ? names::y : names::x;
    const double s_same = to_double(getattr(s, same));
    bool r = isclose(s_same, to_double(getattr(e, same)), tol.rtol, tol.atol);
    // The second axis is read only when the first one agrees. A line from (0, 0, 0) to (0, 0, 5)
    // agrees on both x and y, so it is neither horizontal nor vertical.
    if (r) {
        const double s_other = to_double(getattr(s, other));
        r = !isclose(s_other, to_double(getattr(e, other)), tol.rtol, tol.atol);
    }
    return nb::bool_(r);
}

nb::object horizontal(Call& c) {
    return orientation(c, false);
}
nb::object vertical(Call& c) {
    return orientation(c, true);
}

nb::object discretize(Call& c) {
    auto [self, num] = c.args<2>();
    // Compared as Python objects, so 2.0 is accepted as well as 2. Any count other than two is
    // refused, since the answer consists of just the two placed ends.
    if (compare(num, nb::int_(2), Py_NE))
        raise(nb::handle(PyExc_NotImplementedError),
              "Discretization of line not support for num != 2 ");
    nb::list points;
    points.append(getattr(self, names::start_point));
    points.append(getattr(self, names::end_point));
    return points;
}

nb::object revolve(Call& c) {
    auto [self, material, kwargs] = c.args<3>();
    nb::dict options;
    // The material is passed on even when it is None, so the callee always receives the keyword.
    options["material"] = material;
    // PyDict_Update reports failure through its return status, which has to be checked before the
    // dictionary is used in another Python call.
    checked_status(PyDict_Update(options.ptr(), kwargs.ptr()));
    // The class is looked up at call time and receives the line itself as its single positional
    // argument.
    return call_star(lookup(c, Own::LineRevolve), nb::make_tuple(self), options);
}

nb::object get_line_function_parameters(Call& c) {
    auto [self] = c.args<1>();
    Seg l;
    Tol tol;
    double sx, sy, ex, ey;
    // Both branches fill the same four coordinates and tol, so the arithmetic below exists once
    // and gives the same answer for either way of reading. Z is not used.
    if (read_seg(c, self, l) && fast_tolerances(c, tol) && c.state().holds({Own::Point})) {
        sx = l.s.x, sy = l.s.y, ex = l.e.x, ey = l.e.y;
    } else {
        nb::object s = getattr(self, names::start_point), e = getattr(self, names::end_point);
        tol = tolerances(c);
        sx = to_double(getattr(s, names::x)), sy = to_double(getattr(s, names::y));
        ex = to_double(getattr(e, names::x)), ey = to_double(getattr(e, names::y));
    }
    // An extent merely close to 0 already counts as vertical. An extent of exactly 0 is caught
    // here as well, so the division below never divides by zero.
    if (isclose(ex - sx, 0.0, tol.rtol, tol.atol)) {
        // The vertical case answers numpy's NaN object itself.
        nb::object nan = getattr(c.global(names::np), names::nan_name);
        return nb::make_tuple(nan, nan);
    }
    const double a = (ey - sy) / (ex - sx);
    // The intercept follows from putting the start point into y = a*x + b. From (1, 3) to (3, 7),
    // a is 4 / 2 = 2 and b is 3 - 2 * 1 = 1.
    const double b = sy - a * sx;
    return nb::make_tuple(make_float(a), make_float(b));
}

// Line(Point(x1, y1), Point(x2, y2)), or Point(x1, y1) when the two coincide.
nb::object overlap_result(Call& c, nb::handle x1, nb::handle y1, nb::handle x2, nb::handle y2) {
    nb::object point_cls = lookup(c, Own::Point);
    nb::object first = call(point_cls, {x1, y1});
    nb::object second = call(point_cls, {x2, y2});
    try {
        // The constructor itself decides whether the ends coincide, so the test agrees with the
        // rule for making lines. Its ValueError selects the Point below; other exceptions travel
        // on to the caller.
        return call(lookup(c, Own::Line), {first, second});
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_ValueError))
            throw;
    }
    return call(point_cls, {x1, y1});
}

nb::object find_overlap(Call& c) {
    auto [self, other, inclusive] = c.args<3>();
    Seg a, b;
    Tol tol;
    // Only the True and False objects themselves qualify. Any other value for inclusive takes the
    // member path, which hands it unchanged to the region function.
    if ((inclusive.ptr() == Py_True || inclusive.ptr() == Py_False) && read_seg(c, self, a) &&
        read_seg(c, other, b) && fast_tolerances(c, tol) &&
        c.state().holds({Own::Point, Own::Line, Own::find_overlap})) {
        const std::optional<kernels::Overlap> o =
            kernels::line_overlap(a, b, inclusive.ptr() == Py_True, tol);
        if (!o)
            return nb::none();
        return overlap_result(c, make_float(o->x1), make_float(o->y1), make_float(o->x2),
                              make_float(o->y2));
    }
    // Looked up once and used for both axes, so one call of this method works with a single region
    // function.
    nb::object regions = lookup(c, Own::find_overlap);
    auto extent = [&](nb::handle line, Name& axis) {
        // The pair runs from the line's start to its end and may therefore descend; the module's
        // find_overlap sorts its regions itself.
        nb::object start = coordinate(line, names::start_point, axis);
        return nb::make_tuple(start, coordinate(line, names::end_point, axis));
    };
    // Two vertical lines have no usable slope or intercept, so they are matched by x, and the
    // shared stretch is sought along y alone.
    if (truth(getattr(self, names::vertical)) && truth(getattr(other, names::vertical))) {
        const double atol = to_double(c.global(names::atol));
        nb::object x = coordinate(self, names::start_point, names::x);
        if (!isclose(to_double(x), to_double(coordinate(other, names::start_point, names::x)),
                     1e-09, atol))
            return nb::none();
        x = coordinate(self, names::start_point, names::x);
        nb::object overlap =
            call(regions, {extent(self, names::y), extent(other, names::y), inclusive});
        if (overlap.is_none())
            return nb::none();
        // The region comes back in ascending order. This step turns it so that the resulting line
        // runs the same way as self.
        overlap = call_method(self, names::check_sign_y, {overlap});
        nb::object low = item(overlap, 0), high = item(overlap, 1);
        return overlap_result(c, x, low, x, high);
    }
    // Both being vertical was handled above, so one vertical line here means the two are not
    // parallel.
    if (truth(getattr(self, names::vertical)) || truth(getattr(other, names::vertical)))
        return nb::none();
    nb::object mine[2], theirs[2];
    unpack(call_method(self, names::line_params, {}), mine, 2);
    unpack(call_method(other, names::line_params, {}), theirs, 2);
    tol = tolerances(c);
    // Equal slopes make the lines parallel, and equal intercepts put them on the same infinite
    // line; both are needed before their extents can be compared.
    if (!isclose(to_double(mine[0]), to_double(theirs[0]), tol.rtol, tol.atol))
        return nb::none();
    if (!isclose(to_double(mine[1]), to_double(theirs[1]), tol.rtol, tol.atol))
        return nb::none();
    nb::object overlap_x =
        call(regions, {extent(self, names::x), extent(other, names::x), inclusive});
    nb::object overlap_y;
    // On a horizontal line the y region has no width, and without inclusive two such regions only
    // touch and give no overlap. The intercept stands in for both y bounds, so the x extents alone
    // decide.
    if (isclose(to_double(mine[0]), 0.0, tol.rtol, tol.atol))
        overlap_y = nb::make_tuple(mine[1], mine[1]);
    else
        overlap_y = call(regions, {extent(self, names::y), extent(other, names::y), inclusive});
    if (overlap_x.is_none() || overlap_y.is_none())
        return nb::none();
    // Both regions are turned to follow self before being paired into corners. If self runs from
    // (4, 4) to (0, 0) and other from (2, 2) to (6, 6), the regions (2, 4) become (4, 2), and the
    // result runs from (4, 4) to (2, 2).
    overlap_x = call_method(self, names::check_sign_x, {overlap_x});
    overlap_y = call_method(self, names::check_sign_y, {overlap_y});
    nb::object x1 = item(overlap_x, 0), y1 = item(overlap_y, 0);
    nb::object x2 = item(overlap_x, 1), y2 = item(overlap_y, 1);
    return overlap_result(c, x1, y1, x2, y2);
}

// (A and not B) or (not A and B), with A = overlap[1] - overlap[0] > 0 and
// B = end - start > 0 along `axis`, evaluated as often as that expression evaluates them.
nb::object check_sign(Call& c, Name& axis) {
    auto [self, overlap] = c.args<2>();
    Seg l;
    // No tolerance is involved, so none is read. The exact type checks keep tuple and float
    // subclasses, which may define their own operators, on the path that uses Python's operators.
    if (read_seg(c, self, l) && c.state().holds({Own::Point}) &&
        PyTuple_CheckExact(overlap.ptr()) && PyTuple_GET_SIZE(overlap.ptr()) == 2 &&
        PyFloat_CheckExact(PyTuple_GET_ITEM(overlap.ptr(), 0)) &&
        PyFloat_CheckExact(PyTuple_GET_ITEM(overlap.ptr(), 1))) {
        const double first = PyFloat_AS_DOUBLE(PyTuple_GET_ITEM(overlap.ptr(), 0));
        const double second = PyFloat_AS_DOUBLE(PyTuple_GET_ITEM(overlap.ptr(), 1));
        // The axis is recognised by the address of the name object, so callers must pass names::x
        // or names::y itself; anything other than names::x is treated as y.
        const double ext = &axis == &names::x ? l.e.x - l.s.x : l.e.y - l.s.y;
        // The overlap stays as it is when both differences are positive or neither is. An overlap
        // of (2, 4) on a line whose extent is -4 gives true against false, so (4, 2) is returned.
        // The unchanged case hands back the very same tuple.
        if ((second - first > 0) == (ext > 0))
            return nb::borrow(overlap);
        return nb::make_tuple(nb::handle(PyTuple_GET_ITEM(overlap.ptr(), 1)),
                              nb::handle(PyTuple_GET_ITEM(overlap.ptr(), 0)));
    }
    nb::object zero = nb::int_(0);
    auto positive = [&](nb::handle high, nb::handle low) {
        return truth(rich_compare(subtract(high, low), zero, Py_GT));
    };
    auto a = [&] {
        nb::object high = item(overlap, 1);
        return positive(high, item(overlap, 0));
    };
    auto b = [&] {
        nb::object high = getattr(getattr(self, names::end_point), axis);
        return positive(high, getattr(getattr(self, names::start_point), axis));
    };
    // The lambdas are called in place and not stored in variables first, since each call runs
    // Python operations that can be observed. When the signs agree, a runs twice and b once.
    if ((a() && !b()) || (!a() && b()))
        return nb::make_tuple(item(overlap, 1), item(overlap, 0));
    return nb::borrow(overlap);
}

nb::object check_sign_x(Call& c) {
    return check_sign(c, names::x);
}
nb::object check_sign_y(Call& c) {
    return check_sign(c, names::y);
}

nb::object to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    // Uses the stored points, so the line's transformation is not applied to this path.
    nb::object start = to_tuple(getattr(self, names::orig_start));
    nb::object end = to_tuple(getattr(self, names::orig_end));
    nb::list path;
    path.append(start);
    path.append(end);
    return coloured_path(c, path, getattr(self, names::color));
}

} // namespace

void bind_line(Module& m) {
    const Ann point_like = Ann::expr("Union[Point, Tuple[float, float, float]]");
    // The base class is fetched from the module's globals, so TransformableObject must be defined
    // there before this function runs.
    ClassBuilder cls(m, "Line", {m.globals()["TransformableObject"]});
    // Members registered as properties are read by the code above with getattr and no call, for
    // instance start_point, vertical and horizontal; turning one into a method would break those
    // readers. The defaults matter as well: direction must normalise by default, because collinear
    // and project_point call it without arguments.
    cls.method({"__init__",
                init,
                {self_(), arg("start_point", point_like), arg("end_point", point_like),
                 kwonly("color", Ann::expr("Color")).def_expr("Color.black()")},
                Ann::unannotated(),
                "A straight line between a start and an end point.\n\n"
                ":param start_point: start point; it cannot coincide with the end point.\n"
                ":param end_point: end point; it cannot coincide with the start point.\n"
                ":param color: visualisation colour.\n"})
        .property({"_name", name, {self_()}, Ann::str()})
        .method({"__getitem__", getitem, {self_(), arg("index", Ann::int_())}, Ann::expr("Point")})
        .method({"__iter__", iter, {self_()}, Ann::expr("Iterator[Point]")})
        .method({"__eq__",
                 equals,
                 {self_(), arg("other", Ann::type(&PyBaseObject_Type))},
                 Ann::bool_()})
        .property({"start_point",
                   start_point,
                   {self_()},
                   Ann::expr("Point"),
                   "The start point, with the line's transformation applied."})
        .property({"end_point",
                   end_point,
                   {self_()},
                   Ann::expr("Point"),
                   "The end point, with the line's transformation applied."})
        .property(
            {"length", length, {self_()}, Ann::float_(), "Distance between start and end point."})
        .method({"direction",
                 direction,
                 {self_(), arg("normalize", Ann::bool_()).def(true)},
                 Ann::expr("Vector"),
                 "Direction vector between start and end point.\n\n"
                 ":param normalize: True to scale the vector to unit length.\n"})
        .method({"collinear",
                 collinear,
                 {self_(), arg("point", point_like)},
                 Ann::bool_(),
                 "True if the point is in line with the Line.\n"})
        .method({"project_point",
                 project_point,
                 {self_(), arg("point", point_like)},
                 Ann::expr("Point"),
                 "Projection of the point on the unbounded line.\n"})
        .method({"distance_to_point",
                 distance_to_point,
                 {self_(), arg("point", point_like)},
                 Ann::float_(),
                 "Minimal distance from the point to the unbounded line.\n"})
        .property({"length_vector",
                   length_vector,
                   {self_()},
                   Ann::expr("np.ndarray"),
                   "Vector from start to end point, as a numpy array (x, y, z)."})
        .property({"unit_vector",
                   unit_vector,
                   {self_()},
                   Ann::expr("np.ndarray"),
                   "Unit vector from start to end point, as a numpy array (x, y, z)."})
        .property({"geometries",
                   geometries,
                   {self_()},
                   Ann::expr("Tuple[Point, Point]"),
                   "Internal (private for the documentation)."})
        .property({"horizontal",
                   horizontal,
                   {self_()},
                   Ann::bool_(),
                   "True if start and end point have (nearly) the same y but different x."})
        .property({"vertical",
                   vertical,
                   {self_()},
                   Ann::bool_(),
                   "True if start and end point have (nearly) the same x but different y."})
        .method({"discretize",
                 discretize,
                 {self_(), arg("num", Ann::int_()).def(2)},
                 Ann::expr("List[Point]"),
                 "Internal (private for the documentation).\n"})
        .method({"revolve",
                 revolve,
                 {self_(), kwonly("material", Ann::expr("Material")).def_none(),
                  starstar("kwargs", Ann::expr("Any"))},
                 Ann::text_ref("LineRevolve"),
                 "Revolve the line around the y-axis; only possible for lines in the x-y plane.\n\n"
                 ":param material: optional material.\n"
                 ":raises NotImplementedError: when the line is not in the x-y plane.\n"})
        .method({"get_line_function_parameters",
                 get_line_function_parameters,
                 {self_()},
                 Ann::expr("Tuple[float, float]"),
                 "The parameters (a, b) of the definition y = ax + b of the line, or (nan, nan) "
                 "if the line is vertical.\n"})
        .method(
            {"find_overlap",
             find_overlap,
             {self_(), arg("other", Ann::text_ref("Line")),
              arg("inclusive", Ann::bool_()).def(false)},
             Ann::expr("Optional[Union[Point, 'Line']]"),
             "The overlapping part of this line with another.\n\n"
             ":param other: the other line.\n"
             ":param inclusive: True to treat overlapping points as overlap.\n"
             ":returns: None, if no overlap is found or the two lines are not parallel; a Point, "
             "if an overlap is found with length equal to 0; a Line, if an overlap is found "
             "with length larger than 0.\n"})
        .method({"_check_overlap_sign_x",
                 check_sign_x,
                 {self_(), arg("overlap", Ann::expr("Tuple[float, float]"))},
                 Ann::expr("Tuple[float, float]"),
                 "Reverses the x overlap region when needed, so that it runs in the direction of "
                 "this line.\n"})
        .method({"_check_overlap_sign_y",
                 check_sign_y,
                 {self_(), arg("overlap", Ann::expr("Tuple[float, float]"))},
                 Ann::expr("Tuple[float, float]"),
                 "Reverses the y overlap region when needed, so that it runs in the direction of "
                 "this line.\n"})
        .method({"_to_trimesh", to_trimesh, {self_()}, trimesh_geometry()});
    // Own::Line is the slot under which init_base, lookup and holds refer to this class.
    finish(cls, Own::Line);
}

} // namespace tarnel::geometry
