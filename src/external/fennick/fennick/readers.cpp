// The result readers: RcsOutputFileParser, which streams the result XML section by section, with
// its nested SectionResult, the view of one section's results; and OutputFileParser, which
// reads the document whole. The getters work on any element of the standard element tree
// through its Python interface; path expressions are evaluated here, iteratively.
#include "fennick.h"

#include "binding/iterator.h"
#include "xml/reader.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnel::fennick {

namespace {

Name n_tag{"tag"}, n_text{"text"}, n_tail{"tail"}, n_clear{"clear"}, n_Element{"Element"},
    n_SubElement{"SubElement"}, n_ParseError{"ParseError"}, n_seek{"seek"}, n_tell{"tell"},
    n_file{"_file"}, n_pos{"_pos"}, n_id{"_id"}, n_id_property{"id_"}, n_element{"_element"},
    n_root{"_root"}, n_reset_file{"_reset_file"}, n_SectionResult{"SectionResult"},
    n_section_results{"section_results"}, n_section_element{"_section_element"},
    n_element_to_dict{"_element_to_dict"}, n_getvalue{"getvalue"}, n_fromstring{"fromstring"},
    n_ET{"ET"}, n_ParsingError{"ParsingError"}, n_lower{"lower"},
    n_RcsOutputFileParser{"RcsOutputFileParser"};
Name g_capacity{"capacity"}, g_shear{"shear"}, g_torsion{"torsion"}, g_interaction{"interaction"},
    g_crack_width{"crack_width"}, g_detailing{"detailing"},
    g_stress_limitation{"stress_limitation"}, g_fatigue{"fatigue"};

Name n_findall{"findall"}, n_find{"find"}, n_iter{"iter"}, n_ResultType{"ResultType"},
    n_CheckResults{"CheckResults"}, n_ConcreteCheckResultBase{"ConcreteCheckResultBase"};

// Elements through their Python interface ----------------------------------------------------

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
    nb::object t = getattr(e, n_tag);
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

// The children of an element with their tags, read once for several lookups.
struct Kids {
    std::vector<nb::object> items;
    std::vector<nb::object> tags;

    explicit Kids(nb::handle e) : items(children(e)) {
        tags.reserve(items.size());
        for (const nb::object& item : items)
            tags.push_back(getattr(item, n_tag));
    }
    bool is(size_t i, const char* tag) const {
        PyObject* t = tags[i].ptr();
        if (PyUnicode_CheckExact(t))
            return PyUnicode_CompareWithASCIIString(t, tag) == 0;
        return eq(tags[i], nb::str(tag));
    }
    nb::object find(const char* tag) const {
        for (size_t i = 0; i < items.size(); ++i)
            if (is(i, tag))
                return items[i];
        return {};
    }
};

// Found and holding at least one child element.
bool present(nb::handle e) {
    if (!e.is_valid() || e.is_none())
        return false;
    const Py_ssize_t n = PySequence_Size(e.ptr());
    if (n < 0)
        throw_pending();
    return n > 0;
}

// e.text of a found element; None's missing attribute otherwise, as `find(...).text` fails.
nb::object text_of(nb::handle e) {
    return getattr(e.is_valid() ? e : nb::handle(Py_None), n_text);
}

// "".join(e.itertext()), compared with `expected`: an element whose tag is not a str (a comment)
// gives nothing.
bool whole_text_is(nb::handle e, const char* expected) {
    std::string joined;
    const size_t limit = std::strlen(expected);
    struct Frame {
        nb::object element;
        std::vector<nb::object> kids;
        size_t next = 0;
    };
    auto add = [&](nb::handle t) {
        if (t.is_none() || !truth(t))
            return true;
        Py_ssize_t size = 0;
        const char* data =
            PyUnicode_Check(t.ptr()) ? PyUnicode_AsUTF8AndSize(t.ptr(), &size) : nullptr;
        if (!data)
            raise(nb::handle(PyExc_TypeError), "sequence item: expected str instance");
        joined.append(data, size_t(size));
        return joined.size() <= limit;
    };
    auto textual = [](nb::handle el) {
        nb::object t = getattr(el, n_tag);
        return t.is_none() || PyUnicode_Check(t.ptr());
    };
    if (!textual(e))
        return *expected == 0;
    if (PySequence_Size(e.ptr()) == 0) {
        nb::object t = getattr(e, n_text);
        if (t.is_none() || !truth(t))
            return *expected == 0;
        if (!PyUnicode_Check(t.ptr()))
            raise(nb::handle(PyExc_TypeError), "sequence item: expected str instance");
        return PyUnicode_CompareWithASCIIString(t.ptr(), expected) == 0;
    }
    std::vector<Frame> stack;
    if (!add(getattr(e, n_text)))
        return false;
    stack.push_back({nb::borrow(e), children(e)});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.kids.size()) {
            nb::object done = top.element;
            stack.pop_back();
            if (!stack.empty() && !add(getattr(done, n_tail)))
                return false;
            continue;
        }
        nb::object kid = top.kids[top.next++];
        if (!textual(kid)) {
            if (!add(getattr(kid, n_tail)))
                return false;
            continue;
        }
        if (!add(getattr(kid, n_text)))
            return false;
        stack.push_back({kid, children(kid)});
    }
    return joined == expected;
}

