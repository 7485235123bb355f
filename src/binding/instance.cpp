#include "binding/instance.h"

#include "binding/classes.h"
#include "binding/interpreter.h"
#include "binding/services.h"

#include <stdexcept>

namespace tarnel::binding {

AttributeReader::AttributeReader(nb::handle cls, std::initializer_list<Name*> names) {
    if (names.size() > max_names)
        raise(nb::handle(PyExc_SystemError), "AttributeReader reads at most six names");
    for (Name* name : names)
        names_[count_++] = name;
    if (!cls.ptr() || !PyType_Check(cls.ptr()))
        return;
    auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    const bool generic = type->tp_getattro == PyObject_GenericGetAttr;
    AttributeSlot slot;
    for (int i = 0; i < count_; ++i) {
        if (!find_slot(type, names_[i]->ptr(), generic, slot) ||
            (i > 0 && slot.version != version_))
            return;
        index_[i] = slot.index;
        version_ = slot.version;
    }
    if (version_ == 0)
        return;
    type_ = type;
    fast_ = true;
}

void AttributeReader::prefetch(PyObject* list, Py_ssize_t i) const {
    const Py_ssize_t size = PyList_GET_SIZE(list);
    if (!fast_)
        return;
    if (i + object_ahead < size) {
        PyObject* obj = PyList_GET_ITEM(list, i + object_ahead);
        __builtin_prefetch(reinterpret_cast<char*>(obj) - 4 * sizeof(PyObject*));
        __builtin_prefetch(obj);
    }
    PyObject** values = nullptr;
    if (i + values_ahead < size) {
        PyObject* obj = PyList_GET_ITEM(list, i + values_ahead);
        if (Py_TYPE(obj) == type_ && (values = instance_values(obj)))
            __builtin_prefetch(values + index_[0]);
    }
    if (i + fields_ahead < size) {
        PyObject* obj = PyList_GET_ITEM(list, i + fields_ahead);
        if (Py_TYPE(obj) == type_ && (values = instance_values(obj)))
            for (int k = 0; k < count_; ++k)
                if (PyObject* value = values[index_[k]])
                    __builtin_prefetch(value);
    }
}

InstanceMaker::InstanceMaker(std::initializer_list<Name*> names,
                             std::initializer_list<Accept> accepts) {
    if (names.size() > max_names || accepts.size() > names.size())
        throw std::logic_error("InstanceMaker stores at most six names, one accept each");
    for (Name* name : names)
        names_[count_++] = name;
    int i = 0;
    for (Accept a : accepts)
        accepts_[i++] = a;
}

void InstanceMaker::bind(nb::handle cls) {
    static Name init_name{"__init__"};
    if (!PyType_Check(cls.ptr()))
        return;
    PyObject* init = type_lookup(reinterpret_cast<PyTypeObject*>(cls.ptr()), init_name.ptr());
    Py_XSETREF(init_, Py_XNewRef(init));
    type_ = nullptr;
}

bool InstanceMaker::ready(PyTypeObject* tp) {
    static Name init_name{"__init__"};
    if (tp == type_ && version_ != 0 && type_tag(tp) == version_)
        return true;
    type_ = nullptr; // the slots are found anew
    if (!init_ || tp->tp_new != PyBaseObject_Type.tp_new ||
        PyType_HasFeature(tp, Py_TPFLAGS_IS_ABSTRACT) ||
        tp->tp_setattro != PyObject_GenericSetAttr || type_lookup(tp, init_name.ptr()) != init_)
        return false;
    // Until an instance has stored every name, the class's shared keys may lack some of them:
    // nothing is kept then, and the class call runs.
    for (int i = 0; i < count_; ++i)
        if (!find_slot(tp, names_[i]->ptr(), true, slots_[i]) ||
            slots_[i].version != slots_[0].version)
            return false;
    type_ = tp;
    version_ = slots_[0].version;
    return true;
}

nb::object InstanceMaker::make(nb::handle cls, std::initializer_list<nb::handle> args,
                               std::initializer_list<Keyword> keywords) {
    const int given = static_cast<int>(args.size() + keywords.size());
    if (given > count_ || !Py_IS_TYPE(cls.ptr(), &PyType_Type))
        return construct(cls, args, keywords);
    PyObject* values[max_names];
    int n = 0;
    for (nb::handle a : args)
        values[n++] = a.ptr();
    for (const Keyword& k : keywords)
        values[n++] = k.value.ptr();
    while (n < count_)
        values[n++] = Py_None;
    for (int i = 0; i < count_; ++i) {
        const Accept accept = accepts_[i];
        if ((accept == Accept::StrOrNone && values[i] != Py_None &&
             !PyUnicode_CheckExact(values[i])) ||
            (accept == Accept::ExactInt && !PyLong_CheckExact(values[i])))
            return construct(cls, args, keywords);
    }
    auto* tp = reinterpret_cast<PyTypeObject*>(cls.ptr());
    if (!ready(tp))
        return construct(cls, args, keywords);
    nb::object no_args = checked(PyTuple_New(0));
    nb::object self = checked(tp->tp_new(tp, no_args.ptr(), nullptr));
    // A fresh instance of the class found ready takes the values at the slots found for it.
    if (PyObject** held = instance_values(self.ptr())) {
        for (int i = 0; i < count_; ++i)
            Py_XDECREF(put_value(held, slots_[i].index, values[i]));
        return self;
    }
    for (int i = 0; i < count_; ++i) {
        PyObject* name = names_[i]->ptr();
        if (!direct_set(self.ptr(), name, values[i], slots_[i]))
            checked_status(PyObject_SetAttr(self.ptr(), name, values[i]));
    }
    return self;
}

namespace {

// Enum's own `value` descriptor and the place of `_value_` in members' values, kept with the
// interpreter.
struct EnumValue : InterpreterState::Part {
    PyObject* own = nullptr;
    bool looked = false;
    AttributeSite stored{"_value_"};
    ~EnumValue() override { Py_XDECREF(own); }
};

} // namespace

nb::object enum_member_value(nb::handle member) {
    static Name value_name{"value"};
    EnumValue* known = InterpreterState::part<EnumValue>();
    if (known && !known->looked) {
        known->looked = true;
        nb::object Enum = checked(PyImport_ImportModule("enum")).attr("Enum");
        PyObject* d = type_lookup(reinterpret_cast<PyTypeObject*>(Enum.ptr()), value_name.ptr());
        known->own = Py_XNewRef(d);
    }
    PyObject* descriptor = type_lookup(Py_TYPE(member.ptr()), value_name.ptr());
    if (known && known->own && descriptor == known->own)
        return known->stored.get(member);
    return getattr(member, value_name);
}

} // namespace tarnel::binding
