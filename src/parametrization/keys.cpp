// The dotted-key helpers, the type table of the stored values and the parameter-set
// serialisers' declarations.
#include "fast.h"

#include <cstring>
#include <memory>

namespace tarnel::parametrization {

namespace {

// `raise cls(argument) from None`, left pending for the caller (a miss is an ordinary outcome
// of a read, so it costs no C++ throw).
void raise_from_none(PyObject* exc) {
    if (exc) {
        PyException_SetCause(exc, nullptr);
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc)), exc);
        Py_DECREF(exc);
    }
}

// _ParamNotFoundError(key) as its constructor makes it: while the module's name binds the
// class loaded with the module, unchanged since, whose construction was seen at load to give
// args (key,) and the attribute _key, the instance is made without running the constructor
// (its attribute dict copied from a template).
PyObject* new_miss(Call& c, ModuleState& state, PyObject* cls, PyObject* key) {
    if (cls == state.object(Kept::MissClass) && state.holds({Kept::ParamNotFound}) &&
        Fast(c).unchanged(Kept::ParamNotFound)) {
        PyObject* args = PyTuple_Pack(1, key);
        if (!args)
            return nullptr;
        auto* type = reinterpret_cast<PyTypeObject*>(cls);
        PyObject* exc = type->tp_new(type, args, nullptr);
        Py_DECREF(args);
        if (!exc)
            return nullptr;
        auto* base = reinterpret_cast<PyBaseExceptionObject*>(exc);
        PyObject* attributes =
            base->dict ? nullptr : dict_like(state.object(Kept::MissAttributes), &key, 1);
        if (attributes)
            base->dict = attributes;
        else if (PyErr_Occurred() || PyObject_SetAttr(exc, names::key.ptr(), key) < 0)
            Py_CLEAR(exc);
        return exc;
    }
    return PyObject_CallOneArg(cls, key);
}

// Leaves the miss of `key` pending: `raise _ParamNotFoundError(key) from None` through the
// module's name.
void raise_miss(Call& c, PyObject* key) {
    ModuleState& state = c.state();
    nb::object cls = state.holds({Kept::ParamNotFound})
                         ? nb::borrow(state.object(Kept::ParamNotFound))
                         : c.global(names::param_not_found);
    raise_from_none(new_miss(c, state, cls.ptr(), key));
}

// Whether the class makes its instances as the quick miss does: a plain class built by `type`
// whose instances get their args and _key from the constructor alone.
bool constructs_plainly(nb::handle cls) {
    auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    if (!PyType_CheckExact(cls.ptr()) ||
        type->tp_new != reinterpret_cast<PyTypeObject*>(PyExc_Exception)->tp_new ||
        type->tp_setattro != PyObject_GenericSetAttr ||
        type->tp_dictoffset != offsetof(PyBaseExceptionObject, dict))
        return false;
    nb::object probe = make_str("a.b");
    nb::object made = call(cls, {probe});
    nb::object args = getattr(made, names::args);
    nb::object state = checked(PyObject_GenericGetDict(made.ptr(), nullptr));
    return PyTuple_CheckExact(args.ptr()) && PyTuple_GET_SIZE(args.ptr()) == 1 &&
           PyTuple_GET_ITEM(args.ptr(), 0) == probe.ptr() && PyDict_GET_SIZE(state.ptr()) == 1 &&
           PyDict_GetItemWithError(state.ptr(), names::key.ptr()) == probe.ptr();
}

nb::handle dot() {
    return names::dot;
}

