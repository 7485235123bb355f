// Polygon: a closed shape without holes in the x-y plane, validated once when it is made, with
// its orientation, ear-clipping triangulation, measures, extrusion and mesh.
//
// The fast route reads the vertices once as doubles and runs validation, orientation, ear
// clipping and measures in C++. It is taken when the polygon is an instance of the module's
// own Polygon, its points are the module's own Points holding floats, the tolerances are plain
// floats and every module name the definition calls still holds the module's own object.
// Otherwise each member goes through the hooks of `self`, the module names and the points'
// own members and arithmetic, as the definition reads.
#include "geometry.h"

#include "binding/collector.h"

#include "polygon_kernels.h"

#include <numeric>
#include <vector>

namespace tarnel::geometry {

namespace {

using kernels::Clip;
using kernels::Ring;
using Triples = std::vector<std::array<int, 3>>;

// The first three are raised by both routes, so a ring that fails gives the same text whichever
// route examined it.
constexpr const char* not_closed = "Startpoint is not equal to endpoint";
constexpr const char* off_plane = "Points should line in x,y-plane";
constexpr const char* not_ccw = "Circumference should be counter clockwise";
constexpr const char* coincide = "Start and end point may not coincide";

// The switches below rely on [[noreturn]]: a case that ends in value_error needs no break and
// can't run on into the next one.
[[noreturn]] void value_error(const std::string& message) {
    raise(nb::handle(PyExc_ValueError), message);
}

// Every module name that the definition calls, directly or through the members it uses.
bool names_hold(Call& c) {
    // If any of these names has been rebound in the module, the fast route is refused and the
    // replacement gets called through the general route. A name newly used by the general route
    // has to be added here, or the fast route would go on ignoring its replacement.
    return c.state().holds({Own::Point, Own::Vector, Own::Line, Own::TransformableObject,
                            Own::translation_matrix, Own::Triangle, Own::TriangleAssembly,
                            Own::Material, Own::circumference_is_clockwise,
                            Own::point_is_on_bounded_line, Own::bounded_lines, Own::current_next,
                            Own::line_is_vertical, Own::extended_line_with_x,
                            Own::get_line_function_parameters, Own::extended_lines,
                            Own::between_bounds, Own::bounded_line_extended_line}) &&
           transformable_init_is_own(c);
}

// The vertices of a list or tuple of at least one of the module's own Points, as doubles.
struct Vertices {
    // Keeps the sequence alive, since the handles from object() are borrowed from it. A Vertices
    // must outlive every Clipped made from it.
    nb::object seq;
    std::vector<Vec3> pts;
    Tol tol;

