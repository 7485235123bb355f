// Bodies of the output field, the text and image display elements, the line break and the
// hidden field.
#include "fast.h"

#include <string>

namespace tarnel::parametrization {

namespace {

// The evaluation result of an element without visibility or reports.
nb::object plain_result(nb::handle entry) {
    // Both lists are created anew for each result, so adding to one result cannot change another.
    nb::dict out;
    set_item(out, names::parametrization, entry);
    set_item(out, names::callback_exceptions, nb::list());
    set_item(out, names::constraint_violations, nb::list());
    return std::move(out);
}

// Calls the initializer on Field itself with `self` passed explicitly, so an override in a
// subclass is not entered again.
void init_display_field(Call& c, nb::handle self, nb::handle ui_name, nb::handle flex,
                        nb::handle visible) {
    call_kw(getattr(c.global(names::Field), names::dunder_init), {self},
            {{names::kw_ui_name, ui_name}, {names::k_flex, flex}, {names::kw_visible, visible}});
}

// Starts the entries of text and image elements. Dictionaries keep insertion order, so keys added
// by the callers follow these four.
nb::dict display_head(nb::handle self, nb::handle name) {
    nb::dict entry;
    set_item(entry, names::type, getattr(self, names::_type));
    set_item(entry, names::k_flex, getattr(self, names::flex));
    set_item(entry, names::kw_visible, nb::none());
    set_item(entry, names::parametrization_path, name);
    return entry;
}

// The value source of an output field: its value, or a report when a callback failed.
nb::object output_value(Call& c, nb::handle source, nb::handle params, nb::handle entity_id,
                        nb::handle entity_name, nb::list& reports, bool& write) {
    write = true;
    if (source.is_none())
        return nb::none();
    // These classes are tested before the callable check, so an instance that is also callable is
    // evaluated with the parameters rather than called.
    if (is_instance(source, c.global(names::BoolOperator)) ||
        is_instance(source, c.global(names::Lookup)) ||
        is_instance(source, c.global(names::FunctionLookup))) {
        try {
            return call_method(source, names::evaluate, {params});
        } catch (nb::python_error& e) {
            if (!e.matches(c.global(names::param_not_found)))
                throw;
            // A parameter that is not found yields None without a report; other errors from the
            // evaluation pass through.
            return nb::none();
        }
    }
    if (PyCallable_Check(source.ptr())) {
        try {
            return call_kw(source, {},
                           {{names::kw_params, params},
                            {names::entity_id, entity_id},
                            {names::entity_name, entity_name}});
        } catch (nb::python_error& e) {
            // Only ordinary exceptions become reports. KeyboardInterrupt and SystemExit do not
            // derive from Exception and are thrown on.
            if (!e.matches(PyExc_Exception))
                throw;
            reports.append(failure_report(c, names::k_value, e));
            return nb::none();
        }
    }
    // The exact checks matter: bool is a subclass of int, so True fails the int test and reaches
    // the branch below.
    if (PyLong_CheckExact(source.ptr()) || PyFloat_CheckExact(source.ptr()) ||
        PyUnicode_CheckExact(source.ptr()))
        return nb::borrow(source);
    if (PyBool_Check(source.ptr())) {
        // A bool source produces no value at all: the caller leaves the value key out of the
        // options, whereas None is written as a value.
        write = false;
        return nb::none();
    }
    raise(nb::handle(PyExc_NotImplementedError));
}

} // namespace

nb::object output_init(Call& c) {
    auto [self, ui_name, value, prefix, suffix, visible, flex, description] = c.args<8>();
    // The checks come before the first attribute is set, so when one raises, none of the
    // attributes below has been stored.
    check_limit("The 'description' in field '", to_text(ui_name), description, 200);
    check_signature(c, visible, ui_name);
    check_signature(c, value, ui_name);
    setattr(self, names::ui_name, ui_name);
    setattr(self, names::_description, description);
    setattr(self, names::prefix, prefix);
    setattr(self, names::suffix, suffix);
    setattr(self, names::flex, flex);
    setattr(self, names::_value, value);
    setattr(self, names::visible, visible);
    return nb::none();
}

// build_entry lists these same keys in the same order for the fast path, so a key added, moved or
// removed here must be changed there too.
nb::object output_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry;
    set_item(entry, names::kw_name, name);
    set_item(entry, names::kw_description, getattr(self, names::_description));
    set_item(entry, names::parametrization_path, name);
    set_item(entry, names::k_view, name);
    set_item(entry, names::type, getattr(self, names::_type));
    set_item(entry, names::k_disabled, nb::none());
    set_item(entry, names::kw_ui_name, getattr(self, names::ui_name));
    set_item(entry, names::k_prefix, getattr(self, names::prefix));
    set_item(entry, names::k_suffix, getattr(self, names::suffix));
    set_item(entry, names::k_options, nb::dict());
    set_item(entry, names::k_flex, getattr(self, names::flex));
    entry_tail(entry);
    return std::move(entry);
}