// key.split(".") as a tuple of interned texts, so the form's own names (interned where the
// class bodies bind them) match by identity.
nb::object split_interned(PyObject* key) {
    nb::object list = checked(PyUnicode_Split(key, dot().ptr(), -1));
    const Py_ssize_t n = PyList_GET_SIZE(list.ptr());
    nb::object parts = checked(PyTuple_New(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* part = Py_NewRef(PyList_GET_ITEM(list.ptr(), i));
        PyUnicode_InternInPlace(&part);
        PyTuple_SET_ITEM(parts.ptr(), i, part);
    }
    return parts;
}

// What the last recorded walk of a key found.
enum class Outcome : uint8_t {
    None,    // the levels alone, recorded by a write
    Found,   // the value at the key
    Flat,    // a missing level, and the value stored under the whole key at the top
    Missing, // a missing level, and no such flat key
};

constexpr int memo_levels = 4;

// One dotted key: its components and the last walk over plain dicts (exact dicts of str keys,
// whose lookups run no Python code) along them. level[0] is the parameter set, level[i + 1] is
// level[i][parts[i]]; each level with its version tag when it was passed. Borrowed: while the
// set given is level[0] and the tags of the levels before one are unchanged, each level holds the
// next (and the last the value), so the walk's outcome stands without looking anything up.
struct KeyEntry {
    PyObject* key = nullptr;   // owned
    PyObject* parts = nullptr; // owned
    Py_hash_t hash = 0;
    uint8_t depth = 0; // levels recorded
    Outcome outcome = Outcome::None;
    PyObject* value = nullptr; // Found, Flat
    // The key object that a parent level of the last component held at entry leaf_index when
    // a write last found it there (owned).
    PyObject* leaf_key = nullptr;
    Py_ssize_t leaf_index = 0;
    PyObject* level[memo_levels];
    uint64_t version[memo_levels];

    // The first `count` recorded levels still stand for `params`.
    bool holds(PyObject* params, int count) const {
        if (depth == 0 || depth < count || level[0] != params || !PyDict_CheckExact(params))
            return false;
        for (int i = 0; i < count; ++i)
            if (version[i] == 0 || dict_version(level[i]) != version[i])
                return false;
        return true;
    }
};

// The components of the dotted keys met, in an open table of their hashes. Field paths repeat,
// so their components are split once (the strings keep their hashes); the table is emptied when
// it is half full.
class KeyCache {
  public:
    ~KeyCache() { clear(); }

    // The entry of `key`, an exact str; it stays where it is until a new key empties the table.
    KeyEntry& find(PyObject* key) {
        const Py_hash_t hash = reinterpret_cast<PyASCIIObject*>(key)->hash;
        if (hash != -1 && entries_) {
            KeyEntry& e = entries_[static_cast<size_t>(hash) & (capacity - 1)];
            if (e.key == key)
                return e;
        }
        return search(key);
    }

  private:
    static constexpr size_t capacity = 4096;

    [[gnu::noinline]] KeyEntry& search(PyObject* key) {
        Py_hash_t hash = reinterpret_cast<PyASCIIObject*>(key)->hash;
        if (hash == -1 && (hash = PyObject_Hash(key)) == -1)
            throw_pending();
        if (!entries_)
            entries_ = std::make_unique<KeyEntry[]>(capacity);
        size_t i = static_cast<size_t>(hash) & (capacity - 1);
        for (; entries_[i].key; i = (i + 1) & (capacity - 1)) {
            KeyEntry& e = entries_[i];
            if (e.key == key || (e.hash == hash && same_text(e.key, key)))
                return e;
        }
        nb::object parts = split_interned(key);
        if (used_ >= capacity / 2) {
            clear();
            i = static_cast<size_t>(hash) & (capacity - 1);
        }
        KeyEntry& e = entries_[i];
        Py_CLEAR(e.leaf_key);
        e = KeyEntry{};
        e.key = Py_NewRef(key);
        e.parts = parts.release().ptr();
        e.hash = hash;
        ++used_;
        return e;
    }

    static bool same_text(PyObject* a, PyObject* b) {
        return PyUnicode_GET_LENGTH(a) == PyUnicode_GET_LENGTH(b) &&
               PyUnicode_KIND(a) == PyUnicode_KIND(b) &&
               std::memcmp(PyUnicode_DATA(a), PyUnicode_DATA(b),
                           PyUnicode_GET_LENGTH(a) * PyUnicode_KIND(a)) == 0;
    }
    void clear() {
        if (!entries_)
            return;
        for (size_t i = 0; i < capacity; ++i) {
            Py_CLEAR(entries_[i].key);
            Py_CLEAR(entries_[i].parts);
            Py_CLEAR(entries_[i].leaf_key);
        }
        used_ = 0;
    }

    std::unique_ptr<KeyEntry[]> entries_;
    size_t used_ = 0;
};

KeyCache& key_cache(Call& c) {
    return *static_cast<KeyCache*>(
        PyCapsule_GetPointer(c.state().object(Kept::Components), nullptr));
}

// The entry of a text key; None raises as key.split does.
KeyEntry& key_entry(Call& c, nb::handle key) {
    if (key.is_none())
        raise_format(PyExc_AttributeError, "'NoneType' object has no attribute '%.30s'", "split");
    return key_cache(c).find(key.ptr());
}

nb::object components(Call& c, nb::handle key) {
    return nb::borrow(key_entry(c, key).parts);
}

// The walk of the entry's key over `params` when every level it reaches is a plain dict (so it
// runs no Python code), recorded in the entry; false, with nothing pending, when a level is
// something else or the key is too deep to record.
bool walk_plain(KeyEntry& e, PyObject* params) {
    const Py_ssize_t n = PyTuple_GET_SIZE(e.parts);
    if (n > memo_levels)
        return false;
    e.depth = 0;
    PyObject* level = params;
    for (Py_ssize_t i = 0; i < n; ++i) {
        if (!PyDict_CheckExact(level) || !str_keyed(level))
            return false;
        e.level[i] = level;
        e.version[i] = dict_version(level);
        PyObject* next = PyDict_GetItemWithError(level, PyTuple_GET_ITEM(e.parts, i));
        if (!next) {
            if (PyErr_Occurred())
                throw_pending();
            PyObject* flat = PyDict_GetItemWithError(params, e.key);
            if (!flat && PyErr_Occurred())
                throw_pending();
            e.depth = static_cast<uint8_t>(i + 1);
            e.outcome = flat ? Outcome::Flat : Outcome::Missing;
            e.value = flat;
            return true;
        }
        level = next;
    }
    e.depth = static_cast<uint8_t>(n);
    e.outcome = Outcome::Found;
    e.value = level;
    return true;
}

// The outcome for `params` recorded in the entry, walked again when it no longer stands; None
// when a level is not a plain dict.
inline Outcome plain_outcome(KeyEntry& e, PyObject* params) {
    if (e.outcome != Outcome::None && e.holds(params, e.depth)) [[likely]]
        return e.outcome;
    return walk_plain(e, params) ? e.outcome : Outcome::None;
}

// The level that holds the last component of the entry's key in `params` (borrowed), when the
// levels before it are plain dicts; null when they are not or one is missing.
PyObject* walk_to_parent(KeyEntry& e, PyObject* params);

// parent[last component] = value, for the parent plain_parent gave: through the key object the
// parent holds when it is still at the entry where a write last saw it (an identical key finds
// its entry without comparing texts), the same store as with the component.
int store_in_parent(KeyEntry& e, PyObject* parent, PyObject* value) {
    if (e.leaf_key && entry_key(parent, e.leaf_index) == e.leaf_key)
        return PyDict_SetItem(parent, e.leaf_key, value);
    PyObject* last = PyTuple_GET_ITEM(e.parts, PyTuple_GET_SIZE(e.parts) - 1);
    constexpr Py_ssize_t scanned = 64;
    const Py_ssize_t index = entry_index(parent, last, scanned);
    if (index >= 0) {
        Py_XSETREF(e.leaf_key, Py_NewRef(entry_key(parent, index)));
        e.leaf_index = index;
    }
    return PyDict_SetItem(parent, last, value);
}

inline PyObject* plain_parent(KeyEntry& e, PyObject* params) {
    const Py_ssize_t n = PyTuple_GET_SIZE(e.parts);
    if (n <= e.depth && e.holds(params, static_cast<int>(n - 1))) [[likely]]
        return e.level[n - 1];
    return walk_to_parent(e, params);
}

// plain_parent's walk, recorded in the entry.
[[gnu::noinline]] PyObject* walk_to_parent(KeyEntry& e, PyObject* params) {
    const Py_ssize_t n = PyTuple_GET_SIZE(e.parts);
    if (n > memo_levels)
        return nullptr;
    e.depth = 0;
    e.outcome = Outcome::None;
    PyObject* level = params;
    for (Py_ssize_t i = 0; i + 1 < n; ++i) {
        if (!PyDict_CheckExact(level) || !str_keyed(level))
            return nullptr;
        e.level[i] = level;
        e.version[i] = dict_version(level);
        level = PyDict_GetItemWithError(level, PyTuple_GET_ITEM(e.parts, i));
        if (!level) {
            if (PyErr_Occurred())
                throw_pending();
            return nullptr;
        }
    }
    if (!PyDict_CheckExact(level))
        return nullptr;
    e.level[n - 1] = level;
    e.version[n - 1] = dict_version(level);
    e.depth = static_cast<uint8_t>(n);
    return level;
}

// level[key] as an owned reference, or null with nothing pending when the lookup raised
// KeyError (or a subclass); any other failure raises.
PyObject* lookup(PyObject* level, PyObject* key) {
    if (PyDict_CheckExact(level)) {
        PyObject* found = PyDict_GetItemWithError(level, key);
        if (found)
            return Py_NewRef(found);
        if (PyErr_Occurred())
            throw_pending();
        return nullptr;
    }
    PyObject* found = PyObject_GetItem(level, key);
    if (found)
        return found;
    if (!PyErr_ExceptionMatches(PyExc_KeyError))
        throw_pending();
    PyErr_Clear();
    return nullptr;
}

// The level reached by the first `count` components, or invalid after a KeyError.
nb::object walk(nb::handle params, nb::handle parts, Py_ssize_t count) {
    nb::object cursor = nb::borrow(params);
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* next = lookup(cursor.ptr(), PyTuple_GET_ITEM(parts.ptr(), i));
        if (!next)
            return {};
        cursor = nb::steal(next);
    }
    return cursor;
}

