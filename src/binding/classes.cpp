/*
 * Builds Python classes and enumerations through their metaclass, and makes instances with less
 * work than type.__call__. A ClassBuilder picks the metaclass and prepares a namespace when
 * constructed, collects members there through store, and passes it to the metaclass in finish, so
 * members must be added before that. finish also installs construct_call as the class's vectorcall
 * where calls go by type's rules. call_class and construct choose between that entry and a class's
 * own, and construct_call asks direct_init for an __init__ it can run itself, falling back to
 * type's call.
 */
#include "binding/classes.h"
#include "binding/access.h"

#include "binding/call.h"
#include "binding/function_object.h"
#include "binding/interpreter.h"
#include "binding/names.h"

#include <algorithm>
#include <array>
#include <memory>

namespace tarnel::binding {

// Keeps the most derived metaclass seen so far, starting from the explicit one or type. A base's
// metaclass takes over only when it is a subclass of the winner: for bases whose metaclasses are
// type and ABCMeta, type stays at the first and ABCMeta wins at the second. With no bases the
// starting value is returned as it is.
nb::object calculate_metaclass(nb::handle explicit_meta, nb::handle bases) {
    PyObject* winner =
        explicit_meta.is_valid() ? explicit_meta.ptr() : reinterpret_cast<PyObject*>(&PyType_Type);
    const Py_ssize_t n = PyTuple_GET_SIZE(bases.ptr());
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* base_meta =
            reinterpret_cast<PyObject*>(Py_TYPE(PyTuple_GET_ITEM(bases.ptr(), i)));
        int sub = PyObject_IsSubclass(winner, base_meta);
        if (sub < 0)
            throw_pending();
        if (sub)
            continue;
        sub = PyObject_IsSubclass(base_meta, winner);
        if (sub < 0)
            throw_pending();
        if (sub) {
            winner = base_meta;
            continue;
        }
        PyErr_SetString(
            PyExc_TypeError,
            "metaclass conflict: the metaclass of a derived class must be a (non-strict) "
            "subclass of the metaclasses of all its bases");
        throw_pending();
    }
    return nb::borrow(winner);
}

ClassBuilder::ClassBuilder(Module& m, const char* name, std::vector<nb::handle> bases,
                           const char* doc, nb::handle metaclass)
    : module_(m), name_(name), qualname_(name) {
    prepare(std::move(bases), doc, metaclass);
}

// Takes only the module and the name prefix from outer. The finished class is not stored there, so
// the caller adds it with outer.attr before outer is finished.
ClassBuilder::ClassBuilder(ClassBuilder& outer, const char* name, std::vector<nb::handle> bases,
                           const char* doc, nb::handle metaclass)
    : module_(outer.module_), name_(name), qualname_(outer.qualname_ + "." + name) {
    prepare(std::move(bases), doc, metaclass);
}

// The tuple of bases comes first because the metaclass is derived from it, and the metaclass then
// decides which namespace object receives the members.
void ClassBuilder::prepare(std::vector<nb::handle> bases, const char* doc, nb::handle metaclass) {
    nb::list list;
    for (nb::handle b : bases)
        list.append(b);
    bases_ = nb::tuple(list);
    metaclass_ = calculate_metaclass(metaclass, bases_);
    nb::str name(name_.c_str());
    if (nb::hasattr(metaclass_, "__prepare__"))
        ns_ = metaclass_.attr("__prepare__")(name, bases_);
    else
        ns_ = nb::dict();
    store("__module__", module_.name_object());
    store("__qualname__", nb::str(qualname_.c_str()));
    if (doc)
        store("__doc__", nb::str(doc));
}

void ClassBuilder::store(const char* name, nb::handle value) {
    // Not a dict call, as __prepare__ may return another mapping whose own __setitem__ must see
    // the members.
    if (PyObject_SetItem(ns_.ptr(), nb::str(name).ptr(), value.ptr()) < 0)
        throw_pending();
}

nb::object ClassBuilder::make_method(const FunctionDef& def) {
    std::string qualname = qualname_ + "." + def.name;
    return module_.make_function(def, qualname.c_str(), ns_);
}

