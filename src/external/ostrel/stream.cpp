#include "stream.h"

#include "codec.h"

namespace tarnel::ostrel {

nb::object ByteStream::read(Py_ssize_t size) const {
    return file_.attr("read")(size);
}

void ByteStream::seek(Py_ssize_t offset, int whence) const {
    file_.attr("seek")(offset, whence);
}

Py_ssize_t ByteStream::tell() const {
    return to_index(file_.attr("tell")());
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
    for (;;) {
        Py_ssize_t position = file.tell();
        if (overlap <= position && position < file_size)
            file.seek(position - overlap);
        nb::object buffer = file.read(buffer_size);
        const Py_ssize_t read = length(buffer);
        if (read == 0)
            return -1;
        Py_ssize_t index;
        if (raw && PyBytes_Check(buffer.ptr())) {
            size_t hit = find_bytes(bytes_view(buffer), bytes_view(word));
            index = hit == std::string_view::npos ? -1 : static_cast<Py_ssize_t>(hit);
        } else {
            index = to_index(buffer.attr("find")(word));
        }
        if (index >= 0)
            return file.tell() - (read - index);
    }
}

} // namespace tarnel::ostrel
