// Arc: a circular arc in the x-y plane from its untransformed centre, start and end point,
// placed by its transformation.
//
// Each query has a fast path on doubles, taken when the arc is an instance of the module's own
// Arc and the module names it relies on hold the module's own objects; otherwise it goes
// through the members and module names step by step, as the definition reads them.
#include "geometry.h"

#include "arc_kernels.h"

#include <cmath>

namespace tarnel::geometry {

namespace {

// The placed centre, start and end point of an instance of the module's own Arc.
struct ArcPoints {
    Vec3 centre, start, end;
};

// On false, out is left untouched and the caller has to go through the attributes instead.
bool fast(Call& c, nb::handle arc, ArcPoints& out) {
    Vec3 placed[3];
    if (!c.state().holds({Own::Point, Own::Vector}) ||
        !read_placed(c, arc, Own::Arc, {&names::orig_centre, &names::orig_start, &names::orig_end},
                     placed))
        return false;
    // Same order as the names given to read_placed: centre, start, end.
    out = {placed[0], placed[1], placed[2]};
    return true;
}

// from.vector_to(to).squared_magnitude
double squared_distance(Call& c, nb::handle from, nb::handle to) {
    Vec3 a, b;
    if (read_point(c, from, a) && read_point(c, to, b) &&
        c.state().holds({Own::Point, Own::Vector})) {
        // The three squares share one fault, which is checked once after the sum. From (0, 0, 0)
        // to (3, 4, 0) the sum is 9 + 16 + 0 = 25.
        Fault fault = Fault::None;
        const double sum = kernels::square(b.x - a.x, fault) + kernels::square(b.y - a.y, fault) +
                           kernels::square(b.z - a.z, fault);
        check(fault);
        return sum;
    }
    return to_double(getattr(call_method(from, names::vector_to, {to}), names::squared_magnitude));
}

double z_of(Call& c, nb::handle point) {
    Vec3 p;
    if (read_point(c, point, p) && c.state().holds({Own::Point}))
        return p.z;
    return to_double(getattr(point, names::z));
}

nb::object init(Call& c) {
    auto [self, centre_arg, start_arg, end_arg, short_arc_arg, n_segments_arg, color] = c.args<7>();
    init_base(c, self, Own::Arc);
    // The arguments may be points or plain tuples; after these three lines the checks below deal
    // with points only.
    nb::object centre = point_from(c, centre_arg);
    nb::object start = point_from(c, start_arg);
    nb::object end = point_from(c, end_arg);
    // Comparing squares avoids two roots. With the centre at the origin, start (1, 0, 0) and end
    // (0, 1, 0) both give 1 and pass; end (0, 2, 0) gives 4 and raises.
    if (!isclose(squared_distance(c, centre, start), squared_distance(c, centre, end)))
        raise(nb::handle(PyExc_ValueError),
              "Only circular arcs are possible. start_point and end-point should have the same "
              "distance to the centre.");
    // The check is on the points as given. A transformation applied later may still move the
    // placed arc out of the x-y plane.
    for (nb::handle point : {centre, start, end})
        if (!isclose(z_of(c, point), 0.0))
            raise(nb::handle(PyExc_ValueError), "Arc can only be drawn in xy plane (z=0)");
    // 1 is accepted: to_trimesh then asks for 1 + 1 = 2 points, the smallest number discretize
    // allows.
    if (compare(n_segments_arg, nb::int_(1), Py_LT))
        raise(nb::handle(PyExc_ValueError), "Arc argument 'n_segments' should be larger than 0");
    // The arc's own attributes are set after all checks have passed, and in untransformed form.
    // centre_point, start_point and end_point apply the transformation each time they are read.
    setattr(self, names::orig_centre, centre);
    setattr(self, names::orig_start, start);
    setattr(self, names::orig_end, end);
    setattr(self, names::short_arc_attr, short_arc_arg);
    setattr(self, names::n_segments_attr, n_segments_arg);
    setattr(self, names::color, color);
    return nb::none();
}

nb::object centre(Call& c) {
    auto [self] = c.args<1>();
    return placed_point(c, self, names::orig_centre);
}
nb::object start(Call& c) {
    auto [self] = c.args<1>();
    return placed_point(c, self, names::orig_start);
}
nb::object end(Call& c) {
    auto [self] = c.args<1>();
    return placed_point(c, self, names::orig_end);
}

// Measured between placed points, so a transformation that scales also changes the radius. Only
// the start point is used, as init has checked that the end point lies equally far from the centre
// before placing. Centre (1, 1, 0) and start (4, 5, 0) give the offset (3, 4, 0) and the radius 5.
double radius_from(const ArcPoints& arc) {
    Fault fault = Fault::None;
    const double r = kernels::magnitude(
        {arc.start.x - arc.centre.x, arc.start.y - arc.centre.y, arc.start.z - arc.centre.z},
        fault);
    check(fault);
    return r;
}

nb::object radius(Call& c) {
    auto [self] = c.args<1>();
    ArcPoints arc;
    if (fast(c, self, arc))
        return make_float(radius_from(arc));
    // Members are called by name here, so overridden points count, and the magnitude is returned
    // as the vector gives it, without conversion to a float.
    nb::object from = getattr(self, names::centre_point);
    nb::object vector = call_method(from, names::vector_to, {getattr(self, names::start_point)});
    return getattr(vector, names::magnitude);
}

// theta1 belongs to the end point and theta2 to the start point, the reverse of the order in which
// the constructor takes the points.
struct Thetas {
    double theta1, theta2;
};

// atan2 takes y before x and gives radians from -pi to pi. With the centre at the origin, start
// (1, 0) and end (0, 1) give theta1 = pi/2 and theta2 = 0. z plays no part, so for an arc tilted
// out of the x-y plane these are the angles of its projection.
Thetas thetas_from(const ArcPoints& arc) {
    return {std::atan2(arc.end.y - arc.centre.y, arc.end.x - arc.centre.x),
            std::atan2(arc.start.y - arc.centre.y, arc.start.x - arc.centre.x)};
}

nb::object thetas(Call& c) {
    auto [self] = c.args<1>();
    ArcPoints arc;
    Thetas t;
    if (fast(c, self, arc)) {
        t = thetas_from(arc);
    } else {
        nb::object pc = getattr(self, names::centre_point);
        nb::object ps = getattr(self, names::start_point);
        nb::object pe = getattr(self, names::end_point);
        // The differences are formed on the Python objects and only then turned into doubles, so
        // coordinates of another number type keep their own arithmetic up to atan2.
        auto azimuth = [&](nb::handle point) {
            nb::object dy = subtract(getattr(point, names::y), getattr(pc, names::y));
            nb::object dx = subtract(getattr(point, names::x), getattr(pc, names::x));
            return std::atan2(to_double(dy), to_double(dx));
        };
        const double theta1 = azimuth(pe);
        t = {theta1, azimuth(ps)};
    }
    return nb::make_tuple(make_float(t.theta1), make_float(t.theta2));
}

// An item of self.theta1_theta2, from the points directly while that is the own property.
nb::object theta_item(Call& c, int index) {
    auto [self] = c.args<1>();
    ArcPoints arc;
    if (fast(c, self, arc)) {
        const Thetas t = thetas_from(arc);
        return make_float(index == 0 ? t.theta1 : t.theta2);
    }
    // Reads the whole pair through the attribute, so an overridden theta1_theta2 also decides
    // theta1 and theta2.
    return item(getattr(self, names::theta1_theta2), index);
}
nb::object theta1(Call& c) {
    return theta_item(c, 0);
}
nb::object theta2(Call& c) {
    return theta_item(c, 1);
}

// The flag is needed because two angles alone fit two arcs: between pi/2 and 0 one arc spans pi/2
// and the other 3*pi/2. It is read from the stored attribute, not through the short_arc property.
double angle_from(const Thetas& t, nb::handle self) {
    return kernels::arc_angle(t.theta1, t.theta2, truth(getattr(self, names::short_arc_attr)));
}

nb::object angle_property(Call& c) {
    auto [self] = c.args<1>();
    ArcPoints arc;
    if (fast(c, self, arc))
        return make_float(angle_from(thetas_from(arc), self));
    nb::object pair[2];
    unpack(getattr(self, names::theta1_theta2), pair, 2);
    return make_float(angle_from({to_double(pair[0]), to_double(pair[1])}, self));
}

nb::object arc_length(Call& c) {
    auto [self] = c.args<1>();
    ArcPoints arc;
    // A quarter circle of radius 2 gives pi/2 * 2 = pi, about 3.14.
    if (fast(c, self, arc))
        return make_float(angle_from(thetas_from(arc), self) * radius_from(arc));
    // A statement of its own fixes the order, angle before radius: C++ leaves the order of
    // function arguments open, and either property may run Python code that raises.
    nb::object a = getattr(self, names::angle);
    return multiply(a, getattr(self, names::radius_name));
}

nb::object stored_short_arc(Call& c) {
    auto [self] = c.args<1>();
    return getattr(self, names::short_arc_attr);
}

nb::object stored_n_segments(Call& c) {
    auto [self] = c.args<1>();
    return getattr(self, names::n_segments_attr);
}

nb::object geometries(Call& c) {
    auto [self] = c.args<1>();
    nb::object start = getattr(self, names::start_point);
    nb::object end = getattr(self, names::end_point);
    // The centre comes last here, while the constructor takes it first.
    return nb::make_tuple(start, end, getattr(self, names::centre_point));
}

// point.get_local_coordinates(local_origin=origin, spherical=True)
nb::object spherical_about(nb::handle point, nb::handle origin) {
    return call_method_kw(point, names::get_local_coordinates, {},
                          {{names::local_origin, origin}, {names::spherical, nb::bool_(true)}});
}

// An exact int that fits a C count; anything else is left to numpy's table.
bool point_count(nb::handle num, size_t& out) {
    // The exact test also turns away bool and other subclasses of int, which may behave
    // differently in Python.
    if (!PyLong_CheckExact(num.ptr()))
        return false;
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(num.ptr(), &overflow);
    // An int too large for long long is reported through overflow, with no Python error set, so
    // false is enough and there is nothing to clear.
    if (overflow != 0)
        return false;
    // A negative value would wrap to a huge count. discretize has already refused anything below 2
    // when it calls this.
    out = static_cast<size_t>(value);
    return true;
}

nb::object discretize(Call& c) {
    auto [self, num] = c.args<2>();
    if (compare(num, nb::int_(2), Py_LT))
        raise(nb::handle(PyExc_ValueError), "Provides at least two points (start and end)");
    ArcPoints arc;
    size_t count;
    std::vector<Vec3> sweep;
    // The first test that fails skips the rest and leads to the numpy path below. The two
    // conversion functions must be the module's own because the kernel does their work without
    // calling them. When the kernel itself returns false, whatever it put in sweep is ignored.
    if (point_count(num, count) && fast(c, self, arc) &&
        c.state().holds({Own::cartesian_to_spherical, Own::spherical_to_cartesian}) &&
        kernels::discretize_arc(arc.centre, arc.start, arc.end,
                                truth(getattr(self, names::short_arc_attr)), count, sweep)) {
        nb::list points;
        for (const Vec3& p : sweep)
            points.append(new_point(c, p.x, p.y, p.z));
        return points;
    }
    nb::object np = c.global(names::np);
    nb::object pc = getattr(self, names::centre_point);
    nb::object start_spherical = spherical_about(getattr(self, names::start_point), pc);
    nb::object end_spherical = spherical_about(getattr(self, names::end_point), pc);
    // Repeats the start point's spherical triple once per row: num = 3 gives three equal rows.
    // Only column 2, the azimuth, is changed afterwards, so all rows keep the start point's other
    // two coordinates.
    nb::object table = call(getattr(np, names::tile), {start_spherical, nb::make_tuple(num, 1)});
    // Taken from the table, because point_count leaves count unset when it turns num down.
    count = static_cast<size_t>(length(table));
    // The start azimuth goes first here, unlike in Thetas, where the end point's angle comes
    // first.
    const std::vector<double> azimuths = kernels::arc_azimuths(
        to_double(item(start_spherical, 2)), to_double(item(end_spherical, 2)),
        truth(getattr(self, names::short_arc_attr)), count);
    nb::object two = nb::int_(2);
    // Indexing a numpy table by row gives a view, so setting item 2 of that row changes the table
    // itself.
    for (size_t i = 0; i < count; ++i)
        set_item(item(table, static_cast<Py_ssize_t>(i)), two, make_float(azimuths[i]));
    // The offsets are relative to the centre. Making the centre an array lets add work coordinate
    // by coordinate instead of joining sequences.
    nb::object origin = call(getattr(np, names::array), {to_list(pc)});
    nb::list points;
    for (size_t i = 0; i < count; ++i) {
        nb::object offset = call(c.global(names::spherical_to_cartesian),
                                 {item(table, static_cast<Py_ssize_t>(i))});
        points.append(point_from(c, add(offset, origin)));
    }
    return points;
}

// Tests the signs of the placed end points' x values. -1 and 2 give -2, which is true; 0 and 2
// give 0, which is false, so an end point on the axis is accepted.
bool crosses_y_axis(Call& c, nb::handle self) {
    ArcPoints arc;
    if (fast(c, self, arc))
        return arc.start.x * arc.end.x < 0;
    nb::object start_x = getattr(getattr(self, names::start_point), names::x);
    nb::object end_x = getattr(getattr(self, names::end_point), names::x);
    return compare(multiply(start_x, end_x), nb::int_(0), Py_LT);
}

nb::object revolve(Call& c) {
    auto [self, rotation, material, kwargs] = c.args<4>();
    if (truth(getattr(self, names::short_arc_attr)) && crosses_y_axis(c, self))
        raise(nb::handle(PyExc_ValueError), "Arc cannot be revolved when it intersects the y-axis");
    nb::dict options;
    // None is handed on as it is; what a missing angle or material means is left to ArcRevolve.
    options[names::rotation_angle] = rotation;
    options[names::material] = material;
    // The extra arguments are merged into a fresh dict, so the caller's kwargs stay unchanged.
    // They cannot replace the two entries above, since those names are parameters of revolve
    // itself.
    checked_status(PyDict_Update(options.ptr(), kwargs.ptr()));
    return call_star(c.global(names::ArcRevolve), nb::make_tuple(self), options);
}

// The untransformed arc drawn as n_segments straight segments; the export places it.
nb::object to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    // The copy is made from the stored points and does not take over the transformation, so its
    // discretize gives untransformed points. Using self here would place the vertices once now and
    // again at export.
    nb::object copy = call_kw(c.global(names::Arc),
                              {getattr(self, names::orig_centre), getattr(self, names::orig_start),
                               getattr(self, names::orig_end)},
                              {{names::short_arc, getattr(self, names::short_arc)},
                               {names::n_segments, getattr(self, names::n_segments)},
                               {names::color, getattr(self, names::color)}});
    // n segments in a row need n + 1 points: the default of 30 segments asks for 31.
    nb::object num = add(getattr(copy, names::n_segments), nb::int_(1));
    nb::object points = call_method(copy, names::discretize_name, {num});
    nb::list vertices;
    nb::object iterator = iterate(points);
    while (nb::object point = next_item(iterator))
        vertices.append(to_tuple(point));
    return coloured_path(c, vertices, getattr(copy, names::color));
}

} // namespace

