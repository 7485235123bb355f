#include "binding/instance.h"

#include "binding/classes.h"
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
    Py_XINCREF(init);
    init_ = init;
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
    static PyObject* no_args = checked(PyTuple_New(0)).release().ptr();
    nb::object self = checked(tp->tp_new(tp, no_args, nullptr));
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

nb::object enum_member_value(nb::handle member) {
    static Name value_name{"value"};
    static AttributeSite stored{"_value_"};
    // Enum's own `value` descriptor, kept for the life of the process.
    static PyObject* const own = [] {
        nb::object Enum = checked(PyImport_ImportModule("enum")).attr("Enum");
        PyObject* d = type_lookup(reinterpret_cast<PyTypeObject*>(Enum.ptr()), value_name.ptr());
        return d ? Py_NewRef(d) : nullptr;
    }();
    PyObject* descriptor = type_lookup(Py_TYPE(member.ptr()), value_name.ptr());
    if (own && descriptor == own)
        return stored.get(member);
    return getattr(member, value_name);
}

} // namespace tarnel::binding
