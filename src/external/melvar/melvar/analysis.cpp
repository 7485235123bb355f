// MelvarAnalysis: the melvar analysis on a worker, with its options CalcSetting and ResultType.
#include "model.h"

namespace tarnel::melvar_model {

void bind_analysis(Module&) {}

} // namespace tarnel::melvar_model