// tag[cond="value"] applied to the direct children of `e`: those tagged `tag` with a child
// tagged `cond` whose whole text is `value`.
bool matches(nb::handle c, const char* cond, const char* value) {
    Kids kids(c);
    for (size_t i = 0; i < kids.items.size(); ++i)
        if (kids.is(i, cond) && whole_text_is(kids.items[i], value))
            return true;
    return false;
}

std::vector<nb::object> find_all(nb::handle e, const char* tag, const char* cond,
                                 const char* value) {
    std::vector<nb::object> out;
    Kids kids(e);
    for (size_t i = 0; i < kids.items.size(); ++i)
        if (kids.is(i, tag) && matches(kids.items[i], cond, value))
            out.push_back(kids.items[i]);
    return out;
}

// find of tag[cond="value"]/leaf: the first `leaf` child of the matching children, in order.
nb::object find_under(nb::handle e, const char* tag, const char* cond, const char* value,
                      const char* leaf) {
    for (nb::object c : find_all(e, tag, cond, value))
        if (nb::object l = child(c, leaf))
            return l;
    return {};
}

struct Wanted {
    const char* kind;
    bool base;
    nb::object found;
};

// e.findall(tag) and e.find(tag) of a plain tag: the element's own lookups of its children.
nb::object find_all_children(nb::handle e, Name& tag) {
    return call_method(e, n_findall, {tag});
}

// find_check for several kinds in one walk of the descendants (e.iter(), in document order);
// only elements with children can hold a check.
void find_checks(nb::handle e, Wanted* wanted, size_t n) {
    size_t left = n;
    nb::object walk = call_method(e, n_iter);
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
        nb::object types = find_all_children(d, n_ResultType);
        const Py_ssize_t count = PySequence_Size(types.ptr());
        if (count < 0)
            throw_pending();
        for (Py_ssize_t j = 0; j < count; ++j) {
            nb::object type = item(types, j);
            for (size_t i = 0; i < n; ++i) {
                Wanted& w = wanted[i];
                if (w.found.is_valid() || !whole_text_is(type, w.kind))
                    continue;
                nb::object results = find_all_children(d, n_CheckResults);
                for (Py_ssize_t m = 0, k = PySequence_Size(results.ptr()); m < k; ++m) {
                    nb::object r = item(results, m);
                    if (w.base) {
                        r = call_method(r, n_find, {n_ConcreteCheckResultBase.ptr()});
                        if (r.is_none())
                            continue;
                    }
                    w.found = r;
                    --left;
                    break;
                }
            }
        }
    }
}

// The first element tagged `tag` below `e` (not `e` itself), in document order.
nb::object find_descendant(nb::handle e, const char* tag) {
    std::vector<std::pair<std::vector<nb::object>, size_t>> stack;
    stack.push_back({children(e), 0});
    while (!stack.empty()) {
        auto& [kids, next] = stack.back();
        if (next == kids.size()) {
            stack.pop_back();
            continue;
        }
        nb::object d = kids[next++];
        if (tag_is(d, tag))
            return d;
        stack.push_back({children(d), 0});
    }
    return {};
}

// findtext: the element's text or "", None when nothing was found.
nb::object find_text(nb::handle found) {
    if (!found.is_valid())
        return nb::none();
    nb::object t = getattr(found, n_text);
    return truth(t) ? t : nb::str("");
}