nb::object output_generate(Call& c) {
    auto [self, name, params, entity_id, entity_name, array_name] = c.args<6>();
    // Goes through the object's method rather than calling output_entry, so a subclass can supply
    // its own entry.
    nb::object entry = call_method(self, names::generate_entity_type, {name});
    nb::list reports;
    // Visibility is resolved before the value, so its report comes first in the list. The pair
    // holds the visibility and a report that is falsy when nothing failed.
    nb::object pair =
        call_method_kw(c.global(names::Field), names::handle_visible,
                       {getattr(self, names::visible), params, array_name},
                       {{names::entity_id, entity_id}, {names::entity_name, entity_name}});
    nb::object parts[2];
    unpack(pair, parts, 2);
    if (truth(parts[1]))
        reports.append(parts[1]);
    bool write = true;
    nb::object value = output_value(c, getattr(self, names::_value), params, entity_id, entity_name,
                                    reports, write);
    // The value goes into the nested options dictionary, not into the entry itself.
    if (write)
        set_item(get_item(entry, names::k_options), names::k_value, value);
    set_item(entry, names::kw_visible, parts[0]);
    set_item(entry, names::callback_exceptions, reports);
    nb::list summaries;
    add_report_summaries(summaries, getattr(self, names::ui_name), name, reports);
    return evaluation_result(entry, summaries, nb::list());
}

nb::object output_validate(Call& c) {
    auto [self, name, params, valid_params] = c.args<4>();
    nb::object one = checked(PyLong_FromLong(1));
    nb::object visible = call_method_kw(
        c.global(names::Field), names::valid_visible, {getattr(self, names::visible), params},
        {{names::entity_id, one}, {names::entity_name, names::entity}});
    // An invisible field is not read or required; the parameters go back without it.
    if (!truth(visible))
        return nb::borrow(valid_params);
    nb::object value = read_key(c, params, name);
    // A visible output field must have a value: None raises the not-found error with the field's
    // name.
    if (value.is_none())
        raise_with(c.global(names::param_not_found), name);
    // The call's result is dropped and `valid_params` itself is returned, so the key has to be
    // added in place.
    call(c.global(names::add_key), {valid_params, name, value});
    return nb::borrow(valid_params);
}

nb::object text_init(Call& c) {
    auto [self, value, visible, flex] = c.args<4>();
    // Fails with a Python error for a value that has no length, before anything is stored on
    // `self`.
    const Py_ssize_t n = PyObject_Size(value.ptr());
    if (n < 0)
        throw_pending();
    // The title shows at most 20 characters of the value. A 25-character value gives its first 20
    // plus three dots; one of exactly 20 is shown whole.
    nb::object preview =
        n <= 20 ? nb::borrow(value)
                : add(checked(PyUnicode_Substring(value.ptr(), 0, 20)), make_str("..."));
    nb::object ui_name = str_passing("Text ('" + to_text(preview) + "')");
    init_display_field(c, self, ui_name, flex, visible);
    // Runs after the base initializer because the element's title is built first and named in the
    // message. If the limit check raises, the base part is already set up but the value is not
    // stored.
    check_limit("The 'value' in field '", to_text(ui_name), value, 1800);
    setattr(self, names::_value, value);
    return nb::none();
}

nb::object text_display_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = display_head(self, name);
    set_item(entry, names::k_value, getattr(self, names::_value));
    set_item(entry, names::callback_exceptions, nb::list());
    return std::move(entry);
}

