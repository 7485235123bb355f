// ExternalProgram: one job on a worker, from creation to the stored result.
#include "ostrel.h"

#include "codec.h"
#include "stream.h"

namespace tarnel::ostrel {

namespace {

// A queue name that is not a str matches nothing, so callers then take their default branch
// instead of failing.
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
    return eq(getattr(response, names::status_code), nb::int_(code));
}

// Looked up from Context at every use and not kept in Run, so a request goes through whichever
// session Context holds at that moment.
nb::object session(const Call& c) {
    return getattr(c.global(names::Context), names::session);
}

// Header dicts: the second mapping's entries replace those of the same name in the first.
nb::dict merged(nb::handle first, nb::handle second) {
    nb::dict headers;
    // A null first handle stands for "no base headers": merged({}, x) yields a fresh dict with the
    // entries of x alone.
    if (first.is_valid())
        headers.update(first);
    headers.update(second);
    return headers;
}

// Python's str() of the value, so numbers such as a version or a numeric id can be joined into
// URLs and JSON text.
nb::str text(nb::handle value) {
    return nb::str(value);
}

nb::object program_init(Call& c) {
    auto [self, queue_name, version] = c.args<3>();
    // None in result_content marks "no result yet"; get_result_content() tests for exactly that,
    // and execute() replaces it.
    setattr(self, names::queue_name, queue_name);
    setattr(self, names::result_content, nb::none());
    setattr(self, names::version, version);
    return nb::none();
}

// Builds what {**serialized, "version": version} would give in Python. The entries go into a new
// dict, so adding the version leaves the object returned by serialize() unchanged.
nb::object job_content(Call& c) {
    auto [self] = c.args<1>();
    nb::object generated = call_method(self, names::generate_job_content);
    nb::object serialized = call_method(generated, names::serialize);
    nb::object content;
    // An exact dict is copied directly. Anything else, dict subclasses included, must be a mapping
    // with keys(), or the TypeError that Python words for ** is raised.
    if (PyDict_CheckExact(serialized.ptr())) {
        content = checked(PyDict_Copy(serialized.ptr()));
    } else if (serialized.is_none() || !PyMapping_Check(serialized.ptr()) ||
               !PyObject_HasAttr(serialized.ptr(), names::keys.ptr())) {
        raise_format(PyExc_TypeError, "argument after ** must be a mapping, not %.200s",
                     Py_TYPE(serialized.ptr())->tp_name);
    } else {
        nb::dict copy;
        copy.update(serialized);
        content = std::move(copy);
    }
    // Set after the copy, so the program's version wins over a "version" entry of the serialized
    // content.
    content["version"] = getattr(self, names::version);
    return content;
}

// The hooks a subclass may leave as they are: they do nothing.
nb::object default_hook(Call&) {
    return nb::none();
}

// Turns known worker messages into ExecutionError texts for the user. Returning normally means
// "not recognised", and fetch_result() then goes on to the subclass's own hook.
nb::object handle_generic_error(Call& c) {
    auto [self, message, status] = c.args<3>();
    nb::object error = c.global(names::ExecutionError);
    static const std::pair<const char*, const char*> messages[] = {
        {"Error creating directory", "Error creating directory, please check worker permissions"},
        {"Remove files error 1", "Error removing files, please check worker permissions"},
        {"Remove files error 2", "Error removing files, please check worker permissions"},
        {"Remove files error 3", "Error removing files, please check worker permissions"},
    };
    // The whole message has to match, not a part of it. This table is tried before the status, so
    // a known message decides the text even when the status reports an unsupported content
    // version.
    if (!message.is_none())
        for (const auto& [worker_message, text] : messages)
            if (PyUnicode_CompareWithASCIIString(message.ptr(), worker_message) == 0)
                raise(error, text);
    // The name comes from the type of self, so the user reads the name of the concrete subclass
    // and not that of this base class.
    std::string text =
        "Current worker version does not support the feature you are requesting on '" +
        to_text(getattr(type_of(self), names::dunder_name)) +
        "'. Please contact TARNEL to receive the latest worker.";
    if (!status.is_none() &&
        PyUnicode_CompareWithASCIIString(status.ptr(), "CONTENT_VERSION_NOT_SUPPORTED_ERROR") == 0)
        raise(error, text);
    return nb::none();
}

// execute() ------------------------------------------------------------------------------------

// What the phases of one execute() share.
struct Run {
    // A reference, like the borrowed handles self and timeout below: a Run must not outlive the
    // execute() call whose arguments it points to.
    const Call& c;
    nb::handle self;
    nb::handle timeout;
    nb::dict headers;      // authorization and user agent, for the job endpoints
    nb::object user_agent; // alone, for the pre-signed upload and result URLs
    // Kept as given for queue_is(), which compares str objects only; queue_text is its str() form
    // for building URLs.
    nb::object queue;
    nb::object queue_text;
};

// The platform's answer to a new job.
struct CreatedJob {
    // Where the content is posted, and the form fields that must go with it. The id later becomes
    // the last part of the job path.
    nb::object upload_url;
    nb::object upload_fields;
    nb::object id;
};

// The headers and queue of a run, once the job token is known to be set.
Run prepare_run(const Call& c, nb::handle self, nb::handle timeout) {
    nb::object context = c.global(names::Context);
    // Checked before anything is sent, so a missing token raises OSError and no job is created on
    // the platform.
    if (getattr(context, names::job_token).is_none())
        raise(nb::handle(PyExc_OSError), "Job token is not initialized");
    nb::object auth_header = c.global(names::auth_header);
    nb::object authorization = call(auth_header, {getattr(context, names::job_token)});
    nb::object user_agent = call(c.global(names::user_agent));
    // The user agent is merged second and would replace an entry of the same name from the
    // authorization headers.
    nb::dict headers = merged(authorization, user_agent);
    nb::object queue = getattr(self, names::queue_name);
    nb::object queue_text = text(queue);
    return {c,
            self,
            timeout,
            std::move(headers),
            std::move(user_agent),
            std::move(queue),
            std::move(queue_text)};
}

// Registers an empty job with the platform; the content follows separately, to the upload URL in
// the answer. Every status but 200 ends in a ConnectionError, so the caller never sees a
// half-filled CreatedJob.
CreatedJob create_job(const Run& run) {
    nb::object endpoint = call(run.c.global(names::api_endpoint));
    nb::object requests = session(run.c);
    nb::object response = call_method_kw(
        requests, names::post, {endpoint + nb::str("jobs/") + run.queue_text + nb::str("/")},
        {{names::json, nb::dict()}, {names::headers, run.headers}, {names::timeout, nb::int_(10)}});
    if (!status_is(response, 200)) {
        // For a 404 the platform's own "detail" becomes the error's argument. Other failures get a
        // fixed text, and their body is not read.
        if (status_is(response, 404))
            raise_with(nb::handle(PyExc_ConnectionError),
                       call_method(response, names::json)["detail"]);
        raise(nb::handle(PyExc_ConnectionError), "External program is not accessible");
    }
    nb::object answer = call_method(response, names::json);
    return {answer["upload_url"], answer["upload_data"], answer["id"]};
}

// Writes the streamed job content into a new File: "{", the subclass's members, version, timeout.
nb::object write_streamed_content(const Run& run) {
    nb::object file = call(run.c.global(names::File));
    with_context(call_method_kw(file, names::open, {}, {{names::encoding, nb::str("utf-8")}}),
                 [&](nb::handle w) {
                     nb::object write = getattr(w, names::write);
                     call(write, {nb::str("{")});
                     // The hook must write at least one member and no trailing comma, because the
                     // next write starts with a comma. With "a": 1 from the hook, version 7 and
                     // timeout 25 the file reads {"a": 1, "version": 7, "execution_timeout": 25}.
                     call_method(run.self, names::write_job_content, {w});
                     call(write,
                          {nb::str(", \"version\": ") + text(getattr(run.self, names::version))});
                     // The timeout is written as its plain str(), without quotes, so it has to be
                     // a value whose text is also valid JSON, such as an int.
                     call(write, {nb::str(", \"execution_timeout\": ") + text(run.timeout)});
                     call(write, {nb::str("}")});
                     return nb::object();
                 });
    return file;
}

// Writes the content to a File first and then posts from a binary reader over it, so the document
// is not assembled as one string here.
nb::object upload_streamed(const Run& run, const CreatedJob& job) {
    nb::object file = write_streamed_content(run);
    // The reader stays open for the whole request.
    return with_context(call_method(file, names::open_binary), [&](nb::handle reader) {
        nb::object body = call(run.c.global(names::MultipartEncoder), {job.upload_fields, reader});
        nb::dict headers;
        // The multipart boundary is part of this content type, so the header must be taken from
        // the very body that is sent; a hand-written value would not match it.
        headers["Content-Type"] = getattr(body, names::content_type);
        headers.update(run.user_agent);
        return call_method_kw(
            session(run.c), names::post, {job.upload_url},
            {{names::kw_data, body}, {names::headers, headers}, {names::timeout, nb::int_(10)}});
    });
}

// Counterpart of upload_streamed() that builds the document in memory. It takes its members from
// the _job_content property, whereas the streamed way takes them from the _write_job_content hook.
nb::object upload_whole(const Run& run, const CreatedJob& job) {
    nb::object job_content = getattr(run.self, names::job_content);
    // dict() makes another copy, so the timeout is added to this upload's content and not to the
    // object the property returned.
    nb::object content = call(nb::handle(reinterpret_cast<PyObject*>(&PyDict_Type)), {job_content});
    content["execution_timeout"] = run.timeout;
    nb::object file_content =
        call_method(call_method(run.c.global(names::json), names::dumps, {content}), names::encode,
                    {nb::str("utf-8")});
    nb::dict files;
    files["file"] = file_content;
    nb::object requests = session(run.c);
    // The headers hold the user agent alone; passing run.headers would send the authorization to
    // the upload URL too.
    return call_method_kw(requests, names::post, {job.upload_url},
                          {{names::kw_data, job.upload_fields},
                           {names::headers, merged({}, run.user_agent)},
                           {names::files, files},
                           {names::timeout, nb::int_(10)}});
}

// The job content goes to the pre-signed upload URL: streamed from a file for the workers that
// read it so, else as one JSON document.
void upload_job(const Run& run, const CreatedJob& job) {
    // This list differs from the one in fetch_result(): "melvar" streams both ways, "merrowin",
    // "brondel" and "generic" stream the upload only, and "fennick" streams the result only. A new
    // queue needs a decision in both places.
    nb::object response = queue_is(run.queue, {"melvar", "merrowin", "brondel", "generic"})
                              ? upload_streamed(run, job)
                              : upload_whole(run, job);
    // The upload URL answers a successful post with 204, so a 200 counts as failure here, unlike
    // at the job endpoints. Raising now keeps execute() from starting a job without content.
    if (!status_is(response, 204))
        raise(nb::handle(PyExc_ValueError), "Sending job to external program has failed.");
}

// "jobs/<queue>/<id>", below the API endpoint.
nb::object job_path(const Run& run, nb::handle id) {
    // Has no slash at either end: poll_job() appends it to the endpoint as it is, and start_job()
    // adds "/start/" after it.
    return nb::str("jobs/") + run.queue_text + nb::str("/") + text(id);
}

void start_job(const Run& run, nb::handle path) {
    nb::object requests = session(run.c);
    call_method_kw(requests, names::post,
                   {call(run.c.global(names::api_endpoint)) + path + nb::str("/start/")},
                   {{names::headers, run.headers}, {names::timeout, nb::int_(10)}});
}

// Polls the job until the platform reports it (404 means not yet), waiting a second longer each
// time up to five, until the timeout; the report is the platform's answer. A reported job never
// times out, even when its result is JSON null.
nb::object poll_job(const Run& run, nb::handle path) {
    const Call& c = run.c;
    // Raised before each sleep, so the waits are 1, 2, 3, 4, 5, 5 and so on. If requests took no
    // time, a timeout of 25 would give polls at 0, 1, 3, 6, 10, 15 and 20 seconds, and the check
    // at 25 would end the loop.
    long wait_time = 0;
    nb::object start_time = call_method(c.global(names::time), names::time);
    nb::object polling_url = call(c.global(names::api_endpoint)) + path;
    for (;;) {
        nb::object elapsed = call_method(c.global(names::time), names::time) - start_time;
        // Tested before a request and not during a sleep, so the error can come later than the
        // limit: with a timeout of 4, the polls fall at 0, 1 and 3 seconds and the error at about
        // 6. A timeout of 0 raises without polling.
        if (!compare(elapsed, run.timeout, Py_LT))
            break;
        nb::object response =
            call_method_kw(session(c), names::get, {polling_url},
                           {{names::headers, run.headers}, {names::timeout, nb::int_(10)}});
        // Returns on the status alone, without looking at the decoded value, so a null report
        // still ends the polling.
        if (status_is(response, 200))
            return call_method(response, names::json);
        // Any status besides 200 and 404 ends the run at once; it is not retried until the
        // timeout.
        if (!status_is(response, 404))
            raise(nb::handle(PyExc_ValueError), "Unexpected error");
        if (wait_time < 5)
            ++wait_time;
        log(c.global(names::logger), "info",
            "External analysis not yet finished, waiting " + std::to_string(wait_time) +
                " seconds to retry...");
        call_method(c.global(names::time), names::sleep, {nb::int_(wait_time)});
    }
    raise(nb::handle(PyExc_TimeoutError),
          "Timeout: external analysis has taken longer than " + to_text(run.timeout) + " seconds");
}

// The result of the reported job: a failed job raises once the error hooks had their turn; a
// streamed dictionary over the result file for the workers that write large results, else the
// decoded JSON document.
nb::object fetch_result(const Run& run, nb::handle report) {
    // All three entries are read before the status is judged, so a report must carry "result_url"
    // even for a failed job, or the lookup raises.
    nb::object job_status = report["status"];
    nb::object message = report["message"];
    nb::object result_url = report["result_url"];
    if (!job_status.equal(nb::str("SUCCESS"))) {
        // The order matters: a message known to the generic hook raises there, and the subclass's
        // hook sees just what is left. Since both may return, the raise after them makes sure that
        // a failed job never goes on to the download.
        call_method(run.self, names::handle_generic_error, {message, job_status});
        call_method(run.self, names::handle_execution_error, {message});
        raise(run.c.global(names::ExecutionError), "Something went wrong during the execution.");
    }
    // For these queues the result URL is handed to the streamed dictionary, and neither the status
    // check nor the JSON decoding below applies.
    if (queue_is(run.queue, {"melvar", "fennick"}))
        return call_method(run.c.global(names::StreamedDict), names::from_url, {result_url});
    nb::object requests = session(run.c);
    // As with the upload, the result URL gets the user agent without the authorization.
    nb::object result = call_method_kw(
        requests, names::get, {result_url},
        {{names::headers, merged({}, run.user_agent)}, {names::timeout, nb::int_(10)}});
    if (!status_is(result, 200))
        raise(nb::handle(PyExc_ValueError), "Result can not be obtained");
    nb::object json = run.c.global(names::json);
    // The raw bytes are decoded explicitly as UTF-8, whatever charset the response headers may
    // claim.
    return call_method(
        json, names::loads,
        {call_method(getattr(result, names::content), names::decode, {nb::str("utf-8")})});
}

// Runs the phases strictly in turn: the upload needs the URL from create_job(), the start needs
// the uploaded content, and polling needs the started job. Failures leave as Python exceptions
// from the phase that met them.
nb::object execute(Call& c) {
    auto [self, timeout] = c.args<2>();
    const Run run = prepare_run(c, self, timeout);
    const CreatedJob job = create_job(run);
    upload_job(run, job);
    const nb::object path = job_path(run, job.id);
    start_job(run, path);
    const nb::object report = poll_job(run, path);
    nb::object result_content = fetch_result(run, report);
    log(c.global(names::logger), "info",
        "External analysis completed successfully, returning results");
    // Stored as the very last step, so a run that raises leaves result_content as it was before,
    // be it None or the result of an earlier run.
    setattr(self, names::result_content, result_content);
    return nb::none();
}

// Results --------------------------------------------------------------------------------------

nb::object get_result_content(Call& c) {
    auto [self] = c.args<1>();
    nb::object result = getattr(self, names::result_content);
    // None is the sole mark of absence: an empty dict counts as a result, while a result document
    // of JSON null is reported as not present.
    if (result.is_none()) {
        log_error(c, result_content_not_present);
        raise(nb::handle(PyExc_ValueError), result_content_not_present);
    }
    return result;
}

nb::object get_result(Call& c) {
    auto [self, key, as_file, decode] = c.args<4>();
    // Called as a Python method, so an override in a subclass takes effect, and a missing result
    // raises there before the key is looked at.
    nb::object result = call_method(self, names::get_result_content);
    // as_file and base64_decode matter for a streamed result only. With a plain dict both are
    // ignored, and the value goes through the file body helper below.
    if (truth(as_file) && nb::isinstance(result, c.global(names::StreamedDict)))
        return call_method_kw(result, names::get_value_as_file, {key},
                              {{names::base64_decode, decode}});
    nb::object file_body = c.global(names::get_file_body);
    return call(file_body, {result[key]});
}

// bytes.decode(encoding) of `data`, without a bytes object where the encoding is a str.
nb::object decode_text(std::string_view data, nb::handle encoding) {
    // Codec lookup for an encoding that is not a str is left to bytes.decode itself, which raises
    // the usual Python error for it.
    if (!PyUnicode_Check(encoding.ptr()))
        return call_method(nb::bytes(data.data(), data.size()), names::decode, {encoding});
    const char* name = PyUnicode_AsUTF8(encoding.ptr());
    if (!name)
        throw_pending();
    // The null error handler means "strict": undecodable bytes raise instead of being replaced.
    return checked(
        PyUnicode_Decode(data.data(), static_cast<Py_ssize_t>(data.size()), name, nullptr));
}

// A full chunk is 19683 groups of 3 bytes and becomes 78732 base64 characters. Chunks encoded one
// by one therefore join up to the base64 of the whole input, with padding just at the end; a size
// not divisible by 3 would put "=" in the middle.
constexpr size_t copy_chunk = 59049; // 3**10: base64 of every full chunk needs no padding

// The file read in chunks of copy_chunk bytes, each one passed to `take`; reused buffers where
// the stream is one of io's own.
template <typename Take> void read_chunks(const ByteStream& source, Take&& take) {
    if (std::optional<BlockReader> reader = BlockReader::open(source.handle(), copy_chunk)) {
        while (reader->refill(0) != 0)
            take(reader->data());
        // The reader has consumed the stream by now, so the generic loop below must not run as
        // well.
        return;
    }
    for (;;) {
        nb::object chunk = source.read(static_cast<Py_ssize_t>(copy_chunk));
        // The view points into the chunk object, which therefore has to stay alive until take() is
        // done. An empty read marks the end of the stream.
        const std::string_view data = bytes_view(chunk);
        if (data.empty())
            return;
        take(data);
    }
}

nb::object write_file_content_to_file(Call& c) {
    auto [file_to, file_from, encoding, base64_encoding] = c.args<4>();
    ByteStream source(file_from);
    const bool base64 = truth(base64_encoding);
    nb::object write = getattr(file_to, names::write);
    // The copy covers the whole source, wherever the caller had left it. The position is saved
    // before the rewind and put back after the last chunk, so the source must be seekable.
    const Py_ssize_t position = source.tell();
    source.seek(0);
    // Declared outside the callback so that its storage is reused from chunk to chunk.
    std::string encoded;
    read_chunks(source, [&](std::string_view data) {
        if (base64) {
            encoded.clear();
            base64_encode(data, encoded);
            // The view now refers to the shared buffer and is valid until the next clear();
            // decode_text() makes its own str from it before that.
            data = encoded;
        }
        call(write, {decode_text(data, encoding)});
    });
    source.seek(position);
    return nb::none();
}

} // namespace

