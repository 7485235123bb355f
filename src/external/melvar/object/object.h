// tarnel.external.melvar.object: the melvar object model, made from record tables.
#pragma once

#include "binding/binding.h"

namespace tarnel::melvar_object {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

// The structural classes, made and bound in creation order.
void bind_structural(Module& m);

} // namespace tarnel::melvar_object
