// The writer's output: a std::string written through a pointer, and the string escapes.
#pragma once

#include "json/json.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace tarnel::json {

// Writing into a sink.
class Text {
  public:
    explicit Text(Sink& sink) : s_(sink), start_(size()) {}
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    // At least `n` writable characters at the end.
    char* room(size_t n) {
        if (static_cast<size_t>(s_.end - s_.at) < n)
            s_.grow(n);
        return s_.at;
    }
    void wrote(char* end) { s_.at = end; }
    void put(char c) {
        *room(1) = c;
        ++s_.at;
    }
    void put(std::string_view text) {
        std::memcpy(room(text.size()), text.data(), text.size());
        s_.at += text.size();
    }
    size_t size() const { return static_cast<size_t>(s_.at - s_.data); }
    // Drops what was written past `size`.
    void cut(size_t size) { s_.at = s_.data + size; }
    // Drops all that this writing wrote.
    void abandon() { cut(start_); }

  private:
    Sink& s_;
    size_t start_;
};

// A buffer of its own, grown by realloc (which moves large blocks without copying them).
class Buffer final : public Sink {
  public:
    Buffer() = default;
    ~Buffer() { std::free(data); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    void grow(size_t n) override {
        const size_t used = static_cast<size_t>(at - data);
        const size_t capacity =
            std::max({used + n, 2 * static_cast<size_t>(end - data), size_t(4096)});
        char* grown = static_cast<char*>(std::realloc(data, capacity));
        if (!grown)
            throw std::bad_alloc();
        data = grown;
        at = grown + used;
        end = grown + capacity;
    }
};

// A str as a JSON string with the ensure_ascii escapes, quotes included.
void put_string(Text& out, PyObject* text);

} // namespace tarnel::json
