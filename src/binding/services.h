// Small services every module uses: raising, logging, warnings, float closeness and text.
#pragma once

#include "binding/function.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarnel::binding {

// Raises `type` (an exception class) with a message. Never returns. A message's UTF-8 may hold
// lone surrogates (to_text): they come back in the str, here and in the services below that
// take a message.
[[noreturn]] void raise(nb::handle type, std::string_view message);
[[noreturn]] void raise(nb::handle type);
// Raises type(argument) with any object as its one argument.
[[noreturn]] void raise_with(nb::handle type, nb::handle argument);
// Raises with a printf-style message (PyUnicode_FromFormat codes).
[[noreturn]] void raise_format(PyObject* type, const char* format, ...);
// The argument-type TypeError of compiled Python, for a test made in a function's body.
[[noreturn]] void raise_argument_type(const char* name, const char* expected, nb::handle value);

// The file content a result class is given: None or exactly bytes, else refused as the typed
// argument `file_content`.
void check_file_content(nb::handle value);
// [entry.<method>(name) for name, entry in mapping.items()]: a registry by name written entry by
// entry.
nb::object named_entries(nb::handle mapping, Name& method);

// The getter of a result's `file_content`: self._file_content; None raises ValueError.
nb::object stored_file_content(Call& c);
// `raise type(message) from cause`; a null cause means `from None` (context suppressed).
[[noreturn]] void raise_from(nb::handle type, std::string_view message, nb::handle cause);
// Raises type(message) as a `raise` inside `except` for `handled` does: `handled` becomes its
// context (and keeps its own).
[[noreturn]] void raise_in_handler(nb::handle handled, nb::handle type, std::string_view message);

// The value of the Python expression `expr` as eval() gives it with these globals and locals (the
// globals when none are given).
nb::object evaluate(const char* expr, nb::handle globals, nb::handle locals = {});

// An exception class of the package's `errors` module.
nb::object error_class(const char* name);

// logger.<level>(message); level is "debug", "info", "warning", "error" or "critical".
void log(nb::handle logger, const char* level, std::string_view message);

// warnings.warn(message, category, stacklevel).
void warn(nb::handle category, std::string_view message, int stacklevel = 1);

// The standard library's closeness test (math.isclose), including its tolerance check.
bool isclose(double a, double b, double rel_tol = 1e-09, double abs_tol = 0.0);

// The value of an exact float, or of an exact int within `limit` in magnitude (by default 2**53,
// the ints a double holds exactly): such numbers compare and convert as their doubles do. Anything
// else (a subclass, a larger int) gives false, for the caller's Python route.
inline constexpr long long exact_int_limit = 1LL << 53;
inline bool exact_double(PyObject* o, double& out, long long limit = exact_int_limit) {
    if (PyFloat_CheckExact(o)) {
        out = PyFloat_AS_DOUBLE(o);
        return true;
    }
    if (!PyLong_CheckExact(o))
        return false;
    int overflow = 0;
    const long long x = PyLong_AsLongLongAndOverflow(o, &overflow);
    if (overflow || x < -limit || x > limit)
        return false;
    out = static_cast<double>(x);
    return true;
}

// repr() of a float, which str() equals.
std::string float_repr(double value);
// The same text written at `out`, which has room for float_repr_size characters; returns its end.
inline constexpr size_t float_repr_size = 32;
char* write_float_repr(char* out, double value);

// str() of any object, as UTF-8; a lone surrogate fails as str.encode() does. For text that
// leaves as bytes: file content, JSON, a request.
std::string to_string(nb::handle obj);
// str() of any object as UTF-8 with its lone surrogates kept (surrogatepass): for text that
// becomes a str again, as an f-string keeps it: a message, a name, a repr (with str_passing).
std::string to_text(nb::handle obj);

// The UTF-8 of a str with its lone surrogates kept, each as its own three-byte form (the
// "surrogatepass" handler): what a scanner reads where a text pattern would. `owner` keeps the
// text alive: the str itself, or the bytes made for a str that has no UTF-8 form of its own.
struct Utf8Text {
    nb::object owner;
    std::string_view text;
};
Utf8Text utf8_passing(nb::handle str);
// The str of such UTF-8, surrogates given back.
nb::object str_passing(std::string_view text);

// Byte offsets in such UTF-8 of a str's character positions: where a text pattern's match lies
// in the scanners' terms.
class Utf8Positions {
  public:
    Utf8Positions(nb::handle str, std::string_view text);
    size_t at(Py_ssize_t k);

  private:
    bool ascii_;
    std::string_view text_;
    std::vector<size_t> bytes_;
};
// match.span(group), or match.span() without a group, as byte offsets, for a match in the str
// of `at` or in its part from character `base` on; both SIZE_MAX for a group that took no part
// in the match.
std::pair<size_t, size_t> match_span(nb::handle match, nb::handle group, Utf8Positions& at,
                                     Py_ssize_t base = 0);

// `prefix` followed by str(id), as an f-string makes it; an exact int is written here.
nb::object prefixed(std::string_view prefix, nb::handle id);

// Runs `body` inside warnings.catch_warnings() with simplefilter("ignore"); the filters are
// restored whether or not `body` throws.
void with_warnings_ignored(void (*body)(void*), void* ctx);

// Whether the interpreter's base64 decoder ends the input at the first complete padding; newer
// decoders skip a "=" that alphabet characters follow. Asked of binascii once, as the change came
// within 3.14's releases.
bool base64_padding_ends_input();

template <typename F> void warnings_ignored(F&& f) {
    using Fn = std::remove_reference_t<F>;
    with_warnings_ignored([](void* ctx) { (*static_cast<Fn*>(ctx))(); }, &f);
}

} // namespace tarnel::binding
