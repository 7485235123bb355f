// Expressions of the declaration tables, evaluated when a module loads.
#include "binding/services.h"

#include "binding/call.h"

#include <string>
#include <string_view>

namespace tarnel::binding {

namespace {

// Names, attribute paths, subscripts, plain calls and literals (`Node`, `np.ndarray`,
// `Dict[str, Any]`, `Optional['LoadCase']`, `Color(221, 221, 221)`) are most of what the tables
// write: they are evaluated here in the order the compiled expression would, without compiling
// it. Anything else, and any error, goes to the compiler,
// which gives the value or raises as it always does.
class Reader {
  public:
    // Keeps a view of the text and borrowed pointers to the scopes, so all of them have to outlive
    // the reader. The cursor is not put back after a reading: evaluate makes a temporary reader
    // for each text.
    Reader(std::string_view text, PyObject* globals, PyObject* locals, PyObject* builtins)
        : text_(text), globals_(globals), locals_(locals), builtins_(builtins) {}

    // The value, or an invalid object when the expression is beyond the reader or a step failed
    // (the error then cleared).
    nb::object read() {
        // PyRun_String takes a leading space as indentation, unlike eval(), which strips it, so
        // such a text is left for the compiler to judge.
        if (text_.empty() || text_[0] == ' ')
            return {};
        nb::object value = expression();
        skip_spaces();
        // expression stops at the first character it cannot use, so remaining text means the value
        // covers just a part: `a + b` yields a with the cursor on `+`, and that value is dropped.
        if (!value.is_valid() || at_ != text_.size())
            return {};
        return value;
    }

  private:
    void skip_spaces() {
        while (at_ < text_.size() && text_[at_] == ' ')
            ++at_;
    }

    static bool starts_name(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    }
    static bool in_name(char c) { return starts_name(c) || (c >= '0' && c <= '9'); }

    // Reserved words cannot be looked up as names. None, True and False are among them and get
    // their values in primary; the others make the reading give up.
    static bool is_keyword(std::string_view name) {
        static constexpr std::string_view keywords[] = {
            "False", "None",     "True",  "and",    "as",   "assert", "async",  "await",    "break",
            "class", "continue", "def",   "del",    "elif", "else",   "except", "finally",  "for",
            "from",  "global",   "if",    "import", "in",   "is",     "lambda", "nonlocal", "not",
            "or",    "pass",     "raise", "return", "try",  "while",  "with",   "yield"};
        for (std::string_view k : keywords)
            if (name == k)
                return true;
        return false;
    }

    // An identifier at the cursor (ASCII only), or an empty view.
    std::string_view name() {
        skip_spaces();
        const size_t start = at_;
        if (at_ >= text_.size() || !starts_name(text_[at_]))
            return {};
        while (at_ < text_.size() && in_name(text_[at_]))
            ++at_;
        // A byte from 0x80 up belongs to a non-ASCII character that may continue the identifier,
        // so the ASCII part read so far may not be the whole name.
        if (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) >= 0x80)
            return {};
        std::string_view out = text_.substr(start, at_ - start);
        // A keyword leaves the cursor behind the word although the view is empty, which is why
        // primary goes back to its own start.
        return is_keyword(out) ? std::string_view{} : out;
    }

    static nb::object interned(std::string_view text) {
        PyObject* key =
            PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
        if (!key)
            return failed();
        // Interning may swap the reference in `key` for one to an equal existing string, so the
        // owning object is made after it.
        PyUnicode_InternInPlace(&key);
        return nb::steal(key);
    }

    static nb::object failed() {
        PyErr_Clear();
        return {};
    }

    // A name's value as the compiled expression loads it: the locals, the globals, builtins.
    nb::object load(std::string_view text) {
        nb::object key = interned(text);
        if (!key.is_valid())
            return {};
        // When evaluate got no locals, the first two scopes are the same dict. A name missing from
        // all three gives an invalid object with nothing pending, and the compiled run raises the
        // NameError.
        for (PyObject* scope : {locals_, globals_, builtins_}) {
            // An exact dict answers with a borrowed reference and raises nothing for a missing
            // key. Other mappings, dict subclasses included, go through their own item access,
            // where a KeyError means "try the next scope".
            if (PyDict_CheckExact(scope)) {
                if (PyObject* found = PyDict_GetItemWithError(scope, key.ptr()))
                    return nb::borrow(found);
                if (PyErr_Occurred())
                    return failed();
                continue;
            }
            if (PyObject* found = PyObject_GetItem(scope, key.ptr()))
                return nb::steal(found);
            if (!PyErr_ExceptionMatches(PyExc_KeyError))
                return failed();
            PyErr_Clear();
        }
        return {};
    }

