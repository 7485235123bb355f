// The class families of tarnel.geometry; module.cpp binds them in the module's order.
#pragma once

#include "common.h"

#include <vector>

namespace tarnel::geometry {

// self._transformation = translation_matrix((0, 0, 0))
void init_transformable(Call& c, nb::handle self);
// Whether TransformableObject.__init__ is still the module's own.
bool transformable_init_is_own(Call& c);
// super().__init__() in the constructor of the module's own class `cls`: without a Python
// frame while that is TransformableObject's own initialisation.
void init_base(Call& c, nb::handle self, Own cls);

// uuid.uuid4().hex, a new node name.
nb::object fresh_name(Call& c);
// {"tarnel-name": name}, the label a node carries as metadata (the glTF node's extras).
nb::object node_extras(nb::handle name);
// trimesh.Scene(base_frame=uuid.uuid4().hex), with metadata=`metadata` when it is given
nb::object new_scene(Call& c, nb::handle metadata = {});
// gltf.add_geometry_to_scene(scene, obj._to_trimesh(), transform=obj._transformation,
// name=obj._name)
void add_to_scene(nb::handle gltf, nb::handle scene, nb::handle obj);
// Whether gltf.add_geometry_to_scene is still the module's own, which merges a sub-scene by its
// edges alone.
bool adds_scenes_as_own(Call& c, nb::handle gltf);

// The vertex and face lists of triangles whose corners are `corners` (three per triangle), as
// TriangleAssembly collects them; each face reversed when `reverse` is set.
nb::object mesh_lists(const std::vector<Vec3>& corners, size_t triangles, bool skip, Tol tol,
                      bool reverse);
// trimesh.Trimesh(vertices=..., faces=..., visual=self.material._to_trimesh(), process=False)
// from the pair of lists `lists`.
nb::object mesh_of(Call& c, nb::handle self, nb::handle lists);

void bind_vector(Module& m);
void bind_gltf(Module& m);
void bind_material(Module& m);
void bind_transformable(Module& m);
void bind_group(Module& m);
void bind_point(Module& m);
void bind_line(Module& m);
void bind_line_functions(Module& m);
void bind_revolve(Module& m);
void bind_arc(Module& m);
void bind_arc_revolve(Module& m);
void bind_triangle(Module& m);
void bind_cartesian_axes(Module& m);
void bind_rd_wgs_converter(Module& m);
void bind_coordinate_conversions(Module& m);
void bind_extrusions(Module& m);
void bind_coplanarity(Module& m);
void bind_convert_points_for_lathe(Module& m);
void bind_matrices(Module& m);
void bind_cone_and_dome_measures(Module& m);
void bind_circumference_is_clockwise(Module& m);
void bind_mesh_helpers(Module& m);
void bind_find_overlap(Module& m);
void bind_patterns(Module& m);
void bind_polygon(Module& m);
void bind_polyline(Module& m);
void bind_solids(Module& m);
void bind_triangle_assembly(Module& m);
void bind_current_next(Module& m);
void bind_geographic(Module& m);
void bind_meshes(Module& m);

} // namespace tarnel::geometry
