// Test-only module: the codec library's base64 kernels on every instruction set, to be compared
// with the standard library's.
#include "binding/binding.h"
#include "codec/base64.h"
#include "codec/search.h"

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

// Raises binascii.Error with the codec's text where the decoding did not end well.
nb::object base64_decode(Call& c) {
    auto [data, level] = c.args<2>();
    const codec::Isa isa = isa_of(level);
    std::string out;
    const codec::Base64Result result = codec::base64_decode(bytes_of(data), out, isa);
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

void body(Module& m) {
    m.state().keep(Kept::Binascii, m.import_hidden("binascii"));
    m.function({"base64_levels", base64_levels});
    m.function({"base64_encode", base64_encode, {arg("data"), arg("level").def_none()}});
    m.function({"base64_decode", base64_decode, {arg("data"), arg("level").def_none()}});
    m.function({"find_bytes", find_bytes, {arg("data"), arg("word"), arg("level").def_none()}});
}

const ModuleSpec definition{"tarnel._bindtest_codec", body};

} // namespace

} // namespace tarnel::bindtest_codec

TARNEL_MODULE(_bindtest_codec, tarnel::bindtest_codec::definition)
