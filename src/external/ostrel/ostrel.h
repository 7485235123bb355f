// Shared declarations of the tarnel.external.ostrel module.
#pragma once

#include "binding/binding.h"

#include <string>
#include <string_view>

namespace tarnel::ostrel {

namespace nb = nanobind;
using namespace tarnel::binding;

// Module-level names, looked up in the module namespace when a function runs.
inline Name n_base64{"base64"};
inline Name n_json{"json"};
inline Name n_time{"time"};
inline Name n_zlib{"zlib"};
inline Name n_BytesIO{"BytesIO"};
inline Name n_Context{"_Context"};
inline Name n_File{"File"};
inline Name n_MultipartEncoder{"_MultipartEncoder"};
inline Name n_auth_header{"_get_requests_authorization_header"};
inline Name n_user_agent{"_get_requests_user_agent_header"};
inline Name n_api_endpoint{"_get_api_endpoint"};
inline Name n_ExecutionError{"ExecutionError"};
inline Name n_logger{"logger"};
inline Name n_RESULT_CONTENT_NOT_PRESENT{"RESULT_CONTENT_NOT_PRESENT"};
inline Name n_StreamedDict{"_StreamedDict"};
inline Name n_get_file_body{"_get_file_body"};

inline constexpr const char* result_content_not_present =
    "result_content is None, first call .execute() before calling get_output()";

void bind_job_content(Module& m);
void bind_streamed_dict(Module& m);
void bind_external_program(Module& m);
void bind_result_functions(Module& m);

// A readable, seekable Python byte stream.
class ByteStream {
public:
    explicit ByteStream(nb::handle file) : file_(file) {}
    nb::object read(Py_ssize_t size) const;
    void seek(Py_ssize_t offset, int whence = 0) const;
    Py_ssize_t tell() const;
    nb::handle file() const { return file_; }

private:
    nb::handle file_;
};

// The contiguous bytes of a bytes-like object (valid while `owner` lives).
std::string_view bytes_view(nb::handle owner);

// Offset of the first occurrence of `word` met by reads of `buffer_size` bytes from `start`,
// or -1.
Py_ssize_t find_word_position(const ByteStream& file, nb::handle word, Py_ssize_t start,
                              Py_ssize_t buffer_size);

// The module logger's error line.
void log_error(Call& c, std::string_view message);

// Truth of an object, as `if value:` tests it.
bool truthy(nb::handle value);

} // namespace tarnel::ostrel
