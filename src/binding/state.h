// Module state: the private objects of one extension module, kept with its module object (with
// traverse and clear) instead of in process-wide statics.
#pragma once

#include "binding/access.h"
#include "binding/function.h"

#include <initializer_list>
#include <memory>
#include <utility>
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

    // Native data of one part of the binding layer, kept with the module: made when first asked
    // for, traversed with the module's objects, dropped by clear().
    class Native {
      public:
        virtual ~Native() = default;
        virtual int traverse(visitproc, void*) { return 0; }
    };
    template <typename T> T& native() {
        const void* tag = tag_of<T>();
        for (auto& [kind, part] : natives_)
            if (kind == tag)
                return static_cast<T&>(*part);
        natives_.emplace_back(tag, std::make_unique<T>());
        return static_cast<T&>(*natives_.back().second);
    }

    int traverse(visitproc visit, void* arg);
    void clear();

  private:
    template <typename T> static const void* tag_of() {
        static const char tag = 0;
        return &tag;
    }

    struct Entry {
        PyObject* obj = nullptr;
        Name* name = nullptr;
    };
    void refresh();

    PyObject* globals_; // borrowed: the module owns its namespace
    std::vector<Entry> entries_;
    std::vector<std::pair<const void*, std::unique_ptr<Native>>> natives_;
    uint64_t version_ = 0;
    uint64_t holding_ = 0;
};

// The state of a module object of the kit.
ModuleState& module_state(PyObject* module);

} // namespace tarnel::binding
