// Bodies of the select fields and their options: sanitising, evaluation of the visible options
// and the violation test, and validation of stored values.
#include "parametrization.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace tarnel::parametrization {

namespace {

namespace oattrs {
inline Name value{"_value"}, label{"_label"}, visible{"_visible"}, multiple{"_multiple"},
    options{"_options"}, dynamic_options{"_dynamic_options"}, ui_name{"_ui_name"},
    variant{"_variant"}, autoselect{"_autoselect_single_option"}, default_{"_default"},
    flex{"_flex"}, prefix{"_prefix"}, suffix{"_suffix"}, is_visible{"_is_visible"},
    serialize{"_serialize"}, sanitize{"_sanitize_and_check_options"},
    handle_options{"_handle_options_constraint"}, handle_visible{"_handle_visible_constraint"},
    valid_visible{"_get_valid_visible_evaluation"}, option_element{"OptionListElement"},
    select_field{"_SelectField"}, numbers{"numbers"}, Number{"Number"}, warn{"warn"},
    specific_validation{"_specific_validation"};
inline Name kw_ui_name{"ui_name"}, kw_name{"name"}, kw_prefix{"prefix"}, kw_suffix{"suffix"},
    kw_default{"default"}, kw_flex{"flex"}, kw_visible{"visible"}, kw_options{"options"},
    kw_multiple{"multiple"}, kw_params{"params"}, kw_param_path{"param_path"},
    kw_dynamic_array_name{"dynamic_array_name"};
inline Name k_label{"label"}, k_value{"value"}, k_visible{"visible"}, k_prefix{"prefix"},
    k_suffix{"suffix"}, k_options{"options"}, k_default{"default"}, k_multiple{"multiple"},
    k_flex{"flex"}, k_variant{"variant"}, k_autoselect{"autoselect_single_option"},
    origin_options{"options"}, entity{"entity"};
} // namespace oattrs

std::string text(nb::handle obj) {
    return to_string(obj);
}

// Equality of option values: Python ==, with no identity shortcut, so NaN stays distinct.
bool same_value(nb::handle a, nb::handle b) {
    return truth(rich_compare(a, b, Py_EQ));
}

bool is_number(Call& c, nb::handle obj) {
    return is_instance(obj, getattr(c.global(oattrs::numbers), oattrs::Number));
}

void warn_text(Call& c, const std::string& message) {
    call_method(c.global(names::warnings), oattrs::warn, {make_str(message)});
}

nb::object placeholder_visibility(Call& c, nb::handle operand, nb::handle params) {
    nb::object one = checked(PyLong_FromLong(1));
    return call_method_kw(c.global(names::Field), oattrs::valid_visible, {operand, params},
                          {{attrs::kw_entity_id, one}, {attrs::kw_entity_name, oattrs::entity}});
}

// Option values by hash, so that duplicate detection and membership cost O(n).
class ValueIndex {
  public:
    void add(nb::handle value) {
        values_.push_back(nb::borrow(value));
        by_hash_[hash(value)].push_back(values_.size() - 1);
    }
    bool contains(nb::handle value) const {
        auto it = by_hash_.find(hash(value));
        if (it == by_hash_.end())
            return false;
        for (size_t i : it->second)
            if (same_value(value, values_[i]))
                return true;
        return false;
    }

