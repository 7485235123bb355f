// tarnel.external.sedrona: the settlement models. The tables of its record classes, one unit per
// family, each binding its classes in module order.
#pragma once

#include "binding/binding.h"
#include "binding/instance.h"

#include <string_view>

namespace tarnel::sedrona {

using namespace tarnel::binding;

// Module-level names, looked up in the module namespace when a function runs.
namespace names {
inline Name ModelError{"ModelError"};
} // namespace names

// Raises the module namespace's ModelError with `text`.
[[noreturn]] inline void refuse(const Call& c, std::string_view text) {
    raise(c.global(names::ModelError), text);
}

// The module's own classes whose instances the 2D model indexes by value, with the stamps that
// tell that they are unchanged since they were made.
enum class Own : int { Point, Curve, CurveList, PlLine, Boundary, Vertical, Model2D, Count };
struct OwnClasses : ModuleState::Native {
    TypeStamp stamps[static_cast<int>(Own::Count)];
};
// Keeps `cls` as the module's own `which`.
void keep_own(Module& m, Own which, nb::handle cls);
// Whether obj is an instance of exactly the module's own class `which`, unchanged since made.
bool is_own(const Call& c, Own which, nb::handle obj);

// SedronaAnalysis.
void bind_analysis(Module& m);
// DrainageSimpleMode to _UniformLoad: the objects a model is made of.
void bind_objects(Module& m);
// _Model, Model1D and Model2D.
void bind_models(Module& m);
// Model2D.
void bind_model_2d(Module& m);
// OutputFileParser.
void bind_output_parser(Module& m);

} // namespace tarnel::sedrona
