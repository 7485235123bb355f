// The result readers: RcsOutputFileParser, which streams the result XML section by section, with
// its nested SectionResult, the view of one section's results; and OutputFileParser, which
// reads the document whole. The getters work on any element of the standard element tree
// through its Python interface; path expressions are evaluated here, iteratively.
#include "fennick.h"

#include "binding/collector.h"
#include "binding/float_text.h"
#include "binding/iterator.h"
#include "xml/reader.h"

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnel::fennick {

namespace {

// n_id is the private attribute written by SectionResult.__init__, n_id_property the public
// property. section_result compares the public one, so a subclass that overrides id_ is respected
// in the search.
Name n_tag{"tag"}, n_text{"text"}, n_tail{"tail"}, n_clear{"clear"}, n_Element{"Element"},
    n_SubElement{"SubElement"}, n_ParseError{"ParseError"}, n_seek{"seek"}, n_tell{"tell"},
    n_file{"_file"}, n_pos{"_pos"}, n_id{"_id"}, n_id_property{"id_"}, n_element{"_element"},
    n_root{"_root"}, n_reset_file{"_reset_file"}, n_SectionResult{"SectionResult"},
    n_section_results{"section_results"}, n_section_element{"_section_element"},
    n_element_to_dict{"_element_to_dict"}, n_getvalue{"getvalue"}, n_fromstring{"fromstring"},
    n_ET{"ET"}, n_ParsingError{"ParsingError"}, n_lower{"lower"},
    n_RcsOutputFileParser{"RcsOutputFileParser"};
// These serve twice: as the method names that extremes and result_method call, and as keys of the
// dictionaries the getters return. Changing a spelling changes both.
Name g_capacity{"capacity"}, g_shear{"shear"}, g_torsion{"torsion"}, g_interaction{"interaction"},
    g_crack_width{"crack_width"}, g_detailing{"detailing"},
    g_stress_limitation{"stress_limitation"}, g_fatigue{"fatigue"};

// Used by find_checks_by_methods, which has to pass real str arguments to the elements' own search
// methods; the Tree route compares Tag values instead.
Name n_findall{"findall"}, n_find{"find"}, n_iter{"iter"}, n_ResultType{"ResultType"},
    n_CheckResults{"CheckResults"}, n_ConcreteCheckResultBase{"ConcreteCheckResultBase"};

// Elements through their Python interface ----------------------------------------------------

std::vector<nb::object> children(nb::handle e) {
    // A negative size means that a Python exception is already set, and throw_pending turns it
    // into a C++ one.
    const Py_ssize_t n = PySequence_Size(e.ptr());
    if (n < 0)
        throw_pending();
    std::vector<nb::object> out;
    out.reserve(size_t(n));
    // The size is read once. Should a child disappear during the loop, PySequence_GetItem raises
    // IndexError and checked passes it on.
    for (Py_ssize_t i = 0; i < n; ++i)
        out.push_back(checked(PySequence_GetItem(e.ptr(), i)));
    return out;
}

bool tag_is(nb::handle e, const char* tag) {
    nb::object t = getattr(e, n_tag);
    // An exact str is compared in place without making a second str. Other tags, such as those of
    // comments or of a str subclass, go through Python equality, which their type may define.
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
    // Invalid rather than None, so that callers can tell a missing child apart; text_of turns it
    // into the AttributeError that Python code would get.
    return {};
}

// e.text of a found element; None's missing attribute otherwise, as `find(...).text` fails.
nb::object text_of(nb::handle e) {
    return getattr(e.is_valid() ? e : nb::handle(Py_None), n_text);
}

// float() and int() of a text, as the interpreter converts it.
nb::object number(nb::handle text) {
    // An element without text arrives here as None, so the failure for it is the one float_of_text
    // gives.
    return float_of_text(text);
}
// Calls the int type itself, so spaces around the number, a sign and underscores are accepted as
// in Python, and text that is no number raises ValueError.
nb::object integer(nb::handle text) {
    return checked(PyObject_CallOneArg(reinterpret_cast<PyObject*>(&PyLong_Type), text.ptr()));
}

// The value of a str of ASCII digits alone, as int() reads it; false for any other text, which
// int() itself converts.
bool plain_digits(nb::handle text, long long& value) {
    // The one-byte kind lets the characters be read as plain bytes below. Digits of other scripts
    // need wider kinds and are left to int(), which accepts them.
    if (!PyUnicode_CheckExact(text.ptr()) || PyUnicode_KIND(text.ptr()) != PyUnicode_1BYTE_KIND)
        return false;
    const Py_ssize_t size = PyUnicode_GET_LENGTH(text.ptr());
    // Eighteen digits give at most 999999999999999999, which fits in a long long, so the loop
    // needs no overflow test. Empty text is refused so that int() can raise for it.
    if (size == 0 || size > 18)
        return false;
    const auto* data = static_cast<const unsigned char*>(PyUnicode_DATA(text.ptr()));
    value = 0;
    for (Py_ssize_t i = 0; i < size; ++i) {
        if (data[i] < '0' || data[i] > '9')
            return false;
        // For "407" the value goes 0, 4, 40, 407. After a refusal value may hold a partial number,
        // so callers use it only when the result is true.
        value = value * 10 + (data[i] - '0');
    }
    return true;
}

// int(text) == id, with the digits of a plain text compared without making the int.
bool id_equals(nb::handle text, nb::handle id) {
    long long value = 0;
    // The exact type test keeps bool and other int subclasses on the slow path, where their own
    // equality decides.
    if (PyLong_CheckExact(id.ptr()) && plain_digits(text, value)) {
        int overflow = 0;
        const long long wanted = PyLong_AsLongLongAndOverflow(id.ptr(), &overflow);
        // A returned -1 is ambiguous: it is either the real value or the sign of an error, so the
        // error indicator is asked as well. An id too large for a long long falls through to
        // Python integers.
        if (!overflow && !(wanted == -1 && PyErr_Occurred()))
            return wanted == value;
        PyErr_Clear();
    }
    // Reached for texts such as " 12 " or "+12", which equal 12 after conversion. Text that is not
    // a number raises here instead of counting as unequal.
    return eq(integer(text), id);
}

// The names the getters look for and the keys of their results, each an interned str.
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

#define FENNICK_ENUM(name) t_##name,
// The enum and tag_names expand from one list, so a Tag is also the index of its name. t_other
// comes last and thus doubles as the number of names.
enum Tag : int { FENNICK_TAGS(FENNICK_ENUM) t_other };
#undef FENNICK_ENUM
#define FENNICK_NAME(name) Name(#name),
Name tag_names[] = {FENNICK_TAGS(FENNICK_NAME)};
#undef FENNICK_NAME

// Keys and texts that are not tags to search for. k_DecisionMethod is the result key for the
// element tagged DecissionMethod, and k_nan is the text that term_map puts in place of an empty
// stress.
Name k_short{"short"}, k_long{"long"}, k_max{"max"}, k_min{"min"}, k_longitudinal{"longitudinal"},
    k_DecisionMethod{"DecisionMethod"}, k_nan{"nan"};

Tag tag_of_text(std::string_view text) {
    // Built at the first call and then reused. The keys are views into tag_names, which has static
    // storage, so they stay valid.
    static const auto table = [] {
        std::unordered_map<std::string_view, Tag> out;
        for (int i = 0; i < t_other; ++i)
            out.emplace(tag_names[i].text(), Tag(i));
        return out;
    }();
    auto found = table.find(text);
    // Unknown names share t_other, which is no tag the getters search for, so such an element
    // matches none of their tests.
    return found == table.end() ? t_other : found->second;
}

// The element type of the standard tree's C accelerator, whose iter, findall and find walk the
// children exactly as its sequence protocol gives them.
bool standard_element_type(PyTypeObject* type) {
    // The name alone would not do, since a Python class can be given the same one. A class
    // statement makes a mutable heap type, and that fails the flag test; a static type or an
    // immutable heap type passes.
    const unsigned long flags = PyType_GetFlags(type);
    return std::strcmp(type->tp_name, "xml.etree.ElementTree.Element") == 0 &&
           (!(flags & Py_TPFLAGS_HEAPTYPE) || (flags & Py_TPFLAGS_IMMUTABLETYPE));
}

// An attribute of the standard element type read through its data descriptor: the type's own
// attribute, which no instance dict can shadow.
class Attribute {
  public:
    Attribute() = default;
    // Looks the descriptor up on the type once, so that later reads skip the attribute search.
    Attribute(PyTypeObject* type, Name& name)
        : type_(type),
          descriptor_(checked(PyObject_GetAttr(reinterpret_cast<PyObject*>(type), name.ptr()))),
          name_(&name) {
        // Python lets a data descriptor win over the instance dict, so calling it directly gives
        // what getattr would. With another kind of descriptor both pointers stay null and the
        // ordinary attribute access is used.
        if (PyDescr_IsData(descriptor_.ptr())) {
            get_ = Py_TYPE(descriptor_.ptr())->tp_descr_get;
            set_ = Py_TYPE(descriptor_.ptr())->tp_descr_set;
        }
    }
    // The getter returns a new reference or null with an exception set; checked handles both
    // cases.
    nb::object operator()(nb::handle e) const {
        return get_ ? checked(get_(descriptor_.ptr(), e.ptr(), reinterpret_cast<PyObject*>(type_)))
                    : getattr(e, *name_);
    }
    void set(nb::handle e, nb::handle value) const {
        if (set_)
            checked_status(set_(descriptor_.ptr(), e.ptr(), value.ptr()));
        else
            setattr(e, *name_, value);
    }

  private:
    PyTypeObject* type_ = nullptr;
    nb::object descriptor_;
    Name* name_ = nullptr;
    descrgetfunc get_ = nullptr;
    descrsetfunc set_ = nullptr;
};

// Tags and texts of elements, through the standard type's descriptors where it is theirs.
class Reader {
  public:
    // Remembers the last standard type, so for a tree of ordinary elements the test is one pointer
    // comparison. An element of another type leaves the remembered descriptors in place, and a
    // mixed tree does not rebuild them.
    bool standard(nb::handle e) {
        PyTypeObject* type = Py_TYPE(e.ptr());
        if (type == type_)
            return true;
        if (!standard_element_type(type))
            return false;
        type_ = type;
        tag_ = Attribute(type, n_tag);
        text_ = Attribute(type, n_text);
        tail_ = Attribute(type, n_tail);
        return true;
    }
    // Elements of other types, subclasses included, are read by getattr so that properties they
    // define take effect.
    nb::object tag(nb::handle e) { return standard(e) ? tag_(e) : getattr(e, n_tag); }
    nb::object text(nb::handle e) { return standard(e) ? text_(e) : getattr(e, n_text); }
    void set_text(nb::handle e, nb::handle value) {
        standard(e) ? text_.set(e, value) : setattr(e, n_text, value);
    }
    void set_tail(nb::handle e, nb::handle value) {
        standard(e) ? tail_.set(e, value) : setattr(e, n_tail, value);
    }

  private:
    PyTypeObject* type_ = nullptr;
    Attribute tag_, text_, tail_;
};

// The index that stands for "no node". Tree methods take it as an ordinary index, so results of
// child must be tested, or passed to present, text_of or number_of, before further use.
constexpr uint32_t none_ = UINT32_MAX;

// An element and its descendants, read once each through the element interface: the children
// through the sequence protocol when first needed (each element's children are consecutive
// nodes), the tag when the element is reached, the text when first asked for.
class Tree {
  public:
    // The root gets index 0, on which section_getter, extremes and find_checks_by_methods rely.
    explicit Tree(nb::handle root) { add(nb::borrow(root)); }

    // The handles given out are borrowed from the nodes. They survive growth of nodes_, because
    // they point at the Python objects and not into the vector, but they must not outlive the
    // Tree.
    nb::handle element(uint32_t i) const { return nodes_[i].element; }
    nb::handle tag(uint32_t i) { return resolved(i).tag; }
    bool standard(uint32_t i) const { return nodes_[i].standard; }

    // Asking for the count or the first index reads the children if that has not happened yet, so
    // a subtree that is not visited costs nothing.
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
        // Plain tags were resolved to an enum value, which makes this an integer comparison; other
        // tags are compared by Python equality at each call.
        return n.plain ? n.name == t : eq(n.tag, tag_names[t]);
    }
    // The first direct child tagged `t`, or none_.
    uint32_t child(uint32_t i, Tag t) {
        // first() must run before count is read: it expands the node, and until then count is 0.
        const uint32_t f = first(i), n = nodes_[i].count;
        for (uint32_t k = f; k < f + n; ++k)
            if (is(k, t))
                return k;
        return none_;
    }

    nb::handle text(uint32_t i) {
        Node& n = nodes_[i];
        // An element without text yields None, which is a valid object, so the text is read once
        // in that case too. A change made to the element afterwards is not seen.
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
        // Both are meaningful only when expanded is true; the children are then nodes first to
        // first + count - 1.
        uint32_t first = 0, count = 0;
        Tag name = t_other;
        bool plain = false;    // an exact str tag, compared by its name
        bool standard = false; // the standard element type
        bool expanded = false;
    };

    void add(nb::object e) {
        Node n;
        // The type has to be examined before the move on the next line empties e.
        n.standard = reader_.standard(e);
        n.element = std::move(e);
        nodes_.push_back(std::move(n));
        // The root's tag is read only if asked for: the getters start from its children.
        if (nodes_.size() > 1)
            resolve(nodes_.back());
    }

    Node& resolved(uint32_t i) {
        Node& n = nodes_[i];
        // Nodes other than the root got their tag in add, so this finds work to do only for the
        // root.
        if (!n.tag.is_valid())
            resolve(n);
        return n;
    }

    // Fills tag, plain and name together. A tag that is not an exact str keeps plain false and
    // name at t_other, and is() then compares the object itself.
    void resolve(Node& n) {
        n.tag = reader_.tag(n.element);
        PyObject* t = n.tag.ptr();
        if (!PyUnicode_CheckExact(t))
            return;
        n.plain = true;
        // A table of 64 slots indexed by address. The low four bits are dropped as alignment
        // leaves little variety in them: 0x1000 gives 256 % 64 = 0 and 0x1010 gives 257 % 64 = 1.
        // Two tags that meet in one slot merely replace each other.
        Seen& seen = seen_[(reinterpret_cast<uintptr_t>(t) >> 4) % std::size(seen_)];
        // Comparing addresses is sound because the nodes hold the tags: a str in the table cannot
        // be freed and its address reused while the tree exists.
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
        // Unknown names are stored as well, so a frequent tag outside the list is looked up once
        // and not at each element.
        seen = {t, n.name};
    }

    void expand(uint32_t i) {
        if (nodes_[i].expanded)
            return;
        // Takes the object pointer and not a Node reference, since add can move the nodes to new
        // storage.
        PyObject* e = nodes_[i].element.ptr();
        const Py_ssize_t n = PySequence_Size(e);
        if (n < 0)
            throw_pending();
        // Children are appended in one run, which makes them consecutive. A root with three
        // children gets nodes 1 to 3; expanding node 1 with two children then gives 4 and 5.
        const auto first = uint32_t(nodes_.size());
        for (Py_ssize_t k = 0; k < n; ++k)
            add(checked(PySequence_GetItem(e, k)));
        nodes_[i].first = first;
        nodes_[i].count = uint32_t(n);
        // Set last, so that an exception while reading the children does not leave the node marked
        // as expanded.
        nodes_[i].expanded = true;
    }

    std::vector<Node> nodes_;
    // Names of tags by identity (the tree holds them), as the readers share one str per name.
    struct Seen {
        PyObject* tag = nullptr;
        Tag name = t_other;
    };
    Seen seen_[64];
    Reader reader_;
};

// Found and holding at least one child element.
bool present(Tree& t, uint32_t i) {
    // An element that exists but has no children is treated like a missing one, and the getters
    // give None for it.
    return i != none_ && t.count(i) > 0;
}

nb::object text_of(Tree& t, uint32_t i) {
    // Going through None for a missing node raises the AttributeError of find(...).text. Required
    // values therefore fail loudly, and optional ones have to be tested before this call.
    return i == none_ ? getattr(nb::handle(Py_None), n_text) : nb::borrow(t.text(i));
}

nb::object number_of(Tree& t, uint32_t i) {
    return number(text_of(t, i));
}

// "".join(e.itertext()), compared with `expected`: an element whose tag is not a str (a comment)
// gives nothing.
bool whole_text_is(Tree& t, uint32_t e, const char* expected) {
    std::string joined;
    // The joined text can only grow, so the walk stops as soon as it is longer than the expected
    // one: against "Shear", the text "ShearX" is rejected at six characters.
    const size_t limit = std::strlen(expected);
    // Answers false when the comparison is already lost, which the callers turn into an early
    // return. Empty text and None add nothing.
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
    // An element without text of its own kind can match only an empty expected value.
    if (!t.textual(e))
        return *expected == 0;
    // The usual case of an element without children is compared directly, with no string built and
    // no stack.
    if (t.count(e) == 0) {
        nb::handle text = t.text(e);
        if (text.is_none() || !truth(text))
            return *expected == 0;
        if (!PyUnicode_Check(text.ptr()))
            raise(nb::handle(PyExc_TypeError), "sequence item: expected str instance");
        return PyUnicode_CompareWithASCIIString(text.ptr(), expected) == 0;
    }
    // Node, next child and end of its children: an explicit stack instead of recursion, so depth
    // of nesting does not use the C++ stack. For text "Sh", a child holding "e" and the tail "ar",
    // the pieces come in the order that gives "Shear".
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
            // Copied out because pop_back ends the life of the frame that top refers to.
            const uint32_t done = top.node;
            stack.pop_back();
            // The stack is empty when the starting element itself closes; its tail lies outside it
            // and is left out, as itertext does.
            if (!stack.empty() && !add(getattr(t.element(done), n_tail)))
                return false;
            continue;
        }
        const uint32_t kid = top.next++;
        // A comment contributes no text and its children are not entered, but the tail behind it
        // belongs to the parent's text and still counts.
        if (!t.textual(kid)) {
            if (!add(getattr(t.element(kid), n_tail)))
                return false;
            continue;
        }
        if (!add(t.text(kid)))
            return false;
        const uint32_t f = t.first(kid);
        // Must be the last step of the round, as push_back may move the frames and leave top
        // dangling.
        stack.push_back({kid, f, f + t.count(kid)});
    }
    // The limit caught longer texts; this catches those that are shorter or that differ.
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

