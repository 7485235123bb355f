// Shared declarations of the tarnel.external.dynamo module.
#pragma once

#include "analysis/analysis.h"

#include <string>

namespace tarnel::dynamo {

namespace nb = nanobind;
using namespace tarnel::binding;

// Module-level names (looked up in the module namespace when a function runs), attributes,
// methods and keys.
namespace names {
inline Name json{"json"}, File{"File"}, trimesh{"trimesh"}, trimesh_logger{"trimesh_logger"},
    disabled{"disabled"}, Error{"Error"}, error{"error"}, loads{"loads"},
    getvalue_binary{"getvalue_binary"}, open_binary{"open_binary"}, write{"write"}, Scene{"Scene"},
    add_geometry{"add_geometry"}, visual{"visual"}, material{"material"},
    PBRMaterial{"PBRMaterial"}, TextureVisuals{"TextureVisuals"}, Trimesh{"Trimesh"}, path{"path"},
    entities{"entities"}, Line{"Line"}, Path3D{"Path3D"}, points{"points"},
    PointCloud{"PointCloud"}, exchange{"exchange"}, gltf{"gltf"}, export_glb{"export_glb"},
    vertices{"vertices"}, faces{"faces"}, vertex_normals{"vertex_normals"}, colors{"colors"},
    alphaMode{"alphaMode"}, doubleSided{"doubleSided"}, baseColorFactor{"baseColorFactor"},
    Id{"Id"}, GeometryEntries{"GeometryEntries"}, TriangleVertices{"TriangleVertices"},
    TriangleNormals{"TriangleNormals"}, TriangleVertexColors{"TriangleVertexColors"},
    LineStripVertices{"LineStripVertices"}, LineStripColors{"LineStripColors"},
    PointVertices{"PointVertices"}, PointVertexColors{"PointVertexColors"}, data{"_data"},
    from_data{"from_data"}, get_node_id{"get_node_id"}, View{"View"}, NodeViews{"NodeViews"},
    name_key{"Name"}, Nodes{"Nodes"}, InputValue{"InputValue"}, tell{"tell"}, seek{"seek"},
    ParseError{"ParseError"}, replace{"replace"};
} // namespace names

// The module state's slots.
enum class Kept { ElementTree, Binascii, Struct };

void bind_dynamo_file(Module& m);
nb::object get_dynamo_result(Call& c);
nb::object convert_geometry_to_glb(Call& c);
// Readies numpy's C interface; numpy must have been imported.
void init_arrays();

} // namespace tarnel::dynamo
