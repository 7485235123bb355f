// Bodies of the table: its columns' checks, its definition entry and its evaluation column by
// column.
#include "parametrization.h"

#include <string>

namespace tarnel::parametrization {

namespace {

// getattr(obj, name, fallback)
nb::object attr_or(nb::handle obj, Name& name, nb::handle fallback) {
    // The fallback applies only when the attribute is absent. One that exists and holds None is
    // returned as None, which matters for the visibility test in table_validate_column.
    nb::object found = find_attr(obj, name);
    return found.is_valid() ? found : nb::borrow(fallback);
}

std::string column_path(nb::handle path, nb::handle key) {
    return to_text(path) + "." + to_text(key);
}

bool is_supported(nb::handle self, nb::handle element) {
    // Looks up the element's own class, not its bases, so a subclass of a supported field has to
    // be listed itself.
    return contains(getattr(self, names::supported), type_of(element));
}

void warn_unsupported(Call& c, nb::handle element, nb::handle key) {
    warn_user(c, "Field of type '" + to_text(type_of(element)) + "' not allowed in a table, '" +
                     to_text(key) + "' will be ignored.");
}

void warn_number_option(Call& c, nb::handle path, nb::handle key) {
    warn_user(c, "Using a number as an option value within a table is not supported. Please "
                 "fix field '" +
                     column_path(path, key) + "'.");
}

// Whether any of `items` (read through `value_of`) is a numbers.Number.
template <typename F> bool any_number(Call& c, nb::handle items, F&& value_of) {
    // The reader is a parameter because table_entry reads option objects by attribute and
    // table_generate reads evaluated options by key. The loop stops at the first hit. A bool
    // counts as a number too, since it is a subclass of int.
    nb::object number = getattr(c.global(names::numbers), names::Number);
    nb::object it = iterate(items);
    while (nb::object item = next_item(it))
        if (is_instance(value_of(item), number))
            return true;
    return false;
}

bool unequal(nb::handle value, nb::handle other) {
    return !eq(value, other);
}

} // namespace

void warn_user(Call& c, const std::string& message) {
    // No category is passed, so this is a UserWarning. Under a filter that turns warnings into
    // errors the call raises, which ends the caller's work at that point.
    call_method(c.global(names::warnings), names::warn, {str_passing(message)});
}

nb::object table_init(Call& c) {
    auto [self, ui_name, name, default_, visible, description] = c.args<6>();
    // Any falsy default, an empty list passed by the caller included, is replaced by a new list,
    // so tables without rows do not share one.
    nb::object rows = truth(default_) ? nb::borrow(default_) : nb::object(nb::list());
    // Both bases are initialised explicitly, the attribute group with self alone and then Field
    // with the keywords.
    call(getattr(c.global(names::attr_group), names::dunder_init), {self});
    call_kw(getattr(c.global(names::Field), names::dunder_init), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::k_default, rows},
             {names::kw_visible, visible},
             {names::kw_description, description}});
    return nb::none();
}

nb::object table_validate_column(Call& c) {
    auto [self, field_name] = c.args<2>();
    nb::object element = get_item(getattr(self, names::attrs), field_name);
    const std::string key = to_text(field_name);
    nb::object default_ = attr_or(element, names::default_, Py_None);
    // The comparison is by equality, so 0 passes as equal to False. False itself must pass
    // silently because boolean_init stores it when no default was given.
    if (unequal(default_, Py_None) && unequal(default_, Py_False) &&
        unequal(default_, names::empty))
        warn_user(c, "Setting default values of a field within a table is not supported. Default "
                     "of table field '" +
                         key + "' will be ignored.");
    // A field class without this attribute counts as unset. The same holds for the two boundaries
    // below, where a boundary of 0 still warns because only None means unset.
    if (!attr_or(element, names::flex, Py_None).is_none())
        warn_user(c, "Setting a flex value of a field within a table is not supported. Flex of "
                     "table field '" +
                         key + "' will be ignored.");
    if (!attr_or(element, names::min, Py_None).is_none())
        warn_user(c, "Setting a minimum value of a field within a table is not supported. Min. "
                     "boundary of table field '" +
                         key + "' will be ignored.");
    if (!attr_or(element, names::max, Py_None).is_none())
        warn_user(c, "Setting a maximum value of a field within a table is not supported. Max. "
                     "boundary of table field '" +
                         key + "' will be ignored.");
    // Tests identity with True, so a callback, False, None and even 1 lead to the warning.
    if (attr_or(element, names::visible, Py_True).ptr() != Py_True)
        warn_user(c, "Setting visibility of a field within a table is not supported. Visibility "
                     "of table field '" +
                         key + "' will be ignored.");
    if (is_instance(element, c.global(names::SelectField))) {
        // Warns once for each option that sets its visibility. The message names the field and not
        // the option, so the same text can be issued several times.
        nb::object it = iterate(getattr(element, names::options));
        while (nb::object option = next_item(it))
            if (attr_or(option, names::visible, Py_True).ptr() != Py_True)
                warn_user(c, "Setting visibility of an OptionListElement within a table is not "
                             "supported. Visibility of table field '" +
                                 key + "' options will be ignored.");
    }
    return nb::none();
}