// Gives node numbers in document order, and crack_width_entry depends on that when it takes the
// first.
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
    // An element lacking the leaf is passed over, so with several elements the leaves found by
    // separate calls may come from different ones.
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
        // References into the top of the stack. next is advanced before the push below, because
        // push_back can invalidate both.
        auto& [next, end] = stack.back();
        if (next == end) {
            stack.pop_back();
            continue;
        }
        const uint32_t d = next++;
        if (t.is(d, tag))
            return d;
        const uint32_t f = t.first(d);
        // The children go on top of the remaining siblings, so a subtree is searched before what
        // follows it, which is document order.
        stack.push_back({f, f + t.count(d)});
    }
    return none_;
}

// findtext: the element's text or "", None when nothing was found.
nb::object find_text(Tree& t, uint32_t found) {
    // None and "" stay distinct results, and same_forces relies on this: a missing force does not
    // equal an empty one.
    if (found == none_)
        return nb::none();
    nb::handle text = t.text(found);
    return truth(text) ? nb::borrow(text) : nb::str("");
}

void put(nb::handle d, nb::handle key, nb::handle value) {
    // The dict takes its own references, and a key put twice keeps the later value.
    checked_status(PyDict_SetItem(d.ptr(), key.ptr(), value.ptr()));
}

// {key: float(e.find(key).text) for key in keys}, then "Result" when `result`.
nb::object values(Tree& t, uint32_t e, std::initializer_list<Tag> keys, bool result = true) {
    // Keys enter the dictionary in the order of the list, and the first missing element or bad
    // number raises, so no partly filled dictionary is returned.
    nb::dict out;
    for (Tag key : keys)
        put(out, tag_names[key], number_of(t, t.child(e, key)));
    if (result)
        put(out, tag_names[t_Result], text_of(t, t.child(e, t_Result)));
    return out;
}

