#include "binding/interpreter.h"

#include "binding/access.h"
#include "binding/function.h"
#include "binding/iterator.h"

#include <cstdio>
#include <new>

namespace tarnel::binding {

namespace {

// The state of this copy of the binding layer (each extension module links its own), known while
// the interpreter's dict holds its capsule.
InterpreterState* made = nullptr;

} // namespace

void InterpreterState::drop(PyObject* capsule) {
    auto* state = static_cast<InterpreterState*>(PyCapsule_GetPointer(capsule, nullptr));
    if (state == made)
        made = nullptr;
    delete state;
}

InterpreterState* InterpreterState::current() {
    if (made)
        return made;
    // Made on the way of any call, an error pending included: that error stays as it was.
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    made = make();
    PyErr_Restore(type, value, traceback);
    return made;
}

InterpreterState* InterpreterState::make() {
    PyObject* registry = PyInterpreterState_GetDict(PyInterpreterState_Get());
    if (!registry) {
        PyErr_Clear();
        return nullptr;
    }
    // One key per copy of the layer: the address of its own state variable.
    char key[48];
    std::snprintf(key, sizeof key, "tarnel.binding.%p", static_cast<void*>(&made));
    auto* state = new (std::nothrow) InterpreterState();
    PyObject* capsule = state ? PyCapsule_New(state, nullptr, drop) : nullptr;
    if (!capsule || PyDict_SetItemString(registry, key, capsule) < 0) {
        if (capsule)
            Py_DECREF(capsule); // frees the state
        else
            delete state;
        PyErr_Clear();
        return nullptr;
    }
    Py_DECREF(capsule); // the interpreter's dict keeps it
    return state;
}

void forget_interpreter() {
    made = nullptr; // that interpreter's dict owns it
    forget_function_type();
    forget_iterator_type();
    forget_dict_watch();
    forget_names();
}

} // namespace tarnel::binding
