// Bodies of the dynamic array: its settings, the refusal of row elements, the evaluation with
// row limits and visibility, and the validation that merges its row fields' cells row by row.
#include "fast.h"

#include <string>

namespace tarnel::parametrization {

namespace {

// Row elements refused by kind, tested in this order.
struct Refusal {
    // The name is held, not the class, so check_row_element resolves the class through c.global
    // each time it tests an element.
    Name& cls;
    const char* lead;
};

// Each text stops after an opening quote; check_row_element adds the field path and the closing
// quote. The first match raises, so an element that is an instance of two listed classes gets the
// message of the earlier entry.
const Refusal refusals[] = {
    {names::ActionButton,
     "Action buttons are not allowed in a dynamic array. Please remove field '"},
    {names::HiddenField, "A HiddenField is not allowed in a dynamic array. Please remove field '"},
    {names::OutputField, "An OutputField is not allowed in a dynamic array. Please remove field '"},
    {names::Text, "A Text is not allowed in a dynamic array. Please remove field '"},
    {names::ChildEntityManager,
     "A ChildEntityManager is not allowed in a dynamic array. Please remove field '"},
    {names::Image, "An Image is not allowed in a dynamic array. Please remove field '"},
    // Neither takes a row: a nested array or a layout group would fail in the row calls.
    {names::DynamicArray,
     "A DynamicArray is not allowed in a dynamic array. Please remove field '"},
    {names::Group, "A layout group is not allowed in a dynamic array. Please remove field '"},
};

// Joins array name and element key for messages: "rows" and "width" give "rows.width".
std::string field_path(nb::handle path, nb::handle key) {
    return to_text(path) + "." + to_text(key);
}

// Raises ValueError at the first rule the element breaks and returns silently otherwise.
// array_entry runs it before it asks the element for its entry, so a refused element's hook is not
// called.
void check_row_element(Call& c, nb::handle path, nb::handle key, nb::handle element) {
    for (const Refusal& refusal : refusals)
        if (is_instance(element, c.global(refusal.cls)))
            raise(PyExc_ValueError, refusal.lead + field_path(path, key) + "'.");
    // A missing or empty _name passes. With a name such as "a.b" the value would be addressed by
    // its own path rather than by the row's key, so it is refused.
    nb::object own = find_attr(element, names::_name);
    if (own.is_valid() && truth(own) && contains(own, names::dot))
        raise(PyExc_ValueError, "Setting 'name' using dot-notation of a field within a dynamic "
                                "array is not supported. Please fix field '" +
                                    field_path(path, key) + "'.");
}

// The method is looked up by name on self, so a subclass that overrides handle_min or handle_max
// is honoured when array_generate asks for the limits.
nb::object handle_limit(nb::handle self, Name& method, nb::handle params, nb::handle entity_id,
                        nb::handle entity_name, nb::handle param_path) {
    return call_method_kw(self, method, {params},
                          {{names::entity_id, entity_id},
                           {names::entity_name, entity_name},
                           {names::kw_param_path, param_path}});
}

// Shared body of array_handle_min and array_handle_max. It adds the origin and calls
// handle_min_max through self, so overriding that one method changes both limits.
nb::object handle_one(Call& c, Name& origin) {
    auto [self, params, entity_id, entity_name, param_path] = c.args<5>();
    return call_method_kw(self, names::handle_min_max, {params},
                          {{names::origin, origin},
                           {names::entity_id, entity_id},
                           {names::entity_name, entity_name},
                           {names::kw_param_path, param_path}});
}

// (limit, report, broken) of the tuple that a limit handler returns.
struct Limit {
    // With array_handle_min_max as the handler, value is None when no limit applies or its
    // callback failed, and report is None unless it failed.
    nb::object value, report;
    bool broken;
};

// The handler may be an override, so the third part is reduced by its Python truth and need not be
// a real bool.
Limit unpack_limit(nb::handle result) {
    nb::object parts[3];
    unpack(result, parts, 3);
    return {std::move(parts[0]), std::move(parts[1]), truth(parts[2])};
}

// Merges the cells of `more` into the rows, position by position.
void merge_rows(nb::handle rows, nb::handle more) {
    // Position i advances in step with `more`: rows [{a: 1}, {a: 2}] merged with [{b: 3}, {b: 4}]
    // become [{a: 1, b: 3}, {a: 2, b: 4}]. Rows past the end of `more` keep the cells they have.
    nb::object it = iterate(more);
    Py_ssize_t i = 0;
    while (nb::object cells = next_item(it)) {
        nb::object row = item(rows, i++);
        // Exact dicts are updated directly; another mapping, including a dict subclass with its
        // own update, goes through its method. Either way the rows are changed in place, and for
        // dicts a repeated key takes the later value.
        if (PyDict_CheckExact(row.ptr()) && PyDict_CheckExact(cells.ptr()))
            checked_status(PyDict_Update(row.ptr(), cells.ptr()));
        else
            call_method(row, names::update, {cells});
    }
}

} // namespace

// All checks run before the first setattr, so a refused argument leaves none of these settings on
// the instance, though the group initializer has already run.
nb::object array_init(Call& c) {
    auto [self, ui_name, min, max, copylast, visible, default_, description, row_label] =
        c.args<9>();
    call(getattr(c.global(names::attr_group), names::dunder_init), {self});
    const std::string label = to_text(ui_name);
    check_limit("The 'row_label' in DynamicArray '", label, row_label, 30);
    check_limit("The 'description' in DynamicArray '", label, description, 200);
    check_signature(c, visible, ui_name);
    check_signature(c, min, ui_name);
    check_signature(c, max, ui_name);
    setattr(self, names::ui_name, ui_name);
    setattr(self, names::_description, description);
    setattr(self, names::min, min);
    setattr(self, names::max, max);
    setattr(self, names::copylast, copylast);
    setattr(self, names::visible, visible);
    // A falsy default such as None or an empty list becomes a new list for this instance.
    // array_entry can then publish a list and array_generate can take its length without a None
    // test. A truthy default is stored as the same object, not copied.
    setattr(self, names::default_, truth(default_) ? nb::handle(default_) : nb::list());
    setattr(self, names::row_label, row_label);
    return nb::none();
}

// Builds the static entry, which needs no params. array_generate starts from it and replaces the
// items, options and visibility with evaluated values.
nb::object array_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::list items;
    for (auto& [key, element] : public_entries(self)) {
        check_row_element(c, name, key, element);
        items.append(call_method(element, names::generate_entity_type, {key}));
    }
    nb::dict options;
    // None means the setting was not given and leaves the key out; False is a real choice and is
    // written.
    nb::object copylast = getattr(self, names::copylast);
    if (!copylast.is_none())
        set_item(options, names::k_copylast, copylast);
    nb::dict entry;
    set_item(entry, names::kw_ui_name, getattr(self, names::ui_name));
    set_item(entry, names::kw_name, name);
    set_item(entry, names::kw_description, getattr(self, names::_description));
    set_item(entry, names::k_row_label, getattr(self, names::row_label));
    // Name and path hold the same value here. array_generate reads the name back from the entry as
    // the path under which the rows are counted.
    set_item(entry, names::parametrization_path, name);
    set_item(entry, names::type, getattr(self, names::_type));
    set_item(entry, names::k_dynamic, Py_True);
    set_item(entry, names::k_options, options);
    set_item(entry, names::k_array_items, items);
    set_item(entry, names::k_default, getattr(self, names::default_));
    entry_tail(entry);
    return std::move(entry);
}

