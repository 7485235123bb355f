// The record-class engine. Tables are compiled once, when the class is made, into the data of
// the functions that run them: interned names, parameter indices and constant objects.
#include "binding/record.h"

#include "binding/call.h"
#include "binding/cpython/internals.h"
#include "binding/function_object.h"
#include "binding/services.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnel::binding::record {

namespace {

nb::object intern(const char* text) {
    PyObject* s = PyUnicode_InternFromString(text);
    return checked(s);
}

// "A.B.C" as interned names.
std::vector<nb::object> split_path(std::string_view dotted) {
    std::vector<nb::object> names;
    for (size_t start = 0; start <= dotted.size();) {
        const size_t end = std::min(dotted.find('.', start), dotted.size());
        names.push_back(intern(std::string(dotted.substr(start, end - start)).c_str()));
        start = end + 1;
    }
    return names;
}

// The same as a tuple.
nb::object path_names(std::string_view dotted) {
    nb::list names;
    for (nb::object& n : split_path(dotted))
        names.append(n);
    return nb::tuple(names);
}

// Compiled tables -------------------------------------------------------------------------

struct CompiledSource {
    Source::Kind kind = Source::Kind::Param;
    size_t param = 0;
    nb::object constant;
    Impl hook = nullptr;
    // Path: the interned names; a module-rooted path remembers (root, value) in a slot of the
    // function's data list, which the GC traverses; a self path remembers (class of self, value,
    // the classes passed through) there, with the classes' version tags here.
    std::vector<nb::object> path;
    bool through_self = false;
    size_t slot = 0;
    // Choice: the two paths, chosen by the parameter `param`.
    std::vector<CompiledSource> choices;
    bool by_truth = false;
    mutable std::vector<unsigned int> versions;
};

struct CompiledStep {
    Step::Kind kind;
    nb::object attribute;
    CompiledSource source;
    Transform transform = Transform::AsGiven;
    // Base: positional sources, then keyword sources named by `keywords`.
    std::vector<CompiledSource> positional;
    std::vector<CompiledSource> by_keyword;
    nb::object keywords; // tuple of interned names, or invalid
    Refuse refuse = Refuse::None;
    record::Rule rule = record::Rule::RequiredWhen;
    std::vector<size_t> params;
    std::vector<nb::object> members; // names of the source's attributes
    CompiledSource other;            // Rule: the second operand, when has_other
    bool has_other = false;
    nb::object exception;
    std::string prefix;
    bool show_value = false;
    std::string suffix;
    Impl hook = nullptr;
    // Base: the MRO's next __init__ last found for a type, valid while the type's version tag
    // is the same (a change to any class dict on its MRO gives it a new tag).
    struct {
        PyTypeObject* type = nullptr;
        unsigned int version = 0;
        PyObject* init = nullptr; // borrowed from the class dict that holds it
    } mutable next;
    mutable AttributeSlot slot; // Store: the attribute's place in the instances
    bool plain_store = false;   // Store: a parameter's value as given
};

struct CompiledKey {
    nb::object key;
    nb::object source;               // invalid: `sources`
    std::vector<nb::object> sources; // several attributes, read as a tuple
    Wire wire;
    Container container;
    When when;
    mutable AttributeSlot slot; // `source`'s place in the instances
    // The places of the id attribute and of `_value_` in the key's items, kept per key since a
    // key's items are mostly of one class.
    mutable AttributeSlot id_slot, value_slot;
    // The stored value itself, always or when not None: read without running any code.
    bool plain = false;
};

// What an engine function reads from its data: the compiled table. The owner class (for the
// MRO's next method) sits beside it in the function's data list, which the GC traverses.
struct Compiled {
    std::vector<CompiledStep> steps;
    Serializer::Frame frame = Serializer::Frame::Flat;
    std::vector<CompiledKey> keys;
    nb::object name;       // the function's own name, for the MRO's next method
    nb::object hook;       // Wrapped: the merged method
    nb::object enum_value; // enum.Enum's `value` descriptor, for the enumeration fast path
    bool call_style_refusal = false;
    bool all_plain = false; // every key a stored value, written always or when not None
    // Id: the `object_id` property last found to be the engine's stored property, and the
    // attribute it reads.
    mutable nb::object id_property, id_attribute;
    // Where the keys' attributes sit in the instances of one class version, and, for a wrapped
    // frame, the hook the class gives (borrowed from a class dict on its MRO, which a new
    // version tag would have changed) with the engine table it runs, if any. A base's serialiser
    // serves every subclass: plans are kept by the class's address, one per place.
    struct Plan {
        PyTypeObject* type = nullptr;
        unsigned int version = 0;
        std::vector<Py_ssize_t> index; // per key: the place in the instance values, or -1
        PyObject* hook = nullptr;      // a method descriptor, or null: looked up per call
        const Compiled* hook_table = nullptr;
        // A wrapped frame whose keys are all plain and whose hook is the engine's own flat
        // serialiser: both tables read in one pass, by the places of the hook's keys and of the
        // hook's name in the instances.
        bool at_once = false;
        std::vector<Py_ssize_t> hook_index;
        KeyPlace hook_place;
        mutable size_t last_model = 0; // the model last used, in the hook table's models
        // {type name: None}, the model of the outer dict, and the name it was made for.
        mutable nb::object name_model;
        mutable PyObject* name = nullptr;
    };
    static constexpr size_t plan_places = 64;
    mutable std::unique_ptr<Plan[]> plans;
    // Where a constructor's stores go in the instances of one class version: per step, the
    // place in the instance values (-1 for a step that stores nothing).
    struct StorePlan {
        PyTypeObject* type = nullptr;
        unsigned int version = 0;
        std::vector<Py_ssize_t> index;
    };
    bool stores = false; // any step a store
    // A base's constructor serves every subclass, which a model builds interleaved: plans are
    // kept by the class's address, one per place.
    mutable std::unique_ptr<StorePlan[]> store_plans;
    // Dicts of the keys this table writes last, after those of `outer` (null: none), for each
    // set of written keys met so far: the models new wire dicts are copied from.
    struct Model {
        const Compiled* outer;
        uint64_t mask;
        nb::object dict;
    };
    mutable std::vector<Model> models;
};

constexpr const char* capsule_name = "tarnel.record";

// The data list: the capsule, the owner class, then one slot per path.
nb::object make_data(std::unique_ptr<Compiled> compiled, size_t path_slots = 0) {
    nb::object capsule = checked(PyCapsule_New(compiled.get(), capsule_name, [](PyObject* c) {
        delete static_cast<Compiled*>(PyCapsule_GetPointer(c, capsule_name));
    }));
    compiled.release();
    nb::object data = checked(PyList_New(static_cast<Py_ssize_t>(2 + path_slots)));
    PyList_SET_ITEM(data.ptr(), 0, capsule.release().ptr());
    for (size_t i = 1; i < 2 + path_slots; ++i)
        PyList_SET_ITEM(data.ptr(), static_cast<Py_ssize_t>(i), Py_NewRef(Py_None));
    return data;
}

const Compiled& compiled_of(Call& c) {
    return *static_cast<const Compiled*>(c.native());
}

nb::handle owner_of(Call& c) {
    return PyList_GET_ITEM(c.data().ptr(), 1);
}

// Runs the table's steps ----------------------------------------------------------------------

bool same_version(PyTypeObject* type, unsigned int version) {
    return version != 0 && type_tag(type) == version;
}

// A remembered self path holds while self's class and every class passed through (and its
// metaclass) keep their versions, and the instance has no attribute of the first name.
PyObject* kept_self_path(nb::handle self, const CompiledSource& s, PyObject* kept) {
    if (s.path.size() < 2 || !PyTuple_Check(kept) ||
        PyTuple_GET_ITEM(kept, 0) != type_of(self).ptr() ||
        !same_version(Py_TYPE(self.ptr()), s.versions[0]) ||
        !surely_lacks(self.ptr(), s.path[1].ptr()))
        return nullptr;
    for (Py_ssize_t i = 2; i < PyTuple_GET_SIZE(kept); ++i) {
        auto* type = reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(kept, i));
        const size_t k = 2 * static_cast<size_t>(i - 1);
        if (!same_version(type, s.versions[k - 1]) || !same_version(Py_TYPE(type), s.versions[k]))
            return nullptr;
    }
    return PyTuple_GET_ITEM(kept, 1);
}

