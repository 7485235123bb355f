// tarnel.external.brondel: the brondel input model. The tables of its record classes, one unit per
// family, each binding its classes in module order.
#pragma once

#include "binding/binding.h"
#include "binding/instance.h"

namespace tarnel::brondel {

using namespace tarnel::binding;

// Metadata, the calculation options, _Material, _CPT, ProfileLayer, _Profile.
void bind_records(Module& m);
// _PileShape and the twelve pile shapes.
void bind_shapes(Module& m);
// The pile type configurations, _PileType and _Pile.
void bind_pile_types(Module& m);
// _Model and the two models.
void bind_models(Module& m);

// The rows of the default soil materials of each model kind, a new list on every read.
nb::object bearing_default_materials(Call& c);
nb::object tension_default_materials(Call& c);
// _Model._cpt_from_gef_data: (the file's name, its imported test record).
nb::object cpt_from_gef_data(Call& c);

} // namespace tarnel::brondel
