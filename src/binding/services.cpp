/*
 * Supports the binding code where C++ meets the Python C API: raising errors and warnings,
 * converting text, formatting floats, mapping match spans to byte offsets and checking arguments.
 * The raising helpers set the Python error indicator and then call throw_pending, so control
 * leaves as a C++ exception. Text mostly passes through utf8_passing and str_passing, a pair that
 * carries lone surrogates both ways, whereas to_string raises on them.
 */
#include "binding/services.h"

#include "binding/call.h"
#include "binding/context.h"
#include "binding/names.h"
#include "binding/numeric.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace tarnel::binding {

void raise(nb::handle type, std::string_view message) {
    nb::object text = str_passing(message);
    PyErr_SetObject(type.ptr(), text.ptr());
    throw_pending();
}

void raise(nb::handle type) {
    PyErr_SetNone(type.ptr());
    throw_pending();
}

// Builds the instance before setting it, so a tuple stays one constructor argument;
// PyErr_SetObject would spread a bare tuple over several.
void raise_with(nb::handle type, nb::handle argument) {
    nb::object exc = nb::borrow(type)(argument);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc.ptr())), exc.ptr());
    throw_pending();
}

void raise_format(PyObject* type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PyErr_FormatV(type, format, args);
    va_end(args);
    throw_pending();
}

void raise_from(nb::handle type, std::string_view message, nb::handle cause) {
    nb::object exc = nb::borrow(type)(str_passing(message));
    if (cause.is_valid()) {
        // Both setters steal a reference, so each is given a new one.
        PyException_SetCause(exc.ptr(), Py_NewRef(cause.ptr()));
        PyException_SetContext(exc.ptr(), Py_NewRef(cause.ptr()));
    } else {
        // `from None`: no cause, context suppressed.
        PyException_SetCause(exc.ptr(), nullptr);
        nb::setattr(exc, "__suppress_context__", nb::bool_(true));
    }
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc.ptr())), exc.ptr());
    throw_pending();
}

// Installs the given exception as the one being handled just long enough for PyErr_SetObject to
// see it. The text is built first, so a failure there leaves the handled state untouched.
void raise_in_handler(nb::handle handled, nb::handle type, std::string_view message) {
    nb::object text = str_passing(message);
    PyObject* previous = PyErr_GetHandledException();
    PyErr_SetHandledException(handled.ptr());
    PyErr_SetObject(type.ptr(), text.ptr()); // chains the handled exception as the context
    PyErr_SetHandledException(previous);
    // PyErr_GetHandledException returned a new reference and the setter does not steal it, so it
    // is released here. It is null when nothing was being handled.
    Py_XDECREF(previous);
    throw_pending();
}

nb::object error_class(const char* name) {
    return nb::module_::import_("tarnel.errors").attr(name);
}

void log(nb::handle logger, const char* level, std::string_view message) {
    logger.attr(level)(str_passing(message));
}

void warn(nb::handle category, std::string_view message, int stacklevel) {
    nb::object text = str_passing(message);
    // With %U the message is an argument, so its percent signs stay literal. The result is
    // negative when a warning filter turns the warning into an exception.
    if (PyErr_WarnFormat(category.ptr(), stacklevel, "%U", text.ptr()) < 0)
        throw_pending();
}

bool isclose(double a, double b, double rel_tol, double abs_tol) {
    if (rel_tol < 0.0 || abs_tol < 0.0) {
        PyErr_SetString(PyExc_ValueError, "tolerances must be non-negative");
        throw_pending();
    }
    return close_values(a, b, rel_tol, abs_tol);
}

