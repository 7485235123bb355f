// Bodies of the text, boolean, date and colour fields: constructors, definition entries,
// validation and the date and colour converters.
#include "fast.h"

#include <datetime.h>

#include <string>
#include <string_view>

namespace tarnel::parametrization {

namespace {

// The initialiser is taken from the class and not from an instance, so it is unbound and callers
// must pass self as its first argument.
nb::object field_base_init(Call& c) {
    return getattr(c.global(names::Field), names::dunder_init);
}

} // namespace

// The field's own name wins only when it is a str, or a str subclass, of non-zero length. None,
// any other type or a zero-length text falls back to the name passed in.
nb::object own_name_or(nb::handle self, nb::handle name) {
    nb::object own = getattr(self, names::_name);
    const bool use_own = PyUnicode_Check(own.ptr()) && PyUnicode_GET_LENGTH(own.ptr()) > 0;
    return use_own ? own : nb::borrow(name);
}

// Starts an entry with the keys that the definition entries share. The name key may hold the
// field's own name, while the path key holds the passed name unchanged: own name "width" under
// path "tab.width" gives name "width" and path "tab.width". A dict keeps insertion order, and
// build_entry lists the same keys in the same order, so a change here has to be made there too.
nb::dict entry_head(nb::handle self, nb::handle name) {
    nb::dict entry;
    set_item(entry, names::kw_name, own_name_or(self, name));
    set_item(entry, names::kw_description, getattr(self, names::_description));
    set_item(entry, names::parametrization_path, name);
    set_item(entry, names::type, getattr(self, names::_type));
    set_item(entry, names::kw_ui_name, getattr(self, names::ui_name));
    return entry;
}

// Closes an entry with placeholders for a definition that has not been evaluated; table_generate
// later overwrites both. The list is new on each call, so reports appended to one entry cannot
// show up in another.
void entry_tail(nb::dict& entry) {
    set_item(entry, names::kw_visible, nb::none());
    set_item(entry, names::callback_exceptions, nb::list());
}

nb::object serialized_default(nb::handle self) {
    nb::object value = getattr(self, names::default_);
    // None is returned before the serializer is looked up. date_serialize and color_serialize read
    // attributes that None does not have.
    if (value.is_none())
        return value;
    return call_method(self, names::_serialize_param, {value});
}

// Builds the message with PyObject_Format, as an f-string does, so a value's own __format__
// decides how it is shown. For the int 5, text_validation's message starts "TextField value 5 is
// not a string but <class 'int'>", followed by the tail.
[[noreturn]] void refuse(const char* lead, nb::handle value, const char* middle, const char* tail) {
    nb::object empty = make_str("");
    raise(PyExc_ValueError,
          lead + to_text(checked(PyObject_Format(value.ptr(), empty.ptr()))) + middle +
              to_text(checked(PyObject_Format(type_of(value).ptr(), empty.ptr()))) + tail);
}

nb::object text_field_init(Call& c) {
    auto [self, ui_name, name, prefix, suffix, default_, visible, flex, description] = c.args<9>();
    // A None default becomes a str before the base initialiser sees it, which keeps the stored
    // default of a type that text_validation accepts. A default that is not None goes through
    // unconverted and unchecked.
    nb::object value = default_.is_none() ? make_str("") : nb::borrow(default_);
    call_kw(field_base_init(c), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::k_prefix, prefix},
             {names::k_suffix, suffix},
             {names::k_default, value},
             {names::k_flex, flex},
             {names::kw_visible, visible},
             {names::kw_description, description}});
    return nb::none();
}

nb::object text_area_init(Call& c) {
    auto [self, ui_name, name, default_, visible, flex, description] = c.args<7>();
    nb::object value = default_.is_none() ? make_str("") : nb::borrow(default_);
    // Only None is turned into True; an explicit False or a callback is passed on as given. The
    // handle owns no reference, which is enough because Py_True lives as long as the interpreter.
    nb::handle shown = visible.is_none() ? nb::handle(Py_True) : visible;
    call_kw(field_base_init(c), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::k_prefix, Py_None},
             {names::k_suffix, Py_None},
             {names::k_default, value},
             {names::k_flex, flex},
             {names::kw_visible, shown},
             {names::kw_description, description}});
    return nb::none();
}

