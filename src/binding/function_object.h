// Internal layout of function objects, shared by function.cpp and signature.cpp.
#pragma once

#include "binding/function.h"

namespace tarnel::binding {

struct ParamInfo {
    PyObject* name; // interned
    Kind kind;
    Check check;
};

struct Signature {
    std::string name; // the name used in argument-error texts
    std::vector<ParamInfo> params;
    Py_ssize_t n_positional = 0; // positional-only and positional-or-keyword parameters
    Py_ssize_t n_posonly = 0;
    Py_ssize_t varargs = -1;         // index of *args, or -1
    Py_ssize_t varkw = -1;           // index of **kwargs, or -1
    std::vector<uint16_t> converted; // parameters converted to float on entry, in order
    std::vector<uint16_t> tested;    // parameters tested for an exact type, in order
    bool has_checks() const { return !converted.empty() || !tested.empty(); }
    Check result_check = Check::None;
    std::string result_name;

    Signature() = default;
    Signature(const Signature&) = delete;
    Signature& operator=(const Signature&) = delete;
    ~Signature() {
        for (ParamInfo& p : params)
            Py_XDECREF(p.name);
    }
};

struct FunctionObject {
    PyObject_HEAD vectorcallfunc vectorcall;
    PyObject* dict;
    PyObject* weakrefs;
    PyObject* name;
    PyObject* qualname;
    PyObject* module;
    PyObject* doc;
    PyObject* defaults;    // tuple or nullptr
    PyObject* kwdefaults;  // dict or nullptr
    PyObject* annotations; // dict
    PyObject* globals;     // the module namespace
    PyObject* home;        // the module object whose state the function may read
    PyObject* data;        // or nullptr
    void* native;          // C++ data kept alive by `data`, or nullptr
    Signature* sig;
    Impl impl;
    DirectEntry direct;         // or nullptr
    PositionalEntry positional; // or nullptr
};

struct FunctionAccess {
    static Call make(PyObject* fn, PyObject** values, size_t count) {
        return Call(fn, values, count);
    }
};

// Binds positional arguments and keywords to `values` (one new reference per parameter),
// applies the declared conversions and checks. Returns false with a Python error set.
bool bind_arguments(FunctionObject* fn, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    PyObject** values);

// The declared float conversions and exact-type tests on bound values (new references, a
// converted one replaced). Returns false with a Python error set.
bool apply_checks(const Signature& sig, PyObject** values);

// Calls the kit function `callable` with every declared parameter given by position (`n`
// borrowed arguments) as its vectorcall does, without the call protocol's dispatch; any other
// call goes through the protocol.
PyObject* call_by_position(PyObject* callable, PyObject* const* args, size_t n);
// The same with arguments in an array of the caller's that the call may overwrite.
PyObject* call_by_position_in(PyObject* callable, PyObject** args, size_t n);

// f(*args, **kwargs) for a tuple and an exact dict: a kit function whose parameters beyond the
// positional arguments are the dict's keys themselves, in its order, is run on them as its
// binding would bind them; any other call goes through the protocol.
PyObject* call_by_dict(PyObject* callable, PyObject* args, PyObject* kwargs);

// Raises the compiled-Python text for a wrong positional count.
void raise_argtuple_invalid(const char* name, bool exact, Py_ssize_t min, Py_ssize_t max,
                            Py_ssize_t found);

} // namespace tarnel::binding
