// The hand-written behaviour of the open-model objects: the serialisers that convert (the date
// of ProjectData, the angles of CodeSettings) or pair (the extremes of CheckSection), the two
// constructor checks, and the creation methods. Module classes are looked up in the module
// namespace when a body runs.
#include "objects.h"

#include "binding/access.h"
#include "binding/services.h"

#include <cstdio>
#include <cstring>

namespace tarnel::fennick_objects {

namespace names {
// Builds the dicts that represent project data, code settings and check sections, checks
// constructor arguments, and creates child objects on behalf of their owners. Each hook receives a
// Call whose items follow the Python parameter order, with self at 0, so the indices here and the
// parameter lists in the class tables have to agree. Attributes are read through slots kept in
// HookAttrs, which lives in the module state. The creation methods share one path: replace the
// material by a reference, construct the child through the module's class, and append it to a
// private list of the owner only once construction has succeeded.
Name _serialize{"_serialize"}, accidental{"accidental"}, append{"append"},
    characteristic{"characteristic"}, check_member{"check_member"}, CssComponent{"_CssComponent"},
    date_format{"%Y-%m-%d"}, day{"day"}, description{"description"}, extreme_infix{" - E "},
    extremes{"extremes"}, fatigue{"fatigue"}, frequent{"frequent"}, fundamental{"fundamental"},
    id{"id"}, MatConcrete{"MatConcrete"}, MatReinforcement{"MatReinforcement"}, month{"month"},
    quasi_permanent{"quasi_permanent"}, ReferenceElement{"_ReferenceElement"},
    reinf_section{"reinf_section"}, ReinforcedBar{"ReinforcedBar"},
    StandardCheckSectionExtreme{"StandardCheckSectionExtreme"}, Stirrup{"Stirrup"},
    strftime{"strftime"}, year{"year"};
} // namespace names

namespace {

constexpr double degree = 0.017453292519943295; // pi / 180 as a double

// An attribute read by a hook, with the place it had in the instances of the class met last.
struct Attr {
    Name name;
    AttributeSlot slot = {};
};

// self.<attr>, read straight from the instance where its class allows.
nb::object read(nb::handle self, Attr& attr) {
    // A null here only means that the direct read gave nothing; the ordinary lookup below then
    // decides, including the error for a missing attribute. The found value is borrowed into an
    // owning object, so it stays alive if the attribute is rebound meanwhile.
    if (PyObject* v = direct_get(self.ptr(), attr.name.ptr(), attr.slot))
        return nb::borrow(v);
    return getattr(self, attr.name);
}

// The attributes the hooks read, kept with the module.
struct HookAttrs : ModuleState::Native {
    // The public attributes of ProjectData and CodeSettings, each written under its own name.
    Attr project_texts[4] = {
        {Name{"name"}}, {Name{"number"}}, {Name{"description"}}, {Name{"author"}}};
    // Kept apart from the text attributes because its value is converted, and placed between the
    // two arrays because the output is written in this order.
    Attr project_date{Name{"date"}};
    Attr project_tail[3] = {
        {Name{"national_annex"}}, {Name{"fatigue_check"}}, {Name{"design_working_life"}}};
    Attr settings_evaluation{Name{"evaluation_interaction_diagram"}};
    // Only these three are converted on output; the objects themselves keep the value as given.
    Attr settings_angles[3] = {{Name{"theta"}}, {Name{"theta_min"}}, {Name{"theta_max"}}};
    Attr settings_tail[3] = {{Name{"n_cycles_fatigue"}},
                             {Name{"no_resistance_concrete_tension_1d"}},
                             {Name{"type_sls_calculation"}}};
    // These names carry an underscore while the output keys do not, so the serialiser pairs them
    // with separate key names instead of using set_unless_none.
    Attr section_description{Name{"_description"}}, section_member{Name{"_check_member"}},
        section_reinforced{Name{"_reinf_section"}}, section_extremes{Name{"_extremes"}};
    Attr components{Name{"_components"}}, bars{Name{"_bars"}}, stirrups{Name{"_stirrups"}};
};

HookAttrs& hook_attrs(const Call& c) {
    return c.state().native<HookAttrs>();
}

void set(nb::handle dict, Name& key, nb::handle value) {
    checked_status(PyDict_SetItem(dict.ptr(), key.ptr(), value.ptr()));
}

// self.<attr> written under its name when it is not None.
void set_unless_none(nb::handle dict, nb::handle self, Attr& attr) {
    // Only None is left out. False, 0 and an empty string are written, so a fatigue_check of False
    // still appears in the output.
    nb::object v = read(self, attr);
    if (!v.is_none())
        set(dict, attr.name, v);
}

// list.append(item): straight into an exact list, else through its method.
void append_to(nb::handle list, nb::handle item) {
    // A subclass of list may override append, and PyList_Append would bypass that override; hence
    // the test for the exact type.
    if (PyList_CheckExact(list.ptr()))
        checked_status(PyList_Append(list.ptr(), item.ptr()));
    else
        call_method(list, names::append, {item});
}

// _ReferenceElement(material.id, type_name)
nb::object link(Call& c, nb::handle material, Name& type_name) {
    // Only the id of the material is used. The child holds a reference made of that id and the
    // type name, not the material object.
    nb::object id = getattr(material, names::id);
    return construct(c.global(names::ReferenceElement), {id, type_name});
}

// date.strftime("%Y-%m-%d"). For the standard library's own date and datetime (static types, so
// their names::strftime is theirs) of a four-digit year, the C library's text is "YYYY-MM-DD",
// written here without the round through the time tuple; anything else is asked.
nb::object date_text(nb::handle date) {
    PyTypeObject* type = Py_TYPE(date.ptr());
    if (!PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE) &&
        (std::strcmp(type->tp_name, "datetime.date") == 0 ||
         std::strcmp(type->tp_name, "datetime.datetime") == 0)) {
        const long year = PyLong_AsLong(getattr(date, names::year).ptr());
        const long month = PyLong_AsLong(getattr(date, names::month).ptr());
        const long day = PyLong_AsLong(getattr(date, names::day).ptr());
        // PyLong_AsLong reports a failure through the pending exception, so this has to be tested
        // before the three numbers are used.
        if (PyErr_Occurred())
            throw_pending();
        // Below 1000 the padding of %Y depends on the platform's C library, so those years go to
        // strftime. Within the range, year 2024, month 3, day 7 gives "2024-03-07", ten characters
        // and the terminator.
        if (year >= 1000 && year <= 9999) {
            char text[16];
            std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", year, month, day);
            return make_str(text);
        }
    }
    return call_method(date, names::strftime, {names::date_format});
}

// Raises ValueError and does not return, so callers can use it as a plain statement without a
// return after it.
[[noreturn]] void refuse(const char* message) {
    raise(nb::handle(PyExc_ValueError), message);
}

} // namespace

