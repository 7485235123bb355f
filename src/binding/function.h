// Function objects with the calling conventions of compiled Python functions.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarnel::binding {

namespace nb = nanobind;

// An interned name, created on first use and kept for the life of the process. Functions keep
// names, never the objects they stand for, so a patched module attribute is seen at call time.
class Name {
public:
    constexpr explicit Name(const char* text) : text_(text) {}
    PyObject* ptr();
    const char* text() const { return text_; }
    operator nb::handle() { return ptr(); }

private:
    const char* text_;
    PyObject* obj_ = nullptr;
};

// How the annotation of a parameter or result is declared. The stored value depends on the
// module's annotation style; the built-in tags also carry the argument checks.
struct Ann {
    enum class Tag : uint8_t {
        None,      // no annotation
        Float,     // float: converted on entry when required or defaulting to a number
        Str,       // str: exactly str or None
        Dict,      // dict: exactly dict or None
        List,      // list: not checked
        ListExact, // list: exactly list or None
        Int,       // int: not checked
        Bool,      // bool: not checked
        Object,    // any given object, stored as given
        Expr,      // an expression evaluated in the module namespace when the function is made
    };
    Tag tag = Tag::None;
    nb::object obj;
    const char* text = nullptr;

    static Ann none() { return {}; }
    static Ann float_() { return {Tag::Float}; }
    static Ann str() { return {Tag::Str}; }
    static Ann dict() { return {Tag::Dict}; }
    static Ann list() { return {Tag::List}; }
    static Ann list_exact() { return {Tag::ListExact}; }
    static Ann int_() { return {Tag::Int}; }
    static Ann bool_() { return {Tag::Bool}; }
    static Ann object(nb::handle o) { return {Tag::Object, nb::borrow(o)}; }
    // A text stored as it stands (a forward reference by name).
    static Ann text_ref(const char* t) { return {Tag::Object, nb::str(t)}; }
    static Ann expr(const char* e) { return {Tag::Expr, {}, e}; }
};

enum class Kind : uint8_t { PositionalOnly, Positional, VarPositional, KeywordOnly, VarKeyword };

enum class Check : uint8_t { None, Float, ExactStr, ExactDict, ExactList };

struct Param {
    const char* name;
    Kind kind = Kind::Positional;
    Ann ann;
    nb::object default_value; // empty: required
    bool has_default = false;

    Param&& annotate(Ann a) && {
        ann = std::move(a);
        return std::move(*this);
    }
    template <typename T> Param&& def(T&& value) && {
        default_value = nb::cast(std::forward<T>(value));
        has_default = true;
        return std::move(*this);
    }
    Param&& def_none() && {
        default_value = nb::none();
        has_default = true;
        return std::move(*this);
    }
};

inline Param self_() { return {"self"}; }
inline Param cls_() { return {"cls"}; }
inline Param arg(const char* name, Ann a = {}) { return {name, Kind::Positional, std::move(a)}; }
inline Param posonly(const char* name, Ann a = {}) {
    return {name, Kind::PositionalOnly, std::move(a)};
}
inline Param kwonly(const char* name, Ann a = {}) {
    return {name, Kind::KeywordOnly, std::move(a)};
}
inline Param star(const char* name, Ann a = {}) {
    return {name, Kind::VarPositional, std::move(a)};
}
inline Param starstar(const char* name, Ann a = {}) {
    return {name, Kind::VarKeyword, std::move(a)};
}

class Call;
using Impl = nb::object (*)(Call&);

struct FunctionDef {
    const char* name;
    Impl impl;
    std::vector<Param> params = {};
    Ann ret = {}; // Ann::Tag::None: no result annotation
    const char* doc = nullptr;
    nb::object data = {}; // per-function object the implementation may read
};

// The bound arguments of one call, one value per declared parameter (the *args tuple and the
// **kwargs dict included), already converted and checked.
class Call {
public:
    nb::handle operator[](size_t i) const { return values_[i]; }
    nb::handle self() const { return values_[0]; }
    double f(size_t i) const { return PyFloat_AS_DOUBLE(values_[i]); }
    bool is_none(size_t i) const { return values_[i] == Py_None; }
    size_t size() const { return count_; }
    // A module-level name, looked up in the function's module namespace, then in builtins.
    nb::object global(Name& name) const;
    // The same lookup without raising: a borrowed handle, or an invalid one when the name is
    // bound nowhere.
    nb::handle find_global(Name& name) const;
    nb::handle data() const;
    nb::handle function() const { return fn_; }

private:
    friend struct FunctionAccess;
    Call(PyObject* fn, PyObject** values, size_t count) : fn_(fn), values_(values), count_(count) {}
    PyObject* fn_;
    PyObject** values_;
    size_t count_;
};

// Annotation styles of the kit's modules.
struct AnnotationStyle {
    bool text_names;          // store "float", "unicode", "dict", "int" instead of the types
    bool check_str_result;    // functions annotated to return str check their result
    const char* str_name;     // expected-type name in a failed str result check
};

inline constexpr AnnotationStyle types_style{false, false, "str"};
inline constexpr AnnotationStyle text_style{true, true, "unicode"};

// Creates a function object. `globals` is the module namespace; `qualname` defaults to the name.
nb::object make_function(const FunctionDef& def, nb::handle globals, nb::handle module_name,
                         const char* qualname, const AnnotationStyle& style,
                         nb::handle eval_locals = {});

bool is_function(nb::handle obj);

// Inside a catch block: turns the C++ exception being handled into the pending Python error.
void set_error_from_exception();

// Readies the function type; called once when a module loads.
void init_function_type();

} // namespace tarnel::binding
