// The field base: its settings, the default evaluation and validation, and the evaluation of
// visibility and limit operands with their fallbacks and warnings.
#include "fast.h"

#include "binding/access.h"

#include <string>

namespace tarnel::parametrization {

namespace {

std::string text_of(nb::handle obj) {
    return to_text(obj);
}

std::string name_of(nb::handle obj) {
    return to_text(getattr(obj, names::dunder_name));
}

bool is_a(Call& c, nb::handle obj, Name& cls) {
    return is_instance(obj, c.global(cls));
}

bool is_callable(nb::handle obj) {
    return PyCallable_Check(obj.ptr()) != 0;
}

// The exact checks leave out subclasses. bool is a subclass of int, so True and False are not
// accepted as limits.
bool exact_number(nb::handle obj) {
    return PyLong_CheckExact(obj.ptr()) || PyFloat_CheckExact(obj.ptr());
}

nb::object get_key(Call& c, nb::handle params, nb::handle key) {
    return read_key(c, params, key);
}

// All n slots refer to the same object, which suits the None and boolean values it is used for.
// PyList_SET_ITEM takes over a reference, so a new one is made for each slot; n = 0 gives an empty
// list.
nb::object filled_list(Py_ssize_t n, nb::handle value) {
    nb::object out = checked(PyList_New(n));
    for (Py_ssize_t i = 0; i < n; ++i)
        PyList_SET_ITEM(out.ptr(), i, Py_NewRef(value.ptr()));
    return out;
}

nb::object bool_object(bool value) {
    return nb::borrow(value ? Py_True : Py_False);
}

// Reads the key attribute of the exception, so it is meant for errors already matched as
// param_not_found.
nb::object missing_key(const nb::python_error& e) {
    return getattr(e.value(), names::key);
}

// Calls cls.<name>(operand, row, entity_id=..., entity_name=...) for each row.
nb::object per_row(nb::handle cls, Name& name, nb::handle operand, nb::handle rows,
                   nb::handle entity_id, nb::handle entity_name) {
    nb::list out;
    nb::object it = iterate(rows);
    while (nb::object row = next_item(it))
        out.append(
            call_method_kw(cls, name, {operand, row},
                           {{names::entity_id, entity_id}, {names::entity_name, entity_name}}));
    return std::move(out);
}

nb::object call_single(nb::handle cls, Name& name, nb::handle operand, nb::handle params,
                       nb::handle entity_id, nb::handle entity_name) {
    return call_method_kw(cls, name, {operand, params},
                          {{names::entity_id, entity_id}, {names::entity_name, entity_name}});
}

// PyObject_Size signals failure with -1 and a pending Python error, which is turned into a C++
// exception here so that callers can use the result without a check.
Py_ssize_t size_of(nb::handle obj) {
    Py_ssize_t n = PyObject_Size(obj.ptr());
    if (n < 0)
        throw_pending();
    return n;
}

} // namespace

namespace {

// The row whose cell is being validated on this thread, or null outside such a call. The pointer
// is borrowed and does not keep the row alive.
thread_local PyObject* row_cell = nullptr;

} // namespace

// Remembers the previous row, so that scopes can nest. The row must outlive the scope because no
// reference is taken.
RowCellScope::RowCellScope(nb::handle row) : outer_(row_cell) {
    row_cell = row.ptr();
}

// Also runs when the validation throws, so a refused value does not leave its row registered.
RowCellScope::~RowCellScope() {
    row_cell = outer_;
}

// Compares identity, not content: an equal dict that is another object does not match. The null
// test keeps an empty handle from matching when no scope is active.
bool RowCellScope::holds(nb::handle params) {
    return row_cell != nullptr && params.ptr() == row_cell;
}

namespace {

// self._specific_validation(value, row); the module's own value tests run without a call.
void validate_cell(Call& c, nb::handle self, nb::handle value, nb::handle row) {
    nb::object method = getattr(self, names::specific_validation);
    // Only a bound method has an underlying function to recognise. Anything else, such as a plain
    // callable stored on the instance, leaves the handle invalid and goes to the general call
    // below.
    nb::handle function =
        PyMethod_Check(method.ptr()) ? PyMethod_GET_FUNCTION(method.ptr()) : nb::handle();
    if (function.is_valid()) {
        if (runs(function, text_validation)) {
            // The inline tests stand in for the module's own method bodies, so an override of the
            // method does not get here; its function fails the runs test and is called normally.
            if (!PyUnicode_Check(value.ptr()))
                refuse("TextField value ", value, " is not a string but ");
            return;
        }
        if (runs(function, boolean_validation)) {
            // Numbers are refused as well: 0 and 1 are not bool objects.
            if (!PyBool_Check(value.ptr()))
                refuse("Value ", value, " is not a boolean but ");
            return;
        }
        if (runs(function, number_validation)) {
            check_number_value(c, self, value, row);
            return;
        }
    }
    // The scope needs a name so that it lasts through the call below; a temporary would end at
    // this statement. While it lives, RowCellScope::holds recognises the row that is passed in the
    // params position.
    const RowCellScope scope(row);
    call(method, {value, row});
}

} // namespace

// Turns an exception into a dict with its origin and message, so that evaluation can go on. The
// exception itself goes to the logger whatever its class.
nb::object failure_report(Call& c, nb::handle origin, nb::python_error& e) {
    nb::object error = nb::borrow(e.value());
    nb::dict report;
    set_item(report, names::origin, origin);
    // Only a user_error has its text copied into the report. Other exceptions get None as message,
    // and their details are left to the log.
    set_item(report, names::message,
             is_a(c, error, names::user_error) ? checked(PyObject_Str(error.ptr())) : nb::none());
    call_method_kw(c.global(names::logger), names::exception, {names::empty},
                   {{names::kw_exc_info, error}});
    return std::move(report);
}

// True only if the attribute is a bound method whose function runs impl. An override, a missing
// attribute or a callable of another kind gives false, so a caller can tell when a direct call
// would skip custom behaviour.
bool runs_own(nb::handle obj, Name& name, Impl impl) {
    nb::object bound = find_attr(obj, name);
    return bound.is_valid() && PyMethod_Check(bound.ptr()) &&
           runs(PyMethod_GET_FUNCTION(bound.ptr()), impl);
}

nb::object empty_body(Call&) {
    return nb::none();
}

// The limit itself is allowed: with a limit of 200, a text of 200 characters passes and one of 201
// raises. lead has to end with an opening quote, because the message adds the closing one after
// the label.
void check_limit(const char* lead, const std::string& label, nb::handle text, Py_ssize_t limit) {
    if (text.is_none())
        return;
    const Py_ssize_t n = size_of(text);
    if (n > limit)
        raise(PyExc_ValueError, lead + label + "' exceeds the maximum number of characters (" +
                                    std::to_string(n) + " / " + std::to_string(limit) + ")");
}

void check_signature(Call& c, nb::handle callback, nb::handle ui_name) {
    // Values that cannot be called, such as a plain boolean, have no signature to check.
    if (!is_callable(callback))
        return;
    // The check searches the printed signature for the marker text and does not inspect the kinds
    // of the parameters.
    nb::object text = checked(PyObject_Str(call(c.global(names::signature), {callback}).ptr()));
    if (!contains(text, names::kwargs_marker))
        raise(PyExc_TypeError, "Signature of callback function '" + name_of(callback) +
                                   "' in field '" + text_of(ui_name) +
                                   "' should be of format func(..., **kwargs)");
}

nb::object field_init(Call& c) {
    auto [self, ui_name, name, prefix, suffix, default_, flex, visible, description] = c.args<9>();
    // Both checks come before the first setattr, so a refused field has none of these attributes
    // set by this call.
    check_limit("The 'description' in field '", text_of(ui_name), description, 200);
    check_signature(c, visible, ui_name);
    setattr(self, names::ui_name, ui_name);
    // This may be None; field_validate then uses the name it is given.
    setattr(self, names::_name, name);
    setattr(self, names::_description, description);
    setattr(self, names::prefix, prefix);
    setattr(self, names::suffix, suffix);
    setattr(self, names::default_, default_);
    setattr(self, names::flex, flex);
    setattr(self, names::visible, visible);
    return nb::none();
}

namespace {

// The operations on `cls` are the module's own, so one calls the next directly.
bool direct(const Fast& f, nb::handle cls) {
    // When this is false, callers look the operation up by name on cls, so that subclass overrides
    // take part. Calling the C++ functions without this test would bypass them.
    return f.on() && f.own_field_class(cls);
}

bool is_kind(const Fast& f, nb::handle obj, Kept k, Name& name) {
    // Both branches are instance tests, so subclasses count. They differ in where the class comes
    // from: f's own kept class or the global looked up by name.
    return f.on() ? is_instance(obj, f.own(k)) : is_a(f.c, obj, name);
}

nb::object operand_result(const Fast& f, nb::handle operand, nb::handle params,
                          nb::handle entity_id, nb::handle entity_name) {
    // Being callable is tested first, so an operand that can be called is treated as a callback
    // even if it also has an evaluate method.
    if (is_callable(operand))
        return call_callback(f.c, operand, params, entity_id, entity_name);
    return evaluate(f, operand, params);
}

// Evaluates a limit operand to a number, a list of numbers or None. An unusable result or a
// missing parameter becomes None with a warning, so a faulty limit does not stop the evaluation.
nb::object valid_min_max(const Fast& f, nb::handle operand, nb::handle params, nb::handle entity_id,
                         nb::handle entity_name) {
    Call& c = f.c;
    auto not_a_number = [&] {
        warn_user(c, "Operand '" + text_of(operand) +
                         "' that is used to set the min / max of an input field does not "
                         "evaluate to a number, please check your logic. Boundary will be set "
                         "to None.");
        return nb::none();
    };
    nb::object min_max;
    try {
        min_max = operand_result(f, operand, params, entity_id, entity_name);
    } catch (nb::python_error& e) {
        // This also covers a TypeError raised inside a callback, which is reported as an operand
        // that gives no number.
        if (e.matches(PyExc_TypeError))
            return not_a_number();
        // Errors other than these two kinds go on to the caller.
        if (!e.matches(c.global(names::param_not_found)))
            throw;
        warn_user(c, "Operand '" + text_of(missing_key(e)) +
                         "' that is used to set the min / max of an input field points to a "
                         "target which cannot be found in the parametrization, please check "
                         "your logic. Boundary will be set to None.");
        return nb::none();
    }
    if (PyList_Check(min_max.ptr())) {
        const Py_ssize_t n = PyList_GET_SIZE(min_max.ptr());
        for (Py_ssize_t i = 0; i < n; ++i) {
            // One unsuitable entry discards the values of the whole list but keeps its length: [1,
            // None, 3] becomes [None, None, None]. Keeping the length matters to get_min_max,
            // which compares it with the number of rows.
            if (!exact_number(PyList_GET_ITEM(min_max.ptr(), i))) {
                warn_user(c, "Operand '" + text_of(operand) +
                                 "' that is used to set the min / max of an input field does "
                                 "not evaluate to a list of numbers, please check your logic. "
                                 "Boundary will be set to None.");
                return filled_list(size_of(min_max), Py_None);
            }
        }
        return min_max;
    }
    // A single None means no limit and passes without a warning, whereas None inside a list does
    // not pass the check above. True is refused because it is not an exact int.
    if (!min_max.is_none() && !exact_number(min_max))
        return not_a_number();
    return min_max;
}

// Evaluates one operand against one set of params. The visibility flag chooses between the
// visibility and the limit rules, on the direct route as well as by name.
nb::object single(const Fast& f, nb::handle cls, bool visibility, nb::handle operand,
                  nb::handle params, nb::handle entity_id, nb::handle entity_name) {
    if (direct(f, cls))
        return visibility ? valid_visible(f, operand, params, entity_id, entity_name)
                          : valid_min_max(f, operand, params, entity_id, entity_name);
    return call_single(cls, visibility ? names::valid_visible : names::valid_min_max, operand,
                       params, entity_id, entity_name);
}

// Evaluates the operand once per row with the row itself as params, so two rows give a list of two
// results in the same order.
nb::object rows_of(const Fast& f, nb::handle cls, bool visibility, nb::handle operand,
                   nb::handle rows, nb::handle entity_id, nb::handle entity_name) {
    if (!direct(f, cls))
        return per_row(cls, visibility ? names::valid_visible : names::valid_min_max, operand, rows,
                       entity_id, entity_name);
    nb::list out;
    nb::object it = iterate(rows);
    while (nb::object row = next_item(it))
        out.append(single(f, cls, visibility, operand, row, entity_id, entity_name));
    return std::move(out);
}

} // namespace

nb::object evaluate(const Fast& f, nb::handle operand, nb::handle params) {
    if (f.on()) {
        nb::object target;
        if (f.is(operand, Kept::Lookup)) {
            // A Lookup that holds only its target: no instance attribute shadows _evaluate.
            PyTypeObject* type = Py_TYPE(operand.ptr());
            // A reference to the slot kept in f, so what is found for one type is reused while the
            // following operands have the same type.
            binding::AttributeSlot& slot = f.lookup_target;
            if (slot.type != type)
                binding::find_slot(type, names::target.ptr(),
                                   type->tp_getattro == PyObject_GenericGetAttr, slot);
            // find_slot may leave the slot without a match for this type, so it is tested again
            // before it is used.
            if (slot.type == type) {
                PyObject* held = binding::held_value(operand.ptr(), slot);
                // held_value returns a plain pointer; borrowing it takes a reference that keeps
                // the target alive during the lookup.
                if (held && binding::held_count(operand.ptr(), slot) == 1)
                    return get_key(f, params, nb::borrow(held));
            }
            // Second attempt, for a Lookup with further attributes: the target is read directly,
            // still without calling the method.
            if (read_attrs(operand, {&names::target}, &target))
                return get_key(f, params, target);
        }
        if (f.is(operand, Kept::FunctionLookup))
            if (nb::object value = function_lookup_fast(f, operand, params))
                return value;
    }
    // The general route, used for operands of other classes and whenever the shortcuts are off or
    // do not apply.
    return call_method(operand, names::evaluate, {params});
}

// Evaluates a visibility operand to a boolean or a list of booleans. In doubt the field is shown:
// unusable results and missing parameters give True with a warning.
nb::object valid_visible(const Fast& f, nb::handle operand, nb::handle params, nb::handle entity_id,
                         nb::handle entity_name) {
    Call& c = f.c;
    if (PyBool_Check(operand.ptr()))
        return nb::borrow(operand);
    nb::object visibility;
    try {
        visibility = operand_result(f, operand, params, entity_id, entity_name);
    } catch (nb::python_error& e) {
        // Covers a callback's own TypeError as well as the one raised by And, Or or Not when an
        // operand does not evaluate to a boolean.
        if (e.matches(PyExc_TypeError)) {
            visibility = bool_object(true);
            warn_user(c, "Operand '" + text_of(operand) +
                             "' that is used to set visibility of an input field does not "
                             "evaluate to a boolean, please check your logic. Visibility will "
                             "be set to True.");
            return visibility;
        }
        if (!e.matches(c.global(names::param_not_found)))
            throw;
        warn_user(c, "Operand 'Lookup(" + text_of(missing_key(e)) +
                         ")' that is used to set visibility of an input field points to a "
                         "target which cannot be found in the parametrization, please check "
                         "your logic. Visibility will be set to True.");
        return bool_object(true);
    }
    if (PyBool_Check(visibility.ptr()))
        return visibility;
    if (PyList_Check(visibility.ptr())) {
        const Py_ssize_t n = PyList_GET_SIZE(visibility.ptr());
        for (Py_ssize_t i = 0; i < n; ++i) {
            // As with limits, one wrong entry replaces the whole list at the same length: [False,
            // None] becomes [True, True], so the False is dropped too.
            if (!PyBool_Check(PyList_GET_ITEM(visibility.ptr(), i))) {
                warn_user(c, "Operand '" + text_of(operand) +
                                 "' that is used to set visibility of an input field does not "
                                 "evaluate to a list of booleans, please check your logic. "
                                 "Visibility will be set to True.");
                return filled_list(size_of(visibility), Py_True);
            }
        }
        return visibility;
    }
    // Reached by results that are neither a bool nor a list, including None and numbers such as 0;
    // they are not converted by truthiness.
    warn_user(c, "Operand '" + text_of(operand) +
                     "' that is used to set visibility of an input field does not evaluate "
                     "to a boolean, please check your logic. Visibility will be set to "
                     "True.");
    return bool_object(true);
}

nb::object field_valid_visible(Call& c) {
    auto [operand, params, entity_id, entity_name] = c.args<4>();
    return valid_visible(Fast(c), operand, params, entity_id, entity_name);
}

// Gives one value for a field outside an array and one value per row for a field inside. Only the
// row count and the spreading over rows are handled here; the value itself is checked by
// valid_visible.
nb::object get_visibility(const Fast& f, nb::handle cls, nb::handle visible, nb::handle params,
                          nb::handle array_name, nb::handle entity_id, nb::handle entity_name) {
    Call& c = f.c;
    if (array_name.is_none()) {
        // Restricted to the direct case, because a class with its own valid_visible must still get
        // to see a plain boolean.
        if (PyBool_Check(visible.ptr()) && direct(f, cls))
            return nb::borrow(visible);
        // Both kinds need array rows to work on. Outside an array they are not evaluated at all,
        // and the field is shown.
        if (is_kind(f, visible, Kept::DynamicArrayConstraint, names::DynamicArrayConstraint) ||
            is_kind(f, visible, Kept::RowLookup, names::RowLookup)) {
            warn_user(c, "Operand " + text_of(visible) +
                             " is used on a field which is not part of a dynamic array. "
                             "Constraint is ignored and visibility will be set to True.");
            return bool_object(true);
        }
        return single(f, cls, true, visible, params, entity_id, entity_name);
    }
    nb::object rows = get_key(f, params, array_name);
    // An array without a value has no rows, so the answer is an empty list and the operand is not
    // evaluated.
    if (rows.is_none())
        return nb::list();
    // A RowLookup is evaluated against each row; the other operands are evaluated once below,
    // against the full params.
    if (is_kind(f, visible, Kept::RowLookup, names::RowLookup))
        return rows_of(f, cls, true, visible, rows, entity_id, entity_name);
    nb::object visibility = single(f, cls, true, visible, params, entity_id, entity_name);
    const Py_ssize_t n = size_of(rows);
    // A single boolean applies to the whole column: False with three rows gives [False, False,
    // False].
    if (PyBool_Check(visibility.ptr()))
        return filled_list(n, visibility);
    // A list is accepted only if it has one entry per row. Two values for three rows lead to a
    // warning and [True, True, True].
    if (size_of(visibility) == n)
        return visibility;
    // Only the wording differs between the branches: a callback is named by its __name__, another
    // operand by its text.
    if (is_callable(visible))
        warn_user(c, "Callback function '" + name_of(visible) +
                         "' used to set the visibility of a field within a dynamic array does "
                         "not evaluate to the correct amount of rows. Constraint is ignored and "
                         "will be set to True for each row.");
    else
        warn_user(c, "Operand " + text_of(visible) +
                         " that is used to set the visibility of a field within a dynamic array "
                         "does not evaluate to the correct amount of rows. Constraint is ignored "
                         "and will be set to True for each row.");
    return filled_list(n, Py_True);
}

nb::object field_get_visibility(Call& c) {
    auto [cls, visible, params, array_name, entity_id, entity_name] = c.args<6>();
    return get_visibility(Fast(c), cls, visible, params, array_name, entity_id, entity_name);
}

// Runs get_visibility and turns a failure into a report, so that one failing callback does not end
// the evaluation. report is written only on failure, so the caller must set it to None beforehand.
nb::object handle_visible(const Fast& f, nb::handle cls, nb::handle constraint, nb::handle params,
                          nb::handle array_name, nb::handle entity_id, nb::handle entity_name,
                          nb::object& report) {
    try {
        if (direct(f, cls))
            return get_visibility(f, cls, constraint, params, array_name, entity_id, entity_name);
        return call_method_kw(cls, names::get_visibility, {constraint, params, array_name},
                              {{names::entity_id, entity_id}, {names::entity_name, entity_name}});
    } catch (nb::python_error& e) {
        // KeyboardInterrupt and SystemExit do not derive from Exception, so they pass through and
        // can still stop the program.
        if (!e.matches(PyExc_Exception))
            throw;
        report = failure_report(f.c, names::kw_visible, e);
        // None marks the visibility as undetermined; the reason is in report.
        return nb::none();
    }
}

nb::object field_handle_visible(Call& c) {
    auto [cls, constraint, params, array_name, entity_id, entity_name] = c.args<6>();
    nb::object exception = nb::none();
    nb::object visible = handle_visible(Fast(c), cls, constraint, params, array_name, entity_id,
                                        entity_name, exception);
    nb::object pair = checked(PyTuple_New(2));
    // PyTuple_SET_ITEM takes over the reference, hence the release on both objects.
    PyTuple_SET_ITEM(pair.ptr(), 0, visible.release().ptr());
    PyTuple_SET_ITEM(pair.ptr(), 1, exception.release().ptr());
    return pair;
}

nb::object field_valid_min_max(Call& c) {
    auto [operand, params, entity_id, entity_name] = c.args<4>();
    return valid_min_max(Fast(c), operand, params, entity_id, entity_name);
}

nb::object get_min_max(const Fast& f, nb::handle cls, nb::handle constraint, nb::handle params,
                       nb::handle array_name, nb::handle entity_id, nb::handle entity_name) {
    Call& c = f.c;
    if (constraint.is_none())
        return nb::none();
    // An exact number outside an array needs no evaluation, so it is returned before the class
    // tests below.
    if (array_name.is_none() &&
        (PyLong_CheckExact(constraint.ptr()) || PyFloat_CheckExact(constraint.ptr())))
        return nb::borrow(constraint);
    const bool lookup = is_kind(f, constraint, Kept::Lookup, names::Lookup) ||
                        is_kind(f, constraint, Kept::FunctionLookup, names::FunctionLookup);
    if (array_name.is_none()) {
        if (is_kind(f, constraint, Kept::RowLookup, names::RowLookup)) {
            warn_user(c, "Operand " + text_of(constraint) +
                             " is used on a field which is not part of a dynamic array. "
                             "Constraint is ignored and will be set to None.");
            return nb::none();
        }
        if (lookup || is_callable(constraint))
            return single(f, cls, false, constraint, params, entity_id, entity_name);
        // Other constants are returned unchanged and without the number check of valid_min_max.
        return nb::borrow(constraint);
    }
    nb::object rows = get_key(f, params, array_name);
    if (lookup || is_callable(constraint)) {
        nb::object min_max = single(f, cls, false, constraint, params, entity_id, entity_name);
        // A single number or None is returned as it is and not repeated per row, unlike in
        // get_visibility. Only a list has to match the row count.
        if (!PyList_Check(min_max.ptr()) || size_of(min_max) == size_of(rows))
            return min_max;
        // A list of the wrong length is kept after the warning when it comes from a lookup. From a
        // callback it is replaced by None for each row.
        if (lookup) {
            warn_user(c, "Constraint '" + text_of(constraint) +
                             "' used to set the min or max of a field within a dynamic array "
                             "does not evaluate to the correct amount of rows.");
            return min_max;
        }
        warn_user(c, "Callback function '" + name_of(constraint) +
                         "' used to set the min or max of a field within a dynamic array does "
                         "not evaluate to the correct amount of rows. Constraint is ignored and "
                         "will be set to None for each row.");
        return filled_list(size_of(rows), Py_None);
    }
    // Each row supplies its own limit, so the result has the length of the array by construction.
    if (is_kind(f, constraint, Kept::RowLookup, names::RowLookup))
        return rows_of(f, cls, false, constraint, rows, entity_id, entity_name);
    return nb::borrow(constraint);
}

nb::object field_get_min_max(Call& c) {
    auto [cls, constraint, params, array_name, entity_id, entity_name] = c.args<6>();
    return get_min_max(Fast(c), cls, constraint, params, array_name, entity_id, entity_name);
}

nb::object field_default_generate(Call& c) {
    auto [self, name, params, entity_id, entity_name, array_name] = c.args<6>();
    nb::object definition = call_method(self, names::generate_entity_type, {name});
    nb::list exceptions;
    // Called by name on self, so a field class with its own handle_visible is respected. It
    // returns a pair of visibility and report, and the report is None on success.
    nb::object pair = call_method_kw(
        self, names::handle_visible, {getattr(self, names::visible), params, array_name},
        {{names::entity_id, entity_id}, {names::entity_name, entity_name}});
    nb::object parts[2];
    unpack(pair, parts, 2);
    if (truth(parts[1]))
        exceptions.append(parts[1]);
    set_item(definition, names::kw_visible, parts[0]);
    set_item(definition, names::callback_exceptions, exceptions);
    nb::list summary;
    // Inside an array the reports remain in the definition, but no summary is built at this level.
    if (array_name.is_none() && length(exceptions) > 0)
        add_report_summaries(summary, getattr(self, names::ui_name), name, exceptions);
    return evaluation_result(definition, summary, nb::list());
}

std::pair<nb::object, nb::object> handled_visibility(Call& c, nb::handle visible, nb::handle params,
                                                     nb::handle array_name, nb::handle entity_id,
                                                     nb::handle entity_name) {
    nb::object field = c.global(names::Field);
    std::initializer_list<Keyword> entity{{names::entity_id, entity_id},
                                          {names::entity_name, entity_name}};
    // An invalid handle means that array_name was not given, so the argument is left out and the
    // method's own default applies. None is a valid handle and is passed on explicitly.
    nb::object pair =
        array_name.is_valid()
            ? call_method_kw(field, names::handle_visible, {visible, params, array_name}, entity)
            : call_method_kw(field, names::handle_visible, {visible, params}, entity);
    nb::object parts[2];
    unpack(pair, parts, 2);
    return {std::move(parts[0]), std::move(parts[1])};
}

// The counterpart of field_default_generate for a field outside an array. It writes into the entry
// supplied by the caller, which must be a real dict because PyDict_SetItem accepts nothing else,
// and reports failures through handle_visible in the same way.
nb::object default_generate_fast(const Fast& f, nb::handle self, nb::handle entry,
                                 nb::handle visible, nb::handle label, nb::handle name,
                                 nb::handle params, nb::handle entity_id, nb::handle entity_name) {
    nb::object report = nb::none();
    nb::object shown = handle_visible(f, type_of(self), visible, params, nb::none(), entity_id,
                                      entity_name, report);
    nb::list exceptions;
    if (truth(report))
        exceptions.append(report);
    checked_status(PyDict_SetItem(entry.ptr(), names::kw_visible.ptr(), shown.ptr()));
    checked_status(PyDict_SetItem(entry.ptr(), names::callback_exceptions.ptr(), exceptions.ptr()));
    nb::list summary;
    if (PyList_GET_SIZE(exceptions.ptr()) > 0)
        add_report_summaries(summary, label, name, exceptions);
    return evaluation_result(f.c, entry, summary, nb::list());
}

// Returns the field's parameter, or an empty object if the field is hidden; a parameter that is
// None comes back as the None object, so the two can be told apart. path is set in both cases.
// Errors in the visibility callback are not turned into reports here.
nb::object visible_value(const Fast& f, nb::handle self, nb::handle own_name, nb::handle visible,
                         nb::handle name, nb::handle params, nb::object& path) {
    path = nb::borrow(own_name.is_none() ? name : own_name);
    nb::object shown = get_visibility(f, type_of(self), visible, params, nb::none(),
                                      placeholder_id(), placeholder_name());
    if (!truth(shown))
        return {};
    return get_key(f, params, path);
}

// Appends one entry per report, all with the same label and path. The message is copied as it
// stands, so it is None for exceptions that are not a user_error.
void add_report_summaries(nb::list& out, nb::handle label, nb::handle path, nb::handle reports) {
    nb::object iterator = iterate(reports);
    while (nb::object report = next_item(iterator)) {
        nb::dict entry;
        set_item(entry, names::label, label);
        set_item(entry, names::parametrization_path, path);
        set_item(entry, names::message, get_item(report, names::message));
        out.append(entry);
    }
}

nb::dict violation_summary(nb::handle label, nb::handle path) {
    nb::dict entry;
    set_item(entry, names::label, label);
    set_item(entry, names::parametrization_path, path);
    return entry;
}

nb::object evaluation_result(Call& c, nb::handle entry, nb::handle summaries,
                             nb::handle violations) {
    // The order is that of the keys set in the overload below: entry, summaries, violations. Both
    // routes have to give the same dict.
    PyObject* values[3] = {entry.ptr(), summaries.ptr(), violations.ptr()};
    if (PyObject* out = binding::dict_like(c.state().object(Kept::EvaluatedShape), values, 3))
        return nb::steal(out);
    // A null result has two meanings: with a Python error pending it is a failure to pass on,
    // without one the shortcut did not apply and the dict is built key by key.
    if (PyErr_Occurred())
        throw_pending();
    return evaluation_result(entry, summaries, violations);
}

nb::object evaluation_result(nb::handle entry, nb::handle summaries, nb::handle violations) {
    nb::dict out;
    set_item(out, names::parametrization, entry);
    set_item(out, names::callback_exceptions, summaries);
    set_item(out, names::constraint_violations, violations);
    return std::move(out);
}

// Validates a visible field. Outside an array it adds the value to valid_params and returns that
// object; for an array it returns a new list with one dict per row and leaves valid_params alone.
nb::object field_validate(Call& c) {
    auto [self, given_name, params, valid_params, array_name] = c.args<5>();
    nb::object name = getattr(self, names::_name);
    if (name.is_none())
        name = nb::borrow(given_name);
    nb::object one = checked(PyLong_FromLong(1));
    nb::object visible = call_method_kw(
        self, names::get_visibility, {getattr(self, names::visible), params, array_name},
        {{names::entity_id, one}, {names::entity_name, names::entity}});
    // A hidden field is not validated and adds nothing. An array that is None or empty also ends
    // here, since its visibility is an empty list; the loop over rows below therefore does not
    // meet None in that case.
    if (!truth(visible))
        return nb::borrow(valid_params);
    if (array_name.is_none()) {
        nb::object value;
        try {
            value = get_key(c, params, name);
        } catch (nb::python_error& e) {
            // Display elements and the child entity manager carry no parameter of their own:
            // absent, they add nothing.
            if (e.matches(c.global(names::param_not_found)) &&
                (is_a(c, self, names::Text) || is_a(c, self, names::Image) ||
                 is_a(c, self, names::ChildEntityManager)))
                return nb::borrow(valid_params);
            throw;
        }
        call_method(self, names::specific_validation, {value, params});
        // Comes after the validation, so a refused value raises before it can be added to
        // valid_params.
        call(c.global(names::add_key), {valid_params, name, value});
        return nb::borrow(valid_params);
    }
    nb::object rows = get_key(c, params, array_name);
    // Rows are read by item_name, not by the field's full name, so the array name followed by
    // names::dot is replaced in it first.
    nb::object item_name =
        call_method(name, names::replace, {add(array_name, names::dot), names::empty});
    nb::list result;
    const Fast f(c);
    nb::object it = iterate(rows);
    while (nb::object row = next_item(it)) {
        // The exemption for absent parameters applies only outside arrays: an item missing from a
        // row raises here.
        nb::object value = get_key(c, row, item_name);
        // The two special checks are tried first, and each returns true when it has dealt with the
        // cell. validate_cell runs only if neither did.
        if (!number_cell_fast(f, self, value, row) && !validate_select_row(c, self, value, row))
            validate_cell(c, self, value, row);
        // Holds this field's value alone, so combining the fields of a row is left to the caller.
        // Since each row adds one entry, list positions match the rows.
        nb::dict entry;
        set_item(entry, item_name, value);
        result.append(entry);
    }
    return std::move(result);
}

} // namespace tarnel::parametrization
