#include "binding/instance.h"

#include "binding/classes.h"
#include "binding/interpreter.h"
#include "binding/names.h"
#include "binding/services.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace tarnel::binding {

namespace {

// The cache set of (class, name).
inline uint64_t mixed(const void* cls, const void* name) {
    return reinterpret_cast<uintptr_t>(cls) * 0x9E3779B97F4A7C15ull +
           reinterpret_cast<uintptr_t>(name) * 0xC2B2AE3D27D4EB4Full;
}

// Names lately read from instances of one class version, each with what decides the read: the
// place where instances hold the value (index >= 0), or the class's data descriptor, or a plain
// value of the class (no descriptor) that an instance lacking the name gives, or none of these
// (the generic lookup). Kept with the interpreter; an entry owns its name and borrows the
// class's descriptor or value (the class holds them while its version holds), so that the cache
// holds nothing that the interpreter's last collection would have to find.
struct Reads : InterpreterState::Part {
    struct Entry {
        AttributeSlot slot;
        PyObject* name = nullptr;
        PyObject* descriptor = nullptr;
        PyObject* class_value = nullptr;
        KeyPlace place;
    };
    std::array<Entry, 128> at{};
    ~Reads() override {
        for (Entry& e : at)
            Py_XDECREF(e.name);
    }
};

// What `name` reads on instances of `tp` now, recorded in `e`; the name the entry held is handed
// to `dropped`, to be released once the read is done.
void learn(Reads::Entry& e, PyTypeObject* tp, PyObject* name, PyObject*& dropped) {
    AttributeSlot slot;
    PyObject* descriptor = nullptr;
    PyObject* class_value = nullptr;
    KeyPlace place;
    if (!find_slot(tp, name, true, slot)) {
        PyObject* found = type_lookup(tp, name);
        if (found && Py_TYPE(found)->tp_descr_get && Py_TYPE(found)->tp_descr_set)
            descriptor = found;
        else if (found && !Py_TYPE(found)->tp_descr_get)
            class_value = found, place = key_place(tp, name);
        const unsigned int tag = assign_type_tag(tp);
        slot = {tag ? tp : nullptr, tag, -1};
    }
    dropped = e.name;
    e = {slot, Py_NewRef(name), descriptor, class_value, place};
}

// Names lately read from classes whose metaclass keeps type's lookup, each with the value the
// class holds for it in its MRO (borrowed: the class holds it while the stamps hold), or null
// where the generic lookup decides (a descriptor, or a data descriptor of the metaclass).
struct ClassReads : InterpreterState::Part {
    struct Entry {
        TypeStamp cls, meta;
        PyObject* name = nullptr;
        PyObject* value = nullptr;
    };
    std::array<Entry, 64> at{};
    ~ClassReads() override {
        for (Entry& e : at)
            Py_XDECREF(e.name);
    }
};

PyObject* class_attribute(PyTypeObject* cls, PyObject* name) {
    ClassReads* reads = InterpreterState::part<ClassReads>();
    auto* obj = reinterpret_cast<PyObject*>(cls);
    if (!reads)
        return PyObject_GetAttr(obj, name);
    ClassReads::Entry& e = reads->at[mixed(cls, name) >> 58];
    PyTypeObject* meta = Py_TYPE(cls);
    if (e.name == name && e.cls.holds(cls) && e.meta.holds(meta))
        return e.value ? Py_NewRef(e.value) : PyObject_GetAttr(obj, name);
    PyObject* value = nullptr;
    PyObject* of_meta = type_lookup(meta, name);
    if (!of_meta || !Py_TYPE(of_meta)->tp_descr_get || !Py_TYPE(of_meta)->tp_descr_set) {
        PyObject* found = type_lookup(cls, name);
        if (found && !Py_TYPE(found)->tp_descr_get)
            value = found;
    }
    TypeStamp cls_stamp, meta_stamp;
    if (cls_stamp.take(cls) && meta_stamp.take(meta)) {
        PyObject* old = e.name;
        e = {cls_stamp, meta_stamp, Py_NewRef(name), value};
        Py_XDECREF(old);
    }
    return value ? Py_NewRef(value) : PyObject_GetAttr(obj, name);
}

// The context the interpreter's attribute lookup gives an AttributeError that has none.
void add_attribute_context(PyObject* obj, PyObject* name) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError))
        return;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value && PyObject_TypeCheck(value, reinterpret_cast<PyTypeObject*>(PyExc_AttributeError))) {
        PyObject* had_name = PyObject_GetAttrString(value, "name");
        PyObject* had_obj = had_name ? PyObject_GetAttrString(value, "obj") : nullptr;
        const bool bare = had_obj && had_name == Py_None && had_obj == Py_None;
        Py_XDECREF(had_name);
        Py_XDECREF(had_obj);
        if (!had_obj || (bare && (PyObject_SetAttrString(value, "name", name) < 0 ||
                                  PyObject_SetAttrString(value, "obj", obj) < 0))) {
            Py_XDECREF(type);
            Py_XDECREF(value);
            Py_XDECREF(traceback);
            return;
        }
    }
    PyErr_Restore(type, value, traceback);
}

} // namespace

