// Test-only module: the JSON text writer and its string escapes, to be compared with the
// standard library's json.dumps, and the plain-value converter, with its json.loads round trip.
#include "json/json.h"
#include "binding/binding.h"

#include <algorithm>
#include <string>

namespace tarnel::bindtest_json {

using namespace tarnel::binding;

namespace {

nb::object ascii_text(const std::string& text) {
    nb::object s = checked(PyUnicode_New(Py_ssize_t(text.size()), 127));
    std::copy(text.begin(), text.end(), static_cast<char*>(PyUnicode_DATA(s.ptr())));
    return s;
}

// The writer's text straight in a str, grown in place as the interpreter grows its own.
class StrSink final : public json::Sink {
  public:
    StrSink() : text_(checked(PyUnicode_New(4096, 127))) { point(0); }

    void grow(size_t n) override {
        const size_t used = size_t(at - data);
        resize(std::max(used + n, 2 * size_t(end - data)));
        point(used);
    }

    nb::object finish() {
        resize(size_t(at - data));
        return std::move(text_);
    }

    char* room(size_t n) {
        if (size_t(end - at) < n)
            grow(n);
        return at;
    }

    // A copy of what is written: the text may not be ASCII.
    nb::object text() const { return make_str(std::string_view(data, size_t(at - data))); }

  private:
    void resize(size_t size) {
        PyObject* p = text_.release().ptr();
        const int status = PyUnicode_Resize(&p, Py_ssize_t(size));
        text_ = nb::steal(p);
        checked_status(status);
    }
    void point(size_t used) {
        data = static_cast<char*>(PyUnicode_DATA(text_.ptr()));
        at = data + used;
        end = data + PyUnicode_GET_LENGTH(text_.ptr());
    }

    nb::object text_;
};

json::Layout layout_of(nb::handle indent) {
    if (indent.is_none())
        return json::Layout::Compact;
    if (PyLong_CheckExact(indent.ptr()) && PyLong_AsLong(indent.ptr()) == 2)
        return json::Layout::Indented;
    raise(nb::handle(PyExc_ValueError), "indent must be None or 2");
}

// json.dumps(value) or json.dumps(value, indent=2), written into a str.
nb::object json_dumps(Call& c) {
    auto [value, indent] = c.args<2>();
    const json::Layout layout = layout_of(indent);
    StrSink out;
    json::write(value, out, layout);
    return out.finish();
}

// The writer appending to `prefix`, in a std::string or with `sink` in a sink: (the text, None),
// or after a failure (what the buffer holds, the exception).
nb::object json_append(Call& c) {
    auto [prefix, value, indent, sink] = c.args<4>();
    const json::Layout layout = layout_of(indent);
    const std::string start = to_string(prefix);
    std::string out = start;
    StrSink into;
    if (truth(sink)) {
        std::copy(start.begin(), start.end(), into.room(start.size()));
        into.at += start.size();
    }
    try {
        if (truth(sink))
            json::write(value, into, layout);
        else
            json::write(value, out, layout);
    } catch (nb::python_error& e) {
        return nb::make_tuple(truth(sink) ? into.text() : make_str(out), e.value());
    }
    return nb::make_tuple(truth(sink) ? into.text() : make_str(out), nb::none());
}

// A str as a JSON string, quoted, with the ensure_ascii escapes.
nb::object json_string(Call& c) {
    auto [text] = c.args<1>();
    std::string out;
    json::write_string(text.ptr(), out);
    return ascii_text(out);
}

// A str's UTF-8 with the escapes of ensure_ascii=False, unquoted.
nb::object json_escaped(Call& c) {
    auto [text] = c.args<1>();
    std::string out;
    json::write_escaped(to_string(text), out);
    return make_str(out);
}

// json.loads(json.dumps(value, default=lambda o: getattr(o, method)())).
nb::object json_plain(Call& c) {
    auto [value, method] = c.args<2>();
    PyObject* name = PyUnicode_FromObject(method.ptr());
    if (!name)
        throw_pending();
    PyUnicode_InternInPlace(&name);
    return json::plain(value, nb::steal(name));
}

void body(Module& m) {
    m.function({"json_dumps", json_dumps, {arg("value"), arg("indent").def_none()}});
    m.function({"json_append",
                json_append,
                {arg("prefix", Ann::str()), arg("value"), arg("indent").def_none(),
                 arg("sink").def(false)}});
    m.function({"json_string", json_string, {arg("text", Ann::str())}});
    m.function({"json_escaped", json_escaped, {arg("text", Ann::str())}});
    m.function({"json_plain", json_plain, {arg("value"), arg("method", Ann::str())}});
}

const ModuleSpec definition{"tarnel._bindtest_json", body};

} // namespace

} // namespace tarnel::bindtest_json

TARNEL_MODULE(_bindtest_json, tarnel::bindtest_json::definition)
