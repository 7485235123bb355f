// Serialisers: the wire dict of self from the table's keys, in a flat, base-first or wrapped
// frame, read straight from the instance's values while its class's plan holds.
#include "binding/record_compiled.h"

#include "binding/function_object.h"
#include "binding/instance.h"
#include "binding/names.h"
#include "binding/services.h"

#include <algorithm>
#include <bit>

namespace tarnel::binding::record::engine {

namespace {

// The object a weak reference names, as a new reference; None once it is gone.
nb::object referent(nb::handle ref) {
#if PY_VERSION_HEX >= 0x030D0000
    PyObject* held = nullptr;
    if (PyWeakref_GetRef(ref.ptr(), &held) < 0)
        throw_pending();
    return held ? nb::steal(held) : nb::none();
#else
    PyObject* held = PyWeakref_GetObject(ref.ptr());
    if (!held)
        throw_pending();
    return nb::borrow(held);
#endif
}

// obj.<name>, read straight from the instance where the slot's guard allows.
nb::object read_attr(nb::handle obj, nb::handle name, AttributeSlot& slot) {
    if (PyObject* v = direct_get(obj.ptr(), name.ptr(), slot))
        return nb::borrow(v);
    return checked(get_attribute(obj.ptr(), name.ptr()));
}

// v.object_id; an object whose class keeps the engine's stored `object_id` property gives the
// attribute that property reads, without calling it.
nb::object id_of(const Compiled& table, nb::handle v, AttributeSlot& slot) {
    // The slot is found only for a class whose `object_id` is the engine's stored property, and
    // holds while the class keeps that version: the property and the attribute it reads stand.
    if (slot.holds(Py_TYPE(v.ptr())))
        if (PyObject* held = held_value(v.ptr(), slot))
            return nb::borrow(held);
    PyObject* found = type_lookup(Py_TYPE(v.ptr()), names::object_id.ptr());
    // Held while the read runs code: that code may fill the slot again.
    nb::object kept = nb::borrow(PyList_GET_ITEM(table.data, table.id_slot));
    if (found && PyTuple_Check(kept.ptr()) && found == PyTuple_GET_ITEM(kept.ptr(), 0))
        return read_attr(v, PyTuple_GET_ITEM(kept.ptr(), 1), slot);
    if (found && Py_IS_TYPE(found, &PyProperty_Type)) {
        nb::object getter = checked(PyObject_GetAttr(found, names::fget.ptr()));
        if (runs(getter, stored_get)) {
            auto* fn = reinterpret_cast<FunctionObject*>(getter.ptr());
            if (fn->sig->result_check == Check::None) {
                nb::object attribute = nb::borrow(fn->data);
                checked_status(
                    PyList_SetItem(table.data, table.id_slot,
                                   checked(PyTuple_Pack(2, found, fn->data)).release().ptr()));
                return read_attr(v, attribute, slot);
            }
        }
    }
    return getattr(v, names::object_id);
}

// member.value; a member whose `value` is Enum's own gives the `_value_` it keeps. The key's
// place of `_value_` is found only once that held for the member's class, so while the class
// keeps that version, the place stands for the test too.
nb::object enum_value_of(const Compiled& table, nb::handle v, const CompiledKey& key) {
    const AttributeSlot& slot = key.value_slot;
    if (slot.holds(Py_TYPE(v.ptr())))
        if (PyObject* held = held_value(v.ptr(), slot))
            return nb::borrow(held);
    PyObject* descriptor = type_lookup(Py_TYPE(v.ptr()), names::value.ptr());
    if (descriptor && descriptor == table.enum_value.ptr())
        return read_attr(v, names::_value_.ptr(), key.value_slot);
    return getattr(v, names::value);
}

// The wire forms that read the key's operand.
nb::object operand_wire(const Compiled& table, nb::handle v, const CompiledKey& key) {
    switch (key.wire) {
    case Wire::Attribute:
        return checked(get_attribute(v.ptr(), key.name.ptr()));
    case Wire::Nested: {
        nb::object target = nb::borrow(v);
        for (const nb::object& attribute : key.through)
            target = checked(get_attribute(target.ptr(), attribute.ptr()));
        return checked(PyObject_CallMethodNoArgs(target.ptr(), key.name.ptr()));
    }
    case Wire::ValueLabelOf: {
        nb::object pair[2];
        unpack(v, pair, 2);
        if (pair[0].is_none())
            return nb::none();
        nb::object value = enum_value_of(table, pair[0], key);
        nb::object label = checked(PyObject_GetItem(pair[1].ptr(), pair[0].ptr()));
        return nb::make_tuple(value, label);
    }
    case Wire::ValueLabelOrNull:
    case Wire::ValueLabel: {
        if (key.wire == Wire::ValueLabelOrNull && v.is_none())
            return nb::none();
        nb::object home = referent(key.home);
        PyObject* found =
            home.is_none() ? nullptr
                           : PyDict_GetItemWithError(PyModule_GetDict(home.ptr()), key.name.ptr());
        if (!found) {
            if (PyErr_Occurred())
                throw_pending();
            PyErr_Format(PyExc_NameError, "name '%U' is not defined", key.name.ptr());
            throw_pending();
        }
        nb::object labels = nb::borrow(found); // held: the lookup may run code
        nb::object value = enum_value_of(table, v, key);
        nb::object label = checked(PyObject_GetItem(labels.ptr(), v.ptr()));
        return nb::make_tuple(value, label);
    }
    default:
        return nb::borrow(v);
    }
}

nb::object wire_item(const Compiled& table, nb::handle v, const CompiledKey& key) {
    const Wire wire = key.wire;
    if (wire == Wire::AsStored)
        return nb::borrow(v);
    if (wire >= Wire::Attribute)
        return operand_wire(table, v, key);
    if (wire == Wire::Id)
        return id_of(table, v, key.id_slot);
    if (wire == Wire::Native)
        return key.form(v, ObjectIds(table, key.id_slot));
    if (wire == Wire::ValueOrNull && v.is_none())
        return nb::none();
    return enum_value_of(table, v, key);
}

nb::object wire_value(const Compiled& table, nb::handle v, const CompiledKey& key) {
    if (key.container == Container::None)
        return wire_item(table, v, key);
    if (PyList_CheckExact(v.ptr()) || PyTuple_CheckExact(v.ptr())) {
        // Read by index as their iterators read them: the length is looked at before each item,
        // and the sequence is held while item forms run.
        nb::object items = checked(PyList_New(0));
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(v.ptr()); ++i) {
            nb::object item = nb::borrow(PySequence_Fast_GET_ITEM(v.ptr(), i));
            checked_status(PyList_Append(items.ptr(), wire_item(table, item, key).ptr()));
        }
        if (key.container == Container::Tuple)
            return checked(PyList_AsTuple(items.ptr()));
        return items;
    }
    nb::object items = checked(PyList_New(0));
    nb::object it = iterate(v);
    for (nb::object item = next_item(it); item.is_valid(); item = next_item(it))
        checked_status(PyList_Append(items.ptr(), wire_item(table, item, key).ptr()));
    if (key.container == Container::Tuple)
        return checked(PyList_AsTuple(items.ptr()));
    return items;
}

// The table's plan for the class of `self`, made when first met with this class version; null
// when the class does not look attributes up generically (then every read is a lookup).
const Compiled::Plan* plan_for(const Compiled& table, nb::handle self) {
    PyTypeObject* type = Py_TYPE(self.ptr());
    Compiled::Plan& p = place_of(table.plans, type);
    if (p.stamp.holds(type))
        return &p;
    if (type->tp_getattro != PyObject_GenericGetAttr)
        return nullptr;
    p.stamp.clear();
    p.index.assign(table.keys.size(), -1);
    for (size_t i = 0; i < table.keys.size(); ++i) {
        AttributeSlot slot;
        const CompiledKey& key = table.keys[i];
        if (key.source.is_valid() && find_slot(type, key.source.ptr(), true, slot))
            p.index[i] = slot.index;
    }
    p.hook = nullptr;
    p.hook_table = nullptr;
    p.at_once = false;
    p.name_model = nb::object();
    p.name = nullptr;
    if (table.hook.is_valid()) {
        PyObject* found = type_lookup(type, table.hook.ptr());
        if (found && PyType_HasFeature(Py_TYPE(found), Py_TPFLAGS_METHOD_DESCRIPTOR)) {
            p.hook = found;
            p.hook_table = static_cast<const Compiled*>(native_of(found, run_serializer));
        }
    }
    const Compiled* own = p.hook_table;
    if (own && own->frame == Serializer::Frame::Flat && !own->before && table.all_plain &&
        table.keys.size() + own->keys.size() <= 64 &&
        PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE)) {
        p.hook_index.assign(own->keys.size(), -1);
        for (size_t i = 0; i < own->keys.size(); ++i) {
            AttributeSlot slot;
            const CompiledKey& key = own->keys[i];
            if (key.source.is_valid() && find_slot(type, key.source.ptr(), true, slot))
                p.hook_index[i] = slot.index;
        }
        p.hook_place = key_place(type, table.hook.ptr());
        p.last_model = 0;
        p.at_once = true;
    }
    return p.stamp.take(type) ? &p : nullptr;
}

