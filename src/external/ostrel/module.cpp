// The job framework module: its namespace, in binding order.
#include "ostrel.h"

namespace tarnel::ostrel {

namespace {

// Order matters here: the error table below reads ExecutionError from the namespace, and
// bind_job_content takes _SerializableObject from it as a base class, so both from_import calls
// must run before them.
void body(Module& m) {
    for (const char* name : {"base64", "logging", "json", "time", "warnings", "zlib"})
        m.import(name);
    m.state().keep(Kept::Binascii, m.import_hidden("binascii"));
    m.state().keep(Kept::Zlib, m.import_hidden("zlib"));
    PyObject* isal = PyImport_ImportModule("isal.isal_zlib");
    if (!isal) {
        // Only an ImportError, which includes ModuleNotFoundError, counts as isal being absent; an
        // exception of another kind raised while it loads goes on to the importer.
        if (!PyErr_ExceptionMatches(PyExc_ImportError))
            throw_pending();
        // Left set, the handled error would still be pending during the Python calls that follow.
        PyErr_Clear();
    }
    // None is a real value for this slot: PieceWriter compares it with Py_None to decide that gzip
    // streams go to zlib.
    m.state().keep(Kept::IsalZlib, isal ? nb::steal(isal) : nb::none());
    m.from_import("abc", {"ABC"});
    m.from_import("io", {"BytesIO", "SEEK_END"});
    m.from_import("typing", {"Any", "Optional", "Union", "Iterator", "IO", "cast", "AnyStr",
                             "ItemsView", "KeysView", "TextIO", "BinaryIO"});
    m.from_import("core",
                  {"_Context", "_SerializableObject", "File", "_MultipartEncoder",
                   "_get_requests_authorization_header", "_get_requests_user_agent_header",
                   "_get_api_endpoint"},
                  2);
    m.from_import("errors", {"ExecutionError"}, 2);
    m.bind("logger", m.logger(m.name()));
    m.bind("RESULT_CONTENT_NOT_PRESENT", nb::str(result_content_not_present));

    nb::object error = m.globals()["ExecutionError"];
    nb::dict rendal;
    const char* stuck = "Cannot complete Rendal analysis, please check program on external "
                        "calculation server";
    const std::pair<const char*, const char*> rows[] = {
        {"Something went wrong in killing Rendal after it got stuck", stuck},
        {"An error occured when running Rendal", stuck},
        {"Rendal got stuck after access violation error", stuck},
        {"Rendal did not start properly. Check correctness of input file and installation",
         "Cannot start program, please check external calculation server and input file"},
        {"Rendal output file was removed unexpectedly",
         "Unable to read output file, please check external program and worker installation"},
        {"Rendal application is stuck", stuck},
    };
    // Each row becomes message -> (text, ExecutionError class), so "Rendal application is stuck"
    // maps to (stuck, ExecutionError).
    for (const auto& [message, text] : rows)
        rendal[message] = nb::make_tuple(text, error);
    m.bind("_rendal_exception_map", rendal);
    // PieceCutter cuts by its own constant, base64_quantum, so rebinding this name does not alter
    // the decoding; keep the two equal.
    m.bind("_BASE64_MIN_DECODE_CHUNK", nb::int_(4));

    bind_job_content(m);
    bind_streamed_dict(m);
    bind_external_program(m);
    bind_result_functions(m);
}

const ModuleSpec definition{"tarnel.external.ostrel", body};

} // namespace

} // namespace tarnel::ostrel

TARNEL_MODULE(ostrel, tarnel::ostrel::definition)
