// The model JSON (_Model._serialize), its encoder's fallback (_EnumEncoder.default) and the input
// XML that the add-on service makes of it (_Model.generate_xml_input).
//
// _serialize is json.loads(json.dumps(model, cls=_EnumEncoder)). While every value met is of an
// exact built-in type, a member of a plain Enum or an object whose _serialize is the objects
// module's own, the plain data is built here directly; anything else (a subclass of a built-in
// type, another serialiser, a key the writer would convert, a container met inside itself, deep
// nesting) sends the whole model through the standard writer and reader instead.
#include "fennick.h"

#include "analysis/analysis.h"
#include "json/json.h"

#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnel::fennick {

namespace {

Name n_EnumEncoder{"_EnumEncoder"}, n_json{"json"}, n_gzip{"gzip"}, n_base64{"base64"},
    n_BytesIO{"BytesIO"}, n_File{"File"}, n_post_addon{"_post_on_addon_endpoint"},
    n_InternalError{"InternalError"};
Name n_dumps{"dumps"}, n_loads{"loads"}, n_cls{"cls"}, n_compress{"compress"},
    n_decompress{"decompress"}, n_b64decode{"b64decode"}, n_from_data{"from_data"},
    n_timeout{"timeout"}, n_serialize{"_serialize"}, n_value_{"_value_"}, n_value{"value"},
    n_default{"default"}, n_JSONEncoder{"JSONEncoder"}, n_name{"__name__"}, n_Enum{"Enum"};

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
Name n_project_data{"_project_data"}, n_code_settings{"_code_settings"};

// The dictionary that the writer is given: the pairs of the seven lists, then the two settings.
nb::object document(nb::handle self) {
    nb::dict doc;
    for (Registry& r : registries) {
        nb::list pairs;
        nb::object walk = iterate(getattr(self, r.attribute));
        while (nb::object obj = next_item(walk))
            pairs.append(nb::make_tuple(getattr(type_of(obj), n_name), obj));
        doc[r.key] = pairs;
    }
    doc["project_data"] = getattr(self, n_project_data);
    doc["code_settings"] = getattr(self, n_code_settings);
    return doc;
}

// The fast route gives up.
struct Fallback {};

bool has_surrogate(PyObject* s) {
    const int kind = PyUnicode_KIND(s);
    if (kind == PyUnicode_1BYTE_KIND)
        return false;
    const void* data = PyUnicode_DATA(s);
    for (Py_ssize_t i = 0, n = PyUnicode_GET_LENGTH(s); i < n; ++i) {
        const Py_UCS4 ch = PyUnicode_READ(kind, data, i);
        if (ch >= 0xD800 && ch <= 0xDFFF)
            return true;
    }
    return false;
}

class Direct {
  public:
    Direct(nb::handle own, nb::handle enum_class)
        : enum_(reinterpret_cast<PyTypeObject*>(enum_class.ptr())) {
        nb::object walk = iterate(own);
        while (nb::object f = next_item(walk))
            own_.insert(f.ptr());
        held_ = nb::borrow(own);
    }

    nb::object value(PyObject* o) {
        if (o == Py_None || o == Py_True || o == Py_False || PyLong_CheckExact(o))
            return nb::borrow(o);
        PyTypeObject* t = Py_TYPE(o);
        if (t == &PyUnicode_Type) {
            if (has_surrogate(o))
                throw Fallback{};
            return nb::borrow(o);
        }
        if (t == &PyFloat_Type) {
            if (std::isnan(PyFloat_AS_DOUBLE(o)))
                return make_float(std::numeric_limits<double>::quiet_NaN());
            return nb::borrow(o);
        }
        if (t == &PyList_Type || t == &PyTuple_Type)
            return sequence(o);
        if (t == &PyDict_Type)
            return mapping(o);
        if (plain_enum(t))
            return value(getattr(o, n_value_).ptr());
        if (PyObject* f = own_serializer(t)) {
            Enter enter(*this, o);
            nb::object data = checked(PyObject_CallOneArg(f, o));
            return value(data.ptr());
        }
        throw Fallback{};
    }

  private:
    // A container (or a hooked object) being converted; met again inside itself, or too deep,
    // the standard writer decides.
    struct Enter {
        Enter(Direct& d, PyObject* o) : d_(d) {
            if (d_.open_.size() > 200)
                throw Fallback{};
            for (PyObject* p : d_.open_)
                if (p == o)
                    throw Fallback{};
            d_.open_.push_back(o);
        }
        ~Enter() { d_.open_.pop_back(); }
        Direct& d_;
    };

    nb::object sequence(PyObject* o) {
        Enter enter(*this, o);
        const Py_ssize_t n = PySequence_Fast_GET_SIZE(o);
        nb::object out = checked(PyList_New(n));
        for (Py_ssize_t i = 0; i < n; ++i) {
            // Items are read afresh: a serialiser run below may not change them, but an exact
            // list is only trusted for its current length.
            if (i >= PySequence_Fast_GET_SIZE(o))
                throw Fallback{};
            nb::object item = nb::borrow(PySequence_Fast_GET_ITEM(o, i));
            PyList_SET_ITEM(out.ptr(), i, value(item.ptr()).release().ptr());
        }
        if (PySequence_Fast_GET_SIZE(o) != n)
            throw Fallback{};
        return out;
    }

