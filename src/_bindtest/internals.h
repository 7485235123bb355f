// Probes of the interpreter-internals unit for tarnel._bindtest.
#pragma once

#include "binding/binding.h"

namespace tarnel::bindtest {

// Binds the probes in the module namespace.
void bind_internals_probes(binding::Module& m);

} // namespace tarnel::bindtest
