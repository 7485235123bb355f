// The one builder of the module's declarations: signature texts become binding-layer
// functions, class tables become classes made by their metaclass.
#include "parametrization.h"

#include <deque>
#include <string>
#include <string_view>

namespace tarnel::parametrization {

namespace {

// Texts cut from the tables live here while the functions that point at them are made.
using Texts = std::deque<std::string>;

// Strips spaces only; tabs and newlines stay. The result is a view into the caller's characters,
// so it lives no longer than they do.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Position of `ch` outside brackets and quotes, or npos.
size_t find_top(std::string_view s, char ch) {
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Inside quotes only the same quote character matters, so commas and brackets in a string
        // default are passed over.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[' || c == '(') {
            ++depth;
        } else if (c == ']' || c == ')') {
            --depth;
        } else if (c == ch && depth == 0) {
            // In "a: Dict[str, int], b" the comma at index 11 sits at depth 1 and is skipped; the
            // one at 17 is returned.
            return i;
        }
    }
    return std::string_view::npos;
}

// Makes a null-terminated copy that outlives the view. A deque never moves its elements when it
// grows at the end, so pointers handed out earlier stay valid.
const char* keep(Texts& texts, std::string_view s) {
    return texts.emplace_back(s).c_str();
}

// The same text can mean different things by position: "list" maps to another annotation for a
// result, and "None" is special only there. Unknown text is kept as an expression.
Ann annotation(Texts& texts, std::string_view text, bool result) {
    if (text == "str")
        return Ann::str();
    if (text == "dict")
        return Ann::dict();
    if (text == "list")
        return result ? Ann::list() : Ann::list_exact();
    if (text == "float")
        return Ann::float_();
    if (text == "int")
        return Ann::int_();
    if (text == "bool")
        return Ann::bool_();
    if (result && text == "None")
        return Ann::returns_none();
    return Ann::expr(keep(texts, text));
}

// Needs non-empty text because it reads the first character; parse calls it only then. The tests
// run from the most specific form down to a general expression.
Param with_default(Texts& texts, Param p, std::string_view text) {
    if (text == "None")
        return p.def_none();
    if (text == "True" || text == "False")
        return p.def(text == "True");
    // Drops the two quotes: 'abc' has 5 characters, so 3 are kept from index 1. A double-quoted
    // default ends up as an expression instead.
    if (text.front() == '\'')
        return p.def(keep(texts, text.substr(1, text.size() - 2)));
    // "-1" becomes an integer, while "1.5" contains a dot and goes on to the expression case.
    if (text.find_first_not_of("-0123456789") == std::string_view::npos)
        return p.def(std::stoll(std::string(text)));
    return p.def_expr(keep(texts, text));
}

