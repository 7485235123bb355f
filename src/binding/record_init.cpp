// Constructor steps: the values of sources (parameters, constants, paths), the base call, the
// checks, and the stores, straight into the instance's values while its class's plan holds.
#include "binding/record_compiled.h"

#include "binding/classes.h"

#include "binding/function_object.h"
#include "binding/names.h"
#include "binding/services.h"

#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace tarnel::binding::record::engine {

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
        auto* cls = reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(mro, i));
#if PY_VERSION_HEX >= 0x030C0000
        // A static built-in type (object) keeps its dict per interpreter, not in tp_dict.
        nb::object dict = nb::steal(PyType_GetDict(cls));
#else
        nb::object dict = nb::borrow(cls->tp_dict);
#endif
        PyObject* found = PyDict_GetItemWithError(dict.ptr(), name.ptr());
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

namespace {

// A remembered self path holds while self's class is the one it was found for, the path its
// classes gave it still holds, and the instance has no attribute of the first name.
PyObject* kept_self_path(nb::handle self, const CompiledSource& s, PyObject* kept) {
    if (s.path.size() < 2 || !PyTuple_Check(kept) ||
        PyTuple_GET_ITEM(kept, 0) != type_of(self).ptr() || !s.found_by.holds() ||
        !surely_lacks(self.ptr(), s.path[1].ptr()))
        return nullptr;
    return PyTuple_GET_ITEM(kept, 1);
}

// Remembers a self path whose value the classes alone give (the instance having nothing of the
// first name): (class of self, value, the classes passed through), held in the function's data.
void keep_self_path(Call& c, const CompiledSource& s, nb::handle value) {
    PyTypeObject* type = Py_TYPE(c.self().ptr());
    if (s.path.size() < 2 || !surely_lacks(c.self().ptr(), s.path[1].ptr()))
        return;
    ClassPath path;
    PyObject* v = path.from_instance(type, s.path[1].ptr());
    if (!v)
        return;
    nb::object kept = checked(PyTuple_New(static_cast<Py_ssize_t>(s.path.size())));
    PyTuple_SET_ITEM(kept.ptr(), 0, Py_NewRef(type));
    for (size_t i = 2; i < s.path.size(); ++i) {
        PyObject* next = path.from_class(v, s.path[i].ptr());
        if (!next)
            return;
        PyTuple_SET_ITEM(kept.ptr(), static_cast<Py_ssize_t>(i), Py_NewRef(v));
        v = next;
    }
    if (v != value.ptr())
        return;
    PyTuple_SET_ITEM(kept.ptr(), 1, Py_NewRef(v));
    s.found_by = path;
    checked_status(
        PyList_SetItem(c.data().ptr(), static_cast<Py_ssize_t>(s.slot), kept.release().ptr()));
}

// Remembers a global path: the global alone, or a value the classes from it give as class
// attributes (none of them a descriptor), while those classes keep their versions: (the global,
// value, the classes passed through after it). Anything else is looked up again on every call.
void keep_global_path(Call& c, const CompiledSource& s, nb::handle root, nb::handle value) {
    const auto slot = static_cast<Py_ssize_t>(s.slot);
    nb::object kept = checked(PyTuple_New(static_cast<Py_ssize_t>(s.path.size()) + 1));
    PyTuple_SET_ITEM(kept.ptr(), 0, Py_NewRef(root.ptr()));
    PyObject* v = root.ptr();
    ClassPath path;
    for (size_t i = 1; i < s.path.size(); ++i) {
        PyObject* next = path.from_class(v, s.path[i].ptr());
        if (!next) {
            checked_status(PyList_SetItem(c.data().ptr(), slot, Py_NewRef(Py_None)));
            return;
        }
        PyTuple_SET_ITEM(kept.ptr(), static_cast<Py_ssize_t>(i) + 1, Py_NewRef(v));
        v = next;
    }
    if (v != value.ptr()) {
        checked_status(PyList_SetItem(c.data().ptr(), slot, Py_NewRef(Py_None)));
        return;
    }
    PyTuple_SET_ITEM(kept.ptr(), 1, Py_NewRef(v));
    s.found_by = path;
    checked_status(PyList_SetItem(c.data().ptr(), slot, kept.release().ptr()));
}

nb::object resolve(Call& c, const CompiledSource& s) {
    nb::handle root;
    if (s.through_self) {
        root = c.self();
        PyObject* kept = PyList_GET_ITEM(c.data().ptr(), static_cast<Py_ssize_t>(s.slot));
        if (PyObject* v = kept_self_path(root, s, kept))
            return nb::borrow(v);
    } else {
        root = lookup(c, s.root);
        if (s.path.size() == 1)
            return nb::borrow(root); // a module global by itself
        PyObject* kept = PyList_GET_ITEM(c.data().ptr(), static_cast<Py_ssize_t>(s.slot));
        if (PyTuple_Check(kept) && PyTuple_GET_ITEM(kept, 0) == root.ptr() && s.found_by.holds())
            return nb::borrow(PyTuple_GET_ITEM(kept, 1));
    }
    nb::object v = nb::borrow(root);
    for (size_t i = 1; i < s.path.size(); ++i)
        v = checked(get_attribute(v.ptr(), s.path[i].ptr()));
    if (s.through_self)
        keep_self_path(c, s, v);
    else
        keep_global_path(c, s, root, v);
    return v;
}

} // namespace

