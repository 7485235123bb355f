// Polyline: a chain of untransformed points joined by straight segments, placed by its
// transformation. Every member works on the placed points, read afresh on each call; only the
// export reads the stored points.
//
// The placed coordinates are read once as doubles when the polyline is an instance of the
// module's own Polyline whose stored items are the module's own Points; otherwise the members
// go through `points` and the module names, as the definition reads them.
#include "geometry.h"

#include "arrays.h"

#include "polyline_kernels.h"

#include <cmath>
#include <string>
#include <vector>

namespace tarnel::geometry {

namespace {

// The placed coordinates of the stored points of an instance of the module's own Polyline.
bool fast(Call& c, nb::handle self, std::vector<Vec3>& out) {
    // The exact class is required, not a subclass: a subclass may define its own points, and those
    // count only when the members go through the attribute. The module name Point must also still
    // hold the module's own class, because the results of this route are built without looking
    // that name up.
    if (type_of(self).ptr() != c.state().object(Own::Polyline) || !c.state().holds({Own::Point}))
        return false;
    nb::object matrix = getattr(self, names::transformation);
    nb::object stored = getattr(self, names::orig_points);
    PyObject* seq = stored.ptr();
    // An exact list or tuple is needed because the size and items are then taken straight from the
    // object's storage, without running any Python iteration. Other sequences, subclasses of list
    // included, go through the object route.
    if (!PyList_CheckExact(seq) && !PyTuple_CheckExact(seq))
        return false;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(seq);
    std::vector<Vec3> original(static_cast<size_t>(count));
    if (!read_points(c, seq, original.data()))
        return false;
    // The contents of out mean something only when true is returned. If the placing gives up here,
    // out has already been resized, so callers must ignore it on false and go on with the object
    // route.
    out.resize(original.size());
    return arrays::place(matrix, original.data(), out.data(), static_cast<int>(count));
}

// Point(*matrix.dot((*item, 1))[:3]) for every stored item.
nb::list place_stored(Call& c, nb::handle self) {
    nb::object matrix = getattr(self, names::transformation);
    nb::object point_cls = lookup(c, Own::Point);
    nb::list placed;
    nb::object iterator = iterate(getattr(self, names::orig_points));
    while (nb::object stored = next_item(iterator)) {
        // The appended 1 makes the point homogeneous, so that the translation part of the matrix
        // takes effect. With a translation of 10 along x, the stored (2, 3, 0) becomes the column
        // (2, 3, 0, 1) and lands on (12, 3, 0). The append changes the list in place, so it must
        // go to the list made here and not to the stored point.
        nb::object column = to_list(stored);
        checked_status(PyList_Append(column.ptr(), nb::int_(1).ptr()));
        nb::object r = call_method(matrix, names::dot, {to_tuple(column)});
        // Only the first three entries of the product make the point; the fourth, homogeneous
        // entry is dropped without dividing by it.
        placed.append(call(point_cls, {item(r, 0), item(r, 1), item(r, 2)}));
    }
    return placed;
}

nb::list new_points(Call& c, const std::vector<Vec3>& coordinates) {
    nb::list points;
    for (const Vec3& p : coordinates)
        points.append(new_point(c, p.x, p.y, p.z));
    return points;
}

// self.points
nb::object placed_points(Call& c, nb::handle self) {
    std::vector<Vec3> coordinates;
    if (fast(c, self, coordinates))
        return new_points(c, coordinates);
    // The fallback reads the attribute instead of calling place_stored, so that an overriding
    // points property of a subclass is respected. The points property itself must therefore not
    // use this helper, as the fallback would call it again without end.
    return getattr(self, names::points_name);
}

// Polyline(points) through the module name: derived polylines are always of the module's class.
nb::object new_polyline(Call& c, nb::handle points) {
    // Only the points are handed on. They are placed already, so the source's transformation is
    // contained in the coordinates and must not be set on the result as well. The colour is not
    // carried over either: the constructor's default applies.
    return call(lookup(c, Own::Polyline), {points});
}

nb::object init(Call& c) {
    auto [self, points, color] = c.args<3>();
    // The base part is initialised before the two attributes are set. The points are stored as
    // received, without a check or a copy at this place; whether they can be read quickly is
    // decided anew by fast() on every access.
    init_base(c, self, Own::Polyline);
    setattr(self, names::orig_points, points);
    setattr(self, names::color, color);
    return nb::none();
}

nb::object points(Call& c) {
    auto [self] = c.args<1>();
    std::vector<Vec3> coordinates;
    if (fast(c, self, coordinates))
        return new_points(c, coordinates);
    // The stored points are placed directly here, because going through placed_points would read
    // this very property again.
    return place_stored(c, self);
}

nb::object start_point(Call& c) {
    auto [self] = c.args<1>();
    // There is no special case for an empty polyline: reading item 0 of the empty list raises.
    // Code that may meet an empty polyline has to test its points first, as combine_with does.
    return item(placed_points(c, self), 0);
}

nb::object end_point(Call& c) {
    auto [self] = c.args<1>();
    return item(placed_points(c, self), -1);
}

// Line(current, next) for every consecutive pair; pairs that coincide make no line.
nb::object lines(Call& c) {
    auto [self] = c.args<1>();
    nb::object line_cls = lookup(c, Own::Line);
    nb::list result;
    nb::object pairs = call(c.global(names::current_next), {placed_points(c, self)});
    nb::object iterator = iterate(pairs);
    while (nb::object pair = next_item(iterator)) {
        nb::object ends[2];
        unpack(pair, ends, 2);
        // A ValueError from the Line constructor is taken to mean that the two points coincide,
        // and the pair is left out; other errors pass through. For the points A, A, B the result
        // is the single line A-B, so an index into the lines is not an index into the points.
        try {
            result.append(call(line_cls, {ends[0], ends[1]}));
        } catch (nb::python_error& e) {
            if (!e.matches(PyExc_ValueError))
                throw;
        }
    }
    return result;
}

enum class Axis { X, Y, Z };

double component(const Vec3& p, Axis axis) {
    return axis == Axis::X ? p.x : axis == Axis::Y ? p.y : p.z;
}

// The attribute name that matches component() for the same axis. The two must stay in step, or the
// fast and the object route would read different coordinates.
Name& axis_name(Axis axis) {
    return axis == Axis::X ? names::x : axis == Axis::Y ? names::y : names::z;
}

// The lowest (or highest) coordinate; of equal values the first stays.
nb::object extreme(Call& c, Axis axis, bool lowest) {
    auto [self] = c.args<1>();
    // Both routes compare strictly, so a later equal value never replaces the one held. For
    // y-values 3, 1, 1 the lowest is taken from the second point. The difference shows with values
    // that are equal but not identical, such as 0.0 and -0.0.
    const int op = lowest ? Py_LT : Py_GT;
    std::vector<Vec3> coordinates;
    if (fast(c, self, coordinates)) {
        // An empty polyline has no extreme and gives None, as on the object route, where best
        // keeps its initial None. Callers that compare extremes must rule out empty polylines
        // beforehand.
        if (coordinates.empty())
            return nb::none();
        double best = component(coordinates[0], axis);
        for (const Vec3& p : coordinates) {
            const double v = component(p, axis);
            if (lowest ? v < best : v > best)
                best = v;
        }
        return make_float(best);
    }
    // None marks that nothing has been seen yet, so the first coordinate is accepted without a
    // comparison. The coordinate objects are compared and returned as they are, without conversion
    // to float.
    nb::object best = nb::none();
    nb::object iterator = iterate(getattr(self, names::points_name));
    while (nb::object point = next_item(iterator)) {
        nb::object v = getattr(point, axis_name(axis));
        if (best.is_none() || compare(v, best, op))
            best = v;
    }
    return best;
}

nb::object x_min(Call& c) {
    return extreme(c, Axis::X, true);
}
nb::object x_max(Call& c) {
    return extreme(c, Axis::X, false);
}
nb::object y_min(Call& c) {
    return extreme(c, Axis::Y, true);
}
nb::object y_max(Call& c) {
    return extreme(c, Axis::Y, false);
}
nb::object z_min(Call& c) {
    return extreme(c, Axis::Z, true);
}
nb::object z_max(Call& c) {
    return extreme(c, Axis::Z, false);
}

nb::object is_equal_to(Call& c) {
    auto [self, other] = c.args<2>();
    std::vector<Vec3> mine, theirs;
    Tol tol;
    // The evaluation stops at the first condition that fails, and then both polylines are compared
    // through their attributes; the two routes are never mixed within one comparison.
    if (fast(c, self, mine) && fast(c, other, theirs) && fast_tolerances(c, tol)) {
        if (mine.size() != theirs.size())
            return nb::bool_(false);
        // Points are compared position by position, so direction and vertex count matter: (A, B)
        // is not equal to (B, A), nor to (A, M, B) with M halfway. Two empty polylines are equal,
        // since the loop finds no difference.
        for (size_t i = 0; i < mine.size(); ++i)
            if (!kernels::equal(mine[i], theirs[i], tol))
                return nb::bool_(false);
        return nb::bool_(true);
    }
    nb::object a = getattr(self, names::points_name);
    nb::object b = getattr(other, names::points_name);
    const Py_ssize_t count = length(a);
    // The lengths are compared first so that the loop can index both sequences with the same i.
    // The point comparison itself is left to the == of the point objects.
    if (count != length(b))
        return nb::bool_(false);
    for (Py_ssize_t i = 0; i < count; ++i)
        if (!truth(rich_compare(item(a, i), item(b, i), Py_EQ)))
            return nb::bool_(false);
    return nb::bool_(true);
}

nb::object get_reversed_polyline(Call& c) {
    auto [self] = c.args<1>();
    nb::object points = to_list(placed_points(c, self));
    // The reversal happens in place, so it has to work on a list of its own. The placed points are
    // used, which makes the result lie where this polyline lies even though it does not receive
    // its transformation.
    checked_status(PyList_Reverse(points.ptr()));
    return new_polyline(c, points);
}

nb::object serialize(Call& c) {
    auto [self] = c.args<1>();
    nb::list result;
    nb::object iterator = iterate(placed_points(c, self));
    while (nb::object point = next_item(iterator)) {
        // The z-coordinate is not written, and deserialize makes its points from x and y alone.
        // The coordinates are the placed ones, so the transformation is contained in them and is
        // not stored separately.
        nb::dict entry;
        entry[names::x] = getattr(point, names::x);
        entry[names::y] = getattr(point, names::y);
        result.append(entry);
    }
    return result;
}

// Each point is compared with the one before it in the source, not with the last one kept.
nb::object filter_duplicate_points(Call& c) {
    auto [self] = c.args<1>();
    nb::object points = placed_points(c, self);
    nb::list kept;
    // The first point is kept unconditionally, which also means that at least one point is
    // required: reading item 0 of an empty polyline raises.
    kept.append(item(points, 0));
    const Py_ssize_t count = length(points);
    for (Py_ssize_t i = 1; i < count; ++i) {
        nb::object point = item(points, i);
        // Because equality has a tolerance, the choice of neighbour matters. If b equals a and c
        // equals b, both b and c are dropped, even when c is too far from a to equal it. A point
        // that returns later, as in A, B, A, is kept.
        if (!truth(rich_compare(point, item(points, i - 1), Py_EQ)))
            kept.append(point);
    }
    return new_polyline(c, kept);
}

// Closeness here is math.isclose with its own defaults, not the module's tolerances.
bool ascending(double v, double previous, bool strict) {
    // The tolerance is purely relative. From 1000.0 to 1000.0000005 the step of 5e-7 is below 1e-9
    // * 1000 = 1e-6, so the values are close: the strict test refuses and the other accepts.
    // Around zero nothing but equality is close, so a step from 0.0 to -1e-12 counts as a descent
    // in both modes.
    const bool close = kernels::close(v, previous, 1e-9, 0.0);
    return strict ? !(close || v < previous) : !(!close && v < previous);
}

nb::object monotonic(Call& c, Axis axis) {
    auto [self, strict_arg] = c.args<2>();
    const bool strict = truth(strict_arg);
    std::vector<Vec3> coordinates;
    if (fast(c, self, coordinates)) {
        // Starting at 1 leaves no pair to test in an empty polyline or one with a single point,
        // and both count as ascending, strictly or not. Each value is held against its direct
        // predecessor, not against the highest value so far.
        for (size_t i = 1; i < coordinates.size(); ++i)
            if (!ascending(component(coordinates[i], axis), component(coordinates[i - 1], axis),
                           strict))
                return nb::bool_(false);
        return nb::bool_(true);
    }
    double previous = 0.0;
    // The flag keeps the placeholder 0.0 from being used as a predecessor; without it, a polyline
    // starting at a negative coordinate would be refused at its first point.
    bool has_previous = false;
    nb::object iterator = iterate(getattr(self, names::points_name));
    while (nb::object point = next_item(iterator)) {
        const double v = to_double(getattr(point, axis_name(axis)));
        if (has_previous && !ascending(v, previous, strict))
            return nb::bool_(false);
        previous = v;
        has_previous = true;
    }
    return nb::bool_(true);
}

nb::object is_monotonic_ascending_x(Call& c) {
    return monotonic(c, Axis::X);
}
nb::object is_monotonic_ascending_y(Call& c) {
    return monotonic(c, Axis::Y);
}

nb::object deserialize(Call& c) {
    auto [cls, serialized] = c.args<2>();
    nb::object point_cls = lookup(c, Own::Point);
    nb::list points;
    nb::object iterator = iterate(serialized);
    while (nb::object entry = next_item(iterator)) {
        nb::object x = get_item(entry, names::x);
        points.append(call(point_cls, {x, get_item(entry, names::y)}));
    }
    // The class the method was called on makes the result, so a subclass gets an instance of
    // itself. This differs from the derived polylines, which are made through new_polyline.
    return call(cls, {points});
}

nb::object from_lines(Call& c) {
    auto [cls, lines] = c.args<2>();
    nb::list points;
    nb::object iterator = iterate(lines);
    Py_ssize_t index = 0;
    while (nb::object line = next_item(iterator)) {
        // The first line supplies its start and its end, later lines their end only. Lines A-B and
        // B-C give A, B after the first step and A, B, C after the second. At a joint the end of
        // the earlier line is the point that stays. No lines at all give an empty polyline.
        if (index == 0) {
            points.append(getattr(line, names::start_point));
        } else if (!truth(
                       rich_compare(item(points, -1), getattr(line, names::start_point), Py_EQ))) {
            // The index in the message counts from zero, so 1 refers to the second line passed in.
            raise(nb::handle(PyExc_ValueError),
                  "Start point of line " + std::to_string(index) +
                      " does not coincide with end point of previous line.");
        }
        points.append(getattr(line, names::end_point));
        ++index;
    }
    return call(cls, {points});
}

// --- Splits, combinations, intersections, overlaps and profiles --------------------------------
//
// The fast route runs on the placed coordinates of instances of the module's own Polyline (own
// Points, finite floats) while every module name the steps call holds the module's own object;
// it builds the Python results once. A failure on that route is raised by the object route,
// which reaches it with the objects' own texts.

using kernels::Failure;
using kernels::Items;
using kernels::Points;

// Whether the fast route may run: the module names hold the module's own objects and the
// tolerances are plain numbers.
bool fast_route(Call& c, Tol& tol) {
    // The list names what the object route would reach through the module. If a caller has
    // replaced one of these names, the replacement has to be honoured, which only the object route
    // does. A kernel step that stands in for a further module function needs that name added here.
    // The tolerances are read last, so tol is usable only when true is returned.
    return c.state().holds({Own::Point, Own::Vector, Own::Line, Own::Polyline, Own::current_next,
                            Own::point_is_on_bounded_line, Own::bounded_lines,
                            Own::bounded_line_extended_line, Own::extended_lines,
                            Own::between_bounds, Own::line_is_vertical, Own::extended_line_with_x,
                            Own::get_line_function_parameters, Own::find_overlap}) &&
           fast_tolerances(c, tol);
}

bool fast_polyline(Call& c, nb::handle polyline, Points& out) {
    if (!fast(c, polyline, out))
        return false;
    // The test is made on the placed coordinates, not on the stored ones, since a transformation
    // can turn finite input into infinity or NaN. Such polylines take the object route.
    for (const Vec3& p : out)
        if (!kernels::finite(p))
            return false;
    return true;
}

bool fast_point(Call& c, nb::handle point, Vec3& out) {
    return read_point(c, point, out) && kernels::finite(out);
}

// Polyline(points) of new Points; an item given by the operation is the object `given`.
nb::object derived(Call& c, const Points& stored) {
    return new_polyline(c, new_points(c, stored));
}
nb::object derived(Call& c, const Items& stored, nb::handle given) {
    nb::list points;
    // An item marked as given becomes the caller's own point object again, so its identity and any
    // subclass are kept; the other items become new Points.
    for (const kernels::Item& i : stored)
        points.append(i.given ? nb::borrow(given) : new_point(c, i.p.x, i.p.y, i.p.z));
    return new_polyline(c, points);
}

bool equals(nb::handle a, nb::handle b) {
    return truth(rich_compare(a, b, Py_EQ));
}

// The consecutive pairs of a sequence, through the module's _current_next.
template <typename F> void for_pairs(Call& c, nb::handle sequence, F&& body) {
    // The module name is read on each walk, so a replaced pairing function is used. For the body,
    // a return only ends the current pair and the walk goes on; leaving the walk early takes an
    // exception.
    nb::object iterator = iterate(call(c.global(names::current_next), {sequence}));
    while (nb::object pair = next_item(iterator)) {
        nb::object ends[2];
        unpack(pair, ends, 2);
        body(ends[0], ends[1]);
    }
}

// Line(start, end), or an invalid object when the two points coincide.
nb::object line_or_nothing(Call& c, nb::handle start, nb::handle end) {
    // The failure is reported as an invalid object, which callers must test with is_valid() before
    // use; it is not None. As in the lines property, ValueError stands for coinciding points and
    // other errors pass through.
    try {
        return call(lookup(c, Own::Line), {start, end});
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_ValueError))
            throw;
    }
    return {};
}

