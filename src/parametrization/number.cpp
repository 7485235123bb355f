// Bodies of the number fields: limits and step, the definition and evaluated entries, the limit
// reports and violations, and the value test.
#include "fast.h"

#include <string>

namespace tarnel::parametrization {

namespace {

// Tells a static limit from one that has to be evaluated, such as a lookup or a callable.
// Subclasses pass as well, so True counts as an int here.
bool is_int_or_float(nb::handle obj) {
    return PyLong_Check(obj.ptr()) || PyFloat_Check(obj.ptr());
}

// Yields the limit for the value test. The shortcut needs an exact int, float or None and a class
// that still runs the module's own get_min_max; an override is called even for a plain number,
// since it may change the result.
nb::object limit_of(nb::handle self, Name& attr, nb::handle params) {
    nb::object limit = getattr(self, attr);
    // None and a plain number come back unchanged from the module's own evaluation.
    if ((limit.is_none() || PyLong_CheckExact(limit.ptr()) || PyFloat_CheckExact(limit.ptr())) &&
        runs_own(self, names::get_min_max, field_get_min_max))
        return limit;
    // The value test has no entity at hand, so a fixed id of 1 and a fixed name stand in for it.
    nb::object one = checked(PyLong_FromLong(1));
    return call_method_kw(self, names::get_min_max, {limit, params},
                          {{names::entity_id, one}, {names::entity_name, names::entity}});
}

// Shared body of the min and max handlers. It goes through the method on self, so a subclass that
// overrides handle_min_max is still reached, and origin tells that method which limit is meant.
nb::object handle_one(Call& c, Name& origin) {
    auto [self, params, array_name, entity_id, entity_name, param_path] = c.args<6>();
    return call_method_kw(self, names::handle_min_max, {params, array_name},
                          {{names::origin, origin},
                           {names::entity_id, entity_id},
                           {names::entity_name, entity_name},
                           {names::kw_param_path, param_path}});
}

} // namespace

// An object that is not a str compares unequal instead of raising, so None can be passed without a
// test beforehand.
bool text_equals(nb::handle obj, const char* text) {
    return PyUnicode_Check(obj.ptr()) && PyUnicode_CompareWithASCIIString(obj.ptr(), text) == 0;
}

// PyTuple_SET_ITEM steals a reference, while the handles passed in are borrowed; each item
// therefore gets a new reference first.
nb::object triple(nb::handle a, nb::handle b, bool flag) {
    nb::object out = checked(PyTuple_New(3));
    PyTuple_SET_ITEM(out.ptr(), 0, Py_NewRef(a.ptr()));
    PyTuple_SET_ITEM(out.ptr(), 1, Py_NewRef(b.ptr()));
    PyTuple_SET_ITEM(out.ptr(), 2, Py_NewRef(flag ? Py_True : Py_False));
    return out;
}

// The structured binding goes by position, so its order has to agree with the declared signature.
// The base initialiser runs first, and the number attributes are stored after the checks, so a
// refused argument leaves step, min, max, num_decimals and variant unset by this call.
nb::object number_init(Call& c) {
    auto [self, ui_name, name, prefix, suffix, default_, step, min, max, num_decimals, visible,
          flex, variant, description] = c.args<14>();
    // The base class is fetched from the module's globals at call time and its initialiser gets
    // self explicitly, as an unbound call.
    call_kw(getattr(c.global(names::Field), names::dunder_init), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::k_prefix, prefix},
             {names::k_suffix, suffix},
             {names::k_default, default_},
             {names::k_flex, flex},
             {names::kw_visible, visible},
             {names::kw_description, description}});
    check_signature(c, min, ui_name);
    check_signature(c, max, ui_name);
    // None means no variant was chosen and passes; apart from that just the two listed texts are
    // accepted.
    if (!variant.is_none() && !text_equals(variant, "standard") && !text_equals(variant, "slider"))
        raise(PyExc_ValueError, "NumberField '" + to_text(variant) + "' is not a valid variant.");
    // A slider needs two fixed ends. With min 0 and max 10 it is accepted, with max None it raises
    // ValueError, and with a callable as max it raises TypeError.
    if (text_equals(variant, "slider")) {
        if (min.is_none() || max.is_none())
            raise(PyExc_ValueError,
                  "Both 'min' and 'max' need to be defined if variant is 'slider'");
        if (!is_int_or_float(min) || !is_int_or_float(max))
            raise(PyExc_TypeError, "Both 'min' and 'max' need to be static if variant is 'slider'");
    }
    setattr(self, names::step, step);
    setattr(self, names::min, min);
    setattr(self, names::max, max);
    setattr(self, names::num_decimals, num_decimals);
    setattr(self, names::variant, variant);
    return nb::none();
}

