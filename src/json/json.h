// The JSON text writer: the two forms of json.dumps that the kit writes, appended to a
// std::string or a sink, and the JSON string escapes; and the plain JSON data of a value, as a
// round trip through that text gives it.
#pragma once

#include "binding/binding.h"

#include <string>
#include <string_view>

namespace tarnel::json {

namespace nb = nanobind;

// json.dumps(value) and json.dumps(value, indent=2).
enum class Layout { Compact, Indented };

// A buffer the writer fills: it writes at `at`, up to `end`, and calls grow(n) for at least n
// more writable characters, which may move the buffer.
class Sink {
  public:
    char* data = nullptr; // where the buffer begins
    char* at = nullptr;
    char* end = nullptr;
    virtual void grow(size_t n) = 0;

  protected:
    ~Sink() = default;
};

// The text of json.dumps(value) or json.dumps(value, indent=2) as the running interpreter's
// standard writer makes it, appended to `out` (ASCII). A failure raises what the standard writer
// raises when called where this is called, and leaves `out` as it was (a sink's `at` where it
// stood). From 3.14 on, where the interpreter's recursion guard measures the machine stack, a
// nesting is refused where the writer's own frames have taken it: deeper than the standard
// writer is refused, whose frames are larger.
void write(nb::handle value, std::string& out, Layout layout = Layout::Compact);
void write(nb::handle value, Sink& out, Layout layout = Layout::Compact);

// A str as a JSON string: quotes and the ensure_ascii escapes.
void write_string(PyObject* text, std::string& out);

// UTF-8 text with the escapes of a JSON string written without ensure_ascii (non-ASCII kept),
// without quotes.
void write_escaped(std::string_view text, std::string& out);

// json.loads(json.dumps(value, default=lambda o: getattr(o, method)())) without the text: new
// dicts and lists of str, int, float, bool and None, built as the standard C encoder meets the
// value (its order, its refusals, its recursion levels; from 3.14 on, its recursion guard
// measured against the converter's own frames, as for write()). `method` is an interned str.
nb::object plain(nb::handle value, nb::handle method);

// json.loads(json.dumps(value, cls=E)) for an encoder E whose fallback gives an enumeration
// member's value and calls getattr(o, method)() on anything else, built directly while every
// value met is of an exact built-in type (str keys, no surrogates), a member of a direct Enum
// subclass without mixin (`enum_class` is enum.Enum) or an object whose type's `method` is one of
// the functions in the iterable `own` (by identity), and no container is met inside itself or
// deeper than 200 levels; otherwise an invalid object, and the caller takes the standard route.
// `value` is handed over: an exact dict or list that nobody else holds, and any such container
// inside it or made by a serialiser, is converted in place and becomes part of the result, so a
// caller that takes the standard route after a failure builds its value anew.
nb::object plain_direct(nb::object value, nb::handle method, nb::handle own, nb::handle enum_class);

} // namespace tarnel::json