// sorted(items, key=...) for keys computed beforehand, in the interpreter's own sort.
nb::list sorted_by(Call& c, nb::handle items, nb::handle keys) {
    // Positions are sorted, not items, so items without an ordering are never compared with each
    // other. Keys 9, 1, 4 give the order 1, 2, 0, and the items are collected in that order. The
    // sort is stable, so items with equal keys keep their original sequence. Both arguments must
    // have the same length.
    nb::object indices = call(c.global(names::range_name), {nb::int_(length(keys))});
    nb::object order = call_kw(c.global(names::sorted_name), {indices},
                               {{names::key_name, getattr(keys, names::getitem_name)}});
    nb::list out;
    nb::object iterator = iterate(order);
    while (nb::object index = next_item(iterator))
        out.append(item(items, to_index(index)));
    return out;
}

nb::object squared_distance(nb::handle from, nb::handle to) {
    // The square is enough for sorting, because squaring does not change the order of distances,
    // and it avoids the root.
    return getattr(call_method(from, names::vector_to, {to}), names::squared_magnitude);
}

nb::object point_is_on_polyline(Call& c) {
    auto [self, point] = c.args<2>();
    Tol tol;
    Points points;
    Vec3 p;
    if (fast_route(c, tol) && fast_polyline(c, self, points) && fast_point(c, point, p)) {
        try {
            return nb::bool_(kernels::point_on_polyline(points, p, tol));
        } catch (const Failure&) {
        }
    }
    nb::object on_line = lookup(c, Own::point_is_on_bounded_line);
    // The lines leave out pairs of coinciding points. A polyline whose points all coincide
    // therefore has no lines and contains no point, not even its own.
    nb::object iterator = iterate(getattr(self, names::lines_name));
    while (nb::object line = next_item(iterator))
        if (truth(call(on_line, {point, line})))
            return nb::bool_(true);
    return nb::bool_(false);
}