// The title contains the whole path, without the shortening that text_init applies to its value.
nb::object image_init(Call& c) {
    auto [self, path, align, caption, flex, max_width, visible] = c.args<7>();
    nb::object ui_name = str_passing("Image ('" + to_text(path) + "')");
    init_display_field(c, self, ui_name, flex, visible);
    check_limit("The 'caption' in field '", to_text(ui_name), caption, 200);
    setattr(self, names::path, path);
    setattr(self, names::align, align);
    setattr(self, names::caption, caption);
    setattr(self, names::max_width, max_width);
    return nb::none();
}

// Visibility stays None from display_head and the exception list starts empty; this builds the
// definition and evaluates nothing.
nb::object image_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = display_head(self, name);
    set_item(entry, names::callback_exceptions, nb::list());
    set_item(entry, names::k_path, getattr(self, names::path));
    set_item(entry, names::k_align, getattr(self, names::align));
    set_item(entry, names::k_caption, getattr(self, names::caption));
    set_item(entry, names::k_max_width, getattr(self, names::max_width));
    return std::move(entry);
}

// Reads neither the object nor its name: the entry is the type constant alone, so all line breaks
// look alike.
nb::object line_break_entry(Call&) {
    nb::dict entry;
    set_item(entry, names::type, names::line_break);
    return std::move(entry);
}

// LineBreak and HiddenField: the definition entry in the result envelope, nothing evaluated.
nb::object plain_generate(Call& c) {
    // Item 1 of the call is the name. Calling the entry method through the object lets one body
    // serve both classes, each with its own entry.
    return plain_result(call_method(c.self(), names::generate_entity_type, {c[1]}));
}

// Sets its two attributes directly and does not run Field's initializer, so no visibility or flex
// is stored here.
nb::object hidden_init(Call& c) {
    auto [self, ui_name, name] = c.args<3>();
    setattr(self, names::ui_name, ui_name);
    setattr(self, names::_name, name);
    return nb::none();
}

namespace {
// The field's own name wins if it is text of non-zero length; otherwise the name passed in is
// used. With own name "a.b" and passed name "x" the result is "a.b"; with None it is "x".
nb::object hidden_path(nb::handle self, nb::handle name) {
    nb::object own = getattr(self, names::_name);
    if (PyUnicode_Check(own.ptr()) && PyUnicode_GET_LENGTH(own.ptr()) > 0)
        return own;
    return nb::borrow(name);
}
} // namespace

nb::object hidden_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry;
    set_item(entry, names::kw_name, hidden_path(self, name));
    // The path keeps the passed name even when the entry's name comes from the field's own, so the
    // two can differ.
    set_item(entry, names::parametrization_path, name);
    set_item(entry, names::type, getattr(self, names::_type));
    set_item(entry, names::kw_ui_name, getattr(self, names::ui_name));
    return std::move(entry);
}

// Reads and stores under the same resolved path. Unlike output_validate there is no visibility
// test, and a None value is passed on rather than raising.
nb::object hidden_validate(Call& c) {
    auto [self, name, params, valid_params] = c.args<4>();
    nb::object path = hidden_path(self, name);
    nb::object value = read_key(c, params, path);
    call(c.global(names::add_key), {valid_params, path, value});
    return nb::borrow(valid_params);
}

// ---- The fast paths for the module's own output fields ------------------------------------

