// Declarations of the solids, patterns and meshes: signatures, defaults and documentation; their
// behaviour is a later part of the module.
#include "geometry.h"

namespace tarnel::geometry {

void bind_cartesian_axes(Module& m) {
    ClassBuilder cls(m, "CartesianAxes", {m.globals()["Group"]});
    cls.method(todo("__init__",
                    {self_(), arg("origin", Ann::expr("Point")).def_expr("Point(0, 0, 0)"),
                     arg("axis_length", Ann::float_()).def(1.0),
                     arg("axis_diameter", Ann::float_()).def(0.05)},
                    Ann::unannotated(),
                    "A visual aid showing the positive x-axis (red), y-axis (green) and z-axis "
                    "(blue).\n\n"
                    ":param origin: coordinates of the origin.\n"
                    ":param axis_length: length of the axes.\n"
                    ":param axis_diameter: diameter of the axes.\n"));
    cls.finish_and_bind();
}

void bind_extrusions(Module& m) {
    const Ann material_ann = Ann::expr("Material");
    const Ann profile = Ann::expr("List[Point]");
    ClassBuilder extrusion(m, "Extrusion", {m.globals()["Group"]});
    FunctionDef material_setter =
        todo("material", {self_(), arg("material", material_ann)}, Ann::returns_none());
    extrusion
        .method(todo("__init__",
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
                     ":param material: optional material.\n"))
        .property({"children",
                   no_children,
                   {self_()},
                   Ann::returns_none(),
                   "Internal (private for the documentation)."})
        .property(todo("profile", {self_()}, profile))
        .property(todo("material", {self_()}, material_ann), &material_setter)
        .property(todo("line", {self_()}, Ann::expr("Line")))
        .property(todo("length", {self_()}, Ann::float_()))
        .property(todo("uuid", {self_()}, Ann::str(), "Internal (private for the documentation)."))
        .property(todo("geometries", {self_()}, Ann::expr("Line"),
                       "Internal (private for the documentation)."))
        .property(todo("transformation", {self_()}, Ann::expr("np.ndarray"),
                       "Internal (private for the documentation)."))
        .method(todo("_generate_transformation_matrix", {self_()}, Ann::expr("np.ndarray"),
                     "The extrusion is drawn in +z direction with the profile in the x-y plane; "
                     "this matrix turns it into the right direction."))
        .method(todo("_create_visualisation_elements", {self_()},
                     Ann::expr("Tuple['Polygon', 'TriangleAssembly', 'Polygon']"),
                     "The elements of the extrusion with the profile in the x-y plane and the "
                     "extrusion in +z direction."))
        .property(label("extrusion"));
    extrusion.finish_and_bind();

    ClassBuilder arc_extrusion(m, "ArcExtrusion", {m.globals()["Group"]});
    arc_extrusion
        .method(todo("__init__",
                     {self_(), arg("profile", profile), arg("arc", Ann::expr("Arc")),
                      arg("profile_rotation", Ann::float_()).def(0.0),
                      arg("n_segments", Ann::int_()).def(50),
                      kwonly("material", material_ann).def_none()},
                     Ann::unannotated(),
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
                   Ann::returns_none(),
                   "Internal (private for the documentation)."})
        .method(todo(
            "_construct_segments",
            {self_(), arg("n_segments", Ann::int_()), arg("material", material_ann).def_none()},
            Ann::expr("list"), "The list of `n_segments` extrusions along the arc."));
    arc_extrusion.finish_and_bind();

    ClassBuilder circular(m, "CircularExtrusion", {m.globals()["TransformableObject"]});
    circular
        .method(todo("__init__",
                     {self_(), arg("diameter", Ann::float_()), arg("line", Ann::expr("Line")),
                      kwonly("shell_thickness", Ann::float_()).def_none(),
                      kwonly("material", material_ann).def_none()},
                     Ann::unannotated(),
                     "An extrusion with a circular cross-section along a Line, for example a "
                     "circular foundation pile.\n\n"
                     ":param diameter: outer diameter of the cross-section.\n"
                     ":param line: the line to extrude along.\n"
                     ":param shell_thickness: optional; None for a solid body.\n"
                     ":param material: optional material.\n"))
        .property(todo("line", {self_()}, Ann::expr("Line")))
        .property(todo("length", {self_()}, Ann::float_()))
        .property(todo("diameter", {self_()}, Ann::float_()))
        .property(todo("radius", {self_()}, Ann::float_()))
        .property(todo("shell_thickness", {self_()}, Ann::expr("Optional[float]")))
        .property(todo("cross_sectional_area", {self_()}, Ann::float_()))
        .method(todo("_generate_transformation_matrix", {self_()}, Ann::returns_none(),
                     "Builds the transformation matrix from the line of the extrusion."))
        .property(label("circular-extrusion"))
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    circular.finish_and_bind();

    ClassBuilder rectangular(m, "RectangularExtrusion", {m.globals()["Extrusion"]});
    rectangular
        .method(todo("__init__", {self_(), arg("width", Ann::float_()),
                                  arg("height", Ann::float_()), arg("line", Ann::expr("Line")),
                                  arg("profile_rotation", Ann::float_()).def(0.0),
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
                     Ann::unannotated(),
                     ":param length_x: width in x-direction.\n"
                     ":param length_y: length in y-direction.\n"
                     ":param length_z: height in z-direction.\n"
                     ":param material: optional material.\n"));
    beam.finish_and_bind();
}

void bind_patterns(Module& m) {
    ClassBuilder pattern(m, "Pattern", {m.globals()["Group"]});
    pattern
        .method(todo("__init__",
                     {self_(), arg("base_object", Ann::expr("TransformableObject")),
                      arg("duplicate_translation_list", Ann::expr("List[List[float]]"))},
                     Ann::unannotated(),
                     "A base object and duplicates of it, each translated by one vector.\n\n"
                     ":param base_object: the object to duplicate.\n"
                     ":param duplicate_translation_list: one translation vector per duplicate.\n"))
        .method(todo("_add_base_object_copy",
                     {self_(), arg("translation_vector", Ann::expr("Vector"))},
                     Ann::returns_none()))
        .property(label("pattern"))
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    pattern.finish_and_bind();

    ClassBuilder linear(m, "LinearPattern", {m.globals()["Pattern"]});
    linear.method(todo("__init__",
                       {self_(), arg("base_object", Ann::expr("TransformableObject")),
                        arg("direction", Ann::expr("List[float]")),
                        arg("number_of_elements", Ann::int_()), arg("spacing", Ann::float_())},
                       Ann::unannotated(),
                       "A linear, evenly spaced pattern along one direction.\n\n"
                       ":param base_object: the object to duplicate.\n"
                       ":param direction: unit vector of the direction.\n"
                       ":param number_of_elements: total number of elements, the base object "
                       "included.\n"
                       ":param spacing: the spacing applied.\n"));
    linear.finish_and_bind();

    ClassBuilder bidirectional(m, "BidirectionalPattern", {m.globals()["Pattern"]});
    bidirectional.method(todo(
        "__init__",
        {self_(), arg("base_object", Ann::expr("TransformableObject")),
         arg("direction_1", Ann::expr("List[float]")), arg("direction_2", Ann::expr("List[float]")),
         arg("number_of_elements_1", Ann::int_()), arg("number_of_elements_2", Ann::int_()),
         arg("spacing_1", Ann::float_()), arg("spacing_2", Ann::float_())},
        Ann::unannotated(),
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

void bind_meshes(Module& m) {
    const Ann material_ann = Ann::expr("Material");
    const Ann text = Ann::expr("TextIO");
    ClassBuilder mesh(m, "_Mesh", {m.globals()["TransformableObject"]});
    mesh.method(todo("__init__",
                     {self_(), arg("vertices", Ann::expr("List[List[float]]")),
                      arg("faces", Ann::expr("List[List[int]]")),
                      arg("material", material_ann).def_none()},
                     Ann::unannotated(),
                     "Fundamental visualisation geometry made from a list of vertices and a list "
                     "of faces.\n"))
        .class_method(todo("from_obj",
                           {cls_(), arg("file", text), arg("material", material_ann).def_none()},
                           Ann::text_ref("_Mesh"),
                           "Reads an OBJ file, given as a text stream, into one mesh of all its "
                           "vertices and faces; groups in the file are not taken into account "
                           "(_MeshAssembly keeps them apart).\n\n"
                           ":param material: the material given to the mesh.\n"))
        .property(label("mesh"))
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    mesh.finish_and_bind();

    m.function(todo("_parse_vertices_and_faces_from_obj", {posonly("file", text)},
                    Ann::expr("Tuple[list, list]"),
                    "All vertices and faces of an OBJ file in one list each, the groups of the "
                    "file left out of account."));

    ClassBuilder assembly(m, "_MeshAssembly", {m.globals()["Group"]});
    assembly
        .method(todo("__init__", {self_(), arg("meshes", Ann::expr("List[_Mesh]"))},
                     Ann::unannotated(), "A group of mesh objects.\n"))
        .class_method(todo("from_obj",
                           {cls_(), arg("file", text), arg("material_library", text).def_none(),
                            arg("default_material", material_ann).def_none()},
                           Ann::text_ref("_MeshAssembly"),
                           "Reads an OBJ file and makes one _Mesh per group defined in it, each "
                           "added as a child of the assembly.\n\n"
                           ":param material_library: the matching material library (MTL file).\n"
                           ":param default_material: the material of a mesh for which the library "
                           "holds none.\n"));
    assembly.finish_and_bind();

    m.function(
        todo("_parse_vertices_and_grouped_faces_from_obj", {posonly("file", text)},
             Ann::expr("Tuple[List[List[float]], List[Tuple[List[List[int]], Optional[str]]]]"),
             "The vertices of an OBJ file and its faces as separate entries per group, "
             "each entry pairing the group's faces with an optional text."));
    m.function(todo("_parse_obj_material_library", {posonly("file", text)}, Ann::dict(),
                    "The material library of an OBJ file (the MTL file): the material names as "
                    "keys and their properties as values."));
}

} // namespace tarnel::geometry
