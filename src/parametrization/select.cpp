// Bodies of the select fields and their options: sanitising, evaluation of the visible options
// and the violation test, and validation of stored values.
#include "fast.h"

#include "binding/access.h"
#include "binding/containers.h"
#include "binding/hash_slot.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tarnel::parametrization {

namespace {

std::string text(nb::handle obj) {
    return to_text(obj);
}

// Equality of option values: Python ==, with no identity shortcut, so NaN stays distinct.
bool same_value(nb::handle a, nb::handle b) {
    PyTypeObject *ta = Py_TYPE(a.ptr()), *tb = Py_TYPE(b.ptr());
    if (ta == tb) {
        // For these an identical object is an equal one.
        if (ta == &PyUnicode_Type || ta == &PyLong_Type)
            return checked_status(PyObject_RichCompareBool(a.ptr(), b.ptr(), Py_EQ)) != 0;
        if (ta == &PyFloat_Type)
            return PyFloat_AS_DOUBLE(a.ptr()) == PyFloat_AS_DOUBLE(b.ptr());
    }
    return truth(rich_compare(a, b, Py_EQ));
}

nb::object placeholder_visibility(Call& c, nb::handle operand, nb::handle params) {
    nb::object one = checked(PyLong_FromLong(1));
    return call_method_kw(c.global(names::Field), names::valid_visible, {operand, params},
                          {{names::entity_id, one}, {names::entity_name, names::entity}});
}

using binding::first_slot;

// Option values by hash, so that duplicate detection and membership cost O(n): an open-addressed
// table of (hash, value) whose candidates are compared with ==.
class ValueIndex {
  public:
    // Room for `n` values without growing.
    void reserve(size_t n) {
        if (count_ == 0 && n > 8) {
            size_t size = 16;
            while (size < 2 * (n + 1))
                size *= 2;
            slots_.assign(size, Slot{});
            values_.reserve(n);
        }
    }
    void add(nb::handle value) { add(value, hash(value)); }
    void add(nb::handle value, Py_hash_t h) {
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        place(values_.emplace_back(nb::borrow(value)).ptr(), h);
        ++count_;
    }
    bool contains(nb::handle value) const { return contains(value, hash(value)); }
    bool contains(nb::handle value, Py_hash_t h) const {
        if (slots_.empty())
            return false;
        const size_t mask = slots_.size() - 1;
        for (size_t i = first_slot(h, mask);; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (!s.value)
                return false;
            if (s.hash == h && same_value(value, s.value))
                return true;
        }
    }
    static Py_hash_t hash(nb::handle value) {
        const Py_hash_t h = PyObject_Hash(value.ptr());
        if (h == -1 && PyErr_Occurred())
            throw_pending();
        return h;
    }

  private:
    struct Slot {
        Py_hash_t hash = 0;
        PyObject* value = nullptr; // held by values_
    };
    void place(PyObject* value, Py_hash_t h) {
        const size_t mask = slots_.size() - 1;
        size_t i = first_slot(h, mask);
        while (slots_[i].value)
            i = (i + 1) & mask;
        slots_[i] = {h, value};
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.value)
                place(s.value, s.hash);
    }
    std::vector<nb::object> values_;
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// The option classes of the module, read directly while they are its own and unchanged.
struct Options {
    const Fast& f;
    PyTypeObject* element_type; // the own OptionListElement, or null when not to be read directly
    mutable binding::AttributeSlot value_slot; // where its instances keep `_value`
    // Where the own options keep _value, _label and _visible, found at first use.
    mutable binding::AttributeSlot at[3];
    mutable bool found = false, tried = false;
    // The version tags of the own OptionListElement and of the own Field (whose visibility
    // evaluation _is_visible runs): a class changed during a walk is seen at its next option.
    unsigned int element_version = 0, field_version = 0;
    PyTypeObject* field_type = nullptr;

    explicit Options(const Fast& fast)
        : f(fast),
          element_type(
              fast.on() && fast.unchanged(Kept::OptionListElement) && fast.unchanged(Kept::Field)
                  ? reinterpret_cast<PyTypeObject*>(fast.own(Kept::OptionListElement).ptr())
                  : nullptr) {
        if (element_type) {
            field_type = reinterpret_cast<PyTypeObject*>(fast.own(Kept::Field).ptr());
            element_version = type_tag(element_type);
            field_version = type_tag(field_type);
        }
    }