nb::object split(Call& c) {
    auto [self, point] = c.args<2>();
    Tol tol;
    Points points;
    Vec3 p;
    if (fast_route(c, tol) && fast_polyline(c, self, points) && fast_point(c, point, p)) {
        try {
            const kernels::Parts parts = kernels::split(points, p, tol);
            // The first part is made in a statement of its own because C++ does not fix the order
            // in which function arguments are evaluated. This way the part before the point is
            // constructed first, as on the object route.
            nb::object before = derived(c, parts.before, point);
            return nb::make_tuple(before, derived(c, parts.after, point));
        } catch (const Failure&) {
        }
    }
    // The check comes before the walk because the walk has no failure of its own: for a point off
    // the polyline it would just put all points into the first part.
    if (!truth(call_method(self, names::point_on_polyline_name, {point})))
        raise(nb::handle(PyExc_ValueError), "Trying to split a polyline on point " +
                                                to_text(point) + " that is not on the polyline " +
                                                to_text(getattr(self, names::points_name)));
    nb::list before, after;
    bool found = false;
    Py_ssize_t i = 0;
    nb::object on_line = lookup(c, Own::point_is_on_bounded_line);
    for_pairs(c, getattr(self, names::points_name), [&](nb::handle start, nb::handle end) {
        // The counter is raised before any return below, so that the start of the first pair is
        // added exactly once. After that each pair contributes its end point only.
        const Py_ssize_t index = i++;
        if (index == 0)
            before.append(start);
        nb::object line = line_or_nothing(c, start, end);
        // A pair of coinciding points has no line to test against, so the point is on it when it
        // equals the start.
        const bool on =
            line.is_valid() ? truth(call(on_line, {point, line})) : equals(start, point);
        if (on) {
            // Dropping the pair here removes a repeated vertex at the split. For A, B, B, C split
            // at B, the first pair gives before = A, B, the pair B, B is skipped, and the last
            // pair opens the second part: after = B, C.
            if (equals(point, start) && equals(point, end))
                return;
            // Strictly inside a segment the point ends one part and begins the other: A, B, C
            // split at P between A and B gives A, P and P, B, C. At a vertex nothing happens on
            // the segment that ends there; the segment that starts there opens the second part.
            // Splitting at the last point thus leaves the second part empty, and splitting at the
            // first gives a first part of that one point.
            if (!(equals(point, end) || equals(point, start))) {
                before.append(point);
                after.append(point);
                found = true;
            } else if (equals(point, start) && !equals(point, end)) {
                after.append(point);
                found = true;
            }
        }
        (found ? after : before).append(end);
    });
    nb::object first = new_polyline(c, before);
    return nb::make_tuple(first, new_polyline(c, after));
}

