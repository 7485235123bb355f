// The interpreter's private calls and version tags, each with a route written with the public
// API: the private one where TARNEL_LAYOUTS is on (3.11-3.15), the public one everywhere else.
#include "binding/cpython/internals.h"
#include "binding/cpython/switch.h"
#include "binding/interpreter.h"

#include <array>

#if TARNEL_LAYOUTS && PY_VERSION_HEX >= 0x030D0000
// Exported from 3.13 on, declared in its internal headers only.
extern "C" int _PyObject_GetMethod(PyObject* obj, PyObject* name, PyObject** method);
extern "C" int _PySet_NextEntry(PyObject* set, Py_ssize_t* pos, PyObject** key, Py_hash_t* hash);
#endif

namespace tarnel::binding {

// Lookups ----------------------------------------------------------------------------------------

#if !TARNEL_LAYOUTS
namespace {

// The MRO in order, each class's own namespace, as the type's lookup walks it.
PyObject* mro_lookup(PyTypeObject* tp, PyObject* name) {
    PyObject* mro = tp->tp_mro;
    if (!mro || !PyTuple_Check(mro))
        return nullptr;
#if PY_VERSION_HEX >= 0x030C0000
    PyObject* error = PyErr_GetRaisedException();
#else
    PyObject *type, *error, *traceback;
    PyErr_Fetch(&type, &error, &traceback);
#endif
    PyObject* found = nullptr;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(mro) && !found; ++i) {
        auto* base = reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(mro, i));
#if PY_VERSION_HEX >= 0x030C0000
        // The namespace of a static built-in class lives with the interpreter; the class keeps
        // it alive, so the borrowed value outlives the reference dropped here.
        PyObject* dict = PyType_GetDict(base);
        found = dict ? PyDict_GetItemWithError(dict, name) : nullptr;
        Py_XDECREF(dict);
#else
        PyObject* dict = base->tp_dict;
        found = dict ? PyDict_GetItemWithError(dict, name) : nullptr;
#endif
        if (!found && PyErr_Occurred())
            PyErr_Clear(); // as the type's lookup, which never raises
    }
#if PY_VERSION_HEX >= 0x030C0000
    PyErr_SetRaisedException(error);
#else
    PyErr_Restore(type, error, traceback);
#endif
    return found;
}

// Lookups remembered by class tag and name, as the interpreter's own lookup cache keeps them: an
// entry holds while a class has the tag (any change to the class or a base takes it away, and a
// tag is never given again), and keeps its name alive so that its address names no other text.
struct Remembered {
    unsigned int tag = 0;
    PyObject* name = nullptr;
    PyObject* value = nullptr; // borrowed: held by a namespace of the MRO while the tag holds
};
// Kept with the interpreter: a tag is given again by the next interpreter of the process.
struct Lookups : InterpreterState::Part {
    std::array<Remembered, 4096> remembered{};
    ~Lookups() override {
        for (Remembered& r : remembered)
            Py_CLEAR(r.name);
    }
};

// The place of (tag, name) in the interpreter's lookups; null when it keeps none.
Remembered* place_of(unsigned int tag, PyObject* name) {
    Lookups* lookups = InterpreterState::part<Lookups>();
    if (!lookups)
        return nullptr;
    const auto key = (static_cast<uint64_t>(tag) << 16) ^ (reinterpret_cast<uintptr_t>(name) >> 4);
    return &lookups->remembered[(key * 0x9E3779B97F4A7C15ull) >> 52];
}

} // namespace
#endif

PyObject* type_lookup(PyTypeObject* tp, PyObject* name) {
#if TARNEL_LAYOUTS
    return _PyType_Lookup(tp, name);
#else
    unsigned int tag = type_tag(tp);
    if (tag) {
        const Remembered* r = place_of(tag, name);
        if (r && r->tag == tag && r->name == name)
            return r->value;
    }
    if (!PyUnicode_CheckExact(name))
        return mro_lookup(tp, name);
    // Tagged first: an exact str runs no code in the walk, so the tag still holds after it.
    tag = assign_type_tag(tp);
    PyObject* found = mro_lookup(tp, name);
    Remembered* r = tag && type_tag(tp) == tag ? place_of(tag, name) : nullptr;
    if (r) {
        r->tag = tag;
        Py_XSETREF(r->name, Py_NewRef(name));
        r->value = found;
    }
    return found;
#endif
}

int lookup_attr(PyObject* obj, PyObject* name, PyObject** out) {
#if PY_VERSION_HEX >= 0x030D0000
    return PyObject_GetOptionalAttr(obj, name, out);
#elif TARNEL_LAYOUTS
    return _PyObject_LookupAttr(obj, name, out);
#else
    *out = PyObject_GetAttr(obj, name);
    if (*out)
        return 1;
    if (!PyErr_ExceptionMatches(PyExc_AttributeError))
        return -1;
    PyErr_Clear();
    return 0;
#endif
}

