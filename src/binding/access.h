// What the kit reads of interpreter objects, said by intent: class lookups, instance attributes
// read and stored where the interpreter keeps them, dict tables and version stamps. Each has a
// route through the interpreter's layouts (src/binding/cpython/, where the running interpreter's
// layout is known and passed its check at load) and one written with the public API alone; the
// caller sees the same results from both.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tarnel::binding {

// Which routes are on: the build's switch, then each layout's check at load.
struct LayoutReport {
    bool switch_on, dict_keys, instance_values, dict_tags, ordered_dict;
};
LayoutReport layout_report();

// Lookups ----------------------------------------------------------------------------------------

// The attribute `name` of the class as the type's lookup finds it along the MRO, without calling
// descriptors (borrowed); null, with no error set, when no class of the MRO has it.
PyObject* type_lookup(PyTypeObject* tp, PyObject* name);

// getattr(obj, name) with a missing attribute answered as 0 (out null, nothing raised): 1 with
// a new reference in out, -1 with the error set.
int lookup_attr(PyObject* obj, PyObject* name, PyObject** out);

// obj.name for a call: 1 with out the function found on the class (a new reference), to be called
// with obj first; 0 with out the bound attribute (a new reference); out null with the error set
// on failure.
int lookup_method(PyObject* obj, PyObject* name, PyObject** out);

// The instance's own __dict__ (borrowed; made from its values when it keeps them), or null when
// it has none.
PyObject* instance_dict(PyObject* obj);

// getattr(obj, name) as object's own lookup gives it (no __getattr__), with a missing attribute
// answered as null with no error set (a new reference otherwise; null with the error on failure).
PyObject* generic_getattr_or_null(PyObject* obj, PyObject* name);

// The value of `name` in the instance's own __dict__ (borrowed), or null: the instance has none,
// or no such key (error set when the lookup failed).
PyObject* own_attribute(PyObject* obj, PyObject* name);

// A new empty dict with room for `n` items (null with the error set).
PyObject* presized_dict(Py_ssize_t n);

// dict[key] for a key whose hash is known (borrowed; null, with an error when the lookup failed).
PyObject* dict_get_hashed(PyObject* dict, PyObject* key, Py_hash_t hash);

// The items of an exact set or frozenset of at most `max` items, borrowed, in its order; -1
// (no error set) for a larger set or one whose walk would run code.
Py_ssize_t small_set_items(PyObject* set, PyObject** out, Py_ssize_t max);

// Whether the weak reference `ref` still refers to `obj` (by address: the caller keeps `obj`
// alive); false once its object is gone.
bool refers_to(PyObject* ref, PyObject* obj);

// Versions ---------------------------------------------------------------------------------------

// A class's version tag as it stands: nonzero while the class and its bases are unchanged since
// it was given, never given to another state of any class; 0 when the class has none now.
unsigned int type_tag(PyTypeObject* tp);

// The same, giving the class a tag when it has none (0 when it cannot have one).
unsigned int assign_type_tag(PyTypeObject* tp);

// One class at one version: what a cache keyed on a class records.
struct TypeStamp {
    PyTypeObject* type = nullptr;
    unsigned int tag = 0;

    // Whether `tp` is the recorded class, unchanged since; a stamp with tag 0 never holds.
    bool holds(PyTypeObject* tp) const { return tp == type && tag != 0 && type_tag(tp) == tag; }
    // Whether the recorded class is unchanged since (its holder keeps it alive).
    bool holds() const { return tag != 0 && type_tag(type) == tag; }
    // Records `tp` at its version; false (nothing recorded) when it has none.
    bool take(PyTypeObject* tp) {
        tag = assign_type_tag(tp);
        type = tag ? tp : nullptr;
        return tag != 0;
    }
    void clear() { type = nullptr, tag = 0; }
};

// A stamp of a dict that rarely changes (a module namespace): the stamp taken by watch_dict
// equals a later dict_stamp only while the dict has not changed in between. 0: not known (the
// caller reads the dict).
uint64_t watch_dict(PyObject* dict);
uint64_t dict_stamp(PyObject* dict);
// Forgets the dict watcher of the interpreter served until now (an interpreter has watchers of its
// own): the next stamp registers or finds one in the running interpreter.
void forget_dict_watch();

// Where one attribute name sits in the instances of one class version: a cache per call site.
struct AttributeSlot {
    PyTypeObject* type = nullptr;
    unsigned int version = 0;
    Py_ssize_t index = -1;

    // Whether the slot was found for `tp` at the version it has now.
    bool holds(PyTypeObject* tp) const {
        return tp == type && version != 0 && type_tag(tp) == version;
    }
};

// Where `name` sits in the values of `tp`'s instances, when the class's lookup is the generic one
// (`generic`: its getattro or setattro, as the caller uses it) and no data descriptor of the class
// takes the name; false (slot cleared) otherwise. Gives the class its version tag.
bool find_slot(PyTypeObject* tp, PyObject* name, bool generic, AttributeSlot& slot);

// The values of an instance of a class that keeps them (a heap type with a managed dict), indexed
// as the class's shared keys; null once the instance has a __dict__ object of its own.
PyObject** instance_values(PyObject* obj);

// The value at `index` of the values of `obj` when it is an instance of exactly `tp` that keeps
// them and the class still has version `version` (borrowed); null otherwise.
PyObject* value_at(PyObject* obj, PyTypeObject* tp, unsigned int version, Py_ssize_t index);

// Stores `value` at `index` of an instance's values (from instance_values, the index of a slot
// found for its class version), recording a newly set attribute in the insertion order as the
// interpreter does; returns the value replaced (a reference the caller drops), or null.
PyObject* put_value(PyObject** values, Py_ssize_t index, PyObject* value);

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
// The value of the str `key` in `dict` as PyDict_GetItemWithError finds it (borrowed; null, with
// an error when the lookup failed), read first at the entry `hint` names; a lookup sets `hint`
// for the next read of the same key.
PyObject* dict_item_at(PyObject* dict, PyObject* key, Py_ssize_t& hint);

// The version tag of a dict: a new one, never given before to any dict, at each change of its
// content and at its creation; 0 when the interpreter keeps none that can be read here.
uint64_t dict_version(PyObject* dict);

} // namespace tarnel::binding
