// Sphere, Cone and Torus: the round bodies built on trimesh's UV sphere and on revolved lines
// and arcs, with their closed-form measures.
//
// Their parts are built anew at every conversion through the module's names (Line, Arc, Point,
// Vector and the revolves), so a patched name or a subclass is seen; the measures follow the
// definition's arithmetic on the stored objects.
#include "binding/record.h"
#include "geometry.h"

#include <numbers>

namespace tarnel::geometry {

namespace {

// Builds spheres, cones and tori as Python classes and works out a sphere's and a torus's measures
// by formula. The constructors store the caller's objects as attributes, and conversions and
// measures read them back at each call. A cone keeps no parts: a conversion revolves two lines,
// turns and shifts both, and puts them into a scene. A torus works the other way round: its
// constructor revolves two arcs at once and hands them to Group as children, so its attributes
// must be set before the surfaces are made. The binding function lists parameters in the order in
// which the functions unpack them.
constexpr double pi = std::numbers::pi;

// Material is called again for each body that needs a default, so nothing here holds one shared
// default object.
nb::object default_material(Call& c) {
    return call(lookup(c, Own::Material), {make_str("default-material")});
}

// Runs Python's own power on the stored object, so an int stays exact: 3 squared is the int 9
// until a float factor turns the product into a float. None as the third argument means no
// modulus.
nb::object power(nb::handle base, long exponent) {
    return checked(PyNumber_Power(base.ptr(), nb::int_(exponent).ptr(), Py_None));
}

// Sphere -------------------------------------------------------------------------------------

nb::object sphere_init(Call& c) {
    // The centre is kept as an attribute and also goes into the placement matrix through the
    // translate call below. Assigning the attribute later leaves the matrix as it is.
    auto [self, centre, radius, width, height, material] = c.args<6>();
    // Must come before the translate call, which multiplies onto the matrix that this step
    // creates.
    init_base(c, self, Own::Sphere);
    setattr(self, names::centre_point, centre);
    setattr(self, names::radius_name, radius);
    setattr(self, names::width_segments, width);
    setattr(self, names::height_segments, height);
    // Tests truth, not just None, so a material whose truth value is false is replaced by the
    // default as well.
    setattr(self, names::material, truth(material) ? nb::borrow(material) : default_material(c));
    // The vector from the origin to the centre is the shift: a centre at (1, 2, 3) moves the
    // sphere by (1, 2, 3).
    nb::object origin = call(lookup(c, Own::Point), {nb::int_(0), nb::int_(0)});
    call_method(self, names::translate_name, {call_method(origin, names::vector_to, {centre})});
    return nb::none();
}

// Hands the measures the stored object itself, unconverted, so the arithmetic runs with that
// object's own operators.
nb::object radius_of(Call& c) {
    return getattr(c.self(), names::radius_name);
}

// The factor is an int, so the number type of the radius survives: 3 gives 6, and 1.5 gives 3.0.
nb::object sphere_diameter(Call& c) {
    return multiply(nb::int_(2), radius_of(c));
}

// The double 2 * pi is formed first and then multiplied by the radius, so an int radius gives a
// float: 1 gives about 6.2832.
nb::object sphere_circumference(Call& c) {
    return multiply(make_float(2 * pi), radius_of(c));
}

// The radius is squared before the float factor comes in: 2 gives 4 times about 12.5664, about
// 50.265.
nb::object sphere_surface_area(Call& c) {
    return multiply(make_float(4 * pi), power(radius_of(c), 2));
}

// The factor 4/3 is the double 1.3333333333333333, multiplied by pi first.
nb::object sphere_volume(Call& c) {
    // Writing 4.0 keeps the division out of integer arithmetic, where 4 / 3 would be 1. A radius
    // of 3 gives 27 times about 4.18879, about 113.1.
    return multiply(make_float(4.0 / 3 * pi), power(radius_of(c), 3));
}

// The mesh is made around the origin from the radius and segment counts. The placement matrix is
// not applied here, so whoever puts the mesh into a scene has to supply it.
nb::object sphere_to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    // The material is converted first, so an error there is raised before a mesh is made.
    nb::object look = call_method(getattr(self, names::material), names::to_trimesh);
    nb::object counts =
        nb::make_tuple(getattr(self, names::width_segments), getattr(self, names::height_segments));
    nb::object mesh =
        call(getattr(getattr(c.global(names::trimesh), names::creation), names::uv_sphere),
             {getattr(self, names::radius_name), counts});
    setattr(mesh, names::visual_name, look);
    return mesh;
}

// Cone ---------------------------------------------------------------------------------------

nb::object cone_init(Call& c) {
    auto [self, diameter, height, origin, orientation, material] = c.args<6>();
    // Sets up the placement matrix before the size checks; a cone that fails them has a placement
    // but no dimensions.
    init_base(c, self, Own::Cone);
    // The conversion to double serves the test alone; the caller's object is what gets stored.
    // Zero is rejected along with negative values.
    if (float_value(diameter) <= 0)
        raise(nb::handle(PyExc_ValueError), "Cone diameter should be larger than 0");
    if (float_value(height) <= 0)
        raise(nb::handle(PyExc_ValueError), "Cone height should be larger than 0");
    setattr(self, names::diameter_attr, diameter);
    setattr(self, names::_height, height);
    // The default point is made for each cone, so two cones never share one default origin. It is
    // stored here and turned into a shift when the parts are built.
    setattr(self, names::origin_attr,
            origin.is_none() ? call(lookup(c, Own::Point), {nb::int_(0), nb::int_(0), nb::int_(0)})
                             : nb::borrow(origin));
    // The default points along z, while the parts are built along y, so even a default cone is
    // turned by a quarter turn in cone_parts.
    setattr(self, names::orientation_attr,
            orientation.is_none()
                ? call(lookup(c, Own::Vector), {nb::int_(0), nb::int_(0), nb::int_(1)})
                : nb::borrow(orientation));
    setattr(self, names::material, material.is_none() ? default_material(c) : nb::borrow(material));
    return nb::none();
}

nb::object cone_from_line(Call& c) {
    auto [cls, diameter, line, material] = c.args<4>();
    // The line supplies height, origin and orientation. A line from (0, 0, 0) to (0, 0, 5) gives
    // height 5 and a tip along z; a line of length zero fails the constructor's height check.
    nb::object height = getattr(line, names::length_name);
    nb::object origin = getattr(line, names::start_point);
    nb::object orientation = call_method(line, names::direction, {});
    // Calling cls lets a subclass build its own kind. A material of None is passed on, and the
    // constructor picks the default.
    return call_kw(cls, {diameter, height},
                   {{names::origin_kw, origin},
                    {names::orientation_kw, orientation},
                    {names::material, material}});
}

// Line(Point(x1, y1), Point(x2, y2)).revolve(material=self.material)
nb::object revolved_line(Call& c, nb::handle self, nb::handle x1, nb::handle y1, nb::handle x2,
                         nb::handle y2) {
    // The points get x and y only, since a line can be revolved only in the plane z = 0. No angle
    // is given, so the result is a full turn.
    nb::object point = lookup(c, Own::Point);
    nb::object line = call(lookup(c, Own::Line), {call(point, {x1, y1}), call(point, {x2, y2})});
    return call_method_kw(line, names::revolve_name, {},
                          {{names::material, getattr(self, names::material)}});
}

// Builds the cone upright around the y-axis, with its base at y = 0 and its tip at height h, then
// gives both parts the same turn and the same shift so that they stay joined. The cone's own
// transformation is not read here.
nb::object cone_parts(Call& c) {
    auto [self] = c.args<1>();
    nb::object r = true_divide(getattr(self, names::diameter_attr), nb::int_(2));
    nb::object h = getattr(self, names::_height);
    nb::object zero = nb::int_(0);
    // With diameter 4 and height 3 the base line runs from (0, 0) to (2, 0) and sweeps a disc; the
    // side line runs from (2, 0) to (0, 3) and sweeps the mantle.
    nb::object base = revolved_line(c, self, zero, zero, r, zero);
    nb::object side = revolved_line(c, self, r, zero, zero, h);
    nb::object vector = lookup(c, Own::Vector);
    nb::object d = call(vector, {zero, nb::int_(1), zero});
    // Unit length is needed so that the dot product with d below is the cosine of the angle
    // between them.
    nb::object o = call_method(getattr(self, names::orientation_attr), names::normalize, {});
    // The cross product is perpendicular to both directions, and a right-hand turn about it takes
    // d to o. For the default orientation, (0, 1, 0) x (0, 0, 1) is (1, 0, 0), the cosine is 0 and
    // the angle is pi / 2.
    nb::object axis = call_method(d, names::cross, {o});
    // Parallel or opposite directions give a zero vector, which is no axis. The x-axis serves for
    // both: the angle is 0 when o points along y, and pi when it points along -y, which turns the
    // cone upside down.
    if (eq(axis, call(vector, {zero, zero, zero})))
        axis = call(vector, {nb::int_(1), zero, zero});
    nb::object np = c.global(names::np);
    // Rounding can push the dot product slightly beyond 1 or -1, where arccos would give NaN.
    nb::object cosine = call(getattr(np, names::clip),
                             {call_method(d, names::dot, {o}), make_float(-1.0), make_float(1.0)});
    nb::object angle = call(getattr(np, names::arccos), {cosine});
    // The turn must precede the shift. It runs about the origin, where the base centre still lies;
    // after the shift it would swing the base away from the cone's origin.
    call_method(base, names::rotate, {angle, axis});
    call_method(side, names::rotate, {angle, axis});
    nb::object origin = call(lookup(c, Own::Point), {zero, zero, zero});
    nb::object t = call_method(origin, names::vector_to, {getattr(self, names::origin_attr)});
    call_method(base, names::translate_name, {t});
    call_method(side, names::translate_name, {t});
    // The keys end up in the node labels, and their order is the order in which the parts enter
    // the scene.
    nb::dict parts;
    parts["base"] = base;
    parts["cone"] = side;
    return parts;
}

// The parts' nodes are labelled with the cone's label, a hyphen and the part's key.
nb::object cone_to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    nb::dict metadata;
    metadata["tarnel_name"] = getattr(self, names::name);
    nb::object scene = new_scene(c, metadata);
    nb::object gltf = c.global(names::GLTF);
    // Goes through the method on self, so the loop below takes whatever names and parts an
    // overriding method returns.
    nb::object parts = call_method(self, names::create_cone, {});
    nb::object iterator = iterate(call_method(parts, names::items, {}));
    // next_item gives an empty object when the items run out, which ends the loop.
    while (nb::object entry = next_item(iterator)) {
        nb::object pair[2];
        unpack(entry, pair, 2);
        // A cone labelled "cone" yields the nodes "cone-base" and "cone-cone".
        nb::object label_text =
            str_passing(to_text(getattr(self, names::name)) + "-" + to_text(pair[0]));
        nb::object geometry = call_method(pair[1], names::to_trimesh, {});
        // The turn and shift travel as the node's transform, and the geometry itself stays in the
        // part's own coordinates.
        call_kw(getattr(gltf, names::add_geometry_to_scene), {scene, geometry},
                {{names::transform_kw, getattr(pair[1], names::transformation)},
                 {names::name_kw, label_text}});
    }
    return scene;
}