// Evaluates the array for one set of params: static entry first, then the row elements, both
// limits and the visibility. Problems are collected in that order, so the order of these blocks is
// also the order of the reports.
nb::object array_generate(Call& c) {
    auto [self, name, params, entity_id, entity_name] = c.args<5>();
    // Called through self so that an override can shape the entry. In array_entry this is also
    // where unsuitable row elements are refused, before any of them is evaluated below.
    nb::object entry = call_method(self, names::generate_entity_type, {name});
    nb::object label = get_item(entry, names::kw_ui_name);
    nb::list problems, items;
    const Fast f(c);
    for (auto& [key, element] : public_entries(self)) {
        // fast_row_generate serves number and integer fields; for other elements it returns an
        // invalid object, which means "not handled" and not "failed". The element's own generate
        // is then called with the same data, the array name passed by keyword.
        nb::object result =
            fast_row_generate(f, element, key, params, name, entity_id, entity_name);
        if (!result.is_valid())
            result = call_method_kw(element, names::generate, {key, params},
                                    {{names::kw_dynamic_array_name, name},
                                     {names::entity_id, entity_id},
                                     {names::entity_name, entity_name}});
        // The evaluated element replaces its static item. Its callback problems are also gathered
        // under the array's label and name; an element entry without that key counts as having
        // none.
        nb::object item_entry = get_item(result, names::parametrization);
        items.append(item_entry);
        add_report_summaries(
            problems, label, name,
            call_method(item_entry, names::get, {names::callback_exceptions, nb::list()}));
    }
    // Taken from the entry and not from `name`, so if an override changes the name, the limits
    // look up the rows under the changed one.
    nb::object path = get_item(entry, names::kw_name);
    Limit lower =
        unpack_limit(handle_limit(self, names::handle_min, params, entity_id, entity_name, path));
    if (truth(lower.report))
        problems.append(lower.report);
    Limit upper =
        unpack_limit(handle_limit(self, names::handle_max, params, entity_id, entity_name, path));
    if (truth(upper.report))
        problems.append(upper.report);
    auto [visible, report] =
        handled_visibility(c, getattr(self, names::visible), params, {}, entity_id, entity_name);
    if (truth(report))
        problems.append(report);
    // A hidden array reports no violation: with a minimum of 2 and one row, it is violated when
    // visible and not when hidden. The limits are still evaluated, so their failed callbacks are
    // reported in both cases.
    const bool violated = truth(visible) && (lower.broken || upper.broken);

    // The count is made a Python int because a limit is a Python object, possibly a float, and the
    // comparisons below follow Python's rules.
    nb::object defaults = nb::int_(length(getattr(self, names::default_)));
    nb::object zero = nb::int_(0);
    // dict(entry["options"]): the entry comes from a hook a subclass may override.
    nb::object given = get_item(entry, names::k_options);
    // The limits are written into a copy, so the options object that the hook returned stays
    // unchanged, even if the hook hands out the same one on each call.
    nb::object options = PyDict_Check(given.ptr())
                             ? checked(PyDict_Copy(given.ptr()))
                             : call(nb::handle(reinterpret_cast<PyObject*>(&PyDict_Type)), {given});
    if (!lower.value.is_none()) {
        set_item(options, names::k_min, lower.value);
        // Having no defaults at all is accepted: with a minimum of 2, zero defaults give no
        // warning, one default gives the warning, and two are enough.
        if (compare(defaults, zero, Py_GT) && compare(defaults, lower.value, Py_LT))
            warn_user(c, "There are not enough default values provided for dynamic array `" +
                             to_text(label) + "`. Default values: " + to_text(defaults) +
                             ", minimum length " + to_text(lower.value) + ".");
    }
    if (!upper.value.is_none()) {
        set_item(options, names::k_max, upper.value);
        // A count equal to the maximum passes: with a maximum of 3, three defaults are silent and
        // four give the warning.
        if (compare(upper.value, defaults, Py_LT))
            warn_user(c, "There are too many default values provided for dynamic array `" +
                             to_text(label) + "`. Default values: " + to_text(defaults) +
                             ", maximum length " + to_text(upper.value) + ".");
    }
    set_item(entry, names::k_array_items, items);
    set_item(entry, names::kw_visible, visible);
    set_item(entry, names::k_options, options);
    set_item(entry, names::callback_exceptions, problems);

    // This label comes from the instance, while `label` came from the entry. If an override
    // changes the entry's label, the element problems and default warnings show the changed one,
    // but the array's own summary and violation show this one.
    nb::object own_label = getattr(self, names::ui_name);
    nb::list summary, violations;
    // The entry keeps the full list of problems, while the result carries their summaries beside
    // it for the caller to pass upwards.
    add_report_summaries(summary, own_label, name, problems);
    // One violation covers the array, even when both handlers report a broken limit.
    if (violated)
        violations.append(violation_summary(own_label, name));
    return evaluation_result(entry, summary, violations);
}