PyObject* get_attribute(PyObject* obj, PyObject* name) {
    PyTypeObject* tp = Py_TYPE(obj);
    if (tp->tp_getattro == PyType_Type.tp_getattro && PyUnicode_CheckExact(name))
        return class_attribute(reinterpret_cast<PyTypeObject*>(obj), name);
    Reads* reads = tp->tp_getattro == PyObject_GenericGetAttr && PyUnicode_CheckExact(name)
                       ? InterpreterState::part<Reads>()
                       : nullptr;
    if (!reads)
        return PyObject_GetAttr(obj, name);
    // Two ways a set: a miss moves the set's first entry to its second, the learnt one first.
    Reads::Entry* set = &reads->at[(mixed(tp, name) >> 57) & ~uint64_t(1)];
    Reads::Entry* found = set;
    PyObject* dropped = nullptr;
    if (set[0].name != name || !set[0].slot.holds(tp)) {
        found = set + 1;
        if (set[1].name != name || !set[1].slot.holds(tp)) {
            std::swap(set[0], set[1]);
            found = set;
            learn(set[0], tp, name, dropped);
        }
    }
    const Reads::Entry& e = *found;
    const AttributeSlot slot = e.slot;
    PyObject* descriptor = Py_XNewRef(e.descriptor);
    PyObject* result = nullptr;
    if (slot.index >= 0) {
        if (PyObject* held = held_value(obj, slot))
            result = Py_NewRef(held);
    } else if (e.class_value && surely_lacks_at(obj, name, e.place)) {
        result = Py_NewRef(e.class_value);
    } else if (descriptor) {
        // A data descriptor of the class answers before the instance, as in the generic lookup.
        result =
            Py_TYPE(descriptor)->tp_descr_get(descriptor, obj, reinterpret_cast<PyObject*>(tp));
        if (!result)
            add_attribute_context(obj, name);
    }
    if (!result && !descriptor)
        result = PyObject_GetAttr(obj, name);
    Py_XDECREF(descriptor);
    Py_XDECREF(dropped);
    return result;
}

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
    if (!PyType_Check(cls.ptr()))
        return;
    PyObject* init = type_lookup(reinterpret_cast<PyTypeObject*>(cls.ptr()), names::init.ptr());
    Py_XSETREF(init_, Py_XNewRef(init));
    type_ = nullptr;
}

bool InstanceMaker::ready(PyTypeObject* tp) {
    if (tp == type_ && version_ != 0 && type_tag(tp) == version_)
        return true;
    type_ = nullptr; // the slots are found anew
    if (!init_ || tp->tp_new != PyBaseObject_Type.tp_new ||
        PyType_HasFeature(tp, Py_TPFLAGS_IS_ABSTRACT) ||
        tp->tp_setattro != PyObject_GenericSetAttr || type_lookup(tp, names::init.ptr()) != init_)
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

// Enum's own `value` descriptor, named weakly (a part holds nothing that the interpreter's last
// collection would have to find), and the place of `_value_` in members' values, kept with the
// interpreter.
struct EnumValue : InterpreterState::Part {
    PyObject* own = nullptr; // a weak reference, or null when the descriptor takes none
    bool looked = false;
    AttributeSite stored{"_value_"};
    ~EnumValue() override { Py_XDECREF(own); }
};

} // namespace

nb::object enum_member_value(nb::handle member) {
    EnumValue* known = InterpreterState::part<EnumValue>();
    if (known && !known->looked) {
        known->looked = true;
        nb::object Enum = checked(PyImport_ImportModule("enum")).attr("Enum");
        if (PyObject* d =
                type_lookup(reinterpret_cast<PyTypeObject*>(Enum.ptr()), names::value.ptr())) {
            known->own = PyWeakref_NewRef(d, nullptr);
            if (!known->own)
                PyErr_Clear(); // a descriptor that takes no weak reference: members read `value`
        }
    }
    PyObject* descriptor = type_lookup(Py_TYPE(member.ptr()), names::value.ptr());
    if (known && known->own && descriptor && refers_to(known->own, descriptor))
        return known->stored.get(member);
    return getattr(member, names::value);
}

} // namespace tarnel::binding