// Section results -------------------------------------------------------------------------------

constexpr std::initializer_list<Tag> shear_keys = {t_Ved,  t_Vrd,  t_Vrdc,      t_Vrdmax,
                                                   t_Vrdr, t_Vrds, t_CheckValue};
// The order of such a list is the order of the keys in the result, and of the conversions, so it
// also decides which missing value is reported first.
constexpr std::initializer_list<Tag> torsion_keys = {t_Ted,  t_Trdc, t_Trdmax,
                                                     t_Trds, t_Trd,  t_CheckValue};
constexpr std::initializer_list<Tag> interaction_keys = {t_Ned,
                                                         t_Medy,
                                                         t_Medz,
                                                         t_Ved,
                                                         t_Ted,
                                                         t_CheckValue,
                                                         t_CheckValueShearAndTorsion,
                                                         t_CheckValueShearTorsionAndBending};
constexpr std::initializer_list<Tag> crack_keys = {t_N, t_My, t_Mz, t_W, t_Wlim, t_CheckValue};
// The six components that same_forces compares. The forces function does not use this list; it
// takes whatever children the force element has.
constexpr Tag force_keys[] = {t_N, t_Qy, t_Qz, t_Mx, t_My, t_Mz};
// Compared with the TypeCheck text and also used as result keys. stress_limitation_entry emits the
// six in this order, with None for those that do not occur.
Name stress_types[] = {Name("Check_7_2_2_Concrete_fck"), Name("Check_7_2_3_Concrete_fck"),
                       Name("Check_7_2_5_Tendons_fpk"),  Name("Check_7_2_5_ReinforcementBars_fyk"),
                       Name("Check_5_10_3_2_Tendons"),   Name("Check_5_10_2_1_1_Tendons")};

// The force dictionary of a force element, None when it is not present.
nb::object forces(Tree& t, uint32_t e) {
    // Fu, Fu1 and Fu2 are optional, so a missing or childless force element becomes None instead
    // of an error.
    if (!present(t, e))
        return nb::none();
    nb::dict out;
    // The children's own tags become the keys, whatever they are. Each child must hold a number,
    // and of two children with the same tag the later one stays.
    const uint32_t f = t.first(e), n = t.count(e);
    for (uint32_t k = f; k < f + n; ++k)
        put(out, t.tag(k), number_of(t, k));
    return out;
}

// The three force sets may be missing, whereas CheckValue and Result are required and raise when
// they are not there.
nb::object capacity_entry(Tree& t, uint32_t r) {
    nb::dict out;
    for (Tag key : {t_Fu, t_Fu1, t_Fu2})
        put(out, tag_names[key], forces(t, t.child(r, key)));
    put(out, tag_names[t_CheckValue], number_of(t, t.child(r, t_CheckValue)));
    put(out, tag_names[t_Result], text_of(t, t.child(r, t_Result)));
    return out;
}
nb::object shear_entry(Tree& t, uint32_t r) {
    return values(t, r, shear_keys);
}
nb::object torsion_entry(Tree& t, uint32_t r) {
    return values(t, r, torsion_keys);
}
nb::object interaction_entry(Tree& t, uint32_t r) {
    return values(t, r, interaction_keys);
}

nb::object crack_width_entry(Tree& t, uint32_t r) {
    auto first = [&](const char* value) {
        // r is the CheckResults element here, not a single check, since the two durations are
        // separate ConcreteCheckResultBase children told apart by their Check text.
        std::vector<uint32_t> all = find_all(t, r, t_ConcreteCheckResultBase, t_Check, value);
        return all.empty() ? none_ : all[0];
    };
    const uint32_t s = first("CrackWidthShort"), l = first("CrackWidthLong");
    // Result is left out at this point and added below, after both sets of numbers. A bad number
    // in the long-term part is thus raised before a missing Result in the short-term part.
    nb::object short_values = present(t, s) ? values(t, s, crack_keys, false) : nb::none();
    nb::object long_values = present(t, l) ? values(t, l, crack_keys, false) : nb::none();
    if (!short_values.is_none())
        put(short_values, tag_names[t_Result], text_of(t, t.child(s, t_Result)));
    if (!long_values.is_none())
        put(long_values, tag_names[t_Result], text_of(t, t.child(l, t_Result)));
    nb::dict out;
    // Both keys are put even when the value is None, so readers of the result can index them
    // without a test.
    put(out, k_short, short_values);
    put(out, k_long, long_values);
    return out;
}

nb::object detailing_entry(Tree& t, uint32_t r) {
    const uint32_t longitudinal = t.child(r, t_CheckValueLongReinf);
    const uint32_t shear = t.child(r, t_CheckValueShearReinf);
    // Tests for none_ before reading, because number_of would raise for a missing element. An
    // element that exists must hold a number.
    auto optional = [&](uint32_t e) { return e != none_ ? number_of(t, e) : nb::none(); };
    nb::dict out;
    // The two partial checks appear twice in the result, under a short key and under their element
    // name, with equal values. The overall CheckValue is required.
    put(out, k_longitudinal, optional(longitudinal));
    put(out, g_shear, optional(shear));
    put(out, tag_names[t_CheckValue], number_of(t, t.child(r, t_CheckValue)));
    put(out, tag_names[t_CheckValueLongReinf], optional(longitudinal));
    put(out, tag_names[t_CheckValueShearReinf], optional(shear));
    put(out, tag_names[t_Result], text_of(t, t.child(r, t_Result)));
    return out;
}