// Returns the triple (limit, report, broken). A callback that raises an ordinary exception ends up
// in the report instead of reaching the caller, so array_generate can still finish the array.
nb::object array_handle_min_max(Call& c) {
    auto [self, params, origin, entity_id, entity_name, param_path] = c.args<6>();
    const bool is_min = text_equals(origin, "min");
    if (!is_min && !text_equals(origin, "max"))
        raise(PyExc_ValueError, "'origin' should be 'min' or 'max'");
    nb::object setting = getattr(self, is_min ? names::min : names::max);
    nb::object limit = nb::none(), report = nb::none();
    try {
        limit = call_method_kw(c.global(names::Field), names::get_min_max, {setting, params},
                               {{names::entity_id, entity_id}, {names::entity_name, entity_name}});
    } catch (nb::python_error& e) {
        // KeyboardInterrupt, SystemExit and others outside Exception are passed on, since they are
        // not failures of the callback.
        if (!e.matches(PyExc_Exception))
            throw;
        // Without a limit the row count below is skipped, so a failing callback yields a report
        // but not a violation as well.
        limit = nb::none();
        report = failure_report(c, origin, e);
    }
    bool broken = false;
    if (!limit.is_none()) {
        nb::object rows;
        try {
            rows = read_key(c, params, param_path);
        } catch (nb::python_error& e) {
            // A missing parameter leaves `rows` invalid, which the test below treats as nothing to
            // count. Other errors are passed on.
            if (!e.matches(c.global(names::param_not_found)))
                throw;
        }
        // Absent or None rows break no limit, but an empty list does count: with a minimum of 1,
        // its length 0 is a violation. The bounds are inclusive, so 2 rows satisfy a minimum or a
        // maximum of 2.
        if (rows.is_valid() && !rows.is_none())
            broken = compare(nb::int_(length(rows)), limit, is_min ? Py_LT : Py_GT);
    }
    return triple(limit, report, broken);
}