bool has_flat_key(nb::handle params, nb::handle key) {
    return checked_status(PySequence_Contains(params.ptr(), key.ptr())) == 1;
}

nb::object add_key(Call& c, nb::handle dictionary, nb::handle parts, bool split, Py_ssize_t start,
                   nb::handle value);

// The nested call of _add_key_recursive for the keys from `start` on, through its module name:
// the module's own function runs directly, with the check its entry point makes; another
// object gets the slice of the key list (a list when the keys were a text).
nb::object add_key_nested(Call& c, nb::handle dictionary, nb::handle parts, bool split,
                          Py_ssize_t start, nb::handle value) {
    if (c.state().holds({Kept::AddKey})) {
        if (!dictionary.is_none() && !PyDict_CheckExact(dictionary.ptr()))
            raise_format(PyExc_TypeError,
                         "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)",
                         "dictionary", "dict", Py_TYPE(dictionary.ptr())->tp_name);
        // As a call through the entry point, a long key list meets the recursion limit.
        if (Py_EnterRecursiveCall(" while calling a Python object"))
            throw_pending();
        struct Leave {
            ~Leave() { Py_LeaveRecursiveCall(); }
        } leave;
        return add_key(c, dictionary, parts, split, start, value);
    }
    nb::object rest = get_item(parts, slice(nb::int_(start), {}));
    if (split)
        rest = to_list(rest);
    return call(c.global(names::add_key), {dictionary, rest, value});
}

