// Shared declarations of the tarnel.external.dynamo module.
#pragma once

#include "analysis/analysis.h"

#include <string>

namespace tarnel::dynamo {

namespace nb = nanobind;
using namespace tarnel::binding;

inline Name n_json{"json"};
inline Name n_File{"File"};
inline Name n_trimesh{"trimesh"};
inline Name n_trimesh_logger{"trimesh_logger"};

// The module state's slots.
enum class Kept { ElementTree, Binascii, Struct };

void bind_dynamo_file(Module& m);
nb::object get_dynamo_result(Call& c);
nb::object convert_geometry_to_glb(Call& c);
// Readies numpy's C interface; numpy must have been imported.
void init_arrays();

} // namespace tarnel::dynamo
