// Bodies of the entity selection fields: constructors, definition entries, validation of the
// stored entity ids and the converters between ids and lazy Entity handles.
#include "parametrization.h"

#include <string>

namespace tarnel::parametrization {

namespace {

// Runs the base initializer through the class, not through self, which would find the subclass's
// own. The values go by keyword because the callers' argument orders differ.
void base_init(Call& c, nb::handle self, nb::handle ui_name, nb::handle name, nb::handle visible,
               nb::handle flex, nb::handle entity_type_names, nb::handle description) {
    call_kw(getattr(c.global(names::EntityField), names::dunder_init), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::kw_visible, visible},
             {names::k_flex, flex},
             {names::kw_entity_type_names, entity_type_names},
             {names::kw_description, description}});
}

// Shared constructor of the option and multi-select fields; `family` serves the error text alone.
nb::object generic_init(Call& c, const char* family) {
    auto [self, ui_name, entity_type_names, name, visible, flex, description] = c.args<7>();
    base_init(c, self, ui_name, name, visible, flex, entity_type_names, description);
    // An empty list of types raises after the base initializer has run. The scoped field skips
    // this test because None has a meaning there.
    if (length(entity_type_names) < 1)
        raise(PyExc_ValueError, std::string(family) + " '" + to_text(ui_name) +
                                    "' should specify at least 1 'entity_type_names'.");
    // entity_generic_entry reads this attribute whenever it builds an entry, so a value assigned
    // to the field later shows up in the next entry.
    setattr(self, names::common_ancestor, nb::none());
    return nb::none();
}

// The entry of _EntityField, extended by one key.
nb::object extended_entry(Call& c, nb::handle self, nb::handle name, Name& key, nb::handle value) {
    // Going through the base class avoids the subclass's generate_entity_type, which is what leads
    // here; calling it on self would recurse.
    nb::object entry =
        call(getattr(c.global(names::EntityField), names::generate_entity_type), {self, name});
    set_item(entry, key, value);
    return entry;
}

// Turns a stored id into an entity handle. None stays None, so an empty selection is not an error
// at this level.
nb::object read_entity(Call& c, nb::handle value, nb::handle api) {
    if (value.is_none())
        return nb::none();
    // The exact check also refuses True and False, which are int subclasses in Python and would
    // otherwise pass as ids 1 and 0.
    if (!PyLong_CheckExact(value.ptr()))
        raise(PyExc_TypeError, "Entity cannot be instantiated from a non-integer entity_id.");
    // Without a truthy api a new client is made through the module's API name, so a replacement of
    // that name takes effect.
    nb::object client = truth(api) ? nb::borrow(api) : call(c.global(names::API));
    return call_method(client, names::get_entity, {value});
}

} // namespace

nb::object entity_base_init(Call& c) {
    auto [self, ui_name, name, visible, flex, entity_type_names, description] = c.args<7>();
    call_kw(getattr(c.global(names::Field), names::dunder_init), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::k_flex, flex},
             {names::kw_visible, visible},
             {names::kw_description, description}});
    // Stored unchanged, None included, since entity_scoped_entry tells None from a list.
    setattr(self, names::entity_type_names, entity_type_names);
    return nb::none();
}

nb::object entity_option_init(Call& c) {
    return generic_init(c, "EntityOptionField");
}

nb::object entity_multi_select_init(Call& c) {
    return generic_init(c, "EntityMultiSelectField");
}

nb::object entity_scoped_init(Call& c) {
    auto [self, ui_name, name, visible, flex, entity_type_names, description] = c.args<7>();
    base_init(c, self, ui_name, name, visible, flex, entity_type_names, description);
    return nb::none();
}

nb::object entity_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = reference_entry_head(self, name);
    set_item(entry, names::k_allowed, getattr(self, names::entity_type_names));
    entry_tail(entry);
    return std::move(entry);
}

nb::object entity_generic_entry(Call& c) {
    auto [self, name] = c.args<2>();
    return extended_entry(c, self, name, names::k_common_ancestor,
                          getattr(self, names::common_ancestor));
}

nb::object entity_scoped_entry(Call& c) {
    auto [self, name] = c.args<2>();
    // None lifts the restriction on types and gives True. An empty list is still a restriction and
    // gives False.
    const bool all = getattr(self, names::entity_type_names).is_none();
    return extended_entry(c, self, name, names::k_allow_all, nb::handle(all ? Py_True : Py_False));
}

// None is a valid "nothing selected" here, unlike in the multi-select check. The validator returns
// None when it accepts and leaves the value unchanged.
nb::object entity_select_validation(Call& c) {
    auto [self, value, params] = c.args<3>();
    if (!value.is_none() && !PyLong_Check(value.ptr()))
        refuse("EntityOptionField value (", value, ") is of type '",
               "', but should be of type 'integer' or None.");
    return nb::none();
}

nb::object entity_multi_validation(Call& c) {
    auto [self, value, params] = c.args<3>();
    // None is refused, so an empty selection must be an empty list, which passes the loop below
    // untouched.
    if (!PyList_Check(value.ptr()))
        refuse("EntityMultiSelectField value (", value, ") is of type '",
               "', but should be of type 'list'.");
    nb::object it = iterate(value);
    // Stops at the first element that is not an integer: [4, "5", None] is refused because of "5".
    while (nb::object element = next_item(it))
        if (!PyLong_Check(element.ptr()))
            refuse("EntityMultiSelectField list value (", element, ") is of type '",
                   "', but should be of type 'integer'.");
    return nb::none();
}

nb::object entity_serialize(Call& c) {
    return getattr(c[0], names::id);
}

nb::object entity_deserialize(Call& c) {
    auto [value, api] = c.args<2>();
    return read_entity(c, value, api);
}

nb::object entity_multi_serialize(Call& c) {
    // The single-entity converter is looked up once and applied to each element in order, so a
    // change to that converter carries over to lists.
    nb::object convert = getattr(c.global(names::EntitySelectField), names::_serialize_param);
    nb::list out;
    nb::object it = iterate(c[0]);
    while (nb::object element = next_item(it))
        out.append(call(convert, {element}));
    return std::move(out);
}

nb::object entity_multi_deserialize(Call& c) {
    auto [value, api] = c.args<2>();
    // The value may be anything iterable, not just a list; the text given here is for a value that
    // cannot be iterated.
    nb::object it = iterator_or_refuse(
        value, "Could not create a list of Entity objects: value is not a sequence.");
    nb::object convert = getattr(c.global(names::EntitySelectField), names::deserialize);
    nb::list out;
    while (nb::object element = next_item(it)) {
        nb::object entity = call(convert, {element, api});
        // A single field may convert None to None, but a list may not hold it: [7, None] raises
        // and no partial list is returned.
        if (entity.is_none())
            raise(PyExc_TypeError,
                  "Could not create a list of Entity objects: array value cannot be None.");
        out.append(entity);
    }
    return std::move(out);
}

} // namespace tarnel::parametrization