// float() and int() of a text, as the interpreter converts it.
nb::object number(nb::handle text) {
    if (PyUnicode_CheckExact(text.ptr()))
        return checked(PyFloat_FromString(text.ptr()));
    return checked(PyObject_CallOneArg(reinterpret_cast<PyObject*>(&PyFloat_Type), text.ptr()));
}
nb::object integer(nb::handle text) {
    return checked(PyObject_CallOneArg(reinterpret_cast<PyObject*>(&PyLong_Type), text.ptr()));
}

nb::object child_number(nb::handle e, const char* tag) {
    return number(text_of(child(e, tag)));
}

void set(nb::handle d, const char* key, nb::handle value) {
    checked_status(PyDict_SetItemString(d.ptr(), key, value.ptr()));
}

// {key: float(e.find(key).text) for key in keys}, then "Result" when `result`.
nb::object values(nb::handle e, std::initializer_list<const char*> keys, bool result = true) {
    Kids kids(e);
    nb::dict out;
    for (const char* key : keys)
        set(out, key, number(text_of(kids.find(key))));
    if (result)
        set(out, "Result", text_of(kids.find("Result")));
    return out;
}

// Section results -------------------------------------------------------------------------------

constexpr std::initializer_list<const char*> shear_keys = {"Ved",  "Vrd",  "Vrdc",      "Vrdmax",
                                                           "Vrdr", "Vrds", "CheckValue"};
constexpr std::initializer_list<const char*> torsion_keys = {"Ted",  "Trdc", "Trdmax",
                                                             "Trds", "Trd",  "CheckValue"};
constexpr std::initializer_list<const char*> interaction_keys = {
    "Ned",
    "Medy",
    "Medz",
    "Ved",
    "Ted",
    "CheckValue",
    "CheckValueShearAndTorsion",
    "CheckValueShearTorsionAndBending"};
constexpr std::initializer_list<const char*> crack_keys = {"N", "My",   "Mz",
                                                           "W", "Wlim", "CheckValue"};
constexpr const char* force_keys[] = {"N", "Qy", "Qz", "Mx", "My", "Mz"};
constexpr const char* stress_types[] = {
    "Check_7_2_2_Concrete_fck",          "Check_7_2_3_Concrete_fck", "Check_7_2_5_Tendons_fpk",
    "Check_7_2_5_ReinforcementBars_fyk", "Check_5_10_3_2_Tendons",   "Check_5_10_2_1_1_Tendons"};

// The force dictionary of a force element, None when it is not present.
nb::object forces(nb::handle e) {
    if (!present(e))
        return nb::none();
    Kids kids(e);
    nb::dict out;
    for (size_t i = 0; i < kids.items.size(); ++i)
        checked_status(
            PyDict_SetItem(out.ptr(), kids.tags[i].ptr(), number(text_of(kids.items[i])).ptr()));
    return out;
}

nb::object capacity_entry(nb::handle r) {
    Kids kids(r);
    nb::dict out;
    set(out, "Fu", forces(kids.find("Fu")));
    set(out, "Fu1", forces(kids.find("Fu1")));
    set(out, "Fu2", forces(kids.find("Fu2")));
    set(out, "CheckValue", number(text_of(kids.find("CheckValue"))));
    set(out, "Result", text_of(kids.find("Result")));
    return out;
}
nb::object shear_entry(nb::handle r) {
    return values(r, shear_keys);
}
nb::object torsion_entry(nb::handle r) {
    return values(r, torsion_keys);
}
nb::object interaction_entry(nb::handle r) {
    return values(r, interaction_keys);
}

nb::object crack_width_entry(nb::handle r) {
    auto first = [&](const char* value) {
        std::vector<nb::object> all = find_all(r, "ConcreteCheckResultBase", "Check", value);
        return all.empty() ? nb::object() : all[0];
    };
    nb::object s = first("CrackWidthShort"), l = first("CrackWidthLong");
    nb::object short_values = present(s) ? values(s, crack_keys, false) : nb::none();
    nb::object long_values = present(l) ? values(l, crack_keys, false) : nb::none();
    if (!short_values.is_none())
        set(short_values, "Result", text_of(child(s, "Result")));
    if (!long_values.is_none())
        set(long_values, "Result", text_of(child(l, "Result")));
    nb::dict out;
    set(out, "short", short_values);
    set(out, "long", long_values);
    return out;
}