    bool own(nb::handle option) const {
        return element_type && Py_TYPE(option.ptr()) == element_type &&
               type_tag(element_type) == element_version && type_tag(field_type) == field_version;
    }
    // The _value, _label and _visible of an own option that holds these three attributes and no
    // other (so none shadows a method), borrowed; false when the generic route must read them.
    bool held(PyObject* option, PyObject** out) const {
        if (!own(option))
            return false;
        if (found || find_slots()) {
            int i = 0;
            while (i < 3 && (out[i] = binding::held_value(option, at[i])))
                ++i;
            if (i == 3)
                return binding::held_count(option, at[0]) == 3;
        }
        // Where the values are not read in place: the option's own __dict__.
        PyObject* dict = instance_dict(option);
        if (!dict || !PyDict_CheckExact(dict) || PyDict_GET_SIZE(dict) != 3)
            return false;
        Name* names[3] = {&names::_value, &names::_label, &names::visible};
        for (int i = 0; i < 3; ++i)
            if (!(out[i] = PyDict_GetItemWithError(dict, names[i]->ptr()))) {
                if (PyErr_Occurred())
                    throw_pending();
                return false;
            }
        return true;
    }
    bool find_slots() const {
        if (tried)
            return false;
        tried = true;
        if (element_type->tp_getattro != PyObject_GenericGetAttr)
            return false;
        Name* names[3] = {&names::_value, &names::_label, &names::visible};
        for (int i = 0; i < 3; ++i)
            if (!binding::find_slot(element_type, names[i]->ptr(), true, at[i]))
                return false;
        found = true;
        return true;
    }
    // option._value of an own option, borrowed from its values or its __dict__, or null.
    PyObject* stored_value(PyObject* option) const {
        if (!own(option))
            return nullptr;
        // From the values while the option has no __dict__ object, which reading does not make.
        if (PyObject* v = binding::direct_get(option, names::_value.ptr(), value_slot))
            return v;
        PyObject* v = own_attribute(option, names::_value.ptr());
        if (!v && PyErr_Occurred())
            throw_pending();
        return v;
    }
    // option._value
    nb::object value(nb::handle option) const {
        if (PyObject* v = stored_value(option.ptr()))
            return nb::borrow(v);
        return getattr(option, names::_value);
    }
    // option._is_visible(params)
    nb::object visible(nb::handle option, nb::handle params) const {
        PyObject* held_attrs[3];
        if (held(option.ptr(), held_attrs)) {
            nb::object operand = nb::borrow(held_attrs[2]);
            return valid_visible(f, operand, params, placeholder_id(), placeholder_name());
        }
        nb::object a[3];
        if (own(option) && read_attrs(option, {&names::_value, &names::_label, &names::visible}, a))
            return valid_visible(f, a[2], params, placeholder_id(), placeholder_name());
        return call_method(option, names::is_visible, {params});
    }
    // option._serialize(params); `shape` makes the {"label", "value", "visible"} dicts.
    nb::object serialize(nb::handle option, nb::handle params, const DictShape& shape) const {
        PyObject* held_attrs[3];
        if (held(option.ptr(), held_attrs)) {
            nb::object label = nb::borrow(held_attrs[1]), value = nb::borrow(held_attrs[0]),
                       operand = nb::borrow(held_attrs[2]);
            nb::object shown =
                valid_visible(f, operand, params, placeholder_id(), placeholder_name());
            return shape.make({label, value, shown});
        }
        nb::object a[3];
        if (!own(option) ||
            !read_attrs(option, {&names::_value, &names::_label, &names::visible}, a))
            return call_method(option, names::_serialize, {params});
        return shape.make(
            {a[1], a[0], valid_visible(f, a[2], params, placeholder_id(), placeholder_name())});
    }
};

// isinstance(value, numbers.Number) for a run of values, asked once per type.
class NumberTest {
  public:
    explicit NumberTest(Call& c) : c_(c) {}
    bool operator()(nb::handle value) {
        PyTypeObject* t = Py_TYPE(value.ptr());
        for (const auto& [type, answer] : seen_)
            if (type == t)
                return answer;
        const bool answer = is_number(c_, value);
        if (seen_.size() < 4)
            seen_.emplace_back(t, answer);
        return answer;
    }

