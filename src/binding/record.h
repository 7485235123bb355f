// The record-class engine: a class is a table of literals (bases by name, nested enumerations,
// constructor parameters and steps, properties, methods, serialisers), and one engine makes
// the class from it by calling its metaclass, with every member a binding-layer Function.
#pragma once

#include "binding/classes.h"
#include "binding/module.h"

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace tarnel::binding {
class AttributeSite;
struct AttributeSlot;
} // namespace tarnel::binding

namespace tarnel::binding::record {

// Where a constructor step takes a value from.
struct Source {
    enum class Kind : uint8_t {
        Param,
        Constant,
        NewList,
        Hook,
        Path,
        Choice,
        NewDict,
        TruthyOrNew,      // the parameter `param` when true, else a new `text`() (a module class)
        Id,               // a creation method's id of the new object
        Name,             // a creation method's name of the new object, after its name rule
        Prepared,         // item `index` of what a creation method's `prepare` hook returned
        TruthyOrCall,     // the parameter `param` when true, else the path `text` called
        TruthyOrConstant, // the parameter `param` when true, else the constant `text`
    };
    Kind kind = Kind::Param;
    const char* text = nullptr; // the parameter, the constant's expression, or the path
    Impl hook = nullptr;        // Kind::Hook: computes the value from the bound arguments
    // Kind::Choice: the path `text` or the path `otherwise`, by the parameter `param`.
    // Kind::TruthyOrNew: `otherwise` is the class's arguments, a tuple expression (or null).
    const char* param = nullptr;
    const char* otherwise = nullptr;
    bool by_truth = false; // chosen by the parameter's truth, else by its not being None
    size_t index = 0;      // Kind::Prepared
};
// A parameter's bound value.
constexpr Source value_of(const char* param) {
    return {Source::Kind::Param, param};
}
// An expression evaluated once when the class is made (in the class namespace, then the
// module's).
constexpr Source constant(const char* expr) {
    return {Source::Kind::Constant, expr};
}
constexpr Source new_list() {
    return {Source::Kind::NewList};
}
constexpr Source new_dict() {
    return {Source::Kind::NewDict};
}
// The parameter when it is true, else a new object of the module class `cls`, made with no
// arguments; the class is looked up when the body runs.
constexpr Source truthy_or_new(const char* param, const char* cls) {
    return {Source::Kind::TruthyOrNew, cls, nullptr, param};
}
// The same, the class called with the items of the tuple expression `args`, evaluated once when
// the class is made.
constexpr Source truthy_or_new(const char* param, const char* cls, const char* args) {
    return {Source::Kind::TruthyOrNew, cls, nullptr, param, args};
}
// The parameter when it is true, else the dotted path `callee` (looked up as a path is) called
// with no arguments: a new value per object ("Color.white").
constexpr Source truthy_or_call(const char* param, const char* callee) {
    return {Source::Kind::TruthyOrCall, callee, nullptr, param};
}
// The parameter when it is true, else the value of `expr`, evaluated once when the class is made.
constexpr Source truthy_or_constant(const char* param, const char* expr) {
    return {Source::Kind::TruthyOrConstant, expr, nullptr, param};
}
// In a creation method's build: the new object's id, its name, an item of `prepare`'s tuple.
constexpr Source the_id() {
    return {Source::Kind::Id};
}
constexpr Source the_name() {
    return {Source::Kind::Name};
}
constexpr Source prepared(size_t index) {
    return {.kind = Source::Kind::Prepared, .index = index};
}
constexpr Source computed(Impl hook) {
    return {Source::Kind::Hook, nullptr, hook};
}
// A dotted path looked up when the body runs: "Owner.Kind.MEMBER" from the module namespace
// (resolved once and reused while the root is the same object), "self.Kind.MEMBER" through
// self on every call.
constexpr Source path(const char* dotted) {
    return {Source::Kind::Path, dotted};
}
// The path `then` when the parameter is true, else the path `otherwise`.
constexpr Source path_when_truthy(const char* param, const char* then, const char* otherwise) {
    return {Source::Kind::Choice, then, nullptr, param, otherwise, true};
}
// The path `then` when the parameter is not None, else the path `otherwise`.
constexpr Source path_when_set(const char* param, const char* then, const char* otherwise) {
    return {Source::Kind::Choice, then, nullptr, param, otherwise, false};
}

// How a stored value is transformed.
enum class Transform : uint8_t {
    AsGiven,
    Float,     // float(value): an exact float is kept, anything else converted as float() does
    ListOrNew, // None becomes a new empty list; anything else is kept
    ListOrNewWhenEmpty, // None or an empty value becomes a new empty list
    ListCopyOrNew,      // a new list of the value's items (list(value)); None a new empty list
    Packed,             // a new list of the values of the step's `params`, in order
};

struct BaseArgument {
    const char* keyword; // null: passed by position
    Source source;
};

// A check row as compiled when the class is made (by the engine alone): what its check function
// reads. The row's operands, `source` and `other`, are valued as the body runs (source_value,
// other_value).
struct CheckRow {
    std::vector<size_t> params;      // the row's parameters, as indices of the bound arguments
    std::vector<nb::object> members; // the source's attributes named by the row, interned
    bool has_other = false;          // the row names an `other` operand
    nb::object exception;            // a module name, else a built-in, looked up when raised
    std::string prefix;
    bool show_value = false; // a suffix was given: the message shows a value
    std::string suffix;
    std::vector<nb::object> constants; // the row's `constants`, evaluated when the class is made