nb::object detailing_entry(nb::handle r) {
    nb::object longitudinal = child(r, "CheckValueLongReinf");
    nb::object shear = child(r, "CheckValueShearReinf");
    auto optional = [](nb::handle e) { return e.is_valid() ? number(text_of(e)) : nb::none(); };
    nb::dict out;
    set(out, "longitudinal", optional(longitudinal));
    set(out, "shear", optional(shear));
    set(out, "CheckValue", child_number(r, "CheckValue"));
    set(out, "CheckValueLongReinf", optional(longitudinal));
    set(out, "CheckValueShearReinf", optional(shear));
    set(out, "Result", text_of(child(r, "Result")));
    return out;
}

nb::object term_map(const std::vector<nb::object>& elements) {
    nb::dict map;
    for (const nb::object& e : elements) {
        nb::object type = child(e, "TypeCheck");
        nb::object stress = child(e, "Stress");
        if (!type.is_valid() || !stress.is_valid())
            continue;
        nb::object text = getattr(stress, n_text);
        if (!truth(text))
            text = nb::str("nan");
        nb::object value = number(text);
        if (std::isnan(PyFloat_AS_DOUBLE(value.ptr())))
            value = nb::none();
        checked_status(PyDict_SetItem(map.ptr(), getattr(type, n_text).ptr(), value.ptr()));
    }
    if (PyDict_GET_SIZE(map.ptr()) == 0)
        return nb::none();
    return map;
}

nb::object stress_limitation_entry(nb::handle r) {
    nb::dict out;
    set(out, "short",
        term_map(find_all(r, "ConcreteCheckResultBase", "Check", "StressLimitationShort")));
    set(out, "long",
        term_map(find_all(r, "ConcreteCheckResultBase", "Check", "StressLimitationLong")));
    for (const char* type : stress_types) {
        nb::object value = nb::none();
        for (nb::object e : find_all(r, "ConcreteCheckResultBase", "TypeCheck", type)) {
            nb::object check = text_of(child(e, "Check"));
            const char* term;
            if (PyUnicode_Check(check.ptr()) &&
                PyUnicode_CompareWithASCIIString(check.ptr(), "StressLimitationShort") == 0)
                term = "short";
            else if (PyUnicode_Check(check.ptr()) &&
                     PyUnicode_CompareWithASCIIString(check.ptr(), "StressLimitationLong") == 0)
                term = "long";
            else
                raise(nb::handle(PyExc_NotImplementedError));
            if (value.is_none())
                value = nb::dict();
            nb::object stress_text = text_of(child(e, "Stress"));
            nb::object stress = nb::none();
            if (!stress_text.is_none()) {
                nb::object lowered = call_method(stress_text, n_lower);
                if (!PyUnicode_Check(lowered.ptr()) ||
                    PyUnicode_CompareWithASCIIString(lowered.ptr(), "nan") != 0)
                    stress = number(stress_text);
            }
            nb::dict entry;
            set(entry, "Stress", stress);
            set(entry, "CheckValue", child_number(e, "CheckValue"));
            set(entry, "Result", text_of(child(e, "Result")));
            set(value, term, entry);
        }
        set(out, type, value);
    }
    return out;
}

// A shear check element's forces equal those of a found internal-force element, text for text.
bool same_forces(nb::handle v, nb::handle f) {
    if (!f.is_valid())
        return false;
    for (const char* key : force_keys)
        if (!eq(find_text(find_descendant(v, key)), find_text(child(f, key))))
            return false;
    return true;
}

nb::object fatigue_entry(nb::handle r) {
    nb::dict out;
    set(out, "fatigue", nb::dict());
    nb::dict shear;
    set(out, "shear", shear);
    auto fatigue = [&](const char* leaf) {
        return find_under(r, "ConcreteCheckResultBase", "Check", "Fatigue", leaf);
    };
    nb::object high = fatigue("InternalForceMax"), low = fatigue("InternalForceMin");
    nb::dict values_;
    set(values_, "CheckValue", number(text_of(fatigue("CheckValue"))));
    set(values_, "DecisionMethod", text_of(fatigue("DecissionMethod")));
    set(values_, "Result", text_of(fatigue("Result")));
    set(out, "fatigue", values_);
    for (nb::object v : find_all(r, "ConcreteCheckResultBase", "Check", "Shear")) {
        if (same_forces(v, high))
            set(shear, "max", values(v, shear_keys));
        if (same_forces(v, low))
            set(shear, "min", values(v, shear_keys));
    }
    return out;
}