void bind_arc(Module& m) {
    const Ann point_like = Ann::expr("Union[Point, Tuple[float, float, float]]");
    // The base is fetched from the module's globals, so TransformableObject must be bound before
    // this function runs.
    ClassBuilder cls(m, "Arc", {m.globals()["TransformableObject"]});
    // init unpacks its seven arguments in the order of this parameter list, self included, so a
    // parameter added or moved here needs the same change there.
    cls.method({"__init__",
                init,
                {self_(), arg("centre_point", point_like), arg("start_point", point_like),
                 arg("end_point", point_like), arg("short_arc", Ann::bool_()).def(true),
                 kwonly("n_segments", Ann::int_()).def(30),
                 kwonly("color", Ann::expr("Color")).def_expr("Color.black()")},
                Ann::unannotated(),
                "A circular arc of constant radius in the x-y plane.\n\n"
                ":param centre_point: centre point of the arc, in the x-y plane.\n"
                ":param start_point: start point, in the x-y plane, at the radius.\n"
                ":param end_point: end point, in the x-y plane, at the same radius.\n"
                ":param short_arc: True for an arc angle smaller than pi, False for one "
                "larger than pi; a clockwise rotation creates an outward surface.\n"
                ":param n_segments: number of discrete segments.\n"
                ":param color: visualisation colour.\n"})
        .property(label("arc"))
        .property({"radius",
                   radius,
                   {self_()},
                   Ann::float_(),
                   "Distance from the placed centre point to the placed start point."})
        .property({"centre_point",
                   centre,
                   {self_()},
                   Ann::expr("Point"),
                   "The centre point, with the arc's transformation applied."})
        .property({"start_point",
                   start,
                   {self_()},
                   Ann::expr("Point"),
                   "The start point, with the arc's transformation applied."})
        .property({"end_point",
                   end,
                   {self_()},
                   Ann::expr("Point"),
                   "The end point, with the arc's transformation applied."})
        .property({"n_segments",
                   stored_n_segments,
                   {self_()},
                   Ann::int_(),
                   "Number of straight segments of the drawn arc."})
        .property({"theta1_theta2",
                   thetas,
                   {self_()},
                   Ann::expr("Tuple[float, float]"),
                   "Angles of the end point (theta1) and of the start point (theta2) with "
                   "respect to the x-axis, in radians."})
        .property({"theta1",
                   theta1,
                   {self_()},
                   Ann::float_(),
                   "Angle of the end point with respect to the x-axis, in radians."})
        .property({"theta2",
                   theta2,
                   {self_()},
                   Ann::float_(),
                   "Angle of the start point with respect to the x-axis, in radians."})
        .property({"short_arc",
                   stored_short_arc,
                   {self_()},
                   Ann::bool_(),
                   "True for the arc of angle smaller than pi, False for the one larger than pi."})
        .property({"geometries",
                   geometries,
                   {self_()},
                   Ann::expr("Tuple[Point, Point, Point]"),
                   "Internal (private for the documentation)."})
        .property({"angle",
                   angle_property,
                   {self_()},
                   Ann::float_(),
                   "Absolute angle of the arc in radians: the difference between theta1 and "
                   "theta2."})
        .property({"length", arc_length, {self_()}, Ann::float_(), "Arc length."})
        .method({"discretize",
                 discretize,
                 {self_(), arg("num", Ann::int_()).def(2)},
                 Ann::expr("List[Point]"),
                 "A discrete representation of the arc as a list of points.\n\n"
                 ":param num: number of points, larger than 1.\n"})
        .method({"revolve",
                 revolve,
                 {self_(), kwonly("rotation_angle", Ann::float_()).def_none(),
                  kwonly("material", Ann::expr("Material")).def_none(),
                  starstar("kwargs", Ann::expr("Any"))},
                 Ann::text_ref("ArcRevolve"),
                 "The arc revolved about the global y-axis.\n\n"
                 ":param rotation_angle: angle by the right-hand rule, the rotation starting "
                 "in positive z-direction, in radians; a full turn (2 pi) when not given.\n"
                 ":param material: optional material.\n"})
        .method({"_to_trimesh", to_trimesh, {self_()}, trimesh_geometry()});
    // The slot must be the one that init and fast name, as both refer to this class through
    // Own::Arc.
    finish(cls, Own::Arc);
}

} // namespace tarnel::geometry
