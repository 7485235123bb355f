// OutputFileParser and its subclasses.
#include "../output.h"

namespace tarnel::brondel {

void bind_parsers(Module&) {}

} // namespace tarnel::brondel
