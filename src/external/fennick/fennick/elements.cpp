// Reading the result elements through their Python interface: children, tags and texts, numbers
// of texts, and the path expressions of the getters, evaluated iteratively over a read tree.
#include "readers.h"

#include "binding/float_text.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace tarnel::fennick::names {
Name tail{"tail"};
} // namespace tarnel::fennick::names

namespace tarnel::fennick::readers {

std::vector<nb::object> children(nb::handle e) {
    const Py_ssize_t n = PySequence_Size(e.ptr());
    if (n < 0)
        throw_pending();
    std::vector<nb::object> out;
    out.reserve(size_t(n));
    for (Py_ssize_t i = 0; i < n; ++i)
        out.push_back(checked(PySequence_GetItem(e.ptr(), i)));
    return out;
}

bool tag_is(nb::handle e, const char* tag) {
    nb::object t = getattr(e, names::tag);
    if (PyUnicode_CheckExact(t.ptr()))
        return PyUnicode_CompareWithASCIIString(t.ptr(), tag) == 0;
    return eq(t, nb::str(tag));
}

// The first direct child tagged `tag`, or an invalid object.
nb::object child(nb::handle e, const char* tag) {
    const Py_ssize_t n = PySequence_Size(e.ptr());
    if (n < 0)
        throw_pending();
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::object c = checked(PySequence_GetItem(e.ptr(), i));
        if (tag_is(c, tag))
            return c;
    }
    return {};
}

// e.text of a found element; None's missing attribute otherwise, as `find(...).text` fails.
nb::object text_of(nb::handle e) {
    return getattr(e.is_valid() ? e : nb::handle(Py_None), names::text);
}

// float() and int() of a text, as the interpreter converts it.
nb::object number(nb::handle text) {
    return float_of_text(text);
}

nb::object integer(nb::handle text) {
    return checked(PyObject_CallOneArg(reinterpret_cast<PyObject*>(&PyLong_Type), text.ptr()));
}

// The value of a str of ASCII digits alone, as int() reads it; false for any other text, which
// int() itself converts.
bool plain_digits(nb::handle text, long long& value) {
    if (!PyUnicode_CheckExact(text.ptr()) || PyUnicode_KIND(text.ptr()) != PyUnicode_1BYTE_KIND)
        return false;
    const Py_ssize_t size = PyUnicode_GET_LENGTH(text.ptr());
    if (size == 0 || size > 18)
        return false;
    const auto* data = static_cast<const unsigned char*>(PyUnicode_DATA(text.ptr()));
    value = 0;
    for (Py_ssize_t i = 0; i < size; ++i) {
        if (data[i] < '0' || data[i] > '9')
            return false;
        value = value * 10 + (data[i] - '0');
    }
    return true;
}

// int(text) == id, with the digits of a plain text compared without making the int.
bool id_equals(nb::handle text, nb::handle id) {
    long long value = 0;
    if (PyLong_CheckExact(id.ptr()) && plain_digits(text, value)) {
        int overflow = 0;
        const long long wanted = PyLong_AsLongLongAndOverflow(id.ptr(), &overflow);
        if (!overflow && !(wanted == -1 && PyErr_Occurred()))
            return wanted == value;
        PyErr_Clear();
    }
    return eq(integer(text), id);
}

Tag tag_of_text(std::string_view text) {
    static const auto table = [] {
        std::unordered_map<std::string_view, Tag> out;
        for (int i = 0; i < t_other; ++i)
            out.emplace(names::tags[i].text(), Tag(i));
        return out;
    }();
    auto found = table.find(text);
    return found == table.end() ? t_other : found->second;
}

