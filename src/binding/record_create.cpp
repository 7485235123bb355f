// Creation methods: the reference checks against the builder's registries, the id and the name of
// the new object, its build from a module class and its registration. An identity index per
// builder and registry, kept in the module state, answers the checks of registered objects
// without a scan.
#include "binding/record_compiled.h"

#include "binding/classes.h"

#include "binding/names.h"
#include "binding/services.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace tarnel::binding::record::engine {

namespace {

constexpr const char* tracker_name = "tarnel.record.builder";

// Where objects sit in the registries of each live builder: by position in an exact list (indexed
// when a check reads it, up to its end then), by key in an exact dict (recorded as a creation
// method registers them). Identity only: the objects are not held (the keys are). An entry is a
// hint that the registry confirms (registry[i] is obj, or registry.get(key) is obj); anything
// unconfirmed is left to the registry's own `in`. A builder's entries go when it dies (a weakref's
// callback).
// Positions by identity: open addressing over a power-of-two table, linear probing; entries
// are only added (a list indexed again starts a new map).
class Positions {
  public:
    size_t size() const { return count_; }

    // The position recorded for `obj`, or -1.
    Py_ssize_t find(PyObject* obj) const {
        if (slots_.empty())
            return -1;
        for (size_t i = home(obj);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.obj == obj)
                return s.position;
            if (!s.obj)
                return -1;
        }
    }

    void set(PyObject* obj, Py_ssize_t position) {
        if ((count_ + 1) * 4 > slots_.size() * 3)
            grow();
        for (size_t i = home(obj);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.obj == obj) {
                s.position = position;
                return;
            }
            if (!s.obj) {
                s = {obj, position};
                ++count_;
                return;
            }
        }
    }

  private:
    struct Slot {
        PyObject* obj = nullptr;
        Py_ssize_t position = 0;
    };

    size_t home(PyObject* obj) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(obj) >> 4) * 0x9E3779B97F4A7C15u >>
                                   shift_);
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        const size_t capacity = old.empty() ? 16 : old.size() * 2;
        slots_.assign(capacity, {});
        mask_ = capacity - 1;
        shift_ = 64 - std::countr_zero(capacity);
        count_ = 0;
        for (const Slot& s : old)
            if (s.obj)
                set(s.obj, s.position);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    int shift_ = 64;
    size_t count_ = 0;
};

class Identities final : public ModuleState::Native {
  public:
    struct Registry {
        PyObject* container = nullptr; // the registry indexed: compared, not held
        Positions positions;
        Py_ssize_t indexed = 0; // a list's items indexed: those before this position
        std::unordered_map<PyObject*, nb::object> keys;
    };

    Identities() = default;
    Identities(const Identities&) = delete;
    Identities& operator=(const Identities&) = delete;
    ~Identities() override {
        for (auto& [builder, entry] : builders_)
            entry.tracker->owner = nullptr; // a weakref held elsewhere may still call back
    }

    // The index of the registry `attribute` of `builder`, when it has one; `place` remembers it.
    const Registry* find(PyObject* builder, PyObject* attribute, RegistryPlace& place) {
        if (place.builder == builder && place.generation == generation_)
            return static_cast<const Registry*>(place.entry);
        Builder* b = builder_of(builder);
        if (!b)
            return nullptr;
        for (auto& [name, r] : b->registries)
            if (name == attribute) {
                remember(place, builder, r.get());
                return r.get();
            }
        return nullptr;
    }

    // Records `obj`, just registered in the exact dict `registry` (self.<attribute>) under `key`.
    // Registries of other types, and builders without weakrefs, go unrecorded.
    void record(PyObject* builder, PyObject* attribute, PyObject* registry, PyObject* obj,
                PyObject* key, RegistryPlace& place) {
        if (!PyDict_CheckExact(registry))
            return;
        Registry* r = index_of(builder, attribute, registry, place);
        if (!r)
            return;
        if (static_cast<size_t>(PyDict_GET_SIZE(registry)) * 2 + 16 <= r->keys.size())
            reindex_dict(*r, registry);
        nb::object held = nb::borrow(key);
        std::swap(r->keys[obj], held);
    }