nb::object boolean_init(Call& c) {
    auto [self, ui_name, name, default_, visible, flex, always_available, description] =
        c.args<8>();
    // A None default becomes False, a real bool as boolean_validation requires. Other values are
    // not converted here, so a default of 1 stays 1.
    nb::handle value = default_.is_none() ? nb::handle(Py_False) : default_;
    call_kw(field_base_init(c), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::k_default, value},
             {names::k_flex, flex},
             {names::kw_visible, visible},
             {names::kw_description, description}});
    // This attribute is not among the base initialiser's keywords, so it is set here afterwards.
    // boolean_entry and simple_attrs both read it from the instance.
    setattr(self, names::always_available, always_available);
    return nb::none();
}

// DateField and ColorField hand their arguments on unchanged.
nb::object typed_field_init(Call& c) {
    // The bindings follow argument position, and here flex comes before visible, the reverse of
    // the text and boolean initialisers. Swapping the two names would compile and hand each value
    // to the other's keyword.
    auto [self, ui_name, name, default_, flex, visible, description] = c.args<7>();
    call_kw(field_base_init(c), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::k_default, default_},
             {names::k_flex, flex},
             {names::kw_visible, visible},
             {names::kw_description, description}});
    return nb::none();
}

nb::object field_generate_default(Call& c) {
    auto [self, name, params, entity_id, entity_name, array_name] = c.args<6>();
    // The call goes through the instance, so a subclass that overrides default_generate is
    // respected. The first two arguments are positional and the rest are passed by keyword.
    return call_method_kw(self, names::default_generate, {name, params},
                          {{names::entity_id, entity_id},
                           {names::entity_name, entity_name},
                           {names::kw_dynamic_array_name, array_name}});
}

nb::object text_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = entry_head(self, name);
    set_item(entry, names::k_prefix, getattr(self, names::prefix));
    set_item(entry, names::k_suffix, getattr(self, names::suffix));
    set_item(entry, names::k_options, nb::list());
    // The default is stored as it is, without _serialize_param, unlike in the date and colour
    // entries.
    set_item(entry, names::k_default, getattr(self, names::default_));
    set_item(entry, names::k_flex, getattr(self, names::flex));
    entry_tail(entry);
    return std::move(entry);
}

// Has no prefix, suffix or options keys, although text_area_init sets the first two to None on the
// field. Readers of this entry must not expect the full key set of text_entry.
nb::object text_area_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = entry_head(self, name);
    set_item(entry, names::k_default, getattr(self, names::default_));
    set_item(entry, names::k_flex, getattr(self, names::flex));
    entry_tail(entry);
    return std::move(entry);
}

nb::object boolean_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = entry_head(self, name);
    set_item(entry, names::k_options, nb::list());
    set_item(entry, names::k_default, getattr(self, names::default_));
    set_item(entry, names::k_flex, getattr(self, names::flex));
    set_item(entry, names::k_always, getattr(self, names::always_available));
    entry_tail(entry);
    return std::move(entry);
}

nb::object date_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = entry_head(self, name);
    // Prefix and suffix are constant None and are not read from the field, since typed_field_init
    // takes neither. The keys stay present, so the entry has the same set of keys as a text entry.
    set_item(entry, names::k_prefix, nb::none());
    set_item(entry, names::k_suffix, nb::none());
    set_item(entry, names::k_options, nb::list());
    // The entry carries the serialized form of the default, or None, and not the date object
    // itself.
    set_item(entry, names::k_default, serialized_default(self));
    set_item(entry, names::k_flex, getattr(self, names::flex));
    entry_tail(entry);
    return std::move(entry);
}

nb::object color_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = entry_head(self, name);
    set_item(entry, names::k_default, serialized_default(self));
    set_item(entry, names::k_flex, getattr(self, names::flex));
    entry_tail(entry);
    return std::move(entry);
}

