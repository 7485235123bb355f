// Polyline: a chain of untransformed points joined by straight segments, placed by its
// transformation. Every member works on the placed points, read afresh on each call; only the
// export reads the stored points.
//
// The placed coordinates are read once as doubles when the polyline is an instance of the
// module's own Polyline whose stored items are the module's own Points; otherwise the members
// go through `points` and the module names, as the definition reads them.
#include "geometry.h"

#include "arrays.h"

#include <string>
#include <vector>

namespace tarnel::geometry {

namespace {

Name orig_points{"_orig_points"}, points_name{"points"}, current_next{"_current_next"};

// The placed coordinates of the stored points of an instance of the module's own Polyline.
bool fast(Call& c, nb::handle self, std::vector<Vec3>& out) {
    if (type_of(self).ptr() != c.state().object(Own::Polyline) || !c.state().holds({Own::Point}))
        return false;
    nb::object matrix = getattr(self, names::transformation);
    nb::object stored = getattr(self, orig_points);
    PyObject* seq = stored.ptr();
    if (!PyList_CheckExact(seq) && !PyTuple_CheckExact(seq))
        return false;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(seq);
    std::vector<Vec3> original(static_cast<size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i)
        if (!read_point(c, PySequence_Fast_GET_ITEM(seq, i), original[static_cast<size_t>(i)]))
            return false;
    out.resize(original.size());
    return arrays::place(matrix, original.data(), out.data(), static_cast<int>(count));
}

// Point(*matrix.dot((*item, 1))[:3]) for every stored item.
nb::list place_stored(Call& c, nb::handle self) {
    nb::object matrix = getattr(self, names::transformation);
    nb::object point_cls = lookup(c, Own::Point);
    nb::list placed;
    nb::object iterator = iterate(getattr(self, orig_points));
    while (nb::object stored = next_item(iterator)) {
        nb::object column = to_list(stored);
        checked_status(PyList_Append(column.ptr(), nb::int_(1).ptr()));
        nb::object r = call_method(matrix, names::dot, {to_tuple(column)});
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
    return getattr(self, points_name);
}

// Polyline(points) through the module name: derived polylines are always of the module's class.
nb::object new_polyline(Call& c, nb::handle points) {
    return call(lookup(c, Own::Polyline), {points});
}

nb::object init(Call& c) {
    auto [self, points, color] = c.args<3>();
    init_base(c, self, Own::Polyline);
    setattr(self, orig_points, points);
    setattr(self, names::color, color);
    return nb::none();
}

nb::object points(Call& c) {
    auto [self] = c.args<1>();
    std::vector<Vec3> coordinates;
    if (fast(c, self, coordinates))
        return new_points(c, coordinates);
    return place_stored(c, self);
}

nb::object start_point(Call& c) {
    auto [self] = c.args<1>();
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
    nb::object pairs = call(c.global(current_next), {placed_points(c, self)});
    nb::object iterator = iterate(pairs);
    while (nb::object pair = next_item(iterator)) {
        nb::object ends[2];
        unpack(pair, ends, 2);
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

Name& axis_name(Axis axis) {
    return axis == Axis::X ? names::x : axis == Axis::Y ? names::y : names::z;
}

// The lowest (or highest) coordinate; of equal values the first stays.
nb::object extreme(Call& c, Axis axis, bool lowest) {
    auto [self] = c.args<1>();
    const int op = lowest ? Py_LT : Py_GT;
    std::vector<Vec3> coordinates;
    if (fast(c, self, coordinates)) {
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
    nb::object best = nb::none();
    nb::object iterator = iterate(getattr(self, points_name));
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
    if (fast(c, self, mine) && fast(c, other, theirs) && fast_tolerances(c, tol)) {
        if (mine.size() != theirs.size())
            return nb::bool_(false);
        for (size_t i = 0; i < mine.size(); ++i)
            if (!kernels::equal(mine[i], theirs[i], tol))
                return nb::bool_(false);
        return nb::bool_(true);
    }
    nb::object a = getattr(self, points_name);
    nb::object b = getattr(other, points_name);
    const Py_ssize_t count = length(a);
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
    checked_status(PyList_Reverse(points.ptr()));
    return new_polyline(c, points);
}

nb::object serialize(Call& c) {
    auto [self] = c.args<1>();
    nb::list result;
    nb::object iterator = iterate(placed_points(c, self));
    while (nb::object point = next_item(iterator)) {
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
    kept.append(item(points, 0));
    const Py_ssize_t count = length(points);
    for (Py_ssize_t i = 1; i < count; ++i) {
        nb::object point = item(points, i);
        if (!truth(rich_compare(point, item(points, i - 1), Py_EQ)))
            kept.append(point);
    }
    return new_polyline(c, kept);
}

// Closeness here is math.isclose with its own defaults, not the module's tolerances.
bool ascending(double v, double previous, bool strict) {
    const bool close = kernels::close(v, previous, 1e-9, 0.0);
    return strict ? !(close || v < previous) : !(!close && v < previous);
}

nb::object monotonic(Call& c, Axis axis) {
    auto [self, strict_arg] = c.args<2>();
    const bool strict = truth(strict_arg);
    std::vector<Vec3> coordinates;
    if (fast(c, self, coordinates)) {
        for (size_t i = 1; i < coordinates.size(); ++i)
            if (!ascending(component(coordinates[i], axis), component(coordinates[i - 1], axis),
                           strict))
                return nb::bool_(false);
        return nb::bool_(true);
    }
    double previous = 0.0;
    bool has_previous = false;
    nb::object iterator = iterate(getattr(self, points_name));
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
    return call(cls, {points});
}

nb::object from_lines(Call& c) {
    auto [cls, lines] = c.args<2>();
    nb::list points;
    nb::object iterator = iterate(lines);
    Py_ssize_t index = 0;
    while (nb::object line = next_item(iterator)) {
        if (index == 0) {
            points.append(getattr(line, names::start_point));
        } else if (!truth(
                       rich_compare(item(points, -1), getattr(line, names::start_point), Py_EQ))) {
            raise(nb::handle(PyExc_ValueError),
                  "Start point of line " + std::to_string(index) +
                      " does not coincide with end point of previous line.");
        }
        points.append(getattr(line, names::end_point));
        ++index;
    }
    return call(cls, {points});
}

// The untransformed points as a path; the export places it.
nb::object to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    nb::list vertices;
    nb::object iterator = iterate(getattr(self, orig_points));
    while (nb::object point = next_item(iterator))
        vertices.append(to_tuple(point));
    return coloured_path(c, vertices, getattr(self, names::color));
}

} // namespace

void bind_polyline(Module& m) {
    const Ann self_ann = Ann::text_ref("Polyline");
    const Ann coordinate = Ann::expr("Optional[float]");
    const Ann point = Ann::expr("Point");
    ClassBuilder cls(m, "Polyline", {m.globals()["TransformableObject"]});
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
        .property({"points", points, {self_()}, Ann::expr("List[Point]")})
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
        .method({"get_reversed_polyline", get_reversed_polyline, {self_()}, self_ann})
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
        .method(todo("intersections_with_polyline", {self_(), arg("other_polyline", self_ann)},
                     Ann::expr("List[Point]"), "The intersections, ordered along this polyline."))
        .method(todo("intersections_with_x_location", {self_(), arg("x", Ann::float_())},
                     Ann::expr("List[Point]"),
                     "The intersections, ordered from the start to the end of this polyline."))
        .method(todo("point_is_on_polyline", {self_(), arg("point", point)}, Ann::bool_()))
        .method(todo("get_polyline_between",
                     {self_(), arg("start_point", point), arg("end_point", point),
                      arg("inclusive", Ann::bool_()).def(false)},
                     self_ann))
        .method(todo("find_overlaps", {self_(), arg("other", self_ann)},
                     Ann::expr("List['Polyline']"),
                     "The overlapping regions, each pointing in the direction of this "
                     "polyline."))
        .method(todo("combine_with", {self_(), arg("other", self_ann)}, self_ann))
        .static_method(todo("_concatenate",
                            {arg("polyline_1", self_ann), arg("polyline_2", self_ann)}, self_ann))
        .method(todo("split", {self_(), arg("point", point)},
                     Ann::expr("Tuple['Polyline', 'Polyline']"),
                     "The parts before and after the point."))
        .class_method(todo("get_lowest_or_highest_profile_x",
                           {cls_(), arg("profile_1", self_ann), arg("profile_2", self_ann),
                            arg("lowest", Ann::bool_())},
                           self_ann,
                           "The profile that follows the lower (or higher) of the two over the "
                           "range of x that both cover."))
        .static_method(todo("_find_lowest_or_highest_profile",
                            {arg("p1", self_ann), arg("p2", self_ann), arg("lowest", Ann::bool_())},
                            self_ann))
        .method({"_to_trimesh", to_trimesh, {self_()}, trimesh_geometry()});
    finish(cls, Own::Polyline);
}

} // namespace tarnel::geometry