nb::object project_data_serialize(Call& c) {
    HookAttrs& a = hook_attrs(c);
    nb::handle self = c.self();
    // Room for all keys: four texts, the date and three tail attributes. It is a capacity only;
    // attributes that are None leave the dict smaller.
    nb::object out = checked(presized_dict(8));
    for (Attr& attr : a.project_texts)
        set_unless_none(out, self, attr);
    nb::object date = read(self, a.project_date);
    if (!date.is_none())
        set(out, a.project_date.name, date_text(date));
    for (Attr& attr : a.project_tail)
        set_unless_none(out, self, attr);
    return out;
}

nb::object code_settings_serialize(Call& c) {
    HookAttrs& a = hook_attrs(c);
    nb::handle self = c.self();
    nb::object out = checked(presized_dict(7));
    set_unless_none(out, self, a.settings_evaluation);
    for (Attr& attr : a.settings_angles) {
        nb::object v = read(self, attr);
        // The test for None has to come before the conversion to double. An angle of 45 is written
        // as about 0.7854, always as a float even when an int was stored.
        if (!v.is_none())
            set(out, attr.name, make_float(to_double(v) * degree));
    }
    for (Attr& attr : a.settings_tail)
        set_unless_none(out, self, attr);
    return out;
}

nb::object check_section_serialize(Call& c) {
    HookAttrs& a = hook_attrs(c);
    nb::handle self = c.self();
    // The super lookup starts from the class that defines this method, not from the type of self.
    // For a StandardCheckSection the latter would find this same method again and recurse without
    // end.
    nb::object base = call(super_attr(defining_class(c), self, names::_serialize));
    // Works on a copy, so the keys added below do not change a dict that the base method may still
    // hold. Anything other than an exact dict is passed through dict().
    nb::object out = PyDict_CheckExact(base.ptr())
                         ? checked(PyDict_Copy(base.ptr()))
                         : call(nb::handle(reinterpret_cast<PyObject*>(&PyDict_Type)), {base});
    set(out, names::description, read(self, a.section_description));
    set(out, names::check_member, read(self, a.section_member));
    set(out, names::reinf_section, read(self, a.section_reinforced));
    nb::object extremes = read(self, a.section_extremes);
    // With no extremes the key is left out altogether, rather than written with an empty list.
    if (truth(extremes)) {
        nb::object pairs = checked(PyList_New(0));
        nb::object it = iterate(extremes);
        for (nb::object e = next_item(it); e.is_valid(); e = next_item(it)) {
            // Each extreme is paired with the bare name of its class, for example
            // ("StandardCheckSectionExtreme", e). The extreme goes in as an object and is not
            // serialised here.
            nb::object name = checked(PyType_GetName(Py_TYPE(e.ptr())));
            nb::object pair = nb::make_tuple(name, e);
            checked_status(PyList_Append(pairs.ptr(), pair.ptr()));
        }
        set(out, names::extremes, pairs);
    }
    return out;
}