    bool next_is(char c) {
        skip_spaces();
        return at_ < text_.size() && text_[at_] == c;
    }

    // A literal the tables write: a text without escapes, a decimal number, `...`.
    nb::object literal() {
        const char c = text_[at_];
        if (c == '\'' || c == '"') {
            // The search ignores backslashes. In `'a\'b'` it ends at the escaped quote, but the
            // body then holds the backslash and is refused below.
            const size_t end = text_.find(c, at_ + 1);
            if (end == std::string_view::npos)
                return {};
            std::string_view body = text_.substr(at_ + 1, end - at_ - 1);
            for (char b : body)
                if (b == '\\' || static_cast<unsigned char>(b) >= 0x80 || b < 0x20)
                    return {};
            at_ = end + 1;
            // The compiler interns the constants that look like names.
            bool name_like = !body.empty();
            for (char b : body)
                name_like = name_like && in_name(b);
            if (name_like)
                return interned(body);
            PyObject* text =
                PyUnicode_FromStringAndSize(body.data(), static_cast<Py_ssize_t>(body.size()));
            return text ? nb::steal(text) : failed();
        }
        if (text_.substr(at_, 3) == "...") {
            at_ += 3;
            return nb::borrow(Py_Ellipsis);
        }
        // A negative number is folded into the constant, as the compiler does.
        size_t end = at_ + (c == '-' ? 1 : 0);
        const size_t digits = end;
        while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9')
            ++end;
        if (end == digits)
            return {};
        // A fraction needs digits on both sides of the point: `1.5` is read here, while `1.` and
        // `.5` go to the compiler.
        bool fraction = end < text_.size() && text_[end] == '.';
        if (fraction) {
            const size_t point = ++end;
            while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9')
                ++end;
            if (end == point)
                return {};
        } else if (text_[digits] == '0' && end - digits > 1) {
            // Leading zeros on a whole number, as in `007`, are an error for the compiler to
            // raise; `01.5` is a valid float and passes through the branch above.
            return {};
        }
        // A letter, an underscore or another point right after the digits marks a form not read
        // here, such as `1e5`, `0x10` or `1_000`.
        if (end < text_.size() && (in_name(text_[end]) || text_[end] == '.'))
            return {};
        std::string number(text_.substr(at_, end - at_));
        at_ = end;
        PyObject* value =
            fraction ? PyFloat_FromDouble(PyOS_string_to_double(number.c_str(), nullptr, nullptr))
                     : PyLong_FromString(number.c_str(), nullptr, 10);
        // A failed conversion returns -1.0 with an error set, and a float object has already been
        // made of it; it must be dropped so that the failure is seen.
        if (fraction && PyErr_Occurred())
            Py_CLEAR(value);
        return value ? nb::steal(value) : failed();
    }

    nb::object primary() {
        skip_spaces();
        if (at_ >= text_.size())
            return {};
        const char c = text_[at_];
        if (c == '(' || c == '[') {
            ++at_;
            // Starting as true lets sequence accept the empty list `[]`. For parentheses it starts
            // as false, so `()` fails there and is left to the compiler.
            bool tuple = c == '[';
            nb::object items = sequence(c == '(' ? ')' : ']', tuple);
            if (!items.is_valid())
                return {};
            if (c == '[')
                return items;
            // No comma was seen, so the parentheses merely group: `(x)` is x itself, while `(x,)`
            // becomes a tuple of one below.
            if (!tuple)
                return nb::borrow(PyList_GET_ITEM(items.ptr(), 0));
            PyObject* out = PyList_AsTuple(items.ptr());
            return out ? nb::steal(out) : failed();
        }
        if (!starts_name(c))
            return literal();
        const size_t start = at_;
        std::string_view word = name();
        if (word.empty()) {
            // name gives an empty view for None, True and False as well, so the word is read again
            // from its start to tell them from the other keywords.
            at_ = start;
            while (at_ < text_.size() && in_name(text_[at_]))
                ++at_;
            std::string_view constant = text_.substr(start, at_ - start);
            if (constant == "None")
                return nb::none();
            if (constant == "True" || constant == "False")
                return nb::bool_(constant == "True");
            return {};
        }
        return load(word);
    }

