// Bodies of the file fields: constructor, definition entry, validation of the stored source ids
// and the converters between source ids and FileResource handles.
#include "parametrization.h"

namespace tarnel::parametrization {

namespace {

constexpr const char* not_integer =
    "FileResource cannot be instantiated from a non-integer source id.";

// None passes through as None, so an empty field stays empty. Anything else must be exactly an
// int: 7 becomes FileResource(7, api), while True raises TypeError although bool is a subclass of
// int.
nb::object read_file(Call& c, nb::handle value, nb::handle api) {
    if (value.is_none())
        return nb::none();
    if (!PyLong_CheckExact(value.ptr()))
        raise(PyExc_TypeError, not_integer);
    return call(c.global(names::FileResource), {value, api});
}

} // namespace

[[noreturn]] void refuse_iteration(nb::python_error& e, const char* message) {
    nb::object error = call(PyExc_TypeError, {make_str(message)});
    // `raise ... from None` inside the handler: the failed request stays the hidden context.
    PyException_SetCause(error.ptr(), nullptr);
    // PyErr_SetObject takes the new error's __context__ from the exception being handled. The one
    // held by e is therefore installed for that single call and the earlier one put back at once.
    PyObject* previous = PyErr_GetHandledException();
    PyErr_SetHandledException(e.value().ptr());
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    PyErr_SetHandledException(previous);
    // PyErr_GetHandledException gave a new reference, or null when nothing was being handled, and
    // PyErr_SetHandledException does not take it over.
    Py_XDECREF(previous);
    throw_pending();
}

nb::object iterator_or_refuse(nb::handle value, const char* message) {
    try {
        return iterate(value);
    } catch (nb::python_error& e) {
        // Only a TypeError from the request for an iterator is replaced by the message; any other
        // exception raised by the value's own code passes through unchanged.
        if (!e.matches(PyExc_TypeError))
            throw;
        refuse_iteration(e, message);
    }
}

nb::dict reference_entry_head(nb::handle self, nb::handle name) {
    nb::dict entry;
    // The name goes through own_name_or, while parametrization_path takes the given name as it is.
    // Callers add their own keys afterwards, so these come first in the dict's order.
    set_item(entry, names::kw_name, own_name_or(self, name));
    set_item(entry, names::kw_description, getattr(self, names::_description));
    set_item(entry, names::parametrization_path, name);
    set_item(entry, names::kw_ui_name, getattr(self, names::ui_name));
    set_item(entry, names::k_flex, getattr(self, names::flex));
    set_item(entry, names::type, getattr(self, names::_type));
    return entry;
}

nb::object file_init(Call& c) {
    auto [self, ui_name, file_types, max_size, name, visible, flex, description] = c.args<8>();
    call_kw(getattr(c.global(names::Field), names::dunder_init), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::k_flex, flex},
             {names::kw_visible, visible},
             {names::kw_description, description}});
    // Any iterable is stored as a list; None stays None and is not turned into an empty list.
    setattr(self, names::file_types, file_types.is_none() ? nb::none() : to_list(file_types));
    setattr(self, names::max_size, max_size);
    return nb::none();
}

nb::object file_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = reference_entry_head(self, name);
    set_item(entry, names::k_extensions, getattr(self, names::file_types));
    set_item(entry, names::k_max_size, getattr(self, names::max_size));
    entry_tail(entry);
    return std::move(entry);
}

nb::object file_validation(Call& c) {
    auto [self, value, params] = c.args<3>();
    // PyLong_Check also lets subclasses of int through, so this test is wider than the exact one
    // in read_file.
    if (!value.is_none() && !PyLong_Check(value.ptr()))
        refuse("FileField value (", value, ") is of type '",
               "', but should be of type 'integer' or None.");
    return nb::none();
}

nb::object multi_file_validation(Call& c) {
    auto [self, value, params] = c.args<3>();
    // None is refused here, unlike in file_validation: no files means an empty list, which passes
    // because the loop finds nothing. The first bad element ends the walk, so [3, 'a', None] is
    // refused for 'a'.
    if (!PyList_Check(value.ptr()))
        refuse("MultiFileField value (", value, ") is of type '",
               "', but should be of type 'list'.");
    nb::object it = iterate(value);
    while (nb::object element = next_item(it))
        if (!PyLong_Check(element.ptr()))
            refuse("MultiFileField list value (", element, ") is of type '",
                   "', but should be of type 'integer'.");
    return nb::none();
}

nb::object file_serialize(Call& c) {
    return getattr(c[0], names::source_id);
}

nb::object file_deserialize(Call& c) {
    auto [value, api] = c.args<2>();
    return read_file(c, value, api);
}

nb::object multi_file_serialize(Call& c) {
    // The single field's converter is fetched once from its class and then applied to each
    // element.
    nb::object convert = getattr(c.global(names::file_field), names::_serialize_param);
    nb::list out;
    nb::object it = iterate(c[0]);
    while (nb::object element = next_item(it))
        out.append(call(convert, {element}));
    return std::move(out);
}

nb::object multi_file_deserialize(Call& c) {
    auto [value, api] = c.args<2>();
    nb::object it = iterator_or_refuse(
        value, "Could not create a list of FileResource objects: value is not a sequence.");
    nb::object convert = getattr(c.global(names::file_field), names::deserialize);
    nb::list out;
    while (nb::object element = next_item(it)) {
        // The None test follows the conversion because the single converter hands None back as
        // None. For [5, None] the resource for 5 is built first, then the error drops the whole
        // list.
        nb::object resource = call(convert, {element, api});
        if (resource.is_none())
            raise(PyExc_TypeError,
                  "Could not create a list of FileResource objects: array value cannot be None.");
        out.append(resource);
    }
    return std::move(out);
}

} // namespace tarnel::parametrization