// An integer field is a number field with num_decimals fixed at 0 and no variant, so limits and
// step pass through the same checks as in number_init.
nb::object integer_init(Call& c) {
    auto [self, ui_name, name, prefix, suffix, default_, step, min, max, visible, flex,
          description] = c.args<12>();
    nb::object zero = checked(PyLong_FromLong(0));
    call_kw(getattr(c.global(names::NumberField), names::dunder_init), {self, ui_name},
            {{names::kw_name, name},
             {names::k_prefix, prefix},
             {names::k_suffix, suffix},
             {names::k_default, default_},
             {names::kw_step, step},
             {names::k_min, min},
             {names::k_max, max},
             {names::kw_num_decimals, zero},
             {names::kw_visible, visible},
             {names::k_flex, flex},
             {names::kw_variant, Py_None},
             {names::kw_description, description}});
    return nb::none();
}

namespace {

// _validate_parameters on the limits and the step; `step` is read only when it is needed.
template <typename Step> void check_limits(Call& c, nb::handle min, nb::handle max, Step step_of) {
    // Text is refused before the number test, because that test merely ends the check without an
    // error.
    if (PyUnicode_Check(min.ptr()) || PyUnicode_Check(max.ptr()))
        raise(PyExc_ValueError, "Min or max is of type str!");
    // A missing or dynamic limit cannot be compared yet, so the order of the limits and the step
    // go unchecked unless both ends are numbers.
    if (!is_number(c, min) || !is_number(c, max))
        return;
    if (compare(min, max, Py_GT))
        raise(PyExc_ValueError, "min is larger than max");
    // The step is fetched this late so that the attribute read is skipped when the limits have
    // already settled the matter.
    nb::object step = step_of();
    if (step.is_none())
        return;
    // The range has to hold a whole number of steps: 0 to 10 with step 2.5 leaves 0 and passes,
    // with step 3 it leaves 1 and is refused. A step of 0 fails in the remainder itself with
    // ZeroDivisionError.
    nb::object remainder = checked(PyNumber_Remainder(subtract(max, min).ptr(), step.ptr()));
    const double rest = to_double(remainder), interval = to_double(step);
    const double atol = to_double(c.global(names::atol));
    // Float rounding can leave a remainder just under one full step: 1.0 % 0.1 gives
    // 0.09999999999999995. Closeness to the step therefore counts as well as closeness to 0, where
    // a relative tolerance has no effect and atol has to do the work.
    if (!isclose(rest, 0.0, 1e-09, atol) && !isclose(rest, interval, 1e-09, atol))
        raise(PyExc_ValueError, "Provided step not valid");
}

} // namespace

// Besides being the method body, this function is what check_number_value compares against to see
// whether a class has overridden the check.
nb::object number_validate_parameters(Call& c) {
    nb::handle self = c.self();
    nb::object min = getattr(self, names::min), max = getattr(self, names::max);
    check_limits(c, min, max, [&] { return getattr(self, names::step); });
    return nb::none();
}

