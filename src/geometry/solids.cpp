// Declarations of the solids, patterns and meshes: signatures, defaults and documentation.
// Of their behaviour only what Line.revolve needs is here: the Revolve and LineRevolve
// constructors; the rest is a later part of the module.
#include "geometry.h"

namespace tarnel::geometry {

namespace {

Name thickness{"_thickness"}, rotation_angle{"_rotation_angle"}, line_attr{"_line"},
    name_kw{"name"}, rotation_angle_kw{"rotation_angle"}, pi{"pi"};

// Revolve(*args, rotation_angle=None, material=None, **kwargs): the extra arguments are ignored.
nb::object revolve_init(Call& c) {
    auto [self, args, angle, given, kwargs] = c.args<5>();
    // The next constructor in line gets no arguments. On the plain class chain it sets the
    // placement matrix, which has to exist before the body can be moved or turned.
    call(super_attr(c.state().object(Own::Revolve), self, names::init), {});
    // A body starts with thickness 0.0; the constructor has no parameter for it.
    setattr(self, thickness, make_float(0.0));
    // Only None means a full turn; an angle of 0 is kept as 0. The full turn is 2 times the pi of
    // the module's math object, about 6.2832 radians.
    if (angle.is_none())
        setattr(self, rotation_angle, multiply(nb::int_(2), getattr(c.global(names::math), pi)));
    else
        setattr(self, rotation_angle, angle);
    // Tests truth, so None and a material whose truth value is false both lead to the default.
    if (truth(given))
        setattr(self, names::material, given);
    else
        setattr(self, names::material,
                call_kw(lookup(c, Own::Material), {}, {{name_kw, make_str("default-material")}}));
    return nb::none();
}

// LineRevolve(line, *args, material=None, **kwargs): a full turn of a line in the x-y plane.
nb::object line_revolve_init(Call& c) {
    auto [self, line, args, given, kwargs] = c.args<5>();
    // Both ends are checked before anything is set on the object. A line from (1, 1, 0) to (3, 2,
    // 1) is refused at its end point, where z is 1.
    for (Name* end : {&names::start_point, &names::end_point})
        if (!isclose(to_double(coordinate(line, *end, names::z)), 0.0))
            raise(nb::handle(PyExc_NotImplementedError),
                  "Line revolve only implemented in xy plane (z=0)");
    // kwargs.pop("rotation_angle", None) on the call's own **kwargs dict.
    if (checked_status(PyDict_Contains(kwargs.ptr(), rotation_angle_kw.ptr())))
        checked_status(PyDict_DelItem(kwargs.ptr(), rotation_angle_kw.ptr()));
    // None for the angle makes Revolve's constructor choose the full turn. A caller's
    // rotation_angle was removed above, so LineRevolve(line, rotation_angle=1.0) is accepted and
    // still makes a full turn.
    nb::dict options;
    options["rotation_angle"] = nb::none();
    options["material"] = given;
    // The update comes after the fixed entries and would overwrite equal keys. It cannot touch
    // these two: rotation_angle has been deleted from kwargs, and material is a named parameter,
    // so Python never puts it there.
    checked_status(PyDict_Update(options.ptr(), kwargs.ptr()));
    // Extra positional and keyword arguments are handed up rather than dropped here, so a class
    // further along a subclass's chain can still receive them.
    call_star(super_attr(c.state().object(Own::LineRevolve), self, names::init), args, options);
    // Set only after the base constructor has returned, so code that runs during that call cannot
    // yet read the line or the identifier.
    setattr(self, line_attr, line);
    // uuid1 is called for each instance, so two bodies made from the same line still get different
    // identifiers.
    setattr(self, names::uuid_attr, call_method(c.global(names::uuid), names::uuid1, {}));
    return nb::none();
}

// Returns the stored line itself. Its z values were checked at construction and are not checked
// again here.
nb::object line_revolve_line(Call& c) {
    auto [self] = c.args<1>();
    return getattr(self, line_attr);
}

} // namespace

// Registers Revolve and then LineRevolve, which needs the finished Revolve class as its base.
void bind_revolve(Module& m) {
    const Ann material_ann = Ann::expr("Material");
    ClassBuilder revolve(m, "Revolve", {m.globals()["TransformableObject"], m.globals()["ABC"]},
                         "Abstract base class of a revolved object: a body made by revolving an "
                         "outline about the global y-axis.");
    // Kept in a named variable because property receives its address; it must outlive the chained
    // calls below.
    FunctionDef thickness_setter =
        todo("thickness", {self_(), arg("thickness", Ann::float_())}, Ann::returns_none());
    // The star parameter makes rotation_angle and material keyword-only: further positional values
    // land in args, never in the angle. The abstract properties are the points that differ between
    // outlines, and LineRevolve and ArcRevolve each declare their own.
    revolve
        .method(
            {"__init__",
             revolve_init,
             {self_(), star("args", Ann::expr("Any")),
              kwonly("rotation_angle", Ann::float_()).def_none(),
              kwonly("material", material_ann).def_none(), starstar("kwargs", Ann::expr("Any"))}})
        .abstract_property({"surface_area", abstract_body, {self_()}, Ann::float_()})
        .abstract_property({"inner_volume", abstract_body, {self_()}, Ann::float_()})
        .property(todo("thickness", {self_()}, Ann::float_()), &thickness_setter)
        .property(todo("mass", {self_()}, Ann::float_(),
                       "Mass of the object: the density of the material times the surface area "
                       "times the thickness."))
        .property(label("revolve"))
        .abstract_property({"_trimesh_linestring",
                            abstract_body,
                            {self_()},
                            Ann::expr("Sequence[Tuple[float, float]]")})
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    // The Own key is what revolve_init later uses to fetch this class for its super call, so the
    // two must name the same key.
    nb::object revolve_cls = finish(revolve, Own::Revolve);

    // Takes the class object straight from the step above instead of looking it up by name.
    ClassBuilder line_revolve(m, "LineRevolve", {revolve_cls},
                              "A revolved object of a Line around the global y-axis, for example "
                              "of the line from (1, 1, 0) to (3, 2, 0).");
    // The signature has no rotation_angle, so a caller's value arrives in kwargs, which is where
    // the constructor looks for it in order to remove it. Naming it here would change that path.
    line_revolve
        .method(
            {"__init__",
             line_revolve_init,
             {self_(), arg("line", Ann::expr("Line")), star("args", Ann::expr("Any")),
              kwonly("material", material_ann).def_none(), starstar("kwargs", Ann::expr("Any"))},
             Ann::unannotated(),
             ":param line: the line that is to be revolved.\n"
             ":param material: optional material.\n"})
        .property(label("line-revolve"))
        .property({"line", line_revolve_line, {self_()}, Ann::expr("Line")})
        .property(todo("uuid", {self_()}, Ann::expr("uuid.UUID")))
        .property(todo("height", {self_()}, Ann::float_()))
        .property(todo("surface_area", {self_()}, Ann::float_(),
                       "Total exterior area of the revolved object."))
        .property(todo("inner_volume", {self_()}, Ann::float_(),
                       "Inner volume of the revolved object; only for a line that is not "
                       "horizontal and runs in positive y-direction."))
        .property(todo("geometries", {self_()}, Ann::expr("Tuple[Line, ...]"),
                       "Internal (private for the documentation)."))
        .property(todo("_trimesh_linestring", {self_()}, Ann::expr("List[Tuple[float, float]]")));
    // line_revolve_init starts its super call from the class held under this key. With Revolve's
    // key there, the search would begin one class too far up and skip Revolve's constructor.
    finish(line_revolve, Own::LineRevolve);
}

// Revolve is looked up by name in the globals, so bind_revolve has to run first.
void bind_arc_revolve(Module& m) {
    ClassBuilder cls(m, "ArcRevolve", {m.globals()["Revolve"]},
                     "A revolved object of an Arc around the global y-axis.");
    // Here rotation_angle is a named keyword, unlike in LineRevolve, so a partial turn is part of
    // the signature. The torus relies on this when it passes its own angle to the revolve of an
    // arc.
    cls.method(todo("__init__",
                    {self_(), arg("arc", Ann::expr("Arc")), star("args", Ann::expr("Any")),
                     kwonly("rotation_angle", Ann::float_()).def_none(),
                     kwonly("material", Ann::expr("Material")).def_none(),
                     starstar("kwargs", Ann::expr("Any"))},
                    Ann::unannotated(),
                    ":param arc: the arc that is to be revolved.\n"
                    ":param rotation_angle: angle of the revolved object by the right-hand rule, "
                    "the rotation starting in positive z-direction, in radians; a full turn (2 pi) "
                    "when not given.\n"
                    ":param material: optional material.\n"))
        .property(label("arc-revolve"))
        .property(todo("arc", {self_()}, Ann::expr("Arc")))
        .property(todo("uuid", {self_()}, Ann::str()))
        .property(todo("surface_area", {self_()}, Ann::float_(), "Total exterior area."))
        .property(todo("inner_volume", {self_()}, Ann::float_(),
                       "Inner volume; only for a short arc whose start and end points lie on the "
                       "same side of its centre with respect to the y-axis and which runs "
                       "clockwise."))
        .property(todo("height", {self_()}, Ann::float_(), "Height of the body."))
        .property(todo("geometries", {self_()}, Ann::expr("Tuple[Arc, ...]"),
                       "Internal (private for the documentation)."))
        .property(todo("_trimesh_linestring", {self_()}, Ann::expr("List[Tuple[float, float]]")));
    // No Own key is given, in contrast to Revolve and LineRevolve, whose constructors find their
    // own class by key.
    cls.finish_and_bind();
}

void bind_convert_points_for_lathe(Module& m) {
    // The parameter is positional-only, so a call that writes points=... is refused and the name
    // is free to change.
    m.function(todo("convert_points_for_lathe", {posonly("points", Ann::expr("Sequence[Point]"))},
                    Ann::expr("List[dict]"),
                    "Converts points to dictionaries with the keys 'x' and 'y', holding each "
                    "point's x and y."));
}

void bind_cone_and_dome_measures(Module& m) {
    // Unlike the parameter of convert_points_for_lathe, r and h can be passed by keyword, which
    // makes their names part of the interface.
    m.function(todo("volume_cone", {arg("r", Ann::float_()), arg("h", Ann::float_())},
                    Ann::float_(), "Volume of a cone with base radius `r` and height `h`."));
    m.function(todo("surface_cone_without_base", {arg("r", Ann::float_()), arg("h", Ann::float_())},
                    Ann::float_(),
                    "Exterior surface of a cone with base radius `r` and height `h`, without its "
                    "circular base."));
    // r and R are two different parameters that differ only in case: the radius of the arc and its
    // distance from the axis. Positional calls give both angles first, then r, then R.
    m.function(todo("surface_area_dome",
                    {arg("theta1", Ann::float_()), arg("theta2", Ann::float_()),
                     arg("r", Ann::float_()), arg("R", Ann::float_())},
                    Ann::float_(),
                    "Surface area of a dome, a revolved arc.\n\n"
                    ":param theta1: start angle of the arc, in radians.\n"
                    ":param theta2: end angle of the arc, in radians.\n"
                    ":param r: radius of the arc.\n"
                    ":param R: distance from the centre of the arc to the rotation axis.\n"));
}

// Registers the three solids against bases found by name in the globals, so TransformableObject
// and Group must be bound earlier.
void bind_solids(Module& m) {
    const Ann material_ann = Ann::expr("Material");
    ClassBuilder cone(m, "Cone", {m.globals()["TransformableObject"]}, "Creates a cone object.");
    // Diameter and height may be given by position, the rest only by keyword: Cone(2, 5, origin=p)
    // fits the signature, Cone(2, 5, p) does not. from_line is a class method, so it receives the
    // class it was called on.
    cone.method(todo("__init__",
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
                     ":param material: optional material.\n"))
        .class_method(todo("from_line",
                           {cls_(), arg("diameter", Ann::float_()), arg("line", Ann::expr("Line")),
                            kwonly("material", material_ann).def_none()},
                           Ann::text_ref("Cone"),
                           "A cone from the diameter of its base and a line whose start point is "
                           "the centre of the base and whose end point is the tip."))
        .method(todo("_create_cone", {self_()}, Ann::expr("Dict[str, LineRevolve]")))
        .property(label("cone"))
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    cone.finish_and_bind();

    ClassBuilder sphere(m, "Sphere", {m.globals()["TransformableObject"]},
                        "A spherical object around a given point.\n\n"
                        "`width_segments` and `height_segments` set the smoothness of its edges, "
                        "30 each by default.");
    // The segment counts default to the float 30.0 and are annotated as floats. Material is an
    // ordinary parameter here, the fifth after self, so it can also be given by position.
    sphere
        .method(todo("__init__",
                     {self_(), arg("centre_point", Ann::expr("Point")),
                      arg("radius", Ann::float_()), arg("width_segments", Ann::float_()).def(30.0),
                      arg("height_segments", Ann::float_()).def(30.0),
                      arg("material", material_ann).def_none()},
                     Ann::unannotated(),
                     ":param centre_point: centre of the sphere.\n"
                     ":param radius: radius of the sphere.\n"
                     ":param width_segments: smoothness in the x-z plane.\n"
                     ":param height_segments: smoothness in the y-z plane.\n"
                     ":param material: optional custom material.\n"))
        .method(todo("diameter", {self_()}, Ann::float_()))
        .method(todo("circumference", {self_()}, Ann::float_()))
        .method(todo("surface_area", {self_()}, Ann::float_()))
        .method(todo("volume", {self_()}, Ann::float_()))
        .property(label("sphere"))
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    sphere.finish_and_bind();

    ClassBuilder torus(m, "Torus", {m.globals()["Group"]});
    // property takes this definition by address, so it is a named local and not a temporary.
    FunctionDef material_setter =
        todo("material", {self_(), arg("value", material_ann)}, Ann::returns_none());
    // The angle's default is given as the expression text 2 * math.pi, about 6.2832, whereas the
    // sphere's segment counts have plain numbers. Torus also puts no_children in the place of the
    // children property it would inherit from Group.
    torus
        .method(todo("__init__",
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
                     ":param material: optional material.\n"))
        .method(todo("_construct_torus", {self_()}, Ann::expr("List[ArcRevolve]")))
        .property({"children",
                   no_children,
                   {self_()},
                   Ann::returns_none(),
                   "Internal (private for the documentation)."})
        .property(todo("inner_volume", {self_()}, Ann::float_()))
        .property(todo("material", {self_()}, material_ann), &material_setter)
        .property(label("torus"));
    torus.finish_and_bind();

    // Runs after the three classes above are finished and bound.
    bind_triangle_assembly(m);
}

} // namespace tarnel::geometry