// Whether `plan` is still the one of self's class.
bool holds(const Compiled::Plan* plan, nb::handle self) {
    return plan->stamp.holds(Py_TYPE(self.ptr()));
}

// The value a key reads from self: its attribute, or a tuple of its attributes. A member and
// its table are read as (None, None) when the member is None: the table is not read then.
nb::object read_key(nb::handle self, const CompiledKey& key) {
    if (key.source.is_valid())
        return read_attr(self, key.source, key.slot);
    if (key.sources.empty()) // a constant: None, for which the substitute is written
        return nb::none();
    if (key.wire == Wire::ValueLabelOf) {
        nb::object member = checked(get_attribute(self.ptr(), key.sources[0].ptr()));
        if (member.is_none())
            return nb::make_tuple(nb::none(), nb::none());
        return nb::make_tuple(member, checked(get_attribute(self.ptr(), key.sources[1].ptr())));
    }
    nb::object out = checked(PyTuple_New(static_cast<Py_ssize_t>(key.sources.size())));
    for (size_t i = 0; i < key.sources.size(); ++i)
        PyTuple_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i),
                         checked(get_attribute(self.ptr(), key.sources[i].ptr())).release().ptr());
    return out;
}

bool any_not_none(nb::handle items) {
    nb::object it = iterate(items);
    for (nb::object v = next_item(it); v.is_valid(); v = next_item(it))
        if (!v.is_none())
            return true;
    return false;
}