nb::object concatenate(Call& c) {
    auto [first, second] = c.args<2>();
    Tol tol;
    Points a, b;
    if (fast_route(c, tol) && fast_polyline(c, first, a) && fast_polyline(c, second, b)) {
        try {
            return derived(c, kernels::concatenate(a, b, tol));
        } catch (const Failure&) {
        }
    }
    nb::object first_points = getattr(first, names::points_name);
    nb::object second_points = getattr(second, names::points_name);
    const bool has_first = length(first_points) > 0;
    // The end points are read only when both sides have points, since reading them on an empty
    // polyline raises. An empty side joins without any condition.
    if (has_first && length(second_points) > 0 &&
        !equals(getattr(first, names::end_point), getattr(second, names::start_point)))
        raise(nb::handle(PyExc_ValueError),
              "Polylines can only be concatenated if the endpoint of the first line coincides "
              "with the start point of the second");
    if (!has_first)
        return new_polyline(c, to_list(second_points));
    nb::object points = to_list(first_points);
    const Py_ssize_t count = length(second_points);
    // Starting at 1 skips the first point of the second polyline, which coincides with the last
    // one already in the list: A, B and B, C give A, B, C. With an empty second polyline the loop
    // does not run and the result holds the first one's points.
    for (Py_ssize_t i = 1; i < count; ++i)
        checked_status(PyList_Append(points.ptr(), item(second_points, i).ptr()));
    return new_polyline(c, points);
}

// Polyline._concatenate(a, b) through the module name.
nb::object concatenated(Call& c, nb::handle a, nb::handle b) {
    // The method is fetched from the class on each call, so a replaced _concatenate also takes
    // effect inside combine_with.
    return call_method(lookup(c, Own::Polyline), names::concatenate_name, {a, b});
}

const char* const overlap_not_at_end =
    "The overlapping region of two combined polylines must lie at either end of those polylines";