// Remembers a self path whose value the classes alone give: a plain attribute of self's class
// (generic lookup, nothing of the instance's own), then plain attributes of classes whose
// metaclass looks them up as type does.
void keep_self_path(Call& c, const CompiledSource& s, nb::handle value) {
    static Name getattribute{"__getattribute__"};
    PyTypeObject* type = Py_TYPE(c.self().ptr());
    if (s.path.size() < 2 || type->tp_getattro != PyObject_GenericGetAttr ||
        !surely_lacks(c.self().ptr(), s.path[1].ptr()))
        return;
    PyObject* v = type_lookup(type, s.path[1].ptr());
    const unsigned int tag = assign_type_tag(type);
    if (!v || Py_TYPE(v)->tp_descr_get || !tag)
        return;
    std::vector<unsigned int> versions{tag};
    nb::object kept = checked(PyTuple_New(static_cast<Py_ssize_t>(s.path.size())));
    PyTuple_SET_ITEM(kept.ptr(), 0, Py_NewRef(type));
    PyObject* type_getattribute = type_lookup(&PyType_Type, getattribute.ptr());
    for (size_t i = 2; i < s.path.size(); ++i) {
        if (!PyType_Check(v))
            return;
        auto* owner = reinterpret_cast<PyTypeObject*>(v);
        PyTypeObject* meta = Py_TYPE(v);
        if (type_lookup(meta, getattribute.ptr()) != type_getattribute ||
            type_lookup(meta, s.path[i].ptr()))
            return;
        PyObject* next = type_lookup(owner, s.path[i].ptr());
        const unsigned int owner_tag = assign_type_tag(owner), meta_tag = assign_type_tag(meta);
        if (!next || Py_TYPE(next)->tp_descr_get || !owner_tag || !meta_tag)
            return;
        versions.push_back(owner_tag);
        versions.push_back(meta_tag);
        PyTuple_SET_ITEM(kept.ptr(), static_cast<Py_ssize_t>(i), Py_NewRef(v));
        v = next;
    }
    if (v != value.ptr())
        return;
    PyTuple_SET_ITEM(kept.ptr(), 1, Py_NewRef(v));
    s.versions = std::move(versions);
    checked_status(
        PyList_SetItem(c.data().ptr(), static_cast<Py_ssize_t>(s.slot), kept.release().ptr()));
}

nb::object resolve(Call& c, const CompiledSource& s) {
    nb::handle root;
    PyObject* data = c.data().ptr();
    if (s.through_self) {
        root = c.self();
        PyObject* kept = PyList_GET_ITEM(data, static_cast<Py_ssize_t>(s.slot));
        if (PyObject* v = kept_self_path(root, s, kept))
            return nb::borrow(v);
    } else {
        root = c.find_global(s.path[0]);
        if (!root.is_valid()) {
            PyErr_Format(PyExc_NameError, "name '%U' is not defined", s.path[0].ptr());
            throw_pending();
        }
        PyObject* kept = PyList_GET_ITEM(data, static_cast<Py_ssize_t>(s.slot));
        if (PyTuple_Check(kept) && PyTuple_GET_ITEM(kept, 0) == root.ptr())
            return nb::borrow(PyTuple_GET_ITEM(kept, 1));
    }
    nb::object v = nb::borrow(root);
    for (size_t i = 1; i < s.path.size(); ++i)
        v = checked(PyObject_GetAttr(v.ptr(), s.path[i].ptr()));
    if (s.through_self) {
        keep_self_path(c, s, v);
    } else {
        PyObject* pair = checked(PyTuple_Pack(2, root.ptr(), v.ptr())).release().ptr();
        checked_status(PyList_SetItem(data, static_cast<Py_ssize_t>(s.slot), pair));
    }
    return v;
}

nb::object value(Call& c, const CompiledSource& s) {
    switch (s.kind) {
    case Source::Kind::Param:
        return nb::borrow(c[s.param]);
    case Source::Kind::Constant:
        return s.constant;
    case Source::Kind::NewList:
        return checked(PyList_New(0));
    case Source::Kind::Hook:
        return s.hook(c);
    case Source::Kind::Path:
        return resolve(c, s);
    case Source::Kind::Choice: {
        nb::handle v = c[s.param];
        return resolve(c, s.choices[(s.by_truth ? truth(v) : !v.is_none()) ? 0 : 1]);
    }
    }
    return {};
}