// The truth of `v` when finding it runs no Python code, else -1.
int quiet_truth(PyObject* v) {
    if (v == Py_True)
        return 1;
    if (v == Py_False || v == Py_None)
        return 0;
    PyTypeObject* t = Py_TYPE(v);
    if (t == &PyLong_Type || t == &PyUnicode_Type || t == &PyFloat_Type || t == &PyList_Type ||
        t == &PyTuple_Type || t == &PyDict_Type)
        return PyObject_IsTrue(v);
    // No slot that answers for truth: true, as for an enumeration member.
    if ((!t->tp_as_number || !t->tp_as_number->nb_bool) &&
        (!t->tp_as_mapping || !t->tp_as_mapping->mp_length) &&
        (!t->tp_as_sequence || !t->tp_as_sequence->sq_length))
        return 1;
    return -1;
}

// The value a stored key writes for the stored value `v` where finding it runs no code: in
// `out`, borrowed, or null for a key left out. False, `out` untouched, where it may run code.
inline bool quiet_entry(const CompiledKey& key, PyObject* v, PyObject*& out) {
    if (!key.stored || key.when == When::AnyNotNone)
        return false;
    if (v == Py_None) {
        out = key.substitute.is_valid()  ? key.substitute.ptr()
              : key.when == When::Always ? v
                                         : nullptr;
        return true;
    }
    if (key.when == When::Truthy) {
        const int t = quiet_truth(v);
        if (t < 0)
            return false;
        out = t ? v : nullptr;
        return true;
    }
    out = v;
    return true;
}