nb::object add_key(Call& c, nb::handle dictionary, nb::handle parts, bool split, Py_ssize_t start,
                   nb::handle value) {
    if (length(parts) - start > 1) {
        if (dictionary.is_none())
            raise_format(PyExc_AttributeError, "'NoneType' object has no attribute '%.30s'", "get");
        nb::object first = item(parts, start);
        PyObject* found = PyDict_GetItemWithError(dictionary.ptr(), first.ptr());
        if (!found && PyErr_Occurred())
            throw_pending();
        nb::object sub = found ? nb::borrow(found) : checked(PyDict_New());
        nb::object result = add_key_nested(c, sub, parts, split, start + 1, value);
        set_item(dictionary, first, result);
    } else {
        nb::object first = item(parts, start);
        if (dictionary.is_none())
            raise_format(PyExc_TypeError, "'NoneType' object is not subscriptable");
        set_item(dictionary, first, value);
    }
    return nb::borrow(dictionary);
}

} // namespace

// _get_key_recursive's argument check and lookup; invalid where it raises _ParamNotFoundError.
nb::object find_checked_key(Call& c, nb::handle params, nb::handle key) {
    if (!key.is_none() && !PyUnicode_CheckExact(key.ptr()))
        raise_format(PyExc_TypeError,
                     "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)", "key",
                     "str", Py_TYPE(key.ptr())->tp_name);
    return find_key(c, params, key);
}

