// The function type: vectorcall, descriptor binding, introspection attributes, GC.
#include "binding/function_object.h"

#include "binding/call.h"
#include "binding/interpreter.h"
#include "binding/services.h"
#include "binding/state.h"

#include <structmember.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tarnel::binding {

// Copied into a Name when its text is made. find_global uses a cached lookup only while the two
// numbers agree.
uint32_t name_generation = 1;

// Makes the interned text and marks it with the current generation. The cached lookup must be
// emptied in the same step: with the new mark, a result left from the former text could pass the
// test in find_global. On failure obj_ is null and the Python error stays pending.
PyObject* Name::make() {
    PyObject* text = PyUnicode_InternFromString(text_);
    // A name first made while its interpreter ends keeps its own reference.
    if (text)
        InterpreterState::keep(text);
    obj_ = text;
    made_in_ = name_generation;
    found_in_ = found_ = nullptr;
    found_at_ = 0;
    return obj_;
}

namespace {

// A plain cast without a test: the object must be an instance of this function type, which holds
// for self in the type's slots and elsewhere has to be known or tested with is_function.
FunctionObject* as_fn(PyObject* o) {
    return reinterpret_cast<FunctionObject*>(o);
}

} // namespace

// Turns the C++ exception being handled into the pending Python error. It rethrows to find the
// type, so it may be called only inside a catch block; elsewhere `throw;` ends the process. The
// handlers run from the specific to the general, because std::exception placed earlier would also
// take bad_alloc and the Python errors.
void set_error_from_exception() {
    try {
        throw;
    } catch (nb::python_error& e) {
        e.restore();
    } catch (nb::builtin_exception& e) {
        // Kinds without a case below are reported as RuntimeError.
        PyObject* type = PyExc_RuntimeError;
        switch (e.type()) {
        case nb::exception_type::stop_iteration:
            type = PyExc_StopIteration;
            break;
        case nb::exception_type::index_error:
            type = PyExc_IndexError;
            break;
        case nb::exception_type::key_error:
            type = PyExc_KeyError;
            break;
        case nb::exception_type::value_error:
            type = PyExc_ValueError;
            break;
        case nb::exception_type::type_error:
            type = PyExc_TypeError;
            break;
        case nb::exception_type::buffer_error:
            type = PyExc_BufferError;
            break;
        case nb::exception_type::import_error:
            type = PyExc_ImportError;
            break;
        case nb::exception_type::attribute_error:
            type = PyExc_AttributeError;
            break;
        default:
            break;
        }
        PyErr_SetString(type, e.what());
    } catch (nb::cast_error&) {
        PyErr_SetString(PyExc_TypeError, "a value of an unexpected type was returned or given");
    } catch (std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "unknown C++ exception");
    }
}