// Builds the definition without evaluating anything. The check is called as a method so an
// override takes part, and it runs first so that bad limits raise before an entry exists.
nb::object number_entry(Call& c) {
    auto [self, name] = c.args<2>();
    call_method(self, names::validate_parameters);
    nb::dict options;
    nb::object min = getattr(self, names::min), max = getattr(self, names::max);
    // Static limits alone go into the options; a lookup or callable is left out here and gets its
    // value in number_generate.
    if (is_int_or_float(min))
        set_item(options, names::k_min, min);
    if (is_int_or_float(max))
        set_item(options, names::k_max, max);
    nb::dict entry = entry_head(self, name);
    set_item(entry, names::k_prefix, getattr(self, names::prefix));
    set_item(entry, names::k_suffix, getattr(self, names::suffix));
    set_item(entry, names::k_options, options);
    set_item(entry, names::k_default, getattr(self, names::default_));
    set_item(entry, names::kw_num_decimals, getattr(self, names::num_decimals));
    set_item(entry, names::k_flex, getattr(self, names::flex));
    entry_tail(entry);
    // Step and variant are added after the tail so that they come last in the dict, and they are
    // absent rather than None when unset. build_entry has to keep the same order.
    nb::object step = getattr(self, names::step);
    if (!step.is_none())
        set_item(entry, names::kw_step, step);
    nb::object variant = getattr(self, names::variant);
    if (!variant.is_none())
        set_item(entry, names::kw_variant, variant);
    return std::move(entry);
}

// Turns the definition into an evaluated entry: visibility first, then the limits, then the three
// keys that depend on them are overwritten. Each stage is a method call on self, so overrides in
// subclasses are honoured.
nb::object number_generate(Call& c) {
    auto [self, name, params, entity_id, entity_name, array_name] = c.args<6>();
    nb::object entry = call_method(self, names::generate_entity_type, {name});
    nb::list reports;
    bool violated = false;
    nb::object pair = call_method_kw(
        self, names::handle_visible, {getattr(self, names::visible), params, array_name},
        {{names::entity_id, entity_id}, {names::entity_name, entity_name}});
    nb::object visible_report[2];
    unpack(pair, visible_report, 2);
    if (!visible_report[1].is_none())
        reports.append(visible_report[1]);
    nb::dict options;
    // A hidden field has no limits evaluated. Its options end up empty, since the fresh dict also
    // replaces the static limits that the definition put there.
    if (truth(visible_report[0])) {
        // The stored value is looked up under the name in the entry, which can differ from the
        // name argument when the field has its own name.
        nb::object path = get_item(entry, names::kw_name);
        nb::object limits[2][3];
        Name* handlers[2] = {&names::handle_min, &names::handle_max};
        // Min is handled before max, which fixes the order of the reports. Each handler must give
        // three items: limit, report or None, and whether the stored value breaks the limit.
        for (int i = 0; i < 2; ++i) {
            unpack(call_method_kw(self, *handlers[i], {params, array_name},
                                  {{names::entity_id, entity_id},
                                   {names::entity_name, entity_name},
                                   {names::kw_param_path, path}}),
                   limits[i], 3);
            if (!limits[i][1].is_none())
                reports.append(limits[i][1]);
        }
        violated = truth(limits[0][2]) || truth(limits[1][2]);
        if (!limits[0][0].is_none())
            set_item(options, names::k_min, limits[0][0]);
        if (!limits[1][0].is_none())
            set_item(options, names::k_max, limits[1][0]);
    }
    // These keys replace the values set by the definition; assigning to an existing dict key keeps
    // its position.
    set_item(entry, names::kw_visible, visible_report[0]);
    set_item(entry, names::k_options, options);
    set_item(entry, names::callback_exceptions, reports);
    nb::list summaries, violations;
    // For a field inside an array the summaries and violations stay empty, while its reports are
    // still carried in the entry under callback_exceptions.
    if (array_name.is_none()) {
        nb::object label = getattr(self, names::ui_name);
        add_report_summaries(summaries, label, name, reports);
        if (violated)
            violations.append(violation_summary(label, name));
    }
    return evaluation_result(entry, summaries, violations);
}

