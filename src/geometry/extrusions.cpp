// The prisms: Extrusion of a profile along a Line, its rectangular forms RectangularExtrusion and
// SquareBeam, ArcExtrusion along an Arc, and the cylinder or tube CircularExtrusion.
//
// Placements are products of the module's rotation matrices through numpy, so they equal the
// definition's products bit for bit; the parts are the module's own Polygon, Triangle and
// TriangleAssembly, looked up when the constructor runs.
#include "geometry.h"

#include "binding/collector.h"

#include <cmath>

namespace tarnel::geometry {

namespace {

nb::object tuple3(double a, double b, double c) {
    return nb::make_tuple(make_float(a), make_float(b), make_float(c));
}

// The angle is in radians and (x, y, z) is the axis. The function is looked up on each call and
// not kept between calls.
nb::object rotation(Call& c, double angle, double x, double y, double z) {
    return call(lookup(c, Own::rotation_matrix), {make_float(angle), tuple3(x, y, z)});
}

// This is Python's @ operator. The C API call gives NULL when it fails, which is why the result
// goes through checked.
nb::object matmul(nb::handle a, nb::handle b) {
    return checked(PyNumber_MatrixMultiply(a.ptr(), b.ptr()));
}

// matrix[:3, 3] = (x, y, z)
void set_translation(nb::handle matrix, const double t[3]) {
    // The matrix is changed in place and its other entries are left alone. Callers do this after
    // the last product, so that the translation is not itself rotated.
    for (int i = 0; i < 3; ++i)
        set_item(matrix, nb::make_tuple(nb::int_(i), nb::int_(3)), make_float(t[i]));
}

// The rotations that turn the local z-axis onto the direction d: about y by atan2(dx, dz), then
// about x by -atan2(dy, |(dx, dz)|).
struct Heading {
    // Both angles are in radians. Callers apply beta with its sign reversed, as the rotation about
    // x.
    double alpha, beta;
};
// Since h is never negative, beta lies between -pi/2 and pi/2. For (1, 0, 0) alpha is pi/2 and
// beta 0; for (0, 2, 0) h is 0, alpha is atan2(0, 0) = 0 and beta is pi/2. A zero vector gives two
// zero angles, so a line without length causes no division by zero here.
Heading heading(double dx, double dy, double dz) {
    const double h = std::sqrt(dx * dx + dz * dz);
    return {std::atan2(dx, dz), std::atan2(dy, h)};
}

double coord(nb::handle point, Name& axis) {
    return to_double(getattr(point, axis));
}

// The test is for truth and not for None, so any false value is replaced. The default is a new
// Material made on each call, not one shared object.
nb::object default_material(Call& c, nb::handle given) {
    if (truth(given))
        return nb::borrow(given);
    return call(lookup(c, Own::Material), {make_str("default-material")});
}

nb::object getter(Call& c, Name& attr) {
    auto [self] = c.args<1>();
    return getattr(self, attr);
}

// Extrusion ------------------------------------------------------------------------------------

nb::object extrusion_init(Call& c) {
    // The order matters. The attributes are stored first because the two methods called further
    // down read them back from self: the elements need the profile, material and line, the
    // placement needs the line and the rotation.
    auto [self, profile, line, profile_rotation, material] = c.args<5>();
    // Both ends are read at once, so the profile needs at least one point. The direction is tested
    // only when the ends match, which means at most one of the two warnings is logged, and
    // construction goes on after either.
    nb::object first = item(profile, 0), last = item(profile, -1);
    if (!truth(rich_compare(first, last, Py_EQ)))
        log(c.global(names::logger_name), "warning",
            "An Extrusion is made with non-matching start and end-point. This is not supported.");
    else if (!truth(call(lookup(c, Own::circumference_is_clockwise), {profile})))
        log(c.global(names::logger_name), "warning",
            "An Extrusion is made with a counter-clockwise circumference. This is not supported.");
    setattr(self, names::uuid_attr, call_method(c.global(names::uuid), names::uuid1, {}));
    setattr(self, names::profile_attr, profile);
    setattr(self, names::line_attr, line);
    setattr(self, names::rotation_attr, profile_rotation);
    setattr(self, names::material_attr, default_material(c, material));
    // The call goes through self, so a subclass that overrides the method supplies its own
    // children.
    nb::object children = to_list(call_method(self, names::elements_name));
    // The super lookup starts from the Extrusion class itself and not from the type of self. With
    // the latter, a RectangularExtrusion would find Extrusion's constructor again and recurse
    // without end.
    call(super_attr(c.state().object(Own::Extrusion), self, names::init), {children});
    // Assigned after the base constructor has run, so this matrix stands whatever that constructor
    // stored.
    setattr(self, names::transformation, call_method(self, names::placement_name));
    return nb::none();
}

// Builds the matrix that carries the body from its local frame, where it starts at z = 0 and runs
// along +z, to the line. The matrix is returned and stored by the constructor, unlike in
// circular_placement, which stores its own.
nb::object extrusion_placement(Call& c) {
    auto [self] = c.args<1>();
    nb::object line = getattr(self, names::line_attr);
    nb::object start = getattr(line, names::start_point), end = getattr(line, names::end_point);
    double s[3], e[3];
    nb::object items[3];
    unpack(start, items, 3);
    for (int i = 0; i < 3; ++i)
        s[i] = to_double(items[i]);
    unpack(end, items, 3);
    for (int i = 0; i < 3; ++i)
        e[i] = to_double(items[i]);
    const Heading hd = heading(e[0] - s[0], e[1] - s[1], e[2] - s[2]);
    // The rotation is stored in degrees, as given, and turned into radians only here: 90 becomes
    // pi/2.
    const double theta = to_double(getattr(self, names::rotation_attr)) * (M_PI / 180.0);
    // The rightmost factor acts first: the profile turns about its own z-axis, and then the x and
    // y rotations swing that axis onto the line. With theta on the left the profile would turn
    // about the global z-axis instead.
    nb::object t = matmul(matmul(rotation(c, hd.alpha, 0, 1, 0), rotation(c, -hd.beta, 1, 0, 0)),
                          rotation(c, theta, 0, 0, 1));
    // The local origin lands on the start point of the line, so the end cap, at local z = length,
    // lands on its end point.
    set_translation(t, s);
    return t;
}

// Builds the body in local coordinates, with the direction of the line left to the matrix. The
// caps are polygons and the side wall is an assembly of triangles, two for each pair of
// neighbouring points.
nb::object extrusion_elements(Call& c) {
    auto [self] = c.args<1>();
    nb::object profile = getattr(self, names::profile_attr);
    nb::object material = getattr(self, names::material_attr);
    nb::object length = getattr(getattr(self, names::line_attr), names::length_name);
    // The slice [:-1] drops the repeated end point, because Polygon closes its circumference
    // itself. A rectangular profile of five points leaves four.
    nb::object points = get_item(profile, slice(nullptr, nb::int_(-1)));
    nb::object reversed = to_list(points);
    // The list is reversed in place, while the end cap below needs points in the given order. A
    // clockwise profile becomes counter-clockwise here, so the left-hand rule makes the start cap
    // face -z, away from the body.
    checked_status(PyList_Reverse(reversed.ptr()));
    nb::object polygon = lookup(c, Own::Polygon);
    nb::object start_cap =
        call_kw(polygon, {reversed},
                {{names::surface_orientation_kw, nb::bool_(true)}, {names::material, material}});
    nb::object end_cap =
        call_kw(polygon, {points},
                {{names::surface_orientation_kw, nb::bool_(true)}, {names::material, material}});
    // The end cap is made at the height of the profile and then moved by the length along z. It
    // keeps the clockwise order and so faces +z.
    call_method(end_cap, names::translate_name, {nb::make_tuple(nb::int_(0), nb::int_(0), length)});
    nb::object point = lookup(c, Own::Point), triangle = lookup(c, Own::Triangle);
    // The module's own classes make two points and two triangles for each edge, and no cycle.
    std::optional<CollectorPause> pause;
    // If one of these four has been replaced, foreign code may run in the loop and may create
    // cycles, so the collector is then left running. A pause that is made lasts until pause is
    // destroyed on leaving the function, also through an exception.
    if (c.state().holds({Own::Point, Own::Triangle, Own::TriangleAssembly, Own::current_next}))
        pause.emplace();
    nb::list triangles;
    // The whole profile goes in here, with its repeated end point, and not the shortened list used
    // for the caps.
    nb::object pairs = iterate(call(lookup(c, Own::current_next), {profile}));
    while (nb::object pair = next_item(pairs)) {
        nb::object ends[2];
        unpack(pair, ends, 2);
        const nb::object& p0 = ends[0];
        const nb::object& p1 = ends[1];
        nb::object at[3];
        point_coordinates(c, p1, at);
        // p2 is p1 raised by the length, and p3 below is p0 raised likewise. The length is added
        // to the point's own z, so a profile point off the z = 0 plane keeps its offset.
        nb::object p2 = call(point, {at[0], at[1], add(at[2], length)});
        point_coordinates(c, p0, at);
        nb::object p3 = call(point, {at[0], at[1], add(at[2], length)});
        // The two triangles share the diagonal from p0 to p2 and have the same winding. For p0 =
        // (0, 0, 0), p1 = (1, 0, 0) and length 1, both normals point to +y by the right-hand rule,
        // which is the outside of a clockwise profile. Swapping two corners in one of them would
        // turn that half of the wall inwards.
        triangles.append(call(triangle, {p1, p0, p2}));
        triangles.append(call(triangle, {p2, p0, p3}));
    }
    nb::object sides =
        call_kw(lookup(c, Own::TriangleAssembly), {triangles}, {{names::material, material}});
    // The order is start cap, side wall, end cap, the one announced by the declared return type.
    return nb::make_tuple(start_cap, sides, end_cap);
}

nb::object extrusion_profile(Call& c) {
    return getter(c, names::profile_attr);
}
nb::object extrusion_line(Call& c) {
    return getter(c, names::line_attr);
}
nb::object extrusion_material(Call& c) {
    return getter(c, names::material_attr);
}
nb::object extrusion_transformation(Call& c) {
    return getter(c, names::transformation);
}

// The length is read from the line on each access and not stored. CircularExtrusion binds this
// function too, which works because it keeps its line under the same attribute.
nb::object line_length(Call& c) {
    auto [self] = c.args<1>();
    return getattr(getattr(self, names::line_attr), names::length_name);
}

// The attribute holds the UUID object; callers get its text form, made anew on each access.
nb::object extrusion_uuid(Call& c) {
    auto [self] = c.args<1>();
    return checked(PyObject_Str(getattr(self, names::uuid_attr).ptr()));
}

// The new value is stored as given: default_material is not applied, so None stays None. The
// body's own attribute changes first and the children follow one by one, so an error in a child
// leaves the earlier ones already changed.
nb::object extrusion_set_material(Call& c) {
    auto [self, material] = c.args<2>();
    setattr(self, names::material_attr, material);
    nb::object children = iterate(getattr(self, names::children));
    while (nb::object child = next_item(children))
        setattr(child, names::material, material);
    return nb::none();
}

// RectangularExtrusion and SquareBeam ----------------------------------------------------------

nb::object rectangular_init(Call& c) {
    // Reduces a rectangle to the general case: it builds the closed profile and hands it to
    // Extrusion's constructor. The given width and height objects are stored unconverted, and the
    // doubles serve only the corners.
    auto [self, width, height, line, profile_rotation, material] = c.args<6>();
    setattr(self, names::_width, width);
    setattr(self, names::_height, height);
    const double w = float_value(width), h = float_value(height);
    // The corners run clockwise from the top left and the first is repeated at the end, which is
    // what Extrusion checks for before it warns. Width 2 and height 4 give (-1, 2), (1, 2), (1,
    // -2), (-1, -2), (-1, 2), centred on the line.
    const double corners[5][2] = {{-w * 0.5, h * 0.5},
                                  {w * 0.5, h * 0.5},
                                  {w * 0.5, -h * 0.5},
                                  {-w * 0.5, -h * 0.5},
                                  {-w * 0.5, h * 0.5}};
    nb::object point = lookup(c, Own::Point);
    nb::list profile;
    for (const auto& corner : corners)
        profile.append(call(point, {make_float(corner[0]), make_float(corner[1])}));
    // The class named here must be RectangularExtrusion, so that the lookup moves on to Extrusion
    // also when self is a SquareBeam.
    call_kw(super_attr(c.state().object(Own::RectangularExtrusion), self, names::init),
            {profile, line, profile_rotation}, {{names::material, material}});
    return nb::none();
}

nb::object rectangular_width(Call& c) {
    return getter(c, names::_width);
}
nb::object rectangular_height(Call& c) {
    return getter(c, names::_height);
}

// Multiplies the stored Python objects and not doubles, so an integer width and height follow
// Python's integer arithmetic.
nb::object rectangular_area(Call& c) {
    auto [self] = c.args<1>();
    return multiply(getattr(self, names::_width), getattr(self, names::_height));
}

// Goes through the public properties, so a subclass with its own cross-sectional area gets a
// volume that matches it.
nb::object rectangular_volume(Call& c) {
    auto [self] = c.args<1>();
    return multiply(getattr(self, names::cross_sectional_area),
                    getattr(getattr(self, names::line_name), names::length_name));
}

// The centroid is at the origin because the line runs from -length_z / 2 to +length_z / 2 on the
// z-axis: a length of 4 gives z = -2 to 2. The rectangle is already centred in x and y. No
// rotation is passed on, so the default of 0.0 applies.
nb::object beam_init(Call& c) {
    auto [self, length_x, length_y, length_z, material] = c.args<5>();
    const double lz = float_value(length_z);
    nb::object point = lookup(c, Own::Point), zero = nb::int_(0);
    nb::object line = call(lookup(c, Own::Line), {call(point, {zero, zero, make_float(-lz * 0.5)}),
                                                  call(point, {zero, zero, make_float(lz * 0.5)})});
    call_kw(super_attr(c.state().object(Own::SquareBeam), self, names::init),
            {length_x, length_y, line}, {{names::material, material}});
    return nb::none();
}

// ArcExtrusion ---------------------------------------------------------------------------------

nb::object arc_extrusion_init(Call& c) {
    // The profile, arc and rotation are stored before the segments are made, because
    // _construct_segments reads them from self. The material is not kept on the arc extrusion; it
    // is handed on to the segments.
    auto [self, profile, arc, profile_rotation, n_segments, material] = c.args<6>();
    setattr(self, names::profile_attr, profile);
    setattr(self, names::arc_attr, arc);
    setattr(self, names::rotation_attr, profile_rotation);
    nb::object segments = call_method(self, names::segments_name, {n_segments, material});
    call(super_attr(c.state().object(Own::ArcExtrusion), self, names::init), {segments});
    return nb::none();
}

nb::object arc_extrusion_segments(Call& c) {
    auto [self, n_segments, material] = c.args<3>();
    // A chain of n segments needs n + 1 points: the default of 50 asks for 51, and segment i runs
    // from point i to point i + 1, with i from 0 to 49.
    nb::object points = call_method(getattr(self, names::arc_attr), names::discretize_name,
                                    {add(n_segments, nb::int_(1))});
    nb::object profile = getattr(self, names::profile_attr);
    nb::object rotation_value = getattr(self, names::rotation_attr);
    nb::object line = lookup(c, Own::Line);
    nb::list segments;
    nb::object indices = iterate(call(c.global(names::range_name), {n_segments}));
    while (nb::object i = next_item(indices)) {
        nb::object piece = call(line, {get_item(points, i), get_item(points, add(i, nb::int_(1)))});
        // The segments are straight prisms, each placed by its own matrix, and they all get the
        // same profile and rotation. With a material of None, each one makes its own default.
        segments.append(
            call_kw(c.global(names::extrusion_name), {profile, piece},
                    {{names::profile_rotation_kw, rotation_value}, {names::material, material}}));
    }
    return segments;
}

// CircularExtrusion ----------------------------------------------------------------------------

nb::object circular_init(Call& c) {
    // The shell is checked before the attributes are stored, and the placement comes last because
    // it reads the line from self. The return value of the placement call is dropped, since that
    // method stores the matrix itself.
    auto [self, diameter, line, shell, material] = c.args<5>();
    init_base(c, self, Own::CircularExtrusion);
    if (!shell.is_none()) {
        // The accepted range is 0 to the radius, both ends included: for a diameter of 2 a shell
        // of 1 passes and 1.5 raises ValueError. A shell equal to the radius leaves an inner
        // radius of 0.
        const double radius = float_value(diameter) * 0.5;
        if (compare(shell, nb::int_(0), Py_LT))
            raise(nb::handle(PyExc_ValueError),
                  "'shell_thickness' of CircularExtrusion cannot be smaller than 0");
        if (compare(shell, make_float(radius), Py_GT))
            raise(nb::handle(PyExc_ValueError),
                  "'shell_thickness' of CircularExtrusion cannot be larger than its radius (" +
                      to_text(shell) + "/" + float_repr(radius) + ")");
    }
    setattr(self, names::line_attr, line);
    setattr(self, names::diameter_attr, diameter);
    setattr(self, names::material, default_material(c, material));
    setattr(self, names::shell_attr, shell);
    call_method(self, names::placement_name);
    return nb::none();
}

// Differs from extrusion_placement in two ways: the body is placed by the middle of the line and
// not by its start, and there is no profile rotation, as a circular section has no need of one.
nb::object circular_placement(Call& c) {
    auto [self] = c.args<1>();
    nb::object line = getattr(self, names::line_attr);
    nb::object start = getattr(line, names::start_point);
    nb::object direction = call_method(start, names::vector_to, {getattr(line, names::end_point)});
    const double d[3] = {coord(direction, names::x), coord(direction, names::y),
                         coord(direction, names::z)};
    const Heading hd = heading(d[0], d[1], d[2]);
    // circular_to_trimesh makes its mesh with the axis along y. This quarter turn about x brings y
    // onto z, and the heading then takes z onto the line. The two must be changed together, or the
    // cylinder lies across its line.
    nb::object extra = rotation(c, M_PI / 2, 1, 0, 0);
    nb::object t =
        matmul(matmul(rotation(c, hd.alpha, 0, 1, 0), rotation(c, -hd.beta, 1, 0, 0)), extra);
    nb::object items[3];
    unpack(start, items, 3);
    double middle[3];
    // The mesh is centred on the origin, so it has to move to the midpoint: a line from (0, 0, 0)
    // to (0, 0, 10) gives (0, 0, 5).
    for (int i = 0; i < 3; ++i)
        middle[i] = to_double(items[i]) + 0.5 * d[i];
    set_translation(t, middle);
    setattr(self, names::transformation, t);
    return nb::none();
}

nb::object circular_diameter(Call& c) {
    return getter(c, names::diameter_attr);
}
nb::object circular_shell(Call& c) {
    return getter(c, names::shell_attr);
}

// True division, so an integer diameter of 5 gives 2.5 and not 2.
nb::object circular_radius(Call& c) {
    auto [self] = c.args<1>();
    return true_divide(getattr(self, names::diameter_attr), nb::int_(2));
}

// The inner radius: 0 for a solid cylinder.
double inner_radius(nb::handle shell, double outer) {
    // An outer radius of 1 with a shell of 0.25 gives 0.75. None has to be tested first, as it
    // cannot be converted to a double.
    return shell.is_none() ? 0.0 : outer - to_double(shell);
}

// A tube's cross-section is the annulus between its two radii.
nb::object circular_area(Call& c) {
    auto [self] = c.args<1>();
    const double r_max = to_double(getattr(self, names::radius_name));
    nb::object shell = getattr(self, names::shell_attr);
    if (shell.is_none())
        return make_float(M_PI * (r_max * r_max));
    const double r_min = inner_radius(shell, r_max);
    return make_float(M_PI * (r_max * r_max - r_min * r_min));
}

// Makes the mesh in local coordinates, without applying the stored matrix. The inner radius is 0
// for a solid body, so one annulus call serves both the cylinder and the tube.
nb::object circular_to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    nb::object height = getattr(getattr(self, names::line_attr), names::length_name);
    const double r_max = to_double(getattr(self, names::radius_name));
    const double r_min = inner_radius(getattr(self, names::shell_attr), r_max);
    nb::object visual = call_method(getattr(self, names::material), names::to_trimesh);
    nb::object trimesh = c.global(names::trimesh);
    // The annulus is created along z, and this transform turns it onto y, the axis that
    // circular_placement counts on.
    nb::object z_to_y = call(getattr(getattr(trimesh, names::geometry_name), names::align_vectors),
                             {nb::make_tuple(nb::int_(0), nb::int_(0), nb::int_(1)),
                              nb::make_tuple(nb::int_(0), nb::int_(1), nb::int_(0))});
    nb::object mesh = call_kw(getattr(getattr(trimesh, names::creation), names::annulus),
                              {make_float(r_min), make_float(r_max)},
                              {{names::height_kw, height}, {names::transform_kw, z_to_y}});
    setattr(mesh, names::visual_name, visual);
    return mesh;
}

} // namespace

