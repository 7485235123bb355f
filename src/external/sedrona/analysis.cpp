// SedronaAnalysis: a sedrona input file (".sli") on the "sedrona" queue, the files of the run back.
#include "analysis/analysis.h"
#include "sedrona.h"

namespace tarnel::sedrona {

namespace {

using analysis::SingleFileProgram;

// Describes SedronaAnalysis as data for the shared single-file program binding: the class name,
// the "sedrona" queue, the program kind, the ".sld" result extension, the docstrings, and the name
// and error text of the result getter. The class has no code of its own here; bind_analysis passes
// this description on, and the shared binding builds the class from it.
const SingleFileProgram analysis_definition{
    "SedronaAnalysis",
    "sedrona",
    SingleFileProgram::Kind::Sedrona,
    ".sld",
    " sedrona analysis of a .sli input file.\n\n"
    "    Usage::\n\n"
    "        input_file = File.from_data(input_text)  # or a model's generate_input_file()\n"
    "        analysis = SedronaAnalysis(input_file=input_file)\n"
    "        analysis.execute(timeout=10)\n"
    "        output_file = analysis.get_output_file()\n"
    "        sld_file = analysis.get_sld_file()\n\n"
    "    :param input_file: the sedrona input file (.sli).\n\n"
    "    :raises ExecutionError: when the calculation fails; its message tells more.\n    ",
    " The output file of the analysis; None when the worker sent none.\n\n"
    "        :param extension: '.sld', '.slo', '.error.log' or '.err'.\n        "
    ":param as_file: return as BytesIO (default) or File.\n        ",
    "get_sld_file",
    " The .sld (result) file of the analysis.\n\n"
    "        :param as_file: return as StringIO (default) or File.\n\n"
    "        :raises ValueError: when the file cannot be obtained.\n        ",
    "sld file could not be obtained."};

} // namespace

void bind_analysis(Module& m) {
    // The definition has static storage duration, so a reference to it stays valid after this call
    // returns.
    analysis::bind_single_file_analysis(m, analysis_definition);
}

} // namespace tarnel::sedrona