namespace {

// None passes whatever the declared type, and any other result must be of exactly that type: a
// function declared to return dict that returns an OrderedDict fails with "Expected dict, got
// collections.OrderedDict". On false the error is set and the caller still owns the result.
bool check_result(const Signature& sig, PyObject* result) {
    if (sig.result_check == Check::None || result == Py_None)
        return true;
    // make_function sets two checks for results, ExactDict and ExactStr, so whatever is not the
    // first is the second.
    PyTypeObject* want = sig.result_check == Check::ExactDict ? &PyDict_Type : &PyUnicode_Type;
    if (Py_TYPE(result) == want)
        return true;
    PyErr_Format(PyExc_TypeError, "Expected %.16s, got %.200s", sig.result_name.c_str(),
                 Py_TYPE(result)->tp_name);
    return false;
}

// Runs the body on bound values and checks its result.
PyObject* run_body(PyObject* self, FunctionObject* fn, PyObject** values, size_t n) {
    // Gives a new reference, or null with the error set. No C++ exception of the body leaves this
    // function, which matters because the callers return straight to the interpreter.
    PyObject* result = nullptr;
    try {
        Call call = FunctionAccess::make(self, values, n);
        nb::object r = fn->impl(call);
        // An empty result is None, unless it hands over the pending error (raised()).
        result = r.is_valid() ? r.release().ptr() : PyErr_Occurred() ? nullptr : Py_NewRef(Py_None);
    } catch (...) {
        set_error_from_exception();
    }
    if (result && !check_result(*fn->sig, result))
        Py_CLEAR(result);
    return result;
}

// The ordinary route: binding, checks, the implementation.
[[gnu::noinline]] PyObject* vectorcall_bound(PyObject* self, PyObject* const* args, size_t nargsf,
                                             PyObject* kwnames) {
    FunctionObject* fn = as_fn(self);
    const size_t n = fn->sig->params.size();
    // A method of self alone called with self: nothing to bind (the caller holds self).
    if (n == 1 && PyVectorcall_NARGS(nargsf) == 1 && !kwnames && fn->sig->n_positional == 1 &&
        !fn->sig->has_checks()) {
        // All that is skipped here is binding and reference counting. The recursion guard stays,
        // and run_body still checks the result. The value is copied since the body takes a
        // writable array.
        if (Py_EnterRecursiveCall(" while calling a Python object"))
            return nullptr;
        PyObject* values[1] = {args[0]};
        PyObject* result = run_body(self, fn, values, 1);
        Py_LeaveRecursiveCall();
        return result;
    }
    PyObject* stack[12];
    std::unique_ptr<PyObject*[]> heap;
    PyObject** values = stack;
    if (n > std::size(stack)) {
        heap.reset(new PyObject*[n]);
        values = heap.get();
    }
    // Null marks a slot not yet bound. If bind_arguments fails halfway, the release loop below can
    // then run over the whole array and skip the untouched slots.
    std::fill(values, values + n, nullptr);

    // Native recursion enters the interpreter's guard, so a cycle raises RecursionError.
    if (Py_EnterRecursiveCall(" while calling a Python object"))
        return nullptr;
    PyObject* result = nullptr;
    if (bind_arguments(fn, args, PyVectorcall_NARGS(nargsf), kwnames, values))
        result = run_body(self, fn, values, n);
    // bind_arguments leaves owned references in the slots, which are released here whether
    // binding, the body or neither failed.
    for (size_t i = 0; i < n; ++i)
        Py_XDECREF(values[i]);
    Py_LeaveRecursiveCall();
    return result;
}

// A direct entry first, when it takes the call; the ordinary route otherwise.
PyObject* function_vectorcall(PyObject* self, PyObject* const* args, size_t nargsf,
                              PyObject* kwnames) {
    FunctionObject* fn = as_fn(self);
    // The direct entry gets the caller's own array, with no defaults filled in, no conversions
    // made and no result check afterwards. It is tried when the call has no keywords and gives one
    // argument per parameter.
    if (fn->direct && !kwnames) {
        const size_t n = fn->sig->params.size();
        if (static_cast<size_t>(PyVectorcall_NARGS(nargsf)) == n) {
            PyObject* r;
            try {
                Call call = FunctionAccess::make(self, const_cast<PyObject**>(args), n);
                r = fn->direct(call);
            } catch (...) {
                set_error_from_exception();
                return nullptr;
            }
            // Null without an error means that the entry declined the call, which then takes the
            // ordinary route from the start. So an entry has to decline before it does anything
            // that must not happen twice.
            if (r || PyErr_Occurred())
                return r;
        }
    }
    return vectorcall_bound(self, args, nargsf, kwnames);
}

// What the vectorcall does once every parameter is bound: `values` (borrowed on entry) are held
// for the call, checked and converted, and given to the body.
PyObject* run_checked_values(PyObject* callable, FunctionObject* fn, PyObject** values, size_t n) {
    // Each slot must hold an object, as these macros take no null. Owning the slots while the
    // checks run means that the loop at the end releases whatever a slot holds by then, a
    // converted value included.
    for (size_t i = 0; i < n; ++i)
        Py_INCREF(values[i]);
    PyObject* result = nullptr;
    if (!fn->sig->has_checks() || apply_checks(*fn->sig, values)) {
        // A positional entry replaces the implementation on this route. It is called outside any
        // try block and reports failure by a null result with the error set, and its result passes
        // the same check as in run_body.
        if (!fn->positional) {
            result = run_body(callable, fn, values, n);
        } else if ((result = fn->positional(fn->native, values, n)) &&
                   !check_result(*fn->sig, result)) {
            Py_CLEAR(result);
        }
    }
    for (size_t i = 0; i < n; ++i)
        Py_DECREF(values[i]);
    return result;
}

PyObject* run_bound_values(PyObject* callable, FunctionObject* fn, PyObject** values, size_t n) {
    // A positional body enters kit functions only through their own guarded calls.
    if (fn->positional)
        return run_checked_values(callable, fn, values, n);
    if (Py_EnterRecursiveCall(" while calling a Python object"))
        return nullptr;
    PyObject* result = run_checked_values(callable, fn, values, n);
    Py_LeaveRecursiveCall();
    return result;
}

} // namespace

namespace {

// True when n arguments fill the parameters one for one: none is keyword-only or variadic, and no
// default is needed. For `f(a, b=1)` two arguments qualify, while one goes to the full binding,
// which supplies b. Functions with a direct entry are excluded, because function_vectorcall is the
// place that tries it.
bool takes_by_position(const FunctionObject* fn, size_t n) {
    const Signature& sig = *fn->sig;
    return !fn->direct && n == sig.params.size() && sig.n_positional == static_cast<Py_ssize_t>(n);
}

} // namespace

// Calls a function of this type with n positional arguments, skipping bind_arguments where it can.
// The callable is cast without a test, so the caller must know its type. The arguments are copied
// because the checks may write to the slots; more than eight go through the ordinary call.
PyObject* call_by_position(PyObject* callable, PyObject* const* args, size_t n) {
    FunctionObject* fn = as_fn(callable);
    PyObject* values[8];
    if (n > std::size(values) || !takes_by_position(fn, n))
        return PyObject_Vectorcall(callable, args, n, nullptr);
    std::copy(args, args + n, values);
    return run_bound_values(callable, fn, values, n);
}

// As call_by_position, but working in the caller's array without a copy or a size limit. The slots
// should not be read after the call: a converted one refers to an object whose reference has been
// released.
PyObject* call_by_position_in(PyObject* callable, PyObject** args, size_t n) {
    FunctionObject* fn = as_fn(callable);
    return takes_by_position(fn, n) ? run_bound_values(callable, fn, args, n)
                                    : PyObject_Vectorcall(callable, args, n, nullptr);
}

