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

namespace names {
// Module-level names, looked up in the module namespace when a function runs.
inline Name json{"json"}, time{"time"}, BytesIO{"BytesIO"}, Context{"_Context"}, File{"File"},
    MultipartEncoder{"_MultipartEncoder"}, auth_header{"_get_requests_authorization_header"},
    user_agent{"_get_requests_user_agent_header"}, api_endpoint{"_get_api_endpoint"},
    ExecutionError{"ExecutionError"}, logger{"logger"}, StreamedDict{"_StreamedDict"},
    get_file_body{"_get_file_body"};
// Attributes and keywords. Interned: a name made anew for each lookup would take a fresh slot of
// the type attribute cache every time, and keep it.
inline Name queue_name{"_queue_name"}, result_content{"_result_content"}, version{"_version"},
    job_content{"_job_content"}, generate_job_content{"_generate_job_content"},
    write_job_content{"_write_job_content"}, serialize{"_serialize"},
    handle_generic_error{"_handle_generic_error"},
    handle_execution_error{"_handle_execution_error"}, get_result_content{"_get_result_content"},
    get_value_as_file{"get_value_as_file"}, data{"_data"}, file{"_file"},
    private_encoding{"_encoding"}, keys_cache{"_keys"}, stream_dict_value{"stream_dict_value"},
    stream_between_strings{"_stream_between_strings"}, find_word_position{"_find_word_position"},
    dunder_name{"__name__"};
inline Name session{"session"}, job_token{"job_token"}, status_code{"status_code"},
    content{"content"}, content_type{"content_type"}, post{"post"}, get{"get"}, sleep{"sleep"},
    dumps{"dumps"}, loads{"loads"}, load{"load"}, encode{"encode"}, decode{"decode"}, open{"open"},
    open_binary{"open_binary"}, write{"write"}, read{"read"}, readinto{"readinto"}, seek{"seek"},
    tell{"tell"}, find{"find"}, close{"close"}, copy{"copy"}, source{"source"},
    from_url{"from_url"}, from_path{"from_path"}, from_data{"from_data"}, keys{"keys"},
    items{"items"}, to_dict{"to_dict"}, encoding{"encoding"}, error{"error"}, Error{"Error"},
    decompressobj{"decompressobj"}, decompress{"decompress"}, eof{"eof"},
    unconsumed_tail{"unconsumed_tail"};
// Keyword names of the calls.
inline Name headers{"headers"}, timeout{"timeout"}, files{"files"}, kw_data{"data"}, start{"start"},
    buffer_size{"buffer_size"}, base64_decode{"base64_decode"};
} // namespace names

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
    log(c.global(names::logger), "error", message);
}

// binascii.Error for a base64 text that did not decode.
[[noreturn]] void raise_base64_error(const ModuleState& state, const codec::Base64Result& result);

} // namespace tarnel::ostrel
