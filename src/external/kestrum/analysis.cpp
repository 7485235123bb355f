// KestrumAnalysis: a kestrum model run on a worker, and its results read back.
#include "analysis/analysis.h"
#include "kestrum.h"

#include "binding/instance.h"

#include <optional>

namespace tarnel::kestrum {

namespace {

using analysis::base64_text;
using analysis::input_bytes;
using analysis::output_value;
using analysis::result_content;

// A new list of the ids of the interface's handles, in iteration order. Handles of a class that
// keeps the engine's `id` property are read in their values.
nb::object ids(nb::handle interface) {
    nb::object out = checked(PyList_New(0));
    nb::object it = iterate(interface);
    // The first handle is fetched ahead of the loop because its class decides how the ids are
    // read; an empty interface returns the empty list here.
    nb::object h = next_item(it);
    if (!h.is_valid())
        return out;
    nb::handle cls = type_of(h);
    // The direct read is used only when the class's `id` is known to be stored in `_id`. For any
    // other class `read` stays empty and each id goes through normal attribute access.
    PyObject* attribute = record::stored_attribute(cls, names::id);
    std::optional<AttributeReader> read;
    if (attribute && PyUnicode_Compare(attribute, names::_id.ptr()) == 0)
        read.emplace(cls, std::initializer_list<Name*>{&names::_id});
    // The loop has no initial step because `h` already holds the first handle; fetching again here
    // would skip it.
    for (; h.is_valid(); h = next_item(it)) {
        // The class is compared by identity for each handle, since the reader was set up for the
        // first one's class. In a sequence of classes A, A, B the first two can be read directly,
        // while B, even as a subclass of A, goes through `getattr` and so keeps an `id` it
        // overrides.
        nb::object id = read && type_of(h).is(cls) ? read->get(h, 0) : getattr(h, names::id);
        // The append takes its own reference, so the local `id` may be released at the end of each
        // round.
        checked_status(PyList_Append(out.ptr(), id.ptr()));
    }
    return out;
}

// The command, then the results request, the template and the model, in this order.
nb::object generate_job_content(Call& c) {
    // Nothing is cached: flags, ids, requests and model are read anew on each call, so the job
    // reflects the model as it is at that moment.
    nb::handle self = c.self();
    const bool results = truth(getattr(self, names::_return_results));
    const bool model_file = truth(getattr(self, names::_return_model));
    // The two flags select the command: results only gives `Run`, both give `RunReturnModel`, the
    // model only gives `CreateModel`, and neither gives null. The constructor's defaults, True and
    // False, lead to `Run`.
    const char* command =
        results ? (model_file ? "RunReturnModel" : "Run") : (model_file ? "CreateModel" : nullptr);
    // The constructor accepts both flags as False, so this is where the combination is refused,
    // before anything is serialized.
    if (!command)
        raise(nb::handle(PyExc_ValueError),
              "At least one of 'return_results' or 'return_model' should be True.");
    nb::object model = getattr(self, names::_model);
    nb::object combination_ids = ids(getattr(model, names::load_combinations));
    nb::object case_ids = ids(getattr(model, names::load_cases));
    // The request starts with the ids of all load combinations and load cases of the model; an
    // interface without entries contributes an empty list and its key remains.
    nb::object request =
        new_dict({{names::LoadCombinations, combination_ids}, {names::LoadCases, case_ids}});
    nb::object requests = call_method(getattr(model, names::results), names::_serialize);
    // The requests from the model's `results` are merged into the same dict. On an equal key the
    // value from `results` wins, so a `LoadCombinations` entry there would replace the ids
    // collected above.
    checked_status(PyDict_Update(request.ptr(), requests.ptr()));
    nb::object report = getattr(self, names::_report_template);
    nb::object template_text;
    // The template is read and encoded only when one was given. Otherwise `template_text` stays an
    // invalid object, which the test further down uses as its sign of absence.
    if (truth(report))
        template_text = base64_text(input_bytes(c, report));
    nb::object serialized = call_method(model, names::_serialize);
    nb::object text = make_str(command);
    // Without a template the keyword is left out altogether and not passed as None, hence the two
    // separate calls. A field added to the job has to go into both.
    if (template_text.is_valid())
        return call_kw(c.global(analysis::names::JobContent), {},
                       {{names::Model, serialized},
                        {names::Results, request},
                        {names::command, text},
                        {names::report_template, template_text}});
    return call_kw(c.global(analysis::names::JobContent), {},
                   {{names::Model, serialized}, {names::Results, request}, {names::command, text}});
}

// The results are copied into a new dict without the two file entries, so the content itself is
// left whole for `get_model_file` and `get_result_file`. Only the outer dict is new; the values
// are the same objects as in the content.
nb::object get_results(Call& c) {
    nb::object content = result_content(c.self());
    nb::object out = checked(PyDict_New());
    nb::object items = iterate(call_method(content, names::items));
    for (nb::object pair = next_item(items); pair.is_valid(); pair = next_item(items)) {
        nb::object kv[2];
        unpack(pair, kv, 2);
        // With `Forces`, `Sections` and `ResultFile` in the content, the caller gets `Forces` and
        // `Sections`.
        if (eq(kv[0], names::ModelFile) || eq(kv[0], names::ResultFile))
            continue;
        checked_status(PyDict_SetItem(out.ptr(), kv[0].ptr(), kv[1].ptr()));
    }
    return out;
}

// The file under `key` of the stored result, decoded; a File of it when as_file is true.
nb::object stored_file(Call& c, Name& flag, const char* refusal, Name& key) {
    // Shared by the two file getters, which differ only in flag, message and key.
    nb::handle self = c.self();
    // The flag is tested before the result is looked up, so asking for a file that was not
    // requested gives this ValueError whether or not the analysis has run.
    if (!truth(getattr(self, flag)))
        raise(nb::handle(PyExc_ValueError), refusal);
    nb::object text = get_item(result_content(self), key);
    nb::object body = call(c.global(analysis::names::get_file_body), {text});
    // Argument 1 is `as_file`, after `self` at 0. A method that uses this helper has to declare
    // its parameters in that order.
    return output_value(c, body, truth(c[1]));
}
// The model file is tied to `_return_model`, which is the flag behind both `CreateModel` and
// `RunReturnModel`.
nb::object get_model_file(Call& c) {
    return stored_file(c, names::_return_model,
                       "The model is not available when return_model = False", names::ModelFile);
}
// The result file is tied to `_return_results`, so it is refused after a job that only created the
// model.
nb::object get_result_file(Call& c) {
    return stored_file(c, names::_return_results,
                       "The result file is not available when return_results = False",
                       names::ResultFile);
}

// The base constructor gets two fixed keyword arguments. Constants are written as Python source
// text, so the inner quotes in `'kestrum'` make it a str, while `1` is an int. The flags and the
// template are keyword-only, which keeps a call from mixing up the two booleans by position. The
// values are stored as given; they are first examined when the job is generated.
constexpr Constructor analysis_init{
    .params = {self_(), arg("model", Ann::text_ref("Model")),
               kwonly("return_results", Ann::bool_()).def(true),
               kwonly("return_model", Ann::bool_()).def(false),
               kwonly("report_template", Ann::expr("Union[BytesIO, File]")).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{"queue_name", constant("'kestrum'")},
                                  {"version", constant("1")}}},
              store("_model", value_of("model")),
              store("_return_results", value_of("return_results")),
              store("_return_model", value_of("return_model")),
              store("_report_template", value_of("report_template"))},
    .doc = "\n        :param model: kestrum model.\n"
           "        :param return_results: if True, an analysis will be run and the result file "
           "is returned.\n"
           "        :param return_model: if True, the model file is returned.\n"
           "        :param report_template: optional report template that is added to the "
           "kestrum file.\n        "};

