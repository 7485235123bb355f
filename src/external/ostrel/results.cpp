// The job-content container and the result-body helpers.
#include "ostrel.h"

#include "codec.h"

namespace tarnel::ostrel {

namespace {

// _JobContent ----------------------------------------------------------------------------------

nb::object job_content_init(Call& c) {
    // A given dict is shared, not copied; keyword arguments are then dropped.
    nb::handle data = c.is_none(1) ? c[2] : c[1];
    nb::setattr(c.self(), "_data", data);
    return nb::none();
}

nb::object job_content_serialize(Call& c) { return c.self().attr("_data"); }

// Result bodies --------------------------------------------------------------------------------

[[noreturn]] void raise_binascii(const char* message) {
    raise(nb::module_::import_("binascii").attr("Error"), message);
}

nb::object get_file_body(Call& c) {
    // None cannot be decoded either: handled like the empty body.
    if (c.is_none(0) || PyUnicode_GET_LENGTH(c[0].ptr()) == 0) {
        log_error(c, result_content_not_present);
        return nb::none();
    }
    nb::object encoded = c[0].attr("encode")(c[1]);
    std::string out;
    Base64Result r = base64_decode(bytes_view(encoded), out);
    if (r.status == Base64Status::OneExtraCharacter) {
        std::string text = "Invalid base64-encoded string: number of data characters (" +
                           std::to_string(r.data_characters) +
                           ") cannot be 1 more than a multiple of 4";
        raise_binascii(text.c_str());
    }
    if (r.status == Base64Status::IncorrectPadding)
        raise_binascii("Incorrect padding");
    return c.global(n_BytesIO)(nb::bytes(out.data(), out.size()));
}

bool contains(nb::handle container, const char* key) {
    int r = PySequence_Contains(container.ptr(), nb::str(key).ptr());
    if (r < 0)
        throw nb::python_error();
    return r == 1;
}

nb::object get_rendal_file_body(Call& c) {
    nb::handle result = c[0];
    nb::handle extension = c[1];
    nb::object file_body = c.global(n_get_file_body);
    if (contains(result, "files")) {
        for (nb::handle entry : result["files"]) {
            if (entry["extension"].equal(extension))
                return file_body(entry["body"]);
        }
        log_error(c, "No file with extension '" + to_string(extension) + "' returned by analysis");
        return nb::none();
    }
    if (contains(result, "body"))
        return file_body(result["body"]);
    log_error(c, result_content_not_present);
    return nb::none();
}

} // namespace

void bind_job_content(Module& m) {
    ClassBuilder cls(m, "_JobContent", {m.globals()["_SerializableObject"]},
                     " Container for the input of a job. Instantiate like a dictionary: either "
                     "from a dict {key1: value1, key2: value2} or from keyword arguments "
                     "(key1=value1, key2=value2). ");
    cls.method({"__init__", job_content_init,
                {self_(), arg("_dict", Ann::dict()).def_none(), starstar("kwargs", Ann::expr("Any"))}})
        .method({"_serialize", job_content_serialize, {self_()}, Ann::dict()});
    cls.finish_and_bind();
}

void bind_result_functions(Module& m) {
    m.function({"_get_file_body", get_file_body,
                {arg("file_content", Ann::str()), arg("encoding", Ann::str()).def("utf-8")},
                Ann::expr("Optional[BytesIO]"),
                " Checks the file content for the null value and returns the corresponding file "
                "body; when the content is that null value an error is sent to the logger. "});
    m.function({"_get_rendal_file_body", get_rendal_file_body,
                {arg("result_content", Ann::dict()), arg("extension", Ann::str())},
                Ann::expr("Optional[BytesIO]")});
}

} // namespace tarnel::ostrel
