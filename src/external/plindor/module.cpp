// tarnel.external.plindor: plindor actions and the plindor analysis on a worker.
#include "analysis/analysis.h"

namespace tarnel::plindor {

namespace {

using namespace tarnel::analysis;

namespace names {
// `actions` and `actions_key` are different strings on purpose: `_actions` is the attribute kept
// on the analysis, while `actions` is the keyword handed to the job content.
inline Name id{"_id"}, config{"_config"}, value{"value"}, load_cases{"load_cases"},
    loading_type{"loading_type"}, goal{"goal"}, accuracy{"accuracy"}, factor{"factor"},
    copy_from_to{"copy_from_to"}, PLINDORAction{"PLINDORAction"}, rfx_file{"_rfx_file"},
    actions{"_actions"}, json{"json"}, dumps{"dumps"}, zipfile{"zipfile"}, ZipFile{"ZipFile"},
    read{"read"}, model{"model"}, plindor_configs{"plindor_configs"}, actions_key{"actions"},
    get_plindor_result_content{"_get_plindor_result_content"},
    get_file_from_zip{"_get_file_from_zip"};
} // namespace names

// Actions -------------------------------------------------------------------------------------

void base_init(const Call& c, nb::handle self, int id) {
    // Goes through the base class object and passes `self` by hand, as an explicit base
    // initialiser call does in Python. Each action passes a fixed id here: 0 for energy, 4 for
    // write, 5 for copy.
    call(getattr(c.global(names::PLINDORAction), analysis::names::init), {self, nb::int_(id)});
}

// The id stored here is read back by generate_job_content, which lists it in actions.json.
nb::object action_init(Call& c) {
    auto [self, id] = c.args<2>();
    setattr(self, names::id, id);
    return nb::none();
}

// Expects an enum member: a bare 1 or 2 has no `value` attribute, so it gets through the
// initialiser and fails only when `_config` is read. LoadingType.LOAD_COMBINATION yields 2.
nb::object loading_value(nb::handle self) {
    return getattr(getattr(self, names::loading_type), names::value);
}

// Arguments are stored unchecked and turned into a dict only when `_config` is read, so a list
// altered in between shows up in the config.
nb::object energy_init(Call& c) {
    auto [self, load_cases, loading_type, goal, accuracy] = c.args<5>();
    base_init(c, self, 0);
    setattr(self, names::load_cases, load_cases);
    setattr(self, names::loading_type, loading_type);
    setattr(self, names::goal, goal);
    setattr(self, names::accuracy, accuracy);
    return nb::none();
}

// Builds a new dict on each read. `loads` is written even when it is None, which JSON renders as
// null; write_config drops its key instead. Key spelling also differs between the actions
// (`loadingType` here, `LoadingType` there), so the dicts cannot be merged into one helper as they
// are.
nb::object energy_config(Call& c) {
    auto [self] = c.args<1>();
    nb::dict config;
    config["goal"] = getattr(self, names::goal);
    config["accuracy"] = getattr(self, names::accuracy);
    config["loads"] = getattr(self, names::load_cases);
    config["loadingType"] = loading_value(self);
    return config;
}

nb::object copy_init(Call& c) {
    auto [self, copy_from_to, loading_type, factor] = c.args<4>();
    base_init(c, self, 5);
    setattr(self, names::factor, factor);
    setattr(self, names::copy_from_to, copy_from_to);
    setattr(self, names::loading_type, loading_type);
    return nb::none();
}

// One item of every pair in `pairs`, walked anew for each side.
nb::list pair_items(nb::handle pairs, int side) {
    // For pairs [(1, 3), (2, 4)], side 0 gives [1, 2] and side 1 gives [3, 4]; empty input gives
    // an empty list.
    nb::list items;
    nb::object iterator = iterate(pairs);
    // An invalid object from next_item marks the end of the iteration, so the loop tests validity
    // and not truth.
    for (nb::object pair = next_item(iterator); pair.is_valid(); pair = next_item(iterator)) {
        nb::object both[2];
        unpack(pair, both, 2);
        items.append(both[side]);
    }
    return items;
}

nb::object copy_config(Call& c) {
    auto [self] = c.args<1>();
    nb::dict config;
    config["Factor"] = getattr(self, names::factor);
    // The same object is iterated twice below, so it has to be a list or another collection that
    // can be walked again; a one-shot iterator would be used up by the first pass.
    nb::object pairs = getattr(self, names::copy_from_to);
    config["SlsLoads"] = pair_items(pairs, 0);
    config["UlsLoads"] = pair_items(pairs, 1);
    config["loadingType"] = loading_value(self);
    return config;
}

nb::object write_init(Call& c) {
    auto [self, load_cases, loading_type] = c.args<3>();
    base_init(c, self, 4);
    setattr(self, names::load_cases, load_cases);
    setattr(self, names::loading_type, loading_type);
    return nb::none();
}

nb::object write_config(Call& c) {
    auto [self] = c.args<1>();
    nb::dict config;
    // get_result builds its file names from this same word, as in `summary_3.json`, so the two
    // strings have to change together.
    config["FilenamePrefix"] = "summary";
    config["LoadingType"] = loading_value(self);
    nb::object load_cases = getattr(self, names::load_cases);
    // None and an empty list are both falsy, so either one leaves `Loads` out altogether.
    if (truth(load_cases))
        config["Loads"] = load_cases;
    return config;
}

// Binding order matters: the base class must be in the module globals before the three actions can
// derive from it, and LoadingType is named by their default expressions.
void bind_actions(Module& m) {
    m.bind("LoadingType",
           make_enum(m, {"LoadingType",
                         {{"LOAD_CASE", nb::int_(1)}, {"LOAD_COMBINATION", nb::int_(2)}},
                         " How the worker reads the integers of an action. "}));

    // `_config` is abstract, so a new kind of action has to supply that property;
    // generate_job_content reads it from each item of the list.
    ClassBuilder base(m, "PLINDORAction", {m.globals()["ABC"]}, " Base class of the actions. ");
    base.method({"__init__", action_init, {self_(), arg("id_", Ann::int_())}, Ann::unannotated()})
        .abstract_property({"_config", abstract_body, {self_()}, Ann::dict()});
    base.finish_and_bind();

    // Read back from the globals, which works only after finish_and_bind has run on the base.
    nb::handle action = m.globals()["PLINDORAction"];
    ClassBuilder energy(
        m, "EnergyOptimizationAction", {action},
        " An iterative series of plindor analyses that solves for the magnitude of the first "
        "nodal load of\n    each listed load case (or combination) such that the energy at that "
        "node approximately equals\n    `goal`; the iteration ends once the change in "
        "displacement of that node is lower than `accuracy`.\n\n"
        "    :param load_cases: load case (or combination) numbers; None for all.\n"
        "    :param loading_type: how the numbers are read.\n"
        "    :param goal: energy level in Nm.\n"
        "    :param accuracy: change in displacement in m.\n    ");
    // `goal` and `accuracy` are keyword-only without defaults, so a caller has to spell both out.
    energy
        .method({"__init__",
                 energy_init,
                 {self_(), arg("load_cases", Ann::expr("Optional[List[int]]")),
                  arg("loading_type", Ann::expr("LoadingType")).def_expr("LoadingType.LOAD_CASE"),
                  kwonly("goal", Ann::float_()), kwonly("accuracy", Ann::float_())},
                 Ann::unannotated()})
        .property({"_config", energy_config, {self_()}, Ann::dict()});
    energy.finish_and_bind();

    ClassBuilder copy(m, "CopyNodalLoadAction", {action},
                      " Copies the first nodal load of one load case (or combination) to "
                      "another, multiplying its\n    magnitude by `factor`.\n\n"
                      "    :param copy_from_to: pairs of (copy-from case, copy-to case).\n"
                      "    :param loading_type: how the numbers are read.\n"
                      "    :param factor: factor on the load magnitude.\n    ");
    // `factor` defaults to 1.0, which copies the load at its own magnitude.
    copy.method({"__init__",
                 copy_init,
                 {self_(), arg("copy_from_to", Ann::expr("List[Tuple[int, int]]")),
                  arg("loading_type", Ann::expr("LoadingType")).def_expr("LoadingType.LOAD_CASE"),
                  kwonly("factor", Ann::float_()).def(1.0)},
                 Ann::unannotated()})
        .property({"_config", copy_config, {self_()}, Ann::dict()});
    copy.finish_and_bind();

    ClassBuilder write(m, "WriteResultsAction", {action},
                       " Writes all nodal deformations and member internal forces of each listed "
                       "load case (or\n    combination) for the model in its state at this point "
                       "of the action list.\n\n"
                       "    :param load_cases: load case (or combination) numbers; None for all.\n"
                       "    :param loading_type: how the numbers are read.\n    ");
    // `load_cases` may be left out here; the resulting None makes write_config omit `Loads`.
    write
        .method({"__init__",
                 write_init,
                 {self_(), arg("load_cases", Ann::expr("Optional[List[int]]")).def_none(),
                  arg("loading_type", Ann::expr("LoadingType")).def_expr("LoadingType.LOAD_CASE")},
                 Ann::unannotated()})
        .property({"_config", write_config, {self_()}, Ann::dict()});
    write.finish_and_bind();
}

// Analysis ------------------------------------------------------------------------------------

nb::object analysis_init(Call& c) {
    // Only stores the model and the actions after the base initialiser has run. Neither is read
    // until generate_job_content, so an unusable model or action surfaces there and not at
    // construction.
    auto [self, rfx_file, actions] = c.args<3>();
    call(getattr(c.global(analysis::names::ExternalProgram), analysis::names::init),
         {self, nb::str("plindor"), nb::int_(1)});
    setattr(self, names::rfx_file, rfx_file);
    setattr(self, names::actions, actions);
    return nb::none();
}

// The dict takes its own references to the handles, so callers may pass temporaries. All callers
// here pass base64 text as the body.
nb::dict file_object(nb::handle filename, const char* type, nb::handle body) {
    nb::dict file;
    file["filename"] = filename;
    file["type"] = type;
    file["body"] = body;
    return file;
}

// base64 of the UTF-8 bytes of the standard writer's text of `value`.
nb::object json_body(const Call& c, nb::handle value) {
    nb::object text = call_method(c.global(names::json), names::dumps, {value});
    Py_ssize_t size = 0;
    // `data` points into a buffer owned by `text`, so `text` must stay alive until base64_text has
    // consumed it. A null pointer means a Python error is already set, and that one is thrown.
    const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (!data)
        throw_pending();
    return base64_text(std::string_view(data, size_t(size)));
}

// Packs the model, one config file per action and a list of action ids. The configs and ids are
// filled in the same loop, so entry i of both belongs to the same action, in the order the user
// gave. An energy action followed by a write action yields config1.json, config2.json and an
// actions.json holding [0, 4].
nb::object generate_job_content(Call& c) {
    auto [self] = c.args<1>();
    nb::dict model = file_object(nb::str("input.rfx"), "rfx",
                                 base64_text(input_bytes(c, getattr(self, names::rfx_file))));
    nb::list configs;
    nb::list ids;
    nb::object iterator = iterate(getattr(self, names::actions));
    // Counts from zero while the file names count from one, hence the + 1 below.
    long counter = 0;
    for (nb::object action = next_item(iterator); action.is_valid(); action = next_item(iterator)) {
        // Reading `_config` runs the action's property, so a bad loading type or a value that JSON
        // cannot express raises here, before any job content exists.
        nb::object body = json_body(c, getattr(action, names::config));
        configs.append(
            file_object(make_str("config" + std::to_string(counter + 1) + ".json"), "json", body));
        ++counter;
        ids.append(getattr(action, names::id));
    }
    // With no actions the ids are still written, as an empty JSON list.
    nb::dict actions = file_object(nb::str("actions.json"), "json", json_body(c, ids));
    return call_kw(
        c.global(analysis::names::JobContent), {},
        {{names::model, model}, {names::plindor_configs, configs}, {names::actions_key, actions}});
}

// Shared by the first four rows of the table, so an edit here changes the text for all of them.
constexpr const char* input_error =
    "Error creating PLINDOR input file, please check worker installation and permissions";
// Each row holds the text to recognise, the name of the exception class and the message for the
// user.
constexpr MessageRow messages[] = {
    {"Error creating PLINDOR input", analysis::names::ExecutionError, input_error},
    {"Error creating signature file", analysis::names::ExecutionError, input_error},
    {"Error hashing file", analysis::names::ExecutionError, input_error},
    {"Error signing hash", analysis::names::ExecutionError, input_error},
    {"Error running PLINDOR analysis", analysis::names::ExecutionError,
     "Error running PLINDOR analysis, please check all inputs, license and server"},
};

// None is returned only if raise_mapped comes back without throwing.
nb::object handle_execution_error(Call& c) {
    auto [self, message] = c.args<2>();
    raise_mapped(c, message, messages);
    return nb::none();
}

// Runs `f`; a KeyError it raises is dropped and reported as false.
template <typename F> bool without_key_error(F&& f) {
    try {
        f();
        return true;
    } catch (nb::python_error& e) {
        // Covers subclasses of KeyError as well; any other Python error is rethrown unchanged.
        if (!e.matches(PyExc_KeyError))
            throw;
    }
    return false;
}

// Fetches the zip archive with the results. A missing `model` entry, a missing `body` in it and a
// None from the body lookup all end in the same ExecutionError.
nb::object get_plindor_result_content(Call& c) {
    auto [self] = c.args<1>();
    nb::object result = result_content(self);
    nb::object body;
    // Only the two lookups are guarded. result_content and the body decoding stay outside, so a
    // KeyError from either is not mistaken for an absent result.
    const bool found = without_key_error(
        [&] { body = get_item(get_item(result, names::model), analysis::names::body); });
    nb::object archive;
    if (found)
        archive = call(c.global(analysis::names::get_file_body), {body});
    if (!found || archive.is_none())
        raise(c.global(analysis::names::ExecutionError),
              "Zip-file with results not available. Call .execute() "
              "before calling .get_model() or .get_result()");
    return archive;
}

// Opens the archive anew on each call. A name that is not in the archive makes ZipFile.read raise
// KeyError, which `member` relies on to tell that a file is absent.
nb::object get_file_from_zip(Call& c) {
    auto [self, file_name, as_file] = c.args<3>();
    nb::object archive = call_method(self, names::get_plindor_result_content);
    nb::object zip = call_method(c.global(names::zipfile), names::ZipFile, {archive});
    // The read returns bytes held in memory, so the data stays usable after the context has closed
    // the archive.
    nb::object data = with_context(
        zip, [&](nb::handle opened) { return call_method(opened, names::read, {file_name}); });
    if (truth(as_file))
        return call_method(c.global(analysis::names::File), analysis::names::from_data, {data});
    return call(c.global(analysis::names::BytesIO), {data});
}

// Goes through the Python method by name, so an override in a subclass takes effect. When `found`
// comes back false the returned object is invalid, and the caller must raise instead of returning
// it.
nb::object member(nb::handle self, nb::handle name, nb::handle as_file, bool& found) {
    nb::object value;
    found = without_key_error([&] {
        value = call_method_kw(self, names::get_file_from_zip, {name},
                               {{analysis::names::as_file, as_file}});
    });
    return value;
}

// Looks up `results.rfx`, a different name from the `input.rfx` that was sent.
nb::object get_model(Call& c) {
    auto [self, as_file] = c.args<2>();
    bool found = false;
    nb::object value = member(self, nb::str("results.rfx"), as_file, found);
    if (!found)
        raise(c.global(analysis::names::ExecutionError),
              "Could not find model within the result file");
    return value;
}

nb::object get_result(Call& c) {
    auto [self, load_case, as_file] = c.args<3>();
    // The number goes through str first, so 3 asks for `summary_3.json`. The loading type is not
    // part of the name: a load case and a combination with the same number map to the same file.
    const std::string case_text = to_text(nb::str(load_case));
    bool found = false;
    nb::object value = member(self, str_passing("summary_" + case_text + ".json"), as_file, found);
    // Raises ValueError where get_model raises ExecutionError, since here the cause can be the
    // caller's choice of number.
    if (!found)
        raise(nb::handle(PyExc_ValueError),
              "Could not find results for load case/combination " + case_text +
                  ". Perform a 'WriteResultsAction' on the desired load cases to make it "
                  "available here.");
    return value;
}

void bind_analysis(Module& m) {
    ClassBuilder cls(
        m, "PLINDORAnalysis", {m.globals()["ExternalProgram"]},
        " Runs a plindor model on a worker with an ordered list of actions.\n\n"
        "    :param rfx_file: the plindor input model.\n"
        "    :param actions: the actions, performed one after the other; a "
        "WriteResultsAction is needed\n        before get_result can return "
        "anything.\n\n"
        "    :raises ExecutionError: when the run fails; its message says more.\n    ");
    // `as_file` has a default on the two public getters but none on `_get_file_from_zip`, so calls
    // to that one must pass it, as `member` does.
    cls.method({"__init__",
                analysis_init,
                {self_(), arg("rfx_file", Ann::expr("Union[BytesIO, File]")),
                 arg("actions", Ann::expr("List[PLINDORAction]"))},
                Ann::unannotated()})
        .method(
            {"_generate_job_content", generate_job_content, {self_()}, Ann::expr("_JobContent")})
        .method({"_handle_execution_error",
                 handle_execution_error,
                 {self_(), arg("message", Ann::str())},
                 Ann::returns_none()})
        .method({"get_model",
                 get_model,
                 {self_(), kwonly("as_file", Ann::bool_()).def(false)},
                 Ann::expr("Union[BytesIO, File]"),
                 " The model returned after the analysis.\n\n"
                 "        :param as_file: return as BytesIO (default) or File.\n        "})
        .method(
            {"get_result",
             get_result,
             {self_(), arg("load_case", Ann::int_()), kwonly("as_file", Ann::bool_()).def(false)},
             Ann::expr("Union[BytesIO, File]"),
             " The result summary of one load case or combination, written by a "
             "WriteResultsAction.\n\n"
             "        :param load_case: number of the load case or combination.\n"
             "        :param as_file: return as BytesIO (default) or File.\n        "})
        .method({"_get_plindor_result_content",
                 get_plindor_result_content,
                 {self_()},
                 Ann::expr("BytesIO")})
        .method({"_get_file_from_zip",
                 get_file_from_zip,
                 {self_(), arg("file_name", Ann::str()), kwonly("as_file", Ann::bool_())},
                 Ann::expr("Union[BytesIO, File]")});
    cls.finish_and_bind();
}

// The imports come first because the binders read ABC and ExternalProgram from the module globals,
// and the methods look up json, zipfile, BytesIO and the rest there when they run. The typing
// names serve the annotation expressions.
void body(Module& m) {
    m.import("base64");
    m.import("json");
    m.import("zipfile");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("enum", {"Enum"});
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"List", "Optional", "Tuple", "Union"});
    m.from_import("core", {"File"}, 2);
    m.from_import("errors", {"ExecutionError"}, 2);
    m.from_import("ostrel", {"ExternalProgram", "_JobContent", "_get_file_body"}, 1);
    // Actions are bound first; the analysis names PLINDORAction in an annotation.
    bind_actions(m);
    bind_analysis(m);
}

const ModuleSpec definition{"tarnel.external.plindor", body};

} // namespace

} // namespace tarnel::plindor

// Sits outside the namespaces, so the definition is named in full; the unnamed namespace adds
// nothing to that path.
TARNEL_MODULE(plindor, tarnel::plindor::definition)