// _add_key_recursive over levels that are exact dicts or missing, while the nested calls are
// the module's own: the store runs no Python code, so the levels are walked down directly (a
// found level is set again to itself, which changes nothing). False, with nothing changed, when a
// level is something else.
bool store_in_dicts(PyObject* dictionary, PyObject* parts, PyObject* value) {
    const Py_ssize_t n = PyTuple_GET_SIZE(parts);
    if (n == 0)
        return false;
    nb::object level = nb::borrow(dictionary);
    for (Py_ssize_t i = 0; i + 1 < n; ++i) {
        PyObject* part = PyTuple_GET_ITEM(parts, i);
        PyObject* sub = PyDict_GetItemWithError(level.ptr(), part);
        if (!sub && PyErr_Occurred())
            throw_pending();
        if (sub && !PyDict_CheckExact(sub))
            return false; // found before anything was added: every deeper level is new
        nb::object next = sub ? nb::borrow(sub) : checked(PyDict_New());
        if (!sub)
            checked_status(PyDict_SetItem(level.ptr(), part, next.ptr()));
        level = std::move(next);
    }
    checked_status(PyDict_SetItem(level.ptr(), PyTuple_GET_ITEM(parts, n - 1), value));
    return true;
}

void store_key(Call& c, nb::handle dictionary, nb::handle key, nb::handle value) {
    nb::object parts = components(c, key);
    if (PyDict_CheckExact(dictionary.ptr()) && c.state().holds({Kept::AddKey}) &&
        store_in_dicts(dictionary.ptr(), parts.ptr(), value.ptr()))
        return;
    add_key(c, dictionary, parts, true, 0, value);
}

nb::object split_key(nb::handle key) {
    if (key.is_none())
        raise_format(PyExc_AttributeError, "'NoneType' object has no attribute '%.30s'", "split");
    return to_tuple(checked(PyUnicode_Split(key.ptr(), dot().ptr(), -1)));
}

nb::object find_key(nb::handle params, nb::handle key, nb::handle parts) {
    nb::object found = walk(params, parts, PyTuple_GET_SIZE(parts.ptr()));
    if (found.is_valid())
        return found;
    if (has_flat_key(params, key))
        return get_item(params, key);
    return {};
}

nb::object find_key(Call& c, nb::handle params, nb::handle key) {
    KeyEntry& e = key_entry(c, key);
    switch (plain_outcome(e, params.ptr())) {
    case Outcome::Found:
    case Outcome::Flat:
        return nb::borrow(e.value);
    case Outcome::Missing:
        return {};
    case Outcome::None:
        break;
    }
    // The generic walk may run Python code that splits other keys: the entry may move.
    nb::object parts = nb::borrow(e.parts);
    return find_key(params, key, parts);
}

void put_key(Call& c, nb::handle params, nb::handle key, nb::handle value) {
    KeyEntry& e = key_entry(c, key);
    if (PyObject* parent = plain_parent(e, params.ptr())) {
        checked_status(store_in_parent(e, parent, value.ptr()));
        return;
    }
    nb::object parts = nb::borrow(e.parts);
    put_key(params, key, parts, value);
}

void put_key(nb::handle params, nb::handle key, nb::handle parts, nb::handle value) {
    const Py_ssize_t n = PyTuple_GET_SIZE(parts.ptr());
    nb::object level = walk(params, parts, n - 1);
    if (level.is_valid())
        set_item(level, PyTuple_GET_ITEM(parts.ptr(), n - 1), value);
    else if (has_flat_key(params, key))
        set_item(params, key, value);
}

// The body of _get_key_recursive; invalid with the error pending on a miss.
nb::object get_key_body_value(Call& c, nb::handle params, nb::handle key) {
    nb::object found = find_key(c, params, key);
    if (found.is_valid())
        return found;
    raise_miss(c, key.ptr());
    return raised();
}

nb::object get_key_body(Call& c) {
    auto [params, key] = c.args<2>();
    return get_key_body_value(c, params, key);
}

nb::object read_key(Call& c, nb::handle params, nb::handle key) {
    nb::handle function = c.find_global(names::get_key);
    if (function.is_valid() && PyUnicode_CheckExact(key.ptr()) && runs(function, get_key_body)) {
        nb::object found = get_key_body_value(c, params, key);
        if (!found.is_valid())
            throw_pending();
        return found;
    }
    return call(c.global(names::get_key), {params, key});
}

nb::object set_key_body(Call& c) {
    auto [params, key, value] = c.args<3>();
    put_key(c, params, key, value);
    return nb::none();
}

nb::object add_key_body(Call& c) {
    auto [dictionary, keys, value] = c.args<3>();
    const bool split = PyUnicode_Check(keys.ptr());
    nb::object parts = !split ? nb::borrow(keys)
                       : PyUnicode_CheckExact(keys.ptr())
                           ? components(c, keys)
                           : call_method(keys, names::split, {dot()});
    return add_key(c, dictionary, parts, split, 0, value);
}

