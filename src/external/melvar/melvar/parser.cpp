// OutputFileParser: result tables read out of melvar's output XML.
#include "model.h"

namespace tarnel::melvar_model {

void bind_output_parser(Module&) {}

} // namespace tarnel::melvar_model
