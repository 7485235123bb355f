// The record engine's compiled tables: what its functions read from their data, made once when
// the class is made (record_compile.cpp) from the rows of record.h. Internal to the engine.
#pragma once

#include "binding/access.h"
#include "binding/call.h"
#include "binding/class_path.h"
#include "binding/record.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnel::binding::record::engine {

// A module-level name looked up when the body runs (in the module namespace, then builtins):
// what the namespace gave is kept, borrowed, while the namespace's stamp holds.
struct ModuleName {
    nb::object key; // interned
    mutable PyObject* in = nullptr;
    mutable uint64_t at = 0;
    mutable PyObject* found = nullptr;
};
// The value of the name, else the NameError of an unbound name.
nb::handle lookup(Call& c, const ModuleName& name);

struct CompiledSource {
    Source::Kind kind = Source::Kind::Param;
    size_t param = 0;
    size_t index = 0;    // Prepared
    ModuleName cls;      // TruthyOrNew: the class made when the parameter is false
    nb::object constant; // Constant: the value; TruthyOrNew: the class's arguments, or invalid
    Impl hook = nullptr;
    // Path: the interned names; a module-rooted path remembers (root, value) in a slot of the
    // function's data list, which the GC traverses; a self path remembers (class of self, value,
    // the classes passed through) there, with the stamps they were found by here.
    std::vector<nb::object> path;
    ModuleName root; // path[0], as a module global
    bool through_self = false;
    size_t slot = 0;
    mutable ClassPath found_by;
    // Choice: the two paths, chosen by the parameter `param`.
    std::vector<CompiledSource> choices;
    bool by_truth = false;
};

// A step row; a check's data is its CheckRow, with the operands here.
struct CompiledStep : CheckRow {
    Step::Kind kind;
    CheckFn check = nullptr;
    nb::object attribute;
    CompiledSource source;
    Transform transform = Transform::AsGiven;
    // Base: positional sources, then keyword sources named by `keywords`.
    std::vector<CompiledSource> positional;
    std::vector<CompiledSource> by_keyword;
    nb::object keywords;  // tuple of interned names, or invalid
    CompiledSource other; // Check: the second operand, when has_other
    Impl hook = nullptr;
    // Base: the MRO's next __init__ last found for a class, valid while its stamp holds (a
    // change to any class dict on its MRO gives the class a new version).
    struct {
        TypeStamp stamp;
        PyObject* init = nullptr; // borrowed from the class dict that holds it
    } mutable next;
    mutable AttributeSlot slot; // Store: the attribute's place in the instances
    bool plain_store = false;   // Store: a parameter's value as given
    bool float_store = false;   // Store: a parameter's value as a float (as given for a float)
    // Check: the members of a class source, as last read, valid while that class is unchanged.
    mutable TypeStamp member_stamp;
    mutable std::vector<nb::object> member_values;
    // Whether every member compares as object does (equal only to itself).
    mutable bool members_plain = false;
};

struct CompiledKey {
    nb::object key;
    nb::object source;               // invalid: `sources`
    std::vector<nb::object> sources; // several attributes, read as a tuple
    Wire wire;
    Container container;
    When when;
    mutable AttributeSlot slot; // `source`'s place in the instances
    // The places of the id attribute and of `_value_` in the key's items, kept per key since a
    // key's items are mostly of one class.
    mutable AttributeSlot id_slot, value_slot;
    // The stored value itself, always or when not None: read without running any code.
    bool plain = false;
    // The stored value itself or left out, by `when` or `substitute`: no wire form.
    bool stored = false;
    nb::object name;       // the wire form's operand, interned
    nb::object substitute; // written for None, when given
    WireFn form = nullptr; // Wire::Native
    nb::object home;       // ValueLabel: a weak reference to the module whose table is read
    // Nested: the attributes of a dotted name read before the method, in turn.
    std::vector<nb::object> through;
};

// A creation method's reference row: the parameter, the registries by interned attribute name,
// the messages.
// Where a builder's registry is read: its place in the instance values, or, for a class that
// holds nothing of the name and looks attributes up generically (stamped), the instance dict.
// Also the site's entry in the identity index, for the builder and the index generation last
// seen (entries stay where they are while their builder lives).
struct RegistryPlace {
    AttributeSlot slot;
    TypeStamp plain;
    const void* builder = nullptr;
    uint64_t generation = 0;
    void* entry = nullptr;
    Py_ssize_t hint = -1; // the registry's entry in the builder's own __dict__
};

