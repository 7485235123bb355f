// tarnel.external.generic: any executable that the worker's configuration names.
#include "analysis/analysis.h"
#include "json/json.h"

namespace tarnel::generic {

namespace {

using namespace tarnel::analysis;

namespace names {
// `files` is the attribute on the analysis object and `files_key` the entry in the worker's
// result; they differ by the underscore. This namespace hides `analysis::names` inside the file
// despite the using directive, so shared names have to be written with their full qualifier.
inline Name files{"_files"}, executable_key{"_executable_key"},
    output_filenames{"_output_filenames"}, dumps{"dumps"}, json{"json"}, filename{"filename"},
    files_key{"files"};
} // namespace names

// The check is on None while the stores below test truth, so an empty value counts as given.
// `GenericAnalysis(files=[])` passes and ends with `[]`, `""` and `[]`, whereas a call without
// arguments raises ValueError before the base class is touched.
nb::object init(Call& c) {
    auto [self, files, executable_key, output_filenames] = c.args<4>();
    if (files.is_none() && executable_key.is_none() && output_filenames.is_none())
        raise(nb::handle(PyExc_ValueError),
              "Invalid call: should define `files`, `executable_key` or `output_filenames`");
    // The base `__init__` is fetched from the class and not from the instance, so `self` has to be
    // passed explicitly.
    call(getattr(c.global(analysis::names::ExternalProgram), analysis::names::init),
         {self, nb::str("generic"), nb::int_(1)});
    // A non-empty list is kept as the caller's own object, not copied, so changes made to it
    // before the job is written show up in the job. An empty list or None is replaced by a new
    // list, which lets the later code iterate without a None check. The other two attributes
    // follow the same pattern.
    setattr(self, names::files, truth(files) ? nb::borrow(files) : nb::object(nb::list()));
    setattr(self, names::executable_key,
            truth(executable_key) ? nb::borrow(executable_key) : nb::object(nb::str("")));
    setattr(self, names::output_filenames,
            truth(output_filenames) ? nb::borrow(output_filenames) : nb::object(nb::list()));
    return nb::none();
}

// The view points into a buffer that the str object owns, so it is valid only as long as `text`
// lives. The size comes from Python, which keeps embedded null characters, and it counts bytes:
// "é" gives 2.
std::string_view utf8(nb::handle text) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    // Python has already set the exception here, for instance for a lone surrogate that UTF-8
    // can't encode, so it only has to be passed on.
    if (!data)
        throw_pending();
    return {data, size_t(size)};
}

// A JSON string body: the text's escapes, without the quotes.
nb::object escaped(nb::handle value) {
    // Values that are not str are converted with Python's `str()` first. `text` has to stay a
    // named local, because the view from `utf8` borrows its buffer while the escapes are written.
    // A name such as `a"b` comes out as `a\"b`.
    nb::object text = PyUnicode_Check(value.ptr()) ? nb::borrow(value) : nb::str(value);
    std::string out;
    json::write_escaped(utf8(text), out);
    return make_str(out);
}

void write(nb::handle w, nb::handle text) {
    call_method(w, analysis::names::write, {text});
}

void write(nb::handle w, const char* text) {
    write(w, nb::str(text));
}

// Writes the members of a JSON object without the surrounding braces, which the caller has to
// supply. One file and one output name give `"files": [{"filename": "in.txt", "body": "..."}],
// "output_filenames": ["out.txt"], "executable_key": "key"`. All three members are written even
// when empty.
nb::object write_job_content(Call& c) {
    auto [self, w] = c.args<2>();
    write(w, "\"files\": [");
    nb::object iterator = iterate(getattr(self, names::files));
    bool first = true;
    for (nb::object pair = next_item(iterator); pair.is_valid(); pair = next_item(iterator)) {
        nb::object name_content[2];
        unpack(pair, name_content, 2);
        nb::handle content = name_content[1];
        nb::object source;
        bool opened = false;
        // A File is opened here and so must be closed here. A BytesIO belongs to the caller and is
        // left open, which `opened` records.
        if (is_instance(content, c.global(analysis::names::File))) {
            source = call_method(content, analysis::names::open_binary);
            opened = true;
        } else if (is_instance(content, c.global(analysis::names::BytesIO))) {
            source = nb::borrow(content);
        } else {
            // Raised before this entry writes anything, but the text of earlier entries is already
            // in `w`, so the output is incomplete after a failure.
            raise(nb::handle(PyExc_NotImplementedError));
        }
        try {
            // The separator goes in front of each entry but the first, so there is no trailing
            // comma and an empty list gives `[]`.
            if (!first)
                write(w, ", ");
            first = false;
            write(w, "{\"filename\": \"");
            write(w, escaped(name_content[0]));
            write(w, "\", \"body\": \"");
            call_method_kw(self, analysis::names::write_file_content, {w, source},
                           {{analysis::names::base64_encoding, nb::bool_(true)}});
            write(w, "\"}");
        } catch (nb::python_error&) {
            // The stream opened from a File is closed on every path; the failure passes on.
            if (opened)
                call_method(source, analysis::names::close);
            // If `close` itself raises above, that error leaves the handler in place of the
            // original one.
            throw;
        }
        // The close after success stands outside the try block, so an error from it doesn't reach
        // the handler and cause a second close.
        if (opened)
            call_method(source, analysis::names::close);
    }
    write(w, "], ");
    write(w, "\"output_filenames\": ");
    // `json.dumps` adds the brackets, quotes and escapes for the whole list, so nothing is escaped
    // by hand here.
    write(w, call_method(c.global(names::json), names::dumps,
                         {getattr(self, names::output_filenames)}));
    write(w, ", ");
    write(w, "\"executable_key\": \"");
    write(w, escaped(getattr(self, names::executable_key)));
    write(w, "\"");
    return nb::none();
}

// Each row holds a text of the worker, the name of the exception class and the message for the
// user. A row with a new exception class also needs its import in `body`.
constexpr MessageRow messages[] = {
    {"Error converting config.ExecutablePath into absolute path", analysis::names::ExecutionError,
     "Error reading path from configuration file, please check the configuration file"},
    {"Error calling executable", analysis::names::ExecutionError,
     "Cannot complete analysis, please check inputs, configuration file and server"},
    {"DIGW execution error", analysis::names::LicenseError,
     "DIGW cannot be executed, please check license"},
};

// Returns None when `raise_mapped` comes back without raising.
nb::object handle_execution_error(Call& c) {
    auto [self, message] = c.args<2>();
    raise_mapped(c, message, messages);
    return nb::none();
}

// Searches the entries in order and stops at the first with an equal name, so of two files with
// the same name the first is returned. Only the matching body is decoded. A name that is not in
// the result gives None and no error.
nb::object get_output_file(Call& c) {
    auto [self, filename, as_file] = c.args<3>();
    nb::object result = result_content(self);
    nb::object iterator = iterate(get_item(result, names::files_key));
    for (nb::object entry = next_item(iterator); entry.is_valid(); entry = next_item(iterator)) {
        if (!eq(get_item(entry, names::filename), filename))
            continue;
        nb::object body = call(c.global(analysis::names::get_file_body),
                               {get_item(entry, analysis::names::body)});
        return output_value(c, body, truth(as_file));
    }
    return nb::none();
}

// The base class is taken from the module's globals, so the import of `ExternalProgram` has to
// come first.
void bind_generic_analysis(Module& m) {
    ClassBuilder cls(
        m, "GenericAnalysis", {m.globals()["ExternalProgram"]},
        " Runs an executable on a worker.\n\n"
        "    For security the executable must be defined in the configuration file of the worker, "
        "and it must be\n    blocking: started from a command prompt, it returns only when it has "
        "finished.\n\n"
        "    :raises LicenseError: no license available.\n"
        "    :raises ExecutionError: generic error. Error message provides more information.\n   "
        " ");
    cls.method(
           {"__init__",
            init,
            {self_(), arg("files", Ann::expr("List[Tuple[str, Union[BytesIO, File]]]")).def_none(),
             arg("executable_key", Ann::str()).def_none(),
             arg("output_filenames", Ann::expr("List[str]")).def_none()},
            Ann::unannotated(),
            "\n        :param files: Files that are transferred to the working directory on "
            "the server.\n"
            "            Each file is a pair of the file name, used to save the file on the "
            "worker, and the content.\n"
            "        :param executable_key: The key of the executable that needs to be "
            "evaluated.\n"
            "            The key must be present in the configuration file of the worker.\n"
            "        :param output_filenames: A list of filenames (including extension) that "
            "are to be transferred back to the SDK.\n"
            "            Each name is relative to the working directory.\n\n"
            "        At least one of the attributes above should be included in the call.\n"
            "        "})
        .method({"_write_job_content",
                 write_job_content,
                 {self_(), arg("w", Ann::expr("TextIO"))},
                 Ann::returns_none()})
        .method({"_handle_execution_error",
                 handle_execution_error,
                 {self_(), arg("message", Ann::str())},
                 Ann::returns_none()})
        .method({"get_output_file",
                 get_output_file,
                 {self_(), arg("filename", Ann::str()), kwonly("as_file", Ann::bool_()).def(false)},
                 Ann::expr("Optional[Union[BytesIO, File]]"),
                 " Method can be used to retrieve the results generated by running an external "
                 "analysis.\n        Call method 'execute' first.\n\n"
                 "        :param filename: The name of the file (including extension) that you "
                 "want to get.\n"
                 "        :param as_file: Return as BytesIO (default) or File\n        "});
    cls.finish_and_bind();
}

// The numbers are relative import levels: from `tarnel.external.generic`, level 1 reaches
// `tarnel.external.ostrel` and level 2 `tarnel.core` and `tarnel.errors`. The imports come before
// the class because its base, its annotations and the `c.global` lookups in the methods use these
// names.
void body(Module& m) {
    m.import("json");
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"List", "Optional", "TextIO", "Tuple", "Union"});
    m.from_import("core", {"File"}, 2);
    m.from_import("ostrel", {"ExternalProgram", "_get_file_body"}, 1);
    m.from_import("errors", {"ExecutionError", "LicenseError"}, 2);
    bind_generic_analysis(m);
}

const ModuleSpec definition{"tarnel.external.generic", body};

} // namespace

} // namespace tarnel::generic

TARNEL_MODULE(generic, tarnel::generic::definition)
