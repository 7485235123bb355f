// Module state: the private objects of one extension module, kept with its module object (with
// traverse and clear) instead of in process-wide statics.
#pragma once

#include "binding/cpython/internals.h"
#include "binding/function.h"

#include <initializer_list>
#include <vector>

namespace tarnel::binding {

class ModuleState {
  public:
    explicit ModuleState(PyObject* globals) : globals_(globals) {}
    ~ModuleState() { clear(); }
    ModuleState(const ModuleState&) = delete;
    ModuleState& operator=(const ModuleState&) = delete;

    // Keeps `obj` in slot `slot`. With a name, it is an own object: a fast path relying on it
    // runs only while the module namespace still binds that name to it.
    void keep(int slot, nb::handle obj, Name* name = nullptr);
    template <typename E> void keep(E slot, nb::handle obj, Name* name = nullptr) {
        keep(static_cast<int>(slot), obj, name);
    }
    // The object kept in `slot` (borrowed), or null.
    PyObject* object(int slot) const {
        return static_cast<size_t>(slot) < entries_.size() ? entries_[slot].obj : nullptr;
    }
    template <typename E> PyObject* object(E slot) const { return object(static_cast<int>(slot)); }

    // Whether every own object of `mask` (bit i for slot i) is still what its name binds. The
    // answer is remembered with the version tag of the namespace dict, so it costs a dictionary
    // lookup per own object only after the namespace changed.
    bool holds(uint64_t mask) {
        const uint64_t version = dict_stamp(globals_);
        if (version == 0 || version != version_)
            refresh();
        return (holding_ & mask) == mask;
    }
    template <typename E> bool holds(std::initializer_list<E> slots) {
        uint64_t mask = 0;
        for (E s : slots)
            mask |= uint64_t{1} << static_cast<int>(s);
        return holds(mask);
    }

    int traverse(visitproc visit, void* arg);
    void clear();

  private:
    struct Entry {
        PyObject* obj = nullptr;
        Name* name = nullptr;
    };
    void refresh();

    PyObject* globals_; // borrowed: the module owns its namespace
    std::vector<Entry> entries_;
    uint64_t version_ = 0;
    uint64_t holding_ = 0;
};

// The state of a module object of the kit.
ModuleState& module_state(PyObject* module);

} // namespace tarnel::binding