std::vector<Param> parse(Texts& texts, std::string_view list) {
    std::vector<Param> out;
    Kind named = Kind::Positional;
    // Each pass cuts one item off the front, so a trailing comma adds no parameter. "self, /, a:
    // int = 3, *, b=None" gives a positional-only self, a positional a and a keyword-only b.
    while (!(list = trim(list)).empty()) {
        size_t comma = find_top(list, ',');
        std::string_view item = trim(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        if (item == "/") {
            // The slash acts backwards, on all parameters read so far; the star below acts
            // forwards, on those still to come.
            for (Param& p : out)
                p.kind = Kind::PositionalOnly;
            continue;
        }
        if (item == "*") {
            named = Kind::KeywordOnly;
            continue;
        }
        Kind kind = named;
        // The double star must be tested first, since such an item also starts with a single star.
        if (item.starts_with("**")) {
            kind = Kind::VarKeyword;
            item.remove_prefix(2);
        } else if (item.starts_with("*")) {
            kind = Kind::VarPositional;
            item.remove_prefix(1);
            named = Kind::KeywordOnly;
        }
        std::string_view default_text;
        // The default is cut off before the annotation is looked for, so a colon within the
        // default is not taken for the annotation's separator.
        if (size_t eq = find_top(item, '='); eq != std::string_view::npos) {
            default_text = trim(item.substr(eq + 1));
            item = trim(item.substr(0, eq));
        }
        Ann ann;
        if (size_t colon = find_top(item, ':'); colon != std::string_view::npos) {
            ann = annotation(texts, trim(item.substr(colon + 1)), false);
            item = trim(item.substr(0, colon));
        }
        Param p{keep(texts, item), kind, ann};
        out.push_back(default_text.empty() ? p : with_default(texts, p, default_text));
    }
    return out;
}

// The result points into `texts`, which must outlive it. A null `impl` selects abstract_body and a
// null `ret` leaves the result unannotated.
FunctionDef function_def(Texts& texts, const char* name, const char* params, const char* ret,
                         const char* doc, Impl impl) {
    return {name, impl ? impl : abstract_body, parse(texts, params),
            ret ? annotation(texts, ret, true) : Ann{}, doc};
}

nb::object evaluate(Module& m, const char* expr, nb::handle locals) {
    return binding::evaluate(expr, m.globals(), locals);
}

// Looks only in the module's own globals, not in builtins, so a base or metaclass must be bound
// there before the class that names it. The dictionary lends its reference, hence the borrow.
nb::object lookup(Module& m, const char* name) {
    PyObject* value = PyDict_GetItemString(m.globals().ptr(), name);
    if (!value)
        raise_format(PyExc_NameError, "name '%s' is not defined", name);
    return nb::borrow(value);
}

} // namespace

nb::object declare(Module& m, const ClassDecl& decl) {
    std::vector<nb::handle> bases;
    // `bases` holds plain handles without ownership; this vector keeps the objects alive until the
    // class is made.
    std::vector<nb::object> held;
    for (const char* base : decl.bases)
        bases.push_back(held.emplace_back(lookup(m, base)));
    nb::object meta = decl.metaclass ? lookup(m, decl.metaclass) : nb::object();
    ClassBuilder b(m, decl.name, bases, decl.doc, meta);
    for (const Member& row : decl.members) {
        Texts texts;
        using K = Member::Kind;
        if (row.kind == K::Attribute) {
            // The class namespace serves as locals, so an expression can use members from earlier
            // rows; row order matters.
            b.attr(row.name, evaluate(m, row.params, b.ns()));
            continue;
        }
        if (row.kind == K::DocOf) {
            // The documented member must come in an earlier row, otherwise the lookup error is
            // raised. The call returns a new reference, hence the steal.
            nb::object target = nb::steal(PyMapping_GetItemString(b.ns().ptr(), row.name));
            if (!target.is_valid())
                throw_pending();
            nb::setattr(target, "__doc__", evaluate(m, row.params, b.ns()));
            continue;
        }
        FunctionDef def = function_def(texts, row.name, row.params, row.ret, row.doc, row.impl);
        switch (row.kind) {
        case K::Method:
            b.method(def);
            break;
        case K::Abstract:
            b.abstract_method(def);
            break;
        case K::Static:
            b.static_method(def);
            break;
        case K::ClassMethod:
            b.class_method(def);
            break;
        case K::Property:
            b.property(def);
            break;
        case K::AbstractProperty:
            b.abstract_property(def);
            break;
        case K::Attribute:
        case K::DocOf:
            break;
        }
    }
    nb::object cls = b.finish_and_bind();
    // Binds the same class object under another name; no second class is made.
    if (decl.second_name)
        m.bind(decl.second_name, cls);
    return cls;
}

nb::object declare_function(Module& m, const char* name, const char* params, const char* ret,
                            const char* doc, Impl impl) {
    // Must stay alive until m.function returns, because the definition points into it.
    Texts texts;
    return m.function(function_def(texts, name, params, ret, doc, impl));
}

} // namespace tarnel::parametrization