// Evaluates one limit and returns limit, report and violated flag. With origin "min", a limit of 5
// and a stored value of 3, the result is (5, None, True).
nb::object number_handle_min_max(Call& c) {
    auto [self, params, array_name, origin, entity_id, entity_name, param_path] = c.args<7>();
    const bool is_min = text_equals(origin, "min");
    if (!is_min && !text_equals(origin, "max"))
        raise(PyExc_ValueError, "'origin' should be 'min' or 'max'");
    nb::object constraint = getattr(self, is_min ? names::min : names::max);
    nb::object limit = nb::none(), report = nb::none();
    try {
        limit = call_method_kw(self, names::get_min_max, {constraint, params, array_name},
                               {{names::entity_id, entity_id}, {names::entity_name, entity_name}});
    } catch (nb::python_error& e) {
        // An ordinary Python exception from evaluating the limit becomes a report;
        // KeyboardInterrupt and SystemExit do not derive from Exception and travel on.
        if (!e.matches(PyExc_Exception))
            throw;
        report = failure_report(c, origin, e);
    }
    bool violated = false;
    // After a failed evaluation the limit is still None, so a field yields a report or a violation
    // for one limit, not both.
    if (array_name.is_none() && !limit.is_none()) {
        nb::object stored;
        try {
            stored = read_key(c, params, param_path);
        } catch (nb::python_error& e) {
            // A parameter that has not been stored leaves the object invalid, which counts as no
            // violation. Other errors from the read are passed on.
            if (!e.matches(c.global(names::param_not_found)))
                throw;
        }
        // The comparison is strict, so a stored value equal to the limit is allowed.
        if (stored.is_valid() && !stored.is_none())
            violated = compare(stored, limit, is_min ? Py_LT : Py_GT);
    }
    return triple(limit, report, violated);
}

// The dict key doubles as the origin, so its text has to be "min"; handle_min_max raises
// ValueError for anything but "min" or "max".
nb::object number_handle_min(Call& c) {
    return handle_one(c, names::k_min);
}

nb::object number_handle_max(Call& c) {
    return handle_one(c, names::k_max);
}

nb::object number_validation(Call& c) {
    auto [self, value, params] = c.args<3>();
    check_number_value(c, self, value, params);
    return nb::none();
}

// Success is silent and failure is an exception. The order decides which message the user gets:
// type of the value, whole number, the field's own limits and step, and last the range.
void check_number_value(Call& c, nb::handle self, nb::handle value, nb::handle params) {
    if (!is_number(c, value))
        raise(PyExc_ValueError, "NumberField value " + to_text(value) + " is not a number but " +
                                    to_text(type_of(value)));
    // The test is on the Python type and not on the amount, so 3.0 is refused in an integer field.
    if (text_equals(getattr(self, names::_type), "integer") && !PyLong_Check(value.ptr()))
        raise(PyExc_ValueError, "IntegerField value " + to_text(value) + " is not an integer but " +
                                    to_text(type_of(value)));
    // With the module's own check in place it is run directly, saving a method call; an overridden
    // one is called through self.
    if (runs_own(self, names::validate_parameters, number_validate_parameters)) {
        nb::object min = getattr(self, names::min), max = getattr(self, names::max);
        check_limits(c, min, max, [&] { return getattr(self, names::step); });
    } else
        call_method(self, names::validate_parameters);
    // Both limits are evaluated before either is compared, so an error in evaluating max surfaces
    // even when the value is already below min.
    nb::object lower = limit_of(self, names::min, params);
    nb::object upper = limit_of(self, names::max, params);
    // A limit of None leaves that side open, and both ends are inclusive: with 0 and 10 the value
    // 10 passes and 10.5 raises.
    if (!lower.is_none() && compare(value, lower, Py_LT))
        raise(PyExc_ValueError,
              "NumberField value " + to_text(value) + " is lower than minimum " + to_text(lower));
    if (!upper.is_none() && compare(value, upper, Py_GT))
        raise(PyExc_ValueError,
              "NumberField value " + to_text(value) + " is higher than maximum " + to_text(upper));
}

} // namespace tarnel::parametrization