ClassBuilder& ClassBuilder::method(const FunctionDef& def) {
    store(def.name, make_method(def));
    return *this;
}

namespace {
nb::object builtin(const char* name) {
    return nb::borrow(PyDict_GetItemString(PyEval_GetBuiltins(), name));
}
nb::object abstractmethod() {
    return nb::module_::import_("abc").attr("abstractmethod");
}
} // namespace

ClassBuilder& ClassBuilder::abstract_method(const FunctionDef& def) {
    store(def.name, abstractmethod()(make_method(def)));
    return *this;
}

ClassBuilder& ClassBuilder::static_method(const FunctionDef& def) {
    store(def.name, builtin("staticmethod")(make_method(def)));
    return *this;
}

ClassBuilder& ClassBuilder::class_method(const FunctionDef& def) {
    store(def.name, builtin("classmethod")(make_method(def)));
    return *this;
}

ClassBuilder& ClassBuilder::property(const FunctionDef& getter, const FunctionDef* setter,
                                     const FunctionDef* deleter, const char* doc) {
    nb::object fget = make_method(getter);
    // property takes None for an absent accessor or docstring.
    nb::object fset = setter ? make_method(*setter) : nb::none();
    nb::object fdel = deleter ? make_method(*deleter) : nb::none();
    nb::object d = doc ? nb::object(nb::str(doc)) : nb::none();
    store(getter.name, builtin("property")(fget, fset, fdel, d));
    return *this;
}

ClassBuilder& ClassBuilder::abstract_property(const FunctionDef& getter,
                                              const FunctionDef* setter) {
    // Marking the getter is enough, as a property reports itself abstract when one of its
    // accessors is.
    nb::object fget = abstractmethod()(make_method(getter));
    nb::object fset = setter ? make_method(*setter) : nb::none();
    store(getter.name, builtin("property")(fget, fset));
    return *this;
}

ClassBuilder& ClassBuilder::decorated(const FunctionDef& def, std::vector<nb::handle> decorators) {
    nb::object value = make_method(def);
    // Applied from last to first, so the list {a, b} gives a(b(f)).
    for (auto it = decorators.rbegin(); it != decorators.rend(); ++it)
        value = nb::borrow(*it)(value);
    store(def.name, value);
    return *this;
}

ClassBuilder& ClassBuilder::attr(const char* name, nb::handle value) {
    store(name, value);
    return *this;
}