struct CompiledReference {
    Reference::Kind kind;
    size_t param = 0;
    nb::object registry, other_registry;
    std::string message, other_message;
    PickFn pick = nullptr;
    mutable RegistryPlace slot, other_slot; // the registries' places in the builders
};

struct CompiledCreation {
    ModuleName cls;
    nb::object registry;
    mutable RegistryPlace slot;
    std::vector<CompiledReference> references;
    Creation::Id id = Creation::Id::Count;
    Creation::Naming naming = Creation::Naming::AsGiven;
    Creation::Register reg = Creation::Register::Append;
    size_t id_param = 0, name_param = 0; // the parameters "object_id" and "name", when read
    std::string prefix, duplicate_prefix, duplicate_suffix;
    // The build: positional sources, then keyword sources named by `keywords`.
    std::vector<CompiledSource> positional;
    std::vector<CompiledSource> by_keyword;
    nb::object keywords; // tuple of interned names, or invalid
    Impl prepare = nullptr;
    void (*undo)(Call& c, nb::handle prepared) = nullptr;
};

// What an engine function reads from its data: the compiled table. The owner class (for the
// MRO's next method) sits beside it in the function's data list, which the GC traverses.
struct Compiled {
    std::vector<CompiledStep> steps;
    Serializer::Frame frame = Serializer::Frame::Flat;
    std::vector<CompiledKey> keys;
    nb::object name;       // the function's own name, for the MRO's next method
    nb::object hook;       // Wrapped: the merged method
    nb::object enum_value; // enum.Enum's `value` descriptor, for the enumeration fast path
    bool call_style_refusal = false;
    bool all_plain = false;  // every key a stored value, written always or when not None
    bool all_stored = false; // every key a stored value or left out, with no wire form
    nb::object leading;      // the serialiser's parameter written first, when it has one
    nb::object rest;         // Flat: the mapping attribute whose entries follow the keys
    Impl before = nullptr;   // Flat: run first
    // Id: (the `object_id` property last found to be the engine's stored property, the attribute
    // it reads), or None, in the slot `id_slot` of `data`: the function's data list, which owns
    // this table and which the GC traverses, since the property's getter holds its module.
    PyObject* data = nullptr; // borrowed
    Py_ssize_t id_slot = 0;
    // Where the keys' attributes sit in the instances of one class version, and, for a wrapped
    // frame, the hook the class gives (borrowed from a class dict on its MRO, which a new
    // version tag would have changed) with the engine table it runs, if any. A base's serialiser
    // serves every subclass: plans are kept by the class's address, one per place.
    struct Plan {
        TypeStamp stamp;
        std::vector<Py_ssize_t> index; // per key: the place in the instance values, or -1
        PyObject* hook = nullptr;      // a method descriptor, or null: looked up per call
        const Compiled* hook_table = nullptr;
        // A wrapped frame whose keys are all plain and whose hook is the engine's own flat
        // serialiser: both tables read in one pass, by the places of the hook's keys and of the
        // hook's name in the instances.
        bool at_once = false;
        std::vector<Py_ssize_t> hook_index;
        KeyPlace hook_place;
        mutable size_t last_model = 0; // the model last used, in the hook table's models
        // {type name: None}, the model of the outer dict, and the name it was made for.
        mutable nb::object name_model;
        mutable PyObject* name = nullptr;
    };
    static constexpr size_t plan_places = 64;
    mutable std::unique_ptr<Plan[]> plans;
    // Where a constructor's stores go in the instances of one class version: per step, the
    // place in the instance values (-1 for a step that stores nothing).
    struct StorePlan {
        TypeStamp stamp;
        std::vector<Py_ssize_t> index;
    };
    bool stores = false;       // any step a store
    bool plain_stores = false; // every step a store of a parameter's value as given
    // A base's constructor serves every subclass, which a model builds interleaved: plans are
    // kept by the class's address, one per place.
    mutable std::unique_ptr<StorePlan[]> store_plans;
    // Dicts of the keys this table writes last, after those of `outer` (null: none), for each
    // set of written keys met so far: the models new wire dicts are copied from.
    struct Model {
        const Compiled* outer;
        uint64_t mask;
        nb::object dict;
    };
    mutable std::vector<Model> models;
    std::unique_ptr<CompiledCreation> creation; // a creation method's table
};