// ---- The fast paths for the module's own number fields ------------------------------------

namespace tarnel::parametrization {

namespace {

// Positions in the attribute array that the fast paths share. The order has to match the name list
// in number_attrs, so a new entry must go in at the same place in both, ahead of AttrCount, which
// sizes the arrays.
enum Attr {
    UiName,
    OwnName,
    Description,
    Prefix,
    Suffix,
    Default,
    Flex,
    Visible,
    Step,
    Min,
    Max,
    NumDecimals,
    Variant,
    AttrCount
};

// Fills the array, which must have room for AttrCount objects. On false the callers give up the
// fast path at once and signal that with an empty object or false.
bool number_attrs(const Fast& f, nb::handle self, nb::object* a) {
    // NumberField and IntegerField.
    return read_attrs(self,
                      {&names::ui_name, &names::_name, &names::_description, &names::prefix,
                       &names::suffix, &names::default_, &names::flex, &names::visible,
                       &names::step, &names::min, &names::max, &names::num_decimals,
                       &names::variant},
                      a, f.caches.number_fields);
}

// PyDict_SetItem takes its own references, so borrowed handles can be passed and the caller keeps
// what it owns.
void put(nb::handle dict, nb::handle key, nb::handle value) {
    checked_status(PyDict_SetItem(dict.ptr(), key.ptr(), value.ptr()));
}

// Produces the same entry as number_entry from attributes already read. It does not check the
// limits, so callers run check_limits first.
nb::object build_entry(const Fast& f, nb::handle self, const nb::object* a, nb::handle name) {
    const bool min = is_int_or_float(a[Min]), max = is_int_or_float(a[Max]);
    nb::object options;
    if (min && max)
        options = shaped(f, Kept::NumberLimits, {&names::k_min, &names::k_max}, {a[Min], a[Max]});
    else if (min)
        options = shaped(f, Kept::NumberMin, {&names::k_min}, {a[Min]});
    else if (max)
        options = shaped(f, Kept::NumberMax, {&names::k_max}, {a[Max]});
    else
        options = checked(PyDict_New());
    // A non-empty own name replaces the dotted name under the name key; parametrization_path keeps
    // the dotted one in either case.
    const bool use_own =
        PyUnicode_Check(a[OwnName].ptr()) && PyUnicode_GET_LENGTH(a[OwnName].ptr()) > 0;
    nb::object reports = checked(PyList_New(0));
    // The keys in the order the entry is built, "step" and "variant" last when they are set.
    Name* names[15] = {&names::kw_name,
                       &names::kw_description,
                       &names::parametrization_path,
                       &names::type,
                       &names::kw_ui_name,
                       &names::k_prefix,
                       &names::k_suffix,
                       &names::k_options,
                       &names::k_default,
                       &names::kw_num_decimals,
                       &names::k_flex,
                       &names::kw_visible,
                       &names::callback_exceptions};
    // These are borrowed handles, so the attribute array, options and reports have to stay alive
    // until shaped has returned. Visible starts as None and reports as an empty list;
    // number_generate_fast replaces both.
    nb::handle values[15] = {use_own ? nb::handle(a[OwnName]) : name,
                             a[Description],
                             name,
                             Fast::type_text(self),
                             a[UiName],
                             a[Prefix],
                             a[Suffix],
                             options,
                             a[Default],
                             a[NumDecimals],
                             a[Flex],
                             Py_None,
                             reports};
    // Thirteen slots are filled above and two are spare. A step takes slot 13, and a variant takes
    // the next free one: 14 after a step, 13 without. The comma puts the name in before the index
    // moves on, which keeps both arrays aligned.
    size_t n = 13;
    const bool step = !a[Step].is_none(), variant = !a[Variant].is_none();
    if (step)
        names[n] = &names::kw_step, values[n++] = a[Step];
    if (variant)
        names[n] = &names::kw_variant, values[n++] = a[Variant];
    // The shape has to agree with the optional keys just added, one kind for each of the four
    // combinations.
    const Kept shape = step ? (variant ? Kept::NumberEntryStepVariant : Kept::NumberEntryStep)
                            : (variant ? Kept::NumberEntryVariant : Kept::NumberEntry);
    return shaped(f, shape, names, values, n);
}

// _handle_min_max_constraint: the limit, its report and, outside a dynamic array, whether the
// stored value breaks it.
nb::object limit_of_field(const Fast& f, nb::handle self, nb::handle constraint, bool is_min,
                          nb::handle params, nb::handle array_name, nb::handle entity_id,
                          nb::handle entity_name, nb::handle path, nb::object& report,
                          bool& violated) {
    // None is also what remains after a failed evaluation, and it keeps the stored value from
    // being compared.
    nb::object limit = nb::none();
    try {
        limit =
            get_min_max(f, type_of(self), constraint, params, array_name, entity_id, entity_name);
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_Exception))
            throw;
        report = failure_report(f.c, is_min ? names::k_min : names::k_max, e);
    }
    if (array_name.is_none() && !limit.is_none()) {
        // An invalid object or None means there is no stored value to judge. The violated flag is
        // then left untouched, so the caller has to set it to false beforehand.
        nb::object stored = find_key(f, params, path);
        if (stored.is_valid() && !stored.is_none())
            violated = compare(stored, limit, is_min ? Py_LT : Py_GT);
    }
    return limit;
}