// Torus --------------------------------------------------------------------------------------

nb::object torus_init(Call& c) {
    auto [self, radius_cross_section, radius_rotation_axis, angle, material] = c.args<5>();
    // These attributes come first because the surface construction below reads them from self. The
    // material is written to the stored attribute and not through the property, whose setter would
    // walk children that do not exist yet.
    setattr(self, names::radius_cross, radius_cross_section);
    setattr(self, names::radius_axis, radius_rotation_axis);
    setattr(self, names::_rotation_angle, angle);
    setattr(self, names::material_attr,
            material.is_none() ? default_material(c) : nb::borrow(material));
    nb::object surfaces = call_method(self, names::construct_torus, {});
    // Group's constructor sets the placement matrix and stores the surfaces as children, so it can
    // run only once the list is ready.
    call(super_attr(c.state().object(Own::Torus), self, names::init), {surfaces});
    return nb::none();
}

// Arc(centre, start, end, short_arc=...).revolve(rotation_angle=..., material=self._material)
nb::object revolved_arc(Call& c, nb::handle self, nb::handle centre, nb::handle start,
                        nb::handle end, bool short_arc) {
    // Two points on a circle bound a short and a long arc; the flag chooses between them.
    nb::object arc = call_kw(lookup(c, Own::Arc), {centre, start, end},
                             {{names::short_arc, nb::bool_(short_arc)}});
    return call_method_kw(arc, names::revolve_name, {},
                          {{names::rotation_angle, getattr(self, names::_rotation_angle)},
                           {names::material, getattr(self, names::material_attr)}});
}