// Steps of _CssComponent.__init__(self, id_, material, outline, openings).
nb::object css_component_counts(Call& c) {
    // Two points are refused, three pass. The outline is tested before any opening; openings may
    // be None or empty, but each one present needs three points as well.
    if (length(c[3]) < 3)
        refuse("'outline' of subcomponent of CrossSectionComponent should have at least three "
               "points");
    if (!c[4].is_none()) {
        nb::object it = iterate(c[4]);
        for (nb::object opening = next_item(it); opening.is_valid(); opening = next_item(it))
            if (length(opening) < 3)
                refuse("'openings' of subcomponent of CrossSectionComponent should have at "
                       "least three points");
    }
    return nb::none();
}

// Step of Stirrup.__init__(self, points, ...): points[0][0] is an int or a float.
nb::object stirrup_start_point(Call& c) {
    nb::object zero = checked(PyLong_FromLong(0));
    // For points [(0.1, 0.2), ...] this is 0.1. If the first entry were a segment made of points,
    // it would be a tuple and be refused below. Only this one number is looked at.
    nb::object first = get_item(get_item(c[1], zero), zero);
    if (!PyLong_Check(first.ptr()) && !PyFloat_Check(first.ptr()))
        refuse("First entry of 'points' is the start-point and must be of type Tuple[float, "
               "float].");
    return nb::none();
}

// CrossSectionComponent.create_component(self, outline, material, *, openings=None)
nb::object create_component(Call& c) {
    nb::handle self = c.self();
    nb::object material = link(c, c[2], names::MatConcrete);
    nb::object components = read(self, hook_attrs(c).components);
    // Ids count from 1 by the present length: with three components in the list the new one gets
    // 4.
    nb::object id = checked(PyLong_FromSsize_t(length(components) + 1));
    // The constructor takes id, material, outline, openings, so the method's own arguments are
    // reordered here. An outline or opening that is too short raises in this call, before the list
    // is touched.
    nb::object component = construct(c.global(names::CssComponent), {id, material, c[1], c[3]});
    append_to(components, component);
    return nb::none();
}

// ReinforcedCrossSection.create_bar(self, coordinates, diameter, material)
nb::object create_bar(Call& c) {
    nb::object material = link(c, c[3], names::MatReinforcement);
    nb::object bar = construct(c.global(names::ReinforcedBar), {c[1], c[2], material});
    append_to(read(c.self(), hook_attrs(c).bars), bar);
    return nb::none();
}