    // Whether the exact list `registry` (self.<attribute>) holds `obj` at the position indexed
    // for it, once the index has taken the items added since it was last read. An index that
    // a change behind the builder's back made stale (a shorter list, an object no longer where
    // it was, an end it does not know) is made again.
    bool listed(PyObject* builder, PyObject* attribute, PyObject* registry, PyObject* obj,
                RegistryPlace& place) {
        Registry* r = index_of(builder, attribute, registry, place);
        if (!r)
            return false;
        for (bool again = false;; again = true) {
            const Py_ssize_t n = PyList_GET_SIZE(registry);
            if (again || n < r->indexed)
                r->positions = {}, r->indexed = 0;
            for (Py_ssize_t i = r->indexed; i < n; ++i)
                r->positions.set(PyList_GET_ITEM(registry, i), i);
            r->indexed = n;
            const Py_ssize_t i = r->positions.find(obj);
            if (i >= 0 && i < n && PyList_GET_ITEM(registry, i) == obj)
                return true;
            if (again)
                return false;
            if (i < 0 && (n == 0 || r->positions.find(PyList_GET_ITEM(registry, n - 1)) == n - 1))
                return false;
        }
    }

    // The builders tracked, and the objects known in their registries.
    std::pair<size_t, size_t> size() const {
        size_t objects = 0;
        for (const auto& [builder, entry] : builders_)
            for (const auto& [attribute, r] : entry.registries)
                objects += r->positions.size() + r->keys.size();
        return {builders_.size(), objects};
    }

    int traverse(visitproc visit, void* arg) override {
        for (auto& [builder, entry] : builders_) {
            Py_VISIT(entry.weakref.ptr());
            for (auto& [attribute, r] : entry.registries)
                for (auto& [obj, key] : r->keys)
                    Py_VISIT(key.ptr());
        }
        return 0;
    }

  private:
    // What the weakref's callback knows: the index (null once it is gone) and the builder.
    struct Tracker {
        Identities* owner;
        PyObject* builder;
    };
    struct Builder {
        nb::object weakref;
        Tracker* tracker; // owned by the callback's capsule, which the weakref holds
        // By interned attribute name: a builder has a few dozen registries at most.
        std::vector<std::pair<PyObject*, std::unique_ptr<Registry>>> registries;
    };

    // The index of `registry` as self.<attribute> of `builder` (tracked from now on), begun again
    // when the attribute holds another container; null for a builder without weakrefs.
    Registry* index_of(PyObject* builder, PyObject* attribute, PyObject* registry,
                       RegistryPlace& place) {
        Registry* found = place.builder == builder && place.generation == generation_
                              ? static_cast<Registry*>(place.entry)
                              : nullptr;
        if (!found) {
            Builder* b = builder_of(builder);
            if (!b && !(b = track(builder)))
                return nullptr;
            found = &registry_in(*b, attribute);
            remember(place, builder, found);
        }
        if (found->container != registry) {
            Registry fresh;
            fresh.container = registry;
            std::swap(*found, fresh); // the old keys are dropped once the index is whole again
        }
        return found;
    }

    void remember(RegistryPlace& place, PyObject* builder, Registry* r) const {
        place.builder = builder;
        place.generation = generation_;
        place.entry = r;
    }

    static Registry& registry_in(Builder& b, PyObject* attribute) {
        for (auto& [name, r] : b.registries)
            if (name == attribute)
                return *r;
        b.registries.emplace_back(attribute, std::make_unique<Registry>());
        return *b.registries.back().second;
    }

    Builder* builder_of(PyObject* builder) {
        if (builder == last_builder_)
            return last_;
        auto it = builders_.find(builder);
        if (it == builders_.end())
            return nullptr;
        last_builder_ = builder;
        return last_ = &it->second;
    }

