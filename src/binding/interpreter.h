// The binding layer's own caches for the interpreter that the kit runs in: made at first use and
// dropped with the interpreter, so that no process-wide static outlives the objects it names. A
// module of the kit loads into one interpreter per process (module.cpp refuses another).
#pragma once

#include <Python.h>

#include <memory>
#include <utility>
#include <vector>

namespace tarnel::binding {

class InterpreterState {
  public:
    // One part of the binding layer's caches. Its destructor runs when the interpreter clears
    // its dict at finalisation, with the interpreter still able to release objects.
    class Part {
      public:
        virtual ~Part() = default;
    };

    // The part of type T, made when first asked for; null when the interpreter cannot keep one
    // now (no memory, or the interpreter is finalising), with no error set.
    template <typename T> static T* part() {
        InterpreterState* state = current();
        if (!state)
            return nullptr;
        const void* tag = tag_of<T>();
        for (auto& [kind, p] : state->parts_)
            if (kind == tag)
                return static_cast<T*>(p.get());
        state->parts_.emplace_back(tag, std::make_unique<T>());
        return static_cast<T*>(state->parts_.back().second.get());
    }

  private:
    template <typename T> static const void* tag_of() {
        static const char tag = 0;
        return &tag;
    }
    static InterpreterState* current();
    static InterpreterState* make();
    static void drop(PyObject* capsule);

    std::vector<std::pair<const void*, std::unique_ptr<Part>>> parts_;
};

// Forgets, without releasing them, the objects this copy of the binding layer made in the
// interpreter that last loaded the module, where the load failed (that interpreter may be gone):
// its caches, types and the names' found values. What the next load needs is made anew in the
// interpreter that runs it.
void forget_interpreter();

} // namespace tarnel::binding