  private:
    Call& c_;
    std::vector<std::pair<PyTypeObject*, bool>> seen_;
};

void init_option(nb::handle self, nb::handle value, nb::handle label, nb::handle visible) {
    const bool exact_number = PyLong_CheckExact(value.ptr()) || PyFloat_CheckExact(value.ptr());
    if (PyUnicode_Check(value.ptr()) ? PyUnicode_GET_LENGTH(value.ptr()) == 0
                                     : !exact_number && eq(value, make_str("")))
        raise(PyExc_ValueError, "Empty string is not allowed as value.");
    if (!exact_number && !PyUnicode_CheckExact(value.ptr()))
        raise(PyExc_TypeError, "You are using an OptionListElement value which is not one of "
                               "types 'int' | 'float' | 'str'.");
    // str() of an exact int or float is its repr.
    nb::object text = !label.is_none() ? nb::borrow(label)
                      : exact_number   ? checked(Py_TYPE(value.ptr())->tp_repr(value.ptr()))
                                       : checked(PyObject_Str(value.ptr()));
    setattr(self, names::_value, value);
    setattr(self, names::_label, text);
    setattr(self, names::visible, visible);
}

// OptionListElement(value), made directly while the class is the module's own.
nb::object new_option(const Fast& f, nb::handle element_cls, nb::handle value) {
    if (!f.on() || !f.unchanged(Kept::OptionListElement))
        return call(element_cls, {value});
    nb::object empty = checked(PyTuple_New(0));
    auto* type = reinterpret_cast<PyTypeObject*>(element_cls.ptr());
    nb::object option = checked(PyBaseObject_Type.tp_new(type, empty.ptr(), nullptr));
    init_option(option, value, Py_None, Py_True);
    return option;
}

// isinstance(item, cls) for the option class `cls`; an exact int, float or str is no instance
// of a class made by `type`.
bool is_option(nb::handle item, nb::handle cls) {
    PyObject* o = item.ptr();
    if (Py_TYPE(cls.ptr()) == &PyType_Type &&
        (PyLong_CheckExact(o) || PyFloat_CheckExact(o) || PyUnicode_CheckExact(o)))
        return false;
    return is_instance(item, cls);
}

nb::object sanitize(Call& c, nb::handle options, nb::handle field_name) {
    const Fast f(c);
    const Options read(f);
    nb::object element_cls = c.global(names::OptionListElement);
    ListBuilder kept(exact_list_size(options));
    ValueIndex seen;
    if (PyList_CheckExact(options.ptr()))
        seen.reserve(static_cast<size_t>(PyList_GET_SIZE(options.ptr())));
    NumberTest numeric(c);
    nb::object kinds = checked(PySet_New(nullptr));
    PyObject* last_kind = nullptr;
    nb::object float_type = nb::borrow(reinterpret_cast<PyObject*>(&PyFloat_Type));
    for_each_item(options, [&](nb::object item) {
        nb::object option, value;
        if (is_option(item, element_cls)) {
            option = std::move(item);
            value = read.value(option);
        } else {
            option = new_option(f, element_cls, item);
            // A new option of the module's own holds the item itself.
            value = read.own(option) ? std::move(item) : read.value(option);
        }
        const Py_hash_t h = ValueIndex::hash(value);
        if (seen.contains(value, h)) {
            warn_user(c, "There is a duplicate option in selection field " + text(field_name) +
                             ": " + text(value) + ", only the first option is used.");
            return;
        }
        seen.add(value, h);
        PyObject* kind = numeric(value) ? float_type.ptr() : type_of(value).ptr();
        if (kind != last_kind) {
            checked_status(PySet_Add(kinds.ptr(), kind));
            last_kind = kind;
        }
        kept.push(std::move(option));
    });
    if (PySet_GET_SIZE(kinds.ptr()) > 1)
        warn_user(c, "Mixed types are used in selection field " + text(field_name) + ": " +
                         text(kinds));
    return kept.finish();
}

// == of two exact ints or two exact texts of the same type.
bool plain_equal(PyObject* a, PyObject* b) {
    if (a == b)
        return true;
    if (PyLong_CheckExact(a)) {
        // Exact ints compare without running code or failing; within a long long, as numbers.
        int a_over = 0, b_over = 0;
        const long long x = PyLong_AsLongLongAndOverflow(a, &a_over);
        const long long y = PyLong_AsLongLongAndOverflow(b, &b_over);
        if (!a_over && !b_over)
            return x == y;
        return PyObject_RichCompareBool(a, b, Py_EQ) == 1;
    }
    if (PyUnicode_GET_LENGTH(a) != PyUnicode_GET_LENGTH(b) ||
        PyUnicode_KIND(a) != PyUnicode_KIND(b))
        return false;
    return std::memcmp(PyUnicode_DATA(a), PyUnicode_DATA(b),
                       PyUnicode_GET_LENGTH(a) * PyUnicode_KIND(a)) == 0;
}

// The search of an exact int or text over options[from:] while each is an own option (of the
// slot's class, `_value` read where the slot says) holding a value of the same exact type: no
// Python code runs, so the list stays as it is. Returns the index of the first equal value
// (`equal` set), of the first option it cannot decide, or the list's length.
// The run over options[from:] with `same` deciding each value of the value's exact type.
template <typename Same>
Py_ssize_t run_of(PyObject* list, Py_ssize_t from, const binding::AttributeSlot& at,
                  PyTypeObject* vt, bool& equal, Same same) {
    PyTypeObject* type = at.type;
    const Py_ssize_t index = at.index;
    PyObject** items = reinterpret_cast<PyListObject*>(list)->ob_item;
    const Py_ssize_t n = PyList_GET_SIZE(list);
    for (Py_ssize_t i = from; i < n; ++i) {
        PyObject* option = items[i];
        if (Py_TYPE(option) != type)
            return i;
        // Its values, or a materialised __dict__ that still shares the class's keys.
        PyObject** values = binding::instance_values(option);
        PyObject* v = values ? values[index] : binding::held_value(option, at);
        if (!v || Py_TYPE(v) != vt)
            return i;
        if (same(v)) {
            equal = true;
            return i;
        }
    }
    return n;
}

Py_ssize_t plain_run(PyObject* list, Py_ssize_t from, const binding::AttributeSlot& at,
                     PyObject* value, bool& equal) {
    PyTypeObject* vt = Py_TYPE(value);
    // An int within a long long, the common option value, compares as one (an exact int's
    // conversion never fails).
    if (vt == &PyLong_Type) {
        int overflow = 0;
        const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
        if (!overflow)
            return run_of(list, from, at, vt, equal, [number](PyObject* v) {
                int over = 0;
                return PyLong_AsLongLongAndOverflow(v, &over) == number && !over;
            });
    }
    return run_of(list, from, at, vt, equal,
                  [value](PyObject* v) { return plain_equal(v, value); });
}

// The visibility test of the option found for `value`; false when it may have run Python code.
bool accept_option(const Options& read, nb::handle value, nb::handle params, nb::handle option) {
    PyObject* a[3];
    const bool constant = read.held(option.ptr(), a) && PyBool_Check(a[2]);
    if (!truth(read.visible(option, params)))
        raise(PyExc_ValueError, "OptionField value " + text(value) + " is not a visible option");
    return constant;
}

// Where the own options keep `_value`, while their class reads it the generic way.
bool value_slot(const Options& read, binding::AttributeSlot& at) {
    return read.element_type && read.element_type->tp_getattro == PyObject_GenericGetAttr &&
           binding::find_slot(read.element_type, names::_value.ptr(), true, at);
}

// Values that hash and compare with one another without running code, == agreeing with hash.
bool plain_value(PyObject* v) {
    return PyUnicode_CheckExact(v) || PyLong_CheckExact(v) || PyFloat_CheckExact(v) ||
           PyBool_Check(v);
}

// The first option of each value in an exact list of options, by hash, for the lookups of one
// validation. Built only when every option is an own option holding a plain value where the
// search reads it (its values or its own __dict__): the search then runs no code and answers with
// the first equal value, which is the one kept here (== over plain values is an equivalence, NaN
// equal to nothing). Valid while no Python code has run since it was built: the caller drops it
// when code may have run.
class FirstOptions {
  public:
    bool valid() const { return valid_; }
    void drop() { valid_ = false; }
    // False (and not valid) when an option is not read that way.
    bool build(const Options& read, PyObject* options) {
        valid_ = false;
        slots_.clear();
        count_ = 0;
        if (!PyList_CheckExact(options) || !read.element_type)
            return false;
        const Py_ssize_t n = PyList_GET_SIZE(options);
        size_t size = 16;
        while (size < 2 * (static_cast<size_t>(n) + 1))
            size *= 2;
        slots_.assign(size, Slot{});
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* option = PyList_GET_ITEM(options, i);
            PyObject* v = read.stored_value(option);
            if (!v || !plain_value(v))
                return false;
            add(option, v, ValueIndex::hash(v));
        }
        valid_ = true;
        return true;
    }
    // The first option whose value equals the plain `value` (borrowed), or null.
    PyObject* find(PyObject* value) const {
        const Py_hash_t h = ValueIndex::hash(value);
        const size_t mask = slots_.size() - 1;
        for (size_t i = first_slot(h, mask);; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (!s.value)
                return nullptr;
            if (s.hash == h && same_value(s.value, value))
                return s.option;
        }
    }