// "".join(e.itertext()), compared with `expected`: an element whose tag is not a str (a comment)
// gives nothing.
bool whole_text_is(Tree& t, uint32_t e, const char* expected) {
    std::string joined;
    const size_t limit = std::strlen(expected);
    auto add = [&](nb::handle text) {
        if (text.is_none() || !truth(text))
            return true;
        Py_ssize_t size = 0;
        const char* data =
            PyUnicode_Check(text.ptr()) ? PyUnicode_AsUTF8AndSize(text.ptr(), &size) : nullptr;
        if (!data)
            raise(nb::handle(PyExc_TypeError), "sequence item: expected str instance");
        joined.append(data, size_t(size));
        return joined.size() <= limit;
    };
    if (!t.textual(e))
        return *expected == 0;
    if (t.count(e) == 0) {
        nb::handle text = t.text(e);
        if (text.is_none() || !truth(text))
            return *expected == 0;
        if (!PyUnicode_Check(text.ptr()))
            raise(nb::handle(PyExc_TypeError), "sequence item: expected str instance");
        return PyUnicode_CompareWithASCIIString(text.ptr(), expected) == 0;
    }
    struct Frame {
        uint32_t node, next, end;
    };
    std::vector<Frame> stack;
    if (!add(t.text(e)))
        return false;
    stack.push_back({e, t.first(e), t.first(e) + t.count(e)});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.end) {
            const uint32_t done = top.node;
            stack.pop_back();
            if (!stack.empty() && !add(getattr(t.element(done), names::tail)))
                return false;
            continue;
        }
        const uint32_t kid = top.next++;
        if (!t.textual(kid)) {
            if (!add(getattr(t.element(kid), names::tail)))
                return false;
            continue;
        }
        if (!add(t.text(kid)))
            return false;
        const uint32_t f = t.first(kid);
        stack.push_back({kid, f, f + t.count(kid)});
    }
    return joined == expected;
}

// tag[cond="value"] applied to the direct children of `e`: those tagged `tag` with a child
// tagged `cond` whose whole text is `value`.
bool matches(Tree& t, uint32_t c, Tag cond, const char* value) {
    const uint32_t f = t.first(c), n = t.count(c);
    for (uint32_t k = f; k < f + n; ++k)
        if (t.is(k, cond) && whole_text_is(t, k, value))
            return true;
    return false;
}

std::vector<uint32_t> find_all(Tree& t, uint32_t e, Tag tag, Tag cond, const char* value) {
    std::vector<uint32_t> out;
    const uint32_t f = t.first(e), n = t.count(e);
    for (uint32_t k = f; k < f + n; ++k)
        if (t.is(k, tag) && matches(t, k, cond, value))
            out.push_back(k);
    return out;
}

// The first `leaf` child of the given elements, in order.
uint32_t first_leaf(Tree& t, const std::vector<uint32_t>& elements, Tag leaf) {
    for (uint32_t c : elements)
        if (uint32_t l = t.child(c, leaf); l != none_)
            return l;
    return none_;
}

// The first element tagged `tag` below `e` (not `e` itself), in document order.
uint32_t find_descendant(Tree& t, uint32_t e, Tag tag) {
    std::vector<std::pair<uint32_t, uint32_t>> stack; // next child, end
    stack.push_back({t.first(e), t.first(e) + t.count(e)});
    while (!stack.empty()) {
        auto& [next, end] = stack.back();
        if (next == end) {
            stack.pop_back();
            continue;
        }
        const uint32_t d = next++;
        if (t.is(d, tag))
            return d;
        const uint32_t f = t.first(d);
        stack.push_back({f, f + t.count(d)});
    }
    return none_;
}

// findtext: the element's text or "", None when nothing was found.
nb::object find_text(Tree& t, uint32_t found) {
    if (found == none_)
        return nb::none();
    nb::handle text = t.text(found);
    return truth(text) ? nb::borrow(text) : nb::str("");
}

// {key: float(e.find(key).text) for key in keys}, then "Result" when `result`.
nb::object values(Tree& t, uint32_t e, std::initializer_list<Tag> keys, bool result) {
    nb::dict out;
    for (Tag key : keys)
        put(out, names::tags[key], number_of(t, t.child(e, key)));
    if (result)
        put(out, names::tags[t_Result], text_of(t, t.child(e, t_Result)));
    return out;
}

} // namespace tarnel::fennick::readers
