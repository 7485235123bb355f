// tarnel.external.merrowin: the MERROWIN program of the rendal family on a worker.
#include "analysis/analysis.h"

namespace tarnel::merrowin {

namespace {

using namespace tarnel::analysis;

// This object has static storage, so it still exists after body() has returned. The extension is
// written with its leading dot, the form the docstrings below use as well.
const SingleFileProgram analysis_spec{
    "MerrowinAnalysis",
    "merrowin",
    SingleFileProgram::Kind::Merrowin,
    ".stix",
    " MERROWIN analysis of a File with the body of the .stix input file.\n\n"
    "    :param input_file: a File with the body of the .stix input file.\n\n"
    "    :raises ExecutionError: when the calculation fails; its message tells more.\n    ",
    " The output file of the analysis; None when the worker sent none.\n\n"
    "        :param extension: '.stix'.\n        "};

// The binding comes last, once File, ExternalProgram and the other names have been imported into
// the module.
void body(Module& m) {
    m.from_import("typing", {"Optional"});
    m.from_import("core", {"File"}, 2);
    m.from_import("ostrel", {"ExternalProgram", "_get_rendal_file_body", "_rendal_exception_map"},
                  1);
    bind_single_file_analysis(m, analysis_spec);
}

const ModuleSpec definition{"tarnel.external.merrowin", body};

} // namespace

} // namespace tarnel::merrowin

TARNEL_MODULE(merrowin, tarnel::merrowin::definition)
