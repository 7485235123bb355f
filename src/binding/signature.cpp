// Argument binding with the rules and error texts of compiled Python functions.
#include "binding/function_object.h"

namespace tarnel::binding {

void raise_argtuple_invalid(const char* name, bool exact, Py_ssize_t min, Py_ssize_t max,
                            Py_ssize_t found) {
    Py_ssize_t expected;
    const char* more_or_less;
    if (found < min) {
        expected = min;
        more_or_less = "at least";
    } else {
        expected = max;
        more_or_less = "at most";
    }
    if (exact)
        more_or_less = "exactly";
    PyErr_Format(PyExc_TypeError, "%.200s() takes %.8s %zd positional argument%.1s (%zd given)",
                 name, more_or_less, expected, expected == 1 ? "" : "s", found);
}

namespace {

bool same_name(PyObject* a, PyObject* b) {
    if (a == b)
        return true;
    return PyUnicode_GET_LENGTH(a) == PyUnicode_GET_LENGTH(b) && PyUnicode_Compare(a, b) == 0;
}

// Whether every keyword is one of the parameter names itself (the interned name a call site
// passes): then no keyword can equal a name without being it.
bool keywords_identical(const Signature& sig, PyObject* kwnames, Py_ssize_t nkw) {
    for (Py_ssize_t j = 0; j < nkw; ++j) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, j);
        bool found = false;
        for (const ParamInfo& p : sig.params)
            if (p.name == key) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

// Index of the keyword named `name` in kwnames, or -1.
Py_ssize_t find_keyword(PyObject* kwnames, Py_ssize_t nkw, PyObject* name, bool identical) {
    for (Py_ssize_t j = 0; j < nkw; ++j)
        if (PyTuple_GET_ITEM(kwnames, j) == name)
            return j;
    if (identical)
        return -1;
    for (Py_ssize_t j = 0; j < nkw; ++j)
        if (same_name(PyTuple_GET_ITEM(kwnames, j), name))
            return j;
    return -1;
}

const char* expected_type_name(Check check) {
    switch (check) {
    case Check::ExactStr:
        return "str";
    case Check::ExactDict:
        return "dict";
    case Check::ExactList:
        return "list";
    default:
        return "";
    }
}

PyTypeObject* expected_type(Check check) {
    switch (check) {
    case Check::ExactStr:
        return &PyUnicode_Type;
    case Check::ExactDict:
        return &PyDict_Type;
    case Check::ExactList:
        return &PyList_Type;
    default:
        return nullptr;
    }
}

} // namespace

// Float conversions first, in parameter order, then the exact-type tests in parameter order.
bool apply_checks(const Signature& sig, PyObject** values) {
    for (uint16_t i : sig.converted) {
        if (PyFloat_CheckExact(values[i]))
            continue;
        // An exact int converts as its float() does, without the intermediate float object.
        double d =
            PyLong_CheckExact(values[i]) ? PyLong_AsDouble(values[i]) : PyFloat_AsDouble(values[i]);
        if (d == -1.0 && PyErr_Occurred())
            return false;
        PyObject* f = PyFloat_FromDouble(d);
        if (!f)
            return false;
        Py_SETREF(values[i], f);
    }
    for (uint16_t i : sig.tested) {
        const Check check = sig.params[i].check;
        PyObject* v = values[i];
        if (v == Py_None || Py_TYPE(v) == expected_type(check))
            continue;
        PyErr_Format(
            PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)",
            PyUnicode_AsUTF8(sig.params[i].name), expected_type_name(check), Py_TYPE(v)->tp_name);
        return false;
    }
    return true;
}

namespace {

// The binding of a call whose keywords are each a parameter's name itself (the interned name a
// call site passes), none of them given by position too, with every parameter given or
// defaulted: each keyword found once, the rest defaulted. False, with `values` left empty, for
// any other call (the general binding then decides, and words any error).
bool bind_by_keyword_names(FunctionObject* fn, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames, PyObject** values) {
    const Signature& sig = *fn->sig;
    const Py_ssize_t npos = sig.n_positional;
    const size_t n = sig.params.size();
    const Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
    if (sig.varargs >= 0 || sig.varkw >= 0 || nargs > npos)
        return false;
    auto undo = [&] {
        for (size_t i = 0; i < n; ++i)
            Py_CLEAR(values[i]);
        return false;
    };
    for (Py_ssize_t j = 0; j < nkw; ++j) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, j);
        size_t i = static_cast<size_t>(nargs);
        while (i < n && sig.params[i].name != key)
            ++i;
        if (i == n || sig.params[i].kind == Kind::PositionalOnly || values[i])
            return undo();
        values[i] = Py_NewRef(args[nargs + j]);
    }
    for (Py_ssize_t i = 0; i < nargs; ++i)
        values[i] = Py_NewRef(args[i]);
    const Py_ssize_t ndefaults = fn->defaults ? PyTuple_GET_SIZE(fn->defaults) : 0;
    for (Py_ssize_t i = nargs; i < npos; ++i) {
        if (values[i])
            continue;
        if (i < npos - ndefaults)
            return undo();
        values[i] = Py_NewRef(PyTuple_GET_ITEM(fn->defaults, ndefaults - npos + i));
    }
    for (size_t i = static_cast<size_t>(npos); i < n; ++i) {
        if (values[i])
            continue;
        PyObject* d =
            fn->kwdefaults ? PyDict_GetItemWithError(fn->kwdefaults, sig.params[i].name) : nullptr;
        if (!d) {
            PyErr_Clear();
            return undo();
        }
        values[i] = Py_NewRef(d);
    }
    return true;
}

} // namespace

