// Byte codecs of the job framework: gzip decompression in bounded pieces, and the base64 and search
// kernels of the codec library under the names the module uses.
#pragma once

#include "codec/base64.h"
#include "codec/search.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarnel::ostrel {

using codec::base64_decode;
using codec::base64_encode;
using codec::base64_error_text;
using codec::Base64Result;
using codec::Base64Status;
using codec::find_bytes;
using codec::pad_rule_of;

// Inflates a gzip stream fed piece by piece; output is handed out in bounded chunks.
class GzipDecoder {
  public:
    GzipDecoder();
    ~GzipDecoder();
    GzipDecoder(const GzipDecoder&) = delete;
    GzipDecoder& operator=(const GzipDecoder&) = delete;

    struct Error {
        int code;
        std::string message; // as the standard library's decompressor words it
    };

    // Feeds `input`; calls sink(data, size) for every chunk of output. Input after the end of the
    // first gzip member is ignored. Returns false and fills `error` on corrupt data.
    template <typename Sink> bool feed(std::string_view input, Sink&& sink, Error& error) {
        return feed_impl(input, &sink_thunk<Sink>, &sink, error);
    }
    bool finished() const { return finished_; }

  private:
    template <typename Sink> static void sink_thunk(void* ctx, const char* data, size_t size) {
        (*static_cast<Sink*>(ctx))(data, size);
    }
    bool feed_impl(std::string_view input, void (*sink)(void*, const char*, size_t), void* ctx,
                   Error& error);

    struct State;
    std::unique_ptr<State> state_;
    bool finished_ = false;
};

} // namespace tarnel::ostrel