// Writes no terminator and returns the end of the text, which callers need to know its length.
char* write_float_repr(char* out, double value) {
    if (std::isnan(value) || std::isinf(value)) {
        const std::string_view name = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
        return std::copy(name.begin(), name.end(), out);
    }
    // The shortest digits that read back as `value`, nearest it among several: the digits of
    // float.__repr__. std::to_chars gives them as [-]d[.ddd]e(+|-)dd[d], which is also
    // float.__repr__'s exponent form.
    char text[float_repr_size];
    char* const end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    char* digits = text;
    if (*digits == '-') {
        *out++ = '-';
        ++digits;
    }
    // The exponent has two or three digits: in 1e+16 the e stands four characters from the end, in
    // 1e-300 five.
    char* const e = end[-4] == 'e' ? end - 4 : end - 5;
    int exponent = (e[2] - '0') * 10 + (e[3] - '0');
    if (e + 5 == end)
        exponent = exponent * 10 + (e[4] - '0');
    if (e[1] == '-')
        exponent = -exponent;
    // float.__repr__ writes positionally while the decimal point falls within -4 < point <= 16.
    const int point = exponent + 1;
    // 1e16 has point 17 and stays 1e+16; 0.00001 has point -4 and stays 1e-05; 0.0001 has point -3
    // and goes on to the positional form. A minus sign is already written by now.
    if (point <= -4 || point > 16)
        return std::copy(digits, end, out);
    if (e > digits + 1) {
        // The first digit moves onto the point: the digits run together.
        digits[1] = digits[0];
        ++digits;
    }
    const int n = static_cast<int>(e - digits);
    // 0.00125 has digits 125 and point -2, giving "0.", two zeros, then 125.
    if (point <= 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -point, '0');
        return std::copy(digits, e, out);
    }
    // 1500 has digits 15 and point 4, so two zeros fill the gap before ".0". Zero also ends here,
    // as 0.0.
    if (point >= n) {
        out = std::copy(digits, e, out);
        out = std::fill_n(out, point - n, '0');
        *out++ = '.';
        *out++ = '0';
        return out;
    }
    out = std::copy(digits, digits + point, out);
    *out++ = '.';
    return std::copy(digits + point, e, out);
}

std::string float_repr(double value) {
    char text[float_repr_size];
    return std::string(text, write_float_repr(text, value));
}

std::string to_string(nb::handle obj) {
    nb::str text = nb::str(obj);
    Py_ssize_t size;
    const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (!data)
        throw_pending();
    return std::string(data, size);
}

std::string to_text(nb::handle obj) {
    nb::str text = nb::str(obj);
    return std::string(utf8_passing(text).text);
}

// Returns the view together with the object that owns its bytes: the str itself, whose cached
// UTF-8 is used, or a new bytes object. The view is valid only while that owner lives, which is
// why to_text copies it at once.
Utf8Text utf8_passing(nb::handle str) {
    Py_ssize_t size = 0;
    if (const char* data = PyUnicode_AsUTF8AndSize(str.ptr(), &size))
        return {nb::borrow(str), {data, static_cast<size_t>(size)}};
    // Only an encoding failure, as from a lone surrogate, earns the second attempt; other errors
    // propagate.
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError))
        throw_pending();
    PyErr_Clear();
    nb::object bytes = checked(PyUnicode_AsEncodedString(str.ptr(), "utf-8", "surrogatepass"));
    const std::string_view text(PyBytes_AS_STRING(bytes.ptr()),
                                static_cast<size_t>(PyBytes_GET_SIZE(bytes.ptr())));
    return {std::move(bytes), text};
}