nb::object text_validation(Call& c) {
    auto [self, value, params] = c.args<3>();
    // Subclasses of str pass, while None is refused like any other non-string. The params argument
    // plays no part in the check.
    if (!PyUnicode_Check(value.ptr()))
        refuse("TextField value ", value, " is not a string but ");
    return nb::none();
}

nb::object text_area_validation(Call& c) {
    auto [self, value, params] = c.args<3>();
    if (!PyUnicode_Check(value.ptr()))
        refuse("TextAreaField value ", value, " is not a string but ");
    return nb::none();
}

nb::object boolean_validation(Call& c) {
    auto [self, value, params] = c.args<3>();
    // Accepts just the two bool objects. The ints 0 and 1 are refused even though they compare
    // equal to False and True.
    if (!PyBool_Check(value.ptr()))
        refuse("Value ", value, " is not a boolean but ");
    return nb::none();
}

nb::object date_serialize(Call& c) {
    // Works for any object with an isoformat method. A datetime would therefore give a text with
    // its time part, which the "%Y-%m-%d" layout does not read back.
    return call_method(c[0], names::isoformat);
}

namespace {

// The digits of "YYYY-MM-DD" in ASCII with a month of 01 to 12 and a day of 01 to 31: exactly
// the texts that strptime's "%Y-%m-%d" matches in that layout; false for any other text.
bool iso_date_digits(nb::handle value, int& year, int& month, int& day) {
    // The order matters: only an ASCII str is known to store one byte per character, and the
    // length of 10 keeps the indices 0 to 9 used below in bounds. Texts turned away here, such as
    // "2024-3-5", can still be parsed by strptime.
    if (!PyUnicode_CheckExact(value.ptr()) || !PyUnicode_IS_ASCII(value.ptr()) ||
        PyUnicode_GET_LENGTH(value.ptr()) != 10)
        return false;
    const auto* t = static_cast<const unsigned char*>(PyUnicode_DATA(value.ptr()));
    auto digit = [&](int i) { return t[i] >= '0' && t[i] <= '9'; };
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!digit(i))
            return false;
    if (t[4] != '-' || t[7] != '-')
        return false;
    // Reads n decimal digits from index i and relies on the digit check above. For "2024-03-15",
    // number(5, 2) takes '0' and then '3': 0 * 10 + 0 = 0, then 0 * 10 + 3 = 3.
    auto number = [&](int i, int n) {
        int v = 0;
        for (int k = i; k < i + n; ++k)
            v = v * 10 + (t[k] - '0');
        return v;
    };
    year = number(0, 4);
    month = number(5, 2);
    day = number(8, 2);
    // The day is not compared with the length of the month, so "2023-02-30" returns true and is
    // left to the date constructor. The outputs are already written when this returns false, so
    // callers must use them only after true.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The interpreter's own datetime class (a static type), whose strptime no one can replace.
bool builtin_datetime(nb::handle cls) {
    if (!PyType_Check(cls.ptr()))
        return false;
    auto* t = reinterpret_cast<PyTypeObject*>(cls.ptr());
    // A class made by a Python class statement is a heap type, so a subclass or substitute put in
    // place of datetime fails this test and has its own strptime called.
    return !(t->tp_flags & Py_TPFLAGS_HEAPTYPE) &&
           std::string_view(t->tp_name) == "datetime.datetime";
}

} // namespace