    nb::object expression() {
        // Postfix steps apply from left to right to the value so far: `np.ndarray` loads np, then
        // fetches the attribute from it. An invalid step ends the loop and, through the callers,
        // the whole reading.
        nb::object value = primary();
        while (value.is_valid()) {
            skip_spaces();
            if (at_ >= text_.size())
                break;
            const char c = text_[at_];
            PyObject* next;
            if (c == '.') {
                ++at_;
                std::string_view attr = name();
                if (attr.empty())
                    return {};
                nb::object key = interned(attr);
                if (!key.is_valid())
                    return {};
                next = PyObject_GetAttr(value.ptr(), key.ptr());
            } else if (c == '[') {
                ++at_;
                bool tuple = false;
                nb::object items = sequence(']', tuple);
                if (!items.is_valid() || PyList_GET_SIZE(items.ptr()) == 0)
                    return {};
                // `Dict[str, Any]` is subscripted with a tuple, `List[str]` with str itself and
                // `X[str,]` with a tuple of one. A slice has failed earlier, as its colon is
                // neither a comma nor the bracket.
                nb::object key = tuple ? nb::steal(PyList_AsTuple(items.ptr()))
                                       : nb::borrow(PyList_GET_ITEM(items.ptr(), 0));
                if (!key.is_valid())
                    return failed();
                next = PyObject_GetItem(value.ptr(), key.ptr());
            } else if (c == '(') {
                ++at_;
                // True so that `f()` is accepted. Keyword arguments and unpacking do not get
                // through sequence: `=` is not a comma, and `*` begins no item.
                bool tuple = true;
                nb::object items = sequence(')', tuple);
                if (!items.is_valid())
                    return {};
                nb::object args = nb::steal(PyList_AsTuple(items.ptr()));
                if (!args.is_valid())
                    return failed();
                next = PyObject_Call(value.ptr(), args.ptr(), nullptr);
            } else {
                break;
            }
            value = next ? nb::steal(next) : failed();
        }
        return value;
    }

    // The items up to the closing bracket `close`, as a list; `tuple` set when a comma follows
    // an item (or, given set, kept: an empty sequence is allowed then).
    nb::object sequence(char close, bool& tuple) {
        nb::object items = nb::steal(PyList_New(0));
        if (!items.is_valid())
            return failed();
        if (tuple && next_is(close)) {
            ++at_;
            return items;
        }
        for (;;) {
            nb::object item = expression();
            if (!item.is_valid())
                return {};
            if (PyList_Append(items.ptr(), item.ptr()) < 0)
                return failed();
            if (next_is(close)) {
                ++at_;
                return items;
            }
            if (!next_is(','))
                return {};
            ++at_;
            tuple = true;
            // A closing bracket straight after a comma ends the sequence, so a trailing comma is
            // accepted; two commas in a row fail in expression.
            if (next_is(close)) {
                ++at_;
                return items;
            }
        }
    }

    std::string_view text_;
    // Index of the next unread character, at most the size of the text.
    size_t at_ = 0;
    PyObject* globals_;
    PyObject* locals_;
    PyObject* builtins_;
};

} // namespace

nb::object evaluate(const char* expr, nb::handle globals, nb::handle locals) {
    PyObject* scope = locals.is_valid() ? locals.ptr() : globals.ptr();
    PyObject* builtins = PyDict_GetItemString(globals.ptr(), "__builtins__");
    // `__builtins__` may be the module or its dict, and the lookups need the dict. When the
    // globals lack the key, the reader is skipped altogether.
    if (builtins && PyModule_Check(builtins))
        builtins = PyModule_GetDict(builtins);
    if (builtins) {
        nb::object value = Reader(expr, globals.ptr(), scope, builtins).read();
        if (value.is_valid())
            return value;
    }
    // The reader has cleared its own errors, so the compiled run starts over on the whole text
    // with nothing pending from it.
    return checked(PyRun_String(expr, Py_eval_input, globals.ptr(), scope));
}

} // namespace tarnel::binding
