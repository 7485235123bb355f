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

// Module-level names the analyses look up when they run.
inline Name n_BytesIO{"BytesIO"};
inline Name n_File{"File"};
inline Name n_JobContent{"_JobContent"};
inline Name n_ExternalProgram{"ExternalProgram"};
inline Name n_get_file_body{"_get_file_body"};
inline Name n_get_rendal_file_body{"_get_rendal_file_body"};
inline Name n_rendal_exception_map{"_rendal_exception_map"};
inline Name n_ExecutionError{"ExecutionError"};
inline Name n_LicenseError{"LicenseError"};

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