// The written entries of a table, read in row order: the key and its wire value, or no value
// for a key that is left out.
class Entries {
  public:
    Entries(const Compiled& table, nb::handle self) : Entries(table, self, plan_for(table, self)) {}

    Entries(const Compiled& table, nb::handle self, const Compiled::Plan* plan) : table_(table) {
        const size_t n = table.keys.size();
        values_ =
            n <= std::size(small_) ? small_ : (large_ = std::make_unique<PyObject*[]>(n)).get();
        std::fill(values_, values_ + n, nullptr);
        try {
            fill(self, plan);
        } catch (...) {
            release();
            throw;
        }
    }
    ~Entries() { release(); }
    Entries(const Entries&) = delete;
    Entries& operator=(const Entries&) = delete;

    size_t count() const { return count_; }
    const Compiled& table() const { return table_; }
    size_t size() const { return table_.keys.size(); }
    PyObject* value(size_t i) const { return values_[i]; } // null: left out

    // A new dict of the entries, with room for `extra` more.
    nb::object dict(size_t extra = 0) const {
        nb::object out = checked(presized_dict(static_cast<Py_ssize_t>(count_ + extra)));
        write(out);
        return out;
    }

    void write(nb::handle out) const {
        const bool exact = PyDict_CheckExact(out.ptr());
        for (size_t i = 0; i < table_.keys.size(); ++i) {
            if (!values_[i])
                continue;
            PyObject* key = table_.keys[i].key.ptr();
            checked_status(exact ? PyDict_SetItem(out.ptr(), key, values_[i])
                                 : PyObject_SetItem(out.ptr(), key, values_[i]));
        }
    }

  private:
    void fill(nb::handle self, const Compiled::Plan* plan) {
        // The instance values while the plan holds; checked again after any key whose reading
        // or wire form may run code that changes the class or the instance.
        PyObject** values = plan && holds(plan, self) ? instance_values(self.ptr()) : nullptr;
        for (size_t i = 0; i < table_.keys.size(); ++i) {
            const CompiledKey& key = table_.keys[i];
            const Py_ssize_t index = values ? plan->index[i] : -1;
            PyObject* v = index >= 0 ? values[index] : nullptr;
            if (v && key.plain) {
                if (key.when == When::Always || v != Py_None) {
                    values_[i] = Py_NewRef(v);
                    ++count_;
                }
                continue;
            }
            if (PyObject* entry = nullptr; v && quiet_entry(key, v, entry)) {
                if (entry) {
                    values_[i] = Py_NewRef(entry);
                    ++count_;
                }
                continue;
            }
            take(i, v ? nb::borrow(v) : read_key(self, key));
            values = plan && holds(plan, self) ? instance_values(self.ptr()) : nullptr;
        }
    }

    // Entry i from the value read for its key, when its key is written.
    void take(size_t i, nb::object v) {
        const CompiledKey& key = table_.keys[i];
        if (key.substitute.is_valid() && v.is_none()) {
            values_[i] = Py_NewRef(key.substitute.ptr());
            ++count_;
            return;
        }
        if ((key.when == When::NotNone && v.is_none()) || (key.when == When::Truthy && !truth(v)))
            return;
        values_[i] = key.wire == Wire::AsStored && key.container == Container::None
                         ? v.release().ptr()
                         : wire_value(table_, v, key).release().ptr();
        if (key.when == When::AnyNotNone && !any_not_none(values_[i]))
            Py_CLEAR(values_[i]);
        else
            ++count_;
    }

    void release() {
        for (size_t i = 0; i < table_.keys.size(); ++i)
            Py_XDECREF(values_[i]);
    }

    const Compiled& table_;
    PyObject* small_[12];
    std::unique_ptr<PyObject*[]> large_;
    PyObject** values_;
    size_t count_ = 0;
};