// Base classes are read from the module's globals when a builder is made, which fixes the order:
// Group and TransformableObject must exist beforehand, Extrusion must be finished before
// RectangularExtrusion, and that one before SquareBeam.
void bind_extrusions(Module& m) {
    const Ann material_ann = Ann::expr("Material");
    const Ann profile = Ann::expr("List[Point]");
    // One definition shared by Extrusion and ArcExtrusion, so both hide their children in the same
    // way.
    const FunctionDef hidden_children{"children",
                                      no_children,
                                      {self_()},
                                      Ann::returns_none(),
                                      "Internal (private for the documentation)."};
    ClassBuilder extrusion(m, "Extrusion", {m.globals()["Group"]});
    // Kept in a variable because the material property below takes the address of its setter.
    FunctionDef material_setter = {"material",
                                   extrusion_set_material,
                                   {self_(), arg("material", material_ann)},
                                   Ann::returns_none()};
    extrusion
        .method({"__init__",
                 extrusion_init,
                 {self_(), arg("profile", profile), arg("line", Ann::expr("Line")),
                  arg("profile_rotation", Ann::float_()).def(0.0),
                  kwonly("material", material_ann).def_none()},
                 Ann::unannotated(),
                 "A body extruded from a set of points, the profile, along a Line.\n\n"
                 ":param profile: the profile in the z = 0 plane, running clockwise, its "
                 "start point repeated at its end; local coordinates with the start point of "
                 "the line as origin.\n"
                 ":param line: the line whose length gives the length (thickness) of the "
                 "extrusion.\n"
                 ":param profile_rotation: rotation of the profile about the z-axis, in "
                 "degrees.\n"
                 ":param material: optional material.\n"})
        .property(hidden_children)
        .property({"profile",
                   extrusion_profile,
                   {self_()},
                   profile,
                   "The points of the cross-section, as given."})
        .property({"material",
                   extrusion_material,
                   {self_()},
                   material_ann,
                   "The material of the body; setting it sets it on all its faces."},
                  &material_setter)
        .property({"line",
                   extrusion_line,
                   {self_()},
                   Ann::expr("Line"),
                   "The line along which the profile is extruded."})
        .property({"length",
                   line_length,
                   {self_()},
                   Ann::float_(),
                   "Length of the extrusion: the length of its line."})
        .property({"uuid",
                   extrusion_uuid,
                   {self_()},
                   Ann::str(),
                   "Internal (private for the documentation)."})
        .property({"geometries",
                   extrusion_line,
                   {self_()},
                   Ann::expr("Line"),
                   "Internal (private for the documentation)."})
        .property({"transformation",
                   extrusion_transformation,
                   {self_()},
                   Ann::expr("np.ndarray"),
                   "Internal (private for the documentation)."})
        .method({"_generate_transformation_matrix",
                 extrusion_placement,
                 {self_()},
                 Ann::expr("np.ndarray"),
                 "The extrusion is drawn in +z direction with the profile in the x-y plane; "
                 "this matrix turns it into the right direction."})
        .method({"_create_visualisation_elements",
                 extrusion_elements,
                 {self_()},
                 Ann::expr("Tuple['Polygon', 'TriangleAssembly', 'Polygon']"),
                 "The elements of the extrusion with the profile in the x-y plane and the "
                 "extrusion in +z direction."})
        .property(label("extrusion"));
    // The Own value must be the one that the class's constructor uses in its super lookup; the
    // same pairing holds for the other classes below.
    finish(extrusion, Own::Extrusion);

    ClassBuilder arc_extrusion(m, "ArcExtrusion", {m.globals()["Group"]});
    arc_extrusion
        .method(
            {"__init__",
             arc_extrusion_init,
             {self_(), arg("profile", profile), arg("arc", Ann::expr("Arc")),
              arg("profile_rotation", Ann::float_()).def(0.0),
              arg("n_segments", Ann::int_()).def(50), kwonly("material", material_ann).def_none()},
             Ann::unannotated(),
             "A discretised extrusion of a cross-section along an Arc.\n\n"
             ":param profile: local coordinates: the z-axis along the arc from its start "
             "to its end, the x-axis along the global positive z-axis, the y-axis by the "
             "right-hand rule.\n"
             ":param arc: the arc to extrude along.\n"
             ":param profile_rotation: rotation of the profile about its local z-axis by "
             "the right-hand rule, in degrees.\n"
             ":param n_segments: number of discrete segments of the arc.\n"
             ":param material: optional material.\n"})
        .property(label("arc-extrusion"))
        .property(hidden_children)
        .method(
            {"_construct_segments",
             arc_extrusion_segments,
             {self_(), arg("n_segments", Ann::int_()), arg("material", material_ann).def_none()},
             Ann::expr("list"),
             "The list of `n_segments` extrusions along the arc."});
    finish(arc_extrusion, Own::ArcExtrusion);

    // Derives from TransformableObject and not from Group: it has no child bodies and draws itself
    // through _to_trimesh. The line and length getters are shared with Extrusion.
    ClassBuilder circular(m, "CircularExtrusion", {m.globals()["TransformableObject"]});
    circular
        .method({"__init__",
                 circular_init,
                 {self_(), arg("diameter", Ann::float_()), arg("line", Ann::expr("Line")),
                  kwonly("shell_thickness", Ann::float_()).def_none(),
                  kwonly("material", material_ann).def_none()},
                 Ann::unannotated(),
                 "An extrusion with a circular cross-section along a Line, for example a "
                 "circular foundation pile.\n\n"
                 ":param diameter: outer diameter of the cross-section.\n"
                 ":param line: the line to extrude along.\n"
                 ":param shell_thickness: optional; None for a solid body.\n"
                 ":param material: optional material.\n"})
        .property({"line",
                   extrusion_line,
                   {self_()},
                   Ann::expr("Line"),
                   "The line along which the cross-section is extruded."})
        .property({"length",
                   line_length,
                   {self_()},
                   Ann::float_(),
                   "Length of the extrusion: the length of its line."})
        .property({"diameter",
                   circular_diameter,
                   {self_()},
                   Ann::float_(),
                   "Outer diameter of the cross-section."})
        .property({"radius",
                   circular_radius,
                   {self_()},
                   Ann::float_(),
                   "Outer radius of the cross-section: half the diameter."})
        .property({"shell_thickness",
                   circular_shell,
                   {self_()},
                   Ann::expr("Optional[float]"),
                   "Wall thickness of the tube; None for a solid body."})
        .property({"cross_sectional_area",
                   circular_area,
                   {self_()},
                   Ann::float_(),
                   "Area of the full circular cross-section, pi times the radius squared (the "
                   "shell thickness is not taken into account)."})
        .method({"_generate_transformation_matrix",
                 circular_placement,
                 {self_()},
                 Ann::returns_none(),
                 "Builds the transformation matrix from the line of the "
                 "extrusion."})
        .property(label("circular-extrusion"))
        .method({"_to_trimesh", circular_to_trimesh, {self_()}, trimesh_geometry()});
    finish(circular, Own::CircularExtrusion);

    // The material, line, length and placement members are inherited from Extrusion; only the
    // constructor, the label and the members that depend on width and height are declared here.
    ClassBuilder rectangular(m, "RectangularExtrusion", {m.globals()["Extrusion"]});
    rectangular
        .method({"__init__",
                 rectangular_init,
                 {self_(), arg("width", Ann::float_()), arg("height", Ann::float_()),
                  arg("line", Ann::expr("Line")), arg("profile_rotation", Ann::float_()).def(0.0),
                  kwonly("material", material_ann).def_none()}})
        .property(label("rectangular-extrusion"))
        .property({"width", rectangular_width, {self_()}, Ann::float_(), "Width of the extrusion."})
        .property(
            {"height", rectangular_height, {self_()}, Ann::float_(), "Height of the extrusion."})
        .property({"cross_sectional_area",
                   rectangular_area,
                   {self_()},
                   Ann::float_(),
                   "Area of the cross-section: width times height."})
        .property({"inner_volume",
                   rectangular_volume,
                   {self_()},
                   Ann::float_(),
                   "Inner volume of the extruded body."});
    finish(rectangular, Own::RectangularExtrusion);

    // Only the constructor is new. Its three lengths become the width, the height and a line along
    // z, and the remaining behaviour is inherited.
    ClassBuilder beam(m, "SquareBeam", {m.globals()["RectangularExtrusion"]},
                      "A rectangular beam around the origin, its centroid at (0, 0, 0).");
    beam.method({"__init__",
                 beam_init,
                 {self_(), arg("length_x", Ann::float_()), arg("length_y", Ann::float_()),
                  arg("length_z", Ann::float_()), kwonly("material", material_ann).def_none()},
                 Ann::unannotated(),
                 ":param length_x: width in x-direction.\n"
                 ":param length_y: length in y-direction.\n"
                 ":param length_z: height in z-direction.\n"
                 ":param material: optional material.\n"});
    finish(beam, Own::SquareBeam);
}

} // namespace tarnel::geometry