nb::object combine_with(Call& c) {
    auto [self, other] = c.args<2>();
    Tol tol;
    Points a, b;
    if (fast_route(c, tol) && fast_polyline(c, self, a) && fast_polyline(c, other, b)) {
        try {
            return derived(c, kernels::combine(a, b, tol));
        } catch (const Failure&) {
        }
    }
    nb::object overlaps = call_method(self, names::find_overlaps_name, {other});
    const Py_ssize_t count = length(overlaps);
    auto start = [](nb::handle p) { return getattr(p, names::start_point); };
    auto end = [](nb::handle p) { return getattr(p, names::end_point); };
    auto reversed = [](nb::handle p) { return call_method(p, names::reversed_name); };
    if (count != 1) {
        // Without exactly one shared stretch, the two can still be joined where their ends meet.
        // The emptiness tests stand first because the end points of an empty polyline cannot be
        // read. The order of the cases decides when several ends coincide, as with closed shapes.
        // In each case self keeps its direction and the other is reversed where needed: A-B with
        // C-B gives A, B, C.
        if (!truth(getattr(self, names::points_name)) ||
            !truth(getattr(other, names::points_name)) || equals(end(self), start(other)))
            return concatenated(c, self, other);
        if (equals(end(self), end(other)))
            return concatenated(c, self, reversed(other));
        if (equals(start(self), end(other)))
            return concatenated(c, other, self);
        if (equals(start(self), start(other)))
            return concatenated(c, reversed(other), self);
        raise(nb::handle(PyExc_ValueError),
              "Only polylines with exactly one overlapping region can be combined, " +
                  std::to_string(count) + " were found.");
    }
    nb::object overlap = item(overlaps, 0);
    // Starting from an empty polyline lets the first append go through the same path as the later
    // ones, because _concatenate accepts an empty first side. Every later part must begin where
    // the result ends, otherwise _concatenate raises ValueError.
    nb::object combined = new_polyline(c, nb::list());
    auto append = [&](nb::handle part) { combined = concatenated(c, combined, part); };
    auto part = [&](nb::handle of, nb::handle at, Py_ssize_t index) {
        return item(call_method(of, names::split_name, {at}), index);
    };
    if (equals(end(overlap), end(self)) && !equals(start(overlap), start(self))) {
        // The overlap lies at the end of self. With self from 0 to 3 and other from 2 to 5 on one
        // axis, the overlap is 2 to 3, and the result is 0-2, 2-3 and then the rest of other, 3-5.
        // If other runs from 5 to 2, the overlap starts at its end, and it is reversed before it
        // is split.
        append(part(self, start(overlap), 0));
        append(overlap);
        if (equals(start(overlap), start(other)))
            append(part(other, end(overlap), 1));
        else if (equals(start(overlap), end(other)))
            append(part(reversed(other), end(overlap), 1));
        else
            raise(nb::handle(PyExc_ValueError), overlap_not_at_end);
    } else if (equals(start(overlap), start(self)) && !equals(end(overlap), end(self))) {
        // The mirrored case, with the overlap at the start of self, so other has to come first.
        // With self from 2 to 5 and other from 0 to 3, the parts are 0-2 from other, the overlap
        // 2-3, and 3-5 from self.
        if (equals(end(overlap), end(other)))
            append(part(other, start(overlap), 0));
        else if (equals(end(overlap), start(other)))
            append(part(reversed(other), start(overlap), 0));
        else
            raise(nb::handle(PyExc_ValueError), overlap_not_at_end);
        append(overlap);
        append(part(self, end(overlap), 1));
    } else if ((equals(start(overlap), start(other)) && equals(end(overlap), end(other))) ||
               (equals(start(overlap), end(other)) && equals(end(overlap), start(other)))) {
        // The overlap covers the whole of other, in either direction, so other adds no length.
        // With self from 0 to 5 and other from 2 to 3, the result runs 0, 2, 3, 5: the end points
        // of other become vertices of self. If both polylines cover the same stretch they also
        // arrive here, and the outer parts add nothing.
        append(part(self, start(overlap), 0));
        append(overlap);
        append(part(self, end(overlap), 1));
    } else if (equals(start(overlap), start(self)) && equals(end(overlap), end(self))) {
        // Self lies wholly inside other, so the outer parts come from other and its direction has
        // to be found. Overlaps point along the polyline they are asked from: with self from 2 to
        // 3 and other from 5 to 0, asking other gives 3 to 2, which differs from the overlap, and
        // other is reversed to run from 0 to 5 before splitting.
        nb::object found = item(call_method(other, names::find_overlaps_name, {overlap}), 0);
        nb::object base = truth(call_method(found, names::equal_to_name, {overlap}))
                              ? nb::borrow(other)
                              : reversed(other);
        append(part(base, start(overlap), 0));
        append(overlap);
        append(part(base, end(overlap), 1));
    } else {
        raise(nb::handle(PyExc_ValueError), overlap_not_at_end);
    }
    return combined;
}

nb::object intersections_with_x_location(Call& c) {
    auto [self, x_value] = c.args<2>();
    // The number is read before a route is chosen, so a value that cannot be read as a number
    // fails in the same way on both. The original object is kept for building the points of the
    // object route.
    const double x = float_value(x_value);
    Tol tol;
    Points points;
    if (fast_route(c, tol) && fast_polyline(c, self, points) && std::isfinite(x)) {
        try {
            return new_points(c, kernels::crossings_with_x(points, x, tol));
        } catch (const Failure&) {
        }
    }
    nb::object point_cls = lookup(c, Own::Point);
    // Two points at heights 0 and 1 fix the vertical line through x. Their heights do not limit
    // the search, as this line is passed as the extended one of the pair.
    nb::object bottom = call(point_cls, {x_value, nb::int_(0)});
    nb::object x_line =
        call(lookup(c, Own::Line), {bottom, call(point_cls, {x_value, nb::int_(1)})});
    nb::object crossing = lookup(c, Own::bounded_line_extended_line);
    nb::list intersections;
    auto add = [&](nb::handle p) {
        // Comparing with the last result only is enough for neighbouring segments, which report a
        // shared vertex twice in a row. For (0, 0), (2, 2), (4, 0) and x = 2, both segments give
        // (2, 2) and it is listed once. A place that is reached again after another intersection
        // is listed again.
        if (length(intersections) == 0 || !equals(p, item(intersections, -1)))
            intersections.append(p);
    };
    auto close_to_x = [&](nb::handle p) {
        const double v = to_double(getattr(p, names::x));
        return isclose(v, x, 1e-09, to_double(c.global(names::atol)));
    };
    for_pairs(c, getattr(self, names::points_name), [&](nb::handle start, nb::handle end) {
        nb::object line = line_or_nothing(c, start, end);
        nb::object intersection = line.is_valid() ? call(crossing, {line, x_line}) : nb::none();
        // No intersection can also mean that the segment runs along the vertical line or has no
        // length. If both its ends are at x, they stand for the stretch between them and are added
        // in the direction of travel.
        if (!intersection.is_none()) {
            if (length(intersections) == 0 || !equals(intersection, item(intersections, -1)))
                intersections.append(intersection);
        } else if (close_to_x(start) && close_to_x(end)) {
            add(start);
            add(end);
        }
    });
    return intersections;
}

nb::object intersections_with_polyline(Call& c) {
    auto [self, other] = c.args<2>();
    Tol tol;
    Points a, b;
    if (fast_route(c, tol) && fast_polyline(c, self, a) && fast_polyline(c, other, b)) {
        try {
            return new_points(c, kernels::crossings(a, b, tol));
        } catch (const Failure&) {
        }
    }
    nb::object crossing = lookup(c, Own::bounded_lines);
    nb::list intersections;
    nb::object lines = iterate(getattr(self, names::lines_name));
    while (nb::object line = next_item(lines)) {
        // The hits are gathered per own line, because they come in the order of the other
        // polyline's lines and have to be sorted before they join the result.
        nb::list found;
        nb::object others = iterate(getattr(other, names::lines_name));
        while (nb::object other_line = next_item(others)) {
            nb::object p =
                call_kw(crossing, {line, other_line}, {{names::inclusive_name, nb::bool_(true)}});
            if (p.is_none())
                continue;
            // A hit at a vertex is reported by both lines that meet there, end points being
            // included. It is therefore compared with the last result of the earlier lines and the
            // last hit of this line. This happens before sorting, so it catches repeats from
            // consecutive lines of the other polyline.
            if ((length(intersections) == 0 || !equals(p, item(intersections, -1))) &&
                (length(found) == 0 || !equals(p, item(found, -1))))
                found.append(p);
        }
        if (length(found) == 0)
            continue;
        nb::list keys;
        // Distance from the start of the own line gives the order along it. On a line from (0, 0)
        // to (10, 0) that the other crosses first at x = 7 and then at x = 2, the keys are 49 and
        // 4, and the result lists 2 before 7.
        for (nb::handle p : found)
            keys.append(squared_distance(getattr(line, names::start_point), p));
        for (nb::handle p : sorted_by(c, found, keys))
            intersections.append(p);
    }
    return intersections;
}