// A new dict of `count` values for the keys whose bits `mask` sets (key_of(bit) names the key of
// a bit), copied from the holder's model dict of that mask, made on first use; invalid where
// the holder keeps no more models or the copy cannot be made.
template <typename KeyOf>
nb::object from_model(const Compiled& holder, const Compiled* outer, uint64_t mask,
                      PyObject* const* values, size_t count, KeyOf key_of) {
    constexpr size_t max_models = 8;
    const Compiled::Model* model = nullptr;
    for (const Compiled::Model& m : holder.models)
        if (m.outer == outer && m.mask == mask)
            model = &m;
    if (!model) {
        if (holder.models.size() >= max_models)
            return {};
        nb::object dict = checked(PyDict_New());
        for (uint64_t bits = mask; bits; bits &= bits - 1)
            checked_status(PyDict_SetItem(dict.ptr(), key_of(std::countr_zero(bits)), Py_None));
        holder.models.push_back({outer, mask, std::move(dict)});
        model = &holder.models.back();
    }
    PyObject* out = dict_like(model->dict.ptr(), values, static_cast<Py_ssize_t>(count));
    if (!out && PyErr_Occurred())
        throw_pending();
    return nb::steal(out);
}

// One entry or none: set directly, cheaper than a copy of a model's table.
template <typename KeyOf>
nb::object small_dict(uint64_t mask, PyObject* const* values, KeyOf key_of) {
    nb::object out = checked(PyDict_New());
    if (mask)
        checked_status(PyDict_SetItem(out.ptr(), key_of(std::countr_zero(mask)), values[0]));
    return out;
}

// A new dict of the entries of `first`, then those of `second` when given, copied from a model
// dict of the same keys where one can be kept, else built key by key.
nb::object joined_dict(const Entries& first, const Entries* second) {
    const Entries* parts[2] = {&first, second};
    const size_t n = first.size() + (second ? second->size() : 0);
    const size_t count = first.count() + (second ? second->count() : 0);
    if (n <= 64) {
        uint64_t mask = 0;
        PyObject* values[64];
        size_t bit = 0, k = 0;
        for (const Entries* part : parts)
            for (size_t i = 0; part && i < part->size(); ++i, ++bit)
                if (PyObject* v = part->value(i)) {
                    mask |= uint64_t(1) << bit;
                    values[k++] = v;
                }
        auto key_of = [&](int bit) {
            const size_t at = static_cast<size_t>(bit);
            return at < first.size() ? first.table().keys[at].key.ptr()
                                     : second->table().keys[at - first.size()].key.ptr();
        };
        if (count <= 1)
            return small_dict(mask, values, key_of);
        const Compiled& holder = second ? second->table() : first.table();
        const Compiled* outer = second ? &first.table() : nullptr;
        if (nb::object out = from_model(holder, outer, mask, values, count, key_of); out.is_valid())
            return out;
    }
    nb::object out = checked(presized_dict(static_cast<Py_ssize_t>(count)));
    first.write(out);
    if (second)
        second->write(out);
    return out;
}

// The dict of a table whose keys all write stored values, read straight from the instance
// values while its plan holds; invalid where they cannot be read so, or where a key may run
// code (the caller takes the general way).
nb::object plain_dict(const Compiled& table, nb::handle self) {
    const size_t n = table.keys.size();
    if (n > 64)
        return {};
    const Compiled::Plan* plan = plan_for(table, self);
    PyObject** held = plan && holds(plan, self) ? instance_values(self.ptr()) : nullptr;
    if (!held)
        return {};
    uint64_t mask = 0;
    PyObject* values[64];
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        const Py_ssize_t index = plan->index[i];
        PyObject* v = index >= 0 ? held[index] : nullptr;
        const CompiledKey& key = table.keys[i];
        PyObject* entry = nullptr;
        if (!v)
            return {};
        if (key.plain)
            entry = key.when == When::Always || v != Py_None ? v : nullptr;
        else if (!quiet_entry(key, v, entry))
            return {};
        if (entry) {
            mask |= uint64_t(1) << i;
            values[k++] = entry;
        }
    }
    auto key_of = [&](int bit) { return table.keys[static_cast<size_t>(bit)].key.ptr(); };
    if (k <= 1)
        return small_dict(mask, values, key_of);
    return from_model(table, nullptr, mask, values, k, key_of);
}

