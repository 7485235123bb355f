// Declarations of the polylines and polygons: signatures, defaults and documentation; their
// behaviour is a later part of the module.
#include "geometry.h"

namespace tarnel::geometry {

void bind_circumference_is_clockwise(Module& m) {
    m.function(todo("circumference_is_clockwise",
                    {posonly("circumference", Ann::expr("List[Point]"))}, Ann::bool_(),
                    "The direction of a circumference in the x-y plane: True if clockwise, False "
                    "if counter-clockwise."));
}

void bind_polygon(Module& m) {
    const Ann points = Ann::expr("List[Point]");
    const Ann point = Ann::expr("Point");
    ClassBuilder cls(m, "Polygon", {m.globals()["TransformableObject"]});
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
    cls.finish_and_bind();
}

void bind_polyline(Module& m) {
    const Ann self_ann = Ann::text_ref("Polyline");
    const Ann coordinate = Ann::expr("Optional[float]");
    const Ann point = Ann::expr("Point");
    ClassBuilder cls(m, "Polyline", {m.globals()["TransformableObject"]});
    cls.method(todo("__init__",
                    {self_(), arg("points", Ann::expr("List[Point]")),
                     kwonly("color", Ann::expr("Color")).def_expr("Color.black()")},
                    Ann::unannotated(),
                    "A polyline made of straight line segments.\n\n"
                    "It is immutable: every operation that changes a polyline returns a changed "
                    "copy. The points may contain duplicates; the `lines` of the polyline leave "
                    "out the zero-length segments between them.\n\n"
                    ":param points: the points of the polyline.\n"
                    ":param color: visualisation colour.\n"))
        .property(label("polyline"))
        .property(todo("points", {self_()}, Ann::expr("List[Point]")))
        .class_method(
            todo("_deserialize", {cls_(), arg("points", Ann::expr("List[dict]"))}, self_ann))
        .class_method(todo("from_lines", {cls_(), arg("lines", Ann::expr("Sequence[Line]"))},
                           self_ann,
                           "A polyline from lines; the end of each line must coincide with the "
                           "start of the next."))
        .method(todo("is_equal_to", {self_(), arg("other", self_ann)}, Ann::bool_(),
                     "Whether all points of this polyline coincide with those of the other."))
        .property(todo("start_point", {self_()}, point, "The first point."))
        .property(todo("end_point", {self_()}, point, "The last point."))
        .property(todo("lines", {self_()}, Ann::expr("List[Line]"),
                       "The lines connecting the points, skipping those between coincident "
                       "points."))
        .property(todo("x_min", {self_()}, coordinate, "The lowest x-coordinate present."))
        .property(todo("x_max", {self_()}, coordinate, "The highest x-coordinate present."))
        .property(todo("y_min", {self_()}, coordinate, "The lowest y-coordinate present."))
        .property(todo("y_max", {self_()}, coordinate, "The highest y-coordinate present."))
        .property(todo("z_min", {self_()}, coordinate, "The lowest z-coordinate present."))
        .property(todo("z_max", {self_()}, coordinate, "The highest z-coordinate present."))
        .method(todo("get_reversed_polyline", {self_()}, self_ann))
        .method(todo("serialize", {self_()}, Ann::expr("List[dict]"),
                     "One mapping of the x- and y-coordinate per point, ready for JSON."))
        .method(todo("filter_duplicate_points", {self_()}, self_ann,
                     "A new polyline without the second of two coinciding consecutive points."))
        .method(todo("is_monotonic_ascending_x", {self_(), arg("strict", Ann::bool_()).def(true)},
                     Ann::bool_(),
                     ":param strict: False to accept equal x-coordinates of neighbouring "
                     "points.\n"))
        .method(todo("is_monotonic_ascending_y", {self_(), arg("strict", Ann::bool_()).def(true)},
                     Ann::bool_(),
                     ":param strict: False to accept equal y-coordinates of neighbouring "
                     "points.\n"))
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
        .method(todo("_to_trimesh", {self_()}, trimesh_geometry()));
    cls.finish_and_bind();
}

} // namespace tarnel::geometry
