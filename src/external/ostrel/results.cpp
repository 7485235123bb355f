// The job-content container and the result-body helpers.
#include "ostrel.h"

#include "codec.h"
#include "stream.h"

namespace tarnel::ostrel {

void raise_base64_error(const ModuleState& state, const Base64Result& result) {
    raise(getattr(nb::handle(state.object(Kept::Binascii)), names::Error),
          base64_error_text(result));
}

namespace {

// _JobContent ----------------------------------------------------------------------------------

nb::object job_content_init(Call& c) {
    // Only None selects the keywords: _JobContent(a=1) stores {"a": 1}, but _JobContent({}, a=1)
    // stores the empty dict.
    auto [self, dict, kwargs] = c.args<3>();
    // A given dict is shared, not copied; keyword arguments are then dropped.
    setattr(self, names::data, dict.is_none() ? kwargs : dict);
    return nb::none();
}

// Returns the stored object itself, so a change made to the result also changes the container.
nb::object job_content_serialize(Call& c) {
    auto [self] = c.args<1>();
    return getattr(self, names::data);
}

// Result bodies --------------------------------------------------------------------------------

nb::object get_file_body(Call& c) {
    // The None test must come first, since PyUnicode_GET_LENGTH applies only to a str object.
    auto [file_content, encoding] = c.args<2>();
    // None cannot be decoded either: handled like the empty body.
    if (file_content.is_none() || PyUnicode_GET_LENGTH(file_content.ptr()) == 0) {
        log_error(c, result_content_not_present);
        return nb::none();
    }
    // Kept in a local because bytes_view only points into this object, which must live until the
    // decoding is done.
    nb::object encoded = call_method(file_content, names::encode, {encoding});
    std::string out;
    const Base64Result result =
        base64_decode(bytes_view(encoded), out, pad_rule_of(base64_padding_ends_input()));
    // Malformed base64 raises, unlike missing content, which is logged and gives None.
    if (result.status != Base64Status::Ok)
        raise_base64_error(c.state(), result);
    return call(c.global(names::BytesIO), {nb::bytes(out.data(), out.size())});
}

// A "files" key decides alone: with no matching entry the result is None, even if "body" is
// present too. For files [{"extension": "csv", "body": "YQ=="}], "csv" gives a BytesIO of b"a" and
// "txt" logs an error.
nb::object get_rendal_file_body(Call& c) {
    auto [result, extension] = c.args<2>();
    // Looked up in the namespace at each call, so a rebound _get_file_body is used; it gets no
    // encoding here and falls back to its default, utf-8.
    nb::object file_body = c.global(names::get_file_body);
    if (contains(result, nb::str("files"))) {
        for (nb::handle entry : result["files"]) {
            // The first entry with an equal extension wins; later duplicates are not looked at.
            if (entry["extension"].equal(extension))
                return call(file_body, {entry["body"]});
        }
        log_error(c, "No file with extension '" + to_text(extension) + "' returned by analysis");
        return nb::none();
    }
    // A None or empty body is left to _get_file_body, which logs it and returns None.
    if (contains(result, nb::str("body")))
        return call(file_body, {result["body"]});
    log_error(c, result_content_not_present);
    return nb::none();
}

} // namespace

void bind_job_content(Module& m) {
    ClassBuilder cls(m, "_JobContent", {m.globals()["_SerializableObject"]},
                     " Container for the input of a job. Instantiate like a dictionary: either "
                     "from a dict {key1: value1, key2: value2} or from keyword arguments "
                     "(key1=value1, key2=value2). ");
    cls.method(
           {"__init__",
            job_content_init,
            {self_(), arg("_dict", Ann::dict()).def_none(), starstar("kwargs", Ann::expr("Any"))}})
        .method({"_serialize", job_content_serialize, {self_()}, Ann::dict()});
    cls.finish_and_bind();
}

void bind_result_functions(Module& m) {
    m.function({"_get_file_body",
                get_file_body,
                {arg("file_content", Ann::str()), arg("encoding", Ann::str()).def("utf-8")},
                Ann::expr("Optional[BytesIO]"),
                " Checks the file content for the null value and returns the corresponding file "
                "body; when the content is that null value an error is sent to the logger. "});
    m.function({"_get_rendal_file_body",
                get_rendal_file_body,
                {arg("result_content", Ann::dict()), arg("extension", Ann::str())},
                Ann::expr("Optional[BytesIO]")});
}

} // namespace tarnel::ostrel