    // No bounds check: i must be below pts.size(). The macro works on a list or tuple only, which
    // read_vertices has made sure of.
    nb::handle object(size_t i) const {
        return PySequence_Fast_GET_ITEM(seq.ptr(), static_cast<Py_ssize_t>(i));
    }
};

// False means only that the fast route does not apply. `out` may then be partly filled, with
// tolerances or resized points, and callers must leave it unread and go the general way.
bool read_vertices(Call& c, nb::handle seq, Vertices& out) {
    PyObject* o = seq.ptr();
    // The exact type test comes first because the size macro needs a list or tuple. Subclasses of
    // these are turned away too, as they may define their own iteration or indexing. An empty
    // sequence goes to the general route, which raises whatever the objects raise.
    if ((!PyList_CheckExact(o) && !PyTuple_CheckExact(o)) || PySequence_Fast_GET_SIZE(o) == 0 ||
        !names_hold(c) || !fast_tolerances(c, out.tol))
        return false;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(o);
    out.pts.resize(static_cast<size_t>(count));
    if (!read_points(c, o, out.pts.data()))
        return false;
    out.seq = nb::borrow(seq);
    return true;
}

// An exact type test, not isinstance: a subclass may override any of the hooks, so it has to be
// served through its own methods.
bool own_polygon(Call& c, nb::handle self) {
    return type_of(self).is(c.state().object(Own::Polygon));
}

// The fast route's view of self.points.
bool fast(Call& c, nb::handle self, Vertices& out) {
    // self.points is read only after the type test has passed, so a subclass does not have the
    // attribute fetched here in vain.
    return own_polygon(c, self) && read_vertices(c, getattr(self, names::points_name), out);
}

// The identity order 0, 1, ..., count - 1, for the kernel that visits vertices through an index
// list.
std::vector<int> all_indices(size_t count) {
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// The clockwise test of a ring, raising as circumference_is_clockwise does.
bool clockwise(const Vertices& v, bool close) {
    // `close` says whether the ring still lacks its closing point. Callers with self.points pass
    // true, as the start point is not repeated there; circumference_is_clockwise passes false, so
    // an open ring is an error for it.
    switch (kernels::orientation(v.pts, all_indices(v.pts.size()), close, v.tol)) {
    case Ring::Open:
        value_error(not_closed);
    case Ring::OffPlane:
        value_error(off_plane);
    case Ring::Clockwise:
        return true;
    case Ring::CounterClockwise:
        break;
    }
    return false;
}

// --- Fast route ---------------------------------------------------------------------------

// The counter-clockwise circumference and its ear triangles, as index triples into it.
struct Clipped {
    // The direction of the input, kept because pts no longer shows it: the mesh needs it to decide
    // whether the faces are turned.
    bool clockwise = false;
    std::vector<Vec3> pts;
    // Borrowed from the Vertices, and parallel to pts: entry k is the Python point whose
    // coordinates are pts[k].
    std::vector<nb::handle> objects;
    Triples triangles;
};

// Finds the direction first, copies the vertices in counter-clockwise order, then lets the kernel
// cut the ears. The triangle indices therefore refer to this reordered ring and not to the
// original vertices.
Clipped clip(const Vertices& v) {
    Clipped out;
    out.clockwise = clockwise(v, true);
    const size_t n = v.pts.size();
    for (size_t k = 0; k < n; ++k) {
        // A clockwise input is read backwards: with n = 4, k = 0, 1, 2, 3 takes vertices 3, 2, 1,
        // 0.
        const size_t i = out.clockwise ? n - 1 - k : k;
        out.pts.push_back(v.pts[i]);
        out.objects.push_back(v.object(i));
    }
    Fault fault = Fault::None;
    // Only Done leaves the switch; every other outcome raises, with the texts that the general
    // route uses for the same conditions. `fault` has a meaning only in the Fault case.
    switch (kernels::ear_clip(out.pts, v.tol, out.triangles, fault)) {
    case Clip::Done:
        break;
    case Clip::NotCounterClockwise:
        value_error(not_ccw);
    case Clip::Open:
        value_error(not_closed);
    case Clip::OffPlane:
        value_error(off_plane);
    case Clip::NoEar:
        value_error("No ear found, unexpected error");
    case Clip::Coincide:
        value_error(coincide);
    case Clip::Fault:
        raise_fault(fault);
    }
    return out;
}

// The triangles are made from the vertex objects themselves, not from their doubles. The indices
// count in the counter-clockwise ring, so they must be looked up in clipped.objects and not in the
// Vertices.
nb::list triangle_objects(Call& c, const Clipped& clipped) {
    nb::object triangle = lookup(c, Own::Triangle);
    nb::list out;
    for (const auto& t : clipped.triangles)
        out.append(call(triangle, {clipped.objects[static_cast<size_t>(t[0])],
                                   clipped.objects[static_cast<size_t>(t[1])],
                                   clipped.objects[static_cast<size_t>(t[2])]}));
    return out;
}

// Gives the total area and the area-weighted centroid sums, still undivided; centre does the
// division. An arithmetic fault in the kernel is raised here, before the sums are used.
kernels::Measures sums(const Clipped& clipped) {
    Fault fault = Fault::None;
    const kernels::Measures m = kernels::triangle_sums(clipped.pts, clipped.triangles, fault);
    check(fault);
    return m;
}

// Sums of 6 and 3 over an area of 2 give (3, 1.5). A zero area is raised as a division by zero, as
// Python's float division does in the general route; C++ would quietly give an infinity or NaN.
kernels::Vec2 centre(const Clipped& clipped) {
    const kernels::Measures m = sums(clipped);
    if (m.area == 0.0)
        raise_fault(Fault::ZeroDivision);
    return {m.centroid_x / m.area, m.centroid_y / m.area};
}

// --- General route: the definition through the objects -----------------------------------

nb::object number(double value) {
    return make_float(value);
}

// Python's power with the int 2, so the base's own arithmetic decides the result and its type.
nb::object power2(nb::handle base) {
    return checked(PyNumber_Power(base.ptr(), nb::int_(2).ptr(), Py_None));
}

// Asks != itself rather than negating ==, since a class may define the two separately.
bool differ(nb::handle a, nb::handle b) {
    return truth(rich_compare(a, b, Py_NE));
}

// points + [points[0]]
nb::object closed(nb::handle points) {
    // Reading the first point before the list is made lets an empty `points` fail on this index.
    // [a, b, c] becomes [a, b, c, a], the last entry being the same object as the first.
    nb::object first = item(points, 0);
    nb::object ring = to_list(points);
    checked_status(PyList_Append(ring.ptr(), first.ptr()));
    return ring;
}

// Calls the function by its module name, so a replacement takes effect. The ring must already be
// closed.
bool is_clockwise(Call& c, nb::handle ring) {
    return truth(call(lookup(c, Own::circumference_is_clockwise), {ring}));
}

// The exact ears _get_ear has clipped on this thread; a triangulation counts its own, as it puts
// the count back when it ends.
thread_local unsigned long exact_ears = 0;

// Brings the vertices into counter-clockwise order, then lets _get_ear cut one triangle per pass
// and goes on with what remains. Five vertices take passes of 5, 4 and 3 and give three triangles;
// the last pass hands back an empty list, which ends the loop. With fewer than three vertices the
// result is an empty list.
nb::object triangulate_general(Call& c, nb::handle self) {
    struct Restore {
        // The destructor puts the count back on return and on a throw alike. `before` lives in the
        // function's scope, so the catch block below still sees the count that this run has
        // reached.
        unsigned long count = exact_ears;
        ~Restore() { exact_ears = count; }
    } before;
    nb::list triangles;
    nb::object circumference = to_list(getattr(self, names::points_name));
    if (truth(call_method(self, names::has_clockwise_name)))
        checked_status(PyList_Reverse(circumference.ptr()));
    try {
        while (length(circumference) >= 3) {
            if (is_clockwise(c, closed(circumference)))
                value_error(not_ccw);
            nb::object ear[2];
            // Goes through self, so an overridden _get_ear is used; it has to give exactly two
            // values, the ear and the remaining circumference.
            unpack(call_method(self, names::get_ear_name, {circumference}), ear, 2);
            triangles.append(ear[0]);
            circumference = ear[1];
        }
    } catch (nb::python_error& e) {
        // A clipping that fails after a pass clipped an exact ear fails as that pass would
        // have without it.
        if (exact_ears != before.count && e.matches(PyExc_Exception))
            value_error("No ear found, unexpected error");
        // Passes on unchanged what failed without any exact ear, and also exceptions outside
        // Exception, such as KeyboardInterrupt.
        throw;
    }
    return std::move(triangles);
}

// self._triangles(), without a Python frame for the module's own Polygon.
nb::object triangles_of(Call& c, nb::handle self) {
    // Three ways in order: the kernels, the general clipping for the module's own Polygon when its
    // points or the module names rule the kernels out, and the _triangles method for a subclass,
    // which may have overridden it.
    Vertices v;
    if (fast(c, self, v))
        return triangle_objects(c, clip(v));
    if (own_polygon(c, self))
        return triangulate_general(c, self);
    return call_method(self, names::triangles_name);
}

// --- Members ------------------------------------------------------------------------------

nb::object circumference_is_clockwise(Call& c) {
    auto [circumference] = c.args<1>();
    Vertices v;
    if (read_vertices(c, circumference, v))
        return nb::bool_(clockwise(v, false));
    // An empty circumference fails on this index. Closure is judged by the points' own ==, not by
    // identity, so a repeated point that compares equal to the first closes the ring.
    nb::object first = item(circumference, 0);
    if (!truth(rich_compare(first, item(circumference, -1), Py_EQ)))
        value_error(not_closed);
    nb::object iterator = iterate(circumference);
    while (nb::object point = next_item(iterator))
        if (!isclose(to_double(getattr(point, names::z)), 0.0))
            value_error(off_plane);
    // Sums (x2 - x1) * (y2 + y1) over the edges, minus twice the signed area. The square (0,0),
    // (1,0), (1,1), (0,1), (0,0) has one non-zero term, (0 - 1) * (1 + 1) = -2, and counts as
    // counter-clockwise; walked the other way it gives +2.
    nb::object total = number(0.0);
    nb::object pairs = iterate(call(lookup(c, Own::current_next), {circumference}));
    while (nb::object pair = next_item(pairs)) {
        nb::object p[2];
        unpack(pair, p, 2);
        nb::object dx = subtract(getattr(p[1], names::x), getattr(p[0], names::x));
        nb::object sy = add(getattr(p[1], names::y), getattr(p[0], names::y));
        total = add(total, multiply(dx, sy));
    }
    // Zero counts as clockwise, so a ring without area gives True.
    return rich_compare(total, nb::int_(0), Py_GE);
}

// The kernel gives the index of the offending vertex, or a negative number when there is none. The
// message shows the Python point, so it reads the same as in the general route.
void refuse_duplicates(const Vertices& v) {
    const int i = kernels::first_duplicate(v.pts, v.tol);
    if (i >= 0)
        value_error("Duplicate points are not supported (" +
                    to_text(v.object(static_cast<size_t>(i))) + ")");
}

void check_duplicates(Call& c, nb::handle self) {
    Vertices v;
    if (fast(c, self, v)) {
        refuse_duplicates(v);
        return;
    }
    nb::object points = getattr(self, names::points_name);
    const Py_ssize_t count = length(points);
    // Compares every ordered pair, so each point has its own == asked against all the others: four
    // points take up to 12 comparisons. The first match ends the search and names point i.
    for (Py_ssize_t i = 0; i < count; ++i)
        for (Py_ssize_t j = 0; j < count; ++j) {
            if (i == j)
                continue;
            nb::object a = item(points, i);
            if (truth(rich_compare(a, item(points, j), Py_EQ)))
                value_error("Duplicate points are not supported (" + to_text(a) + ")");
        }
}

nb::object check_duplicate_points(Call& c) {
    auto [self] = c.args<1>();
    check_duplicates(c, self);
    return nb::none();
}

// An empty optional stands for a line whose two end points coincide and is reported ahead of any
// arithmetic fault. Only after both tests may the value be read.
bool simple_fast(const Vertices& v) {
    Fault fault = Fault::None;
    const std::optional<bool> simple =
        kernels::ring_is_simple(kernels::placed_by_identity(v.pts), v.tol, fault);
    if (!simple)
        value_error(coincide);
    check(fault);
    return *simple;
}

// Builds the n lines of the closed ring and intersects every ordered pair. Two lines may meet only
// if one ends where the other starts. For (0,0), (1,1), (1,0), (0,1) the first and third lines
// cross at (0.5, 0.5) without sharing an end, so the answer is false.
bool simple_general(Call& c, nb::handle points) {
    nb::object line_cls = lookup(c, Own::Line);
    std::vector<nb::object> lines;
    nb::object pairs = iterate(call(lookup(c, Own::current_next), {closed(points)}));
    while (nb::object pair = next_item(pairs)) {
        nb::object p[2];
        unpack(pair, p, 2);
        lines.push_back(call(line_cls, {p[0], p[1]}));
    }
    nb::object intersection = lookup(c, Own::bounded_lines);
    for (const nb::object& line1 : lines)
        for (const nb::object& line2 : lines) {
            // Identity, not equality: a line is skipped only against itself, and another line that
            // compares equal is still tested.
            if (line1.is(line2))
                continue;
            if (call(intersection, {line1, line2}).is_none())
                continue;
            // Both directions are tried, as line2 may come after line1 in the ring or before it.
            // On a square with corners a, b, c, d, line ab meets bc at b by the first test and da
            // at a by the second.
            const bool line1_line2 = truth(rich_compare(getattr(line1, names::end_point),
                                                        getattr(line2, names::start_point), Py_EQ));
            const bool line2_line1 = truth(rich_compare(getattr(line2, names::end_point),
                                                        getattr(line1, names::start_point), Py_EQ));
            if (!line1_line2 && !line2_line1)
                return false;
        }
    return true;
}

// A static method with no self, so the route depends only on the points, the module names and the
// tolerances, and not on the type of any polygon.
nb::object is_simple(Call& c) {
    auto [points] = c.args<1>();
    Vertices v;
    return nb::bool_(read_vertices(c, points, v) ? simple_fast(v) : simple_general(c, points));
}

constexpr const char* self_intersecting =
    "Constructed polygon has self-intersecting lines, which is not supported.";
constexpr const char* all_collinear = "All points of the polygon are collinear.";

// Tests for duplicates, then self-intersection, then collinearity. The order settles which error a
// shape with several faults gets, and the later steps lean on the earlier ones: the line through
// the first two points needs them to be distinct.
void verify(Call& c, nb::handle self) {
    Vertices v;
    if (fast(c, self, v)) {
        refuse_duplicates(v);
        if (!simple_fast(v))
            value_error(self_intersecting);
        // A polygon that passed both tests has two distinct first vertices.
        const std::vector<Vec3> placed = kernels::placed_by_identity({v.pts[0], v.pts[1]});
        Fault fault = Fault::None;
        const bool collinear = kernels::all_collinear({placed[0], placed[1]}, v.pts, v.tol, fault);
        check(fault);
        if (collinear)
            value_error(all_collinear);
        return;
    }
    // The checks are called on self, so a subclass that replaces _check_duplicate_points or
    // _is_simple gets its own version.
    call_method(self, names::check_duplicates_name);
    nb::object points = getattr(self, names::points_name);
    if (!truth(call_method(self, names::is_simple_name, {points})))
        value_error(self_intersecting);
    nb::object line = call(lookup(c, Own::Line), {item(points, 0), item(points, 1)});
    const Py_ssize_t count = length(points);
    // One vertex off the line through the first two is enough to accept the polygon. With only two
    // points the loop never runs, and they are refused as collinear.
    for (Py_ssize_t i = 2; i < count; ++i)
        if (!truth(call_method(line, names::collinear_name, {item(points, i)})))
            return;
    value_error(all_collinear);
}

nb::object verify_member(Call& c) {
    auto [self] = c.args<1>();
    verify(c, self);
    return nb::none();
}

// The attributes are all set before verification, which reads self.points and, for a subclass, may
// run an overridden _verify that uses the others. If verification raises, so does the constructor.
nb::object init(Call& c) {
    auto [self, points, orientation, material, skip] = c.args<5>();
    init_base(c, self, Own::Polygon);
    setattr(self, names::points_name, to_list(points));
    // Any material that is false in Python, not just None, is replaced by a newly made default
    // one.
    setattr(self, names::material,
            truth(material) ? nb::borrow(material)
                            : call(lookup(c, Own::Material), {make_str("default-material")}));
    setattr(self, names::surface_orientation, orientation);
    setattr(self, names::skip_check, skip);
    // The module's own class goes straight to verify; a subclass is verified through its _verify
    // method, so an override is respected.
    if (own_polygon(c, self))
        verify(c, self);
    else
        call_method(self, names::verify_name);
    return nb::none();
}

nb::object has_clockwise_circumference(Call& c) {
    auto [self] = c.args<1>();
    Vertices v;
    if (fast(c, self, v))
        return nb::bool_(clockwise(v, true));
    // The vertices are closed here because circumference_is_clockwise refuses an open ring. The
    // function is looked up by name, and its result is returned as it is.
    return call(lookup(c, Own::circumference_is_clockwise),
                {closed(getattr(self, names::points_name))});
}

nb::object cross_sectional_area(Call& c) {
    auto [self] = c.args<1>();
    Vertices v;
    if (fast(c, self, v)) {
        const Clipped clipped = clip(v);
        // The int 0, not 0.0: the general route starts its sum at the int 0 and returns just that
        // when there are no triangles.
        if (clipped.triangles.empty())
            return nb::int_(0);
        return number(sums(clipped).area);
    }
    nb::object total = nb::int_(0);
    nb::object iterator = iterate(triangles_of(c, self));
    while (nb::object triangle = next_item(iterator))
        total = add(total, call_method(triangle, names::area));
    return total;
}

// The mean of the triangle centroids, weighted by area: x centroids 1 and 4 with areas 2 and 1
// give (2 + 4) / 3 = 2. Without triangles, the division of 0.0 by 0.0 raises ZeroDivisionError.
nb::object centroid_general(Call& c, nb::handle self) {
    nb::object area = number(0.0), centroid_x = number(0.0), centroid_y = number(0.0);
    nb::object iterator = iterate(triangles_of(c, self));
    while (nb::object triangle = next_item(iterator)) {
        nb::object triangle_area = call_method(triangle, names::area);
        nb::object centre = getattr(triangle, names::centroid_name);
        centroid_x = add(centroid_x, multiply(item(centre, 0), triangle_area));
        centroid_y = add(centroid_y, multiply(item(centre, 1), triangle_area));
        area = add(area, triangle_area);
    }
    centroid_x = true_divide(centroid_x, area);
    centroid_y = true_divide(centroid_y, area);
    return nb::make_tuple(centroid_x, centroid_y);
}

nb::object centroid(Call& c) {
    auto [self] = c.args<1>();
    Vertices v;
    if (fast(c, self, v)) {
        const kernels::Vec2 p = centre(clip(v));
        return nb::make_tuple(number(p.x), number(p.y));
    }
    return centroid_general(c, self);
}

// The centroid and the parallel-axis sum each triangulate; both give the same triangles.
nb::object moment_of_inertia(Call& c) {
    auto [self] = c.args<1>();
    Vertices v;
    if (fast(c, self, v)) {
        // One clipping serves both the centroid and the moments, so the two rest on the same
        // triangles by construction.
        const Clipped clipped = clip(v);
        const kernels::Vec2 p = centre(clipped);
        Fault fault = Fault::None;
        const kernels::Vec2 m =
            kernels::polygon_moments(clipped.pts, clipped.triangles, p.x, p.y, fault);
        check(fault);
        return nb::make_tuple(number(m.x), number(m.y));
    }
    // For a subclass the centroid is read as an attribute, so an overridden property also moves
    // the axes used here.
    nb::object centre_point =
        own_polygon(c, self) ? centroid_general(c, self) : getattr(self, names::centroid_name);
    nb::object centroid_x = item(centre_point, 0), centroid_y = item(centre_point, 1);
    nb::object about_x = number(0.0), about_y = number(0.0);
    nb::object iterator = iterate(triangles_of(c, self));
    while (nb::object triangle = next_item(iterator)) {
        nb::object triangle_area = call_method(triangle, names::area);
        nb::object centre = getattr(triangle, names::centroid_name);
        nb::object own = getattr(triangle, names::moment_name);
        // Parallel-axis theorem: the moment about x takes the distance in y. A triangle of area 2
        // with an own Ix of 0.5, whose centroid lies 3 above the polygon's, adds 9 * 2 + 0.5 =
        // 18.5. The moment about y does the same with the distance in x.
        nb::object dy = power2(subtract(item(centre, 1), centroid_y));
        about_x = add(about_x, add(multiply(dy, triangle_area), item(own, 0)));
        nb::object dx = power2(subtract(item(centre, 0), centroid_x));
        about_y = add(about_y, add(multiply(dx, triangle_area), item(own, 1)));
    }
    return nb::make_tuple(about_x, about_y);
}

nb::object extrude(Call& c) {
    auto [self, line, profile_rotation, material] = c.args<4>();
    // Tested through self before any profile point is made, so a counter-clockwise polygon fails
    // without side effects from the steps below.
    if (!truth(call_method(self, names::has_clockwise_name)))
        value_error("Polygon must be defined in clockwise direction to support extrusion.");
    nb::object point_cls = lookup(c, Own::Point);
    nb::list profile;
    {
        // The module's own Point makes a point of each vertex, and no cycle.
        std::optional<CollectorPause> pause;
        // The pause is limited to the module's own Point: a replacement class could run any code,
        // or make cycles that the collector has to find.
        if (c.state().holds({Own::Point}))
            pause.emplace();
        nb::object iterator = iterate(getattr(self, names::points_name));
        while (nb::object point = next_item(iterator)) {
            nb::object xy[2];
            // Only x and y are taken; the new point gets its default z of 0, so a small z within
            // the tolerances does not reach the profile.
            point_coordinates(c, point, xy, 2);
            profile.append(call(point_cls, {xy[0], xy[1]}));
        }
    }
    // Closes the profile with the same object as its first point. The collector pause ended with
    // the block above, so it does not cover the making of the Extrusion.
    profile.append(item(profile, 0));
    return call_kw(c.global(names::extrusion_name), {profile, line, profile_rotation},
                   {{names::material, material}});
}

// Barycentric coefficients through Python arithmetic. For (0,0), (1,0), (0,1) and p = (0.25, 0.25)
// the denominator is 1, alpha about 0.5, beta about 0.25 and gamma, taken as 1 - alpha - beta,
// about 0.25: p is inside.
bool in_triangle_general(nb::handle p1, nb::handle p2, nb::handle p3, nb::handle p) {
    auto x = [](nb::handle q) { return getattr(q, names::x); };
    auto y = [](nb::handle q) { return getattr(q, names::y); };
    // Added to both divisors, so a triangle with no area does not divide by zero. It also shifts
    // the coefficients of ordinary triangles very slightly.
    nb::object eps = number(1e-7);
    nb::object denominator = add(multiply(subtract(y(p2), y(p3)), subtract(x(p1), x(p3))),
                                 multiply(subtract(x(p3), x(p2)), subtract(y(p1), y(p3))));
    nb::object alpha = true_divide(add(multiply(subtract(y(p2), y(p3)), subtract(x(p), x(p3))),
                                       multiply(subtract(x(p3), x(p2)), subtract(y(p), y(p3)))),
                                   add(denominator, eps));
    nb::object beta = true_divide(add(multiply(subtract(y(p3), y(p1)), subtract(x(p), x(p3))),
                                      multiply(subtract(x(p1), x(p3)), subtract(y(p), y(p3)))),
                                  add(denominator, eps));
    nb::object gamma = subtract(subtract(nb::int_(1), alpha), beta);
    // The bounds are strict: a coefficient of exactly 0 or 1 counts as outside. Points on an edge
    // are the concern of _on_triangle, which _get_ear asks as well.
    for (const nb::object& coefficient : {alpha, beta, gamma})
        if (truth(rich_compare(coefficient, nb::int_(1), Py_GE)) ||
            truth(rich_compare(coefficient, nb::int_(0), Py_LE)))
            return false;
    return true;
}

nb::object in_triangle(Call& c) {
    auto [p1, p2, p3, p] = c.args<4>();
    Vec3 a, b, d, q;
    // No test of the module names is needed, as the general version calls none of them; that the
    // four points can be read as doubles is enough.
    if (read_point(c, p1, a) && read_point(c, p2, b) && read_point(c, p3, d) &&
        read_point(c, p, q)) {
        Fault fault = Fault::None;
        const bool inside = kernels::in_triangle(a, b, d, q, fault);
        check(fault);
        return nb::bool_(inside);
    }
    return nb::bool_(in_triangle_general(p1, p2, p3, p));
}

nb::object on_triangle(Call& c) {
    auto [p1, p2, p3, p] = c.args<4>();
    Vertices v;
    // Packed into a tuple so that read_vertices can test the four points, the module names and the
    // tolerances in one go.
    nb::object corners = nb::make_tuple(p1, p2, p3, p);
    if (read_vertices(c, corners, v)) {
        const std::vector<Vec3> twice =
            kernels::placed_by_identity(kernels::placed_by_identity(v.pts));
        kernels::Corner k[4];
        // Each corner carries the raw vertex along with its twice-placed counterpart, and the
        // kernel is given both.
        for (size_t i = 0; i < 4; ++i)
            k[i] = {v.pts[i], twice[i]};
        Fault fault = Fault::None;
        const std::optional<bool> on = kernels::on_triangle(k[0], k[1], k[2], k[3], v.tol, fault);
        if (!on)
            value_error(coincide);
        check(fault);
        return nb::bool_(*on);
    }
    nb::object line_cls = lookup(c, Own::Line);
    nb::object on_line = lookup(c, Own::point_is_on_bounded_line);
    nb::object result;
    // Tries the edges p1-p2, p2-p3 and p3-p1, making each line only when its turn comes, and stops
    // at the first hit. The answer is that of the last edge tried, without conversion to bool.
    for (const auto& [s, e] : {std::pair{p1, p2}, std::pair{p2, p3}, std::pair{p3, p1}}) {
        result = call(on_line, {p, call(line_cls, {s, e})});
        if (truth(result))
            break;
    }
    return result;
}

nb::object convex_angle_when_ccw(Call& c) {
    auto [p1, p2, p3] = c.args<3>();
    Vec3 a, b, d;
    if (read_point(c, p1, a) && read_point(c, p2, b) && read_point(c, p3, d))
        return nb::bool_(kernels::convex_when_ccw(a, b, d));
    auto x = [](nb::handle q) { return getattr(q, names::x); };
    auto y = [](nb::handle q) { return getattr(q, names::y); };
    // The z of the cross product (p2 - p1) x (p3 - p1). From (0,0) over (1,0), a p3 of (1,1) gives
    // 1, a left turn; (1,-1) gives -1, a reflex corner. A straight line gives 0 and passes as
    // convex.
    nb::object crossp = subtract(multiply(subtract(x(p2), x(p1)), subtract(y(p3), y(p1))),
                                 multiply(subtract(y(p2), y(p1)), subtract(x(p3), x(p1))));
    return rich_compare(crossp, nb::int_(0), Py_GE);
}

// Tries the vertices in order and cuts the first whose corner is convex and whose triangle neither
// contains nor touches another point. If there is none, the kernel's exact search decides. It
// gives the triangle and the remaining circumference, which triangulate_general feeds to the next
// call.
nb::object get_ear(Call& c) {
    auto [self, circumference] = c.args<2>();
    if (is_clockwise(c, closed(circumference)))
        value_error(not_ccw);
    const Py_ssize_t size = length(circumference);
    if (size < 3)
        value_error("Insufficient number of points on circumference, minimum of 3");
    nb::object triangle = lookup(c, Own::Triangle);
    // Three points are themselves the last ear; the empty list that goes with it ends the loop in
    // triangulate_general.
    if (size == 3)
        return nb::make_tuple(call(triangle, {item(circumference, 0), item(circumference, 1),
                                              item(circumference, 2)}),
                              nb::list());
    nb::object remaining = to_list(circumference);
    for (Py_ssize_t i = 0; i < size; ++i) {
        // Neighbours wrap around: with size 5 and i = 0 they are 4 and 1. Adding size first
        // matters, because % on a negative number gives a negative index in C++.
        nb::object p1 = item(circumference, (i + size - 1) % size);
        nb::object p2 = item(circumference, i);
        nb::object p3 = item(circumference, (i + 1) % size);
        if (!truth(call_method(self, names::convex_name, {p1, p2, p3})))
            continue;
        bool tritest = false;
        nb::object iterator = iterate(circumference);
        while (nb::object p = next_item(iterator)) {
            // Skips the three corners, and any point equal to one of them. Compared with its own
            // triangle, a corner would lie on an edge and block every ear.
            if (!differ(p, p1) || !differ(p, p2) || !differ(p, p3))
                continue;
            // A point on an edge blocks the ear just as one inside does. The scan goes on after a
            // hit, so the hooks are still called for the points that follow.
            if (truth(call_method(self, names::in_triangle_name, {p1, p2, p3, p})) ||
                truth(call_method(self, names::on_triangle_name, {p1, p2, p3, p})))
                tritest = true;
        }
        if (!tritest) {
            // Takes out the tip only; its neighbours are now joined directly. From [a, b, c, d]
            // with i = 1 the ear is (a, b, c) and [a, c, d] remains, still in counter-clockwise
            // order.
            checked_status(PySequence_DelItem(remaining.ptr(), i));
            return nb::make_tuple(call(triangle, {p1, p2, p3}), remaining);
        }
    }
    // The tolerances blocked every vertex: the lowest exact ear, as the fast route clips.
    int exact = -1;
    // Only x and y matter here, so z is set to 0. If a coordinate can't be read as a double, this
    // counts as finding no ear, and the caller gets the usual message rather than the conversion
    // error.
    try {
        std::vector<Vec3> ring(static_cast<size_t>(size));
        for (Py_ssize_t i = 0; i < size; ++i) {
            nb::object p = item(circumference, i);
            ring[static_cast<size_t>(i)] = {to_double(getattr(p, names::x)),
                                            to_double(getattr(p, names::y)), 0.0};
        }
        exact = kernels::exact_ear(ring);
    } catch (const nb::python_error&) {
        exact = -1;
    }
    if (exact < 0)
        value_error("No ear found, unexpected error");
    // Counted before the Triangle is made, so if making it fails, triangulate_general already
    // knows that an exact ear was used and reports that no ear was found.
    ++exact_ears;
    const Py_ssize_t i = exact;
    nb::object ear = call(triangle, {item(circumference, (i + size - 1) % size),
                                     item(circumference, i), item(circumference, (i + 1) % size)});
    checked_status(PySequence_DelItem(remaining.ptr(), i));
    return nb::make_tuple(ear, remaining);
}

nb::object triangulate_by_earclipping(Call& c) {
    auto [self] = c.args<1>();
    Vertices v;
    if (fast(c, self, v))
        return triangle_objects(c, clip(v));
    return triangulate_general(c, self);
}

nb::object triangles(Call& c) {
    auto [self] = c.args<1>();
    // The Call can be handed on unchanged, since both hooks take self alone. A subclass goes
    // through its own _triangulate_by_earclipping.
    if (own_polygon(c, self))
        return triangulate_by_earclipping(c);
    return call_method(self, names::earclipping_name);
}

nb::object triangle_vertices_and_faces(Call& c) {
    auto [self] = c.args<1>();
    Vertices v;
    if (fast(c, self, v)) {
        const Clipped clipped = clip(v);
        // Three corners per triangle, in face order, with shared vertices repeated: a
        // quadrilateral gives two triangles and six corners.
        std::vector<Vec3> corners;
        for (const auto& t : clipped.triangles)
            for (int i : t)
                corners.push_back(clipped.pts[static_cast<size_t>(i)]);
        const bool skip = truth(getattr(self, names::skip_check));
        // The clipped triangles run counter-clockwise whatever the input. They are turned only
        // when surface_orientation is set and the input itself ran counter-clockwise; a clockwise
        // input, or the flag left off, keeps them as they are.
        const bool reverse = truth(getattr(self, names::surface_orientation)) && !clipped.clockwise;
        return mesh_lists(corners, clipped.triangles.size(), skip, v.tol, reverse);
    }
    nb::object found = own_polygon(c, self) ? triangulate_general(c, self)
                                            : call_method(self, names::earclipping_name);
    // The triangles are passed to the assembly along with the polygon's own choice on duplicate
    // vertices, the same setting that the fast route gives to mesh_lists.
    nb::object assembly = call_kw(lookup(c, Own::TriangleAssembly), {found},
                                  {{names::skip_keyword, getattr(self, names::skip_check)}});
    nb::object lists[2];
    unpack(call_method(assembly, names::assembly_lists_name), lists, 2);
    if (truth(getattr(self, names::surface_orientation)) &&
        !truth(call_method(self, names::has_clockwise_name))) {
        nb::list reversed;
        nb::object iterator = iterate(lists[1]);
        // Turns each face around, [0, 1, 2] to [2, 1, 0], and keeps the faces in order. The vertex
        // list stays untouched, so the indices remain valid.
        while (nb::object face = next_item(iterator)) {
            nb::object turned = to_list(face);
            checked_status(PyList_Reverse(turned.ptr()));
            reversed.append(turned);
        }
        lists[1] = std::move(reversed);
    }
    return nb::make_tuple(lists[0], lists[1]);
}

// The lists are fetched by a method call on self, so a subclass that overrides it also changes the
// mesh.
nb::object to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    return mesh_of(c, self, call_method(self, names::mesh_lists_name));
}

} // namespace

// Ties the function to the Own slot that lookup and names_hold use; the polygon's general route
// reaches it that way.
void bind_circumference_is_clockwise(Module& m) {
    function(m,
             {"circumference_is_clockwise",
              circumference_is_clockwise,
              {posonly("circumference", Ann::expr("List[Point]"))},
              Ann::bool_(),
              "The direction of a circumference in the x-y plane: True if clockwise, False if "
              "counter-clockwise."},
             Own::circumference_is_clockwise);
}

void bind_polygon(Module& m) {
    const Ann points = Ann::expr("List[Point]");
    const Ann point = Ann::expr("Point");
    // The base class is read from the module's globals, so TransformableObject has to be bound
    // before this runs.
    ClassBuilder cls(m, "Polygon", {m.globals()["TransformableObject"]});
    // The general route finds these members by name on self, so renaming one means changing the
    // matching entry in names too. The parameters must agree in number with what each hook
    // unpacks; the static methods have no self and count only the points.
    cls.method(
           {"__init__",
            init,
            {self_(), arg("points", points), kwonly("surface_orientation", Ann::bool_()).def(false),
             kwonly("material", Ann::expr("Material")).def_none(),
             kwonly("skip_duplicate_vertices_check", Ann::bool_()).def(false)},
            Ann::unannotated(),
            "A closed two-dimensional polygon without holes in the x-y plane.\n\n"
            ":param points: the profile, closed automatically: the start point is not "
            "repeated at the end; only x and y count.\n"
            ":param surface_orientation: True: the left-hand rule around the "
            "circumference gives the direction of the surface; False: the surface always "
            "faces +z.\n"
            ":param material: optional material.\n"
            ":param skip_duplicate_vertices_check: True to keep duplicate vertices when "
            "the triangles are serialised, which can save time.\n"})
        .method({"_verify", verify_member, {self_()}, Ann::returns_none()})
        .static_method({"_is_simple",
                        is_simple,
                        {posonly("points", points)},
                        Ann::bool_(),
                        "Whether the polygon is simple: no two of its lines intersect. Every "
                        "pair of lines is compared, which is accepted for the small polygons "
                        "in use."})
        .method({"has_clockwise_circumference",
                 has_clockwise_circumference,
                 {self_()},
                 Ann::bool_(),
                 "True if the input points run clockwise, False if "
                 "counter-clockwise."})
        .property({"cross_sectional_area",
                   cross_sectional_area,
                   {self_()},
                   Ann::float_(),
                   "Area of the polygon."})
        .property(
            {"centroid", centroid, {self_()}, Ann::expr("Tuple[float, float]"), "Centroid (X, Y)."})
        .property({"moment_of_inertia",
                   moment_of_inertia,
                   {self_()},
                   Ann::expr("Tuple[float, float]"),
                   "Moments of inertia (Ix, Iy) in the x-y plane."})
        .method({"extrude",
                 extrude,
                 {self_(), arg("line", Ann::expr("Line")),
                  kwonly("profile_rotation", Ann::float_()).def(0.0),
                  kwonly("material", Ann::expr("Material")).def_none()},
                 Ann::expr("Extrusion"),
                 "Extrudes the polygon in the direction of the line, whose length gives the "
                 "thickness; the polygon must be defined clockwise.\n\n"
                 ":param profile_rotation: rotation of the profile about the z-axis, in "
                 "degrees.\n"
                 ":param material: optional material.\n"})
        .static_method({"_convex_angle_when_ccw",
                        convex_angle_when_ccw,
                        {arg("p1", point), arg("p2", point), arg("p3", point)},
                        Ann::bool_(),
                        "Whether the angle formed by the three points, which lie on a "
                        "counter-clockwise circumference, is convex."})
        .static_method({"_on_triangle",
                        on_triangle,
                        {arg("p1", point), arg("p2", point), arg("p3", point), arg("p", point)},
                        Ann::bool_(),
                        "Whether `p` lies on one of the edges of the triangle formed by "
                        "`p1`, `p2` and `p3`."})
        .static_method({"_in_triangle",
                        in_triangle,
                        {arg("p1", point), arg("p2", point), arg("p3", point), arg("p", point)},
                        Ann::bool_(),
                        "The barycentric coefficients of `p`, with a small tolerance against "
                        "a vanishing denominator."})
        .method({"_get_ear",
                 get_ear,
                 {self_(), arg("circumference", points)},
                 Ann::expr("Tuple[Triangle, list]"),
                 "Cuts one triangle (the ear) off the circumference, which must run "
                 "counter-clockwise and not be closed, and gives it with the circumference "
                 "that remains."})
        .method({"_triangulate_by_earclipping",
                 triangulate_by_earclipping,
                 {self_()},
                 Ann::expr("List[Triangle]"),
                 "Splits the simple polygon into triangles by ear clipping."})
        .method({"_triangle_vertices_and_faces",
                 triangle_vertices_and_faces,
                 {self_()},
                 Ann::expr("Tuple[List[List[float]], List[List[int]]]"),
                 "The vertices and faces of all triangles after triangulation, the faces in "
                 "clockwise orientation."})
        .method({"_triangles",
                 triangles,
                 {self_()},
                 Ann::expr("List[Triangle]"),
                 "The triangles as objects."})
        .method({"_check_duplicate_points", check_duplicate_points, {self_()}, Ann::returns_none()})
        .property(label("polygon"))
        .method({"_to_trimesh", to_trimesh, {self_()}, trimesh_geometry()});
    // Ties the finished class to Own::Polygon, which own_polygon compares against to choose
    // between direct calls and the hooks of self.
    finish(cls, Own::Polygon);
}

} // namespace tarnel::geometry