// The table of the running engine function.
inline const Compiled& compiled_of(Call& c) {
    return *static_cast<const Compiled*>(c.native());
}

// The class the running engine function was made for, for the MRO's next method.
inline nb::handle owner_of(Call& c) {
    return PyList_GET_ITEM(c.data().ptr(), 1);
}

// The place of a class's plan among the table's places (made when first needed).
template <class P> P& place_of(std::unique_ptr<P[]>& places, PyTypeObject* type) {
    static_assert(Compiled::plan_places == 64, "six bits of the address hash");
    if (!places)
        places = std::make_unique<P[]>(Compiled::plan_places);
    const auto address = reinterpret_cast<uintptr_t>(type);
    return places[(address * 0x9E3779B97F4A7C15u) >> 58];
}

// Compiling (record_compile.cpp) ------------------------------------------------------------

nb::object intern(const char* text);
// "A.B.C" as a tuple of interned names.
nb::object path_names(std::string_view dotted);

// The data list of an engine function: the capsule of its table, the owner class (set once the
// class exists), then one slot per path.
nb::object make_data(std::unique_ptr<Compiled> compiled, size_t path_slots = 0);

// Compiles the rows of one class's tables: names interned, parameters indexed, expressions
// evaluated in the namespace of the class being made (then the module's), and each path of a
// function given a slot of its data list.
class Compiler {
  public:
    Compiler(Module& m, ClassBuilder& cls) : m_(m), cls_(cls) {}

    // The value of the expression `expr`, evaluated now.
    nb::object evaluate(const char* expr);
    // The table of a constructor; `path_slots` receives the number of its paths.
    std::unique_ptr<Compiled> constructor(const Constructor& init, size_t& path_slots);
    // The table of the serialiser `name`.
    std::unique_ptr<Compiled> serializer(const char* name, const Serializer& s);
    // The table of a creation method; `path_slots` receives the number of its paths.
    std::unique_ptr<Compiled> creation(const Creation& row, size_t& path_slots);

  private:
    CompiledSource compile(std::initializer_list<Param> params, const Source& s);
    CompiledStep compile(std::initializer_list<Param> params, const Step& s);
    void compile_path(CompiledSource& out, std::string_view dotted);
    nb::object enum_value_descriptor();

    Module& m_;
    ClassBuilder& cls_;
    size_t path_slots_ = 0;    // paths of the function being compiled
    bool in_creation_ = false; // the sources of a creation method's build are being compiled
    nb::object enum_value_;
};

// Running (record_init.cpp, record_getters.cpp, record_serialize.cpp, record_create.cpp) ----

// What a creation method has worked out by the time its build's sources are valued.
struct Made {
    nb::handle id, name, prepared;
};
// The value of a source; a creation method's own sources (id, name, prepared) need `made`.
nb::object value(Call& c, const CompiledSource& s, const Made* made = nullptr);

// The constructor: runs the table's steps.
nb::object run_init(Call& c);
// The positional entry of a constructor whose table is only plain stores.
PyObject* plain_stores_entry(void* native, PyObject** values, size_t n);
// A creation method: checks, builds, registers and returns the new object.
nb::object run_creation(Call& c);
// The builders that the identity index of a module's creation methods tracks, and the objects
// it knows in their registries.
std::pair<size_t, size_t> index_size(ModuleState& state);
// A serialiser: the wire dict of self.
nb::object run_serializer(Call& c);

// The attribute `name` of the class after `owner` in the MRO of type(self), as super() finds
// it, unbound; `unbound` tells whether it is a method descriptor to be called with self first.
nb::object mro_next(nb::handle self, nb::handle owner, nb::handle name, bool& unbound);

// Property getters, each reading its data as record_getters.cpp describes.
nb::object stored_get(Call& c);
nb::object constant_get(Call& c);
nb::object list_get(Call& c);
nb::object list_or_empty_get(Call& c);
nb::object none_or_get(Call& c);
nb::object dict_get(Call& c);
nb::object tuple_get(Call& c);
nb::object path_get(Call& c);
nb::object or_get(Call& c);
nb::object values_tuple_get(Call& c);

} // namespace tarnel::binding::record::engine