  private:
    static Py_hash_t hash(nb::handle value) {
        const Py_hash_t h = PyObject_Hash(value.ptr());
        if (h == -1 && PyErr_Occurred())
            throw_pending();
        return h;
    }
    std::vector<nb::object> values_;
    std::unordered_map<Py_hash_t, std::vector<size_t>> by_hash_;
};

nb::object sanitize(Call& c, nb::handle options, nb::handle field_name) {
    nb::object element_cls = c.global(oattrs::option_element);
    nb::list kept;
    ValueIndex seen;
    nb::object kinds = checked(PySet_New(nullptr));
    nb::object float_type = nb::borrow(reinterpret_cast<PyObject*>(&PyFloat_Type));
    nb::object it = iterate(options);
    while (nb::object item = next_item(it)) {
        nb::object option =
            is_instance(item, element_cls) ? std::move(item) : call(element_cls, {item});
        nb::object value = getattr(option, oattrs::value);
        if (seen.contains(value)) {
            warn_text(c, "There is a duplicate option in selection field " + text(field_name) +
                             ": " + text(value) + ", only the first option is used.");
            continue;
        }
        seen.add(value);
        checked_status(
            PySet_Add(kinds.ptr(), is_number(c, value) ? float_type.ptr() : type_of(value).ptr()));
        kept.append(option);
    }
    if (PySet_GET_SIZE(kinds.ptr()) > 1)
        warn_text(c, "Mixed types are used in selection field " + text(field_name) + ": " +
                         text(kinds));
    return std::move(kept);
}

// The search of one value among the options.
void find_option(nb::handle value, nb::handle params, nb::handle options) {
    nb::object it = iterate(options);
    while (nb::object option = next_item(it)) {
        if (!same_value(getattr(option, oattrs::value), value))
            continue;
        if (truth(call_method(option, oattrs::is_visible, {params})))
            return;
        raise(PyExc_ValueError, "OptionField value " + text(value) + " is not a visible option");
    }
    raise(PyExc_ValueError, "OptionField value " + text(value) + " is not a valid option");
}

// The sanitised result of an options callback, called as validation calls callbacks.
nb::object validation_options(Call& c, nb::handle self, nb::handle params) {
    nb::object callback = getattr(self, oattrs::dynamic_options);
    nb::object one = checked(PyLong_FromLong(1));
    nb::object result = call_kw(callback, {},
                                {{oattrs::kw_params, params},
                                 {attrs::kw_entity_id, one},
                                 {attrs::kw_entity_name, oattrs::entity}});
    if (!PyList_CheckExact(result.ptr()))
        raise(PyExc_TypeError, "Options callback of field '" +
                                   text(getattr(self, oattrs::ui_name)) +
                                   "' did not return a list");
    return call_method(self, oattrs::sanitize, {result, getattr(self, oattrs::ui_name)});
}

// Validation of a stored value. Callback options are written for the whole parameter set, so
// a row of a dynamic array (`row`) gets only the value test.
void select_validation(Call& c, nb::handle self, nb::handle value, nb::handle params, bool row,
                       bool multiple) {
    if (multiple && !PyList_Check(value.ptr()))
        raise(PyExc_ValueError, "Multiple select value " + text(value) + " is not a list but " +
                                    text(type_of(value)));
    const bool has_callback = !getattr(self, oattrs::dynamic_options).is_none();
    nb::object options;
    auto check = [&](nb::handle item) {
        if (!PyUnicode_Check(item.ptr()) && !is_number(c, item))
            raise(PyExc_ValueError, "OptionField value " + text(item) + " is not a string but " +
                                        text(type_of(item)));
        if (has_callback && row)
            return;
        if (!options.is_valid())
            options =
                has_callback ? validation_options(c, self, params) : getattr(self, oattrs::options);
        find_option(item, params, options);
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
    if (PyUnicode_Check(value.ptr()) ? PyUnicode_GET_LENGTH(value.ptr()) == 0
                                     : eq(value, make_str("")))
        raise(PyExc_ValueError, "Empty string is not allowed as value.");
    if (!PyLong_CheckExact(value.ptr()) && !PyFloat_CheckExact(value.ptr()) &&
        !PyUnicode_CheckExact(value.ptr()))
        raise(PyExc_TypeError, "You are using an OptionListElement value which is not one of "
                               "types 'int' | 'float' | 'str'.");
    setattr(self, oattrs::value, value);
    setattr(self, oattrs::label,
            label.is_none() ? checked(PyObject_Str(value.ptr())) : nb::borrow(label));
    setattr(self, oattrs::visible, visible);
    return nb::none();
}

nb::object option_element_label(Call& c) {
    return getattr(c.self(), oattrs::label);
}

nb::object option_element_value(Call& c) {
    return getattr(c.self(), oattrs::value);
}

nb::object option_element_is_visible(Call& c) {
    auto [self, params] = c.args<2>();
    return placeholder_visibility(c, getattr(self, oattrs::visible), params);
}

nb::object option_element_serialize(Call& c) {
    auto [self, params] = c.args<2>();
    nb::dict out;
    set_item(out, oattrs::k_label, getattr(self, oattrs::label));
    set_item(out, oattrs::k_value, getattr(self, oattrs::value));
    set_item(out, oattrs::k_visible, call_method(self, oattrs::is_visible, {params}));
    return std::move(out);
}

nb::object select_init(Call& c) {
    auto [self, ui_name, name, prefix, suffix, options, default_, flex, visible, multiple,
          description] = c.args<11>();
    call_kw(getattr(c.global(names::Field), attrs::dunder_init), {self},
            {{oattrs::kw_ui_name, ui_name},
             {oattrs::kw_name, name},
             {oattrs::kw_prefix, prefix},
             {oattrs::kw_suffix, suffix},
             {oattrs::kw_default, default_},
             {oattrs::kw_flex, flex},
             {oattrs::kw_visible, visible},
             {attrs::kw_description, description}});
    setattr(self, oattrs::multiple, multiple);
    setattr(self, oattrs::options, nb::list());
    if (PyList_Check(options.ptr())) {
        setattr(self, oattrs::dynamic_options, nb::none());
        setattr(self, oattrs::options, call_method(self, oattrs::sanitize, {options, ui_name}));
    } else if (PyCallable_Check(options.ptr())) {
        check_signature(c, options, ui_name);
        setattr(self, oattrs::dynamic_options, options);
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
    call_kw(getattr(c.global(oattrs::select_field), attrs::dunder_init), {self},
            {{oattrs::kw_ui_name, ui_name},
             {oattrs::kw_name, name},
             {oattrs::kw_prefix, prefix},
             {oattrs::kw_suffix, suffix},
             {oattrs::kw_options, options},
             {oattrs::kw_default, default_},
             {oattrs::kw_flex, flex},
             {oattrs::kw_visible, visible},
             {oattrs::kw_multiple, multiple ? Py_True : Py_False},
             {attrs::kw_description, description}});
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
    setattr(self, oattrs::variant, variant);
    setattr(self, oattrs::autoselect, autoselect);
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

nb::object select_handle_options(Call& c) {
    auto [self, params, array_name, entity_id, entity_name, param_path] = c.args<6>();
    nb::object options = nb::list(), exception = nb::none();
    try {
        nb::object callback = getattr(self, oattrs::dynamic_options);
        if (!callback.is_none()) {
            nb::object result = call_kw(callback, {},
                                        {{oattrs::kw_params, params},
                                         {attrs::kw_entity_id, entity_id},
                                         {attrs::kw_entity_name, entity_name}});
            if (!result.is_none() && !PyList_CheckExact(result.ptr()))
                raise(PyExc_TypeError, "Options callback of field '" +
                                           text(getattr(self, oattrs::ui_name)) +
                                           "' did not return a list");
            options = std::move(result);
        } else {
            options = getattr(self, oattrs::options);
        }
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_Exception))
            throw;
        exception = failure_report(c, oattrs::origin_options, e);
        options = nb::list();
    }
    nb::object sanitized =
        call_method(self, oattrs::sanitize, {options, getattr(self, oattrs::ui_name)});
    nb::list visible_options;
    ValueIndex visible_values;
    nb::object it = iterate(sanitized);
    while (nb::object option = next_item(it)) {
        if (truth(call_method(option, oattrs::is_visible, {params}))) {
            visible_options.append(option);
            visible_values.add(getattr(option, oattrs::value));
        }
    }
    bool violated = false;
    if (array_name.is_none()) {
        nb::object stored;
        try {
            stored = read_key(c, params, param_path);
        } catch (nb::python_error& e) {
            if (!e.matches(c.global(names::param_not_found)))
                throw;
        }
        const bool empty_list =
            stored.is_valid() && PyList_Check(stored.ptr()) && PyList_GET_SIZE(stored.ptr()) == 0;
        if (stored.is_valid() && !stored.is_none() && !empty_list) {
            if (PyList_GET_SIZE(visible_options.ptr()) == 0) {
                violated = true;
            } else if (PyList_Check(stored.ptr())) {
                nb::object items = iterate(stored);
                while (nb::object item = next_item(items))
                    if (!visible_values.contains(item))
                        violated = true;
            } else {
                violated = !visible_values.contains(stored);
            }
        }
    }
    nb::list written;
    for (nb::handle option : visible_options)
        written.append(call_method(option, oattrs::serialize, {params}));
    nb::object out = checked(PyTuple_New(3));
    PyTuple_SET_ITEM(out.ptr(), 0, written.release().ptr());
    PyTuple_SET_ITEM(out.ptr(), 1, exception.release().ptr());
    PyTuple_SET_ITEM(out.ptr(), 2, Py_NewRef(violated ? Py_True : Py_False));
    return out;
}

nb::object select_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = entry_head(self, name);
    set_item(entry, oattrs::k_prefix, getattr(self, oattrs::prefix));
    set_item(entry, oattrs::k_suffix, getattr(self, oattrs::suffix));
    set_item(entry, oattrs::k_options, nb::list());
    set_item(entry, oattrs::k_default, getattr(self, oattrs::default_));
    set_item(entry, oattrs::k_multiple, getattr(self, oattrs::multiple));
    set_item(entry, oattrs::k_flex, getattr(self, oattrs::flex));
    entry_tail(entry);
    return std::move(entry);
}

nb::object option_field_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::object entry =
        call(getattr(c.global(oattrs::select_field), attrs::generate_entity_type), {self, name});
    set_item(entry, oattrs::k_variant, getattr(self, oattrs::variant));
    set_item(entry, oattrs::k_autoselect, getattr(self, oattrs::autoselect));
    return entry;
}