// Ties the functions above to the Python class. The number in a function's c.args<N>() has to
// equal its parameter count here, self included: execute() reads two, self and timeout. ABC and
// _JobContent are taken from the module's globals, so they must be there before this runs.
void bind_external_program(Module& m) {
    ClassBuilder cls(m, "ExternalProgram", {m.globals()["ABC"]},
                     " Base class for an external analysis.\n\n"
                     "    .. warning:: Do not use this class directly in an application.\n    ");
    cls.method({"__init__",
                program_init,
                {self_(), arg("queue_name", Ann::str()), arg("version", Ann::int_())},
                Ann::unannotated(),
                "\n        :param queue_name: name of the outside integration.\n"
                "        :param version: version of the interface between the kit and the "
                "worker.\n        "})
        .property({"_job_content", job_content, {self_()}, Ann::dict()})
        .method({"_generate_job_content",
                 abstract_body,
                 {self_()},
                 Ann::object(m.globals()["_JobContent"]),
                 " The specific job content is generated in the class that inherits from this "
                 "base class. "})
        .method({"_write_job_content",
                 default_hook,
                 {self_(), arg("w", Ann::expr("TextIO"))},
                 Ann::returns_none(),
                 " Write without the opening and closing bracket! "})
        .method({"_handle_execution_error",
                 default_hook,
                 {self_(), arg("message", Ann::str())},
                 Ann::returns_none()})
        .method({"_handle_generic_error",
                 handle_generic_error,
                 {self_(), arg("message", Ann::str()), arg("status", Ann::str())},
                 Ann::returns_none(),
                 " Error mapping applicable for all workers. "})
        .method({"execute",
                 execute,
                 {self_(), arg("timeout", Ann::int_()).def(25)},
                 Ann::returns_none(),
                 " Runs the external analysis on a worker.\n\n"
                 "        :param timeout: time limit in seconds.\n\n"
                 "        :raises TimeoutError: when the time limit is exceeded.\n"
                 "        :raises ConnectionError: when no worker is installed or connected.\n"
                 "        :raises ExecutionError: when the outside program cannot execute with the "
                 "given inputs.\n        "})
        .method({"_get_result_content",
                 get_result_content,
                 {self_()},
                 Ann::expr("Union[dict, _StreamedDict]")})
        .method({"_get_result",
                 get_result,
                 {self_(), arg("key", Ann::str()), kwonly("as_file", Ann::bool_()),
                  kwonly("base64_decode", Ann::bool_()).def(true)},
                 Ann::expr("Optional[Union[BytesIO, File]]")})
        .static_method(
            {"_write_file_content_to_file",
             write_file_content_to_file,
             {arg("file_to", Ann::expr("TextIO")), arg("file_from", Ann::expr("BinaryIO")),
              kwonly("encoding", Ann::str()).def("utf-8"),
              kwonly("base64_encoding", Ann::bool_()).def(false)},
             Ann::returns_none(),
             " Writes the content of file_from to file_to in chunks.\n\n"
             "        :param encoding: the encoding from bytes to text.\n"
             "        :param base64_encoding: whether base64 is applied.\n        "});
    cls.finish_and_bind();
}

} // namespace tarnel::ostrel
