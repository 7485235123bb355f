// The result readers' shared parts: interned names, the tag table of the getters, the reading of
// elements through their Python interface (a tree read once per element) and the declarations
// the reader files share.
#pragma once

#include "fennick.h"

#include "xml/builder.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// The names the getters look for and the keys of their results, each an interned str of
// names::tags.
// clang-format off
#define FENNICK_TAGS(X)                                                                            \
    X(ExtremeResults) X(SectionId) X(ResultType) X(CheckResults) X(ConcreteCheckResultBase)        \
    X(Fu) X(Fu1) X(Fu2) X(CheckValue) X(Result) X(Check) X(TypeCheck) X(Stress)                    \
    X(CheckValueLongReinf) X(CheckValueShearReinf) X(InternalForceMax) X(InternalForceMin)         \
    X(DecissionMethod) X(N) X(Qy) X(Qz) X(Mx) X(My) X(Mz)                                          \
    X(Ved) X(Vrd) X(Vrdc) X(Vrdmax) X(Vrdr) X(Vrds) X(Ted) X(Trdc) X(Trdmax) X(Trds) X(Trd)        \
    X(Ned) X(Medy) X(Medz) X(CheckValueShearAndTorsion) X(CheckValueShearTorsionAndBending)        \
    X(W) X(Wlim)
// clang-format on

namespace tarnel::fennick::names {
inline Name _element{"_element"}, capacity{"capacity"}, crack_width{"crack_width"},
    detailing{"detailing"}, ParseError{"ParseError"}, SectionResult{"SectionResult"},
    shear{"shear"}, stress_limitation{"stress_limitation"}, tag{"tag"}, text{"text"};
#define FENNICK_NAME(name) Name(#name),
inline Name tags[] = {FENNICK_TAGS(FENNICK_NAME)};
#undef FENNICK_NAME
} // namespace tarnel::fennick::names

namespace tarnel::fennick::readers {

#define FENNICK_ENUM(name) t_##name,
enum Tag : int { FENNICK_TAGS(FENNICK_ENUM) t_other };
#undef FENNICK_ENUM

// The children of an element, through the sequence protocol.
std::vector<nb::object> children(nb::handle e);
// e.tag == tag.
bool tag_is(nb::handle e, const char* tag);

// The first direct child tagged `tag`, or an invalid object.
nb::object child(nb::handle e, const char* tag);

// e.text of a found element; None's missing attribute otherwise, as `find(...).text` fails.
nb::object text_of(nb::handle e);

// float() and int() of a text, as the interpreter converts it.
nb::object number(nb::handle text);
nb::object integer(nb::handle text);

// The value of a str of ASCII digits alone, as int() reads it; false for any other text, which
// int() itself converts.
bool plain_digits(nb::handle text, long long& value);

// int(text) == id, with the digits of a plain text compared without making the int.
bool id_equals(nb::handle text, nb::handle id);

// The getters' tag of that name, t_other for any other.
Tag tag_of_text(std::string_view text);

using xml::ElementReader;

constexpr uint32_t none_ = UINT32_MAX;

// An element and its descendants, read once each through the element interface: the children
// through the sequence protocol when first needed (each element's children are consecutive
// nodes), the tag when the element is reached, the text when first asked for.
class Tree {
  public:
    explicit Tree(nb::handle root) { add(nb::borrow(root)); }

    nb::handle element(uint32_t i) const { return nodes_[i].element; }
    nb::handle tag(uint32_t i) { return resolved(i).tag; }
    bool standard(uint32_t i) const { return nodes_[i].standard; }

    uint32_t count(uint32_t i) {
        expand(i);
        return nodes_[i].count;
    }
    uint32_t first(uint32_t i) {
        expand(i);
        return nodes_[i].first;
    }

    bool is(uint32_t i, Tag t) {
        const Node& n = resolved(i);
        return n.plain ? n.name == t : eq(n.tag, names::tags[t]);
    }
    // The first direct child tagged `t`, or none_.
    uint32_t child(uint32_t i, Tag t) {
        const uint32_t f = first(i), n = nodes_[i].count;
        for (uint32_t k = f; k < f + n; ++k)
            if (is(k, t))
                return k;
        return none_;
    }

    nb::handle text(uint32_t i) {
        Node& n = nodes_[i];
        if (!n.text.is_valid())
            n.text = reader_.text(n.element);
        return n.text;
    }
    // A comment or processing instruction (a tag that is neither None nor a str) has no text.
    bool textual(uint32_t i) {
        PyObject* t = resolved(i).tag.ptr();
        return t == Py_None || PyUnicode_Check(t);
    }

  private:
    struct Node {
        nb::object element, tag, text;
        uint32_t first = 0, count = 0;
        Tag name = t_other;
        bool plain = false;    // an exact str tag, compared by its name
        bool standard = false; // the standard element type
        bool expanded = false;
    };