nb::object str_passing(std::string_view text) {
    return checked(
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogatepass"));
}

Utf8Positions::Utf8Positions(nb::handle str, std::string_view text)
    : ascii_(PyUnicode_IS_ASCII(str.ptr())), text_(text) {}

// Turns a code point index into a byte offset. ASCII text needs no table; otherwise the first call
// builds one from the lead bytes, so "aéb" gives 0, 1, 3, 4. The index must lie between 0 and the
// string's length, inclusive.
size_t Utf8Positions::at(Py_ssize_t k) {
    if (ascii_)
        return static_cast<size_t>(k);
    if (bytes_.empty()) {
        for (size_t i = 0; i < text_.size();) {
            bytes_.push_back(i);
            const auto b = static_cast<unsigned char>(text_[i]);
            i += b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        }
        // The extra entry lets a span end at the end of the text, and keeps the table non-empty
        // once built.
        bytes_.push_back(text_.size());
    }
    return bytes_[static_cast<size_t>(k)];
}

// The base is counted in code points and added before the conversion to bytes, so it can shift a
// match found in a later part of the text.
std::pair<size_t, size_t> match_span(nb::handle match, nb::handle group, Utf8Positions& at,
                                     Py_ssize_t base) {
    nb::object pair =
        checked(group.is_valid() ? PyObject_CallMethod(match.ptr(), "span", "O", group.ptr())
                                 : PyObject_CallMethod(match.ptr(), "span", nullptr));
    nb::object ends[2];
    unpack(pair, ends, 2);
    const Py_ssize_t begin = PyLong_AsSsize_t(ends[0].ptr());
    const Py_ssize_t end = PyLong_AsSsize_t(ends[1].ptr());
    // One check covers both conversions, since -1 is also a legitimate value here.
    if (PyErr_Occurred())
        throw_pending();
    // A group that took no part in the match has span (-1, -1), reported as a pair of SIZE_MAX.
    if (begin < 0)
        return {SIZE_MAX, SIZE_MAX};
    return {at.at(base + begin), at.at(base + end)};
}

nb::object prefixed(std::string_view prefix, nb::handle id) {
    // The exact check keeps out bool and other int subclasses, whose str() may differ from their
    // plain digits.
    if (PyLong_CheckExact(id.ptr())) {
        const long long n = PyLong_AsLongLong(id.ptr());
        if (!(n == -1 && PyErr_Occurred())) {
            char digits[24];
            const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
            const size_t size = prefix.size() + static_cast<size_t>(end - digits);
            if (std::all_of(prefix.begin(), prefix.end(),
                            [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
                // A maximum character of 127 makes a one-byte-per-character string, so prefix and
                // digits can be copied straight in: "id-" and 42 give "id-42".
                PyObject* text =
                    checked(PyUnicode_New(static_cast<Py_ssize_t>(size), 127)).release().ptr();
                char* out = static_cast<char*>(PyUnicode_DATA(text));
                std::memcpy(out, prefix.data(), prefix.size());
                std::memcpy(out + prefix.size(), digits, static_cast<size_t>(end - digits));
                return nb::steal(text);
            }
            std::string text(prefix);
            text.append(digits, end);
            return checked(
                PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
        }
        // The integer does not fit a long long, so the overflow error is dropped and str() formats
        // it below.
        PyErr_Clear();
    }
    return str_passing(std::string(prefix) + to_text(id));
}

void with_warnings_ignored(void (*body)(void*), void* ctx) {
    nb::object warnings = nb::module_::import_("warnings");
    with_context(warnings.attr("catch_warnings")(), [&](nb::handle) {
        // Must run inside catch_warnings, which restores the previous filters on exit.
        warnings.attr("simplefilter")("ignore");
        body(ctx);
        return nb::object();
    });
}

} // namespace tarnel::binding

namespace tarnel::binding {

void raise_argument_type(const char* name, const char* expected, nb::handle value) {
    raise_format(PyExc_TypeError,
                 "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)", name,
                 expected, Py_TYPE(value.ptr())->tp_name);
}

// Accepts None or exactly bytes; bytearray and bytes subclasses are rejected.
void check_file_content(nb::handle value) {
    if (!value.is_none() && !PyBytes_CheckExact(value.ptr()))
        raise_argument_type("file_content", "bytes", value);
}

// Calls the method on each value with its key as the argument and collects the results in items()
// order: {"a": x} gives a list holding x.method("a").
nb::object named_entries(nb::handle mapping, Name& method) {
    nb::object out = checked(PyList_New(0));
    nb::object it = iterate(call_method(mapping, names::items));
    for (nb::object row = next_item(it); row.is_valid(); row = next_item(it)) {
        nb::object entry[2];
        unpack(row, entry, 2);
        checked_status(PyList_Append(out.ptr(), call_method(entry[1], method, {entry[0]}).ptr()));
    }
    return out;
}

nb::object stored_file_content(Call& c) {
    nb::object content = getattr(c.self(), names::_file_content);
    if (content.is_none())
        raise(nb::handle(PyExc_ValueError), "This result does not have file_content");
    return content;
}

// Probes the running decoder once and caches the answer. "AB" carries 12 bits, one whole byte, so
// a length of 1 means "CD" after the padding was not decoded. If the probe throws, the static
// stays unset and the next call tries again.
bool base64_padding_ends_input() {
    static const bool ends = [] {
        nb::object decoded =
            nb::module_::import_("binascii").attr("a2b_base64")(nb::bytes("AB==CD", 6));
        return nb::len(decoded) == 1;
    }();
    return ends;
}

} // namespace tarnel::binding