PyObject* generic_getattr_or_null(PyObject* obj, PyObject* name) {
#if TARNEL_LAYOUTS
    return _PyObject_GenericGetAttrWithDict(obj, name, nullptr, 1);
#else
    // object's lookup, step by step, so that a miss makes no exception: a data descriptor of
    // the class, then the instance's dict, then any other attribute of the class.
    PyTypeObject* tp = Py_TYPE(obj);
    PyObject* found = nullptr;
    PyObject* descr = Py_XNewRef(type_lookup(tp, name)); // held while code runs
    descrgetfunc get = descr ? Py_TYPE(descr)->tp_descr_get : nullptr;
    if (get && Py_TYPE(descr)->tp_descr_set) {
        found = get(descr, obj, reinterpret_cast<PyObject*>(tp));
    } else {
        PyObject* dict = instance_dict(obj);
        found = dict ? Py_XNewRef(PyDict_GetItemWithError(dict, name)) : nullptr;
        if (!found && !PyErr_Occurred() && descr)
            found = get ? get(descr, obj, reinterpret_cast<PyObject*>(tp)) : Py_NewRef(descr);
    }
    Py_XDECREF(descr);
    if (!found && PyErr_Occurred() && PyErr_ExceptionMatches(PyExc_AttributeError))
        PyErr_Clear();
    return found;
#endif
}

PyObject* instance_dict(PyObject* obj) {
#if TARNEL_LAYOUTS
    PyObject** slot = _PyObject_GetDictPtr(obj);
    return slot ? *slot : nullptr;
#else
    PyTypeObject* tp = Py_TYPE(obj);
    if (!PyType_HasFeature(tp, Py_TPFLAGS_MANAGED_DICT) && tp->tp_dictoffset == 0)
        return nullptr;
    PyObject* dict = PyObject_GenericGetDict(obj, nullptr);
    if (!dict) {
        PyErr_Clear(); // no __dict__, or no memory for one: read as none
        return nullptr;
    }
    Py_DECREF(dict); // the instance keeps it
    return dict;
#endif
}

PyObject* own_attribute(PyObject* obj, PyObject* name) {
    PyObject* dict = instance_dict(obj);
    return dict ? PyDict_GetItemWithError(dict, name) : nullptr;
}

int lookup_method(PyObject* obj, PyObject* name, PyObject** out) {
#if TARNEL_LAYOUTS
    return _PyObject_GetMethod(obj, name, out);
#else
    // A function of the class that the instance does not shadow, as the generic lookup finds it:
    // given unbound. Whether the instance shadows it is told by the lookup itself (a method bound
    // to this very function and instance), so that no __dict__ is made for an instance that keeps
    // its attributes in its values.
    PyTypeObject* tp = Py_TYPE(obj);
    if (tp->tp_getattro == PyObject_GenericGetAttr && PyUnicode_CheckExact(name)) {
        PyObject* member = type_lookup(tp, name);
        if (member && PyType_HasFeature(Py_TYPE(member), Py_TPFLAGS_METHOD_DESCRIPTOR)) {
            if (!PyType_HasFeature(tp, Py_TPFLAGS_MANAGED_DICT) && tp->tp_dictoffset == 0) {
                *out = Py_NewRef(member); // no instance attributes to shadow it
                return 1;
            }
            Py_INCREF(member); // the instance's lookup may run code
            PyObject* found = PyObject_GetAttr(obj, name);
            if (found && PyMethod_Check(found) && PyMethod_GET_FUNCTION(found) == member &&
                PyMethod_GET_SELF(found) == obj) {
                Py_DECREF(found);
                *out = member;
                return 1;
            }
            Py_DECREF(member);
            *out = found;
            return 0;
        }
    }
    *out = PyObject_GetAttr(obj, name);
    return 0;
#endif
}

PyObject* presized_dict(Py_ssize_t n) {
#if TARNEL_LAYOUTS
    return _PyDict_NewPresized(n);
#else
    (void)n;
    return PyDict_New();
#endif
}

PyObject* dict_get_hashed(PyObject* dict, PyObject* key, Py_hash_t hash) {
#if TARNEL_LAYOUTS
    return _PyDict_GetItem_KnownHash(dict, key, hash);
#else
    (void)hash;
    return PyDict_GetItemWithError(dict, key);
#endif
}

bool refers_to(PyObject* ref, PyObject* obj) {
#if PY_VERSION_HEX >= 0x030D0000
    PyObject* held = nullptr;
    if (PyWeakref_GetRef(ref, &held) < 0) {
        PyErr_Clear(); // not a weak reference: it refers to nothing
        return false;
    }
    Py_XDECREF(held); // compared by address only, while obj keeps the address taken
    return held == obj;
#else
    return PyWeakref_GetObject(ref) == obj;
#endif
}