// The direct entries: calls by position with a text key (and, for adding, a plain dictionary
// as the top level) skip the argument binding; the rest takes the ordinary route, which gives
// the argument-check errors.
PyObject* get_key_direct(Call& c) {
    PyObject* key = c[1].ptr();
    auto* cache = static_cast<KeyCache*>(c.native());
    if (!cache || !PyUnicode_CheckExact(key))
        return nullptr;
    KeyEntry& e = cache->find(key);
    switch (plain_outcome(e, c[0].ptr())) {
    case Outcome::Found:
    case Outcome::Flat:
        return Py_NewRef(e.value);
    case Outcome::Missing:
        raise_miss(c, key);
        return nullptr;
    case Outcome::None:
        break;
    }
    nb::object parts = nb::borrow(e.parts);
    nb::object found = find_key(c[0], c[1], parts);
    if (!found.is_valid())
        raise_miss(c, key);
    return found.release().ptr();
}

PyObject* set_key_direct(Call& c) {
    PyObject* key = c[1].ptr();
    auto* cache = static_cast<KeyCache*>(c.native());
    if (!cache || !PyUnicode_CheckExact(key))
        return nullptr;
    KeyEntry& e = cache->find(key);
    if (PyObject* parent = plain_parent(e, c[0].ptr())) {
        if (store_in_parent(e, parent, c[2].ptr()) < 0)
            return nullptr;
        return Py_NewRef(Py_None);
    }
    nb::object parts = nb::borrow(e.parts);
    put_key(c[0], c[1], parts, c[2]);
    return Py_NewRef(Py_None);
}

// Adding with a text key into plain dictionaries, while the module's name binds its own
// function (each nested call would run it): the levels are found or made top-down, then
// stored bottom-up, as the nested calls store them.
PyObject* add_key_direct(Call& c) {
    PyObject* dictionary = c[0].ptr();
    auto* cache = static_cast<KeyCache*>(c.native());
    if (!cache || !PyDict_CheckExact(dictionary) || !PyUnicode_CheckExact(c[1].ptr()) ||
        !c.state().holds({Kept::AddKey}))
        return nullptr;
    // Owned: storing may release old values, whose finalizers may split other keys.
    nb::object parts = nb::borrow(cache->find(c[1].ptr()).parts);
    const Py_ssize_t n = PyTuple_GET_SIZE(parts.ptr());
    constexpr Py_ssize_t kept_levels = 8;
    if (n > kept_levels)
        return nullptr;
    nb::object levels[kept_levels];
    levels[0] = nb::borrow(dictionary);
    for (Py_ssize_t i = 0; i + 1 < n; ++i) {
        PyObject* level = levels[i].ptr();
        PyObject* found = PyDict_GetItemWithError(level, PyTuple_GET_ITEM(parts.ptr(), i));
        if (!found) {
            if (PyErr_Occurred())
                return nullptr;
            levels[i + 1] = checked(PyDict_New());
        } else if (PyDict_CheckExact(found)) {
            levels[i + 1] = nb::borrow(found);
        } else if (found == Py_None) {
            if (n - i - 1 > 1)
                raise_format(PyExc_AttributeError, "'NoneType' object has no attribute '%.30s'",
                             "get");
            raise_format(PyExc_TypeError, "'NoneType' object is not subscriptable");
        } else {
            raise_format(PyExc_TypeError,
                         "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)",
                         "dictionary", "dict", Py_TYPE(found)->tp_name);
        }
    }
    PyObject* stored = c[2].ptr();
    for (Py_ssize_t i = n - 1; i >= 0; --i) {
        PyObject* level = levels[i].ptr();
        if (PyDict_SetItem(level, PyTuple_GET_ITEM(parts.ptr(), i), stored) < 0)
            return nullptr;
        stored = level;
    }
    return Py_NewRef(dictionary);
}

