// Test-only module: the codec library's base64 kernels on every instruction set and its number
// readers, to be compared with the standard library's and pandas'.
#include "binding/binding.h"
#include "codec/base64.h"
#include "codec/search.h"
#include "codec/text.h"

#include <string>

namespace tarnel::bindtest_codec {

using namespace tarnel::binding;

namespace {

// The module state's slot: binascii, whose Error the decoder raises.
enum class Kept { Binascii };

struct Level {
    const char* name;
    codec::Isa isa;
};

constexpr Level levels[] = {
    {"scalar", codec::Isa::Scalar}, {"sse4.1", codec::Isa::Sse41}, {"avx2", codec::Isa::Avx2}};

// None is the codec's own choice; a named level must be one this processor runs.
codec::Isa isa_of(nb::handle level) {
    if (level.is_none())
        return codec::best_isa();
    const std::string name = to_string(level);
    for (const Level& entry : levels) {
        if (name != entry.name)
            continue;
        if (entry.isa > codec::best_isa())
            raise_format(PyExc_ValueError, "level '%s' is not supported by this processor",
                         entry.name);
        return entry.isa;
    }
    raise_format(PyExc_ValueError, "unknown level '%s'", name.c_str());
}

std::string_view bytes_of(nb::handle data) {
    if (!PyBytes_Check(data.ptr()))
        raise_format(PyExc_TypeError, "a bytes object is required, not '%.200s'",
                     Py_TYPE(data.ptr())->tp_name);
    return {PyBytes_AS_STRING(data.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(data.ptr()))};
}

nb::object base64_levels(Call&) {
    nb::list names;
    for (const Level& entry : levels)
        if (entry.isa <= codec::best_isa())
            names.append(entry.name);
    return nb::tuple(names);
}

nb::object base64_encode(Call& c) {
    auto [data, level] = c.args<2>();
    const codec::Isa isa = isa_of(level);
    std::string out;
    codec::base64_encode(bytes_of(data), out, isa);
    return nb::bytes(out.data(), out.size());
}

// The padding rule: None is the running interpreter's, else "ends input" or "trailing".
codec::PadRule rule_of(nb::handle rule) {
    if (rule.is_none())
        return codec::pad_rule_of(base64_padding_ends_input());
    const std::string name = to_string(rule);
    if (name == "ends input")
        return codec::PadRule::EndsInput;
    if (name == "trailing")
        return codec::PadRule::Trailing;
    raise_format(PyExc_ValueError, "unknown padding rule '%s'", name.c_str());
}

// Raises binascii.Error with the codec's text where the decoding did not end well.
nb::object base64_decode(Call& c) {
    auto [data, level, rule] = c.args<3>();
    const codec::Isa isa = isa_of(level);
    std::string out;
    const codec::Base64Result result =
        codec::base64_decode(bytes_of(data), out, rule_of(rule), isa);
    if (result.status != codec::Base64Status::Ok)
        raise(nb::handle(c.state().object(Kept::Binascii)).attr("Error"),
              codec::base64_error_text(result));
    return nb::bytes(out.data(), out.size());
}

// The position of the first `word` in `data`, or -1.
nb::object find_bytes(Call& c) {
    auto [data, word, level] = c.args<3>();
    const size_t at = codec::find_bytes(bytes_of(data), bytes_of(word), isa_of(level));
    return nb::int_(at == std::string_view::npos ? -1 : static_cast<Py_ssize_t>(at));
}

// float(text) where the plain reader takes it, else None.
nb::object python_float(Call& c) {
    auto [text] = c.args<1>();
    const Utf8Text u = utf8_passing(text);
    double value;
    return codec::text::python_float(u.text, value) ? nb::object(nb::float_(value)) : nb::none();
}

// int(text) where the plain reader takes it, else None.
nb::object python_int(Call& c) {
    auto [text] = c.args<1>();
    const Utf8Text u = utf8_passing(text);
    long long value;
    return codec::text::python_int(u.text, value) ? nb::object(nb::int_(value)) : nb::none();
}

// A column value: (integer, its decimal value) for an integer, a float for a decimal, None for a
// value left to pandas.
nb::object column_number(Call& c) {
    auto [text] = c.args<1>();
    const Utf8Text u = utf8_passing(text);
    int64_t integer = 0;
    double number = 0.0;
    switch (codec::text::column_number(u.text, integer, number)) {
    case codec::text::ColumnNumber::Int:
        return nb::make_tuple(nb::int_(integer), nb::float_(number));
    case codec::text::ColumnNumber::Float:
        return nb::float_(number);
    case codec::text::ColumnNumber::Other:
        break;
    }
    return nb::none();
}

// The lazy blocks of `text` between the literals `open` and `close`: (start, end, data start,
// data end) in bytes of its UTF-8.
nb::object find_blocks(Call& c) {
    auto [text, open, close, break_after] = c.args<4>();
    const Utf8Text u = utf8_passing(text);
    const Utf8Text o = utf8_passing(open);
    const Utf8Text e = utf8_passing(close);
    nb::list found;
    for (const codec::text::BlockMatch& b :
         codec::text::find_blocks(u.text, o.text, e.text, PyObject_IsTrue(break_after.ptr())))
        found.append(nb::make_tuple(b.begin, b.end, b.data.begin, b.data.end));
    return found;
}

void body(Module& m) {
    m.state().keep(Kept::Binascii, m.import_hidden("binascii"));
    m.function({"base64_levels", base64_levels});
    m.function({"base64_encode", base64_encode, {arg("data"), arg("level").def_none()}});
    m.function({"base64_decode",
                base64_decode,
                {arg("data"), arg("level").def_none(), arg("rule").def_none()}});
    m.function({"find_bytes", find_bytes, {arg("data"), arg("word"), arg("level").def_none()}});
    m.function({"python_float", python_float, {arg("text")}});
    m.function({"python_int", python_int, {arg("text")}});
    m.function({"column_number", column_number, {arg("text")}});
    m.function({"find_blocks",
                find_blocks,
                {arg("text"), arg("open"), arg("close"), arg("break_after").def(false)}});
}

const ModuleSpec definition{"tarnel._bindtest_codec", body};

} // namespace

} // namespace tarnel::bindtest_codec

TARNEL_MODULE(_bindtest_codec, tarnel::bindtest_codec::definition)
