// tarnel.external.fennick.fennick: the fennick model builders, the worker analysis and the result
// readers. Shared declarations of the class families.
#pragma once

#include "binding/binding.h"
#include "binding/record.h"

namespace tarnel::fennick {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

// The names that several units use.
namespace names {
inline Name epsuk{"epsuk"}, fatigue{"fatigue"}, ftk_by_fyk{"ftk_by_fyk"}, fyk{"fyk"},
    JSONEncoder{"JSONEncoder"}, MATERIAL_PROPERTIES{"_MATERIAL_PROPERTIES"};
} // namespace names

// The module state's slots: the standard library objects that the bodies call, and the set of
// the objects module's own serialisers (the fast route of _Model._serialize).
enum class Kept { Gzip, Json, ElementTree, Enum, OwnSerializers };

// The class families, each bound in the module's order.
void bind_analysis(Module& m); // FennickAnalysis
void bind_model(Module& m);    // _Model, _EnumEncoder, OpenModel
void bind_design(Module& m);   // the section prototypes, Member and its kinds, Model
void bind_readers(Module& m);  // RcsOutputFileParser (with SectionResult), OutputFileParser

// _Model._serialize, _Model.generate_xml_input and _EnumEncoder.default (serialize.cpp).
nb::object serialize(Call& c);
nb::object generate_xml_input(Call& c);
nb::object enum_encoder_default(Call& c);

// Appends `obj` to a registry list (list.append for a list subclass) and returns it.
nb::object append_to(nb::handle list, nb::object obj);

} // namespace tarnel::fennick