nb::object term_map(Tree& t, const std::vector<uint32_t>& elements) {
    nb::dict map;
    for (uint32_t e : elements) {
        const uint32_t type = t.child(e, t_TypeCheck);
        const uint32_t stress = t.child(e, t_Stress);
        // An element without a type or without a stress is skipped here, while the loop over
        // stress_types in stress_limitation_entry raises when Stress is missing.
        if (type == none_ || stress == none_)
            continue;
        nb::handle text = t.text(stress);
        // Empty text is replaced by "nan", so that it takes the same route as a NaN written in the
        // file, and both become None.
        nb::object value = number(truth(text) ? text : nb::handle(k_nan.ptr()));
        if (std::isnan(PyFloat_AS_DOUBLE(value.ptr())))
            value = nb::none();
        put(map, t.text(type), value);
    }
    // An empty map is reported as None, which lets a caller distinguish "no such check" without
    // measuring a dictionary.
    if (PyDict_GET_SIZE(map.ptr()) == 0)
        return nb::none();
    return map;
}

bool text_is(nb::handle text, const char* expected) {
    // The type test comes first because the text may be None, which the ASCII comparison does not
    // accept.
    return PyUnicode_Check(text.ptr()) &&
           PyUnicode_CompareWithASCIIString(text.ptr(), expected) == 0;
}

// Gives the same checks in two arrangements. A short-term Check_7_2_2_Concrete_fck with stress
// 12.5 shows up as out["short"]["Check_7_2_2_Concrete_fck"] = 12.5, and again under
// out["Check_7_2_2_Concrete_fck"]["short"] with its CheckValue and Result.
nb::object stress_limitation_entry(Tree& t, uint32_t r) {
    nb::dict out;
    put(out, k_short,
        term_map(t, find_all(t, r, t_ConcreteCheckResultBase, t_Check, "StressLimitationShort")));
    put(out, k_long,
        term_map(t, find_all(t, r, t_ConcreteCheckResultBase, t_Check, "StressLimitationLong")));
    for (Name& type : stress_types) {
        nb::object value = nb::none();
        for (uint32_t e : find_all(t, r, t_ConcreteCheckResultBase, t_TypeCheck, type.text())) {
            // Selects the short or the long key. Another Check text on one of the six stress types
            // raises NotImplementedError rather than being dropped.
            nb::object check = text_of(t, t.child(e, t_Check));
            Name* term;
            if (text_is(check, "StressLimitationShort"))
                term = &k_short;
            else if (text_is(check, "StressLimitationLong"))
                term = &k_long;
            else
                raise(nb::handle(PyExc_NotImplementedError));
            // The dictionary is made at the first matching element, so a type that does not occur
            // keeps None.
            if (value.is_none())
                value = nb::dict();
            nb::object stress_text = text_of(t, t.child(e, t_Stress));
            nb::object stress = nb::none();
            // A stress without text or with "NaN" in whatever case becomes None; other text must
            // convert to a number.
            if (!stress_text.is_none() && !text_is(call_method(stress_text, n_lower), "nan"))
                stress = number(stress_text);
            nb::dict entry;
            put(entry, tag_names[t_Stress], stress);
            put(entry, tag_names[t_CheckValue], number_of(t, t.child(e, t_CheckValue)));
            put(entry, tag_names[t_Result], text_of(t, t.child(e, t_Result)));
            put(value, *term, entry);
        }
        put(out, type, value);
    }
    return out;
}

// A shear check element's forces equal those of a found internal-force element, text for text.
bool same_forces(Tree& t, uint32_t v, uint32_t f) {
    // Without a reference force there is nothing to match, and the max or min entry is then left
    // out of the shear dictionary.
    if (f == none_)
        return false;
    // Texts are compared and not numbers, so "10" differs from "10.0". The shear element is
    // searched at any depth, the force element among its direct children; a force missing on both
    // sides counts as equal.
    for (Tag key : force_keys)
        if (!eq(find_text(t, find_descendant(t, v, key)), find_text(t, t.child(f, key))))
            return false;
    return true;
}

nb::object fatigue_entry(Tree& t, uint32_t r) {
    // There may be several fatigue checks. The values below come from the first of them that has
    // the wanted child, searched anew for each value.
    const std::vector<uint32_t> fatigue =
        find_all(t, r, t_ConcreteCheckResultBase, t_Check, "Fatigue");
    const uint32_t high = first_leaf(t, fatigue, t_InternalForceMax);
    const uint32_t low = first_leaf(t, fatigue, t_InternalForceMin);
    nb::dict values_;
    put(values_, tag_names[t_CheckValue], number_of(t, first_leaf(t, fatigue, t_CheckValue)));
    put(values_, k_DecisionMethod, text_of(t, first_leaf(t, fatigue, t_DecissionMethod)));
    put(values_, tag_names[t_Result], text_of(t, first_leaf(t, fatigue, t_Result)));
    nb::dict shear;
    // Shear checks carry no mark of maximum or minimum, so they are assigned by their forces. One
    // check fills both entries if the two force sets are equal, and among several matches the last
    // one stays.
    for (uint32_t v : find_all(t, r, t_ConcreteCheckResultBase, t_Check, "Shear")) {
        if (same_forces(t, v, high))
            put(shear, k_max, values(t, v, shear_keys));
        if (same_forces(t, v, low))
            put(shear, k_min, values(t, v, shear_keys));
    }
    nb::dict out;
    put(out, g_fatigue, values_);
    put(out, g_shear, shear);
    return out;
}

// Describes how one kind of check is found and converted. The same record drives the single
// getters, through the native pointer of their definition, and the combined walk of extremes.
struct Getter {
    const char* kind;
    bool base; // the check result element is the first ConcreteCheckResultBase of CheckResults
    // Called through entry_of, which has already made sure that the node exists and has children.
    nb::object (*entry)(Tree&, uint32_t);
};
// The kinds with base false pass the whole CheckResults element on, because their entry functions
// choose among its ConcreteCheckResultBase children themselves.
const Getter capacity_getter{"Capacity", true, capacity_entry},
    shear_getter{"Shear", true, shear_entry}, torsion_getter{"Torsion", true, torsion_entry},
    interaction_getter{"Interaction", true, interaction_entry},
    crack_width_getter{"CrackWidth", false, crack_width_entry},
    detailing_getter{"Detailing", true, detailing_entry},
    stress_limitation_getter{"StressLimitation", false, stress_limitation_entry},
    fatigue_getter{"Fatigue", false, fatigue_entry};

// A check result element of an extreme: a node of the section's tree, or of a tree of its own.
struct Found {
    // A null tree means "not found". The node number belongs to this tree alone and means nothing
    // in another.
    Tree* tree = nullptr;
    uint32_t node = none_;
};

// e.find(path) for several kinds of check in one walk of the extreme's descendants, in document
// order (e.iter()); only elements with children can hold a check. False, with nothing found,
// where an element walked is not of the standard type, whose own methods then find the checks.
bool find_checks(Tree& t, uint32_t x, const Getter* const* kinds, Found* found, size_t n) {
    if (!t.standard(x))
        return false;
    // Counts the kinds still to be found, so that the walk ends once it reaches zero.
    size_t left = n;
    std::vector<uint32_t> stack;
    auto push_children = [&](uint32_t e) {
        const uint32_t f = t.first(e);
        // Pushed from last to first so that the first child is popped first: for nodes 4 to 6 the
        // pushes are 6, 5, 4 and the next pop gives 4.
        for (uint32_t k = f + t.count(e); k-- > f;)
            stack.push_back(k);
    };
    push_children(x);
    while (left && !stack.empty()) {
        const uint32_t d = stack.back();
        stack.pop_back();
        if (!t.standard(d)) {
            // Earlier finds are withdrawn too, so the method route starts from an empty result and
            // decides on all kinds by the same rules.
            for (size_t i = 0; i < n; ++i)
                found[i] = {};
            return false;
        }
        push_children(d);
        const uint32_t f = t.first(d), size = t.count(d);
        for (uint32_t type = f; type < f + size; ++type) {
            if (!t.is(type, t_ResultType))
                continue;
            for (size_t i = 0; i < n; ++i) {
                // The first match in document order wins; a kind already found is not compared
                // again.
                if (found[i].tree || !whole_text_is(t, type, kinds[i]->kind))
                    continue;
                // The result is looked for among the siblings of the matching ResultType, both
                // being children of d.
                for (uint32_t r = f; r < f + size; ++r) {
                    if (!t.is(r, t_CheckResults))
                        continue;
                    uint32_t result = r;
                    if (kinds[i]->base) {
                        if (!t.standard(r)) {
                            for (size_t j = 0; j < n; ++j)
                                found[j] = {};
                            return false;
                        }
                        result = t.child(r, t_ConcreteCheckResultBase);
                        // A CheckResults without the base element does not count as a find. The
                        // next sibling is tried, and after that the walk goes on to later
                        // elements.
                        if (result == none_)
                            continue;
                    }
                    found[i] = {&t, result};
                    --left;
                    break;
                }
            }
        }
    }
    // True says that the walk was valid, not that each kind was found; kinds left over keep a null
    // tree.
    return true;
}

