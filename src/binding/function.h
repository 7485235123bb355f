// Function objects with the calling conventions of compiled Python functions.
#pragma once

#include <nanobind/nanobind.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnel::binding {

namespace nb = nanobind;

// An interned name, created on first use and kept with the interpreter that made it, until it
// ends. Functions keep names, never the objects they stand for, so a patched module attribute is
// seen at call time. The generation of the names made so far: a new one starts when the binding
// layer serves another interpreter or releases the one it served, and its names are made anew
// when next used.
extern uint32_t name_generation;

class Name {
  public:
    constexpr explicit Name(const char* text) : text_(text) {}
    PyObject* ptr() { return obj_ && made_in_ == name_generation ? obj_ : make(); }
    const char* text() const { return text_; }
    operator nb::handle() { return ptr(); }

  private:
    friend class Call;
    PyObject* make();
    const char* text_;
    PyObject* obj_ = nullptr; // borrowed from the interpreter that made it
    // The value a module namespace last gave for the name, and that namespace's version tag
    // then: the value holds while the tag does (any change to the dict gives it a new one).
    PyObject* found_in_ = nullptr;
    uint64_t found_at_ = 0;
    PyObject* found_ = nullptr;
    uint32_t made_in_ = 0; // the generation of obj_ and of what was found
};

// How the annotation of a parameter or result is declared: a literal, so declarations can be
// tables. The stored value depends on the module's annotation style; the built-in tags also
// carry the argument checks.
struct Ann {
    enum class Tag : uint8_t {
        Unannotated, // no annotation
        Float,       // float: converted on entry when required or defaulting to a number
        Str,         // str: exactly str or None
        Dict,        // dict: exactly dict or None
        List,        // list: not checked
        ListExact,   // list: exactly list or None
        Int,         // int: not checked
        Bool,        // bool: not checked
        NoneValue,   // the annotation None (a function that returns nothing)
        Text,        // a text stored as it stands (a forward reference by name)
        Expr,        // an expression evaluated in the module namespace when the function is made
        Object,      // a given object, stored as it is (borrowed until the function is made)
        Builtin,     // a built-in named by the text, stored as it is, with no check on entry
    };
    Tag tag = Tag::Unannotated;
    const char* text = nullptr;
    PyObject* value = nullptr; // Tag::Object

    static constexpr Ann unannotated() { return {}; }
    static constexpr Ann float_() { return {Tag::Float}; }
    static constexpr Ann str() { return {Tag::Str}; }
    static constexpr Ann dict() { return {Tag::Dict}; }
    static constexpr Ann list() { return {Tag::List}; }
    static constexpr Ann list_exact() { return {Tag::ListExact}; }
    static constexpr Ann int_() { return {Tag::Int}; }
    static constexpr Ann bool_() { return {Tag::Bool}; }
    static constexpr Ann returns_none() { return {Tag::NoneValue}; }
    static constexpr Ann text_ref(const char* t) { return {Tag::Text, t}; }
    static constexpr Ann expr(const char* e) { return {Tag::Expr, e}; }
    static constexpr Ann builtin(const char* name) { return {Tag::Builtin, name}; }
    static Ann object(nb::handle o) { return {Tag::Object, nullptr, o.ptr()}; }
    // A built-in type stored as the annotation, with no conversion on entry.
    static Ann type(PyTypeObject* t) {
        return {Tag::Object, nullptr, reinterpret_cast<PyObject*>(t)};
    }
};

enum class Kind : uint8_t { PositionalOnly, Positional, VarPositional, KeywordOnly, VarKeyword };

enum class Check : uint8_t { None, Float, ExactStr, ExactDict, ExactList };

// A parameter default: a literal, an expression evaluated once when the function is made, or a
// given object.
struct Default {
    enum class Tag : uint8_t { Required, None, Bool, Int, Float, Text, Expr, Object };
    Tag tag = Tag::Required;
    long long integer = 0;
    double number = 0.0;
    const char* text = nullptr;
    PyObject* object = nullptr;

    constexpr bool given() const { return tag != Tag::Required; }
};

struct Param {
    const char* name;
    Kind kind = Kind::Positional;
    Ann ann = {};
    Default default_value = {};

    // Copies with a default (or an annotation), so declarations stay constant expressions.
    constexpr Param annotate(Ann a) const {
        Param p = *this;
        p.ann = a;
        return p;
    }
    constexpr Param def(bool value) const { return with({Default::Tag::Bool, value}); }
    constexpr Param def(int value) const { return with({Default::Tag::Int, value}); }
    constexpr Param def(long long value) const { return with({Default::Tag::Int, value}); }
    constexpr Param def(double value) const { return with({Default::Tag::Float, 0, value}); }
    constexpr Param def(const char* text) const { return with({Default::Tag::Text, 0, 0.0, text}); }
    constexpr Param def_none() const { return with({Default::Tag::None}); }
    // An expression evaluated once when the function is made (in the class namespace under
    // construction, then the module namespace).
    constexpr Param def_expr(const char* expr) const {
        return with({Default::Tag::Expr, 0, 0.0, expr});
    }
    // A given object (borrowed until the function is made).
    Param def(nb::handle value) const {
        return with({Default::Tag::Object, 0, 0.0, nullptr, value.ptr()});
    }

  private:
    constexpr Param with(Default d) const {
        Param p = *this;
        p.default_value = d;
        return p;
    }
};

