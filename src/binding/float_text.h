// float() of a text, as the interpreter converts it, with the plain decimal forms read here.
#pragma once

#include "binding/call.h"

#include <charconv>
#include <system_error>

namespace tarnel::binding {

// An ASCII str of an optional sign, digits, a point and an exponent, read correctly rounded as
// the interpreter reads it; false (nothing pending) for any other text, out-of-range values
// included, which float() itself then converts.
inline bool plain_float_text(PyObject* text, double& value) {
    if (!PyUnicode_CheckExact(text) || !PyUnicode_IS_ASCII(text))
        return false;
    const Py_ssize_t size = PyUnicode_GET_LENGTH(text);
    const char* data = static_cast<const char*>(PyUnicode_DATA(text));
    if (size == 0 || size > 64)
        return false;
    for (Py_ssize_t i = 0; i < size; ++i) {
        const char ch = data[i];
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == 'e' || ch == 'E' || ch == '-' ||
              ch == '+'))
            return false;
    }
    // from_chars takes no leading '+'; a second sign is the interpreter's error to give.
    const bool plus = data[0] == '+';
    const char* first = data + plus;
    const char* last = data + size;
    if (first == last ||
        !((*first >= '0' && *first <= '9') || *first == '.' || (*first == '-' && !plus)))
        return false;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

// float(text) for a text read from a document.
inline nb::object float_of_text(nb::handle text) {
    double value = 0;
    if (plain_float_text(text.ptr(), value))
        return make_float(value);
    if (PyUnicode_CheckExact(text.ptr()))
        return checked(PyFloat_FromString(text.ptr()));
    return checked(PyObject_CallOneArg(reinterpret_cast<PyObject*>(&PyFloat_Type), text.ptr()));
}

} // namespace tarnel::binding