// Turns stored text into a date. None, and text that does not parse, give None; errors other than
// ValueError, such as the TypeError strptime raises for a non-string, reach the caller.
nb::object date_deserialize(Call& c) {
    auto [value, api] = c.args<2>();
    if (value.is_none())
        return nb::none();
    nb::object datetime_type = getattr(c.global(names::datetime), names::datetime);
    nb::object format = c.global(names::date_format);
    int year, month, day;
    // The conditions run left to right, and iso_date_digits comes last because it fills year,
    // month and day. They are uninitialised until then and may be read only inside this branch. A
    // different class or format goes to the strptime call below.
    if (builtin_datetime(datetime_type) && PyUnicode_CheckExact(format.ptr()) &&
        PyUnicode_CompareWithASCIIString(format.ptr(), "%Y-%m-%d") == 0 &&
        iso_date_digits(value, year, month, day)) {
        // The stored layout, read here as strptime reads it; its date base class builds the
        // result, whose ValueError (no such day, year 0) makes the value unusable.
        nb::handle date_type = reinterpret_cast<PyObject*>(
            reinterpret_cast<PyTypeObject*>(datetime_type.ptr())->tp_base);
        // Returns a new reference, or null with an exception set; steal takes over that reference
        // without adding another.
        PyObject* made = PyObject_CallFunction(date_type.ptr(), "iii", year, month, day);
        if (made)
            return nb::steal(made);
        if (!PyErr_ExceptionMatches(PyExc_ValueError))
            throw_pending();
        // The error has to be cleared before returning normally, because the interpreter treats a
        // result returned with an exception still set as a SystemError.
        PyErr_Clear();
        return nb::none();
    }
    nb::object parsed;
    try {
        // Takes the remaining cases, for example "2024-3-5", which has 8 characters and so misses
        // the branch above but still parses to 5 March 2024.
        parsed = call_method(datetime_type, names::strptime, {value, format});
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_ValueError))
            throw;
        return nb::none();
    }
    // strptime yields a datetime, so its time part is dropped to match the plain date built by the
    // branch above.
    return call_method(parsed, names::date);
}

// Produces the three-key dict that color_deserialize accepts; the component values are copied over
// without conversion or range check.
nb::object color_serialize(Call& c) {
    nb::handle value = c[0];
    nb::dict out;
    set_item(out, names::r, getattr(value, names::r));
    set_item(out, names::g, getattr(value, names::g));
    set_item(out, names::b, getattr(value, names::b));
    return std::move(out);
}

nb::object color_deserialize(Call& c) {
    auto [value, api] = c.args<2>();
    // A size of exactly 3, together with the three successful lookups below, proves there are no
    // extra keys. A dict with r, g, b and a fourth key gives None here, and one with r, g and x
    // gives None at the lookup of b.
    if (!PyDict_CheckExact(value.ptr()) || PyDict_GET_SIZE(value.ptr()) != 3)
        return nb::none();
    nb::object parts[3];
    Name* component_keys[3] = {&names::r, &names::g, &names::b};
    for (int i = 0; i < 3; ++i) {
        // A null result means either a missing key or a failed lookup, and only PyErr_Occurred
        // tells them apart. A missing key makes the value unusable, while a failure is passed on.
        PyObject* part = PyDict_GetItemWithError(value.ptr(), component_keys[i]->ptr());
        if (!part) {
            if (PyErr_Occurred())
                throw_pending();
            return nb::none();
        }
        // The lookup returns a borrowed reference. Taking an own one keeps the component alive
        // even if the dict changes while Color runs.
        parts[i] = nb::borrow(part);
    }
    try {
        return call(c.global(names::Color), {parts[0], parts[1], parts[2]});
    } catch (nb::python_error& e) {
        // Any ordinary failure of the constructor makes the value unusable and gives None.
        // KeyboardInterrupt and SystemExit do not derive from Exception and so still propagate.
        if (!e.matches(PyExc_Exception))
            throw;
        return nb::none();
    }
}

// ---- The fast paths for the module's own text, boolean, date and colour fields ------------

