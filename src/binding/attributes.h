// Direct access to the attributes a Python class keeps in its instances' shared-key values (the
// managed dict of 3.11), under a guard that the class looks attributes up the generic way: the
// same result as getattr/setattr without the type lookup and the key search of each call. The one
// place that knows the interpreter's layout of instance values, dict key tables and the key list
// of ordered dicts.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tarnel::binding {

// Where one attribute name sits in the instances of one class version: a cache per call site.
struct AttributeSlot {
    PyTypeObject* type = nullptr;
    unsigned int version = 0;
    Py_ssize_t index = -1;
};

// Where `name` sits in the values of `tp`'s instances, when the class's lookup is the generic one
// (`generic`: its getattro or setattro, as the caller uses it) and no data descriptor of the class
// takes the name; false (slot cleared) otherwise. Gives the class its version tag.
bool find_slot(PyTypeObject* tp, PyObject* name, bool generic, AttributeSlot& slot);

// The values of an instance of a class that keeps them (a heap type with a managed dict), indexed
// as the class's shared keys; null once the instance has a __dict__ object of its own.
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
inline PyObject** instance_values(PyObject* obj) {
    return reinterpret_cast<PyObject***>(obj)[-4];
}
#else
inline PyObject** instance_values(PyObject*) {
    return nullptr;
}
#endif

// Stores `value` at `index` of an instance's values (from instance_values, the index of a slot
// found for its class version), recording a newly set attribute in the insertion order as the
// interpreter does; returns the value replaced (a reference the caller drops), or null.
inline PyObject* put_value(PyObject** values, Py_ssize_t index, PyObject* value) {
    PyObject* old = values[index];
    values[index] = Py_NewRef(value);
    if (!old) {
        // The values' prefix records insertion order: the count two bytes before them, the
        // indices before that.
        uint8_t* size = reinterpret_cast<uint8_t*>(values) - 2;
        const int n = *size + 1;
        size[-n] = static_cast<uint8_t>(index);
        *size = static_cast<uint8_t>(n);
    }
    return old;
}

// The value of `name` held by the instance itself, when the class reads it generically and no
// data descriptor of the class takes the name (borrowed); null when the generic lookup must
// decide (no guard, a materialised __dict__, an attribute not set).
PyObject* direct_get(PyObject* obj, PyObject* name, AttributeSlot& slot);

// The value of the slot's name held by `obj` (an instance of exactly slot.type, the slot found by
// find_slot for this class version), read from its values or from a materialised __dict__ that
// still shares the class's keys (borrowed); null when the generic lookup must decide.
PyObject* held_value(PyObject* obj, const AttributeSlot& slot);

// The number of attributes `obj` (an instance of exactly slot.type) holds in its values or in a
// materialised __dict__ that still shares the class's keys; -1 when that is not known here.
Py_ssize_t held_count(PyObject* obj, const AttributeSlot& slot);

// Stores `value` in the instance as setattr would, when the class stores generically and no
// data descriptor takes the name; false (nothing done) when the generic store must run.
bool direct_set(PyObject* obj, PyObject* name, PyObject* value, AttributeSlot& slot);

// Whether the instance surely holds no attribute `name` of its own, in its values or a dict
// (false when that cannot be told without the generic lookup).
bool surely_lacks(PyObject* obj, PyObject* name);

// The values of exactly the `n` attributes `names` (interned), in order, when the instance keeps
// its attributes in its values (no __dict__ object made) and holds these names and no others;
// false otherwise. Reads them without making the __dict__.
bool read_held(PyObject* obj, PyObject* const* names, Py_ssize_t n, PyObject** out);

// Where the names of one read_held call site (always the same names) sat in the values of the
// class read there last: valid while the class keeps its version and its shared keys their
// length, as for the layouts read_held keeps itself.
struct HeldPlace {
    PyTypeObject* type = nullptr;
    unsigned int version = 0;
    const void* keys = nullptr;
    Py_ssize_t nentries = -1;
    uint8_t index[30];
};
// read_held for a call site that keeps `place`: the known place is read without comparing the
// names, any other class or layout takes read_held and records where the names were found.
bool read_held(PyObject* obj, PyObject* const* names, Py_ssize_t n, PyObject** out,
               HeldPlace& place);
// The known place alone: true with the values when `obj` is of the class and layout last read
// there and holds exactly the names; false when read_held has to decide.
bool read_held_at(PyObject* obj, Py_ssize_t n, PyObject** out, const HeldPlace& place);

// The value under `key` when that very object is the key of the first entry of `dict`, an exact
// dict (borrowed); null when the caller's lookup must decide.
PyObject* first_item(PyObject* dict, PyObject* key);

// A walk over an exact OrderedDict in its order, as its items iterator walks it (the same
// RuntimeError once the dict changed its order or size, the same KeyError), without the
// iterator's search for each key's place.
struct OrderedCursor {
    PyObject* od;
    void* node;
    size_t state;
    Py_ssize_t size;
    Py_ssize_t entry; // where the dict's own entries are expected to hold the next key
};
// Starts the walk; false (nothing done) when `od` is not exactly an OrderedDict, a key is not
// exactly a str, or the interpreter's layout is not the one known here.
bool ordered_start(PyObject* od, OrderedCursor& cursor);
// The next key and value (borrowed, for the caller to hold before it runs code): 1, 0 at the
// end, -1 with the error set.
int ordered_next(OrderedCursor& cursor, PyObject** key, PyObject** value);

// A new dict with the keys of `model` (a dict made by inserting `n` str keys, never changed
// since, untracked by the collector) and `values` (borrowed) in their order, copied from the
// model and tracked exactly when inserting the values would track it; null with no error set when
// the dict layout is not the one known here (the caller then builds the dict itself), null with
// an error when the copy fails.
PyObject* dict_like(PyObject* model, PyObject* const* values, Py_ssize_t n);
// The same, taking over the references `values` when it gives a dict (they stay the caller's
// when it gives null).
PyObject* dict_taking(PyObject* model, PyObject* const* values, Py_ssize_t n);

// Where a name sits in the shared keys of a class's instances: its index (-1: not there) and the
// number of shared keys when that was found (-1: the class keeps no shared keys).
struct KeyPlace {
    Py_ssize_t index = -1;
    Py_ssize_t count = -1;
};
KeyPlace key_place(PyTypeObject* tp, PyObject* name);
// surely_lacks(obj, name) by the place found for the instance's class (found for this name).
bool surely_lacks_at(PyObject* obj, PyObject* name, const KeyPlace& place);

// Whether `dict` (an exact dict) keeps a combined table of str keys alone, so that looking a str
// up in it runs no Python code (false when that is not known here).
bool str_keyed(PyObject* dict);

// The index of the entry of `dict` (an exact dict, str_keyed) that holds the str `key` (the
// very object or an equal text), found by scanning at most `limit` entries; -1 otherwise.
Py_ssize_t entry_index(PyObject* dict, PyObject* key, Py_ssize_t limit);
// The key object held at entry `index` of `dict` (an exact dict), when its table is combined with
// str keys and has that entry (borrowed); null otherwise.
PyObject* entry_key(PyObject* dict, Py_ssize_t index);

// The version tag of a dict: a new one, never given before to any dict, at each change of its
// content and at its creation.
inline uint64_t dict_version(PyObject* dict) {
    return reinterpret_cast<PyDictObject*>(dict)->ma_version_tag;
}

} // namespace tarnel::binding