// ReinforcedCrossSection.create_bar_layer(self, *, origin, diameter, material, number_of_bars,
// delta_y=None, delta_z=None)
nb::object create_bar_layer(Call& c) {
    nb::handle self = c.self(), origin = c[1], diameter = c[2], count = c[4];
    nb::handle delta_y = c[5], delta_z = c[6];
    nb::object two = checked(PyLong_FromLong(2)), one = checked(PyLong_FromLong(1));
    // The spacing is divided by the count minus one, so a single bar would divide by zero.
    if (compare(count, two, Py_LT))
        refuse("'number_of_bars' should be > 1");
    // Without either distance all bars would lie on the origin. One of them is enough; the other
    // direction then has a step of 0.0.
    if (delta_y.is_none() && delta_z.is_none())
        refuse("Either 'delta_y' or 'delta_z' should be defined");
    nb::object material = link(c, c[3], names::MatReinforcement);
    nb::object zero_step = make_float(0.0);
    // The deltas are the whole extent of the layer, not the spacing: a delta_y of 0.3 with 4 bars
    // gives steps of 0.1.
    nb::object step_y = delta_y.is_none() ? zero_step : true_divide(delta_y, subtract(count, one));
    nb::object step_z = delta_z.is_none() ? zero_step : true_divide(delta_z, subtract(count, one));
    // range(number_of_bars), which refuses what it refuses (3.0 among them).
    nb::object indices = call(nb::handle(reinterpret_cast<PyObject*>(&PyRange_Type)), {count});
    nb::object cls = c.global(names::ReinforcedBar);
    // The bars are collected here first, so an error at a later bar leaves the section's own list
    // as it was.
    nb::object bars = checked(PyList_New(0));
    nb::object zero = checked(PyLong_FromLong(0));
    nb::object it = iterate(indices);
    for (nb::object i = next_item(it); i.is_valid(); i = next_item(it)) {
        // Index 0 lies on the origin and the last index at origin plus delta, apart from rounding.
        nb::object y = add(get_item(origin, zero), multiply(step_y, i));
        nb::object z = add(get_item(origin, one), multiply(step_z, i));
        nb::object coordinates = nb::make_tuple(y, z);
        checked_status(
            PyList_Append(bars.ptr(), construct(cls, {coordinates, diameter, material}).ptr()));
    }
    nb::object target = read(self, hook_attrs(c).bars);
    // Assigning to an empty slice at the end extends the list in one step; a start beyond the
    // length is clamped to the length. Other list types get one append for each bar.
    if (PyList_CheckExact(target.ptr()))
        checked_status(PyList_SetSlice(target.ptr(), PY_SSIZE_T_MAX, PY_SSIZE_T_MAX, bars.ptr()));
    else
        for (Py_ssize_t k = 0; k < PyList_GET_SIZE(bars.ptr()); ++k)
            call_method(target, names::append, {nb::handle(PyList_GET_ITEM(bars.ptr(), k))});
    return nb::none();
}

// ReinforcedCrossSection.create_stirrup(self, points, diameter, material, distance, ...)
nb::object create_stirrup(Call& c) {
    nb::object material = link(c, c[3], names::MatReinforcement);
    // The arguments from distance onward are passed on by position, so the method and the Stirrup
    // constructor have to list them in the same order.
    nb::object stirrup =
        construct(c.global(names::Stirrup), {c[1], c[2], material, c[4], c[5], c[6], c[7], c[8]});
    append_to(read(c.self(), hook_attrs(c).stirrups), stirrup);
    return nb::none();
}

// CheckSection.create_extreme(self, *, description=None, names::accidental=None,
// names::fatigue=None, names::frequent=None, names::fundamental=None, names::characteristic=None,
// names::quasi_permanent=None)
nb::object create_extreme(Call& c) {
    HookAttrs& a = hook_attrs(c);
    nb::handle self = c.self();
    nb::object extremes = read(self, a.section_extremes);
    nb::object description = nb::borrow(c[1]);
    // None and the empty string both lead to the default name. For a section described as "Beam"
    // that already has two extremes it is "Beam - E 3".
    if (!truth(description)) {
        nb::object own = checked(PyObject_Str(read(self, a.section_description).ptr()));
        nb::object number = checked(PyLong_FromSsize_t(length(extremes) + 1));
        nb::object text = checked(PyUnicode_Concat(own.ptr(), names::extreme_infix.ptr()));
        nb::object digits = checked(PyObject_Str(number.ptr()));
        description = checked(PyUnicode_Concat(text.ptr(), digits.ptr()));
    }
    // The constructor accepts these by keyword only. The indices follow create_extreme, where
    // fatigue is the third argument, while here it comes after quasi_permanent; the names keep the
    // pairs right.
    nb::object extreme = construct(c.global(names::StandardCheckSectionExtreme), {},
                                   {{names::accidental, c[2]},
                                    {names::frequent, c[4]},
                                    {names::fundamental, c[5]},
                                    {names::characteristic, c[6]},
                                    {names::quasi_permanent, c[7]},
                                    {names::fatigue, c[3]},
                                    {names::description, description}});
    append_to(extremes, extreme);
    return nb::none();
}

} // namespace tarnel::fennick_objects