    nb::object mapping(PyObject* o) {
        Enter enter(*this, o);
        nb::object out = checked(PyDict_New());
        Py_ssize_t pos = 0, size = PyDict_GET_SIZE(o);
        PyObject *k, *v;
        while (PyDict_Next(o, &pos, &k, &v)) {
            if (!PyUnicode_CheckExact(k) || has_surrogate(k))
                throw Fallback{};
            nb::object key = nb::borrow(k), item = nb::borrow(v);
            nb::object plain = value(v);
            checked_status(PyDict_SetItem(out.ptr(), key.ptr(), plain.ptr()));
            if (PyDict_GET_SIZE(o) != size)
                throw Fallback{};
        }
        return out;
    }

    // A direct subclass of Enum with no mixin: (cls, Enum, object).
    bool plain_enum(PyTypeObject* t) {
        if (t->tp_base != enum_)
            return false;
        PyObject* mro = t->tp_mro;
        return mro && PyTuple_GET_SIZE(mro) == 3;
    }

    // The objects module's own serialiser of type `t`, or null.
    PyObject* own_serializer(PyTypeObject* t) {
        auto found = types_.find(t);
        if (found != types_.end())
            return found->second;
        PyObject* f = nullptr;
        if (PyObject* attr = PyObject_GetAttr(reinterpret_cast<PyObject*>(t), n_serialize.ptr())) {
            if (own_.count(attr))
                f = attr;
            Py_DECREF(attr); // the set holds it
        } else {
            PyErr_Clear();
        }
        types_.emplace(t, f);
        return f;
    }

    PyTypeObject* enum_;
    nb::object held_;
    std::unordered_set<PyObject*> own_;
    std::unordered_map<PyTypeObject*, PyObject*> types_;
    std::vector<PyObject*> open_;
};

// json.loads(json.dumps(doc, cls=_EnumEncoder)), with the names of the module namespace.
nb::object standard(const Call& c, nb::handle doc) {
    nb::object json = c.global(n_json);
    nb::object text = call_kw(getattr(json, n_dumps), {doc}, {{n_cls, c.global(n_EnumEncoder)}});
    return call_method(json, n_loads, {text});
}

} // namespace

nb::object serialize(Call& c) {
    auto [self] = c.args<1>();
    nb::object doc = document(self);
    ModuleState& state = c.state();
    try {
        Direct direct(state.object(Kept::OwnSerializers), state.object(Kept::Enum));
        return direct.value(doc.ptr());
    } catch (Fallback&) {
    }
    return standard(c, document(self));
}

nb::object enum_encoder_default(Call& c) {
    auto [self, o] = c.args<2>();
    nb::object base = getattr(c.state().object(Kept::Json), n_JSONEncoder);
    try {
        return call_method(base, n_default, {self, o});
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_TypeError))
            throw;
        if (is_instance(o, c.global(n_Enum)))
            return getattr(o, n_value);
        // o._serialize() raised while the TypeError is handled: it becomes the context.
        PyObject* handled = PyErr_GetHandledException();
        PyErr_SetHandledException(e.value().ptr());
        PyObject* result = PyObject_CallMethodNoArgs(o.ptr(), n_serialize.ptr());
        PyErr_SetHandledException(handled);
        Py_XDECREF(handled);
        if (!result)
            throw_pending();
        return nb::steal(result);
    }
}

nb::object generate_xml_input(Call& c) {
    auto [self, as_file] = c.args<2>();
    nb::object doc = call_method(self, n_serialize);
    std::string text;
    json::write(doc, text);
    nb::object data = checked(PyBytes_FromStringAndSize(text.data(), Py_ssize_t(text.size())));
    nb::object compressed = call_method(c.global(n_gzip), n_compress, {data});
    nb::dict body;
    body["input"] = analysis::base64_text(compressed);
    nb::object answer;
    try {
        answer = call_kw(c.global(n_post_addon), {nb::str("fillfennicktemplate/v3/jobs/"), body},
                         {{n_timeout, nb::int_(60)}});
    } catch (nb::python_error& e) {
        if (!e.matches(c.global(n_InternalError)))
            throw;
        raise_from(PyExc_Exception, "Input file could not be generated, please check your model",
                   e.value());
    }
    nb::object encoded = get_item(answer, nb::str("input_file"));
    nb::object packed = call_method(c.global(n_base64), n_b64decode, {encoded});
    nb::object xml = call_method(c.global(n_gzip), n_decompress, {packed});
    if (truth(as_file))
        return call_method(c.global(n_File), n_from_data, {xml});
    return call(c.global(n_BytesIO), {xml});
}

} // namespace tarnel::fennick