// The three-quarter arc from the lowest point over the inside and the top to the outermost
// point, then the quarter arc back.
nb::object torus_surfaces(Call& c) {
    auto [self] = c.args<1>();
    nb::object r = getattr(self, names::radius_cross);
    nb::object big_r = getattr(self, names::radius_axis);
    nb::object point = lookup(c, Own::Point);
    nb::object zero = nb::int_(0);
    // With cross-section radius 1 and axis distance 3 the centre is (3, 0), the lowest point (3,
    // -1) and the outermost point (4, 0).
    nb::object centre = call(point, {big_r, zero});
    nb::object lowest = call(point, {getattr(centre, names::x), negative(r)});
    nb::object outer = call(point, {add(getattr(centre, names::x), r), zero});
    // Both arcs use the same two points with start and end swapped, so that 270 and 90 degrees
    // together close the circle.
    nb::object first = revolved_arc(c, self, centre, lowest, outer, false);
    nb::object second = revolved_arc(c, self, centre, outer, lowest, true);
    nb::list surfaces;
    surfaces.append(first);
    surfaces.append(second);
    return surfaces;
}

// 2 * (pi * r) ** 2 * R for the whole torus, scaled to the angle.
nb::object torus_volume(Call& c) {
    auto [self] = c.args<1>();
    nb::object r = getattr(self, names::radius_cross);
    // For r = 1 and R = 3 this is 2 times pi squared times 3, about 59.22.
    nb::object whole = multiply(multiply(nb::int_(2), power(multiply(make_float(pi), r), 2)),
                                getattr(self, names::radius_axis));
    // The volume grows in proportion to the angle: a rotation angle of pi gives the share 0.5, so
    // the example above comes to about 29.61.
    nb::object share = true_divide(getattr(self, names::_rotation_angle), make_float(2 * pi));
    return multiply(share, whole);
}