void bind_functions(Module& m) {
    auto cache = std::make_unique<KeyCache>();
    nb::object capsule = checked(PyCapsule_New(cache.get(), nullptr, [](PyObject* capsule) {
        delete static_cast<KeyCache*>(PyCapsule_GetPointer(capsule, nullptr));
    }));
    KeyCache* capsule_cache = cache.release();
    m.state().keep(Kept::Components, capsule);
    nb::object miss_attributes = checked(PyDict_New());
    checked_status(PyDict_SetItem(miss_attributes.ptr(), names::key.ptr(), Py_None));
    m.state().keep(Kept::MissAttributes, miss_attributes);
    nb::handle miss_class =
        PyDict_GetItemWithError(m.globals().ptr(), names::param_not_found.ptr());
    if (miss_class && constructs_plainly(miss_class))
        m.state().keep(Kept::MissClass, miss_class);
    m.state().keep(Kept::GetKey,
                   declare_function(m, "_get_key_recursive", "params: Union[dict, Munch], key: str",
                                    "Any",
                                    "Returns the value at a location in a nested parameter set."
                                    "\n\n    The key separates the nesting levels by dots, so "
                                    "'this.key' in a set holding the mapping 'this' with 'key' "
                                    "gives that value.\n\n    :raises _ParamNotFoundError: "
                                    "when the key is not found.\n    ",
                                    get_key_body),
                   &names::get_key);
    m.state().keep(Kept::SetKey,
                   declare_function(m, "_set_key_recursive",
                                    "params: Union[dict, Munch], key: str, value: Any", "None",
                                    "Puts the value into params at the dotted key.\n\n"
                                    "    When the key or part of it does not exist in params, "
                                    "the new value replaces everything stored under that key; "
                                    "use _add_key_recursive to keep existing content.\n    ",
                                    set_key_body),
                   &names::set_key);
    m.state().keep(Kept::AddKey,
                   declare_function(m, "_add_key_recursive",
                                    "dictionary: dict, keys: Union[str, List[str]], value: Any",
                                    "dict",
                                    "Puts the value into dictionary at the key, a dotted string "
                                    "or a list of levels; missing levels are added and existing "
                                    "content under the key remains.",
                                    add_key_body),
                   &names::add_key);

    static const char* const mapped[] = {"GeoPointField",
                                         "GeoPolylineField",
                                         "GeoPolygonField",
                                         "_GeoMultiPointField",
                                         "_GeoMultiPolylineField",
                                         "_GeoMultiPolygonField",
                                         "ColorField",
                                         "DateField",
                                         "EntityOptionField",
                                         "ChildEntityOptionField",
                                         "SiblingEntityOptionField",
                                         "EntityMultiSelectField",
                                         "ChildEntityMultiSelectField",
                                         "SiblingEntityMultiSelectField",
                                         "FileField",
                                         "MultiFileField"};
    nb::dict mapping;
    for (const char* name : mapped) {
        nb::handle cls = PyDict_GetItemString(m.globals().ptr(), name);
        set_item(mapping, getattr(cls, names::_type), cls);
    }
    m.bind("_FIELD_TYPE_MAPPING", mapping);

    for (Kept k : {Kept::GetKey, Kept::SetKey, Kept::AddKey})
        set_native(m.state().object(k), capsule, capsule_cache);
    set_direct_entry(m.state().object(Kept::GetKey), get_key_direct);
    set_direct_entry(m.state().object(Kept::SetKey), set_key_direct);
    set_direct_entry(m.state().object(Kept::AddKey), add_key_direct);

    declare_function(m, "_serialize_params", "params: Union[dict, Munch], /", "dict",
                     "Walks the parameter set and serialises it recursively so that it can "
                     "leave the system, for example as the JSON of a request.\n\n"
                     "    The serialised form of typed values (a GeoPoint becomes a mapping with "
                     "'lat' and 'lon') is internal and not part of the public interface.\n    ",
                     serialize_params_body);
    declare_function(m, "_deserialize_params",
                     "param_types: Optional[dict], params: Union[dict, Munch], api: _API = None",
                     "Munch",
                     "Walks param_types and converts each parameter that it describes into its "
                     "typed object where possible.\n\n"
                     "    param_types maps a dotted parameter path to a mapping with 'type' and, "
                     "for 'DynamicArray' and 'table', 'sub_types': the mapping of each field "
                     "within a row to its own mapping with 'type'.\n    ",
                     deserialize_params_body);
    declare_function(m, "_deserialize_summary", "summary: dict, /", "Munch",
                     "Walks the items of an entity summary and converts them into a Munch.",
                     deserialize_summary_body);
    keep_munch(m);
}

} // namespace tarnel::parametrization
