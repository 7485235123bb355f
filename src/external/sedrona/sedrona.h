// tarnel.external.sedrona: the settlement models. The tables of its record classes, one unit per
// family, each binding its classes in module order.
#pragma once

#include "binding/binding.h"
#include "binding/instance.h"

namespace tarnel::sedrona {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

// DrainageSimpleMode to _UniformLoad: the objects a model is made of.
void bind_objects(Module& m);
// _Model, Model1D and Model2D.
void bind_models(Module& m);

} // namespace tarnel::sedrona