nb::object torus_set_material(Call& c) {
    auto [self, value] = c.args<2>();
    // The torus's own attribute changes first, then each surface already built. If a surface
    // refuses the value, those before it keep the new one.
    setattr(self, names::material_attr, value);
    nb::object iterator = iterate(getattr(self, names::children));
    while (nb::object child = next_item(iterator))
        setattr(child, names::material, value);
    return nb::none();
}

} // namespace

// TransformableObject and Group must already be in the module's globals, because the class
// builders take their bases from there by name.
void bind_solids(Module& m) {
    const Ann material_ann = Ann::expr("Material");
    ClassBuilder cone(m, "Cone", {m.globals()["TransformableObject"]}, "Creates a cone object.");
    cone.method({"__init__",
                 cone_init,
                 {self_(), arg("diameter", Ann::float_()), arg("height", Ann::float_()),
                  kwonly("origin", Ann::expr("Point")).def_none(),
                  kwonly("orientation", Ann::expr("Vector")).def_none(),
                  kwonly("material", material_ann).def_none()},
                 Ann::unannotated(),
                 ":param diameter: diameter of the circular base.\n"
                 ":param height: height from base to tip.\n"
                 ":param origin: centre of the base; the point (0, 0, 0) when not given.\n"
                 ":param orientation: direction from the origin to the tip; the vector "
                 "(0, 0, 1) when not given.\n"
                 ":param material: optional material.\n"})
        .class_method({"from_line",
                       cone_from_line,
                       {cls_(), arg("diameter", Ann::float_()), arg("line", Ann::expr("Line")),
                        kwonly("material", material_ann).def_none()},
                       Ann::text_ref("Cone"),
                       "A cone from the diameter of its base and a line whose start point is "
                       "the centre of the base and whose end point is the tip."})
        .method({"_create_cone", cone_parts, {self_()}, Ann::expr("Dict[str, LineRevolve]")})
        .property(label("cone"))
        .method({"_to_trimesh", cone_to_trimesh, {self_()}, trimesh_geometry()});
    finish(cone, Own::Cone);

    ClassBuilder sphere(m, "Sphere", {m.globals()["TransformableObject"]},
                        "A spherical object around a given point.\n\n"
                        "`width_segments` and `height_segments` set the smoothness of its edges, "
                        "30 each by default.");
    // Material can be given by position here, whereas Cone and Torus accept it by keyword only.
    sphere
        .method({"__init__",
                 sphere_init,
                 {self_(), arg("centre_point", Ann::expr("Point")), arg("radius", Ann::float_()),
                  arg("width_segments", Ann::float_()).def(30.0),
                  arg("height_segments", Ann::float_()).def(30.0),
                  arg("material", material_ann).def_none()},
                 Ann::unannotated(),
                 ":param centre_point: centre of the sphere.\n"
                 ":param radius: radius of the sphere.\n"
                 ":param width_segments: smoothness in the x-z plane.\n"
                 ":param height_segments: smoothness in the y-z plane.\n"
                 ":param material: optional custom material.\n"})
        .method({"diameter", sphere_diameter, {self_()}, Ann::float_(), "Twice the radius.\n"})
        .method({"circumference",
                 sphere_circumference,
                 {self_()},
                 Ann::float_(),
                 "Circumference of a great circle: 2 pi times the radius.\n"})
        .method({"surface_area",
                 sphere_surface_area,
                 {self_()},
                 Ann::float_(),
                 "Surface area: 4 pi times the radius squared.\n"})
        .method({"volume",
                 sphere_volume,
                 {self_()},
                 Ann::float_(),
                 "Volume: 4/3 pi times the radius cubed.\n"})
        .property(label("sphere"))
        .method({"_to_trimesh", sphere_to_trimesh, {self_()}, trimesh_geometry()});
    finish(sphere, Own::Sphere);

    ClassBuilder torus(m, "Torus", {m.globals()["Group"]});
    // A named object because property takes its address; it has to live until the chain below has
    // run.
    FunctionDef material_setter = {
        "material", torus_set_material, {self_(), arg("value", material_ann)}, Ann::returns_none()};
    // Torus replaces Group's public children property with no_children, while the material setter
    // reaches the surfaces through the attribute that Group's constructor fills.
    torus
        .method({"__init__",
                 torus_init,
                 {self_(), arg("radius_cross_section", Ann::float_()),
                  arg("radius_rotation_axis", Ann::float_()),
                  arg("rotation_angle", Ann::type(&PyFloat_Type)).def_expr("2 * math.pi"),
                  kwonly("material", material_ann).def_none()},
                 Ann::unannotated(),
                 "A torus.\n\n"
                 ":param radius_cross_section: radius of the cross-section.\n"
                 ":param radius_rotation_axis: distance from the central axis to the centre "
                 "of the cross-section.\n"
                 ":param rotation_angle: how large a section of the torus is made; 2 pi for a "
                 "complete torus.\n"
                 ":param material: optional material.\n"})
        .method({"_construct_torus", torus_surfaces, {self_()}, Ann::expr("List[ArcRevolve]")})
        .property({"children",
                   no_children,
                   {self_()},
                   Ann::returns_none(),
                   "Internal (private for the documentation)."})
        .property({"inner_volume",
                   torus_volume,
                   {self_()},
                   Ann::float_(),
                   "Volume enclosed by the torus section."})
        .property(record::stored_getter("material", "_material", material_ann,
                                        "The material of the torus; setting it sets it on all "
                                        "its surfaces."),
                  &material_setter)
        .property(label("torus"));
    finish(torus, Own::Torus);

    bind_triangle_assembly(m);
}

} // namespace tarnel::geometry
