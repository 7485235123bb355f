// Property getters: each reads self and its function's data (an interned attribute name, a
// constant, or a tuple of names and paths) when it runs.
#include "binding/record_compiled.h"

namespace tarnel::binding::record::engine {

nb::object stored_get(Call& c) {
    return checked(get_attribute(c.self().ptr(), c.data().ptr()));
}

nb::object constant_get(Call& c) {
    return nb::borrow(c.data());
}

nb::object list_get(Call& c) {
    nb::object v = checked(get_attribute(c.self().ptr(), c.data().ptr()));
    return PyList_CheckExact(v.ptr())
               ? checked(PyList_GetSlice(v.ptr(), 0, PyList_GET_SIZE(v.ptr())))
               : to_list(v);
}

nb::object list_or_empty_get(Call& c) {
    nb::object v = checked(get_attribute(c.self().ptr(), c.data().ptr()));
    if (v.is_none())
        return checked(PyList_New(0));
    return PyList_CheckExact(v.ptr())
               ? checked(PyList_GetSlice(v.ptr(), 0, PyList_GET_SIZE(v.ptr())))
               : to_list(v);
}

namespace {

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
    if (!PyTuple_Check(data))
        return to_tuple(checked(get_attribute(c.self().ptr(), data)));
    PyObject* names = PyTuple_GET_ITEM(data, 0);
    PyObject* fallback = PyTuple_GET_ITEM(data, 1);
    const Py_ssize_t n = PyTuple_GET_SIZE(names);
    nb::object out = checked(PyTuple_New(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::object v = checked(get_attribute(c.self().ptr(), PyTuple_GET_ITEM(names, i)));
        if (fallback != Py_None && !truth(v)) {
            v = nb::borrow(c.self());
            for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(fallback); ++k)
                v = checked(get_attribute(v.ptr(), PyTuple_GET_ITEM(fallback, k)));
        }
        PyTuple_SET_ITEM(out.ptr(), i, v.release().ptr());
    }
    return out;
}

// data: the path's names
nb::object path_get(Call& c) {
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
    return truth(v) ? v : nb::borrow(PyTuple_GET_ITEM(data, 1));
}

nb::object values_tuple_get(Call& c) {
    static Name values{"values"};
    nb::object v = checked(get_attribute(c.self().ptr(), c.data().ptr()));
    if (PyDict_CheckExact(v.ptr()))
        return checked(PyList_AsTuple(checked(PyDict_Values(v.ptr())).ptr()));
    return to_tuple(call_method(v, values));
}

// data: (attributes, labels, divisors or None), or [that, the class, the property's name] for
// rows that follow those of the MRO's next property of that name, read for self and copied into
// the new list.
nb::object rows_get(Call& c) {
    PyObject* data = c.data().ptr();
    nb::object out;
    const bool after_base = PyList_Check(data);
    if (after_base) {
        bool unbound = false;
        nb::object base = mro_next(c.self(), nb::handle(PyList_GET_ITEM(data, 1)),
                                   nb::handle(PyList_GET_ITEM(data, 2)), unbound);
        if (unbound) // a function found where a property was: bound, as super() gives it
            base =
                checked(Py_TYPE(base.ptr())
                            ->tp_descr_get(base.ptr(), c.self().ptr(),
                                           reinterpret_cast<PyObject*>(Py_TYPE(c.self().ptr()))));
        out = checked(PySequence_List(base.ptr()));
        data = PyList_GET_ITEM(data, 0);
    }
    PyObject* names = PyTuple_GET_ITEM(data, 0);
    PyObject* labels = PyTuple_GET_ITEM(data, 1);
    PyObject* divisors = PyTuple_GET_ITEM(data, 2);
    const Py_ssize_t n = PyTuple_GET_SIZE(names);
    if (!after_base)
        out = checked(PyList_New(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::object v = checked(get_attribute(c.self().ptr(), PyTuple_GET_ITEM(names, i)));
        PyObject* divisor = PyTuple_GET_ITEM(divisors, i);
        if (divisor != Py_None)
            v = checked(PyNumber_TrueDivide(v.ptr(), divisor));
        nb::object row = checked(PyTuple_Pack(2, v.ptr(), PyTuple_GET_ITEM(labels, i)));
        if (after_base)
            checked_status(PyList_Append(out.ptr(), row.ptr()));
        else
            PyList_SET_ITEM(out.ptr(), i, row.release().ptr());
    }
    return out;
}

namespace {

// The values a content member reads from obj: its attributes, or the items of its one attribute.
nb::object content_values(PyObject* data, nb::handle obj) {
    PyObject* names = PyList_GET_ITEM(data, 0);
    if (PyList_GET_ITEM(data, 2) == Py_True)
        return checked(PySequence_Tuple(
            nb::object(checked(get_attribute(obj.ptr(), PyTuple_GET_ITEM(names, 0)))).ptr()));
    const Py_ssize_t n = PyTuple_GET_SIZE(names);
    nb::object out = checked(PyTuple_New(n));
    for (Py_ssize_t i = 0; i < n; ++i)
        PyTuple_SET_ITEM(
            out.ptr(), i,
            checked(get_attribute(obj.ptr(), PyTuple_GET_ITEM(names, i))).release().ptr());
    return out;
}

} // namespace

// data: [names, class, over one attribute's items, text prefix]
nb::object content_eq(Call& c) {
    PyObject* data = c.data().ptr();
    nb::handle other = c[1];
    const int is = PyObject_IsInstance(other.ptr(), PyList_GET_ITEM(data, 1));
    if (is < 0)
        throw_pending();
    if (!is)
        return nb::borrow(Py_NotImplemented);
    if (PyList_GET_ITEM(data, 2) == Py_True)
        return checked(PyObject_RichCompare(content_values(data, c.self()).ptr(),
                                            content_values(data, other).ptr(), Py_EQ));
    PyObject* names = PyList_GET_ITEM(data, 0);
    nb::object result;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names); ++i) {
        PyObject* name = PyTuple_GET_ITEM(names, i);
        nb::object mine = checked(get_attribute(c.self().ptr(), name));
        nb::object theirs = checked(get_attribute(other.ptr(), name));
        result = checked(PyObject_RichCompare(mine.ptr(), theirs.ptr(), Py_EQ));
        if (!truth(result))
            break;
    }
    return result.is_valid() ? result : nb::borrow(Py_True);
}

nb::object content_hash(Call& c) {
    const Py_hash_t h = PyObject_Hash(content_values(c.data().ptr(), c.self()).ptr());
    if (h == -1 && PyErr_Occurred())
        throw_pending();
    return checked(PyLong_FromSsize_t(h));
}

nb::object content_repr(Call& c) {
    PyObject* data = c.data().ptr();
    nb::object values = content_values(data, c.self());
    nb::object empty = checked(PyUnicode_FromStringAndSize(nullptr, 0));
    nb::object parts = checked(PyList_New(0));
    checked_status(PyList_Append(parts.ptr(), PyList_GET_ITEM(data, 3)));
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(values.ptr()); ++i) {
        if (i)
            checked_status(PyList_Append(parts.ptr(), nb::object(make_str(", ")).ptr()));
        nb::object text = checked(PyObject_Format(PyTuple_GET_ITEM(values.ptr(), i), empty.ptr()));
        checked_status(PyList_Append(parts.ptr(), text.ptr()));
    }
    checked_status(PyList_Append(parts.ptr(), nb::object(make_str(")")).ptr()));
    return checked(PyUnicode_Join(empty.ptr(), parts.ptr()));
}

} // namespace tarnel::binding::record::engine