// find_checks through the elements' own iter, findall and find; each element found becomes the
// root of a tree of its own, kept in `owned`.
void find_checks_by_methods(nb::handle e, const Getter* const* kinds, Found* found, size_t n,
                            std::vector<std::unique_ptr<Tree>>& owned) {
    size_t left = n;
    nb::object walk = call_method(e, n_iter);
    // iter yields the element itself first. Discarding it keeps the extreme out of the search, as
    // push_children does on the other route.
    nb::object first = next_item(walk); // e itself
    while (left) {
        nb::object d = next_item(walk);
        if (!d.is_valid())
            break;
        const Py_ssize_t size = PySequence_Size(d.ptr());
        if (size < 0)
            throw_pending();
        if (size == 0)
            continue;
        nb::object types = call_method(d, n_findall, {n_ResultType});
        const Py_ssize_t count = PySequence_Size(types.ptr());
        if (count < 0)
            throw_pending();
        for (Py_ssize_t j = 0; j < count; ++j) {
            // A small tree for each ResultType, whose root is node 0, lets whole_text_is serve
            // this route too.
            Tree type(item(types, j));
            for (size_t i = 0; i < n; ++i) {
                if (found[i].tree || !whole_text_is(type, 0, kinds[i]->kind))
                    continue;
                nb::object results = call_method(d, n_findall, {n_CheckResults});
                for (Py_ssize_t m = 0, k = PySequence_Size(results.ptr()); m < k; ++m) {
                    nb::object r = item(results, m);
                    if (kinds[i]->base) {
                        r = call_method(r, n_find, {n_ConcreteCheckResultBase.ptr()});
                        if (r.is_none())
                            continue;
                    }
                    // The tree lives on the heap behind a unique_ptr, so the pointer stored in
                    // Found remains right when the vector grows.
                    owned.push_back(std::make_unique<Tree>(r));
                    found[i] = {owned.back().get(), 0};
                    --left;
                    break;
                }
            }
        }
    }
}

// The caller provides owned and must keep it as long as it uses found, since results of the method
// route point into those trees.
void locate(Tree& t, uint32_t x, const Getter* const* kinds, Found* found, size_t n,
            std::vector<std::unique_ptr<Tree>>& owned) {
    if (!find_checks(t, x, kinds, found, n))
        find_checks_by_methods(t.element(x), kinds, found, n, owned);
}

nb::object entry_of(const Getter& g, const Found& f) {
    // A kind not found and a found element without children both end as None in the result list.
    return f.tree && present(*f.tree, f.node) ? g.entry(*f.tree, f.node) : nb::none();
}

// One entry per extreme element of the section.
nb::object section_getter(Call& c) {
    // One native function stands behind the eight getters; the record attached to the method says
    // which check to collect.
    const Getter* g = static_cast<const Getter*>(c.native());
    // The tree is rebuilt for each call, so a getter sees the element as it is now. After the
    // element has been cleared by the pass, no ExtremeResults is found and the list is empty.
    Tree t(getattr(c.self(), n_element));
    nb::list out;
    const uint32_t results = t.child(0, t_ExtremeResults);
    if (!present(t, results))
        return out;
    std::vector<std::unique_ptr<Tree>> owned;
    const uint32_t f = t.first(results), n = t.count(results);
    for (uint32_t x = f; x < f + n; ++x) {
        Found found;
        locate(t, x, &g, &found, 1, owned);
        out.append(entry_of(*g, found));
    }
    return out;
}

// The order must agree with the getters array in extremes, since the two are paired by index.
const Getter* const all_getters[] = {
    &capacity_getter,    &shear_getter,     &torsion_getter,           &interaction_getter,
    &crack_width_getter, &detailing_getter, &stress_limitation_getter, &fatigue_getter};

nb::object extremes(Call& c) {
    nb::handle self = c.self();
    Name* getters[] = {&g_capacity,    &g_shear,     &g_torsion,           &g_interaction,
                       &g_crack_width, &g_detailing, &g_stress_limitation, &g_fatigue};
    // While the eight getters are the class's own, one walk per extreme finds all the checks;
    // the entries are built in the getters' order, so the first failure is the same.
    bool own = true;
    // Looks on the type, where a subclass puts its override. One replaced getter is enough to give
    // up the combined walk, so that the override is called.
    for (size_t i = 0; i < 8 && own; ++i)
        own = runs(getattr(type_of(self), *getters[i]), section_getter);
    if (own) {
        Tree t(getattr(self, n_element));
        nb::list out;
        const uint32_t results = t.child(0, t_ExtremeResults);
        if (!present(t, results))
            return out;
        const uint32_t f = t.first(results), n = t.count(results);
        std::vector<std::unique_ptr<Tree>> owned;
        // Sized once to the number of extremes and not grown afterwards, which keeps the pointers
        // from found[k].data() good while locate fills the rows.
        std::vector<std::array<Found, 8>> found(n);
        std::vector<std::array<nb::object, 8>> entries(n);
        for (uint32_t k = 0; k < n; ++k)
            locate(t, f + k, all_getters, found[k].data(), 8, owned);
        // Converts one kind for all extremes before the next kind, as eight separate getter calls
        // would, while the results are stored by extreme.
        for (size_t i = 0; i < 8; ++i)
            for (uint32_t k = 0; k < n; ++k)
                entries[k][i] = entry_of(*all_getters[i], found[k][i]);
        for (uint32_t k = 0; k < n; ++k) {
            nb::dict d;
            for (size_t i = 0; i < 8; ++i)
                put(d, *getters[i], entries[k][i]);
            out.append(d);
        }
        return out;
    }
    // With an overridden getter the eight methods are called as they are, and their lists are then
    // turned into one dictionary per extreme.
    nb::object lists[8];
    Py_ssize_t n = PY_SSIZE_T_MAX;
    for (size_t i = 0; i < 8; ++i) {
        lists[i] = call_method(self, *getters[i]);
        // The shortest list sets the number of extremes, as zip does: lengths 3, 3 and 2 give two
        // dictionaries. length is called before the next getter runs.
        n = std::min(n, length(lists[i]));
    }
    nb::list out;
    for (Py_ssize_t k = 0; k < n; ++k) {
        nb::dict d;
        for (size_t i = 0; i < 8; ++i)
            put(d, *getters[i], item(lists[i], k));
        out.append(d);
    }
    return out;
}

// The streaming pass ----------------------------------------------------------------------------

// The section elements of a document as the standard tree builder builds them, elements made
// only inside sections; completed sections are queued until handed out.
class SectionBuilder final : public xml::Handler {
  public:
    // Stores borrowed handles only. SectionPass owns the two objects and declares them before the
    // builder, so they are destroyed after it.
    SectionBuilder(nb::handle element_class, nb::handle sub_element)
        : element_class_(element_class), sub_element_(sub_element) {}

