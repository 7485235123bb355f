// tarnel.external.caldrine: the CALDRINE program of the rendal family on a worker.
#include "analysis/analysis.h"

namespace tarnel::caldrine {

namespace {

using namespace tarnel::analysis;

// Describes one worker program as a constant table and registers a Python module for it. The
// module body first imports the Python names, then hands the table to bind_single_file_analysis,
// the same binder the other programs here use.
const SingleFileProgram analysis_spec{
    "CaldrineAnalysis",
    "caldrine",
    SingleFileProgram::Kind::Rendal,
    ".sto",
    " CALDRINE analysis of a .sti input file.\n\n"
    "    :param input_file: a .sti input file.\n\n"
    "    :raises ExecutionError: when the calculation fails; its message tells more.\n    ",
    " The output file of the analysis; None when the worker sent none.\n\n"
    "        :param extension: '.sto', '.error.log' or '.err'.\n        :param as_file: return as "
    "BytesIO (default) or File.\n        "};

void body(Module& m) {
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"Optional", "Union"});
    m.from_import("core", {"File"}, 2);
    // The Rendal kind imports its own body helper and an exception map, where the Drumlet kind
    // takes _get_file_body and ExecutionError.
    m.from_import(
        "ostrel",
        {"ExternalProgram", "_JobContent", "_get_rendal_file_body", "_rendal_exception_map"}, 1);
    bind_single_file_analysis(m, analysis_spec);
}

const ModuleSpec definition{"tarnel.external.caldrine", body};

} // namespace

} // namespace tarnel::caldrine

TARNEL_MODULE(caldrine, tarnel::caldrine::definition)