// Shared by both file getters so that their return annotations stay equal.
constexpr Ann file_ann = Ann::expr("Optional[Union[BytesIO, File]]");

// The methods depend on the underscored fields that `analysis_init` stores: the job is built from
// all four, and the file getters test the flags again. Renaming a field means changing its `store`
// step and the name used in the functions above together.
constexpr RecordTable analysis_table{
    .name = "KestrumAnalysis",
    .bases = {"ExternalProgram"},
    .doc = "\n    Perform an analysis with kestrum on a worker.\n\n"
           "    Start the analysis with 'execute' and a timeout (in seconds); read the results "
           "with 'get_results',\n    the model file with 'get_model_file' and the result file "
           "with 'get_result_file'.\n\n"
           "    .. code-block:: python\n\n"
           "        analysis = KestrumAnalysis(model, return_results=True, return_model=True)\n"
           "        analysis.execute(timeout=10)\n"
           "        results = analysis.get_results()\n"
           "        model_file = analysis.get_model_file()\n"
           "        result_file = analysis.get_result_file()\n\n"
           "    Exceptions which can be raised during calculation:\n\n"
           "        - ExecutionError: generic error. Error message provides more information\n    ",
    .init = &analysis_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "_generate_job_content",
                 .impl = generate_job_content,
                 .params = {self_()},
                 .ret = Ann::expr("_JobContent")},
                {.kind = Member::Kind::Method,
                 .name = "get_results",
                 .impl = get_results,
                 .params = {self_()},
                 .ret = Ann::dict(),
                 .doc = "\n        Get the results (only if return_results = True). Call method "
                        "'execute' first.\n\n"
                        "        :returns: dictionary with the keys 'Forces', 'Displacements' "
                        "and 'Sections', each a dictionary.\n        "},
                {.kind = Member::Kind::Method,
                 .name = "get_model_file",
                 .impl = get_model_file,
                 .params = {self_(), kwonly("as_file", Ann::bool_()).def(false)},
                 .ret = file_ann,
                 .doc = "\n        Get the model file (only if return_model = True). Call method "
                        "'execute' first.\n\n"
                        "        :param as_file: return as BytesIO (default) or File.\n        "},
                {.kind = Member::Kind::Method,
                 .name = "get_result_file",
                 .impl = get_result_file,
                 .params = {self_(), kwonly("as_file", Ann::bool_()).def(false)},
                 .ret = file_ann,
                 .doc = "\n        Get the result file (only if return_results = True). Call "
                        "method 'execute' first.\n\n"
                        "        :param as_file: return as BytesIO (default) or File.\n        "}},
};

} // namespace

// `ExternalProgram` has to be present in the module before this call, as the class is created from
// it.
void bind_analysis(Module& m) {
    make_record(m, analysis_table);
}

} // namespace tarnel::kestrum
