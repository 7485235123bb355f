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