// The attribute `name` of the class after `owner` in the MRO of type(self), as super() finds
// it, unbound; `bind` tells whether it is a method descriptor to be called with self first.
nb::object mro_next(nb::handle self, nb::handle owner, nb::handle name, bool& unbound) {
    PyTypeObject* type = Py_TYPE(self.ptr());
    PyObject* mro = type->tp_mro;
    const Py_ssize_t n = mro ? PyTuple_GET_SIZE(mro) : 0;
    Py_ssize_t i = 0;
    while (i < n && PyTuple_GET_ITEM(mro, i) != owner.ptr())
        ++i;
    if (i == n)
        raise(nb::handle(PyExc_TypeError),
              "super(type, obj): obj must be an instance or subtype of type");
    for (++i; i < n; ++i) {
        PyObject* dict = reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(mro, i))->tp_dict;
        PyObject* found = PyDict_GetItemWithError(dict, name.ptr());
        if (!found) {
            if (PyErr_Occurred())
                throw_pending();
            continue;
        }
        if (PyType_HasFeature(Py_TYPE(found), Py_TPFLAGS_METHOD_DESCRIPTOR)) {
            unbound = true;
            return nb::borrow(found);
        }
        unbound = false;
        descrgetfunc get = Py_TYPE(found)->tp_descr_get;
        if (!get)
            return nb::borrow(found);
        return checked(get(found, self.ptr(), reinterpret_cast<PyObject*>(type)));
    }
    PyErr_Format(PyExc_AttributeError, "'super' object has no attribute '%U'", name.ptr());
    throw_pending();
}

// The MRO's next __init__ for type(self), and whether it takes self as its first argument.
nb::object next_init(Call& c, const CompiledStep& step, bool& unbound) {
    static Name init{"__init__"};
    PyTypeObject* type = Py_TYPE(c.self().ptr());
    if (step.next.type == type && same_version(type, step.next.version)) {
        unbound = true;
        return nb::borrow(step.next.init);
    }
    nb::object found = mro_next(c.self(), owner_of(c), init.ptr(), unbound);
    if (unbound)
        if (const unsigned int tag = assign_type_tag(type))
            step.next = {type, tag, found.ptr()};
    return found;
}

nb::object run_init(Call& c);

void call_base(Call& c, const CompiledStep& step) {
    bool unbound = false;
    nb::object next = next_init(c, step, unbound);
    const size_t n = step.positional.size() + step.by_keyword.size();
    nb::object small_held[8];
    PyObject* small_stack[9];
    std::unique_ptr<nb::object[]> large_held;
    std::unique_ptr<PyObject*[]> large_stack;
    nb::object* held = small_held;
    PyObject** stack = small_stack;
    if (n > std::size(small_held)) {
        large_held = std::make_unique<nb::object[]>(n);
        large_stack = std::make_unique<PyObject*[]>(n + 1);
        held = large_held.get();
        stack = large_stack.get();
    }
    size_t k = 0;
    if (unbound)
        stack[k++] = c.self().ptr();
    size_t i = 0;
    for (const auto* sources : {&step.positional, &step.by_keyword})
        for (const CompiledSource& s : *sources) {
            held[i] = value(c, s);
            stack[k++] = held[i++].ptr();
        }
    const size_t npos = k - step.by_keyword.size();
    // An engine constructor (the common base) is run without the call protocol's dispatch.
    nb::object r = checked(
        unbound && !step.keywords.is_valid() && runs(next, run_init)
            ? call_by_position(next.ptr(), stack, npos)
            : PyObject_Vectorcall(next.ptr(), stack, npos,
                                  step.keywords.is_valid() ? step.keywords.ptr() : nullptr));
    if (!r.is_none())
        raise_format(PyExc_TypeError, "__init__() should return None, not '%.200s'",
                     Py_TYPE(r.ptr())->tp_name);
}

bool refused(Refuse refuse, nb::handle v) {
    switch (refuse) {
    case Refuse::None:
        return v.is_none();
    case Refuse::Empty:
        return length(v) == 0;
    case Refuse::Negative: {
        nb::object zero = checked(PyLong_FromLong(0));
        return compare(v, zero, Py_LT);
    }
    case Refuse::Repeated: {
        const Py_ssize_t n = length(v); // measured first, as len(v) != len(set(v)) does
        return n != length(checked(PySet_New(v.ptr())));
    }
    }
    return false;
}

// Raises the step's exception with its message, showing `shown` where the row asks for it.
[[noreturn]] void refuse_with(Call& c, const CompiledStep& step, nb::handle shown) {
    nb::handle type = c.find_global(step.exception);
    if (!type.is_valid()) {
        PyErr_Format(PyExc_NameError, "name '%U' is not defined", step.exception.ptr());
        throw_pending();
    }
    std::string message = step.prefix;
    if (step.show_value)
        message += to_string(shown) + step.suffix;
    raise(type, message);
}

void run_check(Call& c, const CompiledStep& step) {
    for (size_t index : step.params)
        if (refused(step.refuse, c[index]))
            refuse_with(c, step, c[index]);
}

// The nodes of an (plane, number) edge's plane, when `edge` is a tuple.
void check_edge(Call& c, const CompiledStep& step, nb::handle edge, bool skip_without_corners) {
    static Name corner_nodes{"corner_nodes"};
    if (!PyTuple_Check(edge.ptr()))
        return;
    nb::object plane = item(edge, 0), number = item(edge, 1);
    const Py_ssize_t n = length(getattr(plane, corner_nodes));
    if (skip_without_corners && n == 0)
        return;
    nb::object count = checked(PyLong_FromSsize_t(n)), zero = checked(PyLong_FromLong(0));
    if (!(compare(zero, number, Py_LT) && compare(number, count, Py_LE)))
        refuse_with(c, step, count);
}

void check_nodes_of_plane(Call& c, const CompiledStep& step) {
    static Name corner_nodes{"corner_nodes"}, internal_nodes{"internal_nodes"};
    nb::handle plane = c[step.params[0]];
    nb::object nodes = add(getattr(plane, corner_nodes), getattr(plane, internal_nodes));
    for (size_t i = 1; i < step.params.size(); ++i)
        if (!contains(nodes, c[step.params[i]]))
            refuse_with(c, step, checked(PyLong_FromSize_t(i)));
}

// Whether `v` equals the source or, with members, one of the source's members.
bool matches(Call& c, const CompiledStep& step, nb::handle v) {
    nb::object source = value(c, step.source);
    if (step.members.empty())
        return eq(v, source);
    for (const nb::object& member : step.members)
        if (eq(v, checked(PyObject_GetAttr(source.ptr(), member.ptr()))))
            return true;
    return false;
}