    bool start(const char* name, const xml::Attributes& attributes) override {
        const bool section = std::strcmp(name, "SectionConcreteCheckResult") == 0;
        if (!section && open_sections_ == 0) {
            // Text before it is the tail of the section closed last; nothing is built here.
            flush();
            last_ = nb::object();
            // An empty entry is pushed although nothing is built, because end() pops one entry for
            // each closing tag.
            stack_.push_back({});
            return true;
        }
        // The gathered text belongs to the previous element, so it must be stored before last_ is
        // changed below.
        flush();
        nb::object attrib; // made for the first attribute
        for (xml::Attribute a : attributes) {
            if (!attrib.is_valid())
                attrib = nb::dict();
            put(attrib, tag(a.name), make_str(a.value));
        }
        // A section whose parent lies outside any section has an empty entry above it and is
        // created without a parent; SubElement is used when there is an element to append to.
        const bool nested = !stack_.empty() && stack_.back().element.is_valid();
        nb::object e;
        if (nested)
            e = attrib.is_valid() ? call(sub_element_, {stack_.back().element, tag(name), attrib})
                                  : call(sub_element_, {stack_.back().element, tag(name)});
        else
            e = attrib.is_valid() ? call(element_class_, {tag(name), attrib})
                                  : call(element_class_, {tag(name)});
        stack_.push_back({e, section});
        // Adds 1 for a section and 0 otherwise. A count and not a flag, since a section inside
        // another one must not end the building of the outer one.
        open_sections_ += section;
        last_ = e;
        last_for_tail_ = false;
        return true;
    }

    bool end(const char*) override {
        Open closed = std::move(stack_.back());
        stack_.pop_back();
        // Runs before last_ moves on, so text directly ahead of the closing tag goes to the right
        // place: the element's own text, or the tail of its last child.
        flush();
        if (!closed.element.is_valid()) {
            last_ = nb::object();
            return true;
        }
        last_ = closed.element;
        // What follows a closing tag is the tail of the closed element, until the next tag resets
        // this.
        last_for_tail_ = true;
        if (closed.section) {
            --open_sections_;
            // Queued at its closing tag, when the subtree is complete. A nested section is
            // therefore queued before the one around it. Its tail is still to come and is set at
            // the next tag.
            done_.push_back(closed.element);
        }
        return true;
    }

    bool text(std::string_view piece) override {
        // Outside sections last_ is empty, and the text is dropped at once instead of being
        // collected.
        if (last_.is_valid())
            data_.append(piece);
        return true;
    }

    // taken_ is the position of the next section to hand out; SectionPass::next empties both after
    // the last one is taken.
    std::vector<nb::object> done_;
    size_t taken_ = 0;

  private:
    struct Open {
        nb::object element; // invalid outside sections
        bool section = false;
    };

    // One str per name, as the standard reader keeps its names.
    nb::object tag(const char* name) {
        const std::string_view key(name);
        auto found = names_.find(key);
        if (found != names_.end())
            return found->second;
        // A name with a namespace arrives as address, closing brace, local name. Adding the
        // opening brace gives the spelling of the standard tree: "urn:x}Check" becomes
        // "{urn:x}Check".
        nb::object text =
            std::strchr(name, '}') ? make_str(std::string("{") + name) : make_str(name);
        // The map's keys are views, so they must point at strings that do not move. A deque leaves
        // its elements in place when it grows at the end, which a vector would not.
        names_.emplace(spellings_.emplace_back(key), text);
        return text;
    }

    // The text gathered since the last tag: the last element's text, or the tail of the last
    // closed one.
    void flush() {
        // Without an element to receive it the text is thrown away, so that it cannot leak into
        // the next one.
        if (data_.empty() || !last_.is_valid()) {
            data_.clear();
            return;
        }
        nb::object text = make_str(data_);
        data_.clear();
        // Each text and tail is gathered whole between two tags, so it is set once.
        last_for_tail_ ? reader_.set_tail(last_, text) : reader_.set_text(last_, text);
    }

    nb::handle element_class_, sub_element_;
    Reader reader_;
    std::deque<std::string> spellings_; // the keys of names_
    std::unordered_map<std::string_view, nb::object> names_;
    std::vector<Open> stack_;
    int open_sections_ = 0;
    nb::object last_;
    bool last_for_tail_ = false;
    std::string data_;
};

class SectionPass final : public IteratorState {
  public:
    SectionPass(nb::handle parser, nb::handle element_tree)
        : parser_(nb::borrow(parser)), element_class_(getattr(element_tree, n_Element)),
          sub_element_(getattr(element_tree, n_SubElement)),
          parse_error_(getattr(element_tree, n_ParseError)) {}

    nb::object next() override {
        // The set-up waits for the first request, so making the iterator does not touch the
        // stream. Reading starts at position 0, not at the position the parser remembers. Passes
        // of one parser share its stream, so finish one before starting another.
        if (!builder_) {
            stream_ = getattr(parser_, n_file);
            call_method(stream_, n_seek, {nb::int_(0)});
            builder_ = std::make_unique<SectionBuilder>(element_class_, sub_element_);
            reading_ = std::make_unique<xml::Reading>(stream_, *builder_, parse_error_);
        }
        // The section handed out last is emptied when the next one is asked for, which keeps
        // memory bounded. Its results must be read before advancing: a list made of the whole pass
        // holds only cleared elements.
        if (handed_.is_valid()) {
            call_method(handed_, n_clear);
            handed_ = nb::object();
        }
        for (;;) {
            if (builder_->taken_ < builder_->done_.size()) {
                nb::object element = builder_->done_[builder_->taken_];
                // The slot is emptied so that the queue does not keep the element alive after it
                // has been handed out.
                builder_->done_[builder_->taken_++] = nb::object();
                // A section without a SectionId child raises AttributeError here, and an id that
                // is not a number fails in int().
                nb::object id = integer(text_of(child(element, "SectionId")));
                // The class is looked up on the parser, so a subclass can supply its own
                // SectionResult.
                nb::object section = call(getattr(parser_, n_SectionResult), {id, element});
                handed_ = element;
                return section;
            }
            // The queue is used up at this point, so it can be reset before the reader adds to it
            // again.
            builder_->done_.clear();
            builder_->taken_ = 0;
            if (failure_.is_valid()) {
                nb::object failure = failure_;
                failure_ = nb::object();
                // Sets the stored exception object again instead of a new one, so what the reader
                // attached to it, such as the position, is kept.
                PyErr_SetObject(type_of(failure).ptr(), failure.ptr());
                throw_pending();
            }
            if (ended_) {
                // Goes through the method so that an override applies. The stream is put back only
                // when the pass reaches its end; a caller that stops earlier has to do it, as
                // section_result does.
                call_method(parser_, n_reset_file);
                return {};
            }
            try {
                // One step may complete several sections or none. The loop returns to the queue
                // first, so sections completed by the last step are still handed out before the
                // end is reported.
                ended_ = reading_->step() != nullptr;
            } catch (nb::python_error& e) {
                // The sections that ended before the fault are handed out first.
                if (!e.matches(parse_error_))
                    throw;
                failure_ = nb::borrow(e.value());
            }
        }
    }

    void close() override {
        // The reading was given the builder by reference and therefore goes first. The last
        // section is released without being cleared, so whoever holds it can still read it.
        reading_.reset();
        builder_.reset();
        handed_ = nb::object();
    }

  private:
    nb::object parser_, element_class_, sub_element_, parse_error_, stream_;
    std::unique_ptr<SectionBuilder> builder_;
    std::unique_ptr<xml::Reading> reading_;
    nb::object handed_, failure_;
    bool ended_ = false;
};

// RcsOutputFileParser
// ------------------------------------------------------------------------------

nb::object section_results(Call& c) {
    nb::handle et = c.state().object(Kept::ElementTree);
    // Returns at once; errors in the document show up while iterating and not in this call.
    return make_iterator(std::make_unique<SectionPass>(c.self(), et));
}

[[noreturn]] void not_available(const Call& c, std::string_view before, nb::handle id) {
    // Formats the id with an empty format specification, as an f-string would, so ids that are not
    // integers can be shown too.
    nb::object text = checked(PyObject_Format(id.ptr(), nullptr));
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (!data)
        throw_pending();
    raise(c.global(n_ParsingError), std::string(before) + std::string(data, size_t(size)) +
                                        "' is not available in the result file.");
}

nb::object section_result(Call& c) {
    auto [self, id] = c.args<2>();
    // Calls the public method, and so follows an override. The search starts at the beginning of
    // the document for each call, which makes picking many sections this way costly.
    nb::object pass = call_method(self, n_section_results);
    while (nb::object section = next_item(pass)) {
        if (eq(getattr(section, n_id_property), id)) {
            // The pass stops midway here and does not reset the stream itself. Since it is not
            // advanced again, the returned section keeps its content.
            call_method(self, n_reset_file);
            return section;
        }
    }
    // Reached after a complete pass, which has already put the stream back.
    not_available(c, "section with id '", id);
}