namespace {

// The order must match the name list in output_attrs, since the values are found by position.
// AttrCount stays last because it sizes the arrays.
enum Attr { UiName, Description, Prefix, Suffix, Flex, Value, Visible, AttrCount };

// False means the fast path does not apply. Field is checked first, so no attribute is read once
// it has changed. `a` needs room for AttrCount objects.
bool output_attrs(const Fast& f, nb::handle self, nb::object* a) {
    return f.unchanged(Kept::Field) &&
           read_attrs(self,
                      {&names::ui_name, &names::_description, &names::prefix, &names::suffix,
                       &names::flex, &names::_value, &names::visible},
                      a, f.caches.output_field);
}

// Writes with the dictionary API directly, so `dict` must be a real dictionary; a failed insert is
// turned into an exception.
void put(nb::handle dict, nb::handle key, nb::handle value) {
    checked_status(PyDict_SetItem(dict.ptr(), key.ptr(), value.ptr()));
}

// Keys and values pair up by position, so both lists must change together. The options and reports
// are new objects on each call, because output_generate_fast fills the one and replaces the other.
nb::object build_entry(const Fast& f, nb::handle self, const nb::object* a, nb::handle name) {
    nb::object options = checked(PyDict_New()), reports = checked(PyList_New(0));
    return shaped(f, Kept::OutputEntry,
                  {&names::kw_name, &names::kw_description, &names::parametrization_path,
                   &names::k_view, &names::type, &names::k_disabled, &names::kw_ui_name,
                   &names::k_prefix, &names::k_suffix, &names::k_options, &names::k_flex,
                   &names::kw_visible, &names::callback_exceptions},
                  {name, a[Description], name, name, Fast::type_text(self), Py_None, a[UiName],
                   a[Prefix], a[Suffix], options, a[Flex], Py_None, reports});
}

} // namespace

nb::object output_entry_fast(const Fast& f, nb::handle self, nb::handle name) {
    nb::object a[AttrCount];
    // An empty object, distinct from Python's None, tells the caller that the fast path did not
    // apply.
    if (!output_attrs(f, self, a))
        return {};
    return build_entry(f, self, a, name);
}

bool output_check_fast(const Fast& f, nb::handle self) {
    nb::object a[AttrCount];
    return output_attrs(f, self, a);
}

nb::object output_generate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle entity_id, nb::handle entity_name) {
    nb::object a[AttrCount];
    // Decided before any callback runs, so turning to the general path cannot call a user's
    // function twice.
    if (!output_attrs(f, self, a))
        return {};
    Call& c = f.c;
    nb::object entry = build_entry(f, self, a, name);
    nb::list reports;
    nb::object report = nb::none();
    // The function takes no array name, so None stands in its place. A failure is handed back
    // through `report`, which stays None otherwise.
    nb::object visible = handle_visible(f, f.field_class(), a[Visible], params, nb::none(),
                                        entity_id, entity_name, report);
    if (truth(report))
        reports.append(report);
    bool write = true;
    nb::object value;
    // Only these two kinds take the direct evaluation. Other sources, BoolOperator among them, go
    // through output_value, and a missing parameter gives None on both routes.
    if (f.is(a[Value], Kept::Lookup) || f.is(a[Value], Kept::FunctionLookup)) {
        try {
            value = evaluate(f, a[Value], params);
        } catch (nb::python_error& e) {
            if (!e.matches(c.global(names::param_not_found)))
                throw;
            value = nb::none();
        }
    } else {
        value = output_value(c, a[Value], params, entity_id, entity_name, reports, write);
    }
    // The lookup lends its reference and cannot come back null here, since build_entry always sets
    // the options key.
    if (write)
        put(PyDict_GetItemWithError(entry.ptr(), names::k_options.ptr()), names::k_value, value);
    put(entry, names::kw_visible, visible);
    put(entry, names::callback_exceptions, reports);
    nb::list summaries;
    // With no reports there is nothing to summarize, so the common case skips the call.
    if (PyList_GET_SIZE(reports.ptr()) > 0)
        add_report_summaries(summaries, a[UiName], name, reports);
    return evaluation_result(c, entry, summaries, nb::list());
}

nb::object output_validate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle valid) {
    nb::object a[AttrCount];
    if (!output_attrs(f, self, a))
        return {};
    // Uses placeholders for the entity, as output_validate does, since none is known during
    // validation.
    nb::object visible = valid_visible(f, a[Visible], params, placeholder_id(), placeholder_name());
    if (!truth(visible))
        return nb::borrow(valid);
    // From here the rules equal those of output_validate and must be kept in step: an invisible
    // field returns early, None raises, and a found value is added to `valid`.
    nb::object value = get_key(f, params, name);
    if (value.is_none())
        raise_with(f.c.global(names::param_not_found), name);
    add_key(f, valid, name, value);
    return nb::borrow(valid);
}

} // namespace tarnel::parametrization