// Counterpart of check_number_value with the same order and messages, working on attributes
// already read and without looking up methods on self. The params may also be a single table row,
// as in number_cell_fast.
void number_value_test(const Fast& f, nb::handle self, const nb::object* a, nb::handle value,
                       nb::handle params) {
    Call& c = f.c;
    if (!is_number(c, value))
        raise(PyExc_ValueError, "NumberField value " + to_text(value) + " is not a number but " +
                                    to_text(type_of(value)));
    if (text_equals(Fast::type_text(self), "integer") && !PyLong_Check(value.ptr()))
        raise(PyExc_ValueError, "IntegerField value " + to_text(value) + " is not an integer but " +
                                    to_text(type_of(value)));
    check_limits(c, a[Min], a[Max], [&] { return a[Step]; });
    // No array and no real entity are involved in a value test, hence None and the placeholders.
    // As in the slower path, both limits are known before the first comparison.
    nb::object lower = get_min_max(f, type_of(self), a[Min], params, nb::none(), placeholder_id(),
                                   placeholder_name());
    nb::object upper = get_min_max(f, type_of(self), a[Max], params, nb::none(), placeholder_id(),
                                   placeholder_name());
    if (!lower.is_none() && compare(value, lower, Py_LT))
        raise(PyExc_ValueError,
              "NumberField value " + to_text(value) + " is lower than minimum " + to_text(lower));
    if (!upper.is_none() && compare(value, upper, Py_GT))
        raise(PyExc_ValueError,
              "NumberField value " + to_text(value) + " is higher than maximum " + to_text(upper));
}

} // namespace

// An empty result means the field does not qualify and the caller has to take the ordinary path;
// bad limits do not fall back but raise.
nb::object number_entry_fast(const Fast& f, nb::handle self, nb::handle name) {
    nb::object a[AttrCount];
    if (!number_attrs(f, self, a))
        return {};
    check_limits(f.c, a[Min], a[Max], [&] { return a[Step]; });
    return build_entry(f, self, a, name);
}

// True means the limits and step were checked and hold, false that nothing was checked; a failed
// check throws.
bool number_check_fast(const Fast& f, nb::handle self) {
    nb::object a[AttrCount];
    if (!number_attrs(f, self, a))
        return false;
    check_limits(f.c, a[Min], a[Max], [&] { return a[Step]; });
    return true;
}