nb::object reset_file(Call& c) {
    nb::handle self = c.self();
    // Returns to the position the stream had when the parser was made, which need not be 0.
    call_method(getattr(self, n_file), n_seek, {getattr(self, n_pos)});
    return nb::none();
}

nb::object stream_position(Call& c) {
    return call_method(c[1], n_tell);
}

// OutputFileParser
// ---------------------------------------------------------------------------------

nb::object parse_whole(Call& c) {
    // getvalue gives the complete content whatever the current position, so the argument has to
    // offer that method; a plain file does not.
    nb::object value = call_method(c[1], n_getvalue);
    nb::object et = c.global(n_ET);
    try {
        return call_method(et, n_fromstring, {value});
    } catch (nb::python_error& e) {
        // The exception class is fetched only when something failed. Other errors pass unchanged,
        // while a parse error becomes the cause of the ParsingError.
        if (!e.matches(getattr(et, n_ParseError)))
            throw;
        raise_from(c.global(n_ParsingError), "Provided 'xml_file' is not a valid XML file.",
                   e.value());
    }
}

// A tag test against one name that remembers the last exact str found equal, as the readers
// share one str per name.
class TagTest {
  public:
    TagTest(Reader& reader, const char* name) : reader_(reader), name_(name) {}
    bool operator()(nb::handle e) {
        nb::object t = reader_.tag(e);
        // same_ starts out null, and a tag is not, so the first element goes through the full
        // comparison.
        if (t.ptr() == same_.ptr())
            return true;
        if (!PyUnicode_CheckExact(t.ptr()))
            return eq(t, nb::str(name_));
        if (PyUnicode_CompareWithASCIIString(t.ptr(), name_) != 0)
            return false;
        // Keeps a reference to the str, so its address cannot be reused by another name while the
        // test is in use.
        same_ = std::move(t);
        return true;
    }

  private:
    Reader& reader_;
    const char* name_;
    nb::object same_;
};

Py_ssize_t size_of(nb::handle e) {
    const Py_ssize_t n = PySequence_Size(e.ptr());
    if (n < 0)
        throw_pending();
    return n;
}

// The root's children tagged SectionConcreteCheckResult with the text of their SectionId, in
// order, until `visit` answers true.
template <class Visit> void scan_sections(nb::handle root, Visit&& visit) {
    Reader reader;
    TagTest is_section(reader, "SectionConcreteCheckResult"), is_id(reader, "SectionId");
    for (Py_ssize_t i = 0, n = size_of(root); i < n; ++i) {
        nb::object s = checked(PySequence_GetItem(root.ptr(), i));
        if (!is_section(s))
            continue;
        // Takes the first SectionId; the inner loop stops as soon as id is valid.
        nb::object id;
        for (Py_ssize_t j = 0, m = size_of(s); j < m && !id.is_valid(); ++j) {
            nb::object c = checked(PySequence_GetItem(s.ptr(), j));
            if (is_id(c))
                id = std::move(c);
        }
        // A section without an id raises here, even if a later one would have matched. The visitor
        // gets borrowed handles that are valid during the call alone, so it must take a reference
        // to what it wants to keep.
        if (visit(s, id.is_valid() ? reader.text(id) : text_of(id)))
            return;
    }
}

nb::object section_ids(Call& c) {
    nb::list out;
    scan_sections(getattr(c.self(), n_root), [&](nb::handle, nb::handle text) {
        long long value = 0;
        // Short runs of digits skip the call of int(); other texts, and None, go to it and convert
        // or raise there. Duplicate ids are listed as often as they occur.
        out.append(plain_digits(text, value) ? checked(PyLong_FromLongLong(value)) : integer(text));
        return false;
    });
    return out;
}

nb::object section_element(Call& c) {
    auto [self, id] = c.args<2>();
    nb::object found;
    scan_sections(getattr(self, n_root), [&](nb::handle s, nb::handle text) {
        // Ids are compared as numbers, so "007" matches 7. The scan ends at the first match, and
        // the ids behind it are not converted.
        if (!id_equals(text, id))
            return false;
        found = nb::borrow(s);
        return true;
    });
    if (found.is_valid())
        return found;
    // The prefix becomes part of the message, which for id 7 reads: section with id 'section_id =
    // 7' is not available in the result file.
    not_available(c, "section with id 'section_id = ", id);
}

nb::object result_method(Call& c) {
    // The method's native pointer carries the name of the SectionResult getter to call, so one
    // function serves the six result methods.
    Name& getter = *static_cast<Name*>(c.native());
    auto [self, id] = c.args<2>();
    nb::object element = call_method(self, n_section_element, {id});
    // Looked up as a global at call time, so a replaced RcsOutputFileParser is used. The same
    // SectionResult class serves both parsers, which keeps their results alike.
    nb::object cls = getattr(c.global(n_RcsOutputFileParser), n_SectionResult);
    return call_method(call(cls, {id, element}), getter);
}

// {e.tag: [children...] or e.text}, built without recursion; deeper than the recursion limit
// raises RecursionError as the recursive builder would.
nb::object element_dict(nb::handle root) {
    // One frame for each open element with children. An element a with the child b holding "1" and
    // an empty child c ends up as {"a": [{"b": "1"}, {"c": None}]}.
    struct Frame {
        nb::object element;
        Py_ssize_t next, count;
        nb::object items; // a list of `count` slots, filled in order
    };
    // {e.tag: value}, the value read before the tag.
    Reader reader;
    auto entry = [&](nb::handle e, nb::handle value) {
        nb::dict d;
        put(d, reader.tag(e), value);
        return d;
    };
    // The list is made at its final length with empty slots, which PyList_SET_ITEM then fills once
    // each. An element without children gets no list.
    auto slots = [](Py_ssize_t n) { return n ? checked(PyList_New(n)) : nb::object(); };
    const int limit = Py_GetRecursionLimit();
    // Covers the whole walk, during which lists with unfilled slots exist and a great many
    // dictionaries are made.
    CollectorPause pause;
    std::vector<Frame> stack;
    const Py_ssize_t n = size_of(root);
    stack.push_back({nb::borrow(root), 0, n, slots(n)});
    for (;;) {
        Frame& top = stack.back();
        if (top.next == top.count) {
            // The root is the one element that can come here without children; its text is then
            // the value, as for the leaves handled below.
            nb::object value = top.count ? top.items : reader.text(top.element);
            nb::dict d = entry(top.element, value);
            stack.pop_back();
            if (stack.empty())
                return d;
            Frame& parent = stack.back();
            // next was already advanced when the child was taken, so the child's slot is next - 1.
            // PyList_SET_ITEM steals the reference, hence the release.
            PyList_SET_ITEM(parent.items.ptr(), parent.next - 1, d.release().ptr());
            continue;
        }
        nb::object kid = checked(PySequence_GetItem(top.element.ptr(), top.next++));
        // Counts the open elements, so the depth allowed here follows sys.setrecursionlimit
        // although nothing recurses.
        if (int(stack.size()) >= limit) {
            PyErr_SetString(PyExc_RecursionError, "maximum recursion depth exceeded");
            throw_pending();
        }
        const Py_ssize_t size = size_of(kid);
        // A leaf is stored in its parent's list at once, without a frame of its own.
        if (size == 0) {
            nb::dict d = entry(kid, reader.text(kid));
            PyList_SET_ITEM(top.items.ptr(), top.next - 1, d.release().ptr());
            continue;
        }
        // Ends the round, because push_back may move the frames that top refers to.
        stack.push_back({std::move(kid), 0, size, slots(size)});
    }
}

nb::object element_to_dict(Call& c) {
    auto [cls, e] = c.args<2>();
    nb::object method = getattr(cls, n_element_to_dict);
    // A class method comes back bound to the class, so the function beneath it is taken out for
    // the comparison with this one.
    nb::object f = PyMethod_Check(method.ptr()) ? nb::borrow(PyMethod_GET_FUNCTION(method.ptr()))
                                                : nb::object();
    // The same function means that no subclass has replaced it, and the loop in element_dict gives
    // what the recursion would.
    if (f.is_valid() && f.ptr() == c.function().ptr())
        return element_dict(e);
    // Overridden: each child through the class's method.
    nb::list items;
    for (nb::object kid : children(e))
        items.append(call(method, {kid}));
    nb::dict d;
    // Text is used only for an element without children; where there are children, its text does
    // not appear in the result.
    nb::object value = PyList_GET_SIZE(items.ptr()) ? nb::object(items) : getattr(e, n_text);
    checked_status(PyDict_SetItem(d.ptr(), getattr(e, n_tag).ptr(), value.ptr()));
    return d;
}

