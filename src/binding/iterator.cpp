/*
 * Wraps a C++ state object in a Python iterator whose type is made on first use. Each request for
 * an item is passed to the state. Exhaustion, an exception, an explicit close and deallocation all
 * meet in one closing routine, which empties the state pointer, so whichever comes first does the
 * work and later ones find nothing left.
 */
#include "binding/iterator.h"

#include "binding/call.h"
#include "binding/interpreter.h"

#include <structmember.h>

namespace tarnel::binding {

namespace {

struct IteratorObject {
    PyObject_HEAD IteratorState* state; // null once closed
    PyObject* weakrefs;
};

void close_state(IteratorObject* it) {
    if (IteratorState* state = it->state) {
        // Detached before close() runs, so code that reaches this iterator again meanwhile sees it
        // as closed and cannot delete the state twice.
        it->state = nullptr;
        try {
            state->close();
        } catch (nb::python_error& e) {
            // Left pending for the caller to report; other C++ exceptions are dropped, and the
            // state is deleted either way.
            e.restore();
        } catch (...) {
        }
        delete state;
    }
}

PyObject* iterator_next(PyObject* self) {
    auto* it = reinterpret_cast<IteratorObject*>(self);
    // Null with no error set is how tp_iternext signals the end.
    if (!it->state)
        return nullptr;
    try {
        nb::object item = it->state->next();
        if (item.is_valid())
            return item.release().ptr();
    } catch (...) {
        set_error_from_exception();
    }
    // Ended or failed: close, keeping a pending error ahead of any raised while closing.
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    close_state(it);
    // After plain exhaustion `type` is null, so an error from closing stays pending and reaches
    // the caller instead of a normal end.
    if (type) {
        PyErr_Clear();
        PyErr_Restore(type, value, tb);
    }
    return nullptr;
}

PyObject* iterator_close(PyObject* self, PyObject*) {
    close_state(reinterpret_cast<IteratorObject*>(self));
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

void iterator_dealloc(PyObject* self) {
    auto* it = reinterpret_cast<IteratorObject*>(self);
    PyTypeObject* type = Py_TYPE(self);
    if (it->weakrefs)
        PyObject_ClearWeakRefs(self);
    PyObject *etype, *evalue, *etb;
    // Deallocation can happen while an error is pending; it is set aside so that only a closing
    // error is reported as unraisable.
    PyErr_Fetch(&etype, &evalue, &etb);
    close_state(it);
    if (PyErr_Occurred())
        PyErr_WriteUnraisable(self);
    PyErr_Restore(etype, evalue, etb);
    PyObject_Free(self);
    // An instance of a heap type owns a reference to its type, dropped only after the memory is
    // freed.
    Py_DECREF(type);
}

PyMethodDef iterator_methods[] = {
    {"close", iterator_close, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyMemberDef iterator_members[] = {
    {"__weaklistoffset__", T_PYSSIZET, offsetof(IteratorObject, weakrefs), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyType_Slot iterator_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(iterator_dealloc)},
    {Py_tp_iter, reinterpret_cast<void*>(PyObject_SelfIter)},
    {Py_tp_iternext, reinterpret_cast<void*>(iterator_next)},
    {Py_tp_methods, iterator_methods},
    {Py_tp_members, iterator_members},
    {0, nullptr},
};

PyType_Spec iterator_spec = {
    "tarnel.compiled_generator",
    sizeof(IteratorObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE,
    iterator_slots,
};

struct IteratorType : OwnType {};

} // namespace

nb::object make_iterator(std::unique_ptr<IteratorState> state) {
    PyTypeObject* type = own_type<IteratorType>(iterator_spec);
    auto* it = type ? PyObject_New(IteratorObject, type) : nullptr;
    if (!it)
        throw_pending();
    // Ownership passes only once the object exists; PyObject_New leaves these fields
    // uninitialised, so both must be set.
    it->state = state.release();
    it->weakrefs = nullptr;
    return nb::steal(reinterpret_cast<PyObject*>(it));
}

} // namespace tarnel::binding
