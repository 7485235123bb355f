// Shared by the class families of tarnel.geometry: interned names, the module's own objects
// (to tell whether a module name still holds them), calls, and reading points and segments.
#pragma once

#include "binding/binding.h"
#include "kernels.h"

#include <initializer_list>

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
    mul{"__mul__"}, duplicate{"duplicate"}, add_geometry_to_scene{"add_geometry_to_scene"};
// Module-level names.
inline Name np{"np"}, math{"math"}, uuid{"uuid"}, copy{"copy"}, trimesh{"trimesh"}, tee{"tee"},
    Color{"Color"}, File{"File"}, rtol{"ISCLOSE_RTOL"}, atol{"ISCLOSE_ATOL"},
    trimesh_logger{"trimesh_logger"}, Group{"Group"}, GLTF{"_GLTF"}, LineRevolve{"LineRevolve"},
    cartesian_to_spherical{"cartesian_to_spherical"}, points_are_coplanar{"points_are_coplanar"};
} // namespace names

// Module objects that fast paths rely on: a fast path runs only while the module name still
// holds the object the module bound, otherwise the call goes through whatever is bound now.
enum class Own : int {
    Vector,
    Point,
    Line,
    TransformableObject,
    Material,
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
    count
};

// Records the object bound under the name of `which`.
void set_own(Own which, nb::handle obj);
PyObject* own_object(Own which);
// What the module name of `which` holds now.
nb::object lookup(Call& c, Own which);
// True when every listed module name holds the module's own object.
bool own(Call& c, std::initializer_list<Own> which);

// Binds a class built by `cls` and records it; returns it.
nb::object finish(ClassBuilder& cls, Own which);
// Creates and binds a module function and records it.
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
bool read_point(nb::handle p, Vec3& out);
// The placed end points of an instance of the module's own Line.
bool read_seg(nb::handle line, Seg& out);
// Three numbers from a tuple or list holding exactly floats or ints.
bool read_numbers(nb::handle seq, double* out, Py_ssize_t n);

// A generator-like iterator: reads the attributes when the first item is requested.
nb::object attr_iterator(nb::handle obj, std::initializer_list<Name*> attrs);

// The value classes' indexing and iteration over their public x, y and z.
nb::object xyz_item(Call& c);
nb::object xyz_iter(Call& c);

// The value classes' equality: NotImplemented for an object that is not an instance of `cls`,
// else whether the three attributes are each close with the module's tolerances.
nb::object tolerant_equals(Call& c, Own cls, Name* const (&attrs)[3]);

// Point(*obj) through the module's Point; exact Points and tuples skip the iteration.
nb::object point_from(Call& c, nb::handle obj);

// Annotations of the declarations: an expression, a forward reference, the trimesh geometry.
inline Ann e(const char* expr) {
    return Ann::expr(expr);
}
inline Ann ref(const char* name) {
    return Ann::text_ref(name);
}
inline Ann trimesh_geometry() {
    return Ann::expr("trimesh.parent.Geometry3D");
}

// The body of a member whose behaviour belongs to a later part of the module.
nb::object not_implemented(Call& c);
// A member declared now, its behaviour to come.
inline FunctionDef todo(const char* name, std::vector<Param> params, Ann ret = {},
                        const char* doc = nullptr) {
    return {name, not_implemented, std::move(params), std::move(ret), doc};
}
// The `_name` property body: the constant label kept as the function's data.
FunctionDef label(const char* text);
// The annotation float without the conversion on entry.
inline Ann float_unconverted() {
    return Ann::object(reinterpret_cast<PyObject*>(&PyFloat_Type));
}

} // namespace tarnel::geometry