    Builder* track(PyObject* builder) {
        static PyMethodDef died{"_builder_died", builder_died, METH_O, nullptr};
        if (!PyType_SUPPORTS_WEAKREFS(Py_TYPE(builder)))
            return nullptr;
        auto* tracker = new Tracker{this, builder};
        PyObject* capsule = PyCapsule_New(tracker, tracker_name, [](PyObject* c) {
            delete static_cast<Tracker*>(PyCapsule_GetPointer(c, tracker_name));
        });
        if (!capsule) {
            delete tracker;
            throw_pending();
        }
        nb::object callback = checked(PyCFunction_New(&died, nb::steal(capsule).ptr()));
        nb::object weakref = checked(PyWeakref_NewRef(builder, callback.ptr()));
        Builder& b = builders_[builder];
        b.weakref = std::move(weakref);
        b.tracker = tracker;
        last_builder_ = builder;
        return last_ = &b;
    }

    static PyObject* builder_died(PyObject* capsule, PyObject*) {
        auto* tracker = static_cast<Tracker*>(PyCapsule_GetPointer(capsule, tracker_name));
        if (!tracker)
            return nullptr;
        if (tracker->owner)
            tracker->owner->drop(tracker->builder);
        Py_RETURN_NONE;
    }

    // Forgets a dead builder; what the entry held is released once the map is whole again.
    void drop(PyObject* builder) {
        auto it = builders_.find(builder);
        if (it == builders_.end())
            return;
        if (last_builder_ == builder)
            last_builder_ = nullptr, last_ = nullptr;
        generation_ = ++generations_; // a new builder may come to the same address
        auto node = builders_.extract(it);
        node.mapped().tracker->owner = nullptr;
    }

    // An index grown past twice its registry (objects removed behind the builder's back) is
    // made again from the registry's items.
    static void reindex_dict(Registry& r, PyObject* dict) {
        std::unordered_map<PyObject*, nb::object> keys;
        Py_ssize_t pos = 0;
        PyObject *key, *value;
        while (PyDict_Next(dict, &pos, &key, &value))
            keys[value] = nb::borrow(key);
        std::swap(r.keys, keys);
    }

    std::unordered_map<PyObject*, Builder> builders_;
    // A remembered entry holds while the generation is the same: a new one with every builder
    // dropped, never the same in two indexes of the process.
    static inline uint64_t generations_ = 0;
    uint64_t generation_ = ++generations_;
    PyObject* last_builder_ = nullptr;
    Builder* last_ = nullptr; // nodes of the map stay where they are
};

// self.<attribute>, read from the instance's values where the class allows; once that fails, from
// the instance dict while its class (at the stamped version) holds nothing of the name and looks
// attributes up generically: a builder of many registries keeps them in a dict of its own.
nb::object registry_of(nb::handle self, const nb::object& attribute, RegistryPlace& place) {
    PyTypeObject* tp = Py_TYPE(self.ptr());
    if (!place.plain.holds(tp)) {
        if (PyObject* v = direct_get(self.ptr(), attribute.ptr(), place.slot))
            return nb::borrow(v);
        place.plain.clear();
        if (tp->tp_getattro == PyObject_GenericGetAttr) {
            const unsigned int tag = assign_type_tag(tp);
            if (tag && !type_lookup(tp, attribute.ptr()) && !PyErr_Occurred() &&
                type_tag(tp) == tag)
                place.plain.take(tp);
            PyErr_Clear();
        }
    }
    if (place.plain.holds(tp)) {
        PyObject* dict = instance_dict(self.ptr());
        if (PyObject* v = dict ? dict_item_at(dict, attribute.ptr(), place.hint) : nullptr)
            return nb::borrow(v);
        if (PyErr_Occurred())
            throw_pending();
    }
    return checked(get_attribute(self.ptr(), attribute.ptr()));
}

