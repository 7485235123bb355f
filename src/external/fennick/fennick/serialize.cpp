// The model JSON (_Model._serialize), its encoder's fallback (_EnumEncoder.default) and the input
// XML that the add-on service makes of it (_Model.generate_xml_input).
//
// _serialize is json.loads(json.dumps(model, cls=_EnumEncoder)). While every value met is of an
// exact built-in type, a member of a plain Enum or an object whose _serialize is the objects
// module's own, the JSON library builds the plain data directly; anything else sends the whole
// model through the standard writer and reader instead.
#include "fennick.h"

#include "analysis/analysis.h"
#include "json/json.h"

namespace tarnel::fennick {

namespace names {
Name _code_settings{"_code_settings"}, _post_on_addon_endpoint{"_post_on_addon_endpoint"},
    _project_data{"_project_data"}, _serialize{"_serialize"}, b64decode{"b64decode"},
    base64{"base64"}, BytesIO{"BytesIO"}, cls{"cls"}, compress{"compress"},
    decompress{"decompress"}, default_{"default"}, dumps{"dumps"}, dunder_name{"__name__"},
    Enum{"Enum"}, EnumEncoder{"_EnumEncoder"}, File{"File"}, from_data{"from_data"}, gzip{"gzip"},
    InternalError{"InternalError"}, json{"json"}, loads{"loads"}, timeout{"timeout"},
    value{"value"};
} // namespace names

namespace {

struct Registry {
    const char* key;
    Name attribute;
};
Registry registries[] = {
    {"mat_concrete_list", Name{"_mat_concrete_list"}},
    {"mat_reinforcement_list", Name{"_mat_reinforcement_list"}},
    {"cross_section_list", Name{"_cross_section_list"}},
    {"reinforced_cross_section_list", Name{"_reinforced_cross_section_list"}},
    {"check_member_list", Name{"_check_member_list"}},
    {"check_section_list", Name{"_check_section_list"}},
    {"attribute_list", Name{"_attribute_list"}},
};

// The dictionary that the writer is given: the pairs of the seven lists, then the two settings.
// The direct route takes the pairs as lists, which the writer treats as it treats tuples: they can
// then take the objects' data in place.
nb::object document(nb::handle self, bool pairs_as_lists) {
    nb::dict doc;
    for (Registry& r : registries) {
        nb::list pairs;
        nb::object walk = iterate(getattr(self, r.attribute));
        while (nb::object obj = next_item(walk)) {
            nb::object name = getattr(type_of(obj), names::dunder_name);
            if (!pairs_as_lists) {
                pairs.append(nb::make_tuple(name, obj));
                continue;
            }
            nb::object pair = checked(PyList_New(2));
            PyList_SET_ITEM(pair.ptr(), 0, name.release().ptr());
            PyList_SET_ITEM(pair.ptr(), 1, obj.release().ptr());
            pairs.append(pair);
        }
        doc[r.key] = pairs;
    }
    doc["project_data"] = getattr(self, names::_project_data);
    doc["code_settings"] = getattr(self, names::_code_settings);
    return doc;
}

// json.loads(json.dumps(doc, cls=_EnumEncoder)), with the names of the module namespace.
nb::object standard(const Call& c, nb::handle doc) {
    nb::object json = c.global(names::json);
    nb::object text =
        call_kw(getattr(json, names::dumps), {doc}, {{names::cls, c.global(names::EnumEncoder)}});
    return call_method(json, names::loads, {text});
}

} // namespace

nb::object serialize(Call& c) {
    auto [self] = c.args<1>();
    ModuleState& state = c.state();
    nb::object plain =
        json::plain_direct(document(self, true), names::_serialize,
                           state.object(Kept::OwnSerializers), state.object(Kept::Enum));
    if (plain.is_valid())
        return plain;
    return standard(c, document(self, false));
}

nb::object enum_encoder_default(Call& c) {
    auto [self, o] = c.args<2>();
    nb::object base = getattr(c.state().object(Kept::Json), names::JSONEncoder);
    try {
        return call_method(base, names::default_, {self, o});
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_TypeError))
            throw;
        if (is_instance(o, c.global(names::Enum)))
            return getattr(o, names::value);
        // o._serialize() raised while the TypeError is handled: it becomes the context.
        PyObject* handled = PyErr_GetHandledException();
        PyErr_SetHandledException(e.value().ptr());
        PyObject* result = PyObject_CallMethodNoArgs(o.ptr(), names::_serialize.ptr());
        PyErr_SetHandledException(handled);
        Py_XDECREF(handled);
        if (!result)
            throw_pending();
        return nb::steal(result);
    }
}

nb::object generate_xml_input(Call& c) {
    auto [self, as_file] = c.args<2>();
    nb::object doc = call_method(self, names::_serialize);
    std::string text;
    json::write(doc, text);
    nb::object data = checked(PyBytes_FromStringAndSize(text.data(), Py_ssize_t(text.size())));
    nb::object compressed = call_method(c.global(names::gzip), names::compress, {data});
    nb::dict body;
    body["input"] = analysis::base64_text(compressed);
    nb::object answer;
    try {
        answer = call_kw(c.global(names::_post_on_addon_endpoint),
                         {nb::str("fillfennicktemplate/v3/jobs/"), body},
                         {{names::timeout, nb::int_(60)}});
    } catch (nb::python_error& e) {
        if (!e.matches(c.global(names::InternalError)))
            throw;
        raise_from(PyExc_Exception, "Input file could not be generated, please check your model",
                   e.value());
    }
    nb::object encoded = get_item(answer, nb::str("input_file"));
    nb::object packed = call_method(c.global(names::base64), names::b64decode, {encoded});
    nb::object xml = call_method(c.global(names::gzip), names::decompress, {packed});
    if (truth(as_file))
        return call_method(c.global(names::File), names::from_data, {xml});
    return call(c.global(names::BytesIO), {xml});
}

} // namespace tarnel::fennick