void run_rule(Call& c, const CompiledStep& step) {
    nb::handle first = c[step.params[0]];
    switch (step.rule) {
    case Rule::RequiredWhen: {
        nb::object stand_in =
            step.has_other && first.is_none() ? value(c, step.other) : nb::borrow(first);
        if (matches(c, step, stand_in) && c[step.params[1]].is_none())
            refuse_with(c, step, first);
        return;
    }
    case Rule::MemberWhenSet:
        if (!first.is_none() && !matches(c, step, first))
            refuse_with(c, step, first);
        return;
    case Rule::EdgeNumber:
    case Rule::EdgeNumberWithCorners:
        check_edge(c, step, first, step.rule == Rule::EdgeNumberWithCorners);
        return;
    case Rule::PositionsWhenAbsolute:
        if (eq(first, value(c, step.source)) &&
            (c[step.params[1]].is_none() || c[step.params[2]].is_none()))
            refuse_with(c, step, first);
        return;
    case Rule::NodeOfPlane:
        check_nodes_of_plane(c, step);
        return;
    case Rule::AtLeastWhenSet:
        if (!first.is_none() && compare(first, value(c, step.source), Py_LT))
            refuse_with(c, step, first);
        return;
    case Rule::RequiredWhenAbove:
        if (!first.is_none() && compare(first, value(c, step.source), Py_GT) &&
            c[step.params[1]].is_none())
            refuse_with(c, step, first);
        return;
    case Rule::InWhenTruthy:
        if (truth(first) && !contains(value(c, step.source), first))
            refuse_with(c, step, first);
        return;
    case Rule::FewerThan: {
        nb::object n = checked(PyLong_FromSsize_t(first.is_none() ? 0 : length(first)));
        if (compare(n, value(c, step.source), Py_LT))
            refuse_with(c, step, first);
        return;
    }
    case Rule::EqualWhen:
        if (eq(first, value(c, step.source)) && !eq(c[step.params[1]], value(c, step.other)))
            refuse_with(c, step, first);
        return;
    case Rule::AllFalse:
        for (size_t index : step.params)
            if (truth(c[index]))
                return;
        refuse_with(c, step, first);
    }
}

nb::object transformed(nb::object v, Transform transform) {
    switch (transform) {
    case Transform::AsGiven:
        return v;
    case Transform::Float:
        return PyFloat_CheckExact(v.ptr()) ? v : make_float(to_double(v));
    case Transform::ListOrNew:
        return v.is_none() ? checked(PyList_New(0)) : v;
    case Transform::ListOrNewWhenEmpty:
        return v.is_none() || !truth(v) ? checked(PyList_New(0)) : v;
    case Transform::Packed:
        break; // made by the step from its parameters
    }
    return v;
}

nb::object packed(Call& c, const CompiledStep& step) {
    nb::object out = checked(PyList_New(static_cast<Py_ssize_t>(step.params.size())));
    for (size_t i = 0; i < step.params.size(); ++i)
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), Py_NewRef(c[step.params[i]].ptr()));
    return out;
}

void store(nb::handle self, const CompiledStep& step, nb::handle v) {
    if (!direct_set(self.ptr(), step.attribute.ptr(), v.ptr(), step.slot))
        setattr_interned(self, step.attribute, v);
}

// The place of a class's plan among the table's places (made when first needed).
template <class P> P& place_of(std::unique_ptr<P[]>& places, PyTypeObject* type) {
    static_assert(Compiled::plan_places == 64, "six bits of the address hash");
    if (!places)
        places = std::make_unique<P[]>(Compiled::plan_places);
    const auto address = reinterpret_cast<uintptr_t>(type);
    return places[(address * 0x9E3779B97F4A7C15u) >> 58];
}

// The store plan of the class of `self`, made when first met with this class version once
// every stored name has its place; null while the generic stores must run.
const Compiled::StorePlan* store_plan_for(const Compiled& table, nb::handle self) {
    PyTypeObject* type = Py_TYPE(self.ptr());
    if (!table.stores)
        return nullptr;
    Compiled::StorePlan& p = place_of(table.store_plans, type);
    if (p.type == type && same_version(type, p.version))
        return &p;
    if (type->tp_setattro != PyObject_GenericSetAttr)
        return nullptr;
    p.type = nullptr;
    p.index.assign(table.steps.size(), -1);
    for (size_t k = 0; k < table.steps.size(); ++k) {
        const CompiledStep& step = table.steps[k];
        AttributeSlot slot;
        if (step.kind != Step::Kind::Store)
            continue;
        if (!find_slot(type, step.attribute.ptr(), true, slot))
            return nullptr;
        p.index[k] = slot.index;
    }
    const unsigned int tag = assign_type_tag(type);
    if (!tag)
        return nullptr;
    p.type = type;
    p.version = tag;
    return &p;
}

nb::object run_init(Call& c) {
    nb::handle self = c.self();
    const Compiled& table = compiled_of(c);
    // Stores go straight into the instance's values while the plan of its class version holds.
    // It is looked at again after any step that may run code or allocate (a collection may run a
    // finaliser that changes the class or the instance).
    const Compiled::StorePlan* plan = store_plan_for(table, self);
    PyObject** values = plan ? instance_values(self.ptr()) : nullptr;
    auto look_again = [&] {
        values =
            plan && plan->type == Py_TYPE(self.ptr()) && same_version(plan->type, plan->version)
                ? instance_values(self.ptr())
                : nullptr;
    };
    auto put = [&](size_t k, const CompiledStep& step, nb::handle v) {
        if (!values)
            return store(self, step, v);
        if (PyObject* old = put_value(values, plan->index[k], v.ptr())) {
            Py_DECREF(old);
            look_again();
        }
    };
    for (size_t k = 0; k < table.steps.size(); ++k) {
        const CompiledStep& step = table.steps[k];
        if (step.plain_store) {
            put(k, step, c[step.source.param]); // the common row
            continue;
        }
        switch (step.kind) {
        case Step::Kind::Base:
            call_base(c, step);
            break;
        case Step::Kind::Check:
            run_check(c, step);
            break;
        case Step::Kind::Store: {
            nb::object v = step.transform == Transform::Packed
                               ? packed(c, step)
                               : transformed(value(c, step.source), step.transform);
            look_again();
            put(k, step, v);
            break;
        }
        case Step::Kind::Hook:
            step.hook(c);
            break;
        case Step::Kind::Rule:
            run_rule(c, step);
            break;
        }
        look_again();
    }
    return nb::none();
}

// Properties ---------------------------------------------------------------------------------

nb::object stored_get(Call& c) {
    return checked(PyObject_GetAttr(c.self().ptr(), c.data().ptr()));
}

nb::object constant_get(Call& c) {
    return nb::borrow(c.data());
}

