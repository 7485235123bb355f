// Shared-key instance values, dict key tables, dict version tags and the key list of ordered
// dicts. The layouts below are the interpreter's own for 3.11 to 3.15 (Include/internal/
// pycore_dict.h, pycore_object.h and Objects/odictobject.c), each compiled for its exact minor
// version and checked by check_layouts before a module body runs; a build without TARNEL_LAYOUTS
// takes the generic path everywhere.
#include "binding/cpython/internals.h"
#include "binding/cpython/switch.h"
#include "binding/interpreter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tarnel::binding {

#if TARNEL_LAYOUTS

namespace {

bool keys_layout_known = false;
bool values_layout_known = false;
bool dict_tags_known = false;
bool odict_layout_ok = false;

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

// Where an instance keeps its attributes, per interpreter: its values (indexed as its class's
// shared keys, with the insertion order and count beside them) until a __dict__ object is made
// for it, then that dict.
#if PY_VERSION_HEX < 0x030C0000
// 3.11: the values pointer four words before the object, the dict pointer three; the values are
// preceded by their count (values[-2] as bytes) and the insertion order before it.
bool keeps_values(PyTypeObject* tp) {
    return PyType_HasFeature(tp, Py_TPFLAGS_MANAGED_DICT) &&
           PyType_HasFeature(tp, Py_TPFLAGS_HEAPTYPE);
}
PyObject** values_of(PyObject* obj) {
    return reinterpret_cast<PyObject***>(obj)[-4];
}
PyObject* dict_of(PyObject* obj) {
    return reinterpret_cast<PyObject**>(obj)[-3];
}
#elif PY_VERSION_HEX < 0x030D0000
// 3.12: one word three before the object holds the dict, or the values pointer less one (its low
// bit set); the values' prefix is 3.11's.
bool keeps_values(PyTypeObject* tp) {
    return PyType_HasFeature(tp, Py_TPFLAGS_MANAGED_DICT) &&
           PyType_HasFeature(tp, Py_TPFLAGS_HEAPTYPE);
}
PyObject** values_of(PyObject* obj) {
    const uintptr_t word = reinterpret_cast<uintptr_t*>(obj)[-3];
    return word & 1 ? reinterpret_cast<PyObject**>(word + 1) : nullptr;
}
PyObject* dict_of(PyObject* obj) {
    const uintptr_t word = reinterpret_cast<uintptr_t*>(obj)[-3];
    return word & 1 ? nullptr : reinterpret_cast<PyObject*>(word);
}
#else
// 3.13, 3.14 and 3.15 (the same in each): the values inline after the object header of a class with
// Py_TPFLAGS_INLINE_VALUES, behind a header of their own (their capacity, count, whether they lie
// inside the object, whether they are still the instance's); the insertion order after the last of
// them. The dict pointer three words before the object; a dict made for the instance embeds the
// same values.
struct Values {
    uint8_t capacity;
    uint8_t size;
    uint8_t embedded;
    uint8_t valid;
    PyObject* values[1];
};
Values* header_of(PyObject** values) {
    return reinterpret_cast<Values*>(reinterpret_cast<char*>(values) - offsetof(Values, values));
}
bool keeps_values(PyTypeObject* tp) {
    return PyType_HasFeature(tp, Py_TPFLAGS_INLINE_VALUES) &&
           PyType_HasFeature(tp, Py_TPFLAGS_MANAGED_DICT) &&
           PyType_HasFeature(tp, Py_TPFLAGS_HEAPTYPE) &&
           tp->tp_basicsize == static_cast<Py_ssize_t>(sizeof(PyObject));
}
PyObject* dict_of(PyObject* obj) {
    return reinterpret_cast<PyObject**>(obj)[-3];
}
PyObject** values_of(PyObject* obj) {
    if (!PyType_HasFeature(Py_TYPE(obj), Py_TPFLAGS_INLINE_VALUES) || dict_of(obj))
        return nullptr;
    auto* values = reinterpret_cast<Values*>(reinterpret_cast<char*>(obj) + sizeof(PyObject));
    return values->valid ? values->values : nullptr;
}
#endif

// A dict's version tag, a field that 3.12 and 3.13 keep but mark deprecated; 3.14 keeps none
// (its dicts tell their changes to watchers alone).
#if PY_VERSION_HEX < 0x030E0000
#define TARNEL_DICT_TAGS 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
uint64_t version_tag(PyObject* dict) {
    return reinterpret_cast<PyDictObject*>(dict)->ma_version_tag;
}
#pragma GCC diagnostic pop
#else
#define TARNEL_DICT_TAGS 0
#endif

// The number of attributes set in `values`, and the index of the k-th set.
#if PY_VERSION_HEX < 0x030D0000
int count_of(PyObject** values) {
    return reinterpret_cast<uint8_t*>(values)[-2];
}
int order_at(PyObject** values, int k) {
    return reinterpret_cast<uint8_t*>(values)[-3 - k];
}
void add_to_order(PyObject** values, Py_ssize_t index) {
    uint8_t* size = reinterpret_cast<uint8_t*>(values) - 2;
    const int n = *size + 1;
    size[-n] = static_cast<uint8_t>(index);
    *size = static_cast<uint8_t>(n);
}
#else
int count_of(PyObject** values) {
    return header_of(values)->size;
}
int order_at(PyObject** values, int k) {
    return reinterpret_cast<uint8_t*>(values + header_of(values)->capacity)[k];
}
void add_to_order(PyObject** values, Py_ssize_t index) {
    Values* header = header_of(values);
    reinterpret_cast<uint8_t*>(values + header->capacity)[header->size] =
        static_cast<uint8_t>(index);
    ++header->size;
}
#endif

// The values of a split dict (borrowed), as an array.
PyObject** dict_values(PyDictObject* d) {
#if PY_VERSION_HEX < 0x030D0000
    return reinterpret_cast<PyObject**>(d->ma_values);
#else
    return d->ma_values ? reinterpret_cast<Values*>(d->ma_values)->values : nullptr;
#endif
}

Keys* shared_keys(PyTypeObject* tp) {
    if (!values_layout_known || !keeps_values(tp))
        return nullptr;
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

// instance_values, inlined into this unit's own readers.
inline PyObject** kept_values(PyObject* obj) {
    return values_layout_known && keeps_values(Py_TYPE(obj)) ? values_of(obj) : nullptr;
}

bool ready(PyTypeObject* tp, PyObject* name, AttributeSlot& slot, bool generic) {
    if (slot.type == tp && slot.version != 0 && slot.version == type_tag(tp))
        return true;
    return find_slot(tp, name, generic, slot);
}

} // namespace

PyObject** instance_values(PyObject* obj) {
    return kept_values(obj);
}

PyObject* put_value(PyObject** values, Py_ssize_t index, PyObject* value) {
    PyObject* old = values[index];
    values[index] = Py_NewRef(value);
    if (!old)
        add_to_order(values, index);
    return old;
}

PyObject* value_at(PyObject* obj, PyTypeObject* tp, unsigned int version, Py_ssize_t index) {
    if (Py_TYPE(obj) != tp || type_tag(tp) != version)
        return nullptr;
    PyObject** values = kept_values(obj);
    return values ? values[index] : nullptr;
}

uint64_t dict_version(PyObject* dict) {
#if !TARNEL_DICT_TAGS
    (void)dict;
    return 0;
#else
    if (!dict_tags_known)
        return 0;
#if PY_VERSION_HEX >= 0x030D0000
    // A store into an instance's inline values leaves the tag of a dict that embeds them as it
    // was: such a dict has none that tells its changes.
    auto* d = reinterpret_cast<PyDictObject*>(dict);
    if (d->ma_values && reinterpret_cast<Values*>(d->ma_values)->embedded)
        return 0;
#endif
    return version_tag(dict);
#endif
}

bool find_slot(PyTypeObject* tp, PyObject* name, bool generic, AttributeSlot& slot) {
    slot.type = nullptr;
    if (!generic || !values_layout_known || !keeps_values(tp))
        return false;
    PyObject* descriptor = _PyType_Lookup(tp, name); // assigns the version tag
    if (descriptor && Py_TYPE(descriptor)->tp_descr_set)
        return false;
    const unsigned int tag = type_tag(tp);
    if (!tag)
        return false;
    Keys* keys = shared_keys(tp);
    const Py_ssize_t index = keys ? index_of(keys, name) : -1;
    if (index < 0)
        return false;
    slot = {tp, tag, index};
    return true;
}

PyObject* direct_get(PyObject* obj, PyObject* name, AttributeSlot& slot) {
    PyTypeObject* tp = Py_TYPE(obj);
    if (!ready(tp, name, slot, tp->tp_getattro == PyObject_GenericGetAttr))
        return nullptr;
    PyObject** values = kept_values(obj);
    return values ? values[slot.index] : nullptr;
}

PyObject* held_value(PyObject* obj, const AttributeSlot& slot) {
    if (!values_layout_known)
        return nullptr;
    if (PyObject** values = kept_values(obj))
        return values[slot.index];
    PyObject* dict = dict_of(obj);
    if (!dict || !PyDict_CheckExact(dict))
        return nullptr;
    auto* d = reinterpret_cast<PyDictObject*>(dict);
    auto* keys = reinterpret_cast<PyHeapTypeObject*>(slot.type)->ht_cached_keys;
    if (!d->ma_values || !keys || d->ma_keys != keys)
        return nullptr;
    return dict_values(d)[slot.index];
}

Py_ssize_t held_count(PyObject* obj, const AttributeSlot& slot) {
    if (!values_layout_known)
        return -1;
    // The values' insertion order counts the attributes set.
    if (PyObject** values = kept_values(obj))
        return count_of(values);
    PyObject* dict = dict_of(obj);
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
    PyObject** values = kept_values(obj);
    if (!values)
        return false;
    Py_XDECREF(put_value(values, slot.index, value));
    return true;
}

// The inline values of an instance of a heap class with a managed dict and their shared keys,
// or false when the instance has no such values (a dict of its own, or another layout).
static bool values_and_keys(PyObject* obj, PyObject**& values, Keys*& keys) {
    PyTypeObject* tp = Py_TYPE(obj);
    if (!values_layout_known || !keeps_values(tp))
        return false;
    values = values_of(obj);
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

namespace {

// Where a list of names sits in the values of one class: found by the first read, valid while
// the class keeps its version and its shared keys their length (keys are only ever appended).
struct HeldLayout {
    PyTypeObject* type = nullptr;
    unsigned int version = 0;
    Keys* keys = nullptr;
    Py_ssize_t nentries = 0, n = 0;
    PyObject* names[shared_keys_max];
    uint8_t index[shared_keys_max];
};
// Kept with the interpreter: its classes and tags are those of one interpreter.
struct HeldLayouts : InterpreterState::Part {
    std::array<HeldLayout, 64> at{};
};
// Read where the interpreter keeps no layouts: never written, so never holds.
const std::array<HeldLayout, 64> scratch{};

// The two places where the layout of (tp, n) may be kept: the high bits of a multiplicative
// hash, so that classes allocated near one another spread out, and the place after it.
size_t layout_place(PyTypeObject* tp, Py_ssize_t n) {
    const uint64_t key =
        (reinterpret_cast<uintptr_t>(tp) ^ static_cast<uint64_t>(n)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(key >> 58);
}

bool layout_holds(const HeldLayout& l, PyTypeObject* tp, Keys* keys, PyObject* const* names,
                  Py_ssize_t n) {
    if (l.type != tp || l.version == 0 || l.version != type_tag(tp) || l.keys != keys ||
        l.nentries != keys->nentries || l.n != n)
        return false;
    for (Py_ssize_t i = 0; i < n; ++i)
        if (l.names[i] != names[i])
            return false;
    return true;
}

} // namespace

bool read_held(PyObject* obj, PyObject* const* names, Py_ssize_t n, PyObject** out) {
    PyObject** values;
    Keys* keys;
    if (!values_and_keys(obj, values, keys))
        return false;
    if (n > shared_keys_max) // more names than an instance can hold in its values
        return false;
    PyTypeObject* tp = Py_TYPE(obj);
    const size_t place = layout_place(tp, n);
    HeldLayouts* known = InterpreterState::part<HeldLayouts>();
    const auto& layouts = known ? known->at : scratch;
    for (size_t probe = 0; probe < 2; ++probe) {
        const HeldLayout& layout = layouts[(place + probe) % layouts.size()];
        if (!layout_holds(layout, tp, keys, names, n))
            continue;
        // The count of the values set, then each name at its known place.
        if (count_of(values) != n)
            return false;
        for (Py_ssize_t i = 0; i < n; ++i)
            if (!(out[i] = values[layout.index[i]]))
                return false;
        return true;
    }
    auto* entries =
        reinterpret_cast<UnicodeEntry*>(keys->indices + (size_t(1) << keys->log2_index_bytes));
    for (Py_ssize_t i = 0; i < n; ++i)
        out[i] = nullptr;
    uint8_t index[shared_keys_max];
    Py_ssize_t found = 0;
    for (Py_ssize_t j = 0; j < keys->nentries; ++j) {
        if (!values[j])
            continue;
        // Matched by identity: a name held under another equal object is left to the caller's
        // lookup by name.
        // The names come as a rule in the order the constructor set them.
        Py_ssize_t at = found < n && names[found] == entries[j].key ? found : -1;
        for (Py_ssize_t i = 0; at < 0 && i < n; ++i)
            if (names[i] == entries[j].key) {
                at = i;
                break;
            }
        if (at < 0 || out[at])
            return false;
        out[at] = values[j];
        index[at] = static_cast<uint8_t>(j);
        ++found;
    }
    if (found != n)
        return false;
    const unsigned int tag = type_tag(tp);
    if (tag && known) {
        // The first place unless another class holds it.
        HeldLayout* at = &known->at[place];
        if (at->type && at->type != tp)
            at = &known->at[(place + 1) % known->at.size()];
        HeldLayout& layout = *at;
        layout.type = tp;
        layout.version = tag;
        layout.keys = keys;
        layout.nentries = keys->nentries;
        layout.n = n;
        std::copy(names, names + n, layout.names);
        std::copy(index, index + n, layout.index);
    }
    return true;
}

bool read_held_at(PyObject* obj, Py_ssize_t n, PyObject** out, const HeldPlace& place) {
    PyTypeObject* tp = Py_TYPE(obj);
    if (tp != place.type || place.version == 0 || type_tag(tp) != place.version)
        return false;
    // The class is a heap type with a managed dict, as it was when the place was recorded.
    PyObject** values = kept_values(obj);
    auto* keys = reinterpret_cast<Keys*>(reinterpret_cast<PyHeapTypeObject*>(tp)->ht_cached_keys);
    if (!values || keys != place.keys || keys->nentries != place.nentries || count_of(values) != n)
        return false;
    for (Py_ssize_t i = 0; i < n; ++i)
        if (!(out[i] = values[place.index[i]]))
            return false;
    return true;
}

bool read_held(PyObject* obj, PyObject* const* names, Py_ssize_t n, PyObject** out,
               HeldPlace& place) {
    if (read_held_at(obj, n, out, place))
        return true;
    if (!read_held(obj, names, n, out))
        return false;
    PyTypeObject* tp = Py_TYPE(obj);
    Keys* keys = shared_keys(tp);
    const unsigned int tag = type_tag(tp);
    if (!keys || !tag)
        return true;
    HeldPlace found{tp, tag, keys, keys->nentries, {}};
    PyObject** values = kept_values(obj);
    for (Py_ssize_t i = 0; i < n; ++i) {
        const Py_ssize_t at = index_of(keys, names[i]);
        if (at < 0 || values[at] != out[i])
            return true; // not recorded
        found.index[i] = static_cast<uint8_t>(at);
    }
    place = found;
    return true;
}

namespace {

// The ordered dict of 3.11 (Objects/odictobject.c): its dict, then the linked list of its keys.
struct ODictNode {
    PyObject* key;
    Py_hash_t hash;
    ODictNode* next;
    ODictNode* prev;
};
struct ODict {
    PyDictObject dict;
    ODictNode* first;
    ODictNode* last;
    ODictNode** fast_nodes;
    Py_ssize_t fast_nodes_size;
    void* resize_sentinel;
    size_t state; // changes with every change to the list
    PyObject* inst_dict;
    PyObject* weakreflist;
};

// The keys of the list from its first node, as one text; empty when a node does not hold the
// key with its hash.
std::string list_text(PyObject* od) {
    std::string out;
    for (ODictNode* node = reinterpret_cast<ODict*>(od)->first; node; node = node->next) {
        if (!PyUnicode_CheckExact(node->key) || node->hash != PyObject_Hash(node->key))
            return {};
        out += PyUnicode_AsUTF8(node->key);
    }
    return out;
}

// Whether the layout above is the interpreter's: the type's size and offsets, then the list of
// a dict made and reordered here.
bool odict_layout_known() {
    PyTypeObject* tp = &PyODict_Type;
    if (tp->tp_basicsize != static_cast<Py_ssize_t>(sizeof(ODict)) ||
        tp->tp_dictoffset != static_cast<Py_ssize_t>(offsetof(ODict, inst_dict)) ||
        tp->tp_weaklistoffset != static_cast<Py_ssize_t>(offsetof(ODict, weakreflist)))
        return false;
    PyObject* od = PyObject_CallNoArgs(reinterpret_cast<PyObject*>(tp));
    if (!od) {
        PyErr_Clear();
        return false;
    }
    bool known = true;
    for (const char* key : {"a", "b", "c"}) {
        // Through the mapping's own store, which keeps the list (the dict's would not).
        PyObject* name = PyUnicode_InternFromString(key);
        known = known && name && PyObject_SetItem(od, name, Py_None) == 0;
        Py_XDECREF(name);
    }
    known = known && list_text(od) == "abc";
    const size_t before = reinterpret_cast<ODict*>(od)->state;
    if (known) {
        PyObject* moved = PyObject_CallMethod(od, "move_to_end", "s", "a");
        known = moved && list_text(od) == "bca" && reinterpret_cast<ODict*>(od)->state != before &&
                PyUnicode_CompareWithASCIIString(reinterpret_cast<ODict*>(od)->last->key, "a") == 0;
        Py_XDECREF(moved);
    }
    Py_DECREF(od);
    if (PyErr_Occurred())
        PyErr_Clear();
    return known;
}

// The checks of check_layouts: each builds objects through the public API and reads them back
// through the layout, which must show exactly what was built.

// An owned reference dropped at the end of a check.
struct Owned {
    PyObject* p;
    explicit Owned(PyObject* o) : p(o) {}
    ~Owned() { Py_XDECREF(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

bool dict_keys_check() {
    Owned dict(PyDict_New());
    Owned a(PyUnicode_InternFromString("a")), b(PyUnicode_InternFromString("b")),
        c(PyUnicode_InternFromString("c"));
    PyObject* keys_in[3] = {a.p, b.p, c.p};
    if (!dict.p || !a.p || !b.p || !c.p)
        return false;
    for (PyObject* k : keys_in)
        if (PyDict_SetItem(dict.p, k, k) < 0)
            return false;
    auto* d = reinterpret_cast<PyDictObject*>(dict.p);
    auto* keys = reinterpret_cast<Keys*>(d->ma_keys);
    // Eight slots of one-byte indices, two thirds of them usable as entries.
    if (d->ma_values || d->ma_used != 3 || keys->refcnt != 1 || keys->kind != 1 ||
        keys->log2_size != 3 || keys->log2_index_bytes != 3 || keys->nentries != 3 ||
        keys->usable + keys->nentries != 5)
        return false;
    auto* entries = reinterpret_cast<UnicodeEntry*>(keys->indices + 8);
    for (int i = 0; i < 3; ++i)
        if (entries[i].key != keys_in[i] || entries[i].value != keys_in[i])
            return false;
    return true;
}

bool dict_tags_check() {
#if !TARNEL_DICT_TAGS
    return false;
#else
    Owned first(PyDict_New()), second(PyDict_New());
    if (!first.p || !second.p)
        return false;
    const uint64_t made = version_tag(first.p);
    if (PyDict_SetItemString(first.p, "a", Py_None) < 0)
        return false;
    const uint64_t changed = version_tag(first.p);
    const uint64_t other = version_tag(second.p);
    if (made == 0 || changed == made || other == made || other == changed)
        return false;
    // The __dict__ of an instance: its tag, where it has one, moves on with a store by setattr.
    Owned cls(PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyType_Type), "s(O){}",
                                    "LayoutCheck",
                                    reinterpret_cast<PyObject*>(&PyBaseObject_Type)));
    Owned obj(cls.p ? PyObject_CallNoArgs(cls.p) : nullptr);
    if (!obj.p || PyObject_SetAttrString(obj.p, "x", Py_None) < 0)
        return false;
    Owned dict(PyObject_GenericGetDict(obj.p, nullptr));
    if (!dict.p)
        return false;
    dict_tags_known = true; // read as the routes will read it
    const uint64_t before = dict_version(dict.p);
    const bool stored = PyObject_SetAttrString(obj.p, "x", Py_True) == 0 &&
                        PyObject_SetAttrString(obj.p, "y", Py_True) == 0;
    const uint64_t after = dict_version(dict.p);
    dict_tags_known = false;
    return stored && (before == 0 || (after != before && after != 0));
#endif
}

// Instance values: read back after setattr, written by put_value and read by getattr, and handed
// to the __dict__ once it is made.
bool instance_values_check() {
    Owned cls(PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyType_Type), "s(O){}",
                                    "LayoutCheck",
                                    reinterpret_cast<PyObject*>(&PyBaseObject_Type)));
    if (!cls.p || !PyType_Check(cls.p))
        return false;
    auto* tp = reinterpret_cast<PyTypeObject*>(cls.p);
    if (!keeps_values(tp))
        return false;
    Owned x(PyUnicode_InternFromString("x")), y(PyUnicode_InternFromString("y"));
    Owned vx(PyLong_FromLong(1234567)), vy(PyLong_FromLong(7654321));
    Owned first(PyObject_CallNoArgs(cls.p));
    if (!x.p || !y.p || !vx.p || !vy.p || !first.p || PyObject_SetAttr(first.p, x.p, vx.p) < 0 ||
        PyObject_SetAttr(first.p, y.p, vy.p) < 0)
        return false;
    auto* keys = reinterpret_cast<Keys*>(reinterpret_cast<PyHeapTypeObject*>(tp)->ht_cached_keys);
    PyObject** values = values_of(first.p);
    if (!keys || keys->kind != 2 || keys->nentries != 2 || !values || dict_of(first.p) ||
        index_of(keys, x.p) != 0 || index_of(keys, y.p) != 1 || values[0] != vx.p ||
        values[1] != vy.p)
        return false;
    if (count_of(values) != 2 || order_at(values, 0) != 0 || order_at(values, 1) != 1)
        return false;
#if PY_VERSION_HEX >= 0x030D0000
    // Room for every shared key, as the interpreter sizes them, inside the object.
    if (header_of(values)->capacity != keys->nentries + keys->usable ||
        header_of(values)->embedded != 1 || header_of(values)->valid != 1)
        return false;
#endif
    // Set in the other order, then read back in the instance's own order.
    Owned other(PyObject_CallNoArgs(cls.p));
    if (!other.p || PyObject_SetAttr(other.p, y.p, vy.p) < 0 ||
        PyObject_SetAttr(other.p, x.p, vx.p) < 0)
        return false;
    PyObject** reordered = values_of(other.p);
    if (!reordered || count_of(reordered) != 2 || order_at(reordered, 0) != 1 ||
        order_at(reordered, 1) != 0 || reordered[0] != vx.p || reordered[1] != vy.p)
        return false;
    // A store by put_value, then the interpreter's reads of it.
    Owned second(PyObject_CallNoArgs(cls.p));
    PyObject** held = second.p ? values_of(second.p) : nullptr;
    if (!held || held[0] || held[1] || count_of(held) != 0)
        return false;
    Py_XDECREF(put_value(held, 1, vy.p));
    Owned read(PyObject_GetAttr(second.p, y.p));
    Owned dict(PyObject_GenericGetDict(second.p, nullptr));
    if (read.p != vy.p || !dict.p || PyDict_GET_SIZE(dict.p) != 1 ||
        PyDict_GetItemWithError(dict.p, y.p) != vy.p)
        return false;
    auto* d = reinterpret_cast<PyDictObject*>(dict.p);
    return !values_of(second.p) && dict_of(second.p) == dict.p && dict_values(d) == held &&
           reinterpret_cast<Keys*>(d->ma_keys) == keys;
}

} // namespace

bool ordered_start(PyObject* od, OrderedCursor& cursor) {
    if (!odict_layout_ok || !PyODict_CheckExact(od))
        return false;
    auto* d = reinterpret_cast<ODict*>(od);
    // An attribute of the instance may stand for its items method.
    if (d->inst_dict && (!PyDict_CheckExact(d->inst_dict) || PyDict_GET_SIZE(d->inst_dict) > 0))
        return false;
    for (ODictNode* node = d->first; node; node = node->next)
        if (!PyUnicode_CheckExact(node->key))
            return false;
    cursor = {od, d->first, d->state, PyDict_GET_SIZE(od), 0};
    return true;
}

int ordered_next(OrderedCursor& cursor, PyObject** key, PyObject** value) {
    auto* d = reinterpret_cast<ODict*>(cursor.od);
    auto* node = static_cast<ODictNode*>(cursor.node);
    if (!node) // past the last key, the iterator asks nothing more
        return 0;
    if (d->state != cursor.state) {
        PyErr_SetString(PyExc_RuntimeError, "OrderedDict mutated during iteration");
        return -1;
    }
    if (PyDict_GET_SIZE(cursor.od) != cursor.size) {
        PyErr_SetString(PyExc_RuntimeError, "OrderedDict changed size during iteration");
        return -1;
    }
    // An unchanged list keeps its nodes; the value is read as the items iterator reads it. A
    // dict filled in the list's order holds the keys in its entries in the same order: the entry
    // that holds the very key holds its value, found without the search.
    *key = node->key;
    *value = nullptr;
    auto* keys = reinterpret_cast<Keys*>(d->dict.ma_keys);
    if (!d->dict.ma_values && keys->kind == 1) {
        auto* entries =
            reinterpret_cast<UnicodeEntry*>(keys->indices + (size_t(1) << keys->log2_index_bytes));
        Py_ssize_t j = cursor.entry;
        while (j < keys->nentries && !entries[j].value) // deleted entries
            ++j;
        if (j < keys->nentries && entries[j].key == node->key) {
            *value = entries[j].value;
            cursor.entry = j + 1;
        }
    }
    if (!*value)
        *value = PyDict_GetItem(cursor.od, node->key);
    if (!*value) {
        PyErr_SetObject(PyExc_KeyError, node->key);
        return -1;
    }
    cursor.node = node->next;
    return 1;
}

void check_layouts() {
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    // A check that fails may leave an error behind: it only turns its routes off.
    keys_layout_known = dict_keys_check();
    values_layout_known = keys_layout_known && instance_values_check();
    dict_tags_known = dict_tags_check();
    odict_layout_ok = odict_layout_known();
    if (PyErr_Occurred())
        PyErr_Clear();
}

LayoutReport layout_report() {
    return {true, keys_layout_known, values_layout_known, dict_tags_known, odict_layout_ok};
}

namespace {

// Key tables as the interpreter allocates and frees them: with the object allocator up to 3.12,
// the raw memory one from 3.13 on.
void* keys_malloc(size_t size) {
#if PY_VERSION_HEX >= 0x030D0000
    return PyMem_Malloc(size);
#else
    return PyObject_Malloc(size);
#endif
}
void keys_free(void* p) {
#if PY_VERSION_HEX >= 0x030D0000
    PyMem_Free(p);
#else
    PyObject_Free(p);
#endif
}

// A new dict with the key table of `model` copied in one piece and `values` in its entries,
// their references taken over when `steal` (else new ones); null with no error set for a model
// of another layout, null with an error when memory runs out (the values untouched either way).
PyObject* copy_of_model(PyObject* model, PyObject* const* values, Py_ssize_t n, bool steal) {
    if (!keys_layout_known)
        return nullptr;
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
    auto* keys = static_cast<Keys*>(keys_malloc(size));
    if (dict->ma_values || dict->ma_used != 0 || empty->nentries != 0 || !keys) {
        keys_free(keys);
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
    // The shared empty table the new dict held: counted up to 3.11, immortal from 3.12 (its count
    // must stay the immortal mark, or the interpreter starts counting it and frees it one day):
    // _Py_IMMORTAL_REFCNT up to 3.13, any negative count from 3.14.
#if PY_VERSION_HEX < 0x030C0000
    --empty->refcnt;
#elif PY_VERSION_HEX < 0x030E0000
    if (empty->refcnt != Py_ssize_t(_Py_IMMORTAL_REFCNT))
        --empty->refcnt;
#else
    if (empty->refcnt >= 0)
        --empty->refcnt;
#endif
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
    Keys* keys = shared_keys(tp);
    if (!keys)
        return {};
    return {index_of(keys, name), keys->nentries};
}

bool surely_lacks_at(PyObject* obj, PyObject* name, const KeyPlace& place) {
    PyObject** values = kept_values(obj);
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

bool str_keyed(PyObject* dict) {
    if (!keys_layout_known)
        return false;
    auto* d = reinterpret_cast<PyDictObject*>(dict);
    return !d->ma_values && reinterpret_cast<Keys*>(d->ma_keys)->kind == 1;
}

namespace {

UnicodeEntry* combined_entries(PyObject* dict, Keys** keys) {
    auto* d = reinterpret_cast<PyDictObject*>(dict);
    *keys = reinterpret_cast<Keys*>(d->ma_keys);
    if (!keys_layout_known || d->ma_values || (*keys)->kind != 1)
        return nullptr;
    return reinterpret_cast<UnicodeEntry*>((*keys)->indices +
                                           (size_t(1) << (*keys)->log2_index_bytes));
}

} // namespace

Py_ssize_t entry_index(PyObject* dict, PyObject* key, Py_ssize_t limit) {
    Keys* keys;
    UnicodeEntry* entries = combined_entries(dict, &keys);
    if (!entries || keys->nentries > limit)
        return -1;
    const Py_hash_t hash = reinterpret_cast<PyASCIIObject*>(key)->hash;
    for (Py_ssize_t i = 0; i < keys->nentries; ++i) {
        PyObject* k = entries[i].key;
        if (k == key)
            return i;
        if (k && hash != -1 && reinterpret_cast<PyASCIIObject*>(k)->hash == hash &&
            PyUnicode_Compare(k, key) == 0)
            return i;
    }
    return -1;
}

PyObject* entry_key(PyObject* dict, Py_ssize_t index) {
    Keys* keys;
    UnicodeEntry* entries = combined_entries(dict, &keys);
    return entries && index < keys->nentries ? entries[index].key : nullptr;
}

PyObject* dict_item_at(PyObject* dict, PyObject* key, Py_ssize_t& hint) {
    Keys* keys;
    UnicodeEntry* entries = combined_entries(dict, &keys);
    if (entries && hint >= 0 && hint < keys->nentries && entries[hint].key == key &&
        entries[hint].value)
        return entries[hint].value;
    PyObject* v = PyDict_GetItemWithError(dict, key);
    if (v && entries) {
        // The one entry that holds the very key object, found in a short table: the hint for
        // the next read.
        hint = -1;
        if (keys->nentries <= 128)
            for (Py_ssize_t i = 0; i < keys->nentries; ++i)
                if (entries[i].key == key) {
                    hint = i;
                    break;
                }
    }
    return v;
}

#else

void check_layouts() {}

PyObject** instance_values(PyObject*) {
    return nullptr;
}

PyObject* put_value(PyObject** values, Py_ssize_t index, PyObject* value) {
    // Never reached: no values are given out without the layouts.
    PyObject* old = values[index];
    values[index] = Py_NewRef(value);
    return old;
}

PyObject* value_at(PyObject*, PyTypeObject*, unsigned int, Py_ssize_t) {
    return nullptr;
}

uint64_t dict_version(PyObject*) {
    return 0;
}

LayoutReport layout_report() {
    return {false, false, false, false, false};
}

bool find_slot(PyTypeObject*, PyObject*, bool, AttributeSlot& slot) {
    slot.type = nullptr;
    return false;
}

bool read_held(PyObject*, PyObject* const*, Py_ssize_t, PyObject**) {
    return false;
}

bool read_held(PyObject*, PyObject* const*, Py_ssize_t, PyObject**, HeldPlace&) {
    return false;
}

bool read_held_at(PyObject*, Py_ssize_t, PyObject**, const HeldPlace&) {
    return false;
}

bool ordered_start(PyObject*, OrderedCursor&) {
    return false;
}

int ordered_next(OrderedCursor&, PyObject**, PyObject**) {
    return 0;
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

bool str_keyed(PyObject*) {
    return false;
}

Py_ssize_t entry_index(PyObject*, PyObject*, Py_ssize_t) {
    return -1;
}

PyObject* entry_key(PyObject*, Py_ssize_t) {
    return nullptr;
}

PyObject* dict_item_at(PyObject* dict, PyObject* key, Py_ssize_t&) {
    return PyDict_GetItemWithError(dict, key);
}

#endif

} // namespace tarnel::binding
