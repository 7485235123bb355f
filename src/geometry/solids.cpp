// Declarations of the solids, patterns and meshes: signatures, defaults and documentation.
// Of their behaviour only what Line.revolve needs is here: the Revolve and LineRevolve
// constructors; the rest is a later part of the module.
#include "geometry.h"

namespace tarnel::geometry {

namespace {

Name thickness{"_thickness"}, rotation_angle{"_rotation_angle"}, material{"material"},
    line_attr{"_line"}, uuid1{"uuid1"}, name_kw{"name"}, rotation_angle_kw{"rotation_angle"},
    material_kw{"material"}, pi{"pi"};

PyObject* revolve_cls = nullptr;
PyObject* line_revolve_cls = nullptr;


nb::object abstract_member(Call&) {
    raise(nb::handle(PyExc_NotImplementedError));
}

// Extrusions and tori keep their parts in _children but do not offer them.
nb::object no_children(Call& c) {
    nb::object type = nb::borrow(reinterpret_cast<PyObject*>(Py_TYPE(c.self().ptr())));
    raise(nb::handle(PyExc_AttributeError),
          "'" + to_string(type.attr("__name__")) + "' has no attribute 'children'");
}

// Revolve(*args, rotation_angle=None, material=None, **kwargs): the extra arguments are ignored.
nb::object revolve_init(Call& c) {
    nb::handle self = c.self(), angle = c[2], given = c[3];
    call(super_attr(revolve_cls, self, names::init), {});
    setattr(self, thickness, make_float(0.0));
    if (angle.is_none()) {
        nb::object full = nb::steal(
            PyNumber_Multiply(nb::int_(2).ptr(), getattr(c.global(names::math), pi).ptr()));
        if (!full.is_valid())
            throw nb::python_error();
        setattr(self, rotation_angle, full);
    } else {
        setattr(self, rotation_angle, angle);
    }
    if (truth(given))
        setattr(self, material, given);
    else
        setattr(self, material,
                call_kw(lookup(c, Own::Material), {}, {{name_kw, nb::str("default-material")}}));
    return nb::none();
}

// LineRevolve(line, *args, material=None, **kwargs): a full turn of a line in the x-y plane.
nb::object line_revolve_init(Call& c) {
    nb::handle self = c.self(), line = c[1], args = c[2], given = c[3], kwargs = c[4];
    for (Name* end : {&names::start_point, &names::end_point})
        if (!isclose(to_double(getattr(getattr(line, *end), names::z)), 0.0))
            raise(nb::handle(PyExc_NotImplementedError),
                  "Line revolve only implemented in xy plane (z=0)");
    if (PyDict_DelItem(kwargs.ptr(), rotation_angle_kw.ptr()) < 0) {
        if (!PyErr_ExceptionMatches(PyExc_KeyError))
            throw nb::python_error();
        PyErr_Clear();
    }
    nb::dict options;
    options["rotation_angle"] = nb::none();
    options["material"] = given;
    if (PyDict_Update(options.ptr(), kwargs.ptr()) < 0)
        throw nb::python_error();
    nb::object base_init = super_attr(line_revolve_cls, self, names::init);
    PyObject* done = PyObject_Call(base_init.ptr(), args.ptr(), options.ptr());
    if (!done)
        throw nb::python_error();
    Py_DECREF(done);
    setattr(self, line_attr, line);
    setattr(self, names::uuid_attr, call_method(c.global(names::uuid), uuid1, {}));
    return nb::none();
}

nb::object line_revolve_line(Call& c) {
    return getattr(c.self(), line_attr);
}

} // namespace

void bind_revolve(Module& m) {
    const Ann material_ann = e("Material");
    ClassBuilder revolve(m, "Revolve", {m.globals()["TransformableObject"], m.globals()["ABC"]},
                         "Abstract base class of a revolved object: a body made by revolving an "
                         "outline about the global y-axis.");
    FunctionDef thickness_setter =
        todo("thickness", {self_(), arg("thickness", Ann::float_())}, Ann::object(Py_None));
    revolve
        .method(
            {"__init__",
             revolve_init,
             {self_(), star("args", e("Any")), kwonly("rotation_angle", Ann::float_()).def_none(),
              kwonly("material", material_ann).def_none(), starstar("kwargs", e("Any"))}})
        .abstract_property({"surface_area", abstract_member, {self_()}, Ann::float_()})
        .abstract_property({"inner_volume", abstract_member, {self_()}, Ann::float_()})
        .property(todo("thickness", {self_()}, Ann::float_()), &thickness_setter)
        .property(todo("mass", {self_()}, Ann::float_(),
                       "Mass of the object: the density of the material times the surface area "
                       "times the thickness."))
        .property(label("revolve"))
        .abstract_property(
            {"_trimesh_linestring", abstract_member, {self_()}, e("Sequence[Tuple[float, float]]")})
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    revolve_cls = Py_NewRef(revolve.finish_and_bind().ptr());

    ClassBuilder line_revolve(m, "LineRevolve", {revolve_cls},
                              "A revolved object of a Line around the global y-axis, for example "
                              "of the line from (1, 1, 0) to (3, 2, 0).");
    line_revolve
        .method({"__init__",
                 line_revolve_init,
                 {self_(), arg("line", e("Line")), star("args", e("Any")),
                  kwonly("material", material_ann).def_none(), starstar("kwargs", e("Any"))},
                 Ann::none(),
                 ":param line: the line that is to be revolved.\n"
                 ":param material: optional material.\n"})
        .property(label("line-revolve"))
        .property({"line", line_revolve_line, {self_()}, e("Line")})
        .property(todo("uuid", {self_()}, e("uuid.UUID")))
        .property(todo("height", {self_()}, Ann::float_()))
        .property(todo("surface_area", {self_()}, Ann::float_(),
                       "Total exterior area of the revolved object."))
        .property(todo("inner_volume", {self_()}, Ann::float_(),
                       "Inner volume of the revolved object; only for a line that is not "
                       "horizontal and runs in positive y-direction."))
        .property(todo("geometries", {self_()}, e("Tuple[Line, ...]"),
                       "Internal (private for the documentation)."))
        .property(todo("_trimesh_linestring", {self_()}, e("List[Tuple[float, float]]")));
    line_revolve_cls = Py_NewRef(line_revolve.finish_and_bind().ptr());
}

void bind_arc_revolve(Module& m) {
    ClassBuilder cls(m, "ArcRevolve", {m.globals()["Revolve"]},
                     "A revolved object of an Arc around the global y-axis.");
    cls.method(todo("__init__",
                    {self_(), arg("arc", e("Arc")), star("args", e("Any")),
                     kwonly("rotation_angle", Ann::float_()).def_none(),
                     kwonly("material", e("Material")).def_none(), starstar("kwargs", e("Any"))},
                    Ann::none(),
                    ":param arc: the arc that is to be revolved.\n"
                    ":param rotation_angle: angle of the revolved object by the right-hand rule, "
                    "the rotation starting in positive z-direction, in radians; a full turn (2 pi) "
                    "when not given.\n"
                    ":param material: optional material.\n"))
        .property(label("arc-revolve"))
        .property(todo("arc", {self_()}, e("Arc")))
        .property(todo("uuid", {self_()}, Ann::str()))
        .property(todo("surface_area", {self_()}, Ann::float_(), "Total exterior area."))
        .property(todo("inner_volume", {self_()}, Ann::float_(),
                       "Inner volume; only for a short arc whose start and end points lie on the "
                       "same side of its centre with respect to the y-axis and which runs "
                       "clockwise."))
        .property(todo("height", {self_()}, Ann::float_(), "Height of the body."))
        .property(todo("geometries", {self_()}, e("Tuple[Arc, ...]"),
                       "Internal (private for the documentation)."))
        .property(todo("_trimesh_linestring", {self_()}, e("List[Tuple[float, float]]")));
    cls.finish_and_bind();
}

void bind_cartesian_axes(Module& m) {
    nb::object origin = m.globals()["Point"](0, 0, 0);
    ClassBuilder cls(m, "CartesianAxes", {m.globals()["Group"]});
    cls.method(todo("__init__",
                    {self_(), arg("origin", e("Point")).def(origin),
                     arg("axis_length", Ann::float_()).def(1.0),
                     arg("axis_diameter", Ann::float_()).def(0.05)},
                    Ann::none(),
                    "A visual aid showing the positive x-axis (red), y-axis (green) and z-axis "
                    "(blue).\n\n"
                    ":param origin: coordinates of the origin.\n"
                    ":param axis_length: length of the axes.\n"
                    ":param axis_diameter: diameter of the axes.\n"));
    cls.finish_and_bind();
}

void bind_extrusions(Module& m) {
    const Ann material_ann = e("Material");
    const Ann profile = e("List[Point]");
    ClassBuilder extrusion(m, "Extrusion", {m.globals()["Group"]});
    FunctionDef material_setter =
        todo("material", {self_(), arg("material", material_ann)}, Ann::object(Py_None));
    extrusion
        .method(todo("__init__",
                     {self_(), arg("profile", profile), arg("line", e("Line")),
                      arg("profile_rotation", Ann::float_()).def(0.0),
                      kwonly("material", material_ann).def_none()},
                     Ann::none(),
                     "A body extruded from a set of points, the profile, along a Line.\n\n"
                     ":param profile: the profile in the z = 0 plane, running clockwise, its "
                     "start point repeated at its end; local coordinates with the start point of "
                     "the line as origin.\n"
                     ":param line: the line whose length gives the length (thickness) of the "
                     "extrusion.\n"
                     ":param profile_rotation: rotation of the profile about the z-axis, in "
                     "degrees.\n"
                     ":param material: optional material.\n"))
        .property({"children",
                   no_children,
                   {self_()},
                   Ann::object(Py_None),
                   "Internal (private for the documentation)."})
        .property(todo("profile", {self_()}, profile))
        .property(todo("material", {self_()}, material_ann), &material_setter)
        .property(todo("line", {self_()}, e("Line")))
        .property(todo("length", {self_()}, Ann::float_()))
        .property(todo("uuid", {self_()}, Ann::str(), "Internal (private for the documentation)."))
        .property(
            todo("geometries", {self_()}, e("Line"), "Internal (private for the documentation)."))
        .property(todo("transformation", {self_()}, e("np.ndarray"),
                       "Internal (private for the documentation)."))
        .method(todo("_generate_transformation_matrix", {self_()}, e("np.ndarray"),
                     "The extrusion is drawn in +z direction with the profile in the x-y plane; "
                     "this matrix turns it into the right direction."))
        .method(todo("_create_visualisation_elements", {self_()},
                     e("Tuple['Polygon', 'TriangleAssembly', 'Polygon']"),
                     "The elements of the extrusion with the profile in the x-y plane and the "
                     "extrusion in +z direction."))
        .property(label("extrusion"));
    extrusion.finish_and_bind();

    ClassBuilder arc_extrusion(m, "ArcExtrusion", {m.globals()["Group"]});
    arc_extrusion
        .method(todo("__init__",
                     {self_(), arg("profile", profile), arg("arc", e("Arc")),
                      arg("profile_rotation", Ann::float_()).def(0.0),
                      arg("n_segments", Ann::int_()).def(50),
                      kwonly("material", material_ann).def_none()},
                     Ann::none(),
                     "A discretised extrusion of a cross-section along an Arc.\n\n"
                     ":param profile: local coordinates: the z-axis along the arc from its start "
                     "to its end, the x-axis along the global positive z-axis, the y-axis by the "
                     "right-hand rule.\n"
                     ":param arc: the arc to extrude along.\n"
                     ":param profile_rotation: rotation of the profile about its local z-axis by "
                     "the right-hand rule, in degrees.\n"
                     ":param n_segments: number of discrete segments of the arc.\n"
                     ":param material: optional material.\n"))
        .property(label("arc-extrusion"))
        .property({"children",
                   no_children,
                   {self_()},
                   Ann::object(Py_None),
                   "Internal (private for the documentation)."})
        .method(todo(
            "_construct_segments",
            {self_(), arg("n_segments", Ann::int_()), arg("material", material_ann).def_none()},
            e("list"), "The list of `n_segments` extrusions along the arc."));
    arc_extrusion.finish_and_bind();

    ClassBuilder circular(m, "CircularExtrusion", {m.globals()["TransformableObject"]});
    circular
        .method(todo("__init__",
                     {self_(), arg("diameter", Ann::float_()), arg("line", e("Line")),
                      kwonly("shell_thickness", Ann::float_()).def_none(),
                      kwonly("material", material_ann).def_none()},
                     Ann::none(),
                     "An extrusion with a circular cross-section along a Line, for example a "
                     "circular foundation pile.\n\n"
                     ":param diameter: outer diameter of the cross-section.\n"
                     ":param line: the line to extrude along.\n"
                     ":param shell_thickness: optional; None for a solid body.\n"
                     ":param material: optional material.\n"))
        .property(todo("line", {self_()}, e("Line")))
        .property(todo("length", {self_()}, Ann::float_()))
        .property(todo("diameter", {self_()}, Ann::float_()))
        .property(todo("radius", {self_()}, Ann::float_()))
        .property(todo("shell_thickness", {self_()}, e("Optional[float]")))
        .property(todo("cross_sectional_area", {self_()}, Ann::float_()))
        .method(todo("_generate_transformation_matrix", {self_()}, Ann::object(Py_None),
                     "Builds the transformation matrix from the line of the extrusion."))
        .property(label("circular-extrusion"))
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    circular.finish_and_bind();

    ClassBuilder rectangular(m, "RectangularExtrusion", {m.globals()["Extrusion"]});
    rectangular
        .method(todo("__init__",
                     {self_(), arg("width", Ann::float_()), arg("height", Ann::float_()),
                      arg("line", e("Line")), arg("profile_rotation", Ann::float_()).def(0.0),
                      kwonly("material", material_ann).def_none()}))
        .property(label("rectangular-extrusion"))
        .property(todo("width", {self_()}, Ann::float_(), "Width of the extrusion."))
        .property(todo("height", {self_()}, Ann::float_(), "Height of the extrusion."))
        .property(todo("cross_sectional_area", {self_()}, Ann::float_(),
                       "Area of the cross-section: width times height."))
        .property(
            todo("inner_volume", {self_()}, Ann::float_(), "Inner volume of the extruded body."));
    rectangular.finish_and_bind();

    ClassBuilder beam(m, "SquareBeam", {m.globals()["RectangularExtrusion"]},
                      "A rectangular beam around the origin, its centroid at (0, 0, 0).");
    beam.method(todo("__init__",
                     {self_(), arg("length_x", Ann::float_()), arg("length_y", Ann::float_()),
                      arg("length_z", Ann::float_()), kwonly("material", material_ann).def_none()},
                     Ann::none(),
                     ":param length_x: width in x-direction.\n"
                     ":param length_y: length in y-direction.\n"
                     ":param length_z: height in z-direction.\n"
                     ":param material: optional material.\n"));
    beam.finish_and_bind();
}

void bind_convert_points_for_lathe(Module& m) {
    m.function(todo("convert_points_for_lathe", {posonly("points", e("Sequence[Point]"))},
                    e("List[dict]"),
                    "Converts points to dictionaries with the keys 'x' and 'y', holding each "
                    "point's x and y."));
}

void bind_cone_and_dome_measures(Module& m) {
    m.function(todo("volume_cone", {arg("r", Ann::float_()), arg("h", Ann::float_())},
                    Ann::float_(), "Volume of a cone with base radius `r` and height `h`."));
    m.function(todo("surface_cone_without_base", {arg("r", Ann::float_()), arg("h", Ann::float_())},
                    Ann::float_(),
                    "Exterior surface of a cone with base radius `r` and height `h`, without its "
                    "circular base."));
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

void bind_mesh_helpers(Module& m) {
    m.function(todo("add_point", {arg("unique_points", e("List[Point]")), arg("point", e("Point"))},
                    e("Tuple[List[Point], int]"),
                    "Adds a point to a list of unique points, only when it is not already in the "
                    "list."));
    m.function(todo("get_vertices_faces", {posonly("triangles", e("List[Triangle]"))},
                    e("Tuple[list, list]"), "The vertices and faces of a list of triangles."));
}

void bind_patterns(Module& m) {
    ClassBuilder pattern(m, "Pattern", {m.globals()["Group"]});
    pattern
        .method(todo("__init__",
                     {self_(), arg("base_object", e("TransformableObject")),
                      arg("duplicate_translation_list", e("List[List[float]]"))},
                     Ann::none(),
                     "A base object and duplicates of it, each translated by one vector.\n\n"
                     ":param base_object: the object to duplicate.\n"
                     ":param duplicate_translation_list: one translation vector per duplicate.\n"))
        .method(todo("_add_base_object_copy", {self_(), arg("translation_vector", e("Vector"))},
                     Ann::object(Py_None)))
        .property(label("pattern"))
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    pattern.finish_and_bind();

    ClassBuilder linear(m, "LinearPattern", {m.globals()["Pattern"]});
    linear.method(todo("__init__",
                       {self_(), arg("base_object", e("TransformableObject")),
                        arg("direction", e("List[float]")), arg("number_of_elements", Ann::int_()),
                        arg("spacing", Ann::float_())},
                       Ann::none(),
                       "A linear, evenly spaced pattern along one direction.\n\n"
                       ":param base_object: the object to duplicate.\n"
                       ":param direction: unit vector of the direction.\n"
                       ":param number_of_elements: total number of elements, the base object "
                       "included.\n"
                       ":param spacing: the spacing applied.\n"));
    linear.finish_and_bind();

    ClassBuilder bidirectional(m, "BidirectionalPattern", {m.globals()["Pattern"]});
    bidirectional.method(
        todo("__init__",
             {self_(), arg("base_object", e("TransformableObject")),
              arg("direction_1", e("List[float]")), arg("direction_2", e("List[float]")),
              arg("number_of_elements_1", Ann::int_()), arg("number_of_elements_2", Ann::int_()),
              arg("spacing_1", Ann::float_()), arg("spacing_2", Ann::float_())},
             Ann::none(),
             "A two-dimensional pattern, evenly spaced along two directions.\n\n"
             ":param base_object: the object to duplicate.\n"
             ":param direction_1: unit vector of the first direction.\n"
             ":param direction_2: unit vector of the second direction.\n"
             ":param number_of_elements_1: total number of elements along the first direction.\n"
             ":param number_of_elements_2: total number of elements along the second direction.\n"
             ":param spacing_1: spacing along the first direction.\n"
             ":param spacing_2: spacing along the second direction.\n"));
    bidirectional.finish_and_bind();
}

void bind_solids(Module& m) {
    const Ann material_ann = e("Material");
    ClassBuilder cone(m, "Cone", {m.globals()["TransformableObject"]}, "Creates a cone object.");
    cone.method(todo("__init__",
                     {self_(), arg("diameter", Ann::float_()), arg("height", Ann::float_()),
                      kwonly("origin", e("Point")).def_none(),
                      kwonly("orientation", e("Vector")).def_none(),
                      kwonly("material", material_ann).def_none()},
                     Ann::none(),
                     ":param diameter: diameter of the circular base.\n"
                     ":param height: height from base to tip.\n"
                     ":param origin: centre of the base; the point (0, 0, 0) when not given.\n"
                     ":param orientation: direction from the origin to the tip; the vector "
                     "(0, 0, 1) when not given.\n"
                     ":param material: optional material.\n"))
        .class_method(todo("from_line",
                           {cls_(), arg("diameter", Ann::float_()), arg("line", e("Line")),
                            kwonly("material", material_ann).def_none()},
                           ref("Cone"),
                           "A cone from the diameter of its base and a line whose start point is "
                           "the centre of the base and whose end point is the tip."))
        .method(todo("_create_cone", {self_()}, e("Dict[str, LineRevolve]")))
        .property(label("cone"))
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    cone.finish_and_bind();

    ClassBuilder sphere(m, "Sphere", {m.globals()["TransformableObject"]},
                        "A spherical object around a given point.\n\n"
                        "`width_segments` and `height_segments` set the smoothness of its edges, "
                        "30 each by default.");
    sphere
        .method(todo("__init__",
                     {self_(), arg("centre_point", e("Point")), arg("radius", Ann::float_()),
                      arg("width_segments", Ann::float_()).def(30.0),
                      arg("height_segments", Ann::float_()).def(30.0),
                      arg("material", material_ann).def_none()},
                     Ann::none(),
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

    nb::object full_turn =
        nb::steal(PyNumber_Multiply(nb::int_(2).ptr(), m.globals()["math"].attr("pi").ptr()));
    if (!full_turn.is_valid())
        throw nb::python_error();
    ClassBuilder torus(m, "Torus", {m.globals()["Group"]});
    FunctionDef material_setter =
        todo("material", {self_(), arg("value", material_ann)}, Ann::object(Py_None));
    torus
        .method(todo("__init__",
                     {self_(), arg("radius_cross_section", Ann::float_()),
                      arg("radius_rotation_axis", Ann::float_()),
                      arg("rotation_angle", float_unconverted()).def(full_turn),
                      kwonly("material", material_ann).def_none()},
                     Ann::none(),
                     "A torus.\n\n"
                     ":param radius_cross_section: radius of the cross-section.\n"
                     ":param radius_rotation_axis: distance from the central axis to the centre "
                     "of the cross-section.\n"
                     ":param rotation_angle: how large a section of the torus is made; 2 pi for a "
                     "complete torus.\n"
                     ":param material: optional material.\n"))
        .method(todo("_construct_torus", {self_()}, e("List[ArcRevolve]")))
        .property({"children",
                   no_children,
                   {self_()},
                   Ann::object(Py_None),
                   "Internal (private for the documentation)."})
        .property(todo("inner_volume", {self_()}, Ann::float_()))
        .property(todo("material", {self_()}, material_ann), &material_setter)
        .property(label("torus"));
    torus.finish_and_bind();

    ClassBuilder assembly(m, "TriangleAssembly", {m.globals()["TransformableObject"]});
    assembly
        .method(todo("__init__",
                     {self_(), arg("triangles", e("List[Triangle]")),
                      kwonly("material", material_ann).def_none(),
                      kwonly("skip_duplicate_vertices_check", Ann::bool_()).def(false)},
                     Ann::none(),
                     "The fundamental visualisation geometry, built up from triangles.\n\n"
                     "The right-hand rule on each triangle's circumference determines the "
                     "direction of its surface.\n\n"
                     ":param triangles: the triangles.\n"
                     ":param material: optional material.\n"
                     ":param skip_duplicate_vertices_check: True to keep duplicate vertices when "
                     "the triangles are serialised, which may improve performance.\n"))
        .method(todo("_get_vertices_and_faces", {self_()},
                     e("Tuple[List[List[float]], List[List[int]]]"),
                     "The vertices and faces of the triangles."))
        .property(label("assembly"))
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    assembly.finish_and_bind();
}

void bind_meshes(Module& m) {
    const Ann material_ann = e("Material");
    const Ann text = e("TextIO");
    ClassBuilder mesh(m, "_Mesh", {m.globals()["TransformableObject"]});
    mesh.method(todo("__init__",
                     {self_(), arg("vertices", e("List[List[float]]")),
                      arg("faces", e("List[List[int]]")), arg("material", material_ann).def_none()},
                     Ann::none(),
                     "Fundamental visualisation geometry made from a list of vertices and a list "
                     "of faces.\n"))
        .class_method(todo("from_obj",
                           {cls_(), arg("file", text), arg("material", material_ann).def_none()},
                           ref("_Mesh"),
                           "Reads an OBJ file, given as a text stream, into one mesh of all its "
                           "vertices and faces; groups in the file are not taken into account "
                           "(_MeshAssembly keeps them apart).\n\n"
                           ":param material: the material given to the mesh.\n"))
        .property(label("mesh"))
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    mesh.finish_and_bind();

    m.function(todo("_parse_vertices_and_faces_from_obj", {posonly("file", text)},
                    e("Tuple[list, list]"),
                    "All vertices and faces of an OBJ file in one list each, the groups of the "
                    "file left out of account."));

    ClassBuilder assembly(m, "_MeshAssembly", {m.globals()["Group"]});
    assembly
        .method(todo("__init__", {self_(), arg("meshes", e("List[_Mesh]"))}, Ann::none(),
                     "A group of mesh objects.\n"))
        .class_method(todo("from_obj",
                           {cls_(), arg("file", text), arg("material_library", text).def_none(),
                            arg("default_material", material_ann).def_none()},
                           ref("_MeshAssembly"),
                           "Reads an OBJ file and makes one _Mesh per group defined in it, each "
                           "added as a child of the assembly.\n\n"
                           ":param material_library: the matching material library (MTL file).\n"
                           ":param default_material: the material of a mesh for which the library "
                           "holds none.\n"));
    assembly.finish_and_bind();

    m.function(todo("_parse_vertices_and_grouped_faces_from_obj", {posonly("file", text)},
                    e("Tuple[List[List[float]], List[Tuple[List[List[int]], Optional[str]]]]"),
                    "The vertices of an OBJ file and its faces as separate entries per group, "
                    "each entry pairing the group's faces with an optional text."));
    m.function(todo("_parse_obj_material_library", {posonly("file", text)}, Ann::dict(),
                    "The material library of an OBJ file (the MTL file): the material names as "
                    "keys and their properties as values."));
}

} // namespace tarnel::geometry