nb::object array_handle_min(Call& c) {
    return handle_one(c, names::k_min);
}

nb::object array_handle_max(Call& c) {
    return handle_one(c, names::k_max);
}

// Stores the validated rows under the array's name in valid_params and returns that same object.
// The elements write no row list of their own here; their results are merged and stored once at
// the end.
nb::object array_validate(Call& c) {
    auto [self, name, params, valid_params] = c.args<4>();
    nb::object rows = nb::list();
    nb::object one = nb::int_(1);
    // No entity is passed to validation, so a visibility callback gets the id 1 and a fixed name
    // in its place.
    nb::object visible = call_method_kw(
        c.global(names::Field), names::valid_visible, {getattr(self, names::visible), params},
        {{names::entity_id, one}, {names::entity_name, names::entity}});
    // For a hidden array the parameter is not even read, so a missing or malformed value raises
    // nothing and an empty list is stored.
    if (truth(visible)) {
        nb::object value = read_key(c, params, name);
        // Subclasses of list are accepted; None and tuples are refused.
        if (!PyList_Check(value.ptr()))
            raise(PyExc_ValueError,
                  "Parameter for dynamic array " + to_text(name) + " does not contain a list");
        // With no rows there are no cells to check, so the elements are not called and `rows`
        // stays the empty list made above.
        if (PyList_GET_SIZE(value.ptr()) > 0) {
            nb::object field = c.global(names::Field);
            nb::object prefix = add(name, names::dot);
            bool first = true;
            for (auto& [key, element] : public_entries(self)) {
                // Only fields hold a cell: a line break takes no part, as in the group walk.
                if (!is_instance(element, field))
                    continue;
                // An element is validated for all rows at once, under a key such as "rows.width",
                // and returns its cells row by row.
                nb::object cells = call_method_kw(element, names::validate,
                                                  {add(prefix, key), params, valid_params},
                                                  {{names::kw_dynamic_array_name, name}});
                // The first field's result becomes the row list, and later fields add their cells
                // to it. If no element is a field, `rows` stays empty even though the parameter
                // has rows.
                if (first)
                    rows = std::move(cells);
                else
                    merge_rows(rows, cells);
                first = false;
            }
        }
    }
    call(c.global(names::add_key), {valid_params, name, rows});
    return nb::borrow(valid_params);
}

} // namespace tarnel::parametrization