// `obj in registry` as the registry judges it (a dict: among its values), after the index.
bool registered(Identities& ids, nb::handle self, const nb::object& attribute, RegistryPlace& place,
                nb::handle registry, nb::handle obj) {
    if (PyList_CheckExact(registry.ptr())) {
        // A short list is scanned, a longer one indexed.
        constexpr Py_ssize_t scanned = 8;
        const Py_ssize_t n = PyList_GET_SIZE(registry.ptr());
        if (n <= scanned) {
            for (Py_ssize_t i = 0; i < n; ++i)
                if (PyList_GET_ITEM(registry.ptr(), i) == obj.ptr())
                    return true;
        } else if (ids.listed(self.ptr(), attribute.ptr(), registry.ptr(), obj.ptr(), place)) {
            return true;
        }
    } else if (const Identities::Registry* r = ids.find(self.ptr(), attribute.ptr(), place);
               r && r->container == registry.ptr()) {
        if (PyDict_CheckExact(registry.ptr())) {
            auto it = r->keys.find(obj.ptr());
            if (it != r->keys.end()) {
                PyObject* v = PyDict_GetItemWithError(registry.ptr(), it->second.ptr());
                if (v == obj.ptr())
                    return true;
                if (!v && PyErr_Occurred())
                    throw_pending();
            }
        }
    }
    if (PyDict_Check(registry.ptr()))
        return checked_status(
            PySequence_Contains(call_method(registry, names::values).ptr(), obj.ptr()));
    return checked_status(PySequence_Contains(registry.ptr(), obj.ptr()));
}

// Refuses `obj` with `message` unless self.<attribute> holds it.
void require(Identities& ids, nb::handle self, const nb::object& attribute, RegistryPlace& slot,
             nb::handle obj, const std::string& message) {
    nb::object registry = registry_of(self, attribute, slot);
    if (!registered(ids, self, attribute, slot, registry, obj))
        raise(nb::handle(PyExc_ValueError), message);
}

// The reference checks, in order. A one-shot iterator checked item by item is read into a new
// list first, which replaces it in `values` (held in `held`).
void check_references(Call& c, Identities& ids, const CompiledCreation& t, PyObject** values,
                      std::vector<nb::object>& held) {
    using K = Reference::Kind;
    nb::handle self = c.self();
    for (const CompiledReference& r : t.references) {
        nb::handle arg = values[r.param];
        switch (r.kind) {
        case K::Required:
            require(ids, self, r.registry, r.slot, arg, r.message);
            break;
        case K::WhenTruthy:
            if (truth(arg))
                require(ids, self, r.registry, r.slot, arg, r.message);
            break;
        case K::EachItemWhenTruthy:
            if (!truth(arg))
                break;
            [[fallthrough]];
        case K::EachItem: {
            nb::object it = iterate(arg);
            if (it.ptr() == arg.ptr()) {
                held.push_back(to_list(it));
                values[r.param] = held.back().ptr();
                it = iterate(held.back());
            }
            nb::object registry = registry_of(self, r.registry, r.slot);
            while (nb::object obj = next_item(it)) {
                if (!registered(ids, self, r.registry, r.slot, registry, obj))
                    raise(nb::handle(PyExc_ValueError), r.message);
            }
            break;
        }
        case K::Either: {
            bool other = false;
            nb::object obj = r.pick(arg, other);
            if (other)
                require(ids, self, r.other_registry, r.other_slot, obj, r.other_message);
            else
                require(ids, self, r.registry, r.slot, obj, r.message);
            break;
        }
        }
    }
}