Py_ssize_t small_set_items(PyObject* set, PyObject** out, Py_ssize_t max) {
    if (!(PySet_CheckExact(set) || PyFrozenSet_CheckExact(set)) || PySet_GET_SIZE(set) > max)
        return -1;
    Py_ssize_t count = 0;
#if TARNEL_LAYOUTS
    Py_ssize_t pos = 0;
    PyObject* key;
    Py_hash_t hash;
    while (_PySet_NextEntry(set, &pos, &key, &hash))
        out[count++] = key;
#else
    // The set holds its items, and an exact set's iterator runs no code.
    PyObject* it = PyObject_GetIter(set);
    if (!it) {
        PyErr_Clear();
        return -1;
    }
    while (PyObject* key = PyIter_Next(it)) {
        if (count < max)
            out[count++] = key;
        Py_DECREF(key);
    }
    Py_DECREF(it);
    if (PyErr_Occurred()) {
        PyErr_Clear();
        return -1;
    }
#endif
    return count;
}

// Versions ---------------------------------------------------------------------------------------

unsigned int type_tag(PyTypeObject* tp) {
#if PY_VERSION_HEX >= 0x030D0000
    return tp->tp_version_tag; // 0 once invalid; the flag is no longer kept
#elif TARNEL_LAYOUTS || PY_VERSION_HEX >= 0x030C0000
    return PyType_HasFeature(tp, Py_TPFLAGS_VALID_VERSION_TAG) ? tp->tp_version_tag : 0;
#else
    (void)tp;
    return 0;
#endif
}

unsigned int assign_type_tag(PyTypeObject* tp) {
#if PY_VERSION_HEX >= 0x030C0000
    return PyUnstable_Type_AssignVersionTag(tp) ? type_tag(tp) : 0;
#elif TARNEL_LAYOUTS
    if (!PyType_HasFeature(tp, Py_TPFLAGS_VALID_VERSION_TAG)) {
        // The type's lookup gives the class a tag when it can have one (any exact str name).
        if (PyObject* probe = PyUnicode_FromStringAndSize("__init__", 8)) {
            _PyType_Lookup(tp, probe);
            Py_DECREF(probe);
        } else {
            PyErr_Clear();
        }
    }
    return type_tag(tp);
#else
    (void)tp;
    return 0;
#endif
}

// Module namespaces are stamped by their version tags where dicts have them (up to 3.13), by the
// public dict watchers everywhere else.
#if TARNEL_LAYOUTS && PY_VERSION_HEX < 0x030E0000

uint64_t watch_dict(PyObject* dict) {
    return dict_version(dict);
}

uint64_t dict_stamp(PyObject* dict) {
    return dict_version(dict);
}

void forget_dict_watch() {}

#else

namespace {
// The count of changes of every watched dict, once a dict is watched (null before).
const uint64_t* watched_changes = nullptr;
} // namespace

uint64_t dict_stamp(PyObject*) {
    return watched_changes ? *watched_changes : 0;
}

#if PY_VERSION_HEX >= 0x030C0000

namespace {

// One dict watcher for every module of the kit (an interpreter has eight): the first module to
// watch registers it and publishes its counter in the interpreter's dict; any event of any
// watched dict, its deallocation included, moves the counter on.
struct Watch {
    int id = -1;
    uint64_t changes = 1;
};
Watch own_watch;
Watch* shared = nullptr;

int on_dict_event(PyDict_WatchEvent, PyObject*, PyObject*, PyObject*) {
    ++own_watch.changes;
    return 0;
}

Watch* watch() {
    if (shared)
        return shared;
    PyObject* registry = PyInterpreterState_GetDict(PyInterpreterState_Get());
    if (!registry)
        return nullptr;
    static const char* const key = "tarnel.binding.dict_watch";
    if (PyObject* capsule = PyDict_GetItemString(registry, key)) {
        shared = static_cast<Watch*>(PyCapsule_GetPointer(capsule, key));
    } else {
        own_watch.id = PyDict_AddWatcher(on_dict_event);
        PyObject* made = own_watch.id >= 0 ? PyCapsule_New(&own_watch, key, nullptr) : nullptr;
        if (made && PyDict_SetItemString(registry, key, made) == 0)
            shared = &own_watch;
        Py_XDECREF(made);
    }
    if (shared)
        watched_changes = &shared->changes;
    else
        PyErr_Clear(); // no watcher: every stamp reads 0
    return shared;
}

} // namespace

void forget_dict_watch() {
    shared = nullptr;
    watched_changes = nullptr;
}

uint64_t watch_dict(PyObject* dict) {
    Watch* w = watch();
    if (!w || PyDict_Watch(w->id, dict) < 0) {
        PyErr_Clear();
        return 0;
    }
    return w->changes;
}

#else

uint64_t watch_dict(PyObject*) {
    return 0;
}

void forget_dict_watch() {}

#endif
#endif

} // namespace tarnel::binding
