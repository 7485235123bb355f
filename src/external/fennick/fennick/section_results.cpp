// The results of one section (RcsOutputFileParser.SectionResult): the eight getters, each an entry
// per extreme, and extremes(), which finds the eight checks of an extreme in one walk.
#include "readers.h"

#include <array>
#include <memory>
#include <vector>

namespace tarnel::fennick::names {
// Turns the extremes of a section element into Python dictionaries of check results. For an
// extreme, locate() fills one Found per requested kind, walking the section's Tree or, where an
// element is not of the standard type, calling the elements' own methods; entry_of() then passes
// the node to the entry function in the kind's Getter. section_getter asks for one kind. extremes
// asks for all eight at once, or calls the getters and merges their lists when the class no longer
// has its own. A Found only borrows its tree, so the section's Tree and `owned` must live until
// the entries are built.
Name CheckResults{"CheckResults"}, ConcreteCheckResultBase{"ConcreteCheckResultBase"},
    DecisionMethod{"DecisionMethod"}, find{"find"}, findall{"findall"}, interaction{"interaction"},
    iter{"iter"}, long_{"long"}, longitudinal{"longitudinal"}, lower{"lower"}, max{"max"},
    min{"min"}, nan{"nan"}, ResultType{"ResultType"}, short_{"short"}, torsion{"torsion"};
// The check types of the stress limitation terms, in their order.
Name stress_types[] = {Name("Check_7_2_2_Concrete_fck"), Name("Check_7_2_3_Concrete_fck"),
                       Name("Check_7_2_5_Tendons_fpk"),  Name("Check_7_2_5_ReinforcementBars_fyk"),
                       Name("Check_5_10_3_2_Tendons"),   Name("Check_5_10_2_1_1_Tendons")};
} // namespace tarnel::fennick::names

