// Shared-key values of 3.11 instances. The layouts below are the interpreter's own for 3.11
// (Include/internal/pycore_dict.h and pycore_object.h); any other version takes the generic
// path everywhere.
#include "binding/attributes.h"

#include <cstdint>

namespace tarnel::binding {

#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000

namespace {

// Field order and widths have to match the interpreter's, because its memory is read through this
// type by cast. The index table fills the first 1 << log2_index_bytes bytes of `indices` and the
// entries follow directly: with log2_index_bytes 3 they begin 8 bytes in.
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
// Entry of tables of kind 1 and 2. Tables of kind 0 store a hash in each entry as well, so that
// kind must be ruled out before casting to this.
struct UnicodeEntry {
    PyObject* key;
    PyObject* value;
};
constexpr Py_ssize_t shared_keys_max = 30;

// The values' prefix records insertion order: the count two bytes before them, the indices
// before that.
void add_to_insertion_order(PyObject** values, Py_ssize_t index) {
    // The indices grow downwards from the count: with count 2 and index 5, n is 3, size[-3]
    // becomes 5 and the count becomes 3. Call this just for an attribute that was unset, or its
    // index would be listed twice.
    uint8_t* size = reinterpret_cast<uint8_t*>(values) - 2;
    const int n = *size + 1;
    size[-n] = static_cast<uint8_t>(index);
    *size = static_cast<uint8_t>(n);
}

// `tp` has to be a heap type, since ht_cached_keys lies beyond the end of a plain PyTypeObject.
Keys* shared_keys(PyTypeObject* tp) {
    auto* keys = reinterpret_cast<Keys*>(reinterpret_cast<PyHeapTypeObject*>(tp)->ht_cached_keys);
    return keys && keys->kind != 0 && keys->nentries <= shared_keys_max ? keys : nullptr;
}

// The name's index in the shared keys, or -1.
Py_ssize_t index_of(Keys* keys, PyObject* name) {
    auto* entries =
        reinterpret_cast<UnicodeEntry*>(keys->indices + (size_t(1) << keys->log2_index_bytes));
    // Keys are compared by identity, so no Python code runs and no error is set; an equal string
    // that is another object gives -1.
    for (Py_ssize_t i = 0; i < keys->nentries; ++i)
        if (entries[i].key == name)
            return i;
    return -1;
}

// Whether insertion would track a dict holding `value`, as the interpreter decides it.
bool may_be_tracked(PyObject* value) {
    return PyObject_IS_GC(value) && (!PyTuple_CheckExact(value) || PyObject_GC_IsTracked(value));
}

// A hit does not look at `generic` again, so a slot filled for reading must not be shared with a
// call site that stores.
bool ready(PyTypeObject* tp, PyObject* name, AttributeSlot& slot, bool generic) {
    // Changing a class clears its valid-version flag or gives it another tag, so a stale index
    // fails this test and is searched for again.
    if (slot.type == tp && slot.version == tp->tp_version_tag &&
        PyType_HasFeature(tp, Py_TPFLAGS_VALID_VERSION_TAG))
        return true;
    return find_slot(tp, name, generic, slot);
}

} // namespace

bool find_slot(PyTypeObject* tp, PyObject* name, bool generic, AttributeSlot& slot) {
    // Cleared first, so that each early return leaves a slot that `ready` cannot match.
    slot.type = nullptr;
    // The managed dict flag guarantees the words in front of the object that instance_values
    // reads; the heap type flag guarantees ht_cached_keys.
    if (!generic || !PyType_HasFeature(tp, Py_TPFLAGS_MANAGED_DICT) ||
        !PyType_HasFeature(tp, Py_TPFLAGS_HEAPTYPE))
        return false;
    PyObject* descriptor = _PyType_Lookup(tp, name); // assigns the version tag
    // A data descriptor takes precedence over the instance's own value. A plain function or other
    // non-data descriptor does not, so it leaves the slot usable.
    if (descriptor && Py_TYPE(descriptor)->tp_descr_set)
        return false;
    // The interpreter can run out of version tags; without one, a later change of the class would
    // go unnoticed.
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
    // Tested on every call, even on a slot hit: an instance can get its own __dict__ without its
    // class changing version.
    PyObject** values = instance_values(obj);
    return values ? values[slot.index] : nullptr;
}

PyObject* held_value(PyObject* obj, const AttributeSlot& slot) {
    if (PyObject** values = instance_values(obj))
        return values[slot.index];
    // The word after the values pointer holds the __dict__ object, once one has been made.
    PyObject* dict = reinterpret_cast<PyObject**>(obj)[-3];
    if (!dict || !PyDict_CheckExact(dict))
        return nullptr;
    auto* d = reinterpret_cast<PyDictObject*>(dict);
    auto* keys = reinterpret_cast<PyHeapTypeObject*>(slot.type)->ht_cached_keys;
    // The slot's index means something here just while the dict is split and still uses the
    // class's key table; a dict turned into a combined table fails this test.
    if (!d->ma_values || !keys || d->ma_keys != keys)
        return nullptr;
    return reinterpret_cast<PyObject**>(d->ma_values)[slot.index];
}

Py_ssize_t held_count(PyObject* obj, const AttributeSlot& slot) {
    // The values' insertion order counts the attributes set.
    if (PyObject** values = instance_values(obj))
        return reinterpret_cast<uint8_t*>(values)[-2];
    // A count of 0 is a real answer for an instance without attributes, so the unknown cases below
    // return -1.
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
    PyObject* old = values[slot.index];
    // The new value is in place before the old one is released, because that release can run a
    // finalizer that reads this same attribute.
    values[slot.index] = Py_NewRef(value);
    // A replaced attribute keeps its place in the insertion order; one that was unset is appended.
    if (old)
        Py_DECREF(old);
    else
        add_to_insertion_order(values, slot.index);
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
    // A null at a known index means that the class shares the name but this instance has not set
    // it.
    return index < 0 || !values[index];
}

bool read_held(PyObject* obj, PyObject* const* names, Py_ssize_t n, PyObject** out) {
    PyObject** values;
    Keys* keys;
    if (!values_and_keys(obj, values, keys))
        return false;
    auto* entries =
        reinterpret_cast<UnicodeEntry*>(keys->indices + (size_t(1) << keys->log2_index_bytes));
    // The nulls mark the places not yet filled. When the function returns false, `out` may be
    // partly written and is not to be used.
    for (Py_ssize_t i = 0; i < n; ++i)
        out[i] = nullptr;
    Py_ssize_t found = 0;
    // Walks the shared keys and not the names, so that an extra attribute is noticed. For names a,
    // b and shared keys a, b, c: with c unset, found reaches 2 and the result is true; with c set,
    // it is false.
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
        // Borrowed from the instance: the caller takes its own reference before running code that
        // could change the attribute.
        out[at] = values[j];
        ++found;
    }
    return found == n;
}

