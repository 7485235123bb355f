// Shared declarations of the tarnel.external.ostrel module.
#pragma once

#include "binding/binding.h"

#include <string_view>

namespace tarnel::codec {
struct Base64Result;
} // namespace tarnel::codec

namespace tarnel::ostrel {

namespace nb = nanobind;
using namespace tarnel::binding;

// Module-level names, looked up in the module namespace when a function runs.
inline Name n_json{"json"};
inline Name n_time{"time"};
inline Name n_BytesIO{"BytesIO"};
inline Name n_Context{"_Context"};
inline Name n_File{"File"};
inline Name n_MultipartEncoder{"_MultipartEncoder"};
inline Name n_auth_header{"_get_requests_authorization_header"};
inline Name n_user_agent{"_get_requests_user_agent_header"};
inline Name n_api_endpoint{"_get_api_endpoint"};
inline Name n_ExecutionError{"ExecutionError"};
inline Name n_logger{"logger"};
inline Name n_StreamedDict{"_StreamedDict"};
inline Name n_get_file_body{"_get_file_body"};

// The module state's slots: modules whose exception classes the codecs raise (binascii is not
// bound in the namespace; zlib is, but its errors are the real module's whatever the name binds),
// isal's inflater (None where the package is missing), and the _StreamedDict members that
// get_value_as_file's one-pass route stands for.
enum class Kept {
    Binascii,
    Zlib,
    IsalZlib,
    StreamDictValue,
    StreamBetweenStrings,
    FindWordPosition
};

inline constexpr const char* result_content_not_present =
    "result_content is None, first call .execute() before calling get_output()";

void bind_job_content(Module& m);
void bind_streamed_dict(Module& m);
void bind_external_program(Module& m);
void bind_result_functions(Module& m);

// The module logger's error line.
inline void log_error(Call& c, std::string_view message) {
    log(c.global(n_logger), "error", message);
}

// binascii.Error for a base64 text that did not decode.
[[noreturn]] void raise_base64_error(const ModuleState& state, const codec::Base64Result& result);

} // namespace tarnel::ostrel