// dict(target).update(mapping) for a mapping; anything else is refused as `{**x}` refuses it.
void merge(nb::handle target, nb::handle mapping, bool call_style) {
    if (call_style && mapping.is_none())
        raise(nb::handle(PyExc_TypeError), "argument after ** must be a mapping, not NoneType");
    if (!PyDict_Check(mapping.ptr()) && !find_attr(mapping, names::keys).is_valid())
        raise_format(PyExc_TypeError, "'%.200s' object is not a mapping",
                     Py_TYPE(mapping.ptr())->tp_name);
    checked_status(PyDict_Merge(target.ptr(), mapping.ptr(), 1));
}

// {type(self).__name__: inner}
nb::object wrap(nb::handle self, nb::handle inner) {
    nb::object outer = checked(presized_dict(1));
    nb::object name = checked(PyType_GetName(Py_TYPE(self.ptr())));
    checked_status(PyDict_SetItem(outer.ptr(), name.ptr(), inner.ptr()));
    return outer;
}

// New references to the written values of a wrapped frame read at once, released unless taken.
class Written {
  public:
    Written() = default;
    ~Written() {
        for (size_t i = 0; i < count; ++i)
            Py_DECREF(values[i]);
    }
    Written(const Written&) = delete;
    Written& operator=(const Written&) = delete;

    void add(size_t bit, PyObject* v) {
        values[count++] = v;
        mask |= uint64_t(1) << bit;
    }

    PyObject* values[64];
    size_t count = 0;
    uint64_t mask = 0;
};

// The model of the written keys: the one last used, else one met before, else a new one while
// there is room; null past that.
const Compiled::Model* model_of(const Compiled& table, const Compiled& own,
                                const Compiled::Plan& plan, uint64_t mask) {
    constexpr size_t max_models = 8;
    std::vector<Compiled::Model>& models = own.models;
    if (plan.last_model < models.size() && models[plan.last_model].outer == &table &&
        models[plan.last_model].mask == mask)
        return &models[plan.last_model];
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i].outer == &table && models[i].mask == mask) {
            plan.last_model = i;
            return &models[i];
        }
    if (models.size() >= max_models)
        return nullptr;
    nb::object dict = checked(PyDict_New());
    const size_t n = table.keys.size();
    for (size_t bit = 0; bit < n + own.keys.size(); ++bit)
        if (mask & (uint64_t(1) << bit))
            checked_status(PyDict_SetItem(
                dict.ptr(), (bit < n ? table.keys[bit] : own.keys[bit - n]).key.ptr(), Py_None));
    models.push_back({&table, mask, std::move(dict)});
    plan.last_model = models.size() - 1;
    return &models.back();
}

// {type(self).__name__: inner} for an instance of the plan's (heap) class, copied from a model
// of the class's present name.
nb::object wrap_by_plan(const Compiled::Plan& plan, nb::handle self, nb::object inner) {
    PyObject* name = reinterpret_cast<PyHeapTypeObject*>(Py_TYPE(self.ptr()))->ht_name;
    if (plan.name != name) {
        nb::object model = checked(PyDict_New());
        checked_status(PyDict_SetItem(model.ptr(), name, Py_None));
        plan.name_model = std::move(model);
        plan.name = name; // kept alive by the model
    }
    PyObject* value = inner.ptr();
    if (PyObject* out = dict_taking(plan.name_model.ptr(), &value, 1)) {
        inner.release();
        return nb::steal(out);
    }
    if (PyErr_Occurred())
        throw_pending();
    return wrap(self, inner);
}