// Skips the binding when positionals and keywords together fill the parameters in declared order.
// For `f(a, b, c)` called with (1,) and {b: 2, c: 3}, the keywords match parameters 1 and 2; with
// {c: 3, b: 2} the first key meets b and PyObject_Call takes over. Unlike call_by_position, it
// accepts any callable.
PyObject* call_by_dict(PyObject* callable, PyObject* args, PyObject* kwargs) {
    FunctionObject* fn = is_function(callable) ? as_fn(callable) : nullptr;
    const Py_ssize_t nargs = PyTuple_GET_SIZE(args);
    const Py_ssize_t nkw = PyDict_CheckExact(kwargs) ? PyDict_GET_SIZE(kwargs) : 0;
    PyObject* values[8];
    if (!fn || nkw == 0 || nargs + nkw > static_cast<Py_ssize_t>(std::size(values)))
        return PyObject_Call(callable, args, kwargs);
    const Signature& sig = *fn->sig;
    // The equal count leaves no parameter to a default. More positionals than n_positional would
    // land on keyword-only parameters, so that case is left to the ordinary call, which raises. A
    // direct entry needs no test, since function_vectorcall does not try it with keywords either.
    if (static_cast<size_t>(nargs + nkw) != sig.params.size() || sig.varargs >= 0 ||
        sig.varkw >= 0 || nargs > sig.n_positional)
        return PyObject_Call(callable, args, kwargs);
    Py_ssize_t pos = 0, j = 0;
    PyObject *key, *value;
    while (PyDict_Next(kwargs, &pos, &key, &value)) {
        const ParamInfo& p = sig.params[static_cast<size_t>(nargs + j)];
        // Names are compared by pointer: make_function interns the parameter names, and keywords
        // written in source are interned too. An equal string that is another object merely takes
        // the slower route.
        if (key != p.name || p.kind == Kind::PositionalOnly)
            return PyObject_Call(callable, args, kwargs);
        values[nargs + j++] = value;
    }
    for (Py_ssize_t i = 0; i < nargs; ++i)
        values[i] = PyTuple_GET_ITEM(args, i);
    return run_bound_values(callable, fn, values, static_cast<size_t>(nargs + nkw));
}

namespace {

// Calls with a tuple and a dict go through the same binding; keyword names must be strings.
PyObject* function_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    const Py_ssize_t nargs = PyTuple_GET_SIZE(args);
    const Py_ssize_t nkw = kwargs ? PyDict_GET_SIZE(kwargs) : 0;
    if (nkw == 0)
        return function_vectorcall(self, &PyTuple_GET_ITEM(args, 0), nargs, nullptr);
    // Lays the call out as vectorcall expects, with the keyword values behind the positional ones
    // and their names in a tuple: `f(1, b=2)` becomes {1, 2}, nargs 1 and ("b",). The values stay
    // borrowed from the tuple and the dict, which outlast the call.
    PyObject* small[12];
    std::unique_ptr<PyObject*[]> large;
    PyObject** flat = small;
    if (static_cast<size_t>(nargs + nkw) > std::size(small)) {
        large.reset(new PyObject*[nargs + nkw]);
        flat = large.get();
    }
    std::copy_n(&PyTuple_GET_ITEM(args, 0), nargs, flat);
    nb::object kwnames = nb::steal(PyTuple_New(nkw));
    if (!kwnames.is_valid())
        return nullptr;
    Py_ssize_t pos = 0, j = 0;
    PyObject *key, *value;
    while (PyDict_Next(kwargs, &pos, &key, &value)) {
        if (!PyUnicode_Check(key)) {
            PyErr_Format(PyExc_TypeError, "%.200s() keywords must be strings",
                         as_fn(self)->sig->name.c_str());
            // The names tuple may be partly filled here; its empty slots are null, which its
            // deallocation allows.
            return nullptr;
        }
        PyTuple_SET_ITEM(kwnames.ptr(), j, Py_NewRef(key));
        flat[nargs + j++] = value;
    }
    return function_vectorcall(self, flat, nargs, kwnames.ptr());
}

// Access through the class gives the function itself, and through an instance a bound method. For
// a direct method call the interpreter can skip this object, because the type has
// Py_TPFLAGS_METHOD_DESCRIPTOR, and passes the instance as the first argument.
PyObject* function_descr_get(PyObject* self, PyObject* obj, PyObject*) {
    if (!obj || obj == Py_None)
        return Py_NewRef(self);
    return PyMethod_New(self, obj);
}

PyObject* function_repr(PyObject* self) {
    return PyUnicode_FromFormat("<function %U at %p>", as_fn(self)->qualname, self);
}

int function_traverse(PyObject* self, visitproc visit, void* arg) {
    FunctionObject* fn = as_fn(self);
    // An instance of a heap type owns a reference to its type, so the collector has to be told of
    // it; function_dealloc gives that reference back.
    Py_VISIT(Py_TYPE(self));
    Py_VISIT(fn->dict);
    Py_VISIT(fn->name);
    Py_VISIT(fn->qualname);
    Py_VISIT(fn->module);
    Py_VISIT(fn->doc);
    Py_VISIT(fn->defaults);
    Py_VISIT(fn->kwdefaults);
    Py_VISIT(fn->annotations);
    Py_VISIT(fn->globals);
    Py_VISIT(fn->home);
    Py_VISIT(fn->data);
    return 0;
}

