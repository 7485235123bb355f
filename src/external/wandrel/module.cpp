// tarnel.external.wandrel: the WANDREL program of the rendal family on a worker.
#include "analysis/analysis.h"

namespace tarnel::wandrel {

namespace {

using namespace tarnel::analysis;

// Describes one program of the rendal family as data and hands that description to the shared
// binder. The body first brings the imported names into the module's namespace, then binds the
// analysis from analysis_spec, and definition joins that body to the module name for the
// registration at the end.
const SingleFileProgram analysis_spec{
    "WandrelAnalysis",
    "wandrel",
    SingleFileProgram::Kind::Rendal,
    ".shd",
    " WANDREL analysis of a .shi input file.\n\n"
    "    :param input_file: a .shi input file.\n\n"
    "    :raises ExecutionError: when the calculation fails; its message tells more.\n    ",
    " The output file of the analysis; None when the worker sent none.\n\n"
    "        :param extension: '.shd', '.shs', '.shl', '.sho', '.error.log' or '.err'.\n        "
    ":param as_file: return as BytesIO (default) or File.\n        "};

void body(Module& m) {
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"Optional", "Union"});
    m.from_import("core", {"File"}, 2);
    m.from_import(
        "ostrel",
        {"ExternalProgram", "_JobContent", "_get_rendal_file_body", "_rendal_exception_map"}, 1);
    // Runs after the imports, so the names from io, typing, core and ostrel are already in the
    // module.
    bind_single_file_analysis(m, analysis_spec);
}

const ModuleSpec definition{"tarnel.external.wandrel", body};

} // namespace

} // namespace tarnel::wandrel

TARNEL_MODULE(wandrel, tarnel::wandrel::definition)
