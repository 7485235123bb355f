// Shared by the class families of tarnel.geometry: interned names, the slots of the module's own
// objects in its state, and reading points and segments.
#pragma once

#include "binding/binding.h"
#include "kernels.h"

#include <initializer_list>

namespace tarnel::binding::record {
struct RecordTable;
}

namespace tarnel::geometry {

using namespace tarnel::binding;
using kernels::Fault;
using kernels::Seg;
using kernels::Tol;
using kernels::Vec3;

namespace names {
inline Name x{"x"}, y{"y"}, z{"z"}, _x{"_x"}, _y{"_y"}, _z{"_z"};
inline Name transformation{"_transformation"}, orig_start{"_orig_start_point"},
    orig_end{"_orig_end_point"}, color{"color"}, start_point{"start_point"}, end_point{"end_point"},
    vertical{"vertical"}, horizontal{"horizontal"}, line_params{"get_line_function_parameters"},
    direction{"direction"}, normalize{"normalize"}, magnitude{"magnitude"},
    squared_magnitude{"squared_magnitude"}, coordinates{"coordinates"}, vector_to{"vector_to"},
    dot{"dot"}, mirror{"mirror"}, project_point{"project_point"},
    check_sign_x{"_check_overlap_sign_x"}, check_sign_y{"_check_overlap_sign_y"}, name{"_name"},
    to_trimesh{"_to_trimesh"}, children{"_children"}, uuid_attr{"_uuid"}, init{"__init__"},
    mul{"__mul__"}, duplicate{"duplicate"}, add_geometry_to_scene{"add_geometry_to_scene"},
    qualname{"__qualname__"}, dunder_name{"__name__"}, material{"material"}, uuid1{"uuid1"},
    array{"array"};
// Module-level names.
inline Name np{"np"}, math{"math"}, uuid{"uuid"}, copy{"copy"}, trimesh{"trimesh"}, tee{"tee"},
    Color{"Color"}, File{"File"}, rtol{"ISCLOSE_RTOL"}, atol{"ISCLOSE_ATOL"},
    trimesh_logger{"trimesh_logger"}, GLTF{"_GLTF"},
    cartesian_to_spherical{"cartesian_to_spherical"}, points_are_coplanar{"points_are_coplanar"};
// The class families' own attributes, methods, keywords and functions.
inline Name orig_centre{"_orig_centre_point"}, short_arc_attr{"_short_arc"},
    n_segments_attr{"_n_segments"}, centre_point{"centre_point"}, short_arc{"short_arc"},
    n_segments{"n_segments"}, theta1_theta2{"theta1_theta2"}, angle{"angle"}, radius_name{"radius"},
    discretize_name{"discretize"}, get_local_coordinates{"get_local_coordinates"},
    local_origin{"local_origin"}, spherical{"spherical"}, tile{"tile"},
    spherical_to_cartesian{"spherical_to_cartesian"}, rotation_angle{"rotation_angle"}, Arc{"Arc"},
    ArcRevolve{"ArcRevolve"};
inline Name load_path{"load_path"}, colors{"colors"};
inline Name sqrt_name{"sqrt"}, atan2_name{"atan2"}, acos_name{"acos"}, sin_name{"sin"},
    cos_name{"cos"}, dtype{"dtype"}, float_name{"float"}, warnings_name{"warnings"}, warn{"warn"},
    converter_name{"RDWGSConverter"}, x0{"X0"}, y0{"Y0"}, phi0{"phi0"}, lam0{"lam0"};
inline Name profile_attr{"_profile"}, line_attr{"_line"}, rotation_attr{"_profile_rotation"},
    material_attr{"_material"}, _width{"_width"}, _height{"_height"}, diameter_attr{"_diameter"},
    shell_attr{"_shell_thickness"}, arc_attr{"_arc"}, length_name{"length"},
    cross_sectional_area{"cross_sectional_area"}, line_name{"line"}, logger_name{"logger"},
    warning_name{"warning"}, placement_name{"_generate_transformation_matrix"},
    elements_name{"_create_visualisation_elements"}, segments_name{"_construct_segments"},
    translate_name{"translate"}, surface_orientation_kw{"surface_orientation"},
    profile_rotation_kw{"profile_rotation"}, height_kw{"height"}, transform_kw{"transform"},
    visual_name{"visual"}, geometry_name{"geometry"}, align_vectors{"align_vectors"},
    creation{"creation"}, annulus{"annulus"}, extrusion_name{"Extrusion"}, range_name{"range"};
inline Name lat{"lat"}, lon{"lon"}, points_attr{"_points"}, points_name{"points"},
    to_wgs{"from_rd_to_wgs"}, to_rd{"from_wgs_to_rd"}, geo_point{"GeoPoint"},
    geo_polyline{"GeoPolyline"}, geo_polygon{"GeoPolygon"};
inline Name Scene{"Scene"}, base_frame{"base_frame"}, uuid4{"uuid4"}, hex{"hex"}, graph{"graph"},
    update{"update"}, from_edgelist{"from_edgelist"}, to_edgelist{"to_edgelist"},
    frame_to{"frame_to"}, matrix{"matrix"}, metadata{"metadata"}, add_geometry{"add_geometry"},
    node_name{"node_name"}, geom_name{"geom_name"}, name_kw{"name"}, exchange{"exchange"},
    gltf{"gltf"}, export_glb{"export_glb"}, disabled{"disabled"}, open_binary{"open_binary"},
    write{"write"}, func{"__func__"};
inline Name nan_name{"nan"};
inline Name zip_name{"zip"};
inline Name density{"density"}, price{"price"}, roughness{"roughness"}, metalness{"metalness"},
    opacity{"opacity"}, rgb{"rgb"}, PBRMaterial{"PBRMaterial"}, TextureVisuals{"TextureVisuals"},
    metallicFactor{"metallicFactor"}, roughnessFactor{"roughnessFactor"}, alphaMode{"alphaMode"},
    alphaCutoff{"alphaCutoff"}, baseColorFactor{"baseColorFactor"};
inline Name diag{"diag"}, outer{"outer"}, asarray{"asarray"}, sum{"sum"}, atleast_1d{"atleast_1d"},
    expand_dims{"expand_dims"}, float64{"float64"}, linalg{"linalg"}, matrix_rank{"matrix_rank"},
    ndim{"ndim"}, deepcopy{"deepcopy"};
inline Name vertices_attr{"_vertices"}, faces_attr{"_faces"}, vertices_kw{"vertices"},
    faces_kw{"faces"}, meshes_kw{"meshes"}, objects_kw{"objects"},
    flat_parser{"_parse_vertices_and_faces_from_obj"},
    grouped_parser{"_parse_vertices_and_grouped_faces_from_obj"},
    library_parser{"_parse_obj_material_library"}, kd{"Kd"}, readlines_name{"readlines"};
inline Name base_object{"base_object"}, add_copy{"_add_base_object_copy"}, add_name{"add"},
    clear{"clear"};
inline Name surface_orientation{"_surface_orientation"},
    skip_check{"_skip_duplicate_vertices_check"}, verify_name{"_verify"},
    check_duplicates_name{"_check_duplicate_points"}, is_simple_name{"_is_simple"},
    has_clockwise_name{"has_clockwise_circumference"}, triangles_name{"_triangles"},
    earclipping_name{"_triangulate_by_earclipping"}, get_ear_name{"_get_ear"},
    convex_name{"_convex_angle_when_ccw"}, in_triangle_name{"_in_triangle"},
    on_triangle_name{"_on_triangle"}, mesh_lists_name{"_triangle_vertices_and_faces"},
    assembly_lists_name{"_get_vertices_and_faces"}, collinear_name{"collinear"}, area{"area"},
    centroid_name{"centroid"}, moment_name{"moment_of_inertia"},
    skip_keyword{"skip_duplicate_vertices_check"};
inline Name orig_points{"_orig_points"}, current_next{"_current_next"};
inline Name lines_name{"lines"}, point_on_polyline_name{"point_is_on_polyline"},
    split_name{"split"}, find_overlaps_name{"find_overlaps"},
    reversed_name{"get_reversed_polyline"}, concatenate_name{"_concatenate"},
    equal_to_name{"is_equal_to"}, find_overlap_name{"find_overlap"},
    with_x_name{"intersections_with_x_location"}, with_polyline_name{"intersections_with_polyline"},
    between_name{"get_polyline_between"}, combine_name{"combine_with"},
    envelope_name{"_find_lowest_or_highest_profile"}, monotonic_x_name{"is_monotonic_ascending_x"},
    strict_name{"strict"}, inclusive_name{"inclusive"}, x_min_name{"x_min"}, x_max_name{"x_max"},
    sorted_name{"sorted"}, key_name{"key"}, getitem_name{"__getitem__"};
inline Name thickness{"_thickness"}, _rotation_angle{"_rotation_angle"}, pi{"pi"},
    surface_area{"surface_area"}, linestring{"_trimesh_linestring"}, revolve_name{"revolve"},
    sections_kw{"sections"}, process_kw{"process"}, dome{"surface_area_dome"},
    length_vector{"length_vector"};
inline Name width_segments{"width_segments"}, height_segments{"height_segments"}, rotate{"rotate"},
    uv_sphere{"uv_sphere"}, origin_attr{"_origin"}, orientation_attr{"_orientation"},
    cross{"cross"}, arccos{"arccos"}, clip{"clip"}, create_cone{"_create_cone"},
    origin_kw{"origin"}, orientation_kw{"orientation"}, radius_cross{"_radius_cross_section"},
    radius_axis{"_radius_rotation_axis"}, construct_torus{"_construct_torus"}, items{"items"};
inline Name extend_name{"extend"}, append_name{"append"};
inline Name profile_name{"profile"};
inline Name trimesh_cls{"Trimesh"};
} // namespace names

// The slots of the module state. The named ones hold the module's own classes and functions: a
// fast path runs only while the module name still holds the object the module bound, otherwise
// the call goes through whatever is bound now. The classes are also what `super()` starts from
// in their own methods, as a class body's `__class__` is.
enum class Own : int {
    Vector,
    Point,
    Line,
    TransformableObject,
    Material,
    Group,
    Revolve,
    LineRevolve,
    Arc,
    translation_matrix,
    scaling_matrix,
    rotation_matrix,
    reflection_matrix,
    unit_vector,
    find_overlap,
    get_line_function_parameters,
    line_is_vertical,
    line_is_horizontal,
    between_bounds,
    extended_line_with_x,
    extended_line_with_y,
    extended_lines,
    bounded_line_extended_line,
    Triangle,
    cartesian_to_spherical,
    spherical_to_cartesian,
    Polyline,
    Polygon,
    TriangleAssembly,
    circumference_is_clockwise,
    point_is_on_bounded_line,
    bounded_lines,
    current_next,
    ArcRevolve,
    surface_area_dome,
    Sphere,
    Cone,
    Torus,
    Extrusion,
    RectangularExtrusion,
    SquareBeam,
    CircularExtrusion,
    CartesianAxes,
    Pattern,
    Mesh,
    MeshAssembly,
    ArcExtrusion,
    LinearPattern,
    BidirectionalPattern,
    // Private: TransformableObject.__init__ as the class was made, which no module name binds.
    transformable_init,
    // Private: _GLTF.add_geometry_to_scene as the class was made.
    gltf_add_geometry,
    // Private: io.IOBase.readlines, which reads a stream's lines by iterating it.
    iobase_readlines,
};

// What the module name of a named slot holds now.
nb::object lookup(Call& c, Own which);

// Binds a class built by `cls` and keeps it as the own object of `which`; returns it.
nb::object finish(ClassBuilder& cls, Own which);
// Makes and binds the class of a record table and keeps it as the own object of `which`.
nb::object finish(Module& m, const record::RecordTable& table, Own which);
// Creates and binds a module function and keeps it as the own object of `which`.
nb::object function(Module& m, const FunctionDef& def, Own which);

// Raises the interpreter's exception for a kernel fault.
[[noreturn]] void raise_fault(Fault fault);
inline void check(Fault fault) {
    if (fault != Fault::None)
        raise_fault(fault);
}

// ISCLOSE_RTOL and ISCLOSE_ATOL as the closeness tests read them when they run.
Tol tolerances(Call& c);
// The same for a fast path: false unless both are non-negative real numbers.
bool fast_tolerances(Call& c, Tol& tol);

// A Point or Vector of the module, whatever the name holds now, from three doubles.
nb::object new_point(Call& c, double x, double y, double z = 0.0);
nb::object new_vector(Call& c, const Vec3& v);

// The coordinates of an instance of the module's own Point holding floats.
bool read_point(Call& c, nb::handle p, Vec3& out);
// read_point for every item of the exact list or tuple `seq`, into out[0], out[1], ...
bool read_points(Call& c, PyObject* seq, Vec3* out);
// What p.x, p.y and p.z give (borrowed) for an instance of the module's own Point whose class
// keeps them as the stored properties of _x, _y and _z, read from the instance; false where the
// lookup must run.
bool stored_coordinates(Call& c, nb::handle p, PyObject* out[3]);
// p.x, p.y and p.z, the first `count` of them, in that order.
void point_coordinates(Call& c, nb::handle p, nb::object* out, int count = 3);
// The placed end points of an instance of the module's own Line.
bool read_seg(Call& c, nb::handle line, Seg& out);
// The stored points `stored` (at most three) of an instance of the module's own class `cls`,
// placed by its transformation, in order.
bool read_placed(Call& c, nb::handle obj, Own cls, std::initializer_list<Name*> stored, Vec3* out);
// The stored point `stored` of a placeable object, placed by its transformation, as a new Point.
nb::object placed_point(Call& c, nb::handle self, Name& stored);
// A flag as a fast path can use it: exactly True or False.
inline bool plain_bool(nb::handle obj, bool& out) {
    if (obj.ptr() != Py_True && obj.ptr() != Py_False)
        return false;
    out = obj.ptr() == Py_True;
    return true;
}
// Three numbers from a tuple or list holding exactly floats or ints.
bool read_numbers(nb::handle seq, double* out, Py_ssize_t n);

// line.<point>.<axis>, e.g. line.start_point.x
inline nb::object coordinate(nb::handle line, Name& point, Name& axis) {
    return getattr(getattr(line, point), axis);
}

// The `children` property of the groups that keep their parts in _children but do not offer them:
// AttributeError "'<class name>' has no attribute 'children'".
nb::object no_children(Call& c);

// A generator-like iterator: reads the attributes when the first item is requested.
nb::object attr_iterator(nb::handle obj, std::initializer_list<Name*> attrs);

// The value classes' indexing and iteration over their public x, y and z (their table rows are
// in value_rows.h).
nb::object xyz_item(Call& c);
nb::object xyz_iter(Call& c);

// The value classes' equality: NotImplemented for an object that is not an instance of `cls`,
// else whether the three attributes are each close with the module's tolerances.
nb::object tolerant_equals(Call& c, Own cls, Name* const (&attrs)[3]);

// Point(*obj) through the module's Point; exact Points and tuples skip the iteration.
nb::object point_from(Call& c, nb::handle obj);

// trimesh.load_path(vertices, colors=[(*color, 255)]): a line path in one colour.
nb::object coloured_path(Call& c, nb::handle vertices, nb::handle color);

// The annotation of the `_to_trimesh` members.
inline Ann trimesh_geometry() {
    return Ann::expr("trimesh.parent.Geometry3D");
}

// The `_name` property body: the constant label kept as the function's data.
FunctionDef label(const char* text);

} // namespace tarnel::geometry