nb::handle lookup(Call& c, const ModuleName& name) {
    PyObject* globals = PyModule_GetDict(c.home().ptr());
    const uint64_t stamp = dict_stamp(globals);
    if (stamp != 0 && name.in == globals && name.at == stamp)
        return name.found;
    PyObject* v = PyDict_GetItemWithError(globals, name.key.ptr());
    if (v) {
        name.in = globals;
        name.at = watch_dict(globals);
        name.found = v; // borrowed: the namespace holds it while its stamp is unchanged
        return v;
    }
    nb::handle found = c.find_global(name.key);
    if (!found.is_valid()) {
        PyErr_Format(PyExc_NameError, "name '%U' is not defined", name.key.ptr());
        throw_pending();
    }
    return found;
}

nb::object value(Call& c, const CompiledSource& s, const Made* made) {
    switch (s.kind) {
    case Source::Kind::Param:
        return nb::borrow(c[s.param]);
    case Source::Kind::Constant:
        return s.constant;
    case Source::Kind::NewList:
        return checked(PyList_New(0));
    case Source::Kind::NewDict:
        return checked(PyDict_New());
    case Source::Kind::Hook:
        return s.hook(c);
    case Source::Kind::Path:
        return resolve(c, s);
    case Source::Kind::Choice: {
        nb::handle v = c[s.param];
        return resolve(c, s.choices[(s.by_truth ? truth(v) : !v.is_none()) ? 0 : 1]);
    }
    case Source::Kind::TruthyOrNew: {
        nb::handle v = c[s.param];
        if (truth(v))
            return nb::borrow(v);
        nb::object cls = nb::borrow(lookup(c, s.cls)); // held: the call may rebind the name
        if (!s.constant.is_valid())
            return checked(call_class(cls.ptr(), nullptr, 0, nullptr));
        PyObject* args = s.constant.ptr();
        return checked(call_class(cls.ptr(), &PyTuple_GET_ITEM(args, 0),
                                  static_cast<size_t>(PyTuple_GET_SIZE(args)), nullptr));
    }
    case Source::Kind::Id:
        return nb::borrow(made->id);
    case Source::Kind::Name:
        return nb::borrow(made->name);
    case Source::Kind::Prepared:
        return item(made->prepared, static_cast<Py_ssize_t>(s.index));
    case Source::Kind::TruthyOrCall: {
        nb::handle v = c[s.param];
        if (truth(v))
            return nb::borrow(v);
        nb::object callee = resolve(c, s.choices[0]);
        return checked(PyObject_CallNoArgs(callee.ptr()));
    }
    case Source::Kind::TruthyOrConstant: {
        nb::handle v = c[s.param];
        return truth(v) ? nb::borrow(v) : s.constant;
    }
    }
    return {};
}

namespace {

// The MRO's next __init__ for type(self), and whether it takes self as its first argument.
nb::object next_init(Call& c, const CompiledStep& step, bool& unbound) {
    PyTypeObject* type = Py_TYPE(c.self().ptr());
    if (step.next.stamp.holds(type)) {
        unbound = true;
        return nb::borrow(step.next.init);
    }
    nb::object found = mro_next(c.self(), owner_of(c), names::init.ptr(), unbound);
    if (unbound && step.next.stamp.take(type))
        step.next.init = found.ptr();
    return found;
}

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
            if (s.kind == Source::Kind::Param) { // held by the caller for the call
                stack[k++] = c[s.param].ptr();
                continue;
            }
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
    case Transform::ListCopyOrNew:
        return checked(v.is_none() ? PyList_New(0) : PySequence_List(v.ptr()));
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

// The store plan of the class of `self`, made when first met with this class version once
// every stored name has its place; null while the generic stores must run.
const Compiled::StorePlan* store_plan_for(const Compiled& table, nb::handle self) {
    PyTypeObject* type = Py_TYPE(self.ptr());
    if (!table.stores)
        return nullptr;
    Compiled::StorePlan& p = place_of(table.store_plans, type);
    if (p.stamp.holds(type))
        return &p;
    if (type->tp_setattro != PyObject_GenericSetAttr)
        return nullptr;
    p.stamp.clear();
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
    return p.stamp.take(type) ? &p : nullptr;
}

// The steps of a constructor that only stores its parameters as given: bound[i] is the bound
// value of parameter i (self first).
template <typename Bound> void store_plainly(const Compiled& table, const Bound& bound) {
    nb::handle self = bound[0];
    const Compiled::StorePlan* plan = store_plan_for(table, self);
    PyObject** values = plan ? instance_values(self.ptr()) : nullptr;
    for (size_t k = 0; k < table.steps.size(); ++k) {
        const CompiledStep& step = table.steps[k];
        nb::handle v = bound[step.source.param];
        if (!values) {
            store(self, step, v);
        } else if (PyObject* old = put_value(values, plan->index[k], v.ptr())) {
            Py_DECREF(old); // may run code: the plan is looked at again
            values = plan->stamp.holds(Py_TYPE(self.ptr())) ? instance_values(self.ptr()) : nullptr;
        }
    }
}

} // namespace

