// Helpers shared by the worker analyses (drumlet, caldrine, wandrel, merrowin, generic, robot,
// plindor): input bytes, base64 text, worker-message maps and output values.
#pragma once

#include "binding/binding.h"

#include <span>
#include <string>
#include <string_view>

namespace tarnel::analysis {

namespace nb = nanobind;
using namespace tarnel::binding;

// Module-level names the analyses look up when they run, and the attributes, methods and keys
// they use.
namespace names {
inline Name BytesIO{"BytesIO"}, File{"File"}, JobContent{"_JobContent"},
    ExternalProgram{"ExternalProgram"}, get_file_body{"_get_file_body"},
    get_rendal_file_body{"_get_rendal_file_body"}, rendal_exception_map{"_rendal_exception_map"},
    ExecutionError{"ExecutionError"}, LicenseError{"LicenseError"}, input_file{"input_file"},
    init{"__init__"}, body{"body"}, version{"version"}, open_binary{"open_binary"}, write{"write"},
    write_file_content{"_write_file_content_to_file"}, base64_encoding{"base64_encoding"},
    close{"close"}, extension{"extension"}, as_file{"as_file"}, get_output_file{"get_output_file"},
    StringIO{"StringIO"}, getvalue{"getvalue"}, getvalue_binary{"getvalue_binary"},
    from_data{"from_data"}, get_result_content{"_get_result_content"}, get{"get"};
} // namespace names

// A member not built yet.
nb::object not_implemented(Call& c);

// The whole content of an input: a BytesIO's buffer, otherwise the File's bytes.
nb::bytes input_bytes(const Call& c, nb::handle input);

// Standard base64 of `data`, as text.
nb::object base64_text(std::string_view data);
nb::object base64_text(nb::handle bytes);

// A decoded output: None stays None; a File of its bytes when `as_file` is true.
nb::object output_value(const Call& c, nb::handle value, bool as_file);

// self._get_result_content()
nb::object result_content(nb::handle self);

// One row of a worker-message map: the exception class is a module-level name.
struct MessageRow {
    const char* message;
    Name& error;
    const char* text;
};

// Raises the row's exception when `message` equals a row's message exactly; None matches none.
void raise_mapped(const Call& c, nb::handle message, std::span<const MessageRow> rows);

// Raises what a (text, class) map such as the rendal one gives for `message`.
void raise_from_map(nb::handle map, nb::handle message);

} // namespace tarnel::analysis

namespace tarnel::analysis {

// The single-input-file analyses: one class each, differing only in these rows.
struct SingleFileProgram {
    // StreamedRendal: a rendal program whose job content is streamed from a BytesIO or a File.
    // Sedrona: a rendal program with the error hook first and a text getter of its main output.
    enum class Kind { Drumlet, Rendal, Merrowin, StreamedRendal, Sedrona };
    const char* class_name;
    const char* queue;
    Kind kind;
    const char* default_extension; // rendal members only
    const char* doc;
    const char* output_doc;
    const char* text_getter = nullptr; // Sedrona: name of the getter of the default output as text
    const char* text_doc = nullptr;
    const char* text_missing = nullptr; // its ValueError text when the file cannot be obtained
};

// Makes the class of `definition` and binds it in the module namespace.
void bind_single_file_analysis(Module& m, const SingleFileProgram& definition);

} // namespace tarnel::analysis
