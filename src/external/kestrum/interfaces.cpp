// The object interfaces.
#include "kestrum.h"

namespace tarnel::kestrum {

void bind_interfaces(Module&) {}

} // namespace tarnel::kestrum