  private:
    struct Slot {
        Py_hash_t hash = 0;
        PyObject* value = nullptr; // borrowed: held by the option, held by the list
        PyObject* option = nullptr;
    };
    void add(PyObject* option, PyObject* value, Py_hash_t h) {
        const size_t mask = slots_.size() - 1;
        size_t i = first_slot(h, mask);
        for (; slots_[i].value; i = (i + 1) & mask)
            if (slots_[i].hash == h && same_value(slots_[i].value, value))
                return; // a later option of a value already held
        slots_[i] = {h, value, option};
        ++count_;
    }
    std::vector<Slot> slots_;
    size_t count_ = 0;
    bool valid_ = false;
};

// The search of one value among the options; false when it may have run Python code.
bool find_option(const Options& read, nb::handle value, nb::handle params, nb::handle options) {
    bool ran = false;
    auto found = [&](nb::handle option) {
        return accept_option(read, value, params, option) && !ran;
    };
    if (PyList_CheckExact(options.ptr())) {
        // Indexed, as a list iterator reads it: a comparison may change the list.
        PyTypeObject* vt = Py_TYPE(value.ptr());
        const bool plain = vt == &PyLong_Type || vt == &PyUnicode_Type;
        PyObject* key = names::_value.ptr();
        const Py_hash_t key_hash = PyObject_Hash(key);
        binding::AttributeSlot at;
        const bool direct = value_slot(read, at);
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(options.ptr()); ++i) {
            if (direct && plain) {
                bool equal = false;
                i = plain_run(options.ptr(), i, at, value.ptr(), equal);
                if (equal)
                    return found(nb::borrow(PyList_GET_ITEM(options.ptr(), i)));
                if (i >= PyList_GET_SIZE(options.ptr()))
                    break;
            }
            PyObject* option = PyList_GET_ITEM(options.ptr(), i);
            PyObject* v = nullptr;
            if (direct && Py_TYPE(option) == read.element_type)
                v = binding::held_value(option, at);
            if (!v && Py_TYPE(option) == read.element_type) {
                if (PyObject* dict = instance_dict(option)) {
                    v = dict_get_hashed(dict, key, key_hash);
                    if (!v && PyErr_Occurred())
                        throw_pending();
                }
            }
            if (v && plain && Py_TYPE(v) == vt) {
                // Exact ints and texts compare without running Python code.
                if (plain_equal(v, value.ptr()))
                    return found(nb::borrow(option));
                continue;
            }
            // Reading a value the generic way or comparing other values may run code.
            ran = ran || !v || !plain_value(v) || !plain_value(value.ptr());
            nb::object held = nb::borrow(option);
            if (same_value(v ? nb::borrow(v) : read.value(held), value))
                return found(held);
        }
    } else {
        nb::object it = iterate(options);
        while (nb::object option = next_item(it))
            if (same_value(read.value(option), value)) {
                found(option);
                return false;
            }
    }
    raise(PyExc_ValueError, "OptionField value " + text(value) + " is not a valid option");
}

