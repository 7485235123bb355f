// Declarations of the polygons: signatures, defaults and documentation; their behaviour is a
// later part of the module.
#include "geometry.h"

namespace tarnel::geometry {

// The extrusion constructor calls this with its whole profile, the repeated end point included, as
// the one positional argument, and tests the answer for truth. A false answer leads to a logged
// warning there and not to an error, so the parameter can be renamed without touching that caller,
// but the meaning of True cannot be turned round.
void bind_circumference_is_clockwise(Module& m) {
    m.function(todo("circumference_is_clockwise",
                    {posonly("circumference", Ann::expr("List[Point]"))}, Ann::bool_(),
                    "The direction of a circumference in the x-y plane: True if clockwise, False "
                    "if counter-clockwise."));
}

// The base class is read from the module's globals, so TransformableObject must have been bound
// before this runs. The caps of an extrusion are Polygon objects, which makes the constructor's
// keywords and the inherited behaviour part of what extrusions.cpp relies on.
void bind_polygon(Module& m) {
    // The point types are given as annotation text and shared by the declarations below, so a
    // change here alters the signatures of the constructor, the static helpers and the
    // ear-clipping method together.
    const Ann points = Ann::expr("List[Point]");
    const Ann point = Ann::expr("Point");
    // The extrusion code calls translate on a finished polygon to lift its end cap. No such method
    // is declared below, so it has to come from the base class.
    ClassBuilder cls(m, "Polygon", {m.globals()["TransformableObject"]});
    // extrusion_elements passes the points by position and surface_orientation and material by
    // keyword, so those two names must stay as they are. It passes True for the orientation: by
    // the left-hand rule a clockwise circumference then faces +z and a reversed one -z, which
    // turns both caps of a prism outwards. The points arrive there without the repeated end point,
    // as the text below asks: a rectangle comes as four points, not five.
    cls.method(todo("__init__",
                    {self_(), arg("points", points),
                     kwonly("surface_orientation", Ann::bool_()).def(false),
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
                    "the triangles are serialised, which can save time.\n"))
        .method(todo("_verify", {self_()}, Ann::returns_none()))
        .static_method(todo("_is_simple", {posonly("points", points)}, Ann::bool_(),
                            "Whether the polygon is simple: no two of its lines intersect. Every "
                            "pair of lines is compared, which is accepted for the small polygons "
                            "in use."))
        .method(todo("has_clockwise_circumference", {self_()}, Ann::bool_(),
                     "True if the input points run clockwise, False if counter-clockwise."))
        .property(todo("cross_sectional_area", {self_()}, Ann::float_()))
        .property(todo("centroid", {self_()}, Ann::expr("Tuple[float, float]"), "Centroid (X, Y)."))
        .property(todo("moment_of_inertia", {self_()}, Ann::expr("Tuple[float, float]"),
                       "Moments of inertia (Ix, Iy) in the x-y plane."))
        .method(todo("extrude",
                     {self_(), arg("line", Ann::expr("Line")),
                      kwonly("profile_rotation", Ann::float_()).def(0.0),
                      kwonly("material", Ann::expr("Material")).def_none()},
                     Ann::expr("Extrusion"),
                     "Extrudes the polygon in the direction of the line, whose length gives the "
                     "thickness; the polygon must be defined clockwise.\n\n"
                     ":param profile_rotation: rotation of the profile about the z-axis, in "
                     "degrees.\n"
                     ":param material: optional material.\n"))
        .static_method(todo("_convex_angle_when_ccw",
                            {arg("p1", point), arg("p2", point), arg("p3", point)}, Ann::bool_(),
                            "Whether the angle formed by the three points, which lie on a "
                            "counter-clockwise circumference, is convex."))
        .static_method(todo("_on_triangle",
                            {arg("p1", point), arg("p2", point), arg("p3", point), arg("p", point)},
                            Ann::bool_(),
                            "Whether `p` lies on one of the edges of the triangle formed by "
                            "`p1`, `p2` and `p3`."))
        .static_method(todo("_in_triangle",
                            {arg("p1", point), arg("p2", point), arg("p3", point), arg("p", point)},
                            Ann::bool_(),
                            "The barycentric coefficients of `p`, with a small tolerance against "
                            "a vanishing denominator."))
        .method(todo("_get_ear", {self_(), arg("circumference", points)},
                     Ann::expr("Tuple[Triangle, list]"),
                     "Cuts one triangle (the ear) off the circumference, which must run "
                     "counter-clockwise and not be closed, and gives it with the circumference "
                     "that remains."))
        .method(todo("_triangulate_by_earclipping", {self_()}, Ann::expr("List[Triangle]"),
                     "Splits the simple polygon into triangles by ear clipping."))
        .method(todo("_triangle_vertices_and_faces", {self_()},
                     Ann::expr("Tuple[List[List[float]], List[List[int]]]"),
                     "The vertices and faces of all triangles after triangulation, the faces in "
                     "clockwise orientation."))
        .method(
            todo("_triangles", {self_()}, Ann::expr("List[Triangle]"), "The triangles as objects."))
        .method(todo("_check_duplicate_points", {self_()}, Ann::returns_none()))
        .property(label("polygon"))
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    // The declarations above form one chained expression on the builder, and this call closes the
    // class, so new members belong in the chain before it.
    cls.finish_and_bind();
}

} // namespace tarnel::geometry