// A wrapped frame by a plan that reads it at once: the outer keys, then (the instance lacking
// the hook's name) the keys of the engine's flat hook, in one dict. Invalid, with nothing run,
// when the instance's values or the outer keys ask for the general route.
nb::object wrapped_at_once(const Compiled& table, const Compiled::Plan& plan, nb::handle self) {
    PyObject** values = instance_values(self.ptr());
    if (!values)
        return {};
    const size_t n = table.keys.size();
    PyObject* outer[64];
    for (size_t i = 0; i < n; ++i) {
        const Py_ssize_t index = plan.index[i];
        if (index < 0 || !(outer[i] = values[index]))
            return {};
    }
    if (!surely_lacks_at(self.ptr(), table.hook.ptr(), plan.hook_place))
        return {};
    Written written;
    for (size_t i = 0; i < n; ++i)
        if (table.keys[i].when == When::Always || outer[i] != Py_None)
            written.add(i, Py_NewRef(outer[i]));
    const Compiled& own = *plan.hook_table;
    for (size_t i = 0; i < own.keys.size(); ++i) {
        const CompiledKey& key = own.keys[i];
        const Py_ssize_t index = values ? plan.hook_index[i] : -1;
        PyObject* v = index >= 0 ? values[index] : nullptr;
        if (v && key.plain) {
            if (key.when == When::Always || v != Py_None)
                written.add(n + i, Py_NewRef(v));
            continue;
        }
        if (PyObject* entry = nullptr; v && quiet_entry(key, v, entry)) {
            if (entry)
                written.add(n + i, Py_NewRef(entry));
            continue;
        }
        // A wire form or a lookup may run code that changes the class or the instance.
        nb::object read = v ? nb::borrow(v) : read_key(self, key);
        if (key.substitute.is_valid() && read.is_none()) {
            written.add(n + i, Py_NewRef(key.substitute.ptr()));
        } else if (!((key.when == When::NotNone && read.is_none()) ||
                     (key.when == When::Truthy && !truth(read)))) {
            nb::object wire = key.wire == Wire::AsStored && key.container == Container::None
                                  ? std::move(read)
                                  : wire_value(own, read, key);
            if (key.when != When::AnyNotNone || any_not_none(wire))
                written.add(n + i, wire.release().ptr());
        }
        values = holds(&plan, self) ? instance_values(self.ptr()) : nullptr;
    }
    nb::object inner;
    const Compiled::Model* model = model_of(table, own, plan, written.mask);
    if (model) {
        const auto count = static_cast<Py_ssize_t>(written.count);
        if (PyObject* out = dict_taking(model->dict.ptr(), written.values, count)) {
            written.count = 0;
            inner = nb::steal(out);
        } else if (PyErr_Occurred()) {
            throw_pending();
        }
    }
    if (!inner.is_valid()) {
        inner = checked(presized_dict(static_cast<Py_ssize_t>(written.count)));
        size_t k = 0;
        for (size_t bit = 0; bit < n + own.keys.size(); ++bit)
            if (written.mask & (uint64_t(1) << bit))
                checked_status(PyDict_SetItem(
                    inner.ptr(), (bit < n ? table.keys[bit] : own.keys[bit - n]).key.ptr(),
                    written.values[k++]));
    }
    return wrap_by_plan(plan, self, std::move(inner));
}

} // namespace