// find_option through the index, while the search would run no code for this value.
bool find_indexed(const Options& read, FirstOptions& index, nb::handle value, nb::handle params,
                  nb::handle options) {
    if (!index.valid() && !index.build(read, options.ptr()))
        return find_option(read, value, params, options);
    PyObject* option = index.find(value.ptr());
    if (!option)
        raise(PyExc_ValueError, "OptionField value " + text(value) + " is not a valid option");
    return accept_option(read, value, params, nb::borrow(option));
}

// Whether the item test of an exact int, float or bool runs no code: the module's `numbers` is
// its own and still holds its own Number.
bool plain_number_test(const Fast& f) {
    if (!f.on())
        return false;
    PyObject* dict = PyModule_GetDict(f.own(Kept::Numbers).ptr());
    if (!dict)
        throw_pending();
    PyObject* number = PyDict_GetItemWithError(dict, names::Number.ptr());
    if (!number && PyErr_Occurred())
        throw_pending();
    return number && number == f.own(Kept::Number).ptr();
}

// The sanitised result of an options callback, called as validation calls callbacks.
nb::object validation_options(Call& c, nb::handle self, nb::handle params) {
    nb::object callback = getattr(self, names::dynamic_options);
    nb::object one = checked(PyLong_FromLong(1));
    nb::object result = call_kw(
        callback, {},
        {{names::kw_params, params}, {names::entity_id, one}, {names::entity_name, names::entity}});
    if (!PyList_CheckExact(result.ptr()))
        raise(PyExc_TypeError, "Options callback of field '" + text(getattr(self, names::ui_name)) +
                                   "' did not return a list");
    return call_method(self, names::sanitize, {result, getattr(self, names::ui_name)});
}

// Validation of a stored value. Callback options are written for the whole parameter set, so
// a row of a dynamic array (`row`) gets only the value test.
void select_validation(Call& c, nb::handle self, nb::handle value, nb::handle params, bool row,
                       bool multiple) {
    const Fast f(c);
    const Options read(f);
    if (multiple && !PyList_Check(value.ptr()))
        raise(PyExc_ValueError, "Multiple select value " + text(value) + " is not a list but " +
                                    text(type_of(value)));
    const bool has_callback = !getattr(self, names::dynamic_options).is_none();
    nb::object options;
    // The values of an exact list after its first are looked up by hash while no code runs.
    FirstOptions index;
    size_t searched = 0;
    const bool indexed = multiple && PyList_CheckExact(value.ptr());
    auto check = [&](nb::handle item) {
        PyObject* o = item.ptr();
        if (!PyUnicode_Check(o) && !is_number(c, item))
            raise(PyExc_ValueError, "OptionField value " + text(item) + " is not a string but " +
                                        text(type_of(item)));
        if (has_callback && row)
            return;
        if (!options.is_valid())
            options =
                has_callback ? validation_options(c, self, params) : getattr(self, names::options);
        const bool plain = plain_value(o) && (PyUnicode_CheckExact(o) || plain_number_test(f));
        if (!plain)
            index.drop();
        if (indexed && plain && searched++ > 0) {
            if (!find_indexed(read, index, item, params, options))
                index.drop();
        } else if (!find_option(read, item, params, options)) {
            index.drop();
        }
    };
    if (!multiple) {
        check(value);
        return;
    }
    if (has_callback && !row)
        options = validation_options(c, self, params);
    nb::object it = iterate(value);
    while (nb::object item = next_item(it))
        check(item);
}

} // namespace

nb::object option_element_init(Call& c) {
    auto [self, value, label, visible] = c.args<4>();
    init_option(self, value, label, visible);
    return nb::none();
}

nb::object option_element_label(Call& c) {
    return getattr(c.self(), names::_label);
}

nb::object option_element_value(Call& c) {
    return getattr(c.self(), names::_value);
}

nb::object option_element_is_visible(Call& c) {
    auto [self, params] = c.args<2>();
    return placeholder_visibility(c, getattr(self, names::visible), params);
}

nb::object option_element_serialize(Call& c) {
    auto [self, params] = c.args<2>();
    nb::dict out;
    set_item(out, names::label, getattr(self, names::_label));
    set_item(out, names::k_value, getattr(self, names::_value));
    set_item(out, names::kw_visible, call_method(self, names::is_visible, {params}));
    return std::move(out);
}

