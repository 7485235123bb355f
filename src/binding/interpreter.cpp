#include "binding/interpreter.h"

#include "binding/access.h"
#include "binding/function.h"

#include <cstdio>
#include <new>

namespace tarnel::binding {

namespace {

// The state of this copy of the binding layer (each extension module links its own) in the
// interpreter it serves, known while that interpreter's dict holds its capsule.
InterpreterState* made = nullptr;
// The interpreter whose state was released last: nothing more is kept in it while it ends.
int64_t ended = -1;

// The caches that name the served interpreter's objects start anew: the names are made again
// when next used, and the dict watcher is found again.
void serve_next() {
    made = nullptr;
    ++name_generation;
    forget_dict_watch();
}

} // namespace

void InterpreterState::release_parts() {
    // Latest first; a part that a release asks for anew is released in turn.
    while (!parts_.empty()) {
        std::unique_ptr<Part> p = std::move(parts_.back().second);
        parts_.pop_back();
        p.reset();
    }
}

void InterpreterState::drop(PyObject* capsule) {
    auto* state = static_cast<InterpreterState*>(PyCapsule_GetPointer(capsule, nullptr));
    ended = state->interpreter_;
    // The parts release their objects while the names they may use are still made.
    state->release_parts();
    if (state == made)
        serve_next();
    Py_XDECREF(state->kept_);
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
    PyInterpreterState* interpreter = PyInterpreterState_Get();
    const int64_t id = PyInterpreterState_GetID(interpreter);
    // An ending interpreter has cleared its dict: a new one would never be released.
    if (id == -1 || id == ended) {
        PyErr_Clear();
        return nullptr;
    }
    PyObject* registry = PyInterpreterState_GetDict(interpreter);
    if (!registry) {
        PyErr_Clear();
        return nullptr;
    }
    // One key per copy of the layer: the address of its own state variable.
    char key[48];
    std::snprintf(key, sizeof key, "tarnel.binding.%p", static_cast<void*>(&made));
    auto* state = new (std::nothrow) InterpreterState();
    if (state) {
        state->interpreter_ = id;
        state->kept_ = PySet_New(nullptr);
    }
    PyObject* capsule = state && state->kept_ ? PyCapsule_New(state, nullptr, drop) : nullptr;
    if (!capsule || PyDict_SetItemString(registry, key, capsule) < 0) {
        if (capsule) {
            PyCapsule_SetDestructor(capsule, nullptr); // the interpreter is not ending
            Py_DECREF(capsule);
        }
        if (state) {
            Py_XDECREF(state->kept_);
            delete state;
        }
        PyErr_Clear();
        return nullptr;
    }
    Py_DECREF(capsule); // the interpreter's dict keeps it
    return state;
}

bool InterpreterState::keep(PyObject* obj) {
    InterpreterState* state = current();
    if (!state)
        return false;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    const bool kept = PySet_Add(state->kept_, obj) == 0;
    if (kept)
        Py_DECREF(obj);
    else
        PyErr_Clear();
    PyErr_Restore(type, value, traceback);
    return kept;
}

void InterpreterState::leave() {
    serve_next();
}

PyTypeObject* ready_type(OwnType* known, PyType_Spec& shape) {
    if (!known) {
        if (!PyErr_Occurred())
            PyErr_Format(PyExc_RuntimeError, "%s cannot be made while the interpreter ends",
                         shape.name);
        return nullptr;
    }
    if (!known->type)
        known->type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&shape));
    return known->type;
}

} // namespace tarnel::binding
