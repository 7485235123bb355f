// Python byte streams read from C++: the stream calls, the bytes of a read, and the word search
// over a file in buffered reads.
#pragma once

#include "ostrel.h"

#include <string_view>

namespace tarnel::ostrel {

// A readable, seekable Python byte stream.
class ByteStream {
  public:
    explicit ByteStream(nb::handle file) : file_(file) {}
    nb::object read(Py_ssize_t size) const;
    void seek(Py_ssize_t offset, int whence = 0) const;
    Py_ssize_t tell() const;

  private:
    nb::handle file_;
};

// The contiguous bytes of a bytes-like object (valid while `owner` lives).
std::string_view bytes_view(nb::handle owner);

// Offset of the first occurrence of `word` met by reads of `buffer_size` bytes from `start`,
// or -1.
Py_ssize_t find_word_position(const ByteStream& file, nb::handle word, Py_ssize_t start,
                              Py_ssize_t buffer_size);

} // namespace tarnel::ostrel
