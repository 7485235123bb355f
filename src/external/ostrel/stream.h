// Python byte streams read from C++: the stream calls, the bytes of a read, and the word search
// over a file in buffered reads.
#pragma once

#include "ostrel.h"

#include <optional>
#include <string_view>

namespace tarnel::ostrel {

// A readable, seekable Python byte stream.
class ByteStream {
  public:
    explicit ByteStream(nb::handle file) : file_(file) {}
    nb::object read(Py_ssize_t size) const;
    void seek(Py_ssize_t offset, int whence = 0) const;
    Py_ssize_t tell() const;
    nb::handle handle() const { return file_; }

  private:
    nb::handle file_;
};

// Reads a Python byte stream forward into one reused buffer, a bytearray that the stream fills
// through readinto: a block costs one call and makes no bytes object, and the stream position is
// counted here instead of asked for.
class BlockReader {
  public:
    // A reader of `capacity` bytes, or none unless the stream is one of io's own with readinto.
    static std::optional<BlockReader> open(nb::handle file, size_t capacity);
    // A reader of `capacity` bytes that copies what read() returns where open() gives none.
    static BlockReader any(nb::handle file, size_t capacity);

    // Moves the last `keep` bytes of the buffer to its front and fills the rest from the stream,
    // up to the capacity or the end of the stream; returns the count of new bytes.
    size_t refill(size_t keep);
    std::string_view data() const { return {storage(), size_}; }

  private:
    BlockReader(nb::handle file, nb::object readinto, size_t capacity);
    char* storage() const { return PyByteArray_AS_STRING(buffer_.ptr()); }
    // A memoryview of the buffer from `offset` to its end, reused while the offset stays.
    nb::handle view_from(size_t offset);

    nb::handle file_;
    nb::object readinto_; // unset: read() and a copy
    nb::object buffer_;
    nb::object whole_;
    nb::object tail_;
    size_t tail_offset_ = 0;
    size_t capacity_;
    size_t size_ = 0;
};

// The contiguous bytes of a bytes-like object (valid while `owner` lives).
std::string_view bytes_view(nb::handle owner);

// Offset of the first occurrence of `word` met by reads of `buffer_size` bytes from `start`,
// or -1.
Py_ssize_t find_word_position(const ByteStream& file, nb::handle word, Py_ssize_t start,
                              Py_ssize_t buffer_size);

} // namespace tarnel::ostrel