namespace {

// The __init__ that construction found on each class lately called, while the class keeps its
// version (the class holds the function then): kept with the interpreter.
struct FoundInits : InterpreterState::Part {
    struct Entry {
        TypeStamp stamp;
        PyObject* init = nullptr; // borrowed
        bool kit = false;         // a kit function
    };
    std::array<Entry, 64> at{};
};

// type.__init__ when construction can run it directly with the instance first: a Python function,
// or a kit function of any module (`kit` set); else null.
PyObject* direct_init(PyTypeObject* type, bool& kit) {
    // Another __new__ may return something other than a fresh instance, and an abstract class has
    // to be refused, so both are left to type.__call__.
    if (type->tp_new != PyBaseObject_Type.tp_new || PyType_HasFeature(type, Py_TPFLAGS_IS_ABSTRACT))
        return nullptr;
    FoundInits* found = InterpreterState::part<FoundInits>();
    FoundInits::Entry* entry = nullptr;
    if (found) {
        const uint64_t key = reinterpret_cast<uintptr_t>(type) * 0x9E3779B97F4A7C15ull;
        // The top 6 bits of the 64-bit product pick one of the 64 entries. Classes that land on
        // the same entry replace each other, which costs a new lookup.
        entry = &found->at[key >> 58];
        if (entry->stamp.holds(type)) {
            kit = entry->kit;
            return entry->init;
        }
    }
    PyObject* init = type_lookup(type, names::init.ptr());
    if (!init)
        return nullptr;
    kit = is_kit_function(init);
    // object's own __init__ is a slot wrapper and ends here. The refusal is not remembered, so
    // such a class is looked up again at each call.
    if (!kit && !PyFunction_Check(init))
        return nullptr;
    // Written only when a stamp could be taken, since the borrowed init relies on the class
    // keeping its version.
    if (entry && entry->stamp.take(type))
        entry->init = init, entry->kit = kit;
    return init;
}

// The call of a class called as `type` calls it: while __new__ is object's and __init__ a
// function (Python's or the kit's), the instance is allocated and the function runs on it
// directly, without the argument tuple and the method lookups of type.__call__; anything
// else takes that route.
PyObject* construct_call(PyObject* cls, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
    auto* type = reinterpret_cast<PyTypeObject*>(cls);
    bool kit = false;
    PyObject* init = direct_init(type, kit);
    // nargsf may carry the PY_VECTORCALL_ARGUMENTS_OFFSET flag, which is stripped here.
    const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
    const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    if (!init) {
        PyObject* tuple = PyTuple_New(nargs);
        if (!tuple)
            return nullptr;
        for (Py_ssize_t i = 0; i < nargs; ++i)
            PyTuple_SET_ITEM(tuple, i, Py_NewRef(args[i]));
        PyObject* kwargs = nkw ? PyDict_New() : nullptr;
        // A failed insertion clears kwargs, which ends the loop and makes the next step skip the
        // call with the error still set.
        for (Py_ssize_t i = 0; kwargs && i < nkw; ++i)
            if (PyDict_SetItem(kwargs, PyTuple_GET_ITEM(kwnames, i), args[nargs + i]) < 0)
                Py_CLEAR(kwargs);
        // The slot is called directly because PyObject_Call would use the class's vectorcall,
        // which can be this very function, and recurse without end.
        PyObject* result = nkw && !kwargs ? nullptr : PyType_Type.tp_call(cls, tuple, kwargs);
        Py_DECREF(tuple);
        Py_XDECREF(kwargs);
        return result;
    }
    // object.__new__ itself, which also readies the instance's inline attribute values.
    PyObject* no_args = PyTuple_New(0);
    // object.__new__ gets an empty tuple, as the arguments are meant for __init__ alone.
    PyObject* self = no_args ? type->tp_new(type, no_args, nullptr) : nullptr;
    Py_XDECREF(no_args);
    if (!self)
        return nullptr;
    Py_INCREF(init); // the function may be replaced while it runs
    PyObject* small[8];
    std::unique_ptr<PyObject*[]> large;
    PyObject** stack = small;
    // One place is for self: 5 positional and 2 keyword arguments fill the 8 places of small, and
    // one more moves the call to the heap.
    if (static_cast<size_t>(nargs + nkw + 1) > std::size(small)) {
        large.reset(new PyObject*[nargs + nkw + 1]);
        stack = large.get();
    }
    stack[0] = self;
    // Keyword values follow the positional ones in args, so one copy moves both and kwnames still
    // matches the last nkw places.
    std::copy_n(args, nargs + nkw, stack + 1);
    PyObject* result;
    if (!kwnames && is_function(init)) {
        // This module's own function, given every parameter by position: nothing to bind.
        result = call_by_position_in(init, stack, static_cast<size_t>(nargs + 1));
    } else {
        // A kit function's own entry sets its error with every null result.
        vectorcallfunc entry = kit ? PyVectorcall_Function(init) : nullptr;
        result = entry ? entry(init, stack, nargs + 1, kwnames)
                       : PyObject_Vectorcall(init, stack, nargs + 1, kwnames);
    }
    Py_DECREF(init);
    // type.__call__ has the same rule. Clearing the result sends this case down the path of a
    // failed __init__, where the instance is dropped.
    if (result && result != Py_None) {
        PyErr_Format(PyExc_TypeError, "__init__() should return None, not '%.200s'",
                     Py_TYPE(result)->tp_name);
        Py_CLEAR(result);
    }
    if (!result) {
        Py_DECREF(self);
        return nullptr;
    }
    Py_DECREF(result);
    return self;
}

} // namespace

// Whether calling `cls` is type.__call__: its metaclass is `type`, or one that keeps its call
// (ABCMeta).
static bool called_as_type(PyObject* cls) {
    // A metaclass with a __call__ of its own has another tp_call and fails this test.
    return PyType_Check(cls) && Py_TYPE(cls)->tp_call == PyType_Type.tp_call;
}

