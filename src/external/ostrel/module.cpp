// The job framework module: its namespace, in binding order.
#include "ostrel.h"

#include "codec.h"

namespace tarnel::ostrel {

nb::object ByteStream::read(Py_ssize_t size) const { return file_.attr("read")(size); }

void ByteStream::seek(Py_ssize_t offset, int whence) const { file_.attr("seek")(offset, whence); }

Py_ssize_t ByteStream::tell() const {
    nb::object position = file_.attr("tell")();
    Py_ssize_t n = PyNumber_AsSsize_t(position.ptr(), PyExc_OverflowError);
    if (n == -1 && PyErr_Occurred())
        throw nb::python_error();
    return n;
}

std::string_view bytes_view(nb::handle owner) {
    if (PyBytes_Check(owner.ptr()))
        return {PyBytes_AS_STRING(owner.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(owner.ptr()))};
    if (PyByteArray_Check(owner.ptr()))
        return {PyByteArray_AS_STRING(owner.ptr()),
                static_cast<size_t>(PyByteArray_GET_SIZE(owner.ptr()))};
    raise_format(PyExc_TypeError, "a bytes-like object is required, not '%.200s'",
                 Py_TYPE(owner.ptr())->tp_name);
}

Py_ssize_t find_word_position(const ByteStream& file, nb::handle word, Py_ssize_t start,
                              Py_ssize_t buffer_size) {
    const Py_ssize_t word_size = PyObject_Length(word.ptr());
    if (word_size < 0)
        throw nb::python_error();
    if (buffer_size < word_size)
        raise(nb::handle(PyExc_ValueError),
              "The buffer size must be equal or larger than the string being searched for.");
    file.seek(0, 2);
    const Py_ssize_t file_size = file.tell();
    file.seek(start);
    const Py_ssize_t overlap = word_size - 1;
    const bool raw = PyBytes_Check(word.ptr());
    for (;;) {
        Py_ssize_t position = file.tell();
        if (overlap <= position && position < file_size)
            file.seek(position - overlap);
        nb::object buffer = file.read(buffer_size);
        const Py_ssize_t length = PyObject_Length(buffer.ptr());
        if (length < 0)
            throw nb::python_error();
        if (length == 0)
            return -1;
        Py_ssize_t index;
        if (raw && PyBytes_Check(buffer.ptr())) {
            size_t hit = find_bytes(bytes_view(buffer), bytes_view(word));
            index = hit == std::string_view::npos ? -1 : static_cast<Py_ssize_t>(hit);
        } else {
            nb::object found = buffer.attr("find")(word);
            index = PyNumber_AsSsize_t(found.ptr(), PyExc_OverflowError);
            if (index == -1 && PyErr_Occurred())
                throw nb::python_error();
        }
        if (index >= 0)
            return file.tell() - (length - index);
    }
}

void log_error(Call& c, std::string_view message) { log(c.global(n_logger), "error", message); }

bool truthy(nb::handle value) {
    int r = PyObject_IsTrue(value.ptr());
    if (r < 0)
        throw nb::python_error();
    return r == 1;
}

namespace {

void body(Module& m) {
    for (const char* name : {"base64", "logging", "json", "time", "warnings", "zlib"})
        m.import(name);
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
    for (const auto& [message, text] : rows)
        rendal[message] = nb::make_tuple(text, error);
    m.bind("_rendal_exception_map", rendal);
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