nb::object raw_results(Call& c) {
    nb::handle self = c.self();
    // Called on the type of self, so an _element_to_dict defined in a subclass is used.
    return call_method(type_of(self), n_element_to_dict, {getattr(self, n_root)});
}

nb::object section_result_init(Call& c) {
    auto [self, id, element] = c.args<3>();
    setattr(self, n_id, id);
    setattr(self, n_element, element);
    return nb::none();
}

nb::object section_id(Call& c) {
    return getattr(c.self(), n_id);
}

nb::object parser_init(Call& c) {
    auto [self, xml_file] = c.args<2>();
    // Remembered before anything is read, since _reset_file returns to this position. The
    // constructor itself does not parse, so a malformed document is not noticed here.
    setattr(self, n_pos, call_method(xml_file, n_tell));
    setattr(self, n_file, xml_file);
    return nb::none();
}

nb::object whole_init(Call& c) {
    auto [self, xml_file] = c.args<2>();
    // Parses the whole document in the constructor. Invalid XML raises ParsingError here, and
    // _root is not set in that case.
    nb::object root = parse_whole(c);
    setattr(self, n_root, root);
    return nb::none();
}

FunctionDef getter(const char* name, const Getter& g, const char* doc,
                   const char* ret = "List[Optional[dict]]") {
    FunctionDef def{name, section_getter, {self_()}, Ann::expr(ret), doc};
    // The native pointer is not const, hence the cast; section_getter casts back to const before
    // reading. The record has static storage, so the definition may keep its address.
    def.native = const_cast<Getter*>(&g);
    return def;
}

FunctionDef result_def(const char* name, Name& g, const char* ret, const char* doc) {
    FunctionDef def{
        name, result_method, {self_(), arg("section_id", Ann::int_())}, Ann::expr(ret), doc};
    // Takes the address of a Name, so g must be one of the static g_ names and not a temporary.
    def.native = &g;
    return def;
}

#define FENNICK_PER_EXTREME                                                                        \
    "\n\n        One entry per extreme, None where the extreme lacks the result.\n        "

void bind_streaming(Module& m) {
    ClassBuilder parser(m, "RcsOutputFileParser", {},
                        " Streaming reader of the fennick result XML, section by section.\n\n"
                        "    Results that can be extracted per section, see SectionResult: "
                        "capacity, shear, torsion,\n"
                        "    interaction, crack_width, detailing, stress_limitation and "
                        "fatigue.\n\n"
                        "    Usage::\n\n"
                        "        parser = RcsOutputFileParser(xml_file)\n"
                        "        for section in parser.section_results():\n"
                        "            section.shear()\n\n"
                        "        section = parser.section_result(4)\n"
                        "        for extreme in section.extremes():\n"
                        "            extreme['capacity']\n    ");
    // Created inside the parser's builder because the class is nested: code outside reaches it as
    // RcsOutputFileParser.SectionResult.
    ClassBuilder section(parser, "SectionResult", {},
                         " Parsed result section, on which specific results can be retrieved. ");
    section.method({"__init__",
                    section_result_init,
                    {self_(), arg("id_", Ann::int_()), arg("element", Ann::expr("ET.Element"))},
                    Ann::returns_none(),
                    " Not for direct use: take the sections from "
                    ":meth:`RcsOutputFileParser.section_results`. "});
    section.property(
        {"id_", section_id, {self_()}, Ann::int_(), " The 'SectionId' of the current section. "});
    section.method(getter("capacity", capacity_getter,
                          " The capacity results of all extremes." FENNICK_PER_EXTREME));
    section.method(
        getter("shear", shear_getter, " The shear results of all extremes." FENNICK_PER_EXTREME));
    section.method(getter("torsion", torsion_getter,
                          " The torsion results of all extremes." FENNICK_PER_EXTREME));
    section.method(getter("interaction", interaction_getter,
                          " The interaction results of all extremes." FENNICK_PER_EXTREME));
    section.method(getter(
        "crack_width", crack_width_getter,
        " The short- and long-term crack width results of all extremes." FENNICK_PER_EXTREME));
    section.method(getter("detailing", detailing_getter,
                          " The unity checks of the longitudinal reinforcement and of the shear "
                          "reinforcement of all\n        extremes." FENNICK_PER_EXTREME));
    section.method(getter("stress_limitation", stress_limitation_getter,
                          " The short- and long-term stress limitation results of all "
                          "extremes." FENNICK_PER_EXTREME));
    section.method(getter("fatigue", fatigue_getter,
                          " The fatigue results of all extremes." FENNICK_PER_EXTREME));
    section.method({"extremes",
                    extremes,
                    {self_()},
                    Ann::expr("List[dict]"),
                    " All results combined per extreme for the current section. "});
    // This attribute is what SectionPass::next and result_method look up, so the nested class must
    // be finished and attached under exactly this name.
    parser.attr("SectionResult", section.finish());
    parser.method({"__init__",
                   parser_init,
                   {self_(), arg("xml_file", Ann::expr("BinaryIO"))},
                   Ann::returns_none(),
                   "\n        :param xml_file: fennick XML output file\n        "});
    parser.method({"section_results",
                   section_results,
                   {self_()},
                   Ann::expr("Iterator['RcsOutputFileParser.SectionResult']"),
                   " Iterate over the sections of the result file, one at a time. "});
    parser.method({"section_result",
                   section_result,
                   {self_(), arg("id_", Ann::int_())},
                   Ann::expr("'RcsOutputFileParser.SectionResult'"),
                   " The section with the given 'SectionId'. "});
    parser.method({"_reset_file", reset_file, {self_()}, Ann::returns_none()});
    parser.finish_and_bind();
}

void bind_whole(Module& m) {
    ClassBuilder parser(m, "OutputFileParser");
    parser.method({"__init__",
                   whole_init,
                   {self_(), arg("xml_file", Ann::expr("StringIO"))},
                   Ann::returns_none(),
                   "\n        Reader of the whole fennick result XML. For very large result "
                   "files use RcsOutputFileParser.\n\n"
                   "        Usage::\n\n"
                   "            parser = OutputFileParser(xml_file)\n"
                   "            for section_id in parser.section_ids:\n"
                   "                parser.capacity_results(section_id)\n\n"
                   "        :param xml_file: fennick XML output file\n        "});
    parser.property({"section_ids",
                     section_ids,
                     {self_()},
                     Ann::expr("List[int]"),
                     " The ids of all sections in the result file. "});
    parser.method({"raw_results",
                   raw_results,
                   {self_()},
                   Ann::dict(),
                   " The complete result file as nested dictionaries. "});
    // A class method and not a static one, because element_to_dict looks up the method on cls to
    // see whether it was overridden.
    parser.class_method({"_element_to_dict",
                         element_to_dict,
                         {cls_(), arg("e", Ann::expr("ET.Element"))},
                         Ann::dict()});
    parser.method({"_section_element",
                   section_element,
                   {self_(), arg("section_id", Ann::int_())},
                   Ann::expr("ET.Element")});
    parser.method(result_def(
        "capacity_results", g_capacity, "List[Optional[Dict[str, Any]]]",
        " The capacity results: the result of the applied internal forces." FENNICK_PER_EXTREME));
    parser.method(result_def("shear_results", g_shear, "List[Optional[Dict[str, Any]]]",
                             " The shear results: the shear resistances." FENNICK_PER_EXTREME));
    parser.method(result_def("crack_width_results", g_crack_width,
                             "List[Optional[Dict[str, Optional[Dict[str, Any]]]]]",
                             " The short- and long-term crack widths." FENNICK_PER_EXTREME));
    parser.method(result_def(
        "detailing_results", g_detailing, "List[Optional[Dict[str, Optional[float]]]]",
        " The unity checks of the longitudinal and the shear reinforcement." FENNICK_PER_EXTREME));
    parser.method(
        result_def("stress_limitation_results", g_stress_limitation,
                   "List[Optional[Dict[str, Optional[float]]]]",
                   " The short- and long-term stress limitation results." FENNICK_PER_EXTREME));
    parser.method(result_def("fatigue_results", g_fatigue, "List[Optional[dict]]",
                             " The fatigue results." FENNICK_PER_EXTREME));
    parser.finish_and_bind();
}

} // namespace

// The whole-document parser uses the streaming parser's class when a result is asked for and not
// while binding, so this order fixes just the order of names in the module.
void bind_readers(Module& m) {
    bind_streaming(m);
    bind_whole(m);
}

} // namespace tarnel::fennick