// Breaks reference cycles. The name, the qualified name and the signature stay until
// function_dealloc, because the getters and function_repr use them without a null test and the
// object can still be reached while a cycle is being cleared.
int function_clear(PyObject* self) {
    FunctionObject* fn = as_fn(self);
    Py_CLEAR(fn->dict);
    Py_CLEAR(fn->module);
    Py_CLEAR(fn->doc);
    Py_CLEAR(fn->defaults);
    Py_CLEAR(fn->kwdefaults);
    Py_CLEAR(fn->annotations);
    Py_CLEAR(fn->globals);
    Py_CLEAR(fn->home);
    Py_CLEAR(fn->data);
    fn->native = nullptr; // owned by the data
    return 0;
}

void function_dealloc(PyObject* self) {
    FunctionObject* fn = as_fn(self);
    PyTypeObject* type = Py_TYPE(self);
    // Untracking comes first, so that a collection started by one of the releases below does not
    // visit a half-cleared object.
    PyObject_GC_UnTrack(self);
    if (fn->weakrefs)
        PyObject_ClearWeakRefs(self);
    function_clear(self);
    Py_CLEAR(fn->name);
    Py_CLEAR(fn->qualname);
    delete fn->sig;
    PyObject_GC_Del(self);
    // The type goes last: it was read from the object before the memory was freed, and this may be
    // the last reference to it.
    Py_DECREF(type);
}

// Attribute accessors -------------------------------------------------------------------------

PyObject* get_name(PyObject* self, void*) {
    return Py_NewRef(as_fn(self)->name);
}
PyObject* get_qualname(PyObject* self, void*) {
    return Py_NewRef(as_fn(self)->qualname);
}

// Shared by __name__ and __qualname__. Deletion arrives as a null value and is refused like a
// non-string, so neither slot becomes null. Py_SETREF stores the new value before it releases the
// old one.
int set_text(PyObject*& slot, PyObject* value, const char* what) {
    if (!value || !PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a string object", what);
        return -1;
    }
    Py_SETREF(slot, Py_NewRef(value));
    return 0;
}
int set_name(PyObject* self, PyObject* v, void*) {
    return set_text(as_fn(self)->name, v, "__name__");
}
int set_qualname(PyObject* self, PyObject* v, void*) {
    return set_text(as_fn(self)->qualname, v, "__qualname__");
}

PyObject* or_none(PyObject* o) {
    return Py_NewRef(o ? o : Py_None);
}

PyObject* get_doc(PyObject* self, void*) {
    return or_none(as_fn(self)->doc);
}
// Any object is accepted. Deleting the attribute empties the slot, which get_doc then shows as
// None; set_module does the same.
int set_doc(PyObject* self, PyObject* v, void*) {
    Py_XSETREF(as_fn(self)->doc, Py_XNewRef(v));
    return 0;
}
PyObject* get_module(PyObject* self, void*) {
    return or_none(as_fn(self)->module);
}
int set_module(PyObject* self, PyObject* v, void*) {
    Py_XSETREF(as_fn(self)->module, Py_XNewRef(v));
    return 0;
}

PyObject* get_defaults(PyObject* self, void*) {
    return or_none(as_fn(self)->defaults);
}
int set_defaults(PyObject* self, PyObject* v, void*) {
    // None and deletion both mean "no defaults" and are stored as null. Anything else must be a
    // tuple, because get_signature reads it with the unchecked tuple macros.
    if (v == Py_None)
        v = nullptr;
    if (v && !PyTuple_Check(v)) {
        PyErr_SetString(PyExc_TypeError, "__defaults__ must be set to a tuple object");
        return -1;
    }
    Py_XSETREF(as_fn(self)->defaults, Py_XNewRef(v));
    return 0;
}
PyObject* get_kwdefaults(PyObject* self, void*) {
    return or_none(as_fn(self)->kwdefaults);
}
int set_kwdefaults(PyObject* self, PyObject* v, void*) {
    if (v == Py_None)
        v = nullptr;
    if (v && !PyDict_Check(v)) {
        PyErr_SetString(PyExc_TypeError, "__kwdefaults__ must be set to a dict object");
        return -1;
    }
    Py_XSETREF(as_fn(self)->kwdefaults, Py_XNewRef(v));
    return 0;
}
PyObject* get_annotations(PyObject* self, void*) {
    FunctionObject* fn = as_fn(self);
    // The dict is made on the first request after the slot was emptied and then kept, so that
    // entries a caller adds to it are seen by later reads.
    if (!fn->annotations && !(fn->annotations = PyDict_New()))
        return nullptr;
    return Py_NewRef(fn->annotations);
}
int set_annotations(PyObject* self, PyObject* v, void*) {
    if (v == Py_None)
        v = nullptr;
    if (v && !PyDict_Check(v)) {
        PyErr_SetString(PyExc_TypeError, "__annotations__ must be set to a dict object");
        return -1;
    }
    Py_XSETREF(as_fn(self)->annotations, Py_XNewRef(v));
    return 0;
}
PyObject* get_globals(PyObject* self, void*) {
    return or_none(as_fn(self)->globals);
}