nb::object find_overlaps(Call& c) {
    auto [self, other] = c.args<2>();
    Tol tol;
    Points a, b;
    if (fast_route(c, tol) && fast_polyline(c, self, a) && fast_polyline(c, other, b)) {
        try {
            // The list is local to the attempt: if a kernel fails, it is discarded and the object
            // route begins with empty lists.
            nb::list result;
            for (const Points& overlap : kernels::find_overlaps(a, b, tol))
                result.append(derived(c, overlap));
            return result;
        } catch (const Failure&) {
        }
    }
    nb::list overlaps;
    // The stretches of the overlap being built, as (start, end) pairs in which each start equals
    // the previous end.
    nb::list chain;
    auto close_chain = [&] {
        nb::list points;
        // Must not be called with an empty chain, as the first pair is read here. Only the first
        // start is needed, since later starts repeat the previous end: (A, B), (B, C) become A, B,
        // C. The chain is then replaced by a new list for the next overlap.
        points.append(item(item(chain, 0), 0));
        for (nb::handle pair : chain)
            points.append(item(pair, 1));
        overlaps.append(new_polyline(c, points));
        chain = nb::list();
    };
    for_pairs(c, getattr(self, names::points_name), [&](nb::handle own_start, nb::handle own_end) {
        nb::object own_line = line_or_nothing(c, own_start, own_end);
        if (!own_line.is_valid())
            return;
        nb::list local;
        for_pairs(c, getattr(other, names::points_name), [&](nb::handle start, nb::handle end) {
            nb::object other_line = line_or_nothing(c, start, end);
            if (!other_line.is_valid())
                return;
            nb::object overlap = call_method(own_line, names::find_overlap_name, {other_line});
            if (overlap.is_none())
                return;
            if (is_instance(overlap, lookup(c, Own::Point))) {
                // A shared single point is kept as a stretch without length. It can continue a
                // chain that ends there; standing alone, it becomes an overlap holding the same
                // point twice.
                local.append(nb::make_tuple(overlap, overlap));
                return;
            }
            nb::object first = getattr(overlap, names::start_point);
            local.append(nb::make_tuple(first, getattr(overlap, names::end_point)));
        });
        if (length(local) == 0)
            return;
        nb::list keys;
        // Stretches are sorted by how far their end lies from the start of the own segment. On a
        // segment from 0 to 10, the stretches 6-8 and 2-4 have the keys 64 and 16, so 2-4 comes
        // first. Since 6 does not equal 4, the chain is closed between them, and two overlaps
        // result.
        for (nb::handle pair : local)
            keys.append(squared_distance(own_start, item(pair, 1)));
        // Each stretch, also one on the same segment, continues the chain only where the
        // previous one ends: an overlap is a stretch that both polylines share.
        for (nb::handle pair : sorted_by(c, local, keys)) {
            if (length(chain) > 0 && !equals(item(pair, 0), item(item(chain, -1), 1)))
                close_chain();
            chain.append(pair);
        }
    });
    // A chain is closed only by a later stretch that does not continue it, so the last one is
    // still open after the walk.
    if (length(chain) > 0)
        close_chain();
    return overlaps;
}

nb::object get_polyline_between(Call& c) {
    auto [self, start, end, inclusive] = c.args<4>();
    Tol tol;
    Points points;
    Vec3 s, e;
    bool incl;
    // The flag must be a plain bool for the fast route. The truth of other objects is evaluated on
    // the object route alone, after the checks of the two points, so that errors arise in that
    // order.
    if (plain_bool(inclusive, incl) && fast_route(c, tol) && fast_polyline(c, self, points) &&
        fast_point(c, start, s) && fast_point(c, end, e)) {
        try {
            // The end point is the one object that can survive as given. On the object route the
            // start point goes into an intermediate polyline whose points are read anew by the
            // second split, while the end point is inserted by that last split.
            return derived(c, kernels::polyline_between(points, s, e, incl, tol), end);
        } catch (const Failure&) {
        }
    }
    if (!truth(call_method(self, names::point_on_polyline_name, {start})))
        raise(nb::handle(PyExc_ValueError), "start_point not on given polyline");
    if (!truth(call_method(self, names::point_on_polyline_name, {end})))
        raise(nb::handle(PyExc_ValueError), "end_point not on given polyline");
    // The part after the start is cut again at the end point. For a polyline from 0 to 10 with
    // start 2 and end 7, the first cut leaves 2 to 10 and the second leaves 2 to 7.
    nb::object after_start = item(call_method(self, names::split_name, {start}), 1);
    nb::object between;
    // Both points were found on the whole polyline above. A ValueError from splitting the
    // remainder is therefore read as the end point lying before the start point, and the answer is
    // an empty polyline instead of an error.
    try {
        between = item(call_method(after_start, names::split_name, {end}), 0);
    } catch (nb::python_error& error) {
        if (!error.matches(PyExc_ValueError))
            throw;
        return new_polyline(c, nb::list());
    }
    if (truth(inclusive))
        return between;
    // The slice drops the first and the last point, leaving the vertices strictly between the two.
    // Start and end on the same segment leave nothing, which gives an empty polyline.
    nb::object inner =
        get_item(getattr(between, names::points_name), slice(nb::int_(1), nb::int_(-1)));
    return new_polyline(c, inner);
}

nb::object find_lowest_or_highest_profile(Call& c) {
    auto [p1, p2, lowest] = c.args<3>();
    Tol tol;
    Points a, b;
    bool low;
    if (plain_bool(lowest, low) && fast_route(c, tol) && fast_polyline(c, p1, a) &&
        fast_polyline(c, p2, b)) {
        try {
            // One of the two polylines passed in is returned itself, not a copy of it.
            return nb::borrow(kernels::second_is_envelope(a, b, low, tol) ? p2 : p1);
        } catch (const Failure&) {
        }
    }
    // The profile whose vertex lies below (or above) the other profile decides.
    auto decide = [&](nb::handle one, nb::handle other, nb::object& answer) {
        // Each vertex of one profile is held against the other profile at the same x, and the
        // first clear difference settles it. For the lowest, a vertex at y = 2 where the other has
        // 3 chooses this profile, while one at y = 5 chooses the other. Vertices at nearly equal
        // heights say nothing and are passed over.
        nb::object iterator = iterate(getattr(one, names::points_name));
        while (nb::object point = next_item(iterator)) {
            nb::object at = call_method(other, names::with_x_name, {getattr(point, names::x)});
            // Takes the first of the crossings at that x, so the other profile must reach that x;
            // without a crossing, item 0 cannot be read. The caller ensures this by comparing
            // sections cut between the same crossing points.
            nb::object other_y = getattr(item(at, 0), names::y);
            nb::object y = getattr(point, names::y);
            if (isclose(to_double(y), to_double(other_y), 1e-09, to_double(c.global(names::atol))))
                continue;
            const bool want_below = truth(lowest);
            if (compare(y, other_y, want_below ? Py_LT : Py_GT)) {
                answer = nb::borrow(one);
                return true;
            }
            if (compare(y, other_y, want_below ? Py_GT : Py_LT)) {
                answer = nb::borrow(other);
                return true;
            }
        }
        return false;
    };
    nb::object answer;
    // The second call is needed when the bend is in p2 only. With p1 from (0, 0) to (2, 0) and p2
    // through (0, 0), (1, 1), (2, 0), both vertices of p1 lie on p2 and decide nothing. The vertex
    // (1, 1) of p2 lies above p1, so p1 is the lowest. Profiles that nowhere differ give p1.
    if (decide(p1, p2, answer) || decide(p2, p1, answer))
        return answer;
    return nb::borrow(p1);
}