nb::object list_get(Call& c) {
    nb::object v = checked(PyObject_GetAttr(c.self().ptr(), c.data().ptr()));
    return PyList_CheckExact(v.ptr())
               ? checked(PyList_GetSlice(v.ptr(), 0, PyList_GET_SIZE(v.ptr())))
               : to_list(v);
}

nb::object list_or_empty_get(Call& c) {
    nb::object v = checked(PyObject_GetAttr(c.self().ptr(), c.data().ptr()));
    if (v.is_none())
        return checked(PyList_New(0));
    return PyList_CheckExact(v.ptr())
               ? checked(PyList_GetSlice(v.ptr(), 0, PyList_GET_SIZE(v.ptr())))
               : to_list(v);
}

// A path's names followed from self ("self" first) or from a module name, looked up now.
nb::object follow(Call& c, PyObject* names) {
    PyObject* root = PyTuple_GET_ITEM(names, 0);
    nb::object v;
    if (PyUnicode_CompareWithASCIIString(root, "self") == 0) {
        v = nb::borrow(c.self());
    } else {
        nb::handle found = c.find_global(nb::handle(root));
        if (!found.is_valid()) {
            PyErr_Format(PyExc_NameError, "name '%U' is not defined", root);
            throw_pending();
        }
        v = nb::borrow(found);
    }
    for (Py_ssize_t i = 1; i < PyTuple_GET_SIZE(names); ++i)
        v = checked(PyObject_GetAttr(v.ptr(), PyTuple_GET_ITEM(names, i)));
    return v;
}

// data: (attribute, path for None, path otherwise or None)
nb::object none_or_get(Call& c) {
    PyObject* data = c.data().ptr();
    nb::object v = checked(PyObject_GetAttr(c.self().ptr(), PyTuple_GET_ITEM(data, 0)));
    if (v.is_none())
        return follow(c, PyTuple_GET_ITEM(data, 1));
    PyObject* otherwise = PyTuple_GET_ITEM(data, 2);
    return otherwise == Py_None ? v : follow(c, otherwise);
}

nb::object dict_get(Call& c) {
    nb::object v = checked(PyObject_GetAttr(c.self().ptr(), c.data().ptr()));
    return PyDict_CheckExact(v.ptr())
               ? checked(PyDict_Copy(v.ptr()))
               : checked(PyObject_CallOneArg(reinterpret_cast<PyObject*>(&PyDict_Type), v.ptr()));
}

// data: the attribute, or (attributes, fallback path or None)
nb::object tuple_get(Call& c) {
    PyObject* data = c.data().ptr();
    if (!PyTuple_Check(data))
        return to_tuple(checked(PyObject_GetAttr(c.self().ptr(), data)));
    PyObject* names = PyTuple_GET_ITEM(data, 0);
    PyObject* fallback = PyTuple_GET_ITEM(data, 1);
    const Py_ssize_t n = PyTuple_GET_SIZE(names);
    nb::object out = checked(PyTuple_New(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::object v = checked(PyObject_GetAttr(c.self().ptr(), PyTuple_GET_ITEM(names, i)));
        if (fallback != Py_None && !truth(v)) {
            v = nb::borrow(c.self());
            for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(fallback); ++k)
                v = checked(PyObject_GetAttr(v.ptr(), PyTuple_GET_ITEM(fallback, k)));
        }
        PyTuple_SET_ITEM(out.ptr(), i, v.release().ptr());
    }
    return out;
}

nb::object edge_plane_get(Call& c) {
    static Name plane{"plane"};
    nb::object edge = checked(PyObject_GetAttr(c.self().ptr(), c.data().ptr()));
    return PyTuple_Check(edge.ptr()) ? item(edge, 0) : getattr(edge, plane);
}

// data: the path's names
nb::object path_get(Call& c) {
    nb::object v = nb::borrow(c.self());
    PyObject* names = c.data().ptr();
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names); ++i)
        v = checked(PyObject_GetAttr(v.ptr(), PyTuple_GET_ITEM(names, i)));
    return v;
}

// data: (attribute, fallback)
nb::object or_get(Call& c) {
    PyObject* data = c.data().ptr();
    nb::object v = checked(PyObject_GetAttr(c.self().ptr(), PyTuple_GET_ITEM(data, 0)));
    return truth(v) ? v : nb::borrow(PyTuple_GET_ITEM(data, 1));
}

// Serialisers --------------------------------------------------------------------------------

// obj.<name>, read straight from the instance where the slot's guard allows.
nb::object read_attr(nb::handle obj, nb::handle name, AttributeSlot& slot) {
    if (PyObject* v = direct_get(obj.ptr(), name.ptr(), slot))
        return nb::borrow(v);
    return checked(PyObject_GetAttr(obj.ptr(), name.ptr()));
}

// v.object_id; an object whose class keeps the engine's stored `object_id` property gives the
// attribute that property reads, without calling it.
nb::object id_of(const Compiled& table, nb::handle v, AttributeSlot& slot) {
    static Name object_id{"object_id"}, fget{"fget"};
    // The slot is found only for a class whose `object_id` is the engine's stored property, and
    // holds while the class keeps that version: the property and the attribute it reads stand.
    if (slot.type == Py_TYPE(v.ptr()) && same_version(slot.type, slot.version))
        if (PyObject* held = held_value(v.ptr(), slot))
            return nb::borrow(held);
    PyObject* found = type_lookup(Py_TYPE(v.ptr()), object_id.ptr());
    if (found && found == table.id_property.ptr())
        return read_attr(v, table.id_attribute, slot);
    if (found && Py_IS_TYPE(found, &PyProperty_Type)) {
        nb::object getter = checked(PyObject_GetAttr(found, fget.ptr()));
        if (runs(getter, stored_get)) {
            auto* fn = reinterpret_cast<FunctionObject*>(getter.ptr());
            if (fn->sig->result_check == Check::None) {
                table.id_property = nb::borrow(found);
                table.id_attribute = nb::borrow(fn->data);
                return read_attr(v, table.id_attribute, slot);
            }
        }
    }
    return getattr(v, object_id);
}