constexpr Param self_() {
    return {"self"};
}
constexpr Param cls_() {
    return {"cls"};
}
constexpr Param arg(const char* name, Ann a = {}) {
    return {name, Kind::Positional, a};
}
constexpr Param posonly(const char* name, Ann a = {}) {
    return {name, Kind::PositionalOnly, a};
}
constexpr Param kwonly(const char* name, Ann a = {}) {
    return {name, Kind::KeywordOnly, a};
}
constexpr Param star(const char* name, Ann a = {}) {
    return {name, Kind::VarPositional, a};
}
constexpr Param starstar(const char* name, Ann a = {}) {
    return {name, Kind::VarKeyword, a};
}

class ModuleState;

class Call;
using Impl = nb::object (*)(Call&);

struct FunctionDef {
    const char* name;
    Impl impl;
    std::vector<Param> params = {};
    Ann ret = {}; // unannotated: no result annotation
    const char* doc = nullptr;
    nb::object data = {};   // per-function object the implementation may read
    void* native = nullptr; // per-function C++ data, owned by `data`
};

// The bound arguments of one call, one value per declared parameter (the *args tuple and the
// **kwargs dict included), already converted and checked.
class Call {
  public:
    nb::handle operator[](size_t i) const { return values_[i]; }
    nb::handle self() const { return values_[0]; }
    size_t size() const { return count_; }
    // The bound arguments by name: `auto [self, x, y] = c.args<3>();` for a function that
    // declares exactly three parameters.
    template <size_t N> std::array<nb::handle, N> args() const {
        if (count_ != N)
            wrong_arity(N);
        std::array<nb::handle, N> out;
        for (size_t i = 0; i < N; ++i)
            out[i] = values_[i];
        return out;
    }
    // A module-level name, looked up in the function's module namespace, then in builtins.
    nb::object global(Name& name) const;
    // The same lookup without raising: a borrowed handle, or an invalid one when the name is
    // bound nowhere.
    nb::handle find_global(Name& name) const;
    // The same for an interned key.
    nb::handle find_global(nb::handle key) const;
    nb::handle data() const;
    void* native() const;
    nb::handle function() const { return fn_; }
    // The module that made the function: the home of the functions it makes in turn.
    nb::handle home() const;
    // The state of the module that made the function.
    ModuleState& state() const;
    // The same call with other bound values (borrowed, one per parameter), for a body whose
    // later steps see an argument replaced.
    Call rebound(PyObject** values) const { return Call(fn_, values, count_); }

  private:
    friend struct FunctionAccess;
    Call(PyObject* fn, PyObject** values, size_t count) : fn_(fn), values_(values), count_(count) {}
    [[noreturn]] void wrong_arity(size_t expected) const;
    PyObject* fn_;
    PyObject** values_;
    size_t count_;
};

// Annotation styles of the kit's modules.
struct AnnotationStyle {
    bool text_names;       // store "float", "unicode", "dict", "int" instead of the types
    bool check_str_result; // functions annotated to return str check their result
    const char* str_name;  // expected-type name in a failed str result check
};

inline constexpr AnnotationStyle types_style{false, false, "str"};
inline constexpr AnnotationStyle text_style{true, true, "unicode"};

// Creates a function object of `home` (a module of the kit, whose namespace the function's
// globals are); `qualname` defaults to the name. Expressions in annotations and defaults are
// evaluated with `eval_locals` (a class namespace under construction) before the globals.
nb::object make_function(const FunctionDef& def, nb::handle home, const char* qualname,
                         const AnnotationStyle& style, nb::handle eval_locals = {});

bool is_function(nb::handle obj);
// Whether `obj` is a kit function of any module (each module makes the function type of its
// own).
bool is_kit_function(PyObject* obj);

// A direct entry for calls that give every declared parameter by position: it gets them as
// given, unconverted and unchecked, and returns a new reference (not checked against the
// declared result), or null with the error set, or null with no error to take the ordinary
// route (binding, checks, the implementation).
using DirectEntry = PyObject* (*)(Call& c);
void set_direct_entry(nb::handle fn, DirectEntry entry);
// The body of a function that enters no kit function but through that function's own guarded
// call, for calls that bind every parameter: run on the `n` bound values once the declared
// conversions and checks have been applied, with the function's native data, without the call
// object and the recursion guard; a new reference (checked against the declared result), or null
// with the error set.
using PositionalEntry = PyObject* (*)(void* native, PyObject** values, size_t n);
void set_positional_entry(nb::handle fn, PositionalEntry entry);
// Gives a kit function its per-function C++ data (`native`, kept alive by `owner`), as
// FunctionDef's data and native do.
void set_native(nb::handle fn, nb::handle owner, void* native);
// The native data of `obj` when it is a kit function running `impl`, else null.
void* native_of(nb::handle obj, Impl impl);
// Whether `obj` is a kit function running `impl`.
bool runs(nb::handle obj, Impl impl);

// The body of the kit function `fn` run on `n` values already bound to its parameters, one per
// parameter in order (a tuple for *args, a dict for **kwargs), as a call binding them would give
// them: without the binding and the argument checks, with the result check.
nb::object run_bound(nb::handle fn, PyObject* const* values, size_t n);

// Inside a catch block: turns the C++ exception being handled into the pending Python error.
void set_error_from_exception();

// Readies the function type of the running interpreter; called when a module loads.
void init_function_type();

} // namespace tarnel::binding
