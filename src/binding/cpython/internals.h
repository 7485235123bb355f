// The one place that knows the interpreter's private API and memory layouts, shared by the units
// of src/binding/ alone. Everything the kit reads of them goes through the intent-level functions
// of binding/access.h; each has a route written with the public API alone, which a build with
// TARNEL_LAYOUTS off (and every interpreter whose layouts are not known here) takes. Each layout
// is checked once at load (check_layouts): one that fails turns its routes off. Only the units
// of this folder see the build's switch (binding/cpython/switch.h).
#pragma once

#include "binding/access.h"

namespace tarnel::binding {

// Checks each layout read here against the running interpreter and turns off the routes of any
// that differs; the module frame calls it before a module's body runs.
void check_layouts();

} // namespace tarnel::binding