nb::object wire_item(const Compiled& table, nb::handle v, const CompiledKey& key) {
    const Wire wire = key.wire;
    if (wire == Wire::AsStored)
        return nb::borrow(v);
    if (wire == Wire::Id)
        return id_of(table, v, key.id_slot);
    if (wire == Wire::Edge) {
        if (!PyTuple_Check(v.ptr()))
            return id_of(table, v, key.id_slot);
        return nb::make_tuple(id_of(table, item(v, 0), key.id_slot), item(v, 1));
    }
    if (wire == Wire::IdFactors) {
        static Name items_name{"items"};
        nb::object pairs = checked(PyList_New(0));
        nb::object it = iterate(call_method(v, items_name));
        for (nb::object entry = next_item(it); entry.is_valid(); entry = next_item(it)) {
            nb::object pair[2];
            unpack(entry, pair, 2);
            nb::object out = nb::make_tuple(id_of(table, pair[0], key.id_slot), pair[1]);
            checked_status(PyList_Append(pairs.ptr(), out.ptr()));
        }
        return pairs;
    }
    if (wire == Wire::ValueOrNull && v.is_none())
        return nb::none();
    static Name value_name{"value"}, stored_value{"_value_"};
    // A member whose `value` is Enum's own gives the `_value_` it keeps. The key's place of
    // `_value_` is found only once that held for the member's class, so while the class keeps
    // that version, the place stands for the test too.
    const AttributeSlot& slot = key.value_slot;
    if (slot.type == Py_TYPE(v.ptr()) && same_version(slot.type, slot.version))
        if (PyObject* held = held_value(v.ptr(), slot))
            return nb::borrow(held);
    PyObject* descriptor = type_lookup(Py_TYPE(v.ptr()), value_name.ptr());
    if (descriptor && descriptor == table.enum_value.ptr())
        return read_attr(v, stored_value.ptr(), key.value_slot);
    return getattr(v, value_name);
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

nb::object run_serializer(Call& c);

// The table's plan for the class of `self`, made when first met with this class version; null
// when the class does not look attributes up generically (then every read is a lookup).
const Compiled::Plan* plan_for(const Compiled& table, nb::handle self) {
    PyTypeObject* type = Py_TYPE(self.ptr());
    Compiled::Plan& p = place_of(table.plans, type);
    if (p.type == type && same_version(type, p.version))
        return &p;
    if (type->tp_getattro != PyObject_GenericGetAttr)
        return nullptr;
    p.type = nullptr;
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
    if (own && own->frame == Serializer::Frame::Flat && table.all_plain &&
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
    const unsigned int tag = assign_type_tag(type);
    if (!tag)
        return nullptr;
    p.version = tag;
    p.type = type;
    return &p;
}

// Whether `plan` is still the one of self's class.
bool holds(const Compiled::Plan* plan, nb::handle self) {
    return plan->type == Py_TYPE(self.ptr()) && same_version(plan->type, plan->version);
}

// The value of key i held in self's values, by a plan that holds (borrowed); null when the
// generic lookup must decide.
PyObject* planned(const Compiled::Plan* plan, nb::handle self, size_t i) {
    const Py_ssize_t index = plan->index[i];
    PyObject** values = index >= 0 ? instance_values(self.ptr()) : nullptr;
    return values ? values[index] : nullptr;
}

// The value a key reads from self: its attribute, or a tuple of its attributes.
nb::object read_key(nb::handle self, const CompiledKey& key) {
    if (key.source.is_valid())
        return read_attr(self, key.source, key.slot);
    nb::object out = checked(PyTuple_New(static_cast<Py_ssize_t>(key.sources.size())));
    for (size_t i = 0; i < key.sources.size(); ++i)
        PyTuple_SET_ITEM(
            out.ptr(), static_cast<Py_ssize_t>(i),
            checked(PyObject_GetAttr(self.ptr(), key.sources[i].ptr())).release().ptr());
    return out;
}

bool any_not_none(nb::handle items) {
    nb::object it = iterate(items);
    for (nb::object v = next_item(it); v.is_valid(); v = next_item(it))
        if (!v.is_none())
            return true;
    return false;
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
            take(i, v ? nb::borrow(v) : read_key(self, key));
            values = plan && holds(plan, self) ? instance_values(self.ptr()) : nullptr;
        }
    }

    // Entry i from the value read for its key, when its key is written.
    void take(size_t i, nb::object v) {
        const CompiledKey& key = table_.keys[i];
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

// A new dict of the entries of `first`, then those of `second` when given, copied from a model
// dict of the same keys where one can be kept, else built key by key.
nb::object joined_dict(const Entries& first, const Entries* second) {
    constexpr size_t max_models = 8;
    const Entries* parts[2] = {&first, second};
    const size_t n = first.size() + (second ? second->size() : 0);
    const size_t count = first.count() + (second ? second->count() : 0);
    const Compiled& holder = second ? second->table() : first.table();
    const Compiled* outer = second ? &first.table() : nullptr;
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
        const Compiled::Model* model = nullptr;
        for (const Compiled::Model& m : holder.models)
            if (m.outer == outer && m.mask == mask)
                model = &m;
        if (!model && holder.models.size() < max_models) {
            nb::object dict = checked(PyDict_New());
            for (const Entries* part : parts)
                for (size_t i = 0; part && i < part->size(); ++i)
                    if (part->value(i))
                        checked_status(
                            PyDict_SetItem(dict.ptr(), part->table().keys[i].key.ptr(), Py_None));
            holder.models.push_back({outer, mask, std::move(dict)});
            model = &holder.models.back();
        }
        if (model) {
            PyObject* out = dict_like(model->dict.ptr(), values, static_cast<Py_ssize_t>(count));
            if (out)
                return nb::steal(out);
            if (PyErr_Occurred())
                throw_pending();
        }
    }
    nb::object out = checked(presized_dict(static_cast<Py_ssize_t>(count)));
    first.write(out);
    if (second)
        second->write(out);
    return out;
}

// dict(target).update(mapping) for a mapping; anything else is refused as `{**x}` refuses it.
void merge(nb::handle target, nb::handle mapping, bool call_style) {
    static Name keys{"keys"};
    if (call_style && mapping.is_none())
        raise(nb::handle(PyExc_TypeError), "argument after ** must be a mapping, not NoneType");
    if (!PyDict_Check(mapping.ptr()) && !find_attr(mapping, keys).is_valid())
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
        // A wire form or a lookup may run code that changes the class or the instance.
        nb::object read = v ? nb::borrow(v) : read_key(self, key);
        if (!((key.when == When::NotNone && read.is_none()) ||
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

nb::object run_serializer(Call& c) {
    const Compiled& table = compiled_of(c);
    nb::handle self = c.self();
    switch (table.frame) {
    case Serializer::Frame::Flat:
        return joined_dict(Entries(table, self), nullptr);
    case Serializer::Frame::BaseFirst: {
        bool unbound = false;
        nb::object next = mro_next(self, owner_of(c), table.name, unbound);
        PyObject* args[1] = {self.ptr()};
        nb::object out = checked(unbound ? PyObject_Vectorcall(next.ptr(), args, 1, nullptr)
                                         : PyObject_CallNoArgs(next.ptr()));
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
        if (own_table && own_table->frame == Serializer::Frame::Flat) {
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

// Making the class ---------------------------------------------------------------------------

class Maker {
  public:
    Maker(Module& m, const RecordTable& table) : m_(m), table_(table) {}

    nb::object make() {
        std::vector<nb::object> bases;
        for (const char* base : table_.bases)
            bases.push_back(module_name(base));
        std::vector<nb::handle> handles(bases.begin(), bases.end());
        nb::object metaclass = table_.metaclass ? module_name(table_.metaclass) : nb::object();
        ClassBuilder cls(m_, table_.name, handles, table_.doc, metaclass);
        for (const Enumeration* e : table_.enums)
            add_enum(cls, *e);
        if (table_.init)
            add_init(cls, *table_.init);
        for (const Member& member : table_.members)
            add_member(cls, member);
        nb::object made = cls.finish_and_bind();
        for (nb::handle data : owned_)
            checked_status(PyList_SetItem(data.ptr(), 1, Py_NewRef(made.ptr())));
        return made;
    }

  private:
    nb::object module_name(const char* name) {
        PyObject* v = PyDict_GetItemString(m_.globals().ptr(), name);
        if (!v) {
            PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
            throw_pending();
        }
        return nb::borrow(v);
    }

    nb::object evaluate(ClassBuilder& cls, const char* expr) {
        return checked(PyRun_String(expr, Py_eval_input, m_.globals().ptr(), cls.ns().ptr()));
    }

    void add_enum(ClassBuilder& cls, const Enumeration& e) {
        std::string doc;
        for (const EnumMember& member : e.members)
            if (member.label) {
                doc += std::string("        - **") + member.name + "** -";
                if (*member.label)
                    doc += std::string(" ") + member.label;
                doc += "\n";
            }
        if (!doc.empty())
            doc = "\n" + doc + "        ";
        EnumSpec definition{e.name, {}, e.doc ? e.doc : doc.empty() ? nullptr : doc.c_str()};
        for (const EnumMember& member : e.members)
            definition.members.emplace_back(member.name,
                                            checked(PyLong_FromLongLong(member.value)));
        nested_enum(cls, definition);
    }

    static size_t param_index(std::initializer_list<Param> params, const char* name) {
        size_t i = 0;
        for (const Param& p : params) {
            if (std::string_view(p.name) == name)
                return i;
            ++i;
        }
        throw std::logic_error(std::string("a record step names no parameter: ") + name);
    }

    CompiledSource compile(ClassBuilder& cls, std::initializer_list<Param> params,
                           const Source& s) {
        CompiledSource out{s.kind};
        if (s.kind == Source::Kind::Param)
            out.param = param_index(params, s.text);
        else if (s.kind == Source::Kind::Constant)
            out.constant = evaluate(cls, s.text);
        else if (s.kind == Source::Kind::Path)
            compile_path(out, s.text);
        else if (s.kind == Source::Kind::Choice) {
            out.param = param_index(params, s.param);
            out.by_truth = s.by_truth;
            for (const char* dotted : {s.text, s.otherwise}) {
                CompiledSource choice{Source::Kind::Path};
                compile_path(choice, dotted);
                out.choices.push_back(std::move(choice));
            }
        }
        out.hook = s.hook;
        return out;
    }

    void compile_path(CompiledSource& out, std::string_view dotted) {
        out.path = split_path(dotted);
        out.through_self = dotted.substr(0, dotted.find('.')) == "self";
        out.slot = 2 + path_slots_++;
    }

    CompiledStep compile(ClassBuilder& cls, std::initializer_list<Param> params, const Step& s) {
        CompiledStep out{s.kind};
        switch (s.kind) {
        case Step::Kind::Store:
            out.attribute = intern(s.attribute);
            if (s.transform != Transform::Packed)
                out.source = compile(cls, params, s.source);
            out.transform = s.transform;
            for (const char* p : s.params)
                out.params.push_back(param_index(params, p));
            out.plain_store =
                out.source.kind == Source::Kind::Param && s.transform == Transform::AsGiven;
            break;
        case Step::Kind::Base: {
            nb::list names;
            for (const BaseArgument& a : s.base_arguments) {
                if (a.keyword) {
                    out.by_keyword.push_back(compile(cls, params, a.source));
                    names.append(intern(a.keyword));
                } else {
                    out.positional.push_back(compile(cls, params, a.source));
                }
            }
            if (nb::len(names))
                out.keywords = nb::tuple(names);
            break;
        }
        case Step::Kind::Check:
            out.refuse = s.refuse;
            for (const char* p : s.params)
                out.params.push_back(param_index(params, p));
            out.exception = intern(s.exception);
            out.prefix = s.prefix;
            out.show_value = s.suffix != nullptr;
            out.suffix = s.suffix ? s.suffix : "";
            break;
        case Step::Kind::Hook:
            out.hook = s.hook;
            break;
        case Step::Kind::Rule:
            out.rule = s.rule;
            for (const char* p : s.params)
                out.params.push_back(param_index(params, p));
            if (s.source.kind != Source::Kind::Param || s.source.text)
                out.source = compile(cls, params, s.source); // the rule's operand, if any
            for (const char* member : s.members)
                out.members.push_back(intern(member));
            out.has_other = s.other.kind != Source::Kind::Param || s.other.text;
            if (out.has_other)
                out.other = compile(cls, params, s.other);
            out.exception = intern(s.exception);
            out.prefix = s.prefix;
            out.show_value = s.suffix != nullptr;
            out.suffix = s.suffix ? s.suffix : "";
            break;
        }
        return out;
    }

    nb::object engine_function(ClassBuilder& cls, const char* name, Impl impl,
                               std::initializer_list<Param> params, Ann ret, const char* doc,
                               nb::object data, const Compiled* table = nullptr) {
        return cls.make_method({name, impl, std::vector<Param>(params), ret, doc, std::move(data),
                                const_cast<Compiled*>(table)});
    }

    // Applies decorators (outermost first) and abstractmethod, then stores the member.
    void place(ClassBuilder& cls, const char* name, nb::object value,
               std::initializer_list<const char*> decorators, bool abstract) {
        if (abstract)
            value = call(abstractmethod(), {value});
        std::vector<nb::object> made;
        for (const char* d : decorators)
            made.push_back(evaluate(cls, d));
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            value = call(*it, {value});
        cls.attr(name, value);
    }

    void add_init(ClassBuilder& cls, const Constructor& init) {
        auto table = std::make_unique<Compiled>();
        path_slots_ = 0;
        for (const Step& s : init.steps) {
            table->steps.push_back(compile(cls, init.params, s));
            table->stores = table->stores || s.kind == Step::Kind::Store;
        }
        const Compiled* native = table.get();
        nb::object data = make_data(std::move(table), path_slots_);
        owned_.push_back(data);
        nb::object fn = engine_function(cls, "__init__", run_init, init.params, init.ret, init.doc,
                                        data, native);
        place(cls, "__init__", fn, init.decorators, init.abstract);
    }

    void add_member(ClassBuilder& cls, const Member& member) {
        using K = Member::Kind;
        const std::initializer_list<Param> self_only = {self_()};
        switch (member.kind) {
        case K::Method:
        case K::StaticMethod:
        case K::ClassMethod: {
            nb::object fn =
                cls.make_method({member.name, member.impl, std::vector<Param>(member.params),
                                 member.ret, member.doc});
            if (member.kind == K::StaticMethod)
                fn = call(builtin("staticmethod"), {fn});
            else if (member.kind == K::ClassMethod)
                fn = call(builtin("classmethod"), {fn});
            place(cls, member.name, fn, member.decorators, member.abstract);
            return;
        }
        case K::StoredProperty:
        case K::ConstantProperty:
        case K::HookProperty:
        case K::ListProperty:
        case K::DictProperty:
        case K::OrProperty:
        case K::TupleProperty:
        case K::EdgePlaneProperty:
        case K::PathProperty:
        case K::ListOrEmptyProperty:
        case K::NoneOrProperty: {
            Impl impl = nullptr;
            nb::object data;
            switch (member.kind) {
            case K::StoredProperty:
                impl = stored_get, data = intern(member.source);
                break;
            case K::ConstantProperty:
                impl = constant_get, data = evaluate(cls, member.source);
                break;
            case K::ListProperty:
                impl = list_get, data = intern(member.source);
                break;
            case K::DictProperty:
                impl = dict_get, data = intern(member.source);
                break;
            case K::TupleProperty:
                impl = tuple_get;
                if (member.sources.size() == 0) {
                    data = intern(member.source);
                } else {
                    nb::list names;
                    for (const char* source : member.sources)
                        names.append(intern(source));
                    data =
                        nb::make_tuple(nb::tuple(names),
                                       member.fallback ? path_names(member.fallback) : nb::none());
                }
                break;
            case K::EdgePlaneProperty:
                impl = edge_plane_get, data = intern(member.source);
                break;
            case K::PathProperty: {
                impl = path_get, data = path_names(member.source);
                break;
            }
            case K::ListOrEmptyProperty:
                impl = list_or_empty_get, data = intern(member.source);
                break;
            case K::NoneOrProperty:
                impl = none_or_get;
                data = nb::make_tuple(intern(member.source), path_names(member.fallback),
                                      member.otherwise ? path_names(member.otherwise) : nb::none());
                break;
            case K::OrProperty:
                impl = or_get;
                data = nb::make_tuple(intern(member.source), evaluate(cls, member.fallback));
                break;
            default:
                impl = member.impl;
            }
            nb::object getter =
                engine_function(cls, member.name, impl, self_only, member.ret, member.doc, data);
            if (member.abstract)
                getter = call(abstractmethod(), {getter});
            nb::object doc = member.doc ? make_str(member.doc) : nb::none();
            nb::object prop = call(builtin("property"), {getter, nb::none(), nb::none(), doc});
            place(cls, member.name, prop, member.decorators, false);
            return;
        }
        case K::Serializer: {
            const Serializer& s = *member.serializer;
            auto table = std::make_unique<Compiled>();
            table->frame = s.frame;
            table->name = intern(member.name);
            if (s.hook)
                table->hook = intern(s.hook);
            for (const Key& k : s.keys) {
                CompiledKey key{intern(k.key),
                                k.source ? intern(k.source) : nb::object(),
                                {},
                                k.wire,
                                k.container,
                                k.when};
                for (const char* source : k.sources)
                    key.sources.push_back(intern(source));
                key.plain = k.source && k.wire == Wire::AsStored &&
                            k.container == Container::None &&
                            (k.when == When::Always || k.when == When::NotNone);
                table->keys.push_back(std::move(key));
            }
            table->enum_value = enum_value_descriptor();
            table->call_style_refusal = s.call_style_refusal;
            table->all_plain = std::all_of(table->keys.begin(), table->keys.end(),
                                           [](const CompiledKey& k) { return k.plain; });
            const Compiled* native = table.get();
            nb::object data = make_data(std::move(table));
            owned_.push_back(data);
            nb::object fn = engine_function(cls, member.name, run_serializer, self_only, member.ret,
                                            member.doc, data, native);
            place(cls, member.name, fn, member.decorators, member.abstract);
            return;
        }
        case K::Attribute:
            cls.attr(member.name, evaluate(cls, member.source));
            return;
        }
    }

    static nb::object builtin(const char* name) {
        PyObject* v = PyDict_GetItemString(PyEval_GetBuiltins(), name);
        if (!v)
            throw std::logic_error(std::string("no built-in ") + name);
        return nb::borrow(v);
    }

    nb::object abstractmethod() {
        if (!abstractmethod_.is_valid())
            abstractmethod_ = checked(PyImport_ImportModule("abc")).attr("abstractmethod");
        return abstractmethod_;
    }

    nb::object enum_value_descriptor() {
        if (!enum_value_.is_valid()) {
            nb::object Enum = checked(PyImport_ImportModule("enum")).attr("Enum");
            PyObject* d =
                PyDict_GetItemString(reinterpret_cast<PyTypeObject*>(Enum.ptr())->tp_dict, "value");
            enum_value_ = d ? nb::borrow(d) : nb::none();
        }
        return enum_value_;
    }

    Module& m_;
    const RecordTable& table_;
    std::vector<nb::object> owned_; // data lists that receive the class once it exists
    size_t path_slots_ = 0;         // paths of the function being compiled
    nb::object abstractmethod_, enum_value_;
};

} // namespace

FunctionDef constant_getter(const char* name, nb::handle value, Ann ret) {
    return {name, constant_get, {self_()}, ret, nullptr, nb::borrow(value)};
}

FunctionDef stored_getter(const char* name, const char* attribute, Ann ret, const char* doc) {
    return {name, stored_get, {self_()}, ret, doc, intern(attribute)};
}

nb::object make_record(Module& m, const RecordTable& table) {
    return Maker(m, table).make();
}

} // namespace tarnel::binding::record
