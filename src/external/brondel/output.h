// tarnel.external.brondel: the worker analysis and the output parsers, bound around the input
// model's classes.
#pragma once

#include "binding/binding.h"

namespace tarnel::brondel {

using namespace tarnel::binding;

// BrondelAnalysis, right after the imports.
void bind_analysis(Module& m);
// OutputFileParser and its seven subclasses, last.
void bind_parsers(Module& m);

} // namespace tarnel::brondel