nb::object table_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::object option_field = c.global(names::OptionField);
    nb::list columns;
    for (auto& [key, element] : public_entries(self)) {
        // Unsupported elements are skipped before any other check, so they can cause a warning
        // here but not one of the errors below.
        if (!is_supported(self, element)) {
            warn_unsupported(c, element, key);
            continue;
        }
        nb::object own = attr_or(element, names::_name, Py_None);
        // The truth test comes first so that a missing name, read as None, is not searched for a
        // dot. An own name "a.b" raises, while "width" passes.
        if (truth(own) && contains(own, make_str(".")))
            raise(PyExc_ValueError, "Setting 'name' using dot-notation of a field within a table "
                                    "is not supported. Please fix field '" +
                                        column_path(name, key) + "'.");
        if (is_instance(element, option_field)) {
            if (truth(getattr(element, names::autoselect)))
                raise(PyExc_ValueError, "Setting 'autoselect_single_option=True' for an "
                                        "OptionField within a table is not supported. Please "
                                        "fix field '" +
                                            column_path(name, key) + "'.");
            if (any_number(c, getattr(element, names::options),
                           [](nb::handle o) { return getattr(o, names::k_value); }))
                warn_number_option(c, name, key);
        }
        // The column receives its bare key as its name, not the table's path; the joined path is
        // used only in messages. validate_column adds warnings and does not alter the entry just
        // appended.
        columns.append(call_method(element, names::generate_entity_type, {key}));
        call_method(self, names::validate_column, {key});
    }
    // Counts accepted columns, so a table holding nothing but unsupported fields gets this warning
    // after the one for each field.
    if (length(columns) == 0)
        warn_user(c, "No columns defined on table '" + to_text(name) + "'!");
    nb::dict entry = entry_head(self, name);
    set_item(entry, names::k_options, nb::list());
    set_item(entry, names::k_default, getattr(self, names::default_));
    set_item(entry, names::k_column_fields, columns);
    entry_tail(entry);
    return std::move(entry);
}

nb::object table_generate(Call& c) {
    auto [self, name, params, entity_id, entity_name, array_name] = c.args<6>();
    // Builds the static definition first, so the errors raised by table_entry stop the evaluation
    // before any column is generated. Its column list and its two placeholders are replaced
    // further down.
    nb::object definition = call_method(self, names::generate_entity_type, {name});
    nb::object label = get_item(definition, names::kw_ui_name);
    nb::object option_field = c.global(names::OptionField);
    nb::list columns, reports;
    for (auto& [key, element] : public_entries(self)) {
        if (!is_supported(self, element)) {
            warn_unsupported(c, element, key);
            continue;
        }
        nb::object result = call_method_kw(element, names::generate, {key, params},
                                           {{names::kw_dynamic_array_name, array_name},
                                            {names::entity_id, entity_id},
                                            {names::entity_name, entity_name}});
        nb::object column = get_item(result, names::parametrization);
        columns.append(column);
        // Looks at the options of the evaluated column, whereas table_entry looked at those on the
        // element.
        if (is_instance(element, option_field) &&
            any_number(c, get_item(column, names::k_options),
                       [](nb::handle o) { return get_item(o, names::k_value); }))
            warn_number_option(c, name, key);
        // A column without the key yields an empty list, so a missing report is treated as no
        // report.
        nb::object own = call_method(column, names::get, {names::callback_exceptions, nb::list()});
        add_report_summaries(reports, label, name, own);
    }
    // Visibility is worked out after the columns, so a hidden table still has all its supported
    // columns evaluated, and its own report follows theirs in the list.
    auto [visible, report] = handled_visibility(c, getattr(self, names::visible), params,
                                                array_name, entity_id, entity_name);
    if (truth(report))
        reports.append(report);
    set_item(definition, names::k_column_fields, columns);
    set_item(definition, names::kw_visible, visible);
    set_item(definition, names::callback_exceptions, reports);
    nb::list summary;
    // Within a dynamic array the summary stays empty, but the definition still carries the
    // reports.
    if (array_name.is_none())
        add_report_summaries(summary, getattr(self, names::ui_name), name, reports);
    return evaluation_result(definition, summary, nb::list());
}

} // namespace tarnel::parametrization
