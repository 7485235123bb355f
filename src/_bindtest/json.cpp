// Test-only module: the JSON text writer and its string escapes, to be compared with the
// standard library's json.dumps, and the plain-value converter, with its json.loads round trip.
#include "json/json.h"
#include "binding/binding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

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

// The writer's float text against the interpreter's repr (PyOS_double_to_string, 'r') over the
// edge doubles and `count` pseudo-random ones from `seed` (raw bit patterns, short decimals,
// values at the switches between positional and exponent forms): (how many were compared, the
// first few that differ).
nb::object float_repr_mismatches(Call& c) {
    auto [count_arg, seed_arg] = c.args<2>();
    const uint64_t count = PyLong_AsUnsignedLongLong(count_arg.ptr());
    uint64_t state = PyLong_AsUnsignedLongLong(seed_arg.ptr());
    if (PyErr_Occurred())
        throw_pending();
    auto next = [&state] { // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    };
    nb::list mismatches;
    uint64_t compared = 0;
    auto compare_one = [&](double v) {
        char text[float_repr_size];
        const char* end = write_float_repr(text, v);
        char* expected = PyOS_double_to_string(v, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
        if (!expected)
            throw_pending();
        const bool same = std::string_view(text, size_t(end - text)) == expected;
        PyMem_Free(expected);
        ++compared;
        if (!same && nb::len(mismatches) < 10)
            mismatches.append(make_float(v));
    };
    std::vector<double> edges = {0.0,
                                 -0.0,
                                 1.0,
                                 -1.0,
                                 0.1,
                                 0.5,
                                 1.5,
                                 2.5,
                                 1e16,
                                 1e17,
                                 9999999999999998.0,
                                 1e15,
                                 123456789012345678.0,
                                 1e-4,
                                 1e-5,
                                 0.0001,
                                 0.00001234,
                                 5e-324,
                                 -5e-324,
                                 2.2250738585072014e-308,
                                 2.225073858507201e-308,
                                 1.7976931348623157e308,
                                 -1.7976931348623157e308,
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 987000000.0,
                                 9.87e8,
                                 0.3,
                                 2.0 / 3.0,
                                 1.0 / 3.0,
                                 100.0,
                                 1e22,
                                 1e23,
                                 4.35,
                                 0.1 + 0.2};
    for (int e = -330; e <= 310; ++e)
        for (double m : {1.0, 9.999999999999999, 5.0, 1.2345678901234567}) {
            const double v = m * std::pow(10.0, e);
            edges.push_back(v);
            edges.push_back(std::nextafter(v, 0.0));
            edges.push_back(std::nextafter(v, std::numeric_limits<double>::infinity()));
        }
    for (double v : edges)
        compare_one(v);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t bits = next();
        double v;
        switch (i % 4) {
        case 0: // any bit pattern
            std::memcpy(&v, &bits, sizeof v);
            break;
        case 1: // a short decimal: up to 6 digits, scaled by a power of ten
            v = double(bits % 1000000) / std::pow(10.0, double((bits >> 32) % 12));
            break;
        case 2: // around the switches between positional and exponent forms
            v = double(bits >> 11) / double(uint64_t(1) << 53) *
                std::pow(10.0, double(int((bits >> 3) % 24) - 7));
            break;
        default: // a random double in [-1e6, 1e6)
            v = (double(bits >> 11) / double(uint64_t(1) << 53) - 0.5) * 2e6;
        }
        compare_one(v);
    }
    return nb::make_tuple(nb::int_(compared), mismatches);
}

void body(Module& m) {
    m.function({"float_repr_mismatches", float_repr_mismatches, {arg("count"), arg("seed")}});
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
