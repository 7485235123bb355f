/*
 * Shared steps of the analysis classes: an input object is turned into bytes and then base64 text,
 * a decoded result into the value handed back, and a worker's error message into a Python
 * exception. Python classes such as File and BytesIO are looked up through the running call when
 * needed, so nothing is cached here. Both message helpers return normally when nothing matches,
 * which leaves the caller to go on.
 */
#include "analysis.h"

#include "codec/base64.h"

namespace tarnel::analysis {

nb::object not_implemented(Call&) {
    raise(nb::handle(PyExc_NotImplementedError));
}

nb::bytes input_bytes(const Call& c, nb::handle input) {
    nb::object data = is_instance(input, c.global(names::BytesIO))
                          ? call_method(input, names::getvalue)
                          : call_method(input, names::getvalue_binary);
    // Another bytes-like result is copied into real bytes, because the borrow below does not
    // convert.
    if (!PyBytes_Check(data.ptr()))
        data = checked(PyBytes_FromObject(data.ptr()));
    return nb::borrow<nb::bytes>(data);
}

// Encoded straight into the text object: the alphabet is ASCII, so its buffer is the text.
nb::object base64_text(std::string_view data) {
    const size_t size = codec::base64_encoded_size(data.size());
    // A maximum character of 127 gives the compact ASCII form, one byte per character, so exactly
    // `size` bytes may be written.
    nb::object text = checked(PyUnicode_New(Py_ssize_t(size), 127));
    codec::base64_encode(data, static_cast<char*>(PyUnicode_DATA(text.ptr())));
    return text;
}

nb::object base64_text(nb::handle bytes) {
    char* data = nullptr;
    Py_ssize_t size = 0;
    checked_status(PyBytes_AsStringAndSize(bytes.ptr(), &data, &size));
    return base64_text(std::string_view(data, size_t(size)));
}

nb::object output_value(const Call& c, nb::handle value, bool as_file) {
    if (value.is_none() || !as_file)
        return nb::borrow(value);
    return call_method(c.global(names::File), names::from_data,
                       {call_method(value, names::getvalue)});
}

nb::object result_content(nb::handle self) {
    return call_method(self, names::get_result_content);
}

void raise_mapped(const Call& c, nb::handle message, std::span<const MessageRow> rows) {
    if (!PyUnicode_Check(message.ptr()))
        return;
    // The comparison is exact: a message with extra text around a row's message raises nothing.
    for (const MessageRow& row : rows)
        if (PyUnicode_CompareWithASCIIString(message.ptr(), row.message) == 0)
            raise(c.global(row.error), row.text);
}

void raise_from_map(nb::handle map, nb::handle message) {
    // An unknown message gets the pair ("", None), whose None class means return without raising.
    nb::object entry = call_method(map, names::get, {message, nb::make_tuple("", nb::none())});
    nb::object pair[2];
    unpack(entry, pair, 2);
    if (pair[1].is_none())
        return;
    raise_with(pair[1], pair[0]);
}

} // namespace tarnel::analysis