nb::object run_plain_stores(Call& c, const Compiled& table) {
    store_plainly(table, c);
    return nb::none();
}

PyObject* plain_stores_entry(void* native, PyObject** values, size_t) {
    try {
        store_plainly(*static_cast<const Compiled*>(native), values);
        return Py_NewRef(Py_None);
    } catch (...) {
        set_error_from_exception();
        return nullptr;
    }
}

nb::object run_init(Call& c0) {
    if (const Compiled& table = compiled_of(c0); table.plain_stores)
        return run_plain_stores(c0, table);
    // A rebinding step gives the later steps a call whose bound values it has replaced (the
    // values borrowed from the call, or from `held`).
    std::optional<Call> rebound;
    PyObject* small_values[32];
    std::unique_ptr<PyObject*[]> large_values;
    PyObject** values_now = nullptr;
    nb::object small_held[4];
    std::vector<nb::object> more_held;
    size_t n_held = 0;
    Call* call = &c0;
    nb::handle self = c0.self();
    const Compiled& table = compiled_of(c0);
    // Stores go straight into the instance's values while the plan of its class version holds.
    // It is looked at again after any step that may run code or allocate (a collection may run a
    // finaliser that changes the class or the instance).
    const Compiled::StorePlan* plan = store_plan_for(table, self);
    PyObject** values = plan ? instance_values(self.ptr()) : nullptr;
    auto look_again = [&] {
        values =
            plan && plan->stamp.holds(Py_TYPE(self.ptr())) ? instance_values(self.ptr()) : nullptr;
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
        Call& c = *call;
        const CompiledStep& step = table.steps[k];
        // The common rows: stored as given, which runs no code (nor does the float conversion of
        // an exact float).
        if (step.plain_store ||
            (step.float_store && PyFloat_CheckExact(c[step.source.param].ptr()))) {
            put(k, step, c[step.source.param]);
            continue;
        }
        switch (step.kind) {
        case Step::Kind::Base:
            call_base(c, step);
            break;
        case Step::Kind::Check:
            step.check(c, step);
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
        case Step::Kind::Rebind: {
            nb::object v = value(c, step.source);
            if (!values_now) {
                const size_t n = c0.size();
                values_now = n <= std::size(small_values)
                                 ? small_values
                                 : (large_values = std::make_unique<PyObject*[]>(n)).get();
                for (size_t i = 0; i < n; ++i)
                    values_now[i] = c0[i].ptr();
            }
            values_now[step.params[0]] = v.ptr();
            if (n_held < std::size(small_held))
                small_held[n_held++] = std::move(v);
            else
                more_held.push_back(std::move(v));
            rebound.emplace(c0.rebound(values_now));
            call = &*rebound;
            break;
        }
        }
        look_again();
    }
    return nb::none();
}

} // namespace tarnel::binding::record::engine

namespace tarnel::binding::record {

using engine::CompiledStep;

// Every CheckRow is the check data of a compiled step.
nb::object source_value(Call& c, const CheckRow& row) {
    const engine::CompiledSource& s = static_cast<const CompiledStep&>(row).source;
    // A module global by itself, as resolve() gives it, without the dispatch of value(): the
    // common operand of a check, met once per check per call.
    if (s.kind == Source::Kind::Path && !s.through_self && s.path.size() == 1)
        return nb::borrow(engine::lookup(c, s.root));
    return engine::value(c, s);
}

nb::object other_value(Call& c, const CheckRow& row) {
    return engine::value(c, static_cast<const CompiledStep&>(row).other);
}

void refuse_with(Call& c, const CheckRow& row, nb::handle shown) {
    nb::handle type = c.find_global(row.exception);
    if (!type.is_valid()) {
        PyErr_Format(PyExc_NameError, "name '%U' is not defined", row.exception.ptr());
        throw_pending();
    }
    std::string message = row.prefix;
    if (row.show_value)
        message += to_text(shown) + row.suffix;
    raise(type, message);
}

void refuse_none(Call& c, const CheckRow& row) {
    for (size_t index : row.params)
        if (c[index].is_none())
            refuse_with(c, row, c[index]);
}

nb::object super_value(nb::handle self, nb::handle owner, nb::handle name) {
    bool unbound = false;
    nb::object found = engine::mro_next(self, owner, name, unbound);
    if (!unbound)
        return found;
    return checked(Py_TYPE(found.ptr())
                       ->tp_descr_get(found.ptr(), self.ptr(),
                                      reinterpret_cast<PyObject*>(Py_TYPE(self.ptr()))));
}

} // namespace tarnel::binding::record
