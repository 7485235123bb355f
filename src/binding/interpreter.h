// The binding layer's own objects and caches in the interpreter that the kit runs in: made at
// first use and released while that interpreter ends (when it clears its dict, before its last
// collection), so that no process-wide static outlives the objects it names and a later
// interpreter starts from nothing. A module of the kit loads into one interpreter at a time
// (module.cpp refuses another).
#pragma once

#include <Python.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tarnel::binding {

class InterpreterState {
  public:
    // One part of the binding layer's objects and caches. Parts are released latest first while
    // the interpreter ends, with the interpreter still able to release objects and the names
    // still made. That is just before the interpreter's last collection, which frees what a
    // part alone kept only if the GC sees every reference within it: a part owns texts and the
    // layer's own types, and names any other object borrowed under a guard, or weakly.
    class Part {
      public:
        virtual ~Part() = default;
    };

    // The part of type T, made when first asked for; null when the interpreter cannot keep one
    // now (no memory, or the interpreter is ending), with no error set.
    template <typename T> static T* part() {
        InterpreterState* state = current();
        if (!state)
            return nullptr;
        if (T* found = state->find<T>())
            return found;
        state->parts_.emplace_back(tag_of<T>(), std::make_unique<T>());
        return static_cast<T*>(state->parts_.back().second.get());
    }

    // Keeps `obj` (a new reference, taken) with the running interpreter until it ends, once per
    // equal object. False when the interpreter keeps nothing now: the reference stays the
    // caller's. Any pending error stays as it was.
    static bool keep(PyObject* obj);

    // This copy's caches serve the running interpreter from now on: what they made in the
    // earlier one stays with it, which releases it when it ends.
    static void leave();

  private:
    template <typename T> static const void* tag_of() {
        static const char tag = 0;
        return &tag;
    }
    template <typename T> T* find() {
        for (auto& [kind, p] : parts_)
            if (kind == tag_of<T>())
                return static_cast<T*>(p.get());
        return nullptr;
    }
    static InterpreterState* current();
    static InterpreterState* make();
    static void drop(PyObject* capsule);
    void release_parts();

    int64_t interpreter_ = -1;
    PyObject* kept_ = nullptr; // a set
    std::vector<std::pair<const void*, std::unique_ptr<Part>>> parts_;
};

// A type of this copy of the layer, made from its slot table in the running interpreter and
// released as that interpreter ends (its instances hold it as long as they live): one part per kind
// of type, `struct FunctionType : OwnType {};`.
struct OwnType : InterpreterState::Part {
    PyTypeObject* type = nullptr;
    ~OwnType() override { Py_XDECREF(type); }
};

// The type of the part `known`, made from `shape` when first asked for; null with the error set
// (a RuntimeError while the interpreter ends).
PyTypeObject* ready_type(OwnType* known, PyType_Spec& shape);
template <typename T> PyTypeObject* own_type(PyType_Spec& shape) {
    return ready_type(InterpreterState::part<T>(), shape);
}

} // namespace tarnel::binding