nb::object get_lowest_or_highest_profile_x(Call& c) {
    auto [cls, profile_1, profile_2, lowest] = c.args<4>();
    Tol tol;
    Points a, b;
    bool low;
    // Any other class goes to the object route, where cls makes the starting polyline and its own
    // envelope method is called for each section.
    if (cls.ptr() == c.state().object(Own::Polyline) && plain_bool(lowest, low) &&
        fast_route(c, tol) && fast_polyline(c, profile_1, a) && fast_polyline(c, profile_2, b)) {
        try {
            const kernels::Envelope envelope = kernels::profile_envelope(a, b, low, tol);
            if (envelope.empty_input)
                return new_polyline(c, nb::list());
            if (!envelope.combined)
                return call(cls, {nb::list()});
            return derived(c, envelope.stored);
        } catch (const Failure&) {
        }
    }
    // Equal x-values of neighbours are accepted, so vertical steps are allowed in a profile. A
    // descent is not, because the sections below rely on both profiles passing their common points
    // in the same order.
    auto ascending = [&](nb::handle profile) {
        return truth(call_method_kw(profile, names::monotonic_x_name, {},
                                    {{names::strict_name, nb::bool_(false)}}));
    };
    if (!ascending(profile_1))
        raise(nb::handle(PyExc_ValueError), "profile_1 is not monotonic ascending in x direction");
    if (!ascending(profile_2))
        raise(nb::handle(PyExc_ValueError), "profile_2 is not monotonic ascending in x direction");
    // This has to come before the extremes are read: for an empty profile they are None and cannot
    // be compared.
    if (!truth(getattr(profile_1, names::points_name)) ||
        !truth(getattr(profile_2, names::points_name)))
        return new_polyline(c, nb::list());
    nb::object p1_x_min = getattr(profile_1, names::x_min_name),
               p1_x_max = getattr(profile_1, names::x_max_name);
    nb::object p2_x_min = getattr(profile_2, names::x_min_name),
               p2_x_max = getattr(profile_2, names::x_max_name);
    // The common range runs from the larger minimum to the smaller maximum: profiles over 0 to 5
    // and 3 to 8 share 3 to 5. The profiles must share at least one x, because the crossings at
    // both limits are read below without a test for an empty list.
    nb::object x_min = compare(p2_x_min, p1_x_min, Py_GT) ? p2_x_min : p1_x_min;
    nb::object x_max = compare(p2_x_max, p1_x_max, Py_LT) ? p2_x_max : p1_x_max;
    auto crossing = [&](nb::handle profile, nb::handle x, Py_ssize_t index) {
        return item(call_method(profile, names::with_x_name, {x}), index);
    };
    // At the lower limit the last crossing is taken and at the upper limit the first. A vertical
    // step at either limit is thereby left out: for (0, 0), (0, 2), (5, 2) the cut starts at (0,
    // 2).
    nb::object p1_start = crossing(profile_1, x_min, -1), p1_end = crossing(profile_1, x_max, 0);
    nb::object p2_start = crossing(profile_2, x_min, -1), p2_end = crossing(profile_2, x_max, 0);
    nb::object cut_1 =
        call_method(profile_1, names::between_name, {p1_start, p1_end, nb::bool_(true)});
    nb::object cut_2 =
        call_method(profile_2, names::between_name, {p2_start, p2_end, nb::bool_(true)});
    // The intersections come ordered along cut_1. As both cuts ascend in x, the same order serves
    // for cut_2.
    nb::object intersections = call_method(cut_1, names::with_polyline_name, {cut_2});
    auto section_ends = [&](nb::handle start, nb::handle end) {
        nb::list ends;
        ends.append(start);
        nb::object iterator = iterate(intersections);
        while (nb::object p = next_item(iterator))
            ends.append(p);
        ends.append(end);
        return ends;
    };
    nb::list ends_1 = section_ends(p1_start, p1_end);
    nb::list ends_2 = section_ends(p2_start, p2_end);
    nb::object result = call(cls, {nb::list()});
    // Both lists hold the same intersections between their own start and end, so they have equal
    // length and one count serves for both. Two intersections give four ends and three sections.
    const Py_ssize_t sections = length(ends_1) - 1;
    for (Py_ssize_t k = 0; k < sections; ++k) {
        auto part = [&](nb::handle profile, nb::handle ends) -> nb::object {
            nb::object from = item(ends, k), to = item(ends, k + 1);
            // Equal ends mean a section without length, as when the profiles already meet at the
            // limit of the range. It is reported as an invalid object, and the section is skipped
            // for both profiles below.
            if (equals(from, to))
                return {};
            return call_method(profile, names::between_name, {from, to, nb::bool_(true)});
        };
        nb::object p1_part = part(cut_1, ends_1);
        nb::object p2_part = part(cut_2, ends_2);
        if (!p1_part.is_valid() || !p2_part.is_valid())
            continue;
        nb::object chosen = call_method(cls, names::envelope_name, {p1_part, p2_part, lowest});
        // Neighbouring sections meet at an intersection, which is where combine_with joins them.
        // The first call gets the empty polyline and returns the points of the chosen section. If
        // no section is combined, the empty polyline made by cls is returned as it is.
        result = call_method(result, names::combine_name, {chosen});
    }
    return result;
}

// The untransformed points as a path; the export places it.
nb::object to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    nb::list vertices;
    // The stored points are read on purpose: placed points would have the transformation applied
    // twice, here and by the export.
    nb::object iterator = iterate(getattr(self, names::orig_points));
    while (nb::object point = next_item(iterator))
        vertices.append(to_tuple(point));
    return coloured_path(c, vertices, getattr(self, names::color));
}

} // namespace