PyObject* dict_like(PyObject* model, PyObject* const* values, Py_ssize_t n) {
    PyObject* out = PyDict_Copy(model);
    if (!out)
        return nullptr;
    auto* dict = reinterpret_cast<PyDictObject*>(out);
    auto* keys = reinterpret_cast<Keys*>(dict->ma_keys);
    // With nentries and ma_used both n, the table has no deleted entries, so entry i belongs to
    // values[i]. On a mismatch the null returned carries no error.
    if (dict->ma_values || keys->kind != 1 || keys->nentries != n || dict->ma_used != n) {
        Py_DECREF(out);
        return nullptr;
    }
    auto* entries =
        reinterpret_cast<UnicodeEntry*>(keys->indices + (size_t(1) << keys->log2_index_bytes));
    bool track = false;
    for (Py_ssize_t i = 0; i < n; ++i) {
        // The copy owns a reference to each of the model's values, which is given up as the new
        // value goes in.
        PyObject* old = entries[i].value;
        entries[i].value = Py_NewRef(values[i]);
        Py_DECREF(old); // the model keeps it alive
        track = track || may_be_tracked(values[i]);
    }
    // The model is untracked, so is its copy; the values may call for tracking.
    if (track && !PyObject_GC_IsTracked(out))
        PyObject_GC_Track(out);
    return out;
}

bool str_keyed(PyObject* dict) {
    auto* d = reinterpret_cast<PyDictObject*>(dict);
    return !d->ma_values && reinterpret_cast<Keys*>(d->ma_keys)->kind == 1;
}

namespace {

// `keys` is set even when the result is null, so callers test the entries before using it.
UnicodeEntry* combined_entries(PyObject* dict, Keys** keys) {
    auto* d = reinterpret_cast<PyDictObject*>(dict);
    *keys = reinterpret_cast<Keys*>(d->ma_keys);
    if (d->ma_values || (*keys)->kind != 1)
        return nullptr;
    return reinterpret_cast<UnicodeEntry*>((*keys)->indices +
                                           (size_t(1) << (*keys)->log2_index_bytes));
}

} // namespace

Py_ssize_t entry_index(PyObject* dict, PyObject* key, Py_ssize_t limit) {
    Keys* keys;
    UnicodeEntry* entries = combined_entries(dict, &keys);
    // nentries counts deleted entries too: 3 live keys in a table with 9 used entries are refused
    // at limit 8.
    if (!entries || keys->nentries > limit)
        return -1;
    // The hash cached in the string is -1 until computed; such a key can be found here by identity
    // alone.
    const Py_hash_t hash = reinterpret_cast<PyASCIIObject*>(key)->hash;
    for (Py_ssize_t i = 0; i < keys->nentries; ++i) {
        PyObject* k = entries[i].key;
        if (k == key)
            return i;
        // A deleted entry has a null key. Comparing hashes first keeps the text comparison for
        // likely matches.
        if (k && hash != -1 && reinterpret_cast<PyASCIIObject*>(k)->hash == hash &&
            PyUnicode_Compare(k, key) == 0)
            return i;
    }
    return -1;
}

// Just the upper bound is checked, so a -1 from entry_index has to be filtered out by the caller.
PyObject* entry_key(PyObject* dict, Py_ssize_t index) {
    Keys* keys;
    UnicodeEntry* entries = combined_entries(dict, &keys);
    return entries && index < keys->nentries ? entries[index].key : nullptr;
}

#else

// From here on each function gives the answer that means "not known here", so callers need no
// version test of their own.
bool find_slot(PyTypeObject*, PyObject*, bool, AttributeSlot& slot) {
    slot.type = nullptr;
    return false;
}

bool read_held(PyObject*, PyObject* const*, Py_ssize_t, PyObject**) {
    return false;
}

// Null without an error set, which tells the caller to build the dict itself.
PyObject* dict_like(PyObject*, PyObject* const*, Py_ssize_t) {
    return nullptr;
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

bool str_keyed(PyObject*) {
    return false;
}

Py_ssize_t entry_index(PyObject*, PyObject*, Py_ssize_t) {
    return -1;
}

PyObject* entry_key(PyObject*, Py_ssize_t) {
    return nullptr;
}

#endif

} // namespace tarnel::binding
