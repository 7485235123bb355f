// tarnel.external.drumlet: the DRUMLET program on a worker.
#include "analysis/analysis.h"

namespace tarnel::drumlet {

namespace {

using namespace tarnel::analysis;

// Describes one worker program as a constant table and registers a Python module whose body
// imports names and then binds the analysis class from that table. The nullptr stands where the
// Rendal kinds give an extension, and the docstring below accordingly lists no extension
// parameter.
const SingleFileProgram analysis_spec{
    "DrumletAnalysis",
    "drumlet",
    SingleFileProgram::Kind::Drumlet,
    nullptr,
    " DRUMLET analysis of a .gwt input file.\n\n"
    "    :param input_file: the DRUMLET input file (.gwt).\n\n"
    "    :raises ExecutionError: when the calculation fails; its message tells more.\n    ",
    " The output file of the analysis; None when the worker sent none.\n\n"
    "        :param as_file: return as BytesIO (default) or File.\n        "};

void body(Module& m) {
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"Optional", "Union"});
    m.from_import("core", {"File"}, 2);
    // This body imports ExecutionError by name, as it takes no exception map from ostrel.
    m.from_import("errors", {"ExecutionError"}, 2);
    m.from_import("ostrel", {"ExternalProgram", "_JobContent", "_get_file_body"}, 1);
    bind_single_file_analysis(m, analysis_spec);
}

const ModuleSpec definition{"tarnel.external.drumlet", body};

} // namespace

} // namespace tarnel::drumlet

TARNEL_MODULE(drumlet, tarnel::drumlet::definition)
