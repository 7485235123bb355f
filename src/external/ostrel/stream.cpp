#include "stream.h"

#include "codec.h"

#include <algorithm>
#include <cstring>

namespace tarnel::ostrel {

nb::object ByteStream::read(Py_ssize_t size) const {
    return call_method(file_, names::read, {nb::int_(size)});
}

void ByteStream::seek(Py_ssize_t offset, int whence) const {
    call_method(file_, names::seek, {nb::int_(offset), nb::int_(whence)});
}

Py_ssize_t ByteStream::tell() const {
    return to_index(call_method(file_, names::tell));
}

std::string_view bytes_view(nb::handle owner) {
    if (PyBytes_Check(owner.ptr()))
        return {PyBytes_AS_STRING(owner.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(owner.ptr()))};
    if (PyByteArray_Check(owner.ptr()))
        return {PyByteArray_AS_STRING(owner.ptr()),
                static_cast<size_t>(PyByteArray_GET_SIZE(owner.ptr()))};
    raise_format(PyExc_TypeError, "a bytes-like object is required, not '%.200s'",
                 Py_TYPE(owner.ptr())->tp_name);
}

namespace {

// Whether `file` is one of the io module's own buffered byte streams, whose readinto fills what
// read would return: a subclass may count or change its reads, and a raw stream may return
// short reads, so those are read through read.
bool io_byte_stream(nb::handle file) {
    const PyTypeObject* type = Py_TYPE(file.ptr());
    if (type->tp_flags & Py_TPFLAGS_HEAPTYPE)
        return false;
    static constexpr std::string_view names[] = {"_io.BufferedReader", "_io.BufferedRandom",
                                                 "_io.BytesIO"};
    return std::find(std::begin(names), std::end(names), std::string_view(type->tp_name)) !=
           std::end(names);
}

} // namespace

std::optional<BlockReader> BlockReader::open(nb::handle file, size_t capacity) {
    if (!io_byte_stream(file))
        return std::nullopt;
    PyObject* readinto = PyObject_GetAttr(file.ptr(), names::readinto.ptr());
    if (!readinto) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_pending();
        PyErr_Clear();
        return std::nullopt;
    }
    return BlockReader(file, nb::steal(readinto), capacity);
}

BlockReader BlockReader::any(nb::handle file, size_t capacity) {
    std::optional<BlockReader> reader = open(file, capacity);
    return reader ? std::move(*reader) : BlockReader(file, nb::object(), capacity);
}

BlockReader::BlockReader(nb::handle file, nb::object readinto, size_t capacity)
    : file_(file), readinto_(std::move(readinto)),
      buffer_(checked(PyByteArray_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(capacity)))),
      whole_(checked(PyMemoryView_FromObject(buffer_.ptr()))), capacity_(capacity) {}

nb::handle BlockReader::view_from(size_t offset) {
    if (offset == 0)
        return whole_;
    if (!tail_.is_valid() || tail_offset_ != offset) {
        tail_ = checked(PySequence_GetSlice(whole_.ptr(), static_cast<Py_ssize_t>(offset),
                                            static_cast<Py_ssize_t>(capacity_)));
        tail_offset_ = offset;
    }
    return tail_;
}

size_t BlockReader::refill(size_t keep) {
    if (keep > size_)
        keep = size_;
    std::memmove(storage(), storage() + size_ - keep, keep);
    size_ = keep;
    // A stream may return fewer bytes than asked before its end: read on until it says 0.
    while (size_ < capacity_) {
        size_t read;
        if (readinto_.is_valid()) {
            read =
                static_cast<size_t>(std::max<Py_ssize_t>(to_index(readinto_(view_from(size_))), 0));
        } else {
            nb::object chunk = ByteStream(file_).read(static_cast<Py_ssize_t>(capacity_ - size_));
            const std::string_view bytes = bytes_view(chunk);
            read = std::min(bytes.size(), capacity_ - size_);
            std::memcpy(storage() + size_, bytes.data(), read);
        }
        if (read == 0)
            break;
        size_ += read;
    }
    return size_ - keep;
}