void bind_polyline(Module& m) {
    const Ann self_ann = Ann::text_ref("Polyline");
    const Ann coordinate = Ann::expr("Optional[float]");
    const Ann point = Ann::expr("Point");
    // The base class is taken from the module's globals, so TransformableObject must have been
    // bound before this function runs.
    ClassBuilder cls(m, "Polyline", {m.globals()["TransformableObject"]});
    // Here and below, the parameters must match the c.args<N>() of the bound function in number
    // and order, since those unpack by position. A keyword-only parameter such as color takes its
    // place in that order too.
    cls.method({"__init__",
                init,
                {self_(), arg("points", Ann::expr("List[Point]")),
                 kwonly("color", Ann::expr("Color")).def_expr("Color.black()")},
                Ann::unannotated(),
                "A polyline made of straight line segments.\n\n"
                "It is immutable: every operation that changes a polyline returns a changed "
                "copy. The points may contain duplicates; the `lines` of the polyline leave "
                "out the zero-length segments between them.\n\n"
                ":param points: the points of the polyline.\n"
                ":param color: visualisation colour.\n"})
        .property(label("polyline"))
        .property({"points",
                   points,
                   {self_()},
                   Ann::expr("List[Point]"),
                   "A new list of the points, with the polyline's transformation applied."})
        .class_method({"_deserialize",
                       deserialize,
                       {cls_(), arg("points", Ann::expr("List[dict]"))},
                       self_ann})
        .class_method({"from_lines",
                       from_lines,
                       {cls_(), arg("lines", Ann::expr("Sequence[Line]"))},
                       self_ann,
                       "A polyline from lines; the end of each line must coincide with the "
                       "start of the next."})
        .method({"is_equal_to",
                 is_equal_to,
                 {self_(), arg("other", self_ann)},
                 Ann::bool_(),
                 "Whether all points of this polyline coincide with those of the other."})
        .property({"start_point", start_point, {self_()}, point, "The first point."})
        .property({"end_point", end_point, {self_()}, point, "The last point."})
        .property({"lines",
                   lines,
                   {self_()},
                   Ann::expr("List[Line]"),
                   "The lines connecting the points, skipping those between coincident "
                   "points."})
        .property({"x_min", x_min, {self_()}, coordinate, "The lowest x-coordinate present."})
        .property({"x_max", x_max, {self_()}, coordinate, "The highest x-coordinate present."})
        .property({"y_min", y_min, {self_()}, coordinate, "The lowest y-coordinate present."})
        .property({"y_max", y_max, {self_()}, coordinate, "The highest y-coordinate present."})
        .property({"z_min", z_min, {self_()}, coordinate, "The lowest z-coordinate present."})
        .property({"z_max", z_max, {self_()}, coordinate, "The highest z-coordinate present."})
        .method({"get_reversed_polyline",
                 get_reversed_polyline,
                 {self_()},
                 self_ann,
                 "A new polyline of the points in reverse order."})
        .method({"serialize",
                 serialize,
                 {self_()},
                 Ann::expr("List[dict]"),
                 "One mapping of the x- and y-coordinate per point, ready for JSON."})
        .method({"filter_duplicate_points",
                 filter_duplicate_points,
                 {self_()},
                 self_ann,
                 "A new polyline without the second of two coinciding consecutive points."})
        .method({"is_monotonic_ascending_x",
                 is_monotonic_ascending_x,
                 {self_(), arg("strict", Ann::bool_()).def(true)},
                 Ann::bool_(),
                 ":param strict: False to accept equal x-coordinates of neighbouring "
                 "points.\n"})
        .method({"is_monotonic_ascending_y",
                 is_monotonic_ascending_y,
                 {self_(), arg("strict", Ann::bool_()).def(true)},
                 Ann::bool_(),
                 ":param strict: False to accept equal y-coordinates of neighbouring "
                 "points.\n"})
        .method({"intersections_with_polyline",
                 intersections_with_polyline,
                 {self_(), arg("other_polyline", self_ann)},
                 Ann::expr("List[Point]"),
                 "The intersections, ordered along this polyline."})
        .method({"intersections_with_x_location",
                 intersections_with_x_location,
                 {self_(), arg("x", Ann::float_())},
                 Ann::expr("List[Point]"),
                 "The intersections, ordered from the start to the end of this polyline."})
        .method({"point_is_on_polyline",
                 point_is_on_polyline,
                 {self_(), arg("point", point)},
                 Ann::bool_(),
                 "True if the point lies on one of the lines of the polyline, end points "
                 "included (in three dimensions)."})
        .method({"get_polyline_between",
                 get_polyline_between,
                 {self_(), arg("start_point", point), arg("end_point", point),
                  arg("inclusive", Ann::bool_()).def(false)},
                 self_ann,
                 "The part of the polyline between two of its points; an empty polyline when "
                 "the end point lies before the start point.\n\n"
                 ":param inclusive: True to keep the start and end point in the result.\n"
                 ":raises ValueError: when either point is not on the polyline.\n"})
        .method({"find_overlaps",
                 find_overlaps,
                 {self_(), arg("other", self_ann)},
                 Ann::expr("List['Polyline']"),
                 "The overlapping regions, each pointing in the direction of this polyline."})
        .method({"combine_with",
                 combine_with,
                 {self_(), arg("other", self_ann)},
                 self_ann,
                 "A new polyline joining this one and the other, which must share one "
                 "stretch at an end or meet at an end point.\n\n"
                 ":raises ValueError: when the two cannot be joined into one line.\n"})
        .static_method({"_concatenate",
                        concatenate,
                        {arg("polyline_1", self_ann), arg("polyline_2", self_ann)},
                        self_ann})
        .method({"split",
                 split,
                 {self_(), arg("point", point)},
                 Ann::expr("Tuple['Polyline', 'Polyline']"),
                 "The parts before and after the point."})
        .class_method({"get_lowest_or_highest_profile_x",
                       get_lowest_or_highest_profile_x,
                       {cls_(), arg("profile_1", self_ann), arg("profile_2", self_ann),
                        arg("lowest", Ann::bool_())},
                       self_ann,
                       "The profile that follows the lower (or higher) of the two over the "
                       "range of x that both cover."})
        .static_method({"_find_lowest_or_highest_profile",
                        find_lowest_or_highest_profile,
                        {arg("p1", self_ann), arg("p2", self_ann), arg("lowest", Ann::bool_())},
                        self_ann})
        .method({"_to_trimesh", to_trimesh, {self_()}, trimesh_geometry()});
    // Completes the class under the identity Own::Polyline, the one that fast() compares instances
    // with and that new_polyline looks up. It comes last, when all members have been added.
    finish(cls, Own::Polyline);
}

} // namespace tarnel::geometry
