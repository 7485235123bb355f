// tarnel.external.robot: the Robot program on a worker.
#include "analysis/analysis.h"

namespace tarnel::robot {

namespace {

using namespace tarnel::analysis;

namespace names {
// Builds the Python class RobotAnalysis on top of ExternalProgram. The constructor stores the
// input file and the two return flags on the instance, and the job content is later derived from
// them: the flags pick the worker command and the file travels as base64 text. The two getters
// check the same flags again before they read _result_content, so a result that was not asked for
// raises, while one that has not arrived gives None.
inline Name input_file{"_input_file"}, return_model{"_return_model"},
    return_results{"_return_results"}, requested_results{"_requested_results"},
    result_content{"_result_content"}, base64{"base64"}, b64decode{"b64decode"},
    str_file{"str_file"}, command{"command"}, requested_results_key{"requested_results"},
    model_file{"model_file"}, results{"results"};
} // namespace names

nb::object init(Call& c) {
    // Unpacked by position, so this order has to match the parameter list given for __init__ in
    // bind_robot_analysis.
    auto [self, input_file, return_model, return_results, requested_results] = c.args<5>();
    setattr(self, names::input_file, input_file);
    setattr(self, names::return_model, return_model);
    setattr(self, names::return_results, return_results);
    setattr(self, names::requested_results, requested_results);
    // The initializer is taken from the class and not from an instance, so self is passed
    // explicitly as the first argument.
    call(getattr(c.global(analysis::names::ExternalProgram), analysis::names::init),
         {self, nb::str("robot"), nb::int_(1)});
    return nb::none();
}

nb::object generate_job_content(Call& c) {
    auto [self] = c.args<1>();
    const bool results = truth(getattr(self, names::return_results));
    const bool model = truth(getattr(self, names::return_model));
    // Both flags give "run_return_model", results alone "run", the model alone "create_model".
    // With neither, the null pointer leads to the ValueError below, before the input file is read.
    const char* command =
        results ? (model ? "run_return_model" : "run") : (model ? "create_model" : nullptr);
    if (!command)
        raise(nb::handle(PyExc_ValueError),
              "At least one of 'return_results' or 'return_model' should be True.");
    nb::object data =
        call_method(getattr(self, names::input_file), analysis::names::getvalue_binary);
    // Bytes and its subclasses pass through unchanged; another buffer object, such as a bytearray,
    // is first copied into bytes for the base64 step.
    if (!PyBytes_Check(data.ptr()))
        data = checked(PyBytes_FromObject(data.ptr()));
    return call_kw(c.global(analysis::names::JobContent), {},
                   {{names::str_file, base64_text(data)},
                    {names::command, nb::str(command)},
                    {names::requested_results_key, getattr(self, names::requested_results)}});
}

nb::object get_model_file(Call& c) {
    auto [self] = c.args<1>();
    // The flag is tested before the content, so callers can tell a model that was never requested
    // (ValueError) from one with no content yet (None).
    if (!truth(getattr(self, names::return_model)))
        raise(nb::handle(PyExc_ValueError), "Model not available when 'return_model' is False.");
    nb::object result = getattr(self, names::result_content);
    if (result.is_none())
        return nb::none();
    // The model file is held as base64 text under "model_file" and must be decoded to bytes before
    // File wraps it.
    nb::object data = call_method(c.global(names::base64), names::b64decode,
                                  {get_item(result, names::model_file)});
    return call_method(c.global(analysis::names::File), analysis::names::from_data, {data});
}

nb::object get_results(Call& c) {
    auto [self] = c.args<1>();
    if (!truth(getattr(self, names::return_results)))
        raise(nb::handle(PyExc_ValueError),
              "Results not available when 'return_results' is False.");
    nb::object result = getattr(self, names::result_content);
    if (result.is_none())
        return nb::none();
    // Unlike the model file, the results need no decoding and are handed out as stored.
    return get_item(result, names::results);
}

void bind_robot_analysis(Module& m) {
    // The base class is read from the module's globals right here, so ExternalProgram must already
    // have been imported.
    ClassBuilder cls(m, "RobotAnalysis", {m.globals()["ExternalProgram"]},
                     " Robot analysis of an input file in STR format.\n\n"
                     "    Start the analysis with 'execute' and an appropriate timeout (in "
                     "seconds).\n\n"
                     "    :raises ExecutionError: generic error. Error message provides more "
                     "information.\n    ");
    cls.method({"__init__",
                init,
                {self_(), arg("input_file", Ann::expr("File")),
                 kwonly("return_model", Ann::bool_()).def(true),
                 kwonly("return_results", Ann::bool_()).def(true),
                 kwonly("requested_results", Ann::dict()).def_none()},
                Ann::unannotated(),
                "\n        :param input_file: Robot input file in STR format.\n"
                "        :param return_model: If True, the model file (.rtd) is returned.\n"
                "        :param return_results: If True, an analysis will be run and the result "
                "file is returned.\n"
                "        :param requested_results: (optional) Dictionary containing the "
                "requested results.\n        "})
        .method(
            {"_generate_job_content", generate_job_content, {self_()}, Ann::expr("_JobContent")})
        .method({"get_model_file",
                 get_model_file,
                 {self_()},
                 Ann::expr("Optional[File]"),
                 " Retrieve the model file (only if return_model = True) in .rtd format.\n"
                 "        Call method 'execute' first.\n        "})
        .method({"get_results",
                 get_results,
                 {self_()},
                 Ann::expr("Optional[dict]"),
                 " Retrieve the results (only if return_results = True).\n"
                 "        Call method 'execute' first.\n        "});
    cls.finish_and_bind();
}

// The imports come first because binding the class needs ExternalProgram at once; the methods look
// up base64, File and _JobContent in the globals when they run.
void body(Module& m) {
    m.import("base64");
    m.from_import("typing", {"Optional"});
    m.from_import("core", {"File"}, 2);
    m.from_import("ostrel", {"ExternalProgram", "_JobContent"}, 1);
    bind_robot_analysis(m);
}

const ModuleSpec definition{"tarnel.external.robot", body};

} // namespace

} // namespace tarnel::robot

TARNEL_MODULE(robot, tarnel::robot::definition)