    void add(nb::object e) {
        Node n;
        n.standard = reader_.standard(e);
        n.element = std::move(e);
        nodes_.push_back(std::move(n));
        // The root's tag is read only if asked for: the getters start from its children.
        if (nodes_.size() > 1)
            resolve(nodes_.back());
    }

    Node& resolved(uint32_t i) {
        Node& n = nodes_[i];
        if (!n.tag.is_valid())
            resolve(n);
        return n;
    }

    void resolve(Node& n) {
        n.tag = reader_.tag(n.element);
        PyObject* t = n.tag.ptr();
        if (!PyUnicode_CheckExact(t))
            return;
        n.plain = true;
        Seen& seen = seen_[(reinterpret_cast<uintptr_t>(t) >> 4) % std::size(seen_)];
        if (seen.tag == t) {
            n.name = seen.name;
            return;
        }
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(t, &size);
        if (data)
            n.name = tag_of_text({data, size_t(size)});
        else
            PyErr_Clear(); // lone surrogates: equal to no name
        seen = {t, n.name};
    }

    void expand(uint32_t i) {
        if (nodes_[i].expanded)
            return;
        PyObject* e = nodes_[i].element.ptr();
        const Py_ssize_t n = PySequence_Size(e);
        if (n < 0)
            throw_pending();
        const auto first = uint32_t(nodes_.size());
        for (Py_ssize_t k = 0; k < n; ++k)
            add(checked(PySequence_GetItem(e, k)));
        nodes_[i].first = first;
        nodes_[i].count = uint32_t(n);
        nodes_[i].expanded = true;
    }

    std::vector<Node> nodes_;
    // Names of tags by identity (the tree holds them), as the readers share one str per name.
    struct Seen {
        PyObject* tag = nullptr;
        Tag name = t_other;
    };
    Seen seen_[64];
    ElementReader reader_;
};

// Found and holding at least one child element.
inline bool present(Tree& t, uint32_t i) {
    return i != none_ && t.count(i) > 0;
}
// The text of a found node, and float() of it; None's missing attribute when none was found.
inline nb::object text_of(Tree& t, uint32_t i) {
    return i == none_ ? getattr(nb::handle(Py_None), names::text) : nb::borrow(t.text(i));
}
inline nb::object number_of(Tree& t, uint32_t i) {
    return number(text_of(t, i));
}

// "".join(e.itertext()), compared with `expected`: an element whose tag is not a str (a comment)
// gives nothing.
bool whole_text_is(Tree& t, uint32_t e, const char* expected);

// tag[cond="value"] applied to the direct children of `e`: those tagged `tag` with a child
// tagged `cond` whose whole text is `value`.
bool matches(Tree& t, uint32_t c, Tag cond, const char* value);

// e.findall(f'{tag}[{cond}="{value}"]').
std::vector<uint32_t> find_all(Tree& t, uint32_t e, Tag tag, Tag cond, const char* value);

// The first `leaf` child of the given elements, in order.
uint32_t first_leaf(Tree& t, const std::vector<uint32_t>& elements, Tag leaf);

// The first element tagged `tag` below `e` (not `e` itself), in document order.
uint32_t find_descendant(Tree& t, uint32_t e, Tag tag);

// findtext: the element's text or "", None when nothing was found.
nb::object find_text(Tree& t, uint32_t found);

// d[key] = value.
inline void put(nb::handle d, nb::handle key, nb::handle value) {
    checked_status(PyDict_SetItem(d.ptr(), key.ptr(), value.ptr()));
}

// {key: float(e.find(key).text) for key in keys}, then "Result" when `result`.
nb::object values(Tree& t, uint32_t e, std::initializer_list<Tag> keys, bool result = true);

// A getter of SectionResult: the kind of check it reads and the entry it makes of one.
struct Getter {
    const char* kind;
    bool base; // the check result element is the first ConcreteCheckResultBase of CheckResults
    nb::object (*entry)(Tree&, uint32_t);
};

extern const Getter capacity_getter, shear_getter, torsion_getter, interaction_getter,
    crack_width_getter, detailing_getter, stress_limitation_getter, fatigue_getter;

// One entry per extreme element of the section.
nb::object section_getter(Call& c);

// SectionResult.extremes: the eight getters' entries per extreme.
nb::object extremes(Call& c);

// ParsingError "<before><id>' is not available in the result file."
[[noreturn]] void not_available(const Call& c, std::string_view before, nb::handle id);

// The closing line of the getters' docstrings.
#define FENNICK_PER_EXTREME                                                                        \
    "\n\n        One entry per extreme, None where the extreme lacks the result.\n        "

// The classes of the two readers, each bound in the module's order.
void bind_streaming(Module& m); // RcsOutputFileParser with its SectionResult
void bind_whole(Module& m);     // OutputFileParser

} // namespace tarnel::fennick::readers