// inspect.Signature built from the declared parameters and the current defaults.
PyObject* get_signature(PyObject* self, void*) {
    FunctionObject* fn = as_fn(self);
    try {
        nb::module_ inspect = nb::module_::import_("inspect");
        nb::object parameter = inspect.attr("Parameter");
        nb::object empty = parameter.attr("empty");
        // Indexed by the numeric value of Kind, so the order here has to follow that of its
        // enumerators.
        static const char* kind_names[] = {"POSITIONAL_ONLY", "POSITIONAL_OR_KEYWORD",
                                           "VAR_POSITIONAL", "KEYWORD_ONLY", "VAR_KEYWORD"};
        nb::dict annotations = fn->annotations ? nb::borrow<nb::dict>(fn->annotations) : nb::dict();
        const Signature& sig = *fn->sig;
        const Py_ssize_t ndefaults = fn->defaults ? PyTuple_GET_SIZE(fn->defaults) : 0;
        nb::list params;
        for (size_t i = 0; i < sig.params.size(); ++i) {
            const ParamInfo& p = sig.params[i];
            nb::handle name = p.name;
            nb::object def = empty;
            // Defaults belong to the last positional parameters, so they are counted from the end.
            // With three positional parameters and two defaults, parameter 0 is 3 from the end and
            // has none, parameter 1 is 2 from the end and takes item 0, and parameter 2 takes item
            // 1.
            const Py_ssize_t from_end = sig.n_positional - static_cast<Py_ssize_t>(i);
            if (static_cast<Py_ssize_t>(i) < sig.n_positional && from_end <= ndefaults)
                def = nb::borrow(PyTuple_GET_ITEM(fn->defaults, ndefaults - from_end));
            if (p.kind == Kind::KeywordOnly && fn->kwdefaults) {
                PyObject* d = PyDict_GetItem(fn->kwdefaults, p.name);
                if (d)
                    def = nb::borrow(d);
            }
            nb::object ann = annotations.contains(name) ? nb::object(annotations[name]) : empty;
            params.append(parameter(name, parameter.attr(kind_names[static_cast<int>(p.kind)]),
                                    nb::arg("default") = def, nb::arg("annotation") = ann));
        }
        // inspect uses the same marker for an absent annotation in Parameter and in Signature, so
        // `empty` serves for the return value too.
        nb::object ret = annotations.contains("return") ? nb::object(annotations["return"]) : empty;
        return inspect.attr("Signature")(params, nb::arg("return_annotation") = ret)
            .release()
            .ptr();
    } catch (...) {
        set_error_from_exception();
        return nullptr;
    }
}

// A string returned from __reduce__ makes pickle store the object as a global of that name, so a
// function is pickled by reference and has to be found again under its qualified name.
PyObject* function_reduce(PyObject* self, PyObject*) {
    return Py_NewRef(as_fn(self)->qualname);
}

// A function's own __doc__, __module__ and __annotations__ are served by getattro and setattro,
// not by descriptors: the type's namespace keeps plain values under those names (its module
// "tarnel", no docstring), so that the type reads as any class does.
struct OwnAttribute {
    const char* name;
    getter get;
    setter set;
};
const OwnAttribute own_attributes[] = {
    {"__doc__", get_doc, set_doc},
    {"__module__", get_module, set_module},
    {"__annotations__", get_annotations, set_annotations},
};

const OwnAttribute* own_attribute(PyObject* name) {
    // A name that is not a string is left to the generic functions, which raise the TypeError.
    if (!PyUnicode_Check(name))
        return nullptr;
    for (const OwnAttribute& own : own_attributes)
        if (PyUnicode_CompareWithASCIIString(name, own.name) == 0)
            return &own;
    return nullptr;
}

PyObject* function_getattro(PyObject* self, PyObject* name) {
    if (const OwnAttribute* own = own_attribute(name))
        return own->get(self, nullptr);
    return PyObject_GenericGetAttr(self, name);
}

int function_setattro(PyObject* self, PyObject* name, PyObject* value) {
    // Deletion comes through here as well, with a null value that the setters above handle.
    if (const OwnAttribute* own = own_attribute(name))
        return own->set(self, value, nullptr);
    return PyObject_GenericSetAttr(self, name, value);
}