struct Getter {
    const char* kind;
    bool base; // the check result element is the first ConcreteCheckResultBase of CheckResults
    nb::object (*entry)(nb::handle);
};
const Getter capacity_getter{"Capacity", true, capacity_entry},
    shear_getter{"Shear", true, shear_entry}, torsion_getter{"Torsion", true, torsion_entry},
    interaction_getter{"Interaction", true, interaction_entry},
    crack_width_getter{"CrackWidth", false, crack_width_entry},
    detailing_getter{"Detailing", true, detailing_entry},
    stress_limitation_getter{"StressLimitation", false, stress_limitation_entry},
    fatigue_getter{"Fatigue", false, fatigue_entry};

// One entry per extreme element of the section.
nb::object section_getter(Call& c) {
    const Getter& g = *static_cast<const Getter*>(c.native());
    nb::object element = getattr(c.self(), n_element);
    nb::list out;
    nb::object results = child(element, "ExtremeResults");
    if (!present(results))
        return out;
    for (nb::object extreme : children(results)) {
        Wanted wanted{g.kind, g.base, {}};
        find_checks(extreme, &wanted, 1);
        out.append(present(wanted.found) ? g.entry(wanted.found) : nb::none());
    }
    return out;
}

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
    for (size_t i = 0; i < 8 && own; ++i)
        own = runs(getattr(type_of(self), *getters[i]), section_getter);
    if (own) {
        nb::object element = getattr(self, n_element);
        nb::list out;
        nb::object results = child(element, "ExtremeResults");
        if (!present(results))
            return out;
        std::vector<nb::object> extremes_ = children(results);
        std::vector<std::array<nb::object, 8>> entries(extremes_.size());
        std::vector<std::array<nb::object, 8>> found(extremes_.size());
        for (size_t k = 0; k < extremes_.size(); ++k) {
            Wanted wanted[8];
            for (size_t i = 0; i < 8; ++i)
                wanted[i] = {all_getters[i]->kind, all_getters[i]->base, {}};
            find_checks(extremes_[k], wanted, 8);
            for (size_t i = 0; i < 8; ++i)
                found[k][i] = wanted[i].found;
        }
        for (size_t i = 0; i < 8; ++i)
            for (size_t k = 0; k < extremes_.size(); ++k)
                entries[k][i] =
                    present(found[k][i]) ? all_getters[i]->entry(found[k][i]) : nb::none();
        for (size_t k = 0; k < extremes_.size(); ++k) {
            nb::dict d;
            for (size_t i = 0; i < 8; ++i)
                checked_status(PyDict_SetItem(d.ptr(), getters[i]->ptr(), entries[k][i].ptr()));
            out.append(d);
        }
        return out;
    }
    nb::object lists[8];
    Py_ssize_t n = PY_SSIZE_T_MAX;
    for (size_t i = 0; i < 8; ++i) {
        lists[i] = call_method(self, *getters[i]);
        n = std::min(n, length(lists[i]));
    }
    nb::list out;
    for (Py_ssize_t k = 0; k < n; ++k) {
        nb::dict d;
        for (size_t i = 0; i < 8; ++i)
            checked_status(PyDict_SetItem(d.ptr(), getters[i]->ptr(), item(lists[i], k).ptr()));
        out.append(d);
    }
    return out;
}

// The streaming pass ----------------------------------------------------------------------------

// The section elements of a document as the standard tree builder builds them, elements made
// only inside sections; completed sections are queued until handed out.
class SectionBuilder final : public xml::Handler {
  public:
    SectionBuilder(nb::handle element_class, nb::handle sub_element)
        : element_class_(element_class), sub_element_(sub_element) {}