nb::object select_init(Call& c) {
    auto [self, ui_name, name, prefix, suffix, options, default_, flex, visible, multiple,
          description] = c.args<11>();
    call_kw(getattr(c.global(names::Field), names::dunder_init), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::k_prefix, prefix},
             {names::k_suffix, suffix},
             {names::k_default, default_},
             {names::k_flex, flex},
             {names::kw_visible, visible},
             {names::kw_description, description}});
    setattr(self, names::multiple, multiple);
    setattr(self, names::options, nb::list());
    if (PyList_Check(options.ptr())) {
        setattr(self, names::dynamic_options, nb::none());
        setattr(self, names::options, call_method(self, names::sanitize, {options, ui_name}));
    } else if (PyCallable_Check(options.ptr())) {
        check_signature(c, options, ui_name);
        setattr(self, names::dynamic_options, options);
    } else {
        raise(PyExc_TypeError, "Use explicit option list or function");
    }
    return nb::none();
}

namespace {
// The concrete classes' arguments, as the select base takes them.
struct SelectArgs {
    nb::handle self, ui_name, options, name, prefix, suffix, default_, visible, flex, description;
};

nb::object concrete_select_init(Call& c, const SelectArgs& a, bool multiple) {
    auto [self, ui_name, options, name, prefix, suffix, default_, visible, flex, description] = a;
    call_kw(getattr(c.global(names::SelectField), names::dunder_init), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::k_prefix, prefix},
             {names::k_suffix, suffix},
             {names::k_options, options},
             {names::k_default, default_},
             {names::k_flex, flex},
             {names::kw_visible, visible},
             {names::kw_multiple, multiple ? Py_True : Py_False},
             {names::kw_description, description}});
    return nb::none();
}
} // namespace

nb::object option_field_init(Call& c) {
    auto [self, ui_name, options, name, prefix, suffix, default_, visible, flex, description,
          variant, autoselect] = c.args<12>();
    concrete_select_init(
        c, {self, ui_name, options, name, prefix, suffix, default_, visible, flex, description},
        false);
    const bool known = PyUnicode_Check(variant.ptr()) &&
                       (PyUnicode_CompareWithASCIIString(variant.ptr(), "standard") == 0 ||
                        PyUnicode_CompareWithASCIIString(variant.ptr(), "radio") == 0 ||
                        PyUnicode_CompareWithASCIIString(variant.ptr(), "radio-inline") == 0);
    if (!known)
        raise(PyExc_ValueError, "OptionField '" + text(variant) + "' is not a valid variant.");
    setattr(self, names::variant, variant);
    setattr(self, names::autoselect, autoselect);
    return nb::none();
}

nb::object multi_select_init(Call& c) {
    auto [self, ui_name, options, name, prefix, suffix, default_, visible, flex, description] =
        c.args<10>();
    nb::object value = truth(default_) ? nb::borrow(default_) : nb::object(nb::list());
    return concrete_select_init(
        c, {self, ui_name, options, name, prefix, suffix, value, visible, flex, description}, true);
}

nb::object autocomplete_init(Call& c) {
    auto [self, ui_name, options, name, prefix, suffix, default_, visible, flex, description] =
        c.args<10>();
    return concrete_select_init(
        c, {self, ui_name, options, name, prefix, suffix, default_, visible, flex, description},
        false);
}

nb::object select_sanitize(Call& c) {
    auto [options, field_name] = c.args<2>();
    return sanitize(c, options, field_name);
}