namespace {

// Indexes into the attribute array that simple_attrs fills by position. The order must match the
// name lists there; moving one enumerator alone would make build_entry read the wrong attribute.
// Always is requested for boolean fields only.
enum Attr { UiName, OwnName, Description, Prefix, Suffix, Default, Flex, Visible, Always };

enum class Family { Text, Boolean, Date, Color };

// The family of an own simple field and its attributes, or false.
bool simple_attrs(const Fast& f, nb::handle self, Family& family, nb::object* a) {
    // A field of another kind, including a text area, matches no branch. The result is then false,
    // the array stays unread, and each caller reports that it did not handle the field.
    if (f.is(self, Kept::TextField))
        family = Family::Text;
    else if (f.is(self, Kept::BooleanField))
        family = Family::Boolean;
    else if (f.is(self, Kept::DateField))
        family = Family::Date;
    else if (f.is(self, Kept::ColorField))
        family = Family::Color;
    else
        return false;
    // Text, date and colour fields share the names.
    if (family == Family::Boolean)
        return read_attrs(self,
                          {&names::ui_name, &names::_name, &names::_description, &names::prefix,
                           &names::suffix, &names::default_, &names::flex, &names::visible,
                           &names::always_available},
                          a, f.caches.boolean_field);
    return read_attrs(self,
                      {&names::ui_name, &names::_name, &names::_description, &names::prefix,
                       &names::suffix, &names::default_, &names::flex, &names::visible},
                      a, f.caches.simple_fields);
}

void put(nb::handle dict, nb::handle key, nb::handle value) {
    checked_status(PyDict_SetItem(dict.ptr(), key.ptr(), value.ptr()));
}

// value.isoformat(); an exact date, whose method cannot be replaced, is written here.
nb::object iso_text(nb::handle value) {
    // The datetime C API is reached through a pointer that stays null until imported, and the date
    // macros below dereference it. The import therefore happens on first use, and a failed one
    // leaves the pointer null with an exception set.
    if (!PyDateTimeAPI)
        PyDateTime_IMPORT;
    if (!PyDateTimeAPI)
        throw_pending();
    // A subclass of date, datetime included, may have its own isoformat, so it takes the ordinary
    // method call.
    if (!PyDate_CheckExact(value.ptr()))
        return call_method(value, names::isoformat);
    // A maximum character of 127 gives an ASCII string with one byte per character, so the ten
    // bytes can be written directly. This is allowed only while no other code has seen the new
    // string. Years run from 1 to 9999 and fit four digits.
    nb::object out = checked(PyUnicode_New(10, 127));
    char* at = static_cast<char*>(PyUnicode_DATA(out.ptr()));
    // Writes from the last digit to the first, which pads with zeros: 5 in width 2 stores '5' at
    // index 1, then '0' at index 0. The cursor then moves past the field.
    auto digits = [&](int v, int width) {
        for (int i = width - 1; i >= 0; --i, v /= 10)
            at[i] = static_cast<char>('0' + v % 10);
        at += width;
    };
    digits(PyDateTime_GET_YEAR(value.ptr()), 4);
    *at++ = '-';
    digits(PyDateTime_GET_MONTH(value.ptr()), 2);
    *at++ = '-';
    digits(PyDateTime_GET_DAY(value.ptr()), 2);
    return out;
}

// Builds the entry from attributes already read, with the keys and key order of text_entry,
// boolean_entry, date_entry or color_entry. Keys and values are paired by position, so both lists
// must be edited together.
nb::object build_entry(const Fast& f, nb::handle self, Family family, const nb::object* a,
                       nb::handle name) {
    // The same rule as own_name_or, applied to the value already in the array so that the
    // attribute is not read twice.
    const bool use_own =
        PyUnicode_Check(a[OwnName].ptr()) && PyUnicode_GET_LENGTH(a[OwnName].ptr()) > 0;
    nb::handle shown_name = use_own ? nb::handle(a[OwnName]) : name;
    nb::handle type = Fast::type_text(self);
    nb::object reports = checked(PyList_New(0));
    switch (family) {
    case Family::Text:
        return shaped(f, Kept::TextEntry,
                      {&names::kw_name, &names::kw_description, &names::parametrization_path,
                       &names::type, &names::kw_ui_name, &names::k_prefix, &names::k_suffix,
                       &names::k_options, &names::k_default, &names::k_flex, &names::kw_visible,
                       &names::callback_exceptions},
                      {shown_name, a[Description], name, type, a[UiName], a[Prefix], a[Suffix],
                       checked(PyList_New(0)), a[Default], a[Flex], Py_None, reports});
    case Family::Boolean:
        return shaped(f, Kept::BooleanEntry,
                      {&names::kw_name, &names::kw_description, &names::parametrization_path,
                       &names::type, &names::kw_ui_name, &names::k_options, &names::k_default,
                       &names::k_flex, &names::k_always, &names::kw_visible,
                       &names::callback_exceptions},
                      {shown_name, a[Description], name, type, a[UiName], checked(PyList_New(0)),
                       a[Default], a[Flex], a[Always], Py_None, reports});
    case Family::Date: {
        // None stays None, as in serialized_default; the outer conversion only gives both branches
        // of the conditional one type.
        nb::object value = a[Default].is_none() ? nb::object(nb::none()) : iso_text(a[Default]);
        return shaped(f, Kept::DateEntry,
                      {&names::kw_name, &names::kw_description, &names::parametrization_path,
                       &names::type, &names::kw_ui_name, &names::k_prefix, &names::k_suffix,
                       &names::k_options, &names::k_default, &names::k_flex, &names::kw_visible,
                       &names::callback_exceptions},
                      {shown_name, a[Description], name, type, a[UiName], Py_None, Py_None,
                       checked(PyList_New(0)), value, a[Flex], Py_None, reports});
    }
    case Family::Color: {
        nb::object value = nb::none();
        // The components are read only for a real default, so a colour field without one gets None
        // and not a dict.
        if (!a[Default].is_none()) {
            nb::object r = getattr(a[Default], names::r), g = getattr(a[Default], names::g),
                       b = getattr(a[Default], names::b);
            value = shaped(f, Kept::ColorValue, {&names::r, &names::g, &names::b}, {r, g, b});
        }
        return shaped(
            f, Kept::ColorEntry,
            {&names::kw_name, &names::kw_description, &names::parametrization_path, &names::type,
             &names::kw_ui_name, &names::k_default, &names::k_flex, &names::kw_visible,
             &names::callback_exceptions},
            {shown_name, a[Description], name, type, a[UiName], value, a[Flex], Py_None, reports});
    }
    }
    return {};
}

} // namespace

