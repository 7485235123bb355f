// Python classes and enumerations built by calling their metaclass, as a class statement does.
#pragma once

#include "binding/call.h"
#include "binding/module.h"

#include <optional>
#include <utility>
#include <vector>

namespace tarnel::binding {

class ClassBuilder {
  public:
    // A top-level class of `m`. Without an explicit metaclass it is derived from the bases.
    ClassBuilder(Module& m, const char* name, std::vector<nb::handle> bases = {},
                 const char* doc = nullptr, nb::handle metaclass = {});
    // A class nested in `outer` (qualified name "Outer.Name").
    ClassBuilder(ClassBuilder& outer, const char* name, std::vector<nb::handle> bases = {},
                 const char* doc = nullptr, nb::handle metaclass = {});

    ClassBuilder& method(const FunctionDef& def);
    ClassBuilder& abstract_method(const FunctionDef& def);
    ClassBuilder& static_method(const FunctionDef& def);
    ClassBuilder& class_method(const FunctionDef& def);
    // A property; the setter and deleter defs carry the property's name.
    ClassBuilder& property(const FunctionDef& getter, const FunctionDef* setter = nullptr,
                           const FunctionDef* deleter = nullptr, const char* doc = nullptr);
    ClassBuilder& abstract_property(const FunctionDef& getter, const FunctionDef* setter = nullptr);
    // A method wrapped by decorators, listed outermost first as in source.
    ClassBuilder& decorated(const FunctionDef& def, std::vector<nb::handle> decorators);
    ClassBuilder& attr(const char* name, nb::handle value);

    // A function object with this class's qualified name prefix (not stored).
    nb::object make_method(const FunctionDef& def);

    nb::handle ns() const { return ns_; }
    Module& module() const { return module_; }
    const std::string& qualname() const { return qualname_; }

    // Creates the class object.
    nb::object finish();
    // Creates the class object and binds it in the module namespace.
    nb::object finish_and_bind();

  private:
    void prepare(std::vector<nb::handle> bases, const char* doc, nb::handle metaclass);
    void store(const char* name, nb::handle value);

    Module& module_;
    std::string name_;
    std::string qualname_;
    nb::object bases_;
    nb::object metaclass_;
    nb::object ns_;
};

// The metaclass that a class statement with these bases would use.
nb::object calculate_metaclass(nb::handle explicit_meta, nb::handle bases);

struct EnumSpec {
    const char* name;
    std::vector<std::pair<const char*, nb::object>> members; // aliases repeat a value
    const char* doc = nullptr;
    nb::handle mixin = {}; // e.g. str for text-valued members
};

// An enum.Enum subclass made through the functional API. `owner` is the qualified name of the
// enclosing class, or null for a top-level enumeration.
nb::object make_enum(Module& m, const EnumSpec& definition, const char* owner = nullptr);
// An enumeration nested in the class under construction, stored as a class attribute.
nb::object nested_enum(ClassBuilder& owner, const EnumSpec& definition);

// cls(*args, **keywords). A class called as `type` calls it (its metaclass `type`, or ABCMeta)
// whose __new__ is object's and whose __init__ is a kit function gets its instance allocated and
// the function run on it directly, as the call of a class this builder made does; anything else
// is called.
nb::object construct(nb::handle cls, std::initializer_list<nb::handle> args,
                     std::initializer_list<Keyword> keywords = {});
// The same in vectorcall form (arguments and keyword names as PyObject_Vectorcall takes them):
// a new reference, or null with the error set.
PyObject* call_class(PyObject* cls, PyObject* const* args, size_t nargsf, PyObject* kwnames);

// The value `enum.auto()`.
nb::object enum_auto();

} // namespace tarnel::binding