namespace {

// _handle_options_constraint: the visible options as written; `exception` receives the report
// of a failed options callback, `violated` whether the stored value is not among them. `source`
// gives (callback, static options) and runs inside the guard; `sanitized` sanitises.
template <typename Source, typename Sanitize>
nb::object options_of(const Fast& f, nb::handle self, Source source, Sanitize sanitized,
                      nb::handle params, nb::handle array_name, nb::handle entity_id,
                      nb::handle entity_name, nb::handle param_path, nb::object& exception,
                      bool& violated) {
    Call& c = f.c;
    nb::object options = nb::list();
    exception = nb::none();
    try {
        auto [callback, static_options] = source();
        if (!callback.is_none()) {
            nb::object result = call_callback(c, callback, params, entity_id, entity_name);
            if (!result.is_none() && !PyList_CheckExact(result.ptr()))
                raise(PyExc_TypeError, "Options callback of field '" +
                                           text(getattr(self, names::ui_name)) +
                                           "' did not return a list");
            options = std::move(result);
        } else {
            options = std::move(static_options);
        }
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_Exception))
            throw;
        exception = failure_report(c, names::k_options, e);
        options = nb::list();
    }
    const Options read(f);
    nb::object all = sanitized(options);
    std::vector<nb::object> shown, values;
    for_each_item(all, [&](nb::object option) {
        PyObject* a[3];
        if (read.held(option.ptr(), a)) {
            if (PyBool_Check(a[2])) {
                // A constant visibility runs no code, so the value read stands.
                if (a[2] == Py_True) {
                    values.push_back(nb::borrow(a[0]));
                    shown.push_back(std::move(option));
                }
                return;
            }
            nb::object operand = nb::borrow(a[2]);
            nb::object seen =
                valid_visible(f, operand, params, placeholder_id(), placeholder_name());
            if (!truth(seen))
                return;
        } else if (!truth(read.visible(option, params))) {
            return;
        }
        values.push_back(read.value(option));
        shown.push_back(std::move(option));
    });
    violated = false;
    if (array_name.is_none()) {
        nb::object stored = find_key(f, params, param_path);
        const bool empty_list =
            stored.is_valid() && PyList_Check(stored.ptr()) && PyList_GET_SIZE(stored.ptr()) == 0;
        if (stored.is_valid() && !stored.is_none() && !empty_list) {
            if (shown.empty()) {
                violated = true;
            } else if (PyList_Check(stored.ptr())) {
                ValueIndex index;
                index.reserve(values.size());
                for (const nb::object& v : values)
                    index.add(v);
                nb::object items = iterate(stored);
                while (nb::object item = next_item(items))
                    if (!index.contains(item))
                        violated = true;
            } else {
                // One value: a scan by hash, as the index would compare it.
                const Py_hash_t h = ValueIndex::hash(stored);
                violated = true;
                for (const nb::object& v : values)
                    if (ValueIndex::hash(v) == h && same_value(stored, v)) {
                        violated = false;
                        break;
                    }
            }
        }
    }
    const DictShape shape{&names::label, &names::k_value, &names::kw_visible};
    ListBuilder written(static_cast<Py_ssize_t>(shown.size()));
    for (const nb::object& option : shown)
        written.push(read.serialize(option, params, shape));
    return written.finish();
}

} // namespace

nb::object select_handle_options(Call& c) {
    auto [self, params, array_name, entity_id, entity_name, param_path] = c.args<6>();
    nb::object exception;
    bool violated = false;
    nb::object written = options_of(
        Fast(c), self,
        [&] {
            nb::object callback = getattr(self, names::dynamic_options);
            nb::object options = callback.is_none() ? getattr(self, names::options) : nb::none();
            return std::pair{callback, options};
        },
        [&](nb::handle options) {
            return call_method(self, names::sanitize, {options, getattr(self, names::ui_name)});
        },
        params, array_name, entity_id, entity_name, param_path, exception, violated);
    nb::object out = checked(PyTuple_New(3));
    PyTuple_SET_ITEM(out.ptr(), 0, written.release().ptr());
    PyTuple_SET_ITEM(out.ptr(), 1, exception.release().ptr());
    PyTuple_SET_ITEM(out.ptr(), 2, Py_NewRef(violated ? Py_True : Py_False));
    return out;
}

nb::object select_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = entry_head(self, name);
    set_item(entry, names::k_prefix, getattr(self, names::prefix));
    set_item(entry, names::k_suffix, getattr(self, names::suffix));
    set_item(entry, names::k_options, nb::list());
    set_item(entry, names::k_default, getattr(self, names::default_));
    set_item(entry, names::kw_multiple, getattr(self, names::multiple));
    set_item(entry, names::k_flex, getattr(self, names::flex));
    entry_tail(entry);
    return std::move(entry);
}

nb::object option_field_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::object entry =
        call(getattr(c.global(names::SelectField), names::generate_entity_type), {self, name});
    set_item(entry, names::kw_variant, getattr(self, names::variant));
    set_item(entry, names::k_autoselect, getattr(self, names::autoselect));
    return entry;
}

nb::object select_generate(Call& c) {
    auto [self, name, params, entity_id, entity_name, array_name] = c.args<6>();
    nb::object definition = call_method(self, names::generate_entity_type, {name});
    nb::list reports;
    nb::object triple[3];
    unpack(call_method_kw(self, names::handle_options, {params},
                          {{names::kw_dynamic_array_name, array_name},
                           {names::entity_id, entity_id},
                           {names::entity_name, entity_name},
                           {names::kw_param_path, get_item(definition, names::kw_name)}}),
           triple, 3);
    if (truth(triple[1]))
        reports.append(triple[1]);
    nb::object pair[2];
    unpack(call_method_kw(c.global(names::Field), names::handle_visible,
                          {getattr(self, names::visible), params, array_name},
                          {{names::entity_id, entity_id}, {names::entity_name, entity_name}}),
           pair, 2);
    if (truth(pair[1]))
        reports.append(pair[1]);
    set_item(definition, names::k_options, triple[0]);
    set_item(definition, names::kw_visible, pair[0]);
    set_item(definition, names::callback_exceptions, reports);
    nb::list summaries, violations;
    if (array_name.is_none()) {
        nb::object label = getattr(self, names::ui_name);
        add_report_summaries(summaries, label, name, reports);
        if (truth(triple[2]))
            violations.append(violation_summary(label, name));
    }
    return evaluation_result(definition, summaries, violations);
}

