// Shared-key values of 3.11 instances. The layouts below are the interpreter's own for 3.11
// (Include/internal/pycore_dict.h and pycore_object.h); any other version takes the generic
// path everywhere.
#include "binding/attributes.h"

#include <cstdint>
#include <cstring>

namespace tarnel::binding {

#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000

namespace {

struct Keys {
    Py_ssize_t refcnt;
    uint8_t log2_size;
    uint8_t log2_index_bytes;
    uint8_t kind; // 0 general, 1 unicode, 2 split (the shared keys of a class)
    uint32_t version;
    Py_ssize_t usable;
    Py_ssize_t nentries;
    char indices[];
};
struct UnicodeEntry {
    PyObject* key;
    PyObject* value;
};
constexpr Py_ssize_t shared_keys_max = 30;

Keys* shared_keys(PyTypeObject* tp) {
    auto* keys = reinterpret_cast<Keys*>(reinterpret_cast<PyHeapTypeObject*>(tp)->ht_cached_keys);
    return keys && keys->kind != 0 && keys->nentries <= shared_keys_max ? keys : nullptr;
}

// The name's index in the shared keys, or -1.
Py_ssize_t index_of(Keys* keys, PyObject* name) {
    auto* entries =
        reinterpret_cast<UnicodeEntry*>(keys->indices + (size_t(1) << keys->log2_index_bytes));
    for (Py_ssize_t i = 0; i < keys->nentries; ++i)
        if (entries[i].key == name)
            return i;
    return -1;
}

// Whether insertion would track a dict holding `value`, as the interpreter decides it.
bool may_be_tracked(PyObject* value) {
    return PyObject_IS_GC(value) && (!PyTuple_CheckExact(value) || PyObject_GC_IsTracked(value));
}

bool ready(PyTypeObject* tp, PyObject* name, AttributeSlot& slot, bool generic) {
    if (slot.type == tp && slot.version == tp->tp_version_tag &&
        PyType_HasFeature(tp, Py_TPFLAGS_VALID_VERSION_TAG))
        return true;
    return find_slot(tp, name, generic, slot);
}

} // namespace

bool find_slot(PyTypeObject* tp, PyObject* name, bool generic, AttributeSlot& slot) {
    slot.type = nullptr;
    if (!generic || !PyType_HasFeature(tp, Py_TPFLAGS_MANAGED_DICT) ||
        !PyType_HasFeature(tp, Py_TPFLAGS_HEAPTYPE))
        return false;
    PyObject* descriptor = _PyType_Lookup(tp, name); // assigns the version tag
    if (descriptor && Py_TYPE(descriptor)->tp_descr_set)
        return false;
    if (!PyType_HasFeature(tp, Py_TPFLAGS_VALID_VERSION_TAG))
        return false;
    Keys* keys = shared_keys(tp);
    const Py_ssize_t index = keys ? index_of(keys, name) : -1;
    if (index < 0)
        return false;
    slot = {tp, tp->tp_version_tag, index};
    return true;
}

PyObject* direct_get(PyObject* obj, PyObject* name, AttributeSlot& slot) {
    PyTypeObject* tp = Py_TYPE(obj);
    if (!ready(tp, name, slot, tp->tp_getattro == PyObject_GenericGetAttr))
        return nullptr;
    PyObject** values = instance_values(obj);
    return values ? values[slot.index] : nullptr;
}

PyObject* held_value(PyObject* obj, const AttributeSlot& slot) {
    if (PyObject** values = instance_values(obj))
        return values[slot.index];
    PyObject* dict = reinterpret_cast<PyObject**>(obj)[-3];
    if (!dict || !PyDict_CheckExact(dict))
        return nullptr;
    auto* d = reinterpret_cast<PyDictObject*>(dict);
    auto* keys = reinterpret_cast<PyHeapTypeObject*>(slot.type)->ht_cached_keys;
    if (!d->ma_values || !keys || d->ma_keys != keys)
        return nullptr;
    return reinterpret_cast<PyObject**>(d->ma_values)[slot.index];
}

Py_ssize_t held_count(PyObject* obj, const AttributeSlot& slot) {
    // The values' insertion order counts the attributes set.
    if (PyObject** values = instance_values(obj))
        return reinterpret_cast<uint8_t*>(values)[-2];
    PyObject* dict = reinterpret_cast<PyObject**>(obj)[-3];
    if (!dict || !PyDict_CheckExact(dict))
        return -1;
    auto* d = reinterpret_cast<PyDictObject*>(dict);
    if (!d->ma_values ||
        d->ma_keys != reinterpret_cast<PyHeapTypeObject*>(slot.type)->ht_cached_keys)
        return -1;
    return d->ma_used;
}

bool direct_set(PyObject* obj, PyObject* name, PyObject* value, AttributeSlot& slot) {
    PyTypeObject* tp = Py_TYPE(obj);
    if (!ready(tp, name, slot, tp->tp_setattro == PyObject_GenericSetAttr))
        return false;
    PyObject** values = instance_values(obj);
    if (!values)
        return false;
    Py_XDECREF(put_value(values, slot.index, value));
    return true;
}

// The inline values of an instance of a heap class with a managed dict and their shared keys,
// or false when the instance has no such values (a dict of its own, or another layout).
static bool values_and_keys(PyObject* obj, PyObject**& values, Keys*& keys) {
    PyTypeObject* tp = Py_TYPE(obj);
    if (!PyType_HasFeature(tp, Py_TPFLAGS_MANAGED_DICT) ||
        !PyType_HasFeature(tp, Py_TPFLAGS_HEAPTYPE))
        return false;
    values = instance_values(obj);
    keys = values ? shared_keys(tp) : nullptr;
    return keys != nullptr;
}

bool surely_lacks(PyObject* obj, PyObject* name) {
    PyObject** values;
    Keys* keys;
    if (!values_and_keys(obj, values, keys))
        return false;
    // A name outside the shared keys would have given the instance a dict of its own.
    const Py_ssize_t index = index_of(keys, name);
    return index < 0 || !values[index];
}

bool read_held(PyObject* obj, PyObject* const* names, Py_ssize_t n, PyObject** out) {
    PyObject** values;
    Keys* keys;
    if (!values_and_keys(obj, values, keys))
        return false;
    auto* entries =
        reinterpret_cast<UnicodeEntry*>(keys->indices + (size_t(1) << keys->log2_index_bytes));
    for (Py_ssize_t i = 0; i < n; ++i)
        out[i] = nullptr;
    Py_ssize_t found = 0;
    for (Py_ssize_t j = 0; j < keys->nentries; ++j) {
        if (!values[j])
            continue;
        // Matched by identity: a name held under another equal object is left to the caller's
        // lookup by name.
        Py_ssize_t at = -1;
        for (Py_ssize_t i = 0; i < n; ++i)
            if (names[i] == entries[j].key) {
                at = i;
                break;
            }
        if (at < 0 || out[at])
            return false;
        out[at] = values[j];
        ++found;
    }
    return found == n;
}

namespace {

// A new dict with the key table of `model` copied in one piece and `values` in its entries,
// their references taken over when `steal` (else new ones); null with no error set for a model
// of another layout, null with an error when memory runs out (the values untouched either way).
PyObject* copy_of_model(PyObject* model, PyObject* const* values, Py_ssize_t n, bool steal) {
    auto* m = reinterpret_cast<PyDictObject*>(model);
    auto* from = reinterpret_cast<Keys*>(m->ma_keys);
    if (m->ma_values || from->kind != 1 || from->nentries != n || m->ma_used != n)
        return nullptr;
    // The size of a unicode key table as the interpreter allocates it: the header, the indices,
    // then entries for two thirds of the slots.
    const size_t slots = size_t(1) << from->log2_size;
    const size_t size = sizeof(Keys) + (size_t(1) << from->log2_index_bytes) +
                        (slots * 2 / 3) * sizeof(UnicodeEntry);
    PyObject* out = PyDict_New();
    if (!out)
        return nullptr;
    auto* dict = reinterpret_cast<PyDictObject*>(out);
    auto* empty = reinterpret_cast<Keys*>(dict->ma_keys);
    auto* keys = static_cast<Keys*>(PyObject_Malloc(size));
    if (dict->ma_values || dict->ma_used != 0 || empty->nentries != 0 || !keys) {
        PyObject_Free(keys);
        Py_DECREF(out);
        if (!keys)
            PyErr_NoMemory();
        return nullptr;
    }
    std::memcpy(keys, from, size);
    keys->refcnt = 1;
    keys->version = 0;
    const size_t offset = size_t(1) << keys->log2_index_bytes;
    auto* entries = reinterpret_cast<UnicodeEntry*>(keys->indices + offset);
    const auto* model_entries = reinterpret_cast<const UnicodeEntry*>(from->indices + offset);
    bool track = false;
    for (Py_ssize_t i = 0; i < n; ++i) {
        Py_INCREF(model_entries[i].key); // read from the model, not from the fresh copy
        PyObject* v = values[i];
        entries[i].value = steal ? v : Py_NewRef(v);
        track = track || (PyType_HasFeature(Py_TYPE(v), Py_TPFLAGS_HAVE_GC) && may_be_tracked(v));
    }
    --empty->refcnt; // the shared empty table the new dict held
    dict->ma_keys = reinterpret_cast<PyDictKeysObject*>(keys);
    dict->ma_used = n;
    // A new dict is untracked; the values may call for tracking.
    if (track && !PyObject_GC_IsTracked(out))
        PyObject_GC_Track(out);
    return out;
}

} // namespace

PyObject* dict_like(PyObject* model, PyObject* const* values, Py_ssize_t n) {
    return copy_of_model(model, values, n, false);
}

PyObject* dict_taking(PyObject* model, PyObject* const* values, Py_ssize_t n) {
    return copy_of_model(model, values, n, true);
}

KeyPlace key_place(PyTypeObject* tp, PyObject* name) {
    if (!PyType_HasFeature(tp, Py_TPFLAGS_MANAGED_DICT) ||
        !PyType_HasFeature(tp, Py_TPFLAGS_HEAPTYPE))
        return {};
    Keys* keys = shared_keys(tp);
    if (!keys)
        return {};
    return {index_of(keys, name), keys->nentries};
}

bool surely_lacks_at(PyObject* obj, PyObject* name, const KeyPlace& place) {
    PyObject** values = instance_values(obj);
    if (place.count < 0 || !values)
        return surely_lacks(obj, name);
    if (place.index >= 0)
        return !values[place.index];
    // Names are only ever appended to the shared keys: while their count stands, the name is not
    // among them.
    Keys* keys = shared_keys(Py_TYPE(obj));
    if (keys && keys->nentries == place.count)
        return true;
    return surely_lacks(obj, name);
}

#else

bool find_slot(PyTypeObject*, PyObject*, bool, AttributeSlot& slot) {
    slot.type = nullptr;
    return false;
}

bool read_held(PyObject*, PyObject* const*, Py_ssize_t, PyObject**) {
    return false;
}

PyObject* dict_like(PyObject*, PyObject* const*, Py_ssize_t) {
    return nullptr;
}

PyObject* dict_taking(PyObject*, PyObject* const*, Py_ssize_t) {
    return nullptr;
}

KeyPlace key_place(PyTypeObject*, PyObject*) {
    return {};
}

bool surely_lacks_at(PyObject*, PyObject*, const KeyPlace&) {
    return false;
}

bool surely_lacks(PyObject*, PyObject*) {
    return false;
}

PyObject* direct_get(PyObject*, PyObject*, AttributeSlot&) {
    return nullptr;
}

bool direct_set(PyObject*, PyObject*, PyObject*, AttributeSlot&) {
    return false;
}

PyObject* held_value(PyObject*, const AttributeSlot&) {
    return nullptr;
}

Py_ssize_t held_count(PyObject*, const AttributeSlot&) {
    return -1;
}

#endif

} // namespace tarnel::binding
