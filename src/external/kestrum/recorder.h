// Recording methods as tables: the arguments bound and converted by their annotations, the
// checks, the name rule, the parameter dictionary built from a template, the call (or property)
// recorded in self._instructions, then the handle made and kept. Everything is read and built
// before the recording, so a failed call records nothing.
#pragma once

#include "kestrum.h"

namespace tarnel::kestrum::recorder {

struct Template;

// One entry of a parameter dictionary: its key and where its value comes from. `param` names an
// argument of the method.
struct Leaf {
    enum class Kind : uint8_t {
        Arg,      // the argument as passed; with `otherwise`, that argument when it is None
        Id,       // argument.id; with `otherwise`, that argument's id when it is false
        Value,    // argument.value; with `text`, argument.<text>.value
        Constant, // the value of the expression `text`, made once (an immutable value)
        Point,    // the point record of the argument (point_record), the zero point for a false one
        Ids,      // a new list of the ids of the argument's items (of argument.<text>()), in order
        Listed,   // a new list of the items of argument.<text>()
        Item,     // argument[i], the index i the decimal `text`
        PointOf,  // the point record of the argument (point_record)
        NotFlag,  // 1 when the argument is false, else 0
        FoundId,  // the id of what the row's `check` returned
        Nested,   // a new dict of the template `nested`
        TruthyOr, // the argument when it is true, else the value of the expression `text`
        SetFlag,  // 1 when the argument is not None, else 0
        Name,     // the name the name rule chose
        // the value of the module path `text` when the argument is true, else of `otherwise`
        PathValue,
        // argument.<text>() when the argument is true, else a new dict of the template `nested`
        Method,
    };
    const char* key;
    Kind kind;
    const char* param = nullptr;
    const char* text = nullptr;
    const char* otherwise = nullptr;
    const Template* nested = nullptr;
};

struct Template {
    std::initializer_list<Leaf> leaves;
};

struct Recording {
    const char* name;
    std::initializer_list<Param> params; // self first
    Ann ret = {};
    const char* doc = nullptr;
    // Engine check rows (Step::Kind::Check) of the arguments, run first, in order: each names
    // its parameters, exception, message and constants, and reads no other operand.
    std::initializer_list<Step> checks = {};
    // Runs next, given the bound arguments: raises to refuse the call; what it returns is what
    // FoundId leaves read.
    Impl check = nullptr;
    // The name rule: the argument "name" when it is a non-empty text, else the decimal text of
    // the new id; a name held by a handle of self._objects raises ModelError with
    // duplicate + name + "' already exists".
    const char* duplicate = nullptr;
    const Template* parameters = nullptr;
    // Runs after the parameters are built, before they are recorded.
    Impl before_record = nullptr;
    const char* call = nullptr; // the recorded name
    // The attribute of self holding the instruction list recorded in.
    const char* list = "_instructions";
    bool property = false; // recorded with add_property, else add_function
    // The handle: the module class `handle` called with the values of `handle_args` by position
    // (the_id(): the new id, len(self._objects) + 1; the_name(): the name the rule chose;
    // value_of(p): an argument, "self" the interface), appended to self._objects and returned;
    // or the argument `keep` appended; or `finish`'s result.
    Name* handle = nullptr;
    std::initializer_list<Source> handle_args = {};
    const char* keep = nullptr;
    Impl finish = nullptr;
};

// A recording, and the place of what its body reads among the tables that prepare() makes in
// the module state.
struct Slot {
    const Recording* row;
    size_t index = 0;
};

// The body of every recording method.
nb::object record_body(Call& c);

// A recording as a member of its interface's record table.
constexpr Member method(const Recording& row, Slot& slot) {
    return {.kind = Member::Kind::Method,
            .name = row.name,
            .impl = record_body,
            .params = row.params,
            .ret = row.ret,
            .doc = row.doc,
            .native = &slot};
}

// A result request: one call recorded per object, with the object's id under `key`.
struct Request {
    enum class Kind : uint8_t {
        // The argument's objects, or when it is None all of them: list(self.<objects>), or with
        // `members` list(self.<objects>._members.values()); the name chosen once by the truth
        // of "by_load_case"; each {key: obj.id} recorded in self.<target>.
        PerObject,
        // For each load combination of "cases" and each section of "sections" (traversed afresh
        // per combination; None: list(self.<objects>)), the five keys of a segment-chain
        // request recorded in self.<objects>._instructions.
        PerSection,
    };
    const char* name;
    std::initializer_list<Param> params; // self first
    const char* doc;
    Kind kind;
    const char* objects;
    bool members = false;
    const char* target = nullptr;
    const char* key = nullptr;
    const char* by_case = nullptr; // PerSection: the one recorded name
    const char* by_combination = nullptr;
};

// The body of every request method; its Call::native is the Request.
nb::object request_body(Call& c);

constexpr Member request(const Request& row) {
    return {.kind = Member::Kind::Method,
            .name = row.name,
            .impl = request_body,
            .params = row.params,
            .ret = Ann::returns_none(),
            .doc = row.doc,
            .native = &row};
}

// Makes what the rows' bodies read (interned keys, constants, paths), kept in the module state,
// before their classes are made.
void prepare(Module& m, std::initializer_list<Slot*> slots);

} // namespace tarnel::kestrum::recorder