    // The bound value of the row's parameter i.
    nb::handle param(const Call& c, size_t i) const { return c[params[i]]; }
};

// A check: returns when the arguments pass, else raises the row's refusal (refuse_with). A kind
// of check that one module alone needs is a function of that module.
using CheckFn = void (*)(Call& c, const CheckRow& row);

// The value of the row's source, and of its other operand.
nb::object source_value(Call& c, const CheckRow& row);
nb::object other_value(Call& c, const CheckRow& row);
// Raises the row's exception with the text prefix, then str(shown) + suffix when the row shows a
// value.
[[noreturn]] void refuse_with(Call& c, const CheckRow& row, nb::handle shown);

// The engine's own check: any of the row's parameters None is refused, and shown.
void refuse_none(Call& c, const CheckRow& row);

// {subject, required}: subject equals the source (or, with members, one of the source's
// members of those names) and required is None; subject is shown. With `other`, a None subject
// is matched as that value.
void required_when(Call& c, const CheckRow& row);

// The engine's own checks of values against bounds and members. Values are compared as the
// objects they are (rich comparison, so NaN is outside every range) and shown with str().
//
// The first parameter outside constants[0] <= value <= constants[1] is refused, and shown.
void in_range(Call& c, const CheckRow& row);
// The same for a first parameter that is not None.
void in_range_when_set(Call& c, const CheckRow& row);
// The same when the second parameter equals the source, or, with members, one of the source's
// members.
void in_range_when_member(Call& c, const CheckRow& row);
// A first parameter whose len() is greater than constants[0] is refused; its length is shown.
// len() of a value without one raises the interpreter's TypeError.
void at_most_length(Call& c, const CheckRow& row);
// A first parameter that is one of the source's members (identity or ==) is refused, and shown.
void forbidden_member(Call& c, const CheckRow& row);
// The first parameter, divided by constants[0] when given, must be smaller than the second,
// multiplied by constants[1] when given; otherwise both scaled values are shown, "a >= b".
void ordered_pair(Call& c, const CheckRow& row);

struct Step {
    // Rebind: the parameter `params[0]` takes the value of `source` for the later steps.
    enum class Kind : uint8_t { Base, Check, Store, Hook, Rebind };
    Kind kind;
    // Check: the function that tests the row's operands.
    CheckFn check = nullptr;
    // Store: instance attribute, value, transform. Check: `source` is the row's operand.
    const char* attribute = nullptr;
    Source source = {};
    Transform transform = Transform::AsGiven;
    // Base: the arguments of the MRO's next __init__.
    std::initializer_list<BaseArgument> base_arguments = {};
    // Check: the parameters tested, the exception and its message (Store, Packed: the values
    // packed).
    std::initializer_list<const char*> params = {};
    const char* exception = nullptr;
    const char* prefix = "";
    const char* suffix = nullptr; // null: the value is not part of the message
    // Hook: a C++ function given the bound arguments.
    Impl hook = nullptr;
    // Check: attributes of the source, and a second operand.
    std::initializer_list<const char*> members = {};
    Source other = {};
    // Check: expressions evaluated when the class is made (bounds, limits, scale factors).
    std::initializer_list<const char*> constants = {};
};

// Rows without lists have helpers; a row with a list (a base call, a check) is written with
// designated initializers, so that the list's storage is the table's own.
constexpr Step store(const char* attribute, Source source,
                     Transform transform = Transform::AsGiven) {
    return {.kind = Step::Kind::Store,
            .attribute = attribute,
            .source = source,
            .transform = transform};
}
constexpr Step hook(Impl fn) {
    return {.kind = Step::Kind::Hook, .hook = fn};
}

struct Constructor {
    std::initializer_list<Param> params = {}; // self first
    std::initializer_list<Step> steps = {};
    Ann ret = {};
    const char* doc = nullptr;
    bool abstract = false;
    // Decorator expressions evaluated when the class is made, outermost first.
    std::initializer_list<const char*> decorators = {};
};

// Serialisation: one row per key.
enum class Wire : uint8_t {
    AsStored,    // the value itself
    EnumValue,   // member.value
    Id,          // object.object_id
    ValueOrNull, // member.value, None kept
    Native,      // the key's `form`, a function of the module's own
    // The forms below, but the last, read the key's `name`.
    Attribute, // value.<name>
    // (member.value, <name>[member]) with <name> a dict of the module namespace, looked up when
    // the serialiser runs
    ValueLabel,
    ValueLabelOrNull, // the same, None kept
    Nested,           // value.<name>(), a method called through the value; a dotted name
                      // reads the attributes before the method in turn (value.a.b())
    // A key of two `sources`, (member, table): (member.value, table[member]); None kept, and
    // the table not read for it
    ValueLabelOf,
};
enum class Container : uint8_t {
    None,  // one value
    List,  // a new list of the item forms
    Tuple, // a new tuple of the item forms
};
enum class When : uint8_t {
    Always,
    NotNone,
    Truthy,
    AnyNotNone, // a container written when any of its items is not None
};

namespace engine {
struct Compiled;
}

// Reads objects' ids as the Id wire form does (an object whose class keeps the engine's stored
// `object_id` property gives the attribute that property reads), with the caches of one key.
class ObjectIds {
  public:
    ObjectIds(const engine::Compiled& table, AttributeSlot& slot) : table_(table), slot_(slot) {}
    nb::object operator()(nb::handle obj) const;

