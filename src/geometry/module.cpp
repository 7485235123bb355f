// tarnel.geometry: vectors, points, lines, placements, groups, materials, curves, planar shapes,
// solids, patterns, meshes and the glTF export.
#include "arrays.h"
#include "geometry.h"

namespace tarnel::geometry {

namespace {

// Fills the module's globals in dependency order: imports first, then the loggers and T, then the
// classes and functions, which look names up in those globals.
void body(Module& m) {
    m.import("copy");
    m.import("logging");
    m.import("math");
    m.import("uuid");
    m.import("warnings");
    m.from_import("abc", {"abstractmethod", "ABC"});
    m.from_import("itertools", {"tee"});
    m.from_import("typing", {"Iterator", "TextIO", "Dict", "List", "Optional", "Tuple", "TypeVar",
                             "Union", "cast", "Sequence", "Any"});
    // The trailing 1 is the import level, so this is the relative import "from .core import ...".
    m.from_import("core",
                  {"Color", "ISCLOSE_ATOL", "ISCLOSE_RTOL", "File", "_renamed_argument_deprecation",
                   "_removed_argument_deprecation"},
                  1);
    // Only numpy and trimesh are imported with warnings ignored; warnings from the other imports
    // still show.
    warnings_ignored([&] {
        m.import("numpy", "np");
        m.from_import("tarnel._vendor", {"trimesh"});
    });
    arrays::init();
    m.bind("trimesh_logger", m.logger("trimesh"));
    m.bind("logger", m.logger(to_string(m.globals()["__package__"]).c_str()));
    // Calls the TypeVar that the typing import above put into the globals, so it can't move ahead
    // of that import.
    m.bind("T", m.globals()["TypeVar"]("T"));

    // The order matters: bind_patterns and bind_meshes fetch Group, and bind_meshes also
    // TransformableObject, from the globals as base classes, so the steps defining these must run
    // earlier.
    bind_vector(m);
    bind_gltf(m);
    bind_material(m);
    bind_transformable(m);
    bind_group(m);
    bind_point(m);
    bind_line(m);
    bind_line_functions(m);
    bind_revolve(m);
    bind_arc(m);
    bind_arc_revolve(m);
    bind_triangle(m);
    bind_cartesian_axes(m);
    bind_rd_wgs_converter(m);
    bind_coordinate_conversions(m);
    bind_extrusions(m);
    bind_coplanarity(m);
    bind_convert_points_for_lathe(m);
    bind_matrices(m);
    bind_cone_and_dome_measures(m);
    bind_circumference_is_clockwise(m);
    bind_mesh_helpers(m);
    bind_find_overlap(m);
    bind_patterns(m);
    bind_polygon(m);
    bind_polyline(m);
    bind_solids(m);
    bind_current_next(m);
    bind_geographic(m);
    bind_meshes(m);
}

const ModuleSpec definition{"tarnel.geometry", body};

} // namespace

} // namespace tarnel::geometry

TARNEL_MODULE(geometry, tarnel::geometry::definition)