// The call of a class called as `type` calls it: the class's own vectorcall where it has one (a
// kit class's is the construction of the module that made it), else the one here.
static vectorcallfunc construction_of(PyObject* cls) {
    vectorcallfunc own = reinterpret_cast<PyTypeObject*>(cls)->tp_vectorcall;
    return own ? own : construct_call;
}

PyObject* call_class(PyObject* cls, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
    return called_as_type(cls) ? construction_of(cls)(cls, args, nargsf, kwnames)
                               : PyObject_Vectorcall(cls, args, nargsf, kwnames);
}

nb::object construct(nb::handle cls, std::initializer_list<nb::handle> args,
                     std::initializer_list<Keyword> keywords) {
    constexpr size_t most = 24;
    // More than 24 arguments would not fit the array below, so they take the general call.
    if (!called_as_type(cls.ptr()) || args.size() + keywords.size() > most)
        return call_kw(cls, args, keywords);
    PyObject* stack[most];
    size_t k = 0;
    for (nb::handle a : args)
        stack[k++] = a.ptr();
    nb::object names;
    if (keywords.size()) {
        names = checked(PyTuple_New(static_cast<Py_ssize_t>(keywords.size())));
        Py_ssize_t i = 0;
        for (const Keyword& kw : keywords) {
            // Names and values advance in step: arguments a, b and keyword x=c give the stack a,
            // b, c, a positional count of 2 and the names tuple ("x",).
            PyTuple_SET_ITEM(names.ptr(), i++, Py_NewRef(kw.name.ptr()));
            stack[k++] = kw.value.ptr();
        }
    }
    // Without keywords the names go as null, not as an empty tuple, since construct_call tests for
    // null before it calls by position.
    return checked(construction_of(cls.ptr())(cls.ptr(), stack, args.size(),
                                              names.is_valid() ? names.ptr() : nullptr));
}

nb::object ClassBuilder::finish() {
    // type copies the namespace, so whatever is stored through the builder after this does not
    // reach the class.
    nb::object cls = metaclass_(nb::str(name_.c_str()), bases_, ns_);
    // Used where the metaclass calls classes by vectorcall: `type`, and from 3.12 on a metaclass
    // that keeps type's call (ABCMeta).
    if (called_as_type(cls.ptr()))
        reinterpret_cast<PyTypeObject*>(cls.ptr())->tp_vectorcall = construct_call;
    return cls;
}

nb::object ClassBuilder::finish_and_bind() {
    nb::object cls = finish();
    // Bound under the short name, without the prefix of an enclosing class.
    module_.bind(name_.c_str(), cls);
    return cls;
}

nb::object enum_auto() {
    return nb::module_::import_("enum").attr("auto")();
}

nb::object make_enum(Module& m, const EnumSpec& definition, const char* owner) {
    nb::list members;
    // Pairs in a list keep the definition order, which decides which of two members with equal
    // values is the alias.
    for (const auto& [name, value] : definition.members)
        members.append(nb::make_tuple(nb::str(name), value));
    std::string qualname = owner ? std::string(owner) + "." + definition.name : definition.name;
    nb::object Enum = nb::module_::import_("enum").attr("Enum");
    // The module is named explicitly because Enum would otherwise guess it from the calling Python
    // frame.
    nb::object cls =
        definition.mixin.is_valid()
            ? Enum(definition.name, members, nb::arg("module") = m.name_object(),
                   nb::arg("qualname") = qualname.c_str(), nb::arg("type") = definition.mixin)
            : Enum(definition.name, members, nb::arg("module") = m.name_object(),
                   nb::arg("qualname") = qualname.c_str());
    // The functional API takes no docstring, so it is set on the finished class.
    if (definition.doc)
        cls.attr("__doc__") = definition.doc;
    return cls;
}

nb::object nested_enum(ClassBuilder& owner, const EnumSpec& definition) {
    // The owner must not be finished yet: its qualified name becomes the prefix, and attr only
    // writes to its pending namespace.
    nb::object cls = make_enum(owner.module(), definition, owner.qualname().c_str());
    owner.attr(definition.name, cls);
    return cls;
}

} // namespace tarnel::binding
