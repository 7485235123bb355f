// BrondelAnalysis: a brondel input file (".foi") streamed to the "brondel" queue, the files of the
// run back.
#include "analysis/analysis.h"
#include "output.h"

namespace tarnel::brondel {

namespace {

using analysis::SingleFileProgram;

const SingleFileProgram analysis_definition{
    "BrondelAnalysis",
    "brondel",
    SingleFileProgram::Kind::StreamedRendal,
    ".fod",
    " brondel analysis of a .foi input file.\n\n"
    "    :param input_file: a .foi input file, as BytesIO or File.\n\n"
    "    :raises ExecutionError: when the calculation fails; its message tells more.\n    ",
    " The output file of the analysis; None when the worker sent none.\n\n"
    "        :param extension: '.fod', '.fos', '.err' or '.error.log'.\n        "
    ":param as_file: return as BytesIO (default) or File.\n        "};

} // namespace

void bind_analysis(Module& m) {
    analysis::bind_single_file_analysis(m, analysis_definition);
}

} // namespace tarnel::brondel