// The id, the name, the duplicate check, the build and the registration.
nb::object build_and_register(Call& c, Identities& ids, const CompiledCreation& t,
                              nb::handle prepared) {
    using C = Creation;
    nb::handle self = c.self();
    nb::object registry = registry_of(self, t.registry, t.slot);
    nb::object id, name;
    if (t.id == C::Id::Count)
        id = checked(PyLong_FromSsize_t(length(registry) + 1));
    else if (t.id == C::Id::Caller)
        id = nb::borrow(c[t.id_param]);
    switch (t.naming) {
    case C::Naming::AsGiven:
        name = nb::borrow(c[t.name_param]);
        break;
    case C::Naming::DefaultPrefix:
        name = nb::borrow(c[t.name_param]);
        if (!truth(name))
            name = prefixed(t.prefix, id);
        break;
    case C::Naming::AlwaysPrefix:
        name = prefixed(t.prefix, id);
        break;
    case C::Naming::None:
        break;
    }
    if (t.reg == C::Register::ByName &&
        checked_status(PySequence_Contains(registry.ptr(), name.ptr())))
        raise(nb::handle(PyExc_ValueError),
              t.duplicate_prefix + to_text(name) + t.duplicate_suffix);

    const Made made{id, name, prepared};
    // The arguments, owned by `stack` from its second item on (the first is the vectorcall's
    // spare slot) until the call returns.
    const size_t n = t.positional.size() + t.by_keyword.size();
    PyObject* small_stack[33];
    std::unique_ptr<PyObject*[]> large_stack;
    PyObject** stack = small_stack;
    if (n + 1 > std::size(small_stack)) {
        large_stack = std::make_unique<PyObject*[]>(n + 1);
        stack = large_stack.get();
    }
    struct Owned {
        PyObject** items;
        size_t count = 0;
        ~Owned() {
            for (size_t i = 0; i < count; ++i)
                Py_DECREF(items[i]);
        }
    } owned{stack + 1};
    for (const auto* sources : {&t.positional, &t.by_keyword})
        for (const CompiledSource& s : *sources)
            stack[1 + owned.count++] = s.kind == Source::Kind::Param
                                           ? Py_NewRef(c[s.param].ptr())
                                           : value(c, s, &made).release().ptr();
    nb::object cls = nb::borrow(lookup(c, t.cls));
    nb::object obj = checked(call_class(cls.ptr(), stack + 1,
                                        t.positional.size() | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                        t.keywords.is_valid() ? t.keywords.ptr() : nullptr));

    if (t.reg == C::Register::Append) {
        if (PyList_CheckExact(registry.ptr()))
            checked_status(PyList_Append(registry.ptr(), obj.ptr()));
        else
            call_method(registry, names::append, {obj});
    } else {
        checked_status(PyObject_SetItem(registry.ptr(), name.ptr(), obj.ptr()));
    }
    ids.record(self.ptr(), t.registry.ptr(), registry.ptr(), obj.ptr(), name.ptr(), t.slot);
    return obj;
}

} // namespace

std::pair<size_t, size_t> index_size(ModuleState& state) {
    return state.native<Identities>().size();
}

nb::object run_creation(Call& call) {
    const CompiledCreation& t = *compiled_of(call).creation;
    Identities& ids = call.state().native<Identities>();
    // The bound values, which a one-shot iterator read into a list replaces for the later steps.
    const size_t n = call.size();
    PyObject* small[32];
    std::unique_ptr<PyObject*[]> large;
    PyObject** values = small;
    if (n > std::size(small)) {
        large = std::make_unique<PyObject*[]>(n);
        values = large.get();
    }
    for (size_t i = 0; i < n; ++i)
        values[i] = call[i].ptr();
    std::vector<nb::object> held;
    Call c = call.rebound(values);

    check_references(c, ids, t, values, held);
    if (!t.prepare)
        return build_and_register(c, ids, t, nb::none());
    nb::object prepared = t.prepare(c);
    if (!prepared.is_valid()) {
        if (PyErr_Occurred())
            throw_pending();
        prepared = nb::none();
    }
    try {
        return build_and_register(c, ids, t, prepared);
    } catch (nb::python_error& e) {
        if (t.undo) {
            try {
                t.undo(c, prepared);
            } catch (nb::python_error& failed) {
                // As a handler that raises: the original becomes the context.
                if (PyObject* context = PyException_GetContext(failed.value().ptr()))
                    Py_DECREF(context);
                else
                    PyException_SetContext(failed.value().ptr(), Py_NewRef(e.value().ptr()));
                throw;
            }
        }
        throw;
    } catch (...) {
        if (t.undo)
            t.undo(c, prepared);
        throw;
    }
}

} // namespace tarnel::binding::record::engine