  private:
    const engine::Compiled& table_;
    AttributeSlot& slot_;
};

// A wire form of a module's own: the written value of a key's value (of each item, in a
// container), given the reader of object ids.
using WireFn = nb::object (*)(nb::handle value, const ObjectIds& id_of);

struct Key {
    const char* key;
    // attribute or property of self (null: `sources`; with neither, a constant: the key writes
    // its `substitute`)
    const char* source;
    Wire wire = Wire::AsStored;
    Container container = Container::None;
    When when = When::Always;
    std::initializer_list<const char*> sources = {}; // several attributes, read as a tuple
    const char* name = nullptr;                      // the operand of the wire forms that read one
    // An expression evaluated when the class is made, written in place of a value that is None.
    const char* substitute = nullptr;
    WireFn form = nullptr; // Wire::Native
};

struct Serializer {
    enum class Frame : uint8_t {
        Flat, // a new dict of the keys
        // The MRO's next method of the same name gives the first keys: its result is copied
        // (a dict) or converted with dict() (anything else) into a new dict, which the class's
        // keys then extend, so a dict a base keeps is never changed; the engine's own
        // serialisers return a new dict, which is extended in place.
        BaseFirst,
        Wrapped, // {type(self).__name__: {keys..., then the entries of self.<hook>()}}
        // The class's keys first, then the entries of the MRO's next method of the same name
        // (dict.update: a key of both keeps its place and takes the base's value).
        OwnFirst,
    };
    Frame frame = Frame::Flat;
    std::initializer_list<Key> keys = {};
    const char* hook = nullptr; // Wrapped: the method whose mapping is merged after the keys
    // Wrapped: a hook result of None is refused as a call's `**None` is ("argument after **
    // must be a mapping, not NoneType"), not as a display's.
    bool call_style_refusal = false;
    // A parameter of the serialiser (an exact str, after self) written first, under its name.
    const char* leading = nullptr;
    // Flat: a mapping attribute of self whose entries follow the keys, in its order (as a
    // display's `**mapping` writes them: a key already written keeps its place, takes the value).
    const char* rest = nullptr;
    // Flat: a hook given self, run before any key is read (its result is dropped).
    Impl before = nullptr;
};

// Creation methods ---------------------------------------------------------------------------
//
// A method of a builder class (a model) that checks the objects it is given against the
// builder's registries, works out the new object's id and name, builds it from a module class,
// registers it and returns it. A registry is an attribute of self: a list, or a dict by name
// whose values are its objects. Membership is the registry's own `in` (a dict's: among its
// values); an identity index per registry that is an exact list or dict, kept in the module
// state for the life of the builder, answers the check of an object the method registered in
// constant time: a hit verified by position (registry[i] is obj, or registry.get(key) is obj)
// passes, anything else falls back to the registry's own test, so objects added or removed
// behind the builder's back, or with an `__eq__` of their own, are judged as Python judges them.
//
// The steps: the arguments bound (float conversions, then exact-str tests, as every engine
// function), the references checked in order, `prepare`, the id, the name, the build, the
// registration; nothing is registered when a step raises (`undo` then runs, when `prepare` did;
// an exception of `undo` goes on in place of the first, which becomes its context).

// A reference check's pick of a module's own: the object the argument refers to, with `other`
// set when it belongs in the other registry.
using PickFn = nb::object (*)(nb::handle arg, bool& other);

struct Reference {
    enum class Kind : uint8_t {
        Required,   // the argument is in `registry`
        WhenTruthy, // the same, checked only when the argument is true
        // Every item the argument yields, in order, is in `registry`. An argument that is its
        // own iterator (a one-shot iterator) is read once into a new list, which the later
        // steps then receive in its place; any other iterable goes on as given.
        EachItem,
        // The same, checked only when the argument is true (None and empty collections pass).
        EachItemWhenTruthy,
        // One of two: the module's `pick` tells which object the argument refers to and where it
        // must be, in `registry` (refused with `message`) or in `other_registry` (with
        // `other_message`).
        Either,
    };
    Kind kind;
    const char* param;
    const char* registry;
    const char* message; // the ValueError's text
    const char* other_registry = nullptr;
    const char* other_message = nullptr;
    PickFn pick = nullptr; // Either
};

struct Creation {
    enum class Id : uint8_t {
        Count,  // the registry's length + 1
        Caller, // the parameter "object_id" as given
        None,   // no id (the_id() is then not a source of the build)
    };
    enum class Naming : uint8_t {
        AsGiven,       // the parameter "name" as given
        DefaultPrefix, // a false "name" becomes `prefix` + the id in decimal
        AlwaysPrefix,  // `prefix` + the id, with no name parameter
        None,          // no name
    };
    enum class Register : uint8_t {
        Append, // registry.append(obj)
        // registry[name] = obj after the duplicate check: a name already a key raises
        // ValueError duplicate_prefix + name + duplicate_suffix (before the build)
        ByName,
    };
    const char* cls;      // the module class built, looked up when the method runs
    const char* registry; // the attribute of self that receives the object
    std::initializer_list<Param> params = {}; // self first
    std::initializer_list<Reference> references = {};
    Id id = Id::Count;
    Naming naming = Naming::AsGiven;
    const char* prefix = nullptr;
    const char* name_param = nullptr; // the parameter that names: "name" when null
    // The class's arguments: positional ones (keyword null) first, then keywords.
    std::initializer_list<BaseArgument> build = {};
    Register reg = Register::Append;
    const char* duplicate_prefix = nullptr;
    const char* duplicate_suffix = nullptr;
    // Runs after the reference checks, before the id is counted: returns a tuple whose items
    // the build's prepared(i) sources give. `undo` runs, given that tuple, when a later step
    // raises; the exception then goes on.
    Impl prepare = nullptr;
    void (*undo)(Call& c, nb::handle prepared) = nullptr;
    Ann ret = {};
    const char* doc = nullptr;
};

// One entry of a class namespace, in order.
struct Member {
    enum class Kind : uint8_t {
        Method,
        StaticMethod,
        ClassMethod,
        StoredProperty,   // returns self.<source>
        ConstantProperty, // returns the value of the expression `source`, made once
        HookProperty,     // returns impl(self)
        ListProperty,     // returns a new list of the items of self.<source>
        DictProperty,     // returns a new dict of the entries of self.<source>
        OrProperty,       // returns self.<source> when true, else the value of `fallback`
        // a new tuple of the items of self.<source>, or of the attributes `sources`, each false
        // one replaced by the self path `fallback` when there is one
        TupleProperty,
        PathProperty,        // the dotted path `source` from self ("Constraint.CUSTOM")
        ListOrEmptyProperty, // a new list of the items of self.<source>, an empty one for None
        // self.<source>, or the path `fallback` when it is None; with `otherwise`, that path in
        // place of a value that is not None. Paths start at "self" or a module name.
        NoneOrProperty,
        Serializer,
        Attribute,           // a class attribute: the value of the expression `source`
        ValuesTupleProperty, // a new tuple of the values of the dict self.<source>
        Creation,            // a creation method: `creation`
    };
    Kind kind;
    const char* name;
    Impl impl = nullptr;
    std::initializer_list<Param> params = {};
    Ann ret = {};
    const char* doc = nullptr;
    const char* source = nullptr;
    const record::Serializer* serializer = nullptr;
    bool abstract = false; // wrapped by abstractmethod (a property's getter is)
    std::initializer_list<const char*> decorators = {}; // expressions, outermost first
    // OrProperty: an expression evaluated when the class is made; TupleProperty and
    // NoneOrProperty: a path
    const char* fallback = nullptr;
    std::initializer_list<const char*> sources = {}; // TupleProperty over several attributes
    const char* otherwise = nullptr;                 // NoneOrProperty
    const record::Creation* creation = nullptr;
    // Method: per-function data of the module's own that its implementation reads
    // (Call::native), such as a table of a kind that one module alone has.
    const void* native = nullptr;
};

constexpr Member stored_property(const char* name, const char* attribute, Ann ret,
                                 const char* doc = nullptr) {
    return {.kind = Member::Kind::StoredProperty,
            .name = name,
            .ret = ret,
            .doc = doc,
            .source = attribute};
}
constexpr Member constant_property(const char* name, const char* expr, Ann ret,
                                   const char* doc = nullptr) {
    return {.kind = Member::Kind::ConstantProperty,
            .name = name,
            .ret = ret,
            .doc = doc,
            .source = expr};
}
constexpr Member list_property(const char* name, const char* attribute, Ann ret,
                               const char* doc = nullptr) {
    return {.kind = Member::Kind::ListProperty,
            .name = name,
            .ret = ret,
            .doc = doc,
            .source = attribute};
}
constexpr Member dict_property(const char* name, const char* attribute, Ann ret,
                               const char* doc = nullptr) {
    return {.kind = Member::Kind::DictProperty,
            .name = name,
            .ret = ret,
            .doc = doc,
            .source = attribute};
}
constexpr Member or_property(const char* name, const char* attribute, const char* fallback, Ann ret,
                             const char* doc = nullptr) {
    return {.kind = Member::Kind::OrProperty,
            .name = name,
            .ret = ret,
            .doc = doc,
            .source = attribute,
            .fallback = fallback};
}
constexpr Member tuple_property(const char* name, const char* attribute, Ann ret,
                                const char* doc = nullptr) {
    return {.kind = Member::Kind::TupleProperty,
            .name = name,
            .ret = ret,
            .doc = doc,
            .source = attribute};
}
constexpr Member list_or_empty_property(const char* name, const char* attribute, Ann ret) {
    return {
        .kind = Member::Kind::ListOrEmptyProperty, .name = name, .ret = ret, .source = attribute};
}
constexpr Member none_or_property(const char* name, const char* attribute, const char* fallback,
                                  Ann ret) {
    return {.kind = Member::Kind::NoneOrProperty,
            .name = name,
            .ret = ret,
            .source = attribute,
            .fallback = fallback};
}
// The path `when_none` while self.<attribute> is None, else the path `otherwise`.
constexpr Member choice_property(const char* name, const char* attribute, const char* when_none,
                                 const char* otherwise, Ann ret) {
    return {.kind = Member::Kind::NoneOrProperty,
            .name = name,
            .ret = ret,
            .source = attribute,
            .fallback = when_none,
            .otherwise = otherwise};
}
constexpr Member path_property(const char* name, const char* path, Ann ret,
                               const char* doc = nullptr) {
    return {
        .kind = Member::Kind::PathProperty, .name = name, .ret = ret, .doc = doc, .source = path};
}
inline constexpr std::initializer_list<Param> self_only = {self_()};
// A method of self alone whose body is a hook.
constexpr Member hook_method(const char* name, Impl impl, Ann ret, const char* doc = nullptr) {
    return {.kind = Member::Kind::Method,
            .name = name,
            .impl = impl,
            .params = self_only,
            .ret = ret,
            .doc = doc};
}
constexpr Member hook_property(const char* name, Impl impl, Ann ret, const char* doc = nullptr) {
    return {.kind = Member::Kind::HookProperty, .name = name, .impl = impl, .ret = ret, .doc = doc};
}
constexpr Member serializer(const char* name, const record::Serializer& s, Ann ret = Ann::dict(),
                            const char* doc = nullptr) {
    return {
        .kind = Member::Kind::Serializer, .name = name, .ret = ret, .doc = doc, .serializer = &s};
}
constexpr Member values_tuple_property(const char* name, const char* attribute, Ann ret,
                                       const char* doc = nullptr) {
    return {.kind = Member::Kind::ValuesTupleProperty,
            .name = name,
            .ret = ret,
            .doc = doc,
            .source = attribute};
}
constexpr Member creation(const char* name, const Creation& c) {
    return {.kind = Member::Kind::Creation, .name = name, .creation = &c};
}
constexpr Member class_attribute(const char* name, const char* expr) {
    return {.kind = Member::Kind::Attribute, .name = name, .source = expr};
}

// A nested enumeration with integer values, in declaration order (a repeated value is an alias).
// An enumeration without a docstring whose members carry labels gets one line per member,
// "        - **NAME** - label" (just "- **NAME** -" for an empty label), between a leading line
// break and trailing indentation.
struct EnumMember {
    const char* name;
    long long value;
    const char* label = nullptr;
    const char* text = nullptr; // given: the member's value is the pair (value, text)
};
struct Enumeration {
    const char* name;
    std::initializer_list<EnumMember> members;
    const char* doc = nullptr;
};

struct RecordTable {
    const char* name;
    std::initializer_list<const char*> bases = {}; // module names, looked up when made
    const char* doc = nullptr;
    std::initializer_list<const Enumeration*> enums = {};
    const Constructor* init = nullptr;
    std::initializer_list<Member> members = {};
    const char* metaclass = nullptr; // a module name; default: derived from the bases
    // Class attributes placed before the constructor (after the nested enumerations).
    std::initializer_list<Member> attributes = {};
};

// The getter of a constant property (the engine's own body), for a class built with
// ClassBuilder: returns `value` itself.
FunctionDef constant_getter(const char* name, nb::handle value, Ann ret);
// The getter of a stored property (the engine's own body), for a class built with ClassBuilder:
// returns self.<attribute>.
FunctionDef stored_getter(const char* name, const char* attribute, Ann ret,
                          const char* doc = nullptr);

// The attribute that cls.<property> returns when that is the engine's stored property (with no
// result check), else null: a body reading the property of many records may read the attribute
// in its place while the class keeps its version. Borrowed, interned.
PyObject* stored_attribute(nb::handle cls, nb::handle property);

// The class a method of a record table was made for (a hook of a method or hook property row, or
// an engine function): what super() names in its body, whatever the class attribute holds now
// (a wrapper, a mock) and whichever class of type(self)'s MRO holds the function.
nb::handle defining_class(const Call& c);

// super(owner, self).<name>, found as the engine finds the MRO's next member (a method bound).
nb::object super_value(nb::handle self, nb::handle owner, nb::handle name);

// Makes the class of `table` and binds it in the module namespace; returns it.
nb::object make_record(Module& m, const RecordTable& table);

// Makes a module-level enumeration of the integer members of `e` (labels, texts and the
// docstring are not read) and binds it in the module namespace under its name.
void bind_enum(Module& m, const Enumeration& e);

// The serialiser hook of a file header stamped with the clock: `datetime.now()` (the module
// namespace's `datetime`) read once, first; then "date" ("%d/%m/%Y", else "01/01/1900") and
// "time" ("%H:%M:%S", else "00:00:00"), each flag read as its key is written; then the texts
// under their keys.
nb::object clock_stamped_header(Call& c, AttributeSite& date_flag, AttributeSite& time_flag,
                                std::span<Name> keys, std::span<AttributeSite> texts);

} // namespace tarnel::binding::record
