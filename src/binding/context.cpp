/*
 * Enters a context manager on construction and leaves it through one of the exit methods or, if
 * neither ran, the destructor. A valid exit_ marks the context as still open.
 */
#include "binding/context.h"

#include "binding/call.h"

namespace tarnel::binding {

With::With(nb::handle manager) {
    nb::object type = nb::borrow(reinterpret_cast<PyObject*>(Py_TYPE(manager.ptr())));
    nb::object enter = type.attr("__enter__");
    // Looked up before __enter__ runs, so a manager without __exit__ fails before it is entered.
    exit_ = type.attr("__exit__");
    value_ = enter(manager);
    exit_ = nb::steal(PyMethod_New(exit_.ptr(), manager.ptr()));
    if (!exit_.is_valid())
        throw_pending();
}

With::~With() {
    if (!exit_.is_valid())
        return;
    // Unwinding past an open context: leave it without raising from a destructor.
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyObject* r = PyObject_CallFunctionObjArgs(exit_.ptr(), Py_None, Py_None, Py_None, nullptr);
    if (!r)
        PyErr_Clear();
    Py_XDECREF(r);
    PyErr_Restore(type, value, tb);
}

void With::exit() {
    // Moved out first, so the destructor makes no second call when __exit__ raises.
    nb::object exit = std::move(exit_);
    exit(nb::none(), nb::none(), nb::none());
}

bool With::exit(nb::python_error& error) {
    nb::object exit = std::move(exit_);
    nb::object tb = error.traceback();
    nb::object r =
        exit(nb::borrow(error.type()), nb::borrow(error.value()), tb.is_valid() ? tb : nb::none());
    // The truth test can itself raise, and that error then replaces the suppression answer.
    const int suppressed = PyObject_IsTrue(r.ptr());
    if (suppressed < 0)
        throw_pending();
    return suppressed == 1;
}

} // namespace tarnel::binding