bool bind_arguments(FunctionObject* fn, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    PyObject** values) {
    const Signature& sig = *fn->sig;
    const char* name = sig.name.c_str();
    const Py_ssize_t npos = sig.n_positional;
    const Py_ssize_t ndefaults = fn->defaults ? PyTuple_GET_SIZE(fn->defaults) : 0;
    const Py_ssize_t min_pos = npos > ndefaults ? npos - ndefaults : 0;
    const bool exact = min_pos == npos && sig.varargs < 0;
    const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;

    // The common call: every parameter given by position.
    if (!kwnames && nargs == npos && static_cast<size_t>(npos) == sig.params.size()) {
        for (Py_ssize_t i = 0; i < nargs; ++i)
            values[i] = Py_NewRef(args[i]);
        return !sig.has_checks() || apply_checks(sig, values);
    }
    if (nargs > npos && sig.varargs < 0) {
        raise_argtuple_invalid(name, exact, min_pos, npos, nargs);
        return false;
    }
    if (nkw && bind_by_keyword_names(fn, args, nargs, kwnames, values))
        return !sig.has_checks() || apply_checks(sig, values);
    const Py_ssize_t ncopy = nargs < npos ? nargs : npos;
    for (Py_ssize_t i = 0; i < ncopy; ++i)
        values[i] = Py_NewRef(args[i]);
    if (sig.varargs >= 0) {
        const Py_ssize_t extra = nargs > npos ? nargs - npos : 0;
        PyObject* rest = PyTuple_New(extra);
        if (!rest)
            return false;
        for (Py_ssize_t i = 0; i < extra; ++i)
            PyTuple_SET_ITEM(rest, i, Py_NewRef(args[npos + i]));
        values[sig.varargs] = rest;
    }
    if (sig.varkw >= 0 && !(values[sig.varkw] = PyDict_New()))
        return false;

    // Positional parameters not given by position: by keyword, else required ones fail.
    const bool identical = nkw && keywords_identical(sig, kwnames, nkw);
    Py_ssize_t used = 0;
    for (Py_ssize_t i = ncopy; i < npos; ++i) {
        const ParamInfo& p = sig.params[i];
        // Once every keyword is taken, no other parameter can be named by one.
        Py_ssize_t j = p.kind == Kind::Positional && used < nkw
                           ? find_keyword(kwnames, nkw, p.name, identical)
                           : -1;
        if (j >= 0) {
            values[i] = Py_NewRef(args[nargs + j]);
            ++used;
        } else if (i < min_pos) {
            raise_argtuple_invalid(name, exact, min_pos, npos, i);
            return false;
        }
    }
    // The defaults dict is walked alongside: while its entries come in parameter order (as
    // made), each default is read there instead of looked up.
    Py_ssize_t cursor = 0;
    PyObject *default_key = nullptr, *default_value = nullptr;
    bool walking =
        fn->kwdefaults && PyDict_Next(fn->kwdefaults, &cursor, &default_key, &default_value);
    for (size_t i = npos; i < sig.params.size(); ++i) {
        const ParamInfo& p = sig.params[i];
        if (p.kind != Kind::KeywordOnly)
            continue;
        PyObject* d = nullptr;
        if (walking && default_key == p.name) {
            d = default_value;
            walking = PyDict_Next(fn->kwdefaults, &cursor, &default_key, &default_value);
        }
        Py_ssize_t j = used < nkw ? find_keyword(kwnames, nkw, p.name, identical) : -1;
        if (j >= 0) {
            values[i] = Py_NewRef(args[nargs + j]);
            ++used;
            continue;
        }
        if (!d && fn->kwdefaults)
            d = PyDict_GetItemWithError(fn->kwdefaults, p.name);
        if (!d) {
            if (!PyErr_Occurred())
                PyErr_Format(PyExc_TypeError, "%s() needs keyword-only argument %U", name, p.name);
            return false;
        }
        values[i] = Py_NewRef(d);
    }
    // Keywords left over: a repeated positional argument, **kwargs, or an unknown name.
    if (used < nkw) {
        for (Py_ssize_t j = 0; j < nkw; ++j) {
            PyObject* key = PyTuple_GET_ITEM(kwnames, j);
            Py_ssize_t match = -1;
            for (size_t i = 0; i < sig.params.size(); ++i) {
                const ParamInfo& p = sig.params[i];
                if ((p.kind == Kind::Positional || p.kind == Kind::KeywordOnly) &&
                    same_name(p.name, key)) {
                    match = static_cast<Py_ssize_t>(i);
                    break;
                }
            }
            if (match >= 0 && match >= ncopy)
                continue; // taken above
            if (match >= 0) {
                PyErr_Format(PyExc_TypeError, "%s() got multiple values for keyword argument '%U'",
                             name, key);
                return false;
            }
            if (sig.varkw >= 0) {
                if (PyDict_SetItem(values[sig.varkw], key, args[nargs + j]) < 0)
                    return false;
                continue;
            }
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", name,
                         key);
            return false;
        }
    }
    for (Py_ssize_t i = min_pos; i < npos; ++i)
        if (!values[i])
            values[i] = Py_NewRef(PyTuple_GET_ITEM(fn->defaults, ndefaults - npos + i));

    return !sig.has_checks() || apply_checks(sig, values);
}

} // namespace tarnel::binding