    bool start(const char* name, const xml::Attributes& attributes) override {
        const bool section = std::strcmp(name, "SectionConcreteCheckResult") == 0;
        if (!section && open_sections_ == 0) {
            // Text before it is the tail of the section closed last; nothing is built here.
            flush();
            last_ = nb::object();
            stack_.push_back({});
            return true;
        }
        flush();
        nb::dict attrib;
        for (xml::Attribute a : attributes)
            checked_status(
                PyDict_SetItem(attrib.ptr(), tag(a.name).ptr(), make_str(a.value).ptr()));
        const bool nested = !stack_.empty() && stack_.back().element.is_valid();
        nb::object e;
        if (nested)
            e = PyDict_GET_SIZE(attrib.ptr())
                    ? call(sub_element_, {stack_.back().element, tag(name), attrib})
                    : call(sub_element_, {stack_.back().element, tag(name)});
        else
            e = PyDict_GET_SIZE(attrib.ptr()) ? call(element_class_, {tag(name), attrib})
                                              : call(element_class_, {tag(name)});
        stack_.push_back({e, section});
        open_sections_ += section;
        last_ = e;
        last_for_tail_ = false;
        return true;
    }

    bool end(const char*) override {
        Open closed = std::move(stack_.back());
        stack_.pop_back();
        flush();
        if (!closed.element.is_valid()) {
            last_ = nb::object();
            return true;
        }
        last_ = closed.element;
        last_for_tail_ = true;
        if (closed.section) {
            --open_sections_;
            done_.push_back(closed.element);
        }
        return true;
    }

    bool text(std::string_view piece) override {
        if (last_.is_valid())
            data_.append(piece);
        return true;
    }

    std::vector<nb::object> done_;
    size_t taken_ = 0;

  private:
    struct Open {
        nb::object element; // invalid outside sections
        bool section = false;
    };

    // One str per name, as the standard reader keeps its names.
    nb::object tag(const char* name) {
        auto found = names_.find(name);
        if (found != names_.end())
            return found->second;
        nb::object text =
            std::strchr(name, '}') ? make_str(std::string("{") + name) : make_str(name);
        names_.emplace(name, text);
        return text;
    }

    // The text gathered since the last tag: the last element's text, or the tail of the last
    // closed one.
    void flush() {
        if (data_.empty() || !last_.is_valid()) {
            data_.clear();
            return;
        }
        nb::object text = make_str(data_);
        data_.clear();
        // Each text and tail is gathered whole between two tags, so it is set once.
        setattr(last_, last_for_tail_ ? n_tail : n_text, text);
    }