nb::object select_generate(Call& c) {
    auto [self, name, params, entity_id, entity_name, array_name] = c.args<6>();
    nb::object definition = call_method(self, attrs::generate_entity_type, {name});
    nb::list reports;
    nb::object triple[3];
    unpack(call_method_kw(self, oattrs::handle_options, {params},
                          {{oattrs::kw_dynamic_array_name, array_name},
                           {attrs::kw_entity_id, entity_id},
                           {attrs::kw_entity_name, entity_name},
                           {oattrs::kw_param_path, get_item(definition, keys::name)}}),
           triple, 3);
    if (truth(triple[1]))
        reports.append(triple[1]);
    nb::object pair[2];
    unpack(call_method_kw(c.global(names::Field), oattrs::handle_visible,
                          {getattr(self, oattrs::visible), params, array_name},
                          {{attrs::kw_entity_id, entity_id}, {attrs::kw_entity_name, entity_name}}),
           pair, 2);
    if (truth(pair[1]))
        reports.append(pair[1]);
    set_item(definition, oattrs::k_options, triple[0]);
    set_item(definition, oattrs::k_visible, pair[0]);
    set_item(definition, keys::callback_exceptions, reports);
    nb::list summaries, violations;
    if (array_name.is_none()) {
        nb::object label = getattr(self, oattrs::ui_name);
        add_report_summaries(summaries, label, name, reports);
        if (truth(triple[2]))
            violations.append(violation_summary(label, name));
    }
    return evaluation_result(definition, summaries, violations);
}

nb::object select_validation_body(Call& c) {
    auto [self, value, params] = c.args<3>();
    select_validation(c, self, value, params, false, false);
    return nb::none();
}

nb::object multi_select_validation(Call& c) {
    auto [self, value, params] = c.args<3>();
    select_validation(c, self, value, params, false, true);
    return nb::none();
}

bool validate_select_row(Call& c, nb::handle self, nb::handle value, nb::handle row) {
    nb::object method = getattr(type_of(self), oattrs::specific_validation);
    const bool single = runs(method, select_validation_body);
    if (!single && !runs(method, multi_select_validation))
        return false;
    select_validation(c, self, value, row, true, !single);
    return true;
}

} // namespace tarnel::parametrization