namespace tarnel::fennick::readers {

namespace {

// values() looks up each key in turn, so this order is also the order of the resulting dictionary,
// and a key with no element raises instead of giving None. fatigue_entry reads its matching shear
// checks with the same list.
constexpr std::initializer_list<Tag> shear_keys = {t_Ved,  t_Vrd,  t_Vrdc,      t_Vrdmax,
                                                   t_Vrdr, t_Vrds, t_CheckValue};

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

// Passed with `result` false: crack_width_entry adds Result itself, after both terms have been
// read.
constexpr std::initializer_list<Tag> crack_keys = {t_N, t_My, t_Mz, t_W, t_Wlim, t_CheckValue};

constexpr Tag force_keys[] = {t_N, t_Qy, t_Qz, t_Mx, t_My, t_Mz};

// The force dictionary of a force element, None when it is not present.
nb::object forces(Tree& t, uint32_t e) {
    // A force element without children counts as absent, so it gives None and not an empty
    // dictionary.
    if (!present(t, e))
        return nb::none();
    nb::dict out;
    const uint32_t f = t.first(e), n = t.count(e);
    // The keys are the children's own tags, not a fixed list: N with text 10 and My with text 5
    // give {"N": 10.0, "My": 5.0}. A repeated tag keeps its last value.
    for (uint32_t k = f; k < f + n; ++k)
        put(out, t.tag(k), number_of(t, k));
    return out;
}

// The three force elements are optional and become None when missing, while a missing CheckValue
// or Result raises through text_of.
nb::object capacity_entry(Tree& t, uint32_t r) {
    nb::dict out;
    for (Tag key : {t_Fu, t_Fu1, t_Fu2})
        put(out, names::tags[key], forces(t, t.child(r, key)));
    put(out, names::tags[t_CheckValue], number_of(t, t.child(r, t_CheckValue)));
    put(out, names::tags[t_Result], text_of(t, t.child(r, t_Result)));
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

// `r` is the CheckResults element itself, as this getter has `base` false; the short and long
// terms are separate ConcreteCheckResultBase children told apart by their Check text. Only the
// first match of a term counts, and a term without one is None.
nb::object crack_width_entry(Tree& t, uint32_t r) {
    auto first = [&](const char* value) {
        std::vector<uint32_t> all = find_all(t, r, t_ConcreteCheckResultBase, t_Check, value);
        return all.empty() ? none_ : all[0];
    };
    const uint32_t s = first("CrackWidthShort"), l = first("CrackWidthLong");
    nb::object short_values = present(t, s) ? values(t, s, crack_keys, false) : nb::none();
    nb::object long_values = present(t, l) ? values(t, l, crack_keys, false) : nb::none();
    // Result is read only after the values of both terms, so a bad number in the long term is
    // reported before a missing Result in the short one.
    if (!short_values.is_none())
        put(short_values, names::tags[t_Result], text_of(t, t.child(s, t_Result)));
    if (!long_values.is_none())
        put(long_values, names::tags[t_Result], text_of(t, t.child(l, t_Result)));
    nb::dict out;
    put(out, names::short_, short_values);
    put(out, names::long_, long_values);
    return out;
}

// The two reinforcement values appear under two keys each, a readable one and the element's tag,
// and are None when their element is missing. CheckValue and Result are required.
nb::object detailing_entry(Tree& t, uint32_t r) {
    const uint32_t longitudinal = t.child(r, t_CheckValueLongReinf);
    const uint32_t shear = t.child(r, t_CheckValueShearReinf);
    auto optional = [&](uint32_t e) { return e != none_ ? number_of(t, e) : nb::none(); };
    nb::dict out;
    put(out, names::longitudinal, optional(longitudinal));
    put(out, names::shear, optional(shear));
    put(out, names::tags[t_CheckValue], number_of(t, t.child(r, t_CheckValue)));
    put(out, names::tags[t_CheckValueLongReinf], optional(longitudinal));
    put(out, names::tags[t_CheckValueShearReinf], optional(shear));
    put(out, names::tags[t_Result], text_of(t, t.child(r, t_Result)));
    return out;
}

// Maps TypeCheck text to stress for one term. Elements lacking either child are skipped, and a
// type that occurs twice keeps the later stress.
nb::object term_map(Tree& t, const std::vector<uint32_t>& elements) {
    nb::dict map;
    for (uint32_t e : elements) {
        const uint32_t type = t.child(e, t_TypeCheck);
        const uint32_t stress = t.child(e, t_Stress);
        if (type == none_ || stress == none_)
            continue;
        nb::handle text = t.text(stress);
        // An empty or None text is read as "nan", which the next step turns into None: "12.5"
        // gives 12.5, while an empty Stress element gives None and no conversion error.
        nb::object value = number(truth(text) ? text : nb::handle(names::nan.ptr()));
        if (std::isnan(PyFloat_AS_DOUBLE(value.ptr())))
            value = nb::none();
        put(map, t.text(type), value);
    }
    // A term with no usable element is None, so callers never get an empty dictionary.
    if (PyDict_GET_SIZE(map.ptr()) == 0)
        return nb::none();
    return map;
}

// A text of None, or anything else that is not a str, compares unequal without raising.
bool text_is(nb::handle text, const char* expected) {
    return PyUnicode_Check(text.ptr()) &&
           PyUnicode_CompareWithASCIIString(text.ptr(), expected) == 0;
}

nb::object stress_limitation_entry(Tree& t, uint32_t r) {
    nb::dict out;
    put(out, names::short_,
        term_map(t, find_all(t, r, t_ConcreteCheckResultBase, t_Check, "StressLimitationShort")));
    put(out, names::long_,
        term_map(t, find_all(t, r, t_ConcreteCheckResultBase, t_Check, "StressLimitationLong")));
    // Every type gets a key, in the order of the table, and keeps None when no element carries it.
    for (Name& type : names::stress_types) {
        nb::object value = nb::none();
        for (uint32_t e : find_all(t, r, t_ConcreteCheckResultBase, t_TypeCheck, type.text())) {
            nb::object check = text_of(t, t.child(e, t_Check));
            // Picks the key under which the entry is stored. A Check text other than the two terms
            // raises, so a new kind of term cannot be dropped silently.
            Name* term;
            if (text_is(check, "StressLimitationShort"))
                term = &names::short_;
            else if (text_is(check, "StressLimitationLong"))
                term = &names::long_;
            else
                raise(nb::handle(PyExc_NotImplementedError));
            if (value.is_none())
                value = nb::dict();
            nb::object stress_text = text_of(t, t.child(e, t_Stress));
            nb::object stress = nb::none();
            // None and any casing of "nan" give None. Unlike in term_map, a missing Stress element
            // raises here, and an empty text goes to float() as it is.
            if (!stress_text.is_none() && !text_is(call_method(stress_text, names::lower), "nan"))
                stress = number(stress_text);
            nb::dict entry;
            put(entry, names::tags[t_Stress], stress);
            put(entry, names::tags[t_CheckValue], number_of(t, t.child(e, t_CheckValue)));
            put(entry, names::tags[t_Result], text_of(t, t.child(e, t_Result)));
            // A second element with the same type and term replaces the first.
            put(value, *term, entry);
        }
        put(out, type, value);
    }
    return out;
}

// A shear check element's forces equal those of a found internal-force element, text for text.
bool same_forces(Tree& t, uint32_t v, uint32_t f) {
    // Without this test a missing internal-force element would be indexed with none_.
    if (f == none_)
        return false;
    // The shear side is searched at any depth, the force side among direct children only. A force
    // missing on both sides is None twice and counts as equal; "1.0" and "1.00" differ, as no
    // number is made.
    for (Tag key : force_keys)
        if (!eq(find_text(t, find_descendant(t, v, key)), find_text(t, t.child(f, key))))
            return false;
    return true;
}

nb::object fatigue_entry(Tree& t, uint32_t r) {
    const std::vector<uint32_t> fatigue =
        find_all(t, r, t_ConcreteCheckResultBase, t_Check, "Fatigue");
    // Each leaf is looked up over all the Fatigue elements on its own, so the values of one entry
    // may come from different elements.
    const uint32_t high = first_leaf(t, fatigue, t_InternalForceMax);
    const uint32_t low = first_leaf(t, fatigue, t_InternalForceMin);
    nb::dict values_;
    put(values_, names::tags[t_CheckValue], number_of(t, first_leaf(t, fatigue, t_CheckValue)));
    put(values_, names::DecisionMethod, text_of(t, first_leaf(t, fatigue, t_DecissionMethod)));
    put(values_, names::tags[t_Result], text_of(t, first_leaf(t, fatigue, t_Result)));
    nb::dict shear;
    // Shear checks are tied to the fatigue extremes by their forces alone. One check can serve as
    // both max and min, a later match replaces an earlier one, and `shear` stays empty when none
    // matches.
    for (uint32_t v : find_all(t, r, t_ConcreteCheckResultBase, t_Check, "Shear")) {
        if (same_forces(t, v, high))
            put(shear, names::max, values(t, v, shear_keys));
        if (same_forces(t, v, low))
            put(shear, names::min, values(t, v, shear_keys));
    }
    nb::dict out;
    put(out, names::fatigue, values_);
    put(out, names::shear, shear);
    return out;
}

// A check result element of an extreme: a node of the section's tree, or of a tree of its own.
struct Found {
    // Null means not found yet, which both searches test before matching a kind. Otherwise it
    // points to the section's tree or to one held in `owned`; it is never freed through here.
    Tree* tree = nullptr;
    uint32_t node = none_;
};

// e.find(path) for several kinds of check in one walk of the extreme's descendants, in document
// order (e.iter()); only elements with children can hold a check. False, with nothing found,
// where an element walked is not of the standard type, whose own methods then find the checks.
bool find_checks(Tree& t, uint32_t x, const Getter* const* kinds, Found* found, size_t n) {
    if (!t.standard(x))
        return false;
    size_t left = n;
    std::vector<uint32_t> stack;
    auto push_children = [&](uint32_t e) {
        // Pushed last to first, so that the stack gives them back in document order: children 5,
        // 6, 7 go in as 7, 6, 5 and 5 is popped first. The loop test also ends at once for an
        // element without children.
        const uint32_t f = t.first(e);
        for (uint32_t k = f + t.count(e); k-- > f;)
            stack.push_back(k);
    };
    push_children(x);
    while (left && !stack.empty()) {
        const uint32_t d = stack.back();
        stack.pop_back();
        if (!t.standard(d)) {
            // Matches made so far must be dropped, because the search by methods starts over with
            // all `n` kinds still to find.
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
                // A kind already found is skipped, which keeps the first match in document order
                // and lets `left` drop once per kind.
                if (found[i].tree || !whole_text_is(t, type, kinds[i]->kind))
                    continue;
                for (uint32_t r = f; r < f + size; ++r) {
                    if (!t.is(r, t_CheckResults))
                        continue;
                    uint32_t result = r;
                    if (kinds[i]->base) {
                        // `r` is still waiting on the stack, so its type has not been checked yet,
                        // and the child lookup below would bypass its own find.
                        if (!t.standard(r)) {
                            for (size_t j = 0; j < n; ++j)
                                found[j] = {};
                            return false;
                        }
                        result = t.child(r, t_ConcreteCheckResultBase);
                        // A CheckResults without the base element does not end the search; the
                        // next sibling is tried.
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
    return true;
}

// find_checks through the elements' own iter, findall and find; each element found becomes the
// root of a tree of its own, kept in `owned`.
void find_checks_by_methods(nb::handle e, const Getter* const* kinds, Found* found, size_t n,
                            std::vector<std::unique_ptr<Tree>>& owned) {
    size_t left = n;
    nb::object walk = call_method(e, names::iter);
    // iter() yields the element itself first, and a check is looked for only below it, so this
    // item is dropped.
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
        nb::object types = call_method(d, names::findall, {names::ResultType});
        const Py_ssize_t count = PySequence_Size(types.ptr());
        if (count < 0)
            throw_pending();
        for (Py_ssize_t j = 0; j < count; ++j) {
            // A temporary tree is enough for comparing the text; only the results found are kept.
            Tree type(item(types, j));
            for (size_t i = 0; i < n; ++i) {
                if (found[i].tree || !whole_text_is(type, 0, kinds[i]->kind))
                    continue;
                nb::object results = call_method(d, names::findall, {names::CheckResults});
                for (Py_ssize_t m = 0, k = PySequence_Size(results.ptr()); m < k; ++m) {
                    nb::object r = item(results, m);
                    if (kinds[i]->base) {
                        r = call_method(r, names::find, {names::ConcreteCheckResultBase.ptr()});
                        if (r.is_none())
                            continue;
                    }
                    // Held by pointer so that the address stored in Found stays valid when the
                    // vector grows.
                    owned.push_back(std::make_unique<Tree>(r));
                    found[i] = {owned.back().get(), 0};
                    --left;
                    break;
                }
            }
        }
    }
}

void locate(Tree& t, uint32_t x, const Getter* const* kinds, Found* found, size_t n,
            std::vector<std::unique_ptr<Tree>>& owned) {
    if (!find_checks(t, x, kinds, found, n))
        find_checks_by_methods(t.element(x), kinds, found, n, owned);
}

// A check that was not found, or whose element has no children, gives None; the entry functions
// can therefore count on a node with children.
nb::object entry_of(const Getter& g, const Found& f) {
    return f.tree && present(*f.tree, f.node) ? g.entry(*f.tree, f.node) : nb::none();
}

} // namespace

// The flag decides what an entry function receives: with true, the first ConcreteCheckResultBase;
// with false, the CheckResults element, among whose children the function makes its own selection.
const Getter capacity_getter{"Capacity", true, capacity_entry},
    shear_getter{"Shear", true, shear_entry}, torsion_getter{"Torsion", true, torsion_entry},
    interaction_getter{"Interaction", true, interaction_entry},
    crack_width_getter{"CrackWidth", false, crack_width_entry},
    detailing_getter{"Detailing", true, detailing_entry},
    stress_limitation_getter{"StressLimitation", false, stress_limitation_entry},
    fatigue_getter{"Fatigue", false, fatigue_entry};

// One entry per extreme element of the section.
nb::object section_getter(Call& c) {
    const Getter* g = static_cast<const Getter*>(c.native());
    Tree t(getattr(c.self(), names::_element));
    nb::list out;
    const uint32_t results = t.child(0, t_ExtremeResults);
    // No ExtremeResults, or one without children, gives an empty list.
    if (!present(t, results))
        return out;
    std::vector<std::unique_ptr<Tree>> owned;
    const uint32_t f = t.first(results), n = t.count(results);
    // Every extreme adds an item, None included, so the lists of different getters line up by
    // index.
    for (uint32_t x = f; x < f + n; ++x) {
        Found found;
        locate(t, x, &g, &found, 1, owned);
        out.append(entry_of(*g, found));
    }
    return out;
}

// Must stay in the order of `getters` in extremes(), where one index picks both the check and its
// key.
const Getter* const all_getters[] = {
    &capacity_getter,    &shear_getter,     &torsion_getter,           &interaction_getter,
    &crack_width_getter, &detailing_getter, &stress_limitation_getter, &fatigue_getter};

nb::object extremes(Call& c) {
    nb::handle self = c.self();
    Name* getters[] = {&names::capacity,          &names::shear,       &names::torsion,
                       &names::interaction,       &names::crack_width, &names::detailing,
                       &names::stress_limitation, &names::fatigue};
    // While the eight getters are the class's own, one walk per extreme finds all the checks;
    // the entries are built in the getters' order, so the first failure is the same.
    bool own = true;
    // Looked up on the type of `self`, so a subclass that overrides a getter is noticed and its
    // method gets called below.
    for (size_t i = 0; i < 8 && own; ++i)
        own = runs(getattr(type_of(self), *getters[i]), section_getter);
    if (own) {
        Tree t(getattr(self, names::_element));
        nb::list out;
        const uint32_t results = t.child(0, t_ExtremeResults);
        if (!present(t, results))
            return out;
        const uint32_t f = t.first(results), n = t.count(results);
        std::vector<std::unique_ptr<Tree>> owned;
        std::vector<std::array<Found, 8>> found(n);
        std::vector<std::array<nb::object, 8>> entries(n);
        for (uint32_t k = 0; k < n; ++k)
            locate(t, f + k, all_getters, found[k].data(), 8, owned);
        // Getter by getter, not extreme by extreme: if shear fails in extreme 0 and capacity in
        // extreme 1, the capacity error comes first, as it would when calling the getters one
        // after another.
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
    nb::object lists[8];
    Py_ssize_t n = PY_SSIZE_T_MAX;
    for (size_t i = 0; i < 8; ++i) {
        lists[i] = call_method(self, *getters[i]);
        // The shortest list sets the number of dictionaries, as zip() would: lengths 3, 3 and 2
        // give 2. The starting maximum is always replaced by the first length.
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

} // namespace tarnel::fennick::readers