    nb::handle element_class_, sub_element_;
    std::unordered_map<std::string, nb::object> names_;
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
        if (!builder_) {
            stream_ = getattr(parser_, n_file);
            call_method(stream_, n_seek, {nb::int_(0)});
            builder_ = std::make_unique<SectionBuilder>(element_class_, sub_element_);
            reading_ = std::make_unique<xml::Reading>(stream_, *builder_, parse_error_);
        }
        if (handed_.is_valid()) {
            call_method(handed_, n_clear);
            handed_ = nb::object();
        }
        for (;;) {
            if (builder_->taken_ < builder_->done_.size()) {
                nb::object element = builder_->done_[builder_->taken_];
                builder_->done_[builder_->taken_++] = nb::object();
                nb::object id = integer(text_of(child(element, "SectionId")));
                nb::object section = call(getattr(parser_, n_SectionResult), {id, element});
                handed_ = element;
                return section;
            }
            builder_->done_.clear();
            builder_->taken_ = 0;
            if (failure_.is_valid()) {
                nb::object failure = failure_;
                failure_ = nb::object();
                PyErr_SetObject(type_of(failure).ptr(), failure.ptr());
                throw_pending();
            }
            if (ended_) {
                call_method(parser_, n_reset_file);
                return {};
            }
            try {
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
    return make_iterator(std::make_unique<SectionPass>(c.self(), et));
}

[[noreturn]] void not_available(const Call& c, std::string_view before, nb::handle id) {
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
    nb::object pass = call_method(self, n_section_results);
    while (nb::object section = next_item(pass)) {
        if (eq(getattr(section, n_id_property), id)) {
            call_method(self, n_reset_file);
            return section;
        }
    }
    not_available(c, "section with id '", id);
}

nb::object reset_file(Call& c) {
    nb::handle self = c.self();
    call_method(getattr(self, n_file), n_seek, {getattr(self, n_pos)});
    return nb::none();
}

nb::object stream_position(Call& c) {
    return call_method(c[1], n_tell);
}

// OutputFileParser
// ---------------------------------------------------------------------------------

nb::object parse_whole(Call& c) {
    nb::object value = call_method(c[1], n_getvalue);
    nb::object et = c.global(n_ET);
    try {
        return call_method(et, n_fromstring, {value});
    } catch (nb::python_error& e) {
        if (!e.matches(getattr(et, n_ParseError)))
            throw;
        raise_from(c.global(n_ParsingError), "Provided 'xml_file' is not a valid XML file.",
                   e.value());
    }
}

std::vector<nb::object> root_sections(nb::handle root) {
    std::vector<nb::object> out;
    for (nb::object s : children(root))
        if (tag_is(s, "SectionConcreteCheckResult"))
            out.push_back(s);
    return out;
}

nb::object section_ids(Call& c) {
    nb::list out;
    for (nb::object s : root_sections(getattr(c.self(), n_root)))
        out.append(integer(text_of(child(s, "SectionId"))));
    return out;
}

nb::object section_element(Call& c) {
    auto [self, id] = c.args<2>();
    for (nb::object s : root_sections(getattr(self, n_root)))
        if (eq(integer(text_of(child(s, "SectionId"))), id))
            return s;
    not_available(c, "section with id 'section_id = ", id);
}

nb::object result_method(Call& c) {
    Name& getter = *static_cast<Name*>(c.native());
    auto [self, id] = c.args<2>();
    nb::object element = call_method(self, n_section_element, {id});
    nb::object cls = getattr(c.global(n_RcsOutputFileParser), n_SectionResult);
    return call_method(call(cls, {id, element}), getter);
}

// {e.tag: [children...] or e.text}, built without recursion; deeper than the recursion limit
// raises RecursionError as the recursive builder would.
nb::object element_dict(nb::handle root) {
    struct Frame {
        nb::object element;
        std::vector<nb::object> kids;
        size_t next = 0;
        nb::list items;
    };
    const int limit = Py_GetRecursionLimit();
    std::vector<Frame> stack;
    stack.push_back({nb::borrow(root), children(root)});
    for (;;) {
        Frame& top = stack.back();
        if (top.next == top.kids.size()) {
            nb::dict d;
            nb::object value = PyList_GET_SIZE(top.items.ptr()) ? nb::object(top.items)
                                                                : getattr(top.element, n_text);
            checked_status(PyDict_SetItem(d.ptr(), getattr(top.element, n_tag).ptr(), value.ptr()));
            stack.pop_back();
            if (stack.empty())
                return d;
            stack.back().items.append(d);
            continue;
        }
        nb::object kid = top.kids[top.next++];
        if (int(stack.size()) >= limit) {
            PyErr_SetString(PyExc_RecursionError, "maximum recursion depth exceeded");
            throw_pending();
        }
        stack.push_back({kid, children(kid)});
    }
}

nb::object element_to_dict(Call& c) {
    auto [cls, e] = c.args<2>();
    nb::object method = getattr(cls, n_element_to_dict);
    nb::object f = PyMethod_Check(method.ptr()) ? nb::borrow(PyMethod_GET_FUNCTION(method.ptr()))
                                                : nb::object();
    if (f.is_valid() && f.ptr() == c.function().ptr())
        return element_dict(e);
    // Overridden: each child through the class's method.
    nb::list items;
    for (nb::object kid : children(e))
        items.append(call(method, {kid}));
    nb::dict d;
    nb::object value = PyList_GET_SIZE(items.ptr()) ? nb::object(items) : getattr(e, n_text);
    checked_status(PyDict_SetItem(d.ptr(), getattr(e, n_tag).ptr(), value.ptr()));
    return d;
}

nb::object raw_results(Call& c) {
    nb::handle self = c.self();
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
    setattr(self, n_pos, call_method(xml_file, n_tell));
    setattr(self, n_file, xml_file);
    return nb::none();
}

nb::object whole_init(Call& c) {
    auto [self, xml_file] = c.args<2>();
    nb::object root = parse_whole(c);
    setattr(self, n_root, root);
    return nb::none();
}

FunctionDef getter(const char* name, const Getter& g, const char* doc,
                   const char* ret = "List[Optional[dict]]") {
    FunctionDef def{name, section_getter, {self_()}, Ann::expr(ret), doc};
    def.native = const_cast<Getter*>(&g);
    return def;
}

FunctionDef result_def(const char* name, Name& g, const char* ret, const char* doc) {
    FunctionDef def{
        name, result_method, {self_(), arg("section_id", Ann::int_())}, Ann::expr(ret), doc};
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

void bind_readers(Module& m) {
    bind_streaming(m);
    bind_whole(m);
}

} // namespace tarnel::fennick