namespace {

constexpr size_t search_block = size_t{1} << 20;

// Where the read loop over blocks of `buffer_size` bytes from `first` stands once it found the
// word at `hit`: at the end of the first of its blocks that holds the whole word. Its blocks
// start len(word) - 1 bytes before the end of the previous one.
Py_ssize_t loop_position_after(Py_ssize_t hit, Py_ssize_t word_size, Py_ssize_t first,
                               Py_ssize_t buffer_size, Py_ssize_t file_size) {
    const Py_ssize_t step = buffer_size - (word_size - 1);
    const Py_ssize_t beyond = hit + word_size - first - buffer_size;
    const Py_ssize_t block = beyond <= 0 ? 0 : (beyond + step - 1) / step;
    return std::min(first + block * step + buffer_size, file_size);
}

// The word search in blocks from `first`, each one starting len(word) - 1 bytes before the end
// of the previous one, as the loop's blocks do: the same first occurrence, whatever the size of
// the blocks. The stream is left where the loop would leave it.
Py_ssize_t find_in_blocks(BlockReader& reader, const ByteStream& file, std::string_view word,
                          Py_ssize_t first, Py_ssize_t buffer_size, Py_ssize_t file_size) {
    const size_t overlap = word.size() - 1;
    Py_ssize_t position = first; // of the buffer's first byte
    size_t keep = 0;
    for (;;) {
        if (reader.refill(keep) == 0)
            return -1;
        const std::string_view block = reader.data();
        const size_t found = find_bytes(block, word);
        if (found != std::string_view::npos) {
            const Py_ssize_t hit = position + static_cast<Py_ssize_t>(found);
            const Py_ssize_t after = loop_position_after(hit, static_cast<Py_ssize_t>(word.size()),
                                                         first, buffer_size, file_size);
            if (after != position + static_cast<Py_ssize_t>(block.size()))
                file.seek(after);
            return hit;
        }
        keep = overlap;
        position += static_cast<Py_ssize_t>(block.size() - keep);
    }
}

} // namespace

Py_ssize_t find_word_position(const ByteStream& file, nb::handle word, Py_ssize_t start,
                              Py_ssize_t buffer_size) {
    const Py_ssize_t word_size = length(word);
    if (buffer_size < word_size)
        raise(nb::handle(PyExc_ValueError),
              "The buffer size must be equal or larger than the string being searched for.");
    file.seek(0, 2);
    const Py_ssize_t file_size = file.tell();
    file.seek(start);
    const Py_ssize_t overlap = word_size - 1;
    const bool raw = PyBytes_Check(word.ptr());
    if (raw && word_size > 0) {
        Py_ssize_t first = start;
        if (overlap <= first && first < file_size)
            first -= overlap;
        // Blocks of up to search_block bytes, whatever buffer_size says, but no larger than what
        // is left to read.
        const Py_ssize_t left = std::min<Py_ssize_t>(file_size - first, search_block);
        if (std::optional<BlockReader> reader =
                BlockReader::open(file.handle(), static_cast<size_t>(std::max(left, word_size)))) {
            if (first != start)
                file.seek(first);
            return find_in_blocks(*reader, file, bytes_view(word), first, buffer_size, file_size);
        }
    }
    for (;;) {
        Py_ssize_t position = file.tell();
        if (overlap <= position && position < file_size)
            file.seek(position - overlap);
        nb::object buffer = file.read(buffer_size);
        Py_ssize_t read = length(buffer);
        if (read == 0)
            return -1;
        // A stream may return fewer bytes than asked before its end: read on until the buffer
        // is full or it says 0. Reads no longer than the overlap would never pass it.
        while (read < buffer_size) {
            nb::object more = file.read(buffer_size - read);
            const Py_ssize_t extra = length(more);
            if (extra == 0)
                break;
            buffer = add(buffer, more);
            read += extra;
        }
        Py_ssize_t index;
        if (raw && PyBytes_Check(buffer.ptr())) {
            size_t hit = find_bytes(bytes_view(buffer), bytes_view(word));
            index = hit == std::string_view::npos ? -1 : static_cast<Py_ssize_t>(hit);
        } else {
            index = to_index(call_method(buffer, names::find, {word}));
        }
        if (index >= 0)
            return file.tell() - (read - index);
    }
}

} // namespace tarnel::ostrel