// Entries without a setter are read-only. The __dict__ functions find the dict through the type's
// __dictoffset__, declared among the members below.
PyGetSetDef function_getset[] = {
    {"__name__", get_name, set_name, nullptr, nullptr},
    {"__qualname__", get_qualname, set_qualname, nullptr, nullptr},
    {"__defaults__", get_defaults, set_defaults, nullptr, nullptr},
    {"__kwdefaults__", get_kwdefaults, set_kwdefaults, nullptr, nullptr},
    {"__globals__", get_globals, nullptr, nullptr, nullptr},
    {"__signature__", get_signature, nullptr, nullptr, nullptr},
    {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef function_methods[] = {
    {"__reduce__", function_reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// PyType_FromSpec reads the offsets from members of exactly these names. Without them the type
// would have no vectorcall, instance dict or weak references, although the struct has the fields.
PyMemberDef function_members[] = {
    {"__vectorcalloffset__", T_PYSSIZET, offsetof(FunctionObject, vectorcall), READONLY, nullptr},
    {"__dictoffset__", T_PYSSIZET, offsetof(FunctionObject, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(FunctionObject, weakrefs), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyType_Slot function_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(function_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(function_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(function_clear)},
    {Py_tp_call, reinterpret_cast<void*>(function_call)},
    {Py_tp_descr_get, reinterpret_cast<void*>(function_descr_get)},
    {Py_tp_repr, reinterpret_cast<void*>(function_repr)},
    {Py_tp_getattro, reinterpret_cast<void*>(function_getattro)},
    {Py_tp_setattro, reinterpret_cast<void*>(function_setattro)},
    {Py_tp_getset, function_getset},
    {Py_tp_methods, function_methods},
    {Py_tp_members, function_members},
    {0, nullptr},
};

// Python code can neither instantiate the type nor change its attributes; make_function is what
// creates the objects. is_kit_function compares type names with the one given here, so changing it
// affects which objects are recognised.
PyType_Spec function_spec = {
    "tarnel.compiled_function",
    sizeof(FunctionObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL |
        Py_TPFLAGS_METHOD_DESCRIPTOR | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE,
    function_slots,
};

// Creation ------------------------------------------------------------------------------------

nb::object stored_annotation(const Ann& ann, const AnnotationStyle& style, nb::handle globals,
                             nb::handle locals) {
    using T = Ann::Tag;
    // With text_names, a float annotation is stored as the text 'float' and a str one as
    // 'unicode'; otherwise the type objects are stored. Bool below ignores the style.
    auto builtin = [&](const char* text, PyTypeObject* type) -> nb::object {
        if (style.text_names)
            return checked(PyUnicode_FromString(text));
        return nb::borrow(reinterpret_cast<PyObject*>(type));
    };
    switch (ann.tag) {
    case T::Unannotated:
        // Invalid means "no entry": make_function leaves the key out. An annotation of None is a
        // value of its own, given by NoneValue.
        return {};
    case T::Float:
        return builtin("float", &PyFloat_Type);
    case T::Str:
        return builtin("unicode", &PyUnicode_Type);
    case T::Dict:
        return builtin("dict", &PyDict_Type);
    case T::List:
    // Both forms show the same annotation; they part in check_for, where just ListExact leads to a
    // check.
    case T::ListExact:
        return builtin("list", &PyList_Type);
    case T::Int:
        return builtin("int", &PyLong_Type);
    case T::Bool:
        return nb::borrow(reinterpret_cast<PyObject*>(&PyBool_Type));
    case T::NoneValue:
        return nb::none();
    case T::Text:
        return checked(PyUnicode_FromString(ann.text));
    case T::Expr:
        return evaluate(ann.text, globals, locals);
    case T::Object:
        return nb::borrow(ann.value);
    case T::Builtin: {
        // Gives a borrowed reference, or null when the name is missing, hence the NameError and
        // the borrow.
        PyObject* value = PyDict_GetItemString(PyEval_GetBuiltins(), ann.text);
        if (!value)
            raise_format(PyExc_NameError, "name '%s' is not defined", ann.text);
        return nb::borrow(value);
    }
    }
    return {};
}

nb::object default_object(const Default& d, nb::handle globals, nb::handle locals) {
    using T = Default::Tag;
    switch (d.tag) {
    case T::Required:
        // An invalid object marks a parameter that has to be given, as opposed to a default of
        // None.
        return {};
    case T::None:
        return nb::none();
    case T::Bool:
        return nb::bool_(d.integer != 0);
    case T::Int:
        return checked(PyLong_FromLongLong(d.integer));
    case T::Float:
        return make_float(d.number);
    case T::Text:
        return checked(PyUnicode_FromString(d.text));
    case T::Expr:
        return evaluate(d.text, globals, locals);
    case T::Object:
        return nb::borrow(d.object);
    }
    return {};
}

// The check of a parameter given its default (invalid when required).
Check check_for(const Param& p, nb::handle default_value) {
    switch (p.ann.tag) {
    case Ann::Tag::Float: {
        PyObject* d = default_value.ptr();
        // A default that is no number switches the check off: `x: float = None` must go on
        // accepting None, which a conversion to float would refuse. With no default, or with 1 or
        // 1.5, the parameter is converted.
        return !d || PyFloat_Check(d) || PyLong_Check(d) ? Check::Float : Check::None;
    }
    case Ann::Tag::Str:
        return Check::ExactStr;
    case Ann::Tag::Dict:
        return Check::ExactDict;
    case Ann::Tag::ListExact:
        return Check::ExactList;
    default:
        return Check::None;
    }
}

} // namespace

// Runs the body on values that are already bound: no defaults, no parameter checks and no
// conversion, though run_body still checks the result. The references are borrowed, so the caller
// holds the values during the call. Python errors come out as C++ exceptions, and a wrong callable
// or count as logic_error.
nb::object run_bound(nb::handle fn, PyObject* const* values, size_t n) {
    FunctionObject* f = is_function(fn) ? as_fn(fn.ptr()) : nullptr;
    if (!f || n != f->sig->params.size() || n > 12)
        throw std::logic_error("run_bound needs a kit function and one value per parameter");
    PyObject* bound[12];
    std::copy_n(values, n, bound);
    if (Py_EnterRecursiveCall(" while calling a Python object"))
        throw_pending();
    PyObject* result = run_body(fn.ptr(), f, bound, n);
    Py_LeaveRecursiveCall();
    return checked(result);
}

namespace {

// An empty tag whose type tells own_type which type is wanted.
struct FunctionType : OwnType {};

PyTypeObject* function_type() {
    PyTypeObject* type = own_type<FunctionType>(function_spec);
    if (!type)
        throw_pending();
    return type;
}

} // namespace

// Asks for the type and drops the pointer, so a failure to create it is thrown here rather than
// from the first make_function.
void init_function_type() {
    function_type();
}

// The types this copy makes, in any interpreter, are those whose instances it frees.
bool is_function(nb::handle obj) {
    // The deallocator's address belongs to this copy of the code, so a match also means that the
    // object has the layout as_fn expects.
    return Py_TYPE(obj.ptr())->tp_dealloc == function_dealloc;
}

// Also accepts, by type name, functions made by another copy of this code. Such an object may be
// laid out differently, so a true result does not permit as_fn; that takes is_function.
bool is_kit_function(PyObject* obj) {
    PyTypeObject* tp = Py_TYPE(obj);
    return tp->tp_dealloc == function_dealloc || std::strcmp(tp->tp_name, function_spec.name) == 0;
}

// Setting an entry also makes takes_by_position false, which sends call_by_position through
// vectorcall, where the entry is tried.
void set_direct_entry(nb::handle fn, DirectEntry entry) {
    if (!is_function(fn))
        throw std::logic_error("a direct entry needs a kit function");
    as_fn(fn.ptr())->direct = entry;
}

// The entry is reached from call_by_position, call_by_position_in and call_by_dict. A plain
// vectorcall still runs the implementation, so both have to behave alike.
void set_positional_entry(nb::handle fn, PositionalEntry entry) {
    if (!is_function(fn))
        throw std::logic_error("a positional entry needs a kit function");
    as_fn(fn.ptr())->positional = entry;
}

// The function holds a reference to the owner but just the bare address of the native data, so the
// data must live as long as the owner does.
void set_native(nb::handle fn, nb::handle owner, void* native) {
    if (!is_function(fn))
        throw std::logic_error("native data needs a kit function");
    FunctionObject* f = as_fn(fn.ptr());
    Py_XSETREF(f->data, Py_NewRef(owner.ptr()));
    f->native = native;
}

bool runs(nb::handle obj, Impl impl) {
    return is_function(obj) && as_fn(obj.ptr())->impl == impl;
}

// The native pointer carries no type; a matching implementation is what tells the caller how to
// read it. Null means either another kind of object or a function without native data.
void* native_of(nb::handle obj, Impl impl) {
    return is_function(obj) && as_fn(obj.ptr())->impl == impl ? as_fn(obj.ptr())->native : nullptr;
}

nb::handle Call::home() const {
    return as_fn(fn_)->home;
}

ModuleState& Call::state() const {
    return module_state(as_fn(fn_)->home);
}

// Reports a mismatch between a body and its declaration. Thrown inside a body, it reaches Python
// as a RuntimeError through set_error_from_exception.
void Call::wrong_arity(size_t expected) const {
    throw std::logic_error("a function body reads " + std::to_string(expected) +
                           " arguments of a function with " + std::to_string(count_));
}

void* Call::native() const {
    return as_fn(fn_)->native;
}

// Without data the body sees None, not an invalid handle.
nb::handle Call::data() const {
    return as_fn(fn_)->data ? as_fn(fn_)->data : Py_None;
}

// Looks a global up through the single result cached in the Name. The result is a borrowed handle,
// invalid when neither the globals nor the builtins have the name.
nb::handle Call::find_global(Name& name) const {
    PyObject* globals = as_fn(fn_)->globals;
    const uint64_t stamp = dict_stamp(globals);
    // A stamp of 0 does not count as a match. The dict is compared as well, because the same Name
    // can be used by functions of different modules, each of which then replaces the cached
    // result.
    if (stamp != 0 && name.found_in_ == globals && name.found_at_ == stamp &&
        name.made_in_ == name_generation)
        return name.found_;
    PyObject* v = PyDict_GetItemWithError(globals, name.ptr());
    if (v) {
        name.found_in_ = globals;
        name.found_at_ = watch_dict(globals);
        name.found_ = v; // borrowed: the dict holds it while its stamp is unchanged
        return v;
    }
    // Names found in the builtins are not cached: the stamp covers the globals alone and would not
    // show a change in the builtins.
    return find_global(nb::handle(name.ptr()));
}

nb::handle Call::find_global(nb::handle key) const {
    PyObject* v = PyDict_GetItemWithError(as_fn(fn_)->globals, key.ptr());
    // The builtins are asked only after a clean miss. A lookup can itself fail, for example in a
    // key's comparison, and that error is thrown below rather than taken for a missing name.
    if (!v && !PyErr_Occurred()) {
        PyObject* builtins = PyEval_GetBuiltins();
        v = builtins ? PyDict_GetItemWithError(builtins, key.ptr()) : nullptr;
    }
    if (!v && PyErr_Occurred())
        throw_pending();
    return v;
}

nb::object Call::global(Name& name) const {
    nb::handle v = find_global(name);
    if (!v.is_valid()) {
        PyErr_Format(PyExc_NameError, "name '%U' is not defined", name.ptr());
        throw_pending();
    }
    // Takes a reference of its own, since the body may run code that rebinds the name while it
    // still uses the value.
    return nb::borrow(v);
}

// Builds a function from its declaration, with the home module's dict as its globals. Defaults and
// annotations are evaluated parameter by parameter, then the return annotation. All of that comes
// before the object is allocated, so an exception leaves no half-built function behind.
nb::object make_function(const FunctionDef& def, nb::handle home, const char* qualname,
                         const AnnotationStyle& style, nb::handle eval_locals) {
    nb::handle globals = PyModule_GetDict(home.ptr());
    nb::handle module_name = PyDict_GetItemString(globals.ptr(), "__name__");
    auto sig = std::make_unique<Signature>();
    sig->name = def.name;
    nb::list defaults;
    nb::dict kwdefaults, annotations;
    for (const Param& p : def.params) {
        nb::object value = default_object(p.default_value, globals, eval_locals);
        ParamInfo info{nullptr, p.kind, check_for(p, value)};
        // Interned because call_by_dict compares keyword names by pointer.
        info.name = PyUnicode_InternFromString(p.name);
        if (!info.name)
            throw_pending();
        sig->params.push_back(info);
        const Py_ssize_t index = static_cast<Py_ssize_t>(sig->params.size()) - 1;
        // The default is converted once here, so `x: float = 1` keeps 1.0 and shows that in
        // __defaults__.
        if (info.check == Check::Float && value.is_valid())
            value = make_float(to_double(value));
        switch (p.kind) {
        case Kind::PositionalOnly:
            // Positional-only parameters count in n_positional too: `f(a, /, b)` has n_posonly 1
            // and n_positional 2.
            ++sig->n_posonly;
            [[fallthrough]];
        case Kind::Positional:
            ++sig->n_positional;
            if (value.is_valid())
                defaults.append(value);
            else if (nb::len(defaults) != 0)
                throw std::logic_error(std::string("non-default parameter follows default: ") +
                                       p.name);
            break;
        case Kind::KeywordOnly:
            if (value.is_valid())
                kwdefaults[info.name] = value;
            break;
        case Kind::VarPositional:
            sig->varargs = index;
            break;
        case Kind::VarKeyword:
            sig->varkw = index;
            break;
        }
        // Sorts the checked parameters by index into those converted to float and those merely
        // tested: `f(a: float, b, c: str)` gives converted {0} and tested {2}.
        if (info.check == Check::Float)
            sig->converted.push_back(static_cast<uint16_t>(index));
        else if (info.check != Check::None)
            sig->tested.push_back(static_cast<uint16_t>(index));
        nb::object ann = stored_annotation(p.ann, style, globals, eval_locals);
        if (ann.is_valid())
            annotations[info.name] = ann;
    }
    nb::object ret = stored_annotation(def.ret, style, globals, eval_locals);
    if (ret.is_valid())
        annotations["return"] = ret;
    // A declared dict result is checked in every style, a str result only if the style asks for
    // it, and other return annotations are not enforced.
    if (def.ret.tag == Ann::Tag::Dict) {
        sig->result_check = Check::ExactDict;
        sig->result_name = "dict";
    } else if (def.ret.tag == Ann::Tag::Str && style.check_str_result) {
        sig->result_check = Check::ExactStr;
        sig->result_name = style.str_name;
    }

    nb::object name = checked(PyUnicode_FromString(def.name));
    nb::object qualified = checked(PyUnicode_FromString(qualname ? qualname : def.name));
    nb::object doc = def.doc ? checked(PyUnicode_FromString(def.doc)) : nb::none();
    // No defaults are kept as null, not as an empty tuple, so __defaults__ reads as None.
    nb::object defaults_tuple =
        nb::len(defaults) ? checked(PyList_AsTuple(defaults.ptr())) : nb::object();

    FunctionObject* fn = PyObject_GC_New(FunctionObject, function_type());
    if (!fn)
        throw_pending();
    // PyObject_GC_New leaves the fields unset, so each of them has to be assigned before the
    // object is tracked below: from then on a collection may visit them.
    fn->vectorcall = function_vectorcall;
    fn->dict = nullptr;
    fn->weakrefs = nullptr;
    fn->name = name.release().ptr();
    fn->qualname = qualified.release().ptr();
    fn->module = Py_XNewRef(module_name.ptr());
    fn->doc = doc.release().ptr();
    fn->defaults = defaults_tuple.release().ptr();
    fn->kwdefaults = nb::len(kwdefaults) ? kwdefaults.release().ptr() : nullptr;
    fn->annotations = annotations.release().ptr();
    fn->globals = Py_NewRef(globals.ptr());
    fn->home = Py_NewRef(home.ptr());
    fn->data = def.data.is_valid() ? Py_NewRef(def.data.ptr()) : nullptr;
    fn->native = def.native;
    // From here the function owns the signature, and function_dealloc deletes it.
    fn->sig = sig.release();
    fn->direct = nullptr;
    fn->positional = nullptr;
    fn->impl = def.impl;
    PyObject_GC_Track(fn);
    return nb::steal(reinterpret_cast<PyObject*>(fn));
}

} // namespace tarnel::binding
