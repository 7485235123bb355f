// Probes of the object-call layer for tarnel._bindtest: one small function per operation.
#pragma once

#include "binding/binding.h"

namespace tarnel::bindtest {

// Binds the probes in the module namespace, in the order the tests list them.
void bind_call_probes(binding::Module& m);

} // namespace tarnel::bindtest