// Follows number_generate step by step on attributes read once at the start, calling the shared
// functions directly where that one calls methods on self. An empty result is returned before any
// evaluation takes place.
nb::object number_generate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle entity_id, nb::handle entity_name,
                                nb::handle array_name) {
    nb::object a[AttrCount];
    if (!number_attrs(f, self, a))
        return {};
    check_limits(f.c, a[Min], a[Max], [&] { return a[Step]; });
    nb::object entry = build_entry(f, self, a, name);
    nb::list reports;
    nb::object report = nb::none();
    // Visibility comes first because it decides whether the limits are evaluated, and its report
    // precedes theirs in the list.
    nb::object visible = handle_visible(f, type_of(self), a[Visible], params, array_name, entity_id,
                                        entity_name, report);
    if (!report.is_none())
        reports.append(report);
    // A separate dict, not the one inside the entry: a hidden field must end with empty options
    // even if build_entry put static limits there.
    nb::object options = checked(PyDict_New());
    bool violated = false;
    if (truth(visible)) {
        // The reference is borrowed from the entry, which outlives its use, and the name key is
        // not replaced below. build_entry sets that key in each shape, so it is present.
        nb::handle path = PyDict_GetItemWithError(entry.ptr(), names::kw_name.ptr());
        nb::object reported[2] = {nb::none(), nb::none()};
        bool broken[2] = {false, false};
        // One limit can fail without affecting the other: if min raises and max is 10, the reports
        // gain one item and the options hold max alone.
        nb::object min = limit_of_field(f, self, a[Min], true, params, array_name, entity_id,
                                        entity_name, path, reported[0], broken[0]);
        if (!reported[0].is_none())
            reports.append(reported[0]);
        nb::object max = limit_of_field(f, self, a[Max], false, params, array_name, entity_id,
                                        entity_name, path, reported[1], broken[1]);
        if (!reported[1].is_none())
            reports.append(reported[1]);
        violated = broken[0] || broken[1];
        if (!min.is_none())
            put(options, names::k_min, min);
        if (!max.is_none())
            put(options, names::k_max, max);
    }
    // All three keys exist already, so the entry keeps its key order while the provisional values
    // are replaced.
    put(entry, names::kw_visible, visible);
    put(entry, names::k_options, options);
    put(entry, names::callback_exceptions, reports);
    nb::list summaries, violations;
    // A row field reports through its array.
    if (array_name.is_none()) {
        if (PyList_GET_SIZE(reports.ptr()) > 0)
            add_report_summaries(summaries, a[UiName], name, reports);
        if (violated)
            violations.append(violation_summary(a[UiName], name));
    }
    return evaluation_result(f.c, entry, summaries, violations);
}

// Checks one field of a parameter set and, if it passes, adds the value to valid. That same object
// is returned with a new reference, while an empty result again means that the ordinary path is
// needed.
nb::object number_validate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle valid) {
    nb::object a[AttrCount];
    if (!number_attrs(f, self, a))
        return {};
    nb::object path;
    nb::object value = visible_value(f, self, a[OwnName], a[Visible], name, params, path);
    // Without a value there is nothing to test, and valid goes back without an addition for this
    // field.
    if (!value.is_valid())
        return nb::borrow(valid);
    number_value_test(f, self, a, value, params);
    // The value is added after the test, so one that raises does not reach valid. The path comes
    // from visible_value, which filled it in above.
    add_key(f, valid, path, value);
    return nb::borrow(valid);
}

// Tests a single table cell, with its row serving as the params against which dynamic limits are
// evaluated. True means the cell was tested and passed, false that the caller must test it another
// way; a bad value throws.
bool number_cell_fast(const Fast& f, nb::handle self, nb::handle value, nb::handle row) {
    // The kind is checked before any attribute is read, because a cell may belong to a field of
    // another type.
    if (!f.on() || !(f.is(self, Kept::NumberField) || f.is(self, Kept::IntegerField)))
        return false;
    nb::object a[AttrCount];
    if (!number_attrs(f, self, a))
        return false;
    number_value_test(f, self, a, value, row);
    return true;
}

} // namespace tarnel::parametrization
