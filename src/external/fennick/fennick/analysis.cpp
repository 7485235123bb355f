// FennickAnalysis: the fennick program on a worker of the queue "fennick".
#include "fennick.h"

#include "analysis/analysis.h"

namespace tarnel::fennick {

namespace names {
// Each Name is spelled exactly as the Python attribute, keyword or class it stands for, so
// changing a string changes what is looked up at run time without a compile error. JobContent is
// the one whose C++ identifier differs from its text, "_JobContent".
Name _get_result{"_get_result"}, _return_rcs_file{"_return_rcs_file"},
    _return_result_xml{"_return_result_xml"}, as_file{"as_file"}, body{"body"},
    ExecutionError{"ExecutionError"}, input_file{"input_file"}, JobContent{"_JobContent"},
    return_rcs_file{"return_rcs_file"}, return_result_xml{"return_result_xml"};
} // namespace names

namespace {

using analysis::MessageRow;

// self, input_file, return_result_xml, return_rcs_file
nb::object job_version(Call& c) {
    // Tests for None, not for truth: leaving return_rcs_file out gives 1, while passing either
    // True or False gives 2. The result becomes the second argument of the base constructor.
    return nb::int_(c[3].is_none() ? 1 : 2);
}
nb::object result_xml_flag(Call& c) {
    // Only None is replaced by True. An explicit False is kept, and any other object is stored as
    // given, without conversion to bool.
    return c[2].is_none() ? nb::borrow(Py_True) : nb::borrow(c[2]);
}

// The base step runs first and receives the program name and the number from job_version. The
// three stores then fill the attributes that generate_job_content and the result getters read
// later, so their names must match the Name constants used there.
constexpr Constructor analysis_init{
    .params = {self_(), arg("input_file", Ann::expr("Union[BytesIO, File]")),
               kwonly("return_result_xml", Ann::bool_()).def_none(),
               kwonly("return_rcs_file", Ann::bool_()).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, constant("'fennick'")},
                                  {nullptr, computed(job_version)}}},
              store("input_file", value_of("input_file")),
              store("_return_result_xml", computed(result_xml_flag)),
              store("_return_rcs_file", truthy_or_constant("return_rcs_file", "False"))},
    .doc = "\n        :param input_file: fennick input .xml file\n"
           "        :param return_result_xml: return the result .xml file (default: True)\n"
           "        :param return_rcs_file: return the fennick model file (default: False)\n"
           "        ",
};

nb::object generate_job_content(Call& c) {
    // Works from the stored attributes, not from call arguments, so it reflects the object's state
    // at the moment the job content is built.
    auto [self] = c.args<1>();
    nb::bytes data = analysis::input_bytes(c, getattr(self, names::input_file));
    nb::object body = analysis::base64_text(data);
    nb::object result_xml = getattr(self, names::_return_result_xml);
    nb::object rcs_file = getattr(self, names::_return_rcs_file);
    // The class is fetched from the module globals at call time and built with keywords only, so
    // the order of its fields does not matter here but their names do.
    return call_kw(c.global(names::JobContent), {},
                   {{names::body, body},
                    {names::return_result_xml, result_xml},
                    {names::return_rcs_file, rcs_file}});
}

// Each row holds the worker's message, the exception class to raise and the text shown to the
// user. The class is given by name, so the table can be constexpr and no Python object is needed
// before the module exists.
constexpr MessageRow worker_messages[] = {
    {"Tarnel Fennick link not found", names::ExecutionError,
     "Tarnel Fennick Link not found, please check worker installation on server"},
    {"Missing input", names::ExecutionError, "Input is missing, please check input file"},
    {"Failed creating model", names::ExecutionError,
     "Fennick model cannot be generated, please check correctness of input file"},
    {"Failed calculation", names::ExecutionError,
     "Fennick analysis cannot be completed, please check input, license and server"},
};

nb::object handle_execution_error(Call& c) {
    auto [self, message] = c.args<2>();
    analysis::raise_mapped(c, message, worker_messages);
    // Reached only when raise_mapped comes back without throwing; the Python caller then gets
    // None.
    return nb::none();
}

// What tells one result getter from the other: the attribute that must be true, the key passed to
// _get_result, and the ValueError text used when the attribute is false.
struct Getter {
    Name& flag;
    const char* key;
    const char* refusal;
};
// Not const, because result_getter takes a non-const Getter& as its template argument; static
// storage is what allows the object to be used there.
Getter output_getter{names::_return_result_xml, "body",
                     "The result file is not available when 'return_result_xml' = False"};
Getter fennick_getter{names::_return_rcs_file, "fennick_body",
                      "The rcs file is not available when 'return_rcs_file' = False"};

// Instantiated once per Getter, which gives each method its own plain function without needing a
// native pointer.
template <Getter& g> nb::object result_getter(Call& c) {
    auto [self, as_file] = c.args<2>();
    // The flag is checked before _get_result, so a result that was not requested is refused with
    // ValueError whether or not the job has run. With the constructor defaults, get_output_file
    // passes this check, while get_fennick_file needs return_rcs_file=True.
    if (!truth(getattr(self, g.flag)))
        raise(nb::handle(PyExc_ValueError), g.refusal);
    return call_method_kw(self, names::_get_result, {nb::str(g.key)}, {{names::as_file, as_file}});
}

// Shared by both getters so that their signatures stay equal. Inside result_getter the local
// as_file hides this parameter, and names::as_file is the keyword's name.
constexpr Param as_file = kwonly("as_file", Ann::bool_()).def(false);
constexpr Ann output = Ann::expr("Optional[Union[BytesIO, File]]");

// The methods execute and _get_result are not in this table; they are reached through the
// ExternalProgram base. A subclass that overrides _get_result affects both getters, since they
// call it by name on self.
constexpr RecordTable fennick_analysis{
    .name = "FennickAnalysis",
    .bases = {"ExternalProgram"},
    .doc = " Performs an analysis with fennick on a worker.\n\n"
           "    Usage::\n\n"
           "        input_file = File.from_data(input_xml)\n"
           "        fennick_analysis = FennickAnalysis(input_file=input_file)\n"
           "        fennick_analysis.execute(timeout=60)\n"
           "        output_file = fennick_analysis.get_output_file()\n\n"
           "    Exceptions which can be raised during calculation:\n\n"
           "        - :class:`tarnel.errors.ExecutionError`: generic error. Error message "
           "provides more information\n    ",
    .init = &analysis_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "get_output_file",
                 .impl = result_getter<output_getter>,
                 .params = {self_(), as_file},
                 .ret = output,
                 .doc = " Returns the output file (result .xml). Call `execute` first.\n\n"
                        "        :param as_file: Return as BytesIO (default) or File\n        "},
                {.kind = Member::Kind::Method,
                 .name = "get_fennick_file",
                 .impl = result_getter<fennick_getter>,
                 .params = {self_(), as_file},
                 .ret = output,
                 .doc = " Returns the fennick model file (.fennick). Call `execute` first.\n\n"
                        "        :param as_file: Return as BytesIO (default) or File\n        "},
                {.kind = Member::Kind::Method,
                 .name = "_generate_job_content",
                 .impl = generate_job_content,
                 .params = {self_()},
                 .ret = Ann::expr("_JobContent")},
                {.kind = Member::Kind::Method,
                 .name = "_handle_execution_error",
                 .impl = handle_execution_error,
                 .params = {self_(), arg("message", Ann::str())},
                 .ret = Ann::returns_none()}},
};

} // namespace

void bind_analysis(Module& m) {
    make_record(m, fennick_analysis);
}

} // namespace tarnel::fennick