nb::object select_validation_body(Call& c) {
    auto [self, value, params] = c.args<3>();
    select_validation(c, self, value, params, RowCellScope::holds(params), false);
    return nb::none();
}

nb::object multi_select_validation(Call& c) {
    auto [self, value, params] = c.args<3>();
    select_validation(c, self, value, params, RowCellScope::holds(params), true);
    return nb::none();
}

bool validate_select_row(Call& c, nb::handle self, nb::handle value, nb::handle row) {
    nb::object method = getattr(type_of(self), names::specific_validation);
    const bool single = runs(method, select_validation_body);
    if (!single && !runs(method, multi_select_validation))
        return false;
    select_validation(c, self, value, row, true, !single);
    return true;
}

// ---- The fast paths for the module's own option fields -----------------------------------

namespace {

enum Attr {
    UiName,
    OwnName,
    Description,
    Prefix,
    Suffix,
    Default,
    Flex,
    Visible,
    Multiple,
    StaticOptions,
    Dynamic,
    Variant,
    Autoselect,
    AttrCount
};

bool option_attrs(const Fast& f, nb::handle self, nb::object* a) {
    return read_attrs(self,
                      {&names::ui_name, &names::_name, &names::_description, &names::prefix,
                       &names::suffix, &names::default_, &names::flex, &names::visible,
                       &names::multiple, &names::options, &names::dynamic_options, &names::variant,
                       &names::autoselect},
                      a, f.caches.option_field);
}

void put(nb::handle dict, nb::handle key, nb::handle value) {
    checked_status(PyDict_SetItem(dict.ptr(), key.ptr(), value.ptr()));
}

nb::object build_entry(const Fast& f, nb::handle self, const nb::object* a, nb::handle name) {
    const bool use_own =
        PyUnicode_Check(a[OwnName].ptr()) && PyUnicode_GET_LENGTH(a[OwnName].ptr()) > 0;
    nb::object options = checked(PyList_New(0)), reports = checked(PyList_New(0));
    return shaped(f, Kept::OptionEntry,
                  {&names::kw_name, &names::kw_description, &names::parametrization_path,
                   &names::type, &names::kw_ui_name, &names::k_prefix, &names::k_suffix,
                   &names::k_options, &names::k_default, &names::kw_multiple, &names::k_flex,
                   &names::kw_visible, &names::callback_exceptions, &names::kw_variant,
                   &names::k_autoselect},
                  {use_own ? nb::handle(a[OwnName]) : name, a[Description], name,
                   Fast::type_text(self), a[UiName], a[Prefix], a[Suffix], options, a[Default],
                   a[Multiple], a[Flex], Py_None, reports, a[Variant], a[Autoselect]});
}

} // namespace

nb::object option_entry_fast(const Fast& f, nb::handle self, nb::handle name) {
    nb::object a[AttrCount];
    if (!f.unchanged(Kept::SelectField) || !option_attrs(f, self, a))
        return {};
    return build_entry(f, self, a, name);
}

bool option_check_fast(const Fast& f, nb::handle self) {
    nb::object a[AttrCount];
    return f.unchanged(Kept::SelectField) && option_attrs(f, self, a);
}

nb::object option_generate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle entity_id, nb::handle entity_name) {
    nb::object a[AttrCount];
    if (!f.unchanged(Kept::SelectField) || !option_attrs(f, self, a))
        return {};
    nb::object entry = build_entry(f, self, a, name);
    nb::list reports;
    nb::object exception;
    bool violated = false;
    nb::object options = options_of(
        f, self, [&] { return std::pair{a[Dynamic], a[StaticOptions]}; },
        [&](nb::handle given) { return sanitize(f.c, given, a[UiName]); }, params, nb::none(),
        entity_id, entity_name, PyDict_GetItemWithError(entry.ptr(), names::kw_name.ptr()),
        exception, violated);
    if (truth(exception))
        reports.append(exception);
    nb::object report = nb::none();
    nb::object visible = handle_visible(f, f.field_class(), a[Visible], params, nb::none(),
                                        entity_id, entity_name, report);
    if (truth(report))
        reports.append(report);
    put(entry, names::k_options, options);
    put(entry, names::kw_visible, visible);
    put(entry, names::callback_exceptions, reports);
    nb::list summaries, violations;
    if (PyList_GET_SIZE(reports.ptr()) > 0)
        add_report_summaries(summaries, a[UiName], name, reports);
    if (violated)
        violations.append(violation_summary(a[UiName], name));
    return evaluation_result(f.c, entry, summaries, violations);
}

nb::object option_validate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle valid) {
    nb::object a[AttrCount];
    if (!f.unchanged(Kept::SelectField) || !option_attrs(f, self, a))
        return {};
    nb::object path;
    nb::object value = visible_value(f, self, a[OwnName], a[Visible], name, params, path);
    if (!value.is_valid())
        return nb::borrow(valid);
    select_validation(f.c, self, value, params, false, false);
    add_key(f, valid, path, value);
    return nb::borrow(valid);
}

} // namespace tarnel::parametrization
