/*
 * Keeps a module's objects in numbered slots and tracks which named ones its namespace still binds
 * to the same object. keep() fills a slot and voids the remembered answer, which holds() then has
 * refresh() rebuild as a bit mask. traverse() and clear() let the garbage collector see and drop
 * the slots and native parts.
 */
#include "binding/state.h"

#include <stdexcept>

namespace tarnel::binding {

ModuleState& module_state(PyObject* module) {
    auto* slot = static_cast<ModuleState**>(PyModule_GetState(module));
    if (!slot || !*slot)
        throw std::logic_error("the module has no state");
    return **slot;
}

void ModuleState::keep(int slot, nb::handle obj, Name* name) {
    // Named slots stop at 63 because each needs its own bit in the 64-bit holding_ mask.
    if (slot < 0 || (name && slot >= 64))
        throw std::logic_error("module state slot out of range");
    if (static_cast<size_t>(slot) >= entries_.size())
        entries_.resize(slot + 1);
    Entry& e = entries_[slot];
    Py_XSETREF(e.obj, Py_NewRef(obj.ptr()));
    e.name = name;
    version_ = 0; // recompute on the next question
}

void ModuleState::refresh() {
    // A zero stamp is never trusted by holds(), which then refreshes on every question.
    const uint64_t version = watch_dict(globals_);
    uint64_t holding = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.name || !e.obj)
            continue;
        PyObject* bound = PyDict_GetItemWithError(globals_, e.name->ptr());
        if (!bound && PyErr_Occurred())
            PyErr_Clear(); // an unhashable-key failure cannot happen for a str; treat as unbound
        if (bound == e.obj)
            holding |= uint64_t{1} << i;
    }
    holding_ = holding;
    version_ = version;
}

int ModuleState::traverse(visitproc visit, void* arg) {
    for (const Entry& e : entries_)
        Py_VISIT(e.obj);
    for (auto& [kind, part] : natives_)
        if (int r = part->traverse(visit, arg))
            return r;
    return 0;
}

void ModuleState::clear() {
    // Dropped first: a part may release objects whose finalisers ask for the state again.
    decltype(natives_) natives;
    // After the swap, a finaliser that calls native() meets an empty member list, not one being
    // destroyed.
    natives.swap(natives_);
    natives.clear();
    for (Entry& e : entries_)
        Py_CLEAR(e.obj);
    holding_ = 0;
    version_ = 0;
}

} // namespace tarnel::binding
