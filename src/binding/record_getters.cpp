// Property getters: each reads self and its function's data (an interned attribute name, a
// constant, or a tuple of names and paths) when it runs.
#include "binding/names.h"
#include "binding/record_compiled.h"

namespace tarnel::binding::record::engine {

// Hands out the attribute's value itself, not a copy, so a caller that changes a mutable value
// changes what self holds; list_get and dict_get copy instead.
nb::object stored_get(Call& c) {
    return checked(get_attribute(c.self().ptr(), c.data().ptr()));
}

nb::object constant_get(Call& c) {
    return nb::borrow(c.data());
}

nb::object list_get(Call& c) {
    nb::object v = checked(get_attribute(c.self().ptr(), c.data().ptr()));
    // The slice over the full length is a new list sharing the same elements, so appending to it
    // leaves the stored list alone. Only an exact list takes this path; a subclass goes through
    // to_list.
    return PyList_CheckExact(v.ptr())
               ? checked(PyList_GetSlice(v.ptr(), 0, PyList_GET_SIZE(v.ptr())))
               : to_list(v);
}

nb::object list_or_empty_get(Call& c) {
    nb::object v = checked(get_attribute(c.self().ptr(), c.data().ptr()));
    // The new empty list is not written back: the attribute stays None, and each read gives
    // another list.
    if (v.is_none())
        return checked(PyList_New(0));
    return PyList_CheckExact(v.ptr())
               ? checked(PyList_GetSlice(v.ptr(), 0, PyList_GET_SIZE(v.ptr())))
               : to_list(v);
}

namespace {

// A path's names followed from self ("self" first) or from a module name, looked up now.
nb::object follow(Call& c, PyObject* names) {
    // Needs at least one name, since item 0 is read without a check.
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
    // Starts at 1 because the root used item 0: ("self", "a", "b") gives self.a.b, and a single
    // name gives the root itself.
    for (Py_ssize_t i = 1; i < PyTuple_GET_SIZE(names); ++i)
        v = checked(get_attribute(v.ptr(), PyTuple_GET_ITEM(names, i)));
    return v;
}

} // namespace

// data: (attribute, path for None, path otherwise or None)
nb::object none_or_get(Call& c) {
    PyObject* data = c.data().ptr();
    nb::object v = checked(get_attribute(c.self().ptr(), PyTuple_GET_ITEM(data, 0)));
    if (v.is_none())
        return follow(c, PyTuple_GET_ITEM(data, 1));
    PyObject* otherwise = PyTuple_GET_ITEM(data, 2);
    // The second path starts again from its own root, not from v, which has only served for the
    // None test; 0 or an empty string counts as present here.
    return otherwise == Py_None ? v : follow(c, otherwise);
}

nb::object dict_get(Call& c) {
    nb::object v = checked(get_attribute(c.self().ptr(), c.data().ptr()));
    return PyDict_CheckExact(v.ptr())
               ? checked(PyDict_Copy(v.ptr()))
               : checked(PyObject_CallOneArg(reinterpret_cast<PyObject*>(&PyDict_Type), v.ptr()));
}

// data: the attribute, or (attributes, fallback path or None)
nb::object tuple_get(Call& c) {
    PyObject* data = c.data().ptr();
    // The shape of the data picks the form: anything but a tuple is a single attribute, whose
    // value is converted whole.
    if (!PyTuple_Check(data))
        return to_tuple(checked(get_attribute(c.self().ptr(), data)));
    PyObject* names = PyTuple_GET_ITEM(data, 0);
    PyObject* fallback = PyTuple_GET_ITEM(data, 1);
    const Py_ssize_t n = PyTuple_GET_SIZE(names);
    nb::object out = checked(PyTuple_New(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::object v = checked(get_attribute(c.self().ptr(), PyTuple_GET_ITEM(names, i)));
        // Tests truth, not None, and restarts from self for each item: with names (a, b), fallback
        // (c, d), self.a = 5 and self.b = 0, the result is (5, self.c.d).
        if (fallback != Py_None && !truth(v)) {
            v = nb::borrow(c.self());
            for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(fallback); ++k)
                v = checked(get_attribute(v.ptr(), PyTuple_GET_ITEM(fallback, k)));
        }
        // The tuple takes over the reference, hence the release; a throw before the last item
        // drops a partly filled tuple, which Python permits.
        PyTuple_SET_ITEM(out.ptr(), i, v.release().ptr());
    }
    return out;
}

// data: the path's names
nb::object path_get(Call& c) {
    // Unlike follow, the tuple has no root name: item 0 is already an attribute of self, and an
    // empty tuple gives self.
    nb::object v = nb::borrow(c.self());
    PyObject* names = c.data().ptr();
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names); ++i)
        v = checked(get_attribute(v.ptr(), PyTuple_GET_ITEM(names, i)));
    return v;
}

// data: (attribute, fallback)
nb::object or_get(Call& c) {
    PyObject* data = c.data().ptr();
    nb::object v = checked(get_attribute(c.self().ptr(), PyTuple_GET_ITEM(data, 0)));
    // The fallback is a finished object, returned as it is and shared between calls, not a path to
    // look up.
    return truth(v) ? v : nb::borrow(PyTuple_GET_ITEM(data, 1));
}

nb::object values_tuple_get(Call& c) {
    nb::object v = checked(get_attribute(c.self().ptr(), c.data().ptr()));
    // An exact dict skips the method lookup; other types, dict subclasses included, have their own
    // values method called. {"a": 1, "b": 2} gives (1, 2).
    if (PyDict_CheckExact(v.ptr()))
        return checked(PyList_AsTuple(checked(PyDict_Values(v.ptr())).ptr()));
    return to_tuple(call_method(v, names::values));
}

} // namespace tarnel::binding::record::engine