nb::object run_serializer(Call& c) {
    const Compiled& table = compiled_of(c);
    nb::handle self = c.self();
    switch (table.frame) {
    case Serializer::Frame::Flat: {
        if (table.before)
            table.before(c);
        if (!table.leading.is_valid() && !table.rest.is_valid()) {
            if (table.all_stored)
                if (nb::object out = plain_dict(table, self); out.is_valid())
                    return out;
            return joined_dict(Entries(table, self), nullptr);
        }
        Entries entries(table, self);
        nb::object out = checked(presized_dict(static_cast<Py_ssize_t>(entries.count() + 1)));
        if (table.leading.is_valid())
            checked_status(PyDict_SetItem(out.ptr(), table.leading.ptr(), c[1].ptr()));
        entries.write(out);
        if (table.rest.is_valid()) {
            nb::object rest = checked(get_attribute(self.ptr(), table.rest.ptr()));
            checked_status(PyDict_Merge(out.ptr(), rest.ptr(), 1));
        }
        return out;
    }
    case Serializer::Frame::OwnFirst: {
        nb::object out = Entries(table, self).dict();
        bool unbound = false;
        nb::object next = mro_next(self, owner_of(c), table.name, unbound);
        PyObject* args[1] = {self.ptr()};
        nb::object base = checked(unbound ? PyObject_Vectorcall(next.ptr(), args, 1, nullptr)
                                          : PyObject_CallNoArgs(next.ptr()));
        if (PyDict_Check(base.ptr()))
            checked_status(PyDict_Update(out.ptr(), base.ptr()));
        else
            call_method(out, names::update, {base});
        return out;
    }
    case Serializer::Frame::BaseFirst: {
        bool unbound = false;
        nb::object next = mro_next(self, owner_of(c), table.name, unbound);
        PyObject* args[1] = {self.ptr()};
        nb::object base = checked(unbound ? PyObject_Vectorcall(next.ptr(), args, 1, nullptr)
                                          : PyObject_CallNoArgs(next.ptr()));
        const bool exact = PyDict_CheckExact(base.ptr());
        nb::object out = exact && unbound && native_of(next, run_serializer) ? std::move(base)
                         : exact
                             ? checked(PyDict_Copy(base.ptr()))
                             : call(nb::handle(reinterpret_cast<PyObject*>(&PyDict_Type)), {base});
        Entries(table, self).write(out);
        return out;
    }
    case Serializer::Frame::Wrapped: {
        // The keys are read before the hook runs; the dict is made once both are known.
        const Compiled::Plan* plan = plan_for(table, self);
        if (plan && plan->at_once)
            if (nb::object out = wrapped_at_once(table, *plan, self); out.is_valid())
                return out;
        Entries entries(table, self, plan);
        nb::object method;
        bool unbound = true;
        const Compiled* own_table = nullptr;
        if (plan && holds(plan, self) && plan->hook && surely_lacks(self.ptr(), table.hook.ptr())) {
            // The class's method, as the generic lookup finds it when the instance lacks the name.
            method = nb::borrow(plan->hook);
            own_table = plan->hook_table;
        } else {
            PyObject* found = nullptr;
            unbound = lookup_method(self.ptr(), table.hook.ptr(), &found) != 0;
            method = checked(found);
            if (unbound)
                own_table = static_cast<const Compiled*>(native_of(method, run_serializer));
        }
        if (own_table && own_table->frame == Serializer::Frame::Flat && !own_table->before) {
            // The hook is the engine's own flat serialiser: its entries go straight in.
            Entries own(*own_table, self);
            nb::object inner = joined_dict(entries, &own);
            return wrap(self, inner);
        }
        PyObject* args[1] = {self.ptr()};
        nb::object own = checked(unbound ? PyObject_Vectorcall(method.ptr(), args, 1, nullptr)
                                         : PyObject_CallNoArgs(method.ptr()));
        const Py_ssize_t more = PyDict_Check(own.ptr()) ? PyDict_GET_SIZE(own.ptr()) : 0;
        nb::object inner = entries.dict(static_cast<size_t>(more));
        merge(inner, own, table.call_style_refusal);
        return wrap(self, inner);
    }
    }
    return {};
}

} // namespace tarnel::binding::record::engine

namespace tarnel::binding::record {

nb::object ObjectIds::operator()(nb::handle obj) const {
    return engine::id_of(table_, obj, slot_);
}

nb::object clock_stamped_header(Call& c, AttributeSite& date_flag, AttributeSite& time_flag,
                                std::span<Name> keys, std::span<AttributeSite> texts) {
    nb::handle self = c.self();
    nb::object instant = call_method(c.global(names::datetime), names::now);
    nb::object out = checked(presized_dict(static_cast<Py_ssize_t>(2 + keys.size())));
    nb::object date = truth(date_flag.get(self))
                          ? call_method(instant, names::strftime, {names::date_format})
                          : nb::borrow(names::no_date.ptr());
    checked_status(PyDict_SetItem(out.ptr(), names::date.ptr(), date.ptr()));
    nb::object time = truth(time_flag.get(self))
                          ? call_method(instant, names::strftime, {names::time_format})
                          : nb::borrow(names::no_time.ptr());
    checked_status(PyDict_SetItem(out.ptr(), names::time.ptr(), time.ptr()));
    for (size_t i = 0; i < keys.size(); ++i)
        checked_status(PyDict_SetItem(out.ptr(), keys[i].ptr(), texts[i].get(self).ptr()));
    return out;
}

} // namespace tarnel::binding::record
