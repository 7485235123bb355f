// The plain data of a document of objects and enumeration members, built directly while every
// value is one whose round trip through the standard writer and reader is known here.
#include "json/json.h"

#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnel::json {

namespace {

using namespace tarnel::binding;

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
    Direct(nb::handle method, nb::handle own, nb::handle enum_class)
        : method_(method.ptr()), enum_(reinterpret_cast<PyTypeObject*>(enum_class.ptr())) {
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
            return value(checked(PyObject_GetAttrString(o, "_value_")).ptr());
        if (PyObject* f = own_serializer(t)) {
            Enter enter(*this, o);
            return owned(checked(PyObject_CallOneArg(f, o)));
        }
        throw Fallback{};
    }

    // The plain data of `o`, handed over by the caller: an exact dict or list that nobody else
    // holds is converted in place (its keys kept, its items replaced), which is what a copy of it
    // would give and saves building the copy.
    nb::object owned(nb::object o) {
        if (Py_REFCNT(o.ptr()) == 1 && in_place(o.ptr()))
            return o;
        return value(o.ptr());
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

    // Converts a dict or list held by one reference in place; false for any other value.
    bool in_place(PyObject* o) {
        const bool dict = PyDict_CheckExact(o);
        if (!dict && !PyList_CheckExact(o))
            return false;
        Enter enter(*this, o);
        if (dict) {
            Py_ssize_t pos = 0;
            PyObject *k, *v;
            while (PyDict_Next(o, &pos, &k, &v)) {
                if (!PyUnicode_CheckExact(k) || has_surrogate(k))
                    throw Fallback{};
                if (Py_REFCNT(v) == 1 && in_place(v))
                    continue;
                nb::object plain = value(v);
                // Replacing the value of a key does not disturb the iteration.
                if (plain.ptr() != v)
                    checked_status(PyDict_SetItem(o, k, plain.ptr()));
            }
        } else {
            for (Py_ssize_t i = 0, n = PyList_GET_SIZE(o); i < n; ++i) {
                PyObject* item = PyList_GET_ITEM(o, i);
                if (Py_REFCNT(item) == 1 && in_place(item))
                    continue;
                nb::object plain = value(item);
                if (plain.ptr() != item)
                    checked_status(PyList_SetItem(o, i, plain.release().ptr()));
            }
        }
        return true;
    }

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
        if (PyObject* attr = PyObject_GetAttr(reinterpret_cast<PyObject*>(t), method_)) {
            if (own_.count(attr))
                f = attr;
            Py_DECREF(attr); // the set holds it
        } else {
            PyErr_Clear();
        }
        types_.emplace(t, f);
        return f;
    }

    PyObject* method_;
    PyTypeObject* enum_;
    nb::object held_;
    std::unordered_set<PyObject*> own_;
    std::unordered_map<PyTypeObject*, PyObject*> types_;
    std::vector<PyObject*> open_;
};

} // namespace

nb::object plain_direct(nb::object value, nb::handle method, nb::handle own,
                        nb::handle enum_class) {
    try {
        return Direct(method, own, enum_class).owned(std::move(value));
    } catch (Fallback&) {
        return {};
    }
}

} // namespace tarnel::json
