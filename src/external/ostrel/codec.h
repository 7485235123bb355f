// Byte codecs of the job framework: base64 with the standard library's lenient decoding rules,
// and gzip decompression in bounded pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarnel::ostrel {

// Standard base64 of `data`, appended to `out`.
void base64_encode(std::string_view data, std::string& out);

enum class Base64Status { Ok, OneExtraCharacter, IncorrectPadding };

struct Base64Result {
    Base64Status status;
    size_t data_characters; // for OneExtraCharacter: the count the error text reports
};

// Decodes like the lenient standard decoder: characters outside the alphabet are skipped, and a
// complete padding sequence ends the input. Decoded bytes are appended to `out`.
Base64Result base64_decode(std::string_view text, std::string& out);

// The standard library's error text for a decoding that did not end well.
std::string base64_error_text(const Base64Result& result);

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

// Position of the first occurrence of `word` in `buffer`, or npos; an empty word is found at 0.
size_t find_bytes(std::string_view buffer, std::string_view word);

} // namespace tarnel::ostrel