// An empty object, which is different from Python's None, means the field is not one of the kinds
// handled here. Callers must test is_valid before using the result.
nb::object simple_entry_fast(const Fast& f, nb::handle self, nb::handle name) {
    Family family;
    nb::object a[9];
    if (!simple_attrs(f, self, family, a))
        return {};
    return build_entry(f, self, family, a, name);
}

bool simple_check_fast(const Fast& f, nb::handle self) {
    Family family;
    nb::object a[9];
    if (!simple_attrs(f, self, family, a))
        return false;
    // Results are discarded on purpose: this runs the steps of build_entry that can fail on a bad
    // default, so that their exceptions surface without an entry being built.
    if (family == Family::Date && !a[Default].is_none())
        iso_text(a[Default]);
    if (family == Family::Color && !a[Default].is_none()) {
        getattr(a[Default], names::r);
        getattr(a[Default], names::g);
        getattr(a[Default], names::b);
    }
    return true;
}

nb::object simple_generate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle entity_id, nb::handle entity_name) {
    Family family;
    nb::object a[9];
    if (!simple_attrs(f, self, family, a))
        return {};
    // The entry is built first, so a default that cannot be serialized raises before
    // default_generate_fast is reached. The visibility and label already read are handed on with
    // it.
    nb::object entry = build_entry(f, self, family, a, name);
    return default_generate_fast(f, self, entry, a[Visible], a[UiName], name, params, entity_id,
                                 entity_name);
}

nb::object simple_validate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle valid) {
    Family family;
    nb::object a[9];
    if (!simple_attrs(f, self, family, a))
        return {};
    nb::object path;
    nb::object value = visible_value(f, self, a[OwnName], a[Visible], name, params, path);
    // No value means there is nothing to check or store, so the caller's object is returned with
    // no key added by this function.
    if (!value.is_valid())
        return nb::borrow(valid);
    if (family == Family::Text && !PyUnicode_Check(value.ptr()))
        refuse("TextField value ", value, " is not a string but ");
    if (family == Family::Boolean && !PyBool_Check(value.ptr()))
        refuse("Value ", value, " is not a boolean but ");
    // Reached only after the type checks, so a refused value is never added. The path was filled
    // in by visible_value. Date and colour values are added without a type check here.
    add_key(f, valid, path, value);
    return nb::borrow(valid);
}

} // namespace tarnel::parametrization
