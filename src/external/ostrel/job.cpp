// ExternalProgram: one job on a worker, from creation to the stored result.
#include "ostrel.h"

#include "codec.h"

#include <cstring>

namespace tarnel::ostrel {

namespace {

bool queue_is(nb::handle queue, std::initializer_list<const char*> names) {
    if (!PyUnicode_Check(queue.ptr()))
        return false;
    for (const char* name : names)
        if (PyUnicode_CompareWithASCIIString(queue.ptr(), name) == 0)
            return true;
    return false;
}

// response.status_code == code, compared as Python compares.
bool status_is(nb::handle response, long code) {
    int r = PyObject_RichCompareBool(response.attr("status_code").ptr(), nb::int_(code).ptr(), Py_EQ);
    if (r < 0)
        throw nb::python_error();
    return r == 1;
}

nb::object session(Call& c) { return c.global(n_Context).attr("session"); }

// Header dicts: the second mapping's entries replace those of the same name in the first.
nb::dict merged(nb::handle first, nb::handle second) {
    nb::dict d;
    if (first.is_valid() && PyDict_Update(d.ptr(), first.ptr()) < 0)
        throw nb::python_error();
    if (PyDict_Update(d.ptr(), second.ptr()) < 0)
        throw nb::python_error();
    return d;
}

nb::str text(nb::handle value) { return nb::str(value); }

nb::object program_init(Call& c) {
    nb::handle self = c.self();
    nb::setattr(self, "_queue_name", c[1]);
    nb::setattr(self, "_result_content", nb::none());
    nb::setattr(self, "_version", c[2]);
    return nb::none();
}

nb::object job_content(Call& c) {
    nb::object generated = c.self().attr("_generate_job_content")();
    nb::object serialized = generated.attr("_serialize")();
    nb::object content;
    if (PyDict_CheckExact(serialized.ptr())) {
        content = nb::steal(PyDict_Copy(serialized.ptr()));
    } else if (serialized.is_none() || !PyMapping_Check(serialized.ptr()) ||
               !nb::hasattr(serialized, "keys")) {
        raise_format(PyExc_TypeError, "argument after ** must be a mapping, not %.200s",
                     Py_TYPE(serialized.ptr())->tp_name);
    } else {
        content = nb::dict();
        if (PyDict_Merge(content.ptr(), serialized.ptr(), 1) < 0)
            throw nb::python_error();
    }
    if (!content.is_valid())
        throw nb::python_error();
    content["version"] = c.self().attr("_version");
    return content;
}

nb::object generate_job_content(Call&) { raise(nb::handle(PyExc_NotImplementedError)); }

nb::object write_job_content(Call&) { return nb::none(); }

nb::object handle_execution_error(Call&) { return nb::none(); }

nb::object handle_generic_error(Call& c) {
    nb::handle message = c[1];
    nb::handle status = c[2];
    nb::object error = c.global(n_ExecutionError);
    static const std::pair<const char*, const char*> messages[] = {
        {"Error creating directory", "Error creating directory, please check worker permissions"},
        {"Remove files error 1", "Error removing files, please check worker permissions"},
        {"Remove files error 2", "Error removing files, please check worker permissions"},
        {"Remove files error 3", "Error removing files, please check worker permissions"},
    };
    if (!message.is_none())
        for (const auto& [worker_message, text] : messages)
            if (PyUnicode_CompareWithASCIIString(message.ptr(), worker_message) == 0)
                raise(error, text);
    std::string text = "Current worker version does not support the feature you are requesting on '" +
                       to_string(nb::handle(reinterpret_cast<PyObject*>(Py_TYPE(c.self().ptr())))
                                     .attr("__name__")) +
                       "'. Please contact TARNEL to receive the latest worker.";
    if (!status.is_none() &&
        PyUnicode_CompareWithASCIIString(status.ptr(), "CONTENT_VERSION_NOT_SUPPORTED_ERROR") == 0)
        raise(error, text);
    return nb::none();
}

// Writes the streamed job content into a new File: "{", the subclass's members, version, timeout.
nb::object write_streamed_content(Call& c, nb::handle timeout) {
    nb::object file = c.global(n_File)();
    with_context(file.attr("open")(nb::arg("encoding") = "utf-8"), [&](nb::handle w) {
        nb::object write = w.attr("write");
        write("{");
        c.self().attr("_write_job_content")(w);
        write(nb::str(", \"version\": ") + text(c.self().attr("_version")));
        write(nb::str(", \"execution_timeout\": ") + text(timeout));
        write("}");
        return nb::object();
    });
    return file;
}

nb::object upload_streamed(Call& c, nb::handle timeout, nb::handle url, nb::handle fields,
                           nb::handle user_agent) {
    nb::object file = write_streamed_content(c, timeout);
    // The reader stays open for the whole request.
    return with_context(file.attr("open_binary")(), [&](nb::handle reader) {
        nb::object body = c.global(n_MultipartEncoder)(fields, reader);
        nb::dict headers;
        headers["Content-Type"] = body.attr("content_type");
        if (PyDict_Update(headers.ptr(), user_agent.ptr()) < 0)
            throw nb::python_error();
        return session(c).attr("post")(url, nb::arg("data") = body, nb::arg("headers") = headers,
                                       nb::arg("timeout") = 10);
    });
}

nb::object upload_whole(Call& c, nb::handle timeout, nb::handle url, nb::handle fields,
                        nb::handle user_agent) {
    nb::object content = nb::steal(
        PyObject_CallOneArg(reinterpret_cast<PyObject*>(&PyDict_Type), c.self().attr("_job_content").ptr()));
    if (!content.is_valid())
        throw nb::python_error();
    content["execution_timeout"] = timeout;
    nb::object file_content = c.global(n_json).attr("dumps")(content).attr("encode")("utf-8");
    nb::dict files;
    files["file"] = file_content;
    return session(c).attr("post")(url, nb::arg("data") = fields,
                                   nb::arg("headers") = merged({}, user_agent),
                                   nb::arg("files") = files, nb::arg("timeout") = 10);
}

nb::object execute(Call& c) {
    nb::handle self = c.self();
    nb::handle timeout = c[1];
    nb::object context = c.global(n_Context);
    if (context.attr("job_token").is_none())
        raise(nb::handle(PyExc_OSError), "Job token is not initialized");
    nb::object authorization = c.global(n_auth_header)(context.attr("job_token"));
    nb::object user_agent = c.global(n_user_agent)();
    nb::dict headers = merged(authorization, user_agent);
    nb::object queue = self.attr("_queue_name");
    nb::object queue_text = text(queue);

    nb::object endpoint = c.global(n_api_endpoint)();
    nb::object response =
        session(c).attr("post")(endpoint + nb::str("jobs/") + queue_text + nb::str("/"),
                                nb::arg("json") = nb::dict(), nb::arg("headers") = headers,
                                nb::arg("timeout") = 10);
    if (!status_is(response, 200)) {
        if (status_is(response, 404))
            raise_with(nb::handle(PyExc_ConnectionError), response.attr("json")()["detail"]);
        raise(nb::handle(PyExc_ConnectionError), "External program is not accessible");
    }
    nb::object answer = response.attr("json")();
    nb::object upload_url = answer["upload_url"];
    nb::object upload_fields = answer["upload_data"];
    nb::object job_id = answer["id"];

    if (queue_is(queue, {"melvar", "merrowin", "brondel", "generic"}))
        response = upload_streamed(c, timeout, upload_url, upload_fields, user_agent);
    else
        response = upload_whole(c, timeout, upload_url, upload_fields, user_agent);
    if (!status_is(response, 204))
        raise(nb::handle(PyExc_ValueError), "Sending job to external program has failed.");

    nb::object job_path = nb::str("jobs/") + queue_text + nb::str("/") + text(job_id);
    session(c).attr("post")(c.global(n_api_endpoint)() + job_path + nb::str("/start/"),
                            nb::arg("headers") = headers, nb::arg("timeout") = 10);

    long wait_time = 0;
    nb::object start_time = c.global(n_time).attr("time")();
    nb::object result_content = nb::none();
    bool finished = false;
    nb::object polling_url = c.global(n_api_endpoint)() + job_path;
    for (;;) {
        nb::object elapsed = c.global(n_time).attr("time")() - start_time;
        int running = PyObject_RichCompareBool(elapsed.ptr(), timeout.ptr(), Py_LT);
        if (running < 0)
            throw nb::python_error();
        if (!running)
            break;
        response = session(c).attr("get")(polling_url, nb::arg("headers") = headers,
                                          nb::arg("timeout") = 10);
        if (status_is(response, 200)) {
            nb::object job = response.attr("json")();
            nb::object job_status = job["status"];
            nb::object message = job["message"];
            nb::object result_url = job["result_url"];
            if (!job_status.equal(nb::str("SUCCESS"))) {
                self.attr("_handle_generic_error")(message, job_status);
                self.attr("_handle_execution_error")(message);
                raise(c.global(n_ExecutionError), "Something went wrong during the execution.");
            }
            if (queue_is(queue, {"melvar", "fennick"})) {
                result_content = c.global(n_StreamedDict).attr("from_url")(result_url);
            } else {
                nb::object result = session(c).attr("get")(
                    result_url, nb::arg("headers") = merged({}, user_agent), nb::arg("timeout") = 10);
                if (!status_is(result, 200))
                    raise(nb::handle(PyExc_ValueError), "Result can not be obtained");
                result_content = c.global(n_json).attr("loads")(
                    result.attr("content").attr("decode")("utf-8"));
            }
            finished = true;
            break;
        }
        if (!status_is(response, 404))
            raise(nb::handle(PyExc_ValueError), "Unexpected error");
        if (wait_time < 5)
            ++wait_time;
        log(c.global(n_logger), "info",
            "External analysis not yet finished, waiting " + std::to_string(wait_time) +
                " seconds to retry...");
        c.global(n_time).attr("sleep")(wait_time);
    }
    // A finished job never times out, even when its result is JSON null.
    if (!finished)
        raise(nb::handle(PyExc_TimeoutError), "Timeout: external analysis has taken longer than " +
                                                  to_string(timeout) + " seconds");
    log(c.global(n_logger), "info", "External analysis completed successfully, returning results");
    nb::setattr(self, "_result_content", result_content);
    return nb::none();
}

nb::object get_result_content(Call& c) {
    nb::object result = c.self().attr("_result_content");
    if (result.is_none()) {
        log_error(c, result_content_not_present);
        raise(nb::handle(PyExc_ValueError), result_content_not_present);
    }
    return result;
}

nb::object get_result(Call& c) {
    nb::object result = c.self().attr("_get_result_content")();
    if (truthy(c[2]) && nb::isinstance(result, c.global(n_StreamedDict)))
        return result.attr("get_value_as_file")(c[1], nb::arg("base64_decode") = c[3]);
    return c.global(n_get_file_body)(result[c[1]]);
}

// bytes.decode(encoding) of `data`, without a bytes object where the encoding is a str.
nb::object decode_text(std::string_view data, nb::handle encoding) {
    if (!PyUnicode_Check(encoding.ptr()))
        return nb::bytes(data.data(), data.size()).attr("decode")(encoding);
    const char* name = PyUnicode_AsUTF8(encoding.ptr());
    PyObject* text =
        name ? PyUnicode_Decode(data.data(), static_cast<Py_ssize_t>(data.size()), name, nullptr)
             : nullptr;
    if (!text)
        throw nb::python_error();
    return nb::steal(text);
}

constexpr Py_ssize_t copy_chunk = 59049; // 3**10: base64 of every full chunk needs no padding

nb::object write_file_content_to_file(Call& c) {
    nb::handle file_to = c[0];
    ByteStream source(c[1]);
    nb::handle encoding = c[2];
    const bool base64 = truthy(c[3]);
    nb::object write = file_to.attr("write");
    const Py_ssize_t position = source.tell();
    source.seek(0);
    std::string encoded;
    for (;;) {
        nb::object chunk = source.read(copy_chunk);
        std::string_view data = bytes_view(chunk);
        if (data.empty())
            break;
        if (base64) {
            encoded.clear();
            base64_encode(data, encoded);
            data = encoded;
        }
        write(decode_text(data, encoding));
    }
    source.seek(position);
    return nb::none();
}

} // namespace

void bind_external_program(Module& m) {
    ClassBuilder cls(m, "ExternalProgram", {m.globals()["ABC"]},
                     " Base class for an external analysis.\n\n"
                     "    .. warning:: Do not use this class directly in an application.\n    ");
    cls.method({"__init__", program_init,
                {self_(), arg("queue_name", Ann::str()), arg("version", Ann::int_())},
                Ann::none(),
                "\n        :param queue_name: name of the outside integration.\n"
                "        :param version: version of the interface between the kit and the worker.\n        "})
        .property({"_job_content", job_content, {self_()}, Ann::dict()})
        .method({"_generate_job_content", generate_job_content, {self_()},
                 Ann::object(m.globals()["_JobContent"]),
                 " The specific job content is generated in the class that inherits from this "
                 "base class. "})
        .method({"_write_job_content", write_job_content, {self_(), arg("w", Ann::expr("TextIO"))},
                 Ann::object(Py_None), " Write without the opening and closing bracket! "})
        .method({"_handle_execution_error", handle_execution_error,
                 {self_(), arg("message", Ann::str())}, Ann::object(Py_None)})
        .method({"_handle_generic_error", handle_generic_error,
                 {self_(), arg("message", Ann::str()), arg("status", Ann::str())},
                 Ann::object(Py_None), " Error mapping applicable for all workers. "})
        .method({"execute", execute, {self_(), arg("timeout", Ann::int_()).def(25)},
                 Ann::object(Py_None),
                 " Runs the external analysis on a worker.\n\n"
                 "        :param timeout: time limit in seconds.\n\n"
                 "        :raises TimeoutError: when the time limit is exceeded.\n"
                 "        :raises ConnectionError: when no worker is installed or connected.\n"
                 "        :raises ExecutionError: when the outside program cannot execute with the "
                 "given inputs.\n        "})
        .method({"_get_result_content", get_result_content, {self_()},
                 Ann::expr("Union[dict, _StreamedDict]")})
        .method({"_get_result", get_result,
                 {self_(), arg("key", Ann::str()), kwonly("as_file", Ann::bool_()),
                  kwonly("base64_decode", Ann::bool_()).def(true)},
                 Ann::expr("Optional[Union[BytesIO, File]]")})
        .static_method({"_write_file_content_to_file", write_file_content_to_file,
                        {arg("file_to", Ann::expr("TextIO")), arg("file_from", Ann::expr("BinaryIO")),
                         kwonly("encoding", Ann::str()).def("utf-8"),
                         kwonly("base64_encoding", Ann::bool_()).def(false)},
                        Ann::object(Py_None),
                        " Writes the content of file_from to file_to in chunks.\n\n"
                        "        :param encoding: the encoding from bytes to text.\n"
                        "        :param base64_encoding: whether base64 is applied.\n        "});
    cls.finish_and_bind();
}

} // namespace tarnel::ostrel
