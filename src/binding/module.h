// Module frame: multi-phase initialisation, guards, and ordered binding of the namespace.
#pragma once

#include "binding/state.h"

#include <initializer_list>
#include <string>

namespace tarnel::binding {

class Module;

struct ModuleSpec {
    const char* name; // dotted name, e.g. "tarnel.external.ostrel"
    void (*body)(Module&);
    AnnotationStyle style = types_style;
    const char* doc = nullptr;
};

class Module {
  public:
    Module(nb::handle module, const ModuleSpec& definition);

    nb::handle object() const { return module_; }
    nb::handle globals() const { return globals_; }
    nb::handle name_object() const { return name_; }
    const char* name() const { return spec_.name; }
    const AnnotationStyle& style() const { return spec_.style; }
    // The module's private objects.
    ModuleState& state() const;

    // Binds `value` under `name` in the namespace (binding order is insertion order).
    void bind(const char* name, nb::handle value);
    // `import name` (or `import name as alias`), bound in the namespace; returns the module.
    nb::object import(const char* name, const char* alias = nullptr);
    // An imported module that is not bound in the namespace.
    nb::object import_hidden(const char* name);
    // `from module import names...` with the given relative level; each name bound in order.
    void from_import(const char* module, std::initializer_list<const char*> names, int level = 0);
    // One name of `from module import name`, not bound.
    nb::object import_name(const char* module, const char* name, int level = 0);

    // A function object of this module (not bound).
    nb::object make_function(const FunctionDef& def, const char* qualname = nullptr,
                             nb::handle locals = {});
    // A module-level function, created and bound under its name.
    nb::object function(const FunctionDef& def);
    // The same, kept in the module state as the own object of `slot`.
    template <typename E> nb::object own_function(const FunctionDef& def, E slot, Name& name) {
        nb::object f = function(def);
        state().keep(slot, f, &name);
        return f;
    }

    // A logger of the standard logging facility.
    nb::object logger(const char* name);

  private:
    nb::handle module_;
    nb::handle globals_;
    nb::object name_;
    const ModuleSpec& spec_;
};

PyObject* module_init(const ModuleSpec& definition);

} // namespace tarnel::binding

#define TARNEL_MODULE(leaf, definition)                                                            \
    extern "C" NB_EXPORT PyObject* PyInit_##leaf();                                                \
    extern "C" PyObject* PyInit_##leaf() {                                                         \
        return ::tarnel::binding::module_init(definition);                                         \
    }
