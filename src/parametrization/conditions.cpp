// Bodies of the lookups and the boolean conditions.
#include "fast.h"

#include <string>
#include <vector>

namespace tarnel::parametrization {

namespace {

std::string name_text(nb::handle obj) {
    return to_text(getattr(obj, names::dunder_name));
}

// The class is asked for through c.global on every test, so no reference to it is kept in this
// file.
bool is_a(Call& c, nb::handle obj, Name& cls) {
    return is_instance(obj, c.global(cls));
}

// Lookups and conditions are evaluated; every other operand is used as it is.
nb::object operand_value(Call& c, nb::handle operand, nb::handle params) {
    // The test covers the operand itself and does not look inside containers: a list that holds
    // Lookups is used as it stands, with nothing in it evaluated.
    if (is_a(c, operand, names::Lookup) || is_a(c, operand, names::BoolOperator))
        return call_method(operand, names::evaluate, {params});
    return nb::borrow(operand);
}

// Runs when a condition is constructed, before there are params to evaluate against. A Lookup or
// BoolOperator is therefore accepted unseen, and whether it really yields a boolean is settled
// later by bool_operand.
void check_bool_operand(Call& c, nb::handle operand) {
    if (is_a(c, operand, names::Lookup) || is_a(c, operand, names::BoolOperator) ||
        PyBool_Check(operand.ptr()))
        return;
    raise(PyExc_TypeError, "Operand '" + to_text(operand) +
                               "' cannot evaluate to a boolean. Please use types Lookup, "
                               "BoolOperator, or boolean.");
}

// The value of an And/Or/Not operand, which must be a boolean.
bool bool_operand(Call& c, nb::handle operand, nb::handle params) {
    if (is_a(c, operand, names::Lookup) || is_a(c, operand, names::BoolOperator)) {
        nb::object value = call_method(operand, names::evaluate, {params});
        // An evaluated operand must yield a real bool. A 1 or a non-empty string raises TypeError
        // instead of being taken as true, and valid_visible turns that TypeError into a warning
        // with a visible field.
        if (!PyBool_Check(value.ptr()))
            raise_with(PyExc_TypeError, operand);
        // Python has just two bool objects and bool cannot be subclassed, so after the check above
        // an identity test is enough.
        return value.ptr() == Py_True;
    }
    return truth(operand);
}

// Folds the operands into one boolean, beginning from the value that leaves the operation
// unchanged: true for And, false for Or. With no operands that start value is the result. For And
// over True, False the result goes true, true, false.
nb::object junction(Call& c, bool start, bool all) {
    auto [self, params] = c.args<2>();
    bool result = start;
    nb::object it = iterate(getattr(self, names::operands));
    while (nb::object operand = next_item(it)) {
        // The operand is evaluated before the result is combined, so there is no short circuit. A
        // missing parameter or a non-boolean value in a later operand still raises when the
        // outcome is already settled; moving this call into the expression below would hide such
        // errors.
        const bool value = bool_operand(c, operand, params);
        result = all ? (result && value) : (result || value);
    }
    return nb::borrow(result ? Py_True : Py_False);
}

// Shared by is_equal_evaluate and is_not_equal_evaluate. It checks the raw operands, evaluates
// them, compares their types and only then their values.
nb::object is_equal(Call& c, nb::handle self, nb::handle params) {
    nb::object first = getattr(self, names::operand1), second = getattr(self, names::operand2);
    // This has to see the operands before evaluation. Afterwards a string produced by a Lookup
    // could not be told from a literal string, and the warning would be given for correct use.
    call(c.global(names::check_string), {params, first, second});
    nb::object a = operand_value(c, first, params);
    nb::object b = operand_value(c, second, params);
    // The types must be identical, which is stricter than Python's ==. Comparing 1 with 1.0, or
    // True with 1, gives False here although Python calls both pairs equal.
    if (type_of(a).ptr() != type_of(b).ptr())
        return nb::borrow(Py_False);
    // Both values have the same type by now, so testing one is enough. Floats are compared with a
    // tolerance: 0.1 + 0.2 counts as equal to 0.3.
    if (PyFloat_Check(a.ptr()))
        return call_method(c.global(names::np), names::allclose, {a, b});
    // The result is whatever the type's own == returns, which need not be a bool; callers that
    // need one apply truth to it.
    return rich_compare(a, b, Py_EQ);
}

// IsTrue, IsFalse and IsNotNone: the comparison constructor with a fixed second operand.
nb::object compare_with(Call& c, nb::handle second) {
    auto [self, operand] = c.args<2>();
    // Calls the constructor on the IsEqual class and passes self explicitly. Going through self
    // would find the subclass constructor again, which leads back to this function.
    call(getattr(c.global(names::IsEqual), names::dunder_init), {self, operand, second});
    return nb::none();
}

} // namespace

nb::object lookup_init(Call& c) {
    auto [self, target] = c.args<2>();
    // None is the one target refused; the type of other targets is not checked here.
    if (target.is_none())
        raise(PyExc_NotImplementedError, "Can only lookup string");
    setattr(self, names::target, target);
    return nb::none();
}

nb::object lookup_repr(Call& c) {
    return str_passing("Lookup('" + to_text(getattr(c.self(), names::target)) + "')");
}

nb::object row_lookup_repr(Call& c) {
    return str_passing("RowLookup('" + to_text(getattr(c.self(), names::target)) + "')");
}

nb::object lookup_evaluate(Call& c) {
    auto [self, params] = c.args<2>();
    // A target that is not in params surfaces as an exception. The visibility and limit evaluation
    // recognises param_not_found and replaces it with a warning and a fallback value.
    return get_key(Fast(c), params, getattr(self, names::target));
}

// Checks the argument count at construction, so a mismatch is reported where the lookup is written
// and not when it is evaluated. For a function f(a, b, c=1), nargs is 3 and ndefaults is 1, so 2
// or 3 arguments pass while 1 or 4 raise TypeError.
nb::object function_lookup_init(Call& c) {
    auto [self, func, func_args, kwargs] = c.args<4>();
    nb::object argspec = call(c.global(names::getfullargspec), {func});
    // The args entry of getfullargspec lists named positional parameters. Keyword-only parameters
    // and a *args parameter are not in it and so do not widen the accepted range.
    const Py_ssize_t nargs = PyObject_Size(getattr(argspec, names::args).ptr());
    if (nargs < 0)
        throw_pending();
    nb::object defaults = getattr(argspec, names::defaults);
    Py_ssize_t ndefaults = 0;
    // getfullargspec gives None, not an empty tuple, when the function has no defaults; ndefaults
    // then stays 0 and every named parameter is required.
    if (!defaults.is_none() && (ndefaults = PyObject_Size(defaults.ptr())) < 0)
        throw_pending();
    // This macro does not check its argument, so func_args must be a real tuple.
    const Py_ssize_t given = PyTuple_GET_SIZE(func_args.ptr());
    const Py_ssize_t nargs_min = nargs - ndefaults;
    if (given < nargs_min || given > nargs)
        raise(PyExc_TypeError, "Lookup function " + name_text(func) + " requires from " +
                                   std::to_string(nargs_min) + " to " + std::to_string(nargs) +
                                   " arguments (" + std::to_string(given) + " given)");
    // function_lookup_fast reads these four attributes together and gives way to the ordinary
    // method call if it cannot, so a change of names here has to be made there too.
    setattr(self, names::nargs, checked(PyLong_FromSsize_t(nargs)));
    setattr(self, names::ndefaults, checked(PyLong_FromSsize_t(ndefaults)));
    setattr(self, names::func, func);
    setattr(self, names::func_args, func_args);
    return nb::none();
}

nb::object function_lookup_repr(Call& c) {
    return str_passing("FunctionLookup(" + name_text(getattr(c.self(), names::func)) + ", ...)");
}

// Resolves the stored arguments one by one into a new tuple and calls the function with it.
// function_lookup_fast does the same work without the tuple, so the two must treat each kind of
// argument alike.
nb::object function_lookup_evaluate(Call& c) {
    auto [self, params] = c.args<2>();
    nb::object given = to_tuple(getattr(self, names::func_args));
    const Py_ssize_t n = PyTuple_GET_SIZE(given.ptr());
    nb::object args = checked(PyTuple_New(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::handle argument = PyTuple_GET_ITEM(given.ptr(), i);
        nb::object value;
        if (PyUnicode_Check(argument.ptr())) {
            // A string argument is passed on literally. The check merely warns if it is also a key
            // in params, since a Lookup may have been intended.
            call(c.global(names::check_string), {params, argument});
            value = nb::borrow(argument);
        } else if (is_a(c, argument, names::Lookup) || is_a(c, argument, names::BoolOperator) ||
                   is_a(c, argument, names::FunctionLookup)) {
            value = call_method(argument, names::evaluate, {params});
        } else {
            value = nb::borrow(argument);
        }
        // PyTuple_SET_ITEM takes over the reference, hence the release. Slots not yet filled are
        // null, which tuple deallocation tolerates if a later argument throws.
        PyTuple_SET_ITEM(args.ptr(), i, value.release().ptr());
    }
    return call_star(getattr(self, names::func), args);
}

// Returns an empty object, before calling anything, when the attributes cannot be read directly or
// func_args is not an exact tuple. evaluate then falls back to the evaluate method. An exception
// from an argument or from the function is passed on and does not cause a fallback.
nb::object function_lookup_fast(const Fast& f, nb::handle self, nb::handle params) {
    // Filled in the order of the names below: a[2] is the function and a[3] the argument tuple.
    nb::object a[4];
    if (!read_attrs(self, {&names::nargs, &names::ndefaults, &names::func, &names::func_args}, a,
                    f.caches.function_lookup) ||
        !PyTuple_CheckExact(a[3].ptr()))
        return {};
    Call& c = f.c;
    const Py_ssize_t n = PyTuple_GET_SIZE(a[3].ptr());
    // values owns the references while stack holds plain pointers to the same objects, so values
    // has to live until the call has returned.
    std::vector<nb::object> values(n);
    // One slot more than there are arguments. With n = 2 the arguments sit in stack[1] and
    // stack[2], and stack[0] stays free for the callee.
    std::vector<PyObject*> stack(n + 1);
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::handle argument = PyTuple_GET_ITEM(a[3].ptr(), i);
        if (PyUnicode_Check(argument.ptr())) {
            call(c.global(names::check_string), {params, argument});
            values[i] = nb::borrow(argument);
        } else if (f.is(argument, Kept::Lookup) || f.is(argument, Kept::FunctionLookup)) {
            // A nested FunctionLookup comes back to this function through evaluate, so a chain of
            // them can stay on the direct route.
            values[i] = evaluate(f, argument, params);
        } else if (is_a(c, argument, names::Lookup) || is_a(c, argument, names::BoolOperator) ||
                   is_a(c, argument, names::FunctionLookup)) {
            values[i] = call_method(argument, names::evaluate, {params});
        } else {
            values[i] = nb::borrow(argument);
        }
        stack[i + 1] = values[i].ptr();
    }
    // The offset flag tells the callee that it may temporarily overwrite the slot before the first
    // argument, for example to prepend a self. That is why the pointer starts at stack + 1; with
    // the flag but without the spare slot, the callee could write outside the buffer.
    return checked(PyObject_Vectorcall(a[2].ptr(), stack.data() + 1,
                                       n | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}

nb::object array_constraint_init(Call& c) {
    auto [self, array_name, operand] = c.args<3>();
    // The operand has to be something that can be evaluated once per row, so a plain True is
    // refused here too.
    if (!is_a(c, operand, names::Lookup) && !is_a(c, operand, names::BoolOperator) &&
        !is_a(c, operand, names::FunctionLookup))
        raise(PyExc_NotImplementedError, "Can only invert Lookup, BoolOperator, FunctionLookup");
    setattr(self, names::array_name, array_name);
    setattr(self, names::operand, operand);
    return nb::none();
}

nb::object array_constraint_repr(Call& c) {
    return str_passing("DynamicArrayConstraint('" + to_text(getattr(c.self(), names::array_name)) +
                       "', ...)");
}

// Evaluates the operand once per row of the array and returns the results as a list in row order,
// which get_visibility then compares with the row count.
nb::object array_constraint_evaluate(Call& c) {
    auto [self, params] = c.args<2>();
    nb::object rows = read_key(c, params, getattr(self, names::array_name));
    // A value that is not a list, None included, has no rows to go through, so a single True is
    // returned instead of a list.
    if (!PyList_Check(rows.ptr()))
        return nb::borrow(Py_True);
    nb::object operand = getattr(self, names::operand);
    nb::list out;
    nb::object it = iterate(rows);
    while (nb::object row = next_item(it)) {
        // The checks on params stand inside the loop, so they run only when there is a row. An
        // empty array gives an empty list whatever params is.
        if (params.is_none())
            raise_format(PyExc_TypeError,
                         "descriptor '%s' requires a '%s' object but received a 'NoneType'", "copy",
                         "dict");
        if (!PyDict_Check(params.ptr()))
            raise_format(PyExc_TypeError, "Expected %.16s, got %.200s", "dict",
                         Py_TYPE(params.ptr())->tp_name);
        // Each row gets its own shallow copy. Setting the row key on params itself would change
        // the caller's dict and leave the last row in it.
        nb::object copy = checked(PyDict_Copy(params.ptr()));
        set_item(copy, names::row, row);
        out.append(call_method(operand, names::evaluate, {copy}));
    }
    return std::move(out);
}

// Looks up string operands as if they were parameter names and warns when one is found. It changes
// no operand: a string that triggers the warning is still used literally by the caller.
nb::object check_string_body(Call& c) {
    auto [params, operands] = c.args<2>();
    nb::object it = iterate(operands);
    while (nb::object operand = next_item(it)) {
        if (!PyUnicode_Check(operand.ptr()))
            continue;
        try {
            read_key(c, params, operand);
        } catch (nb::python_error& e) {
            // Not finding the string is the expected case for a literal. Errors of another kind
            // are passed on.
            if (e.matches(c.global(names::param_not_found)))
                return nb::none();
            throw;
        }
        const std::string text = to_text(operand);
        warn_user(c, "Operand '" + text + "' is found in the params. Did you mean to use Lookup('" +
                         text + "') instead?");
    }
    return nb::none();
}

nb::object and_init(Call& c) {
    auto [self, operands] = c.args<2>();
    nb::object it = iterate(operands);
    while (nb::object operand = next_item(it))
        check_bool_operand(c, operand);
    // The same object that was just iterated is stored, and junction iterates it again at each
    // evaluation, so it must allow repeated iteration, as a tuple does.
    setattr(self, names::operands, operands);
    return nb::none();
}

nb::object and_evaluate(Call& c) {
    return junction(c, true, true);
}

nb::object or_evaluate(Call& c) {
    return junction(c, false, false);
}

nb::object not_init(Call& c) {
    auto [self, operand] = c.args<2>();
    check_bool_operand(c, operand);
    setattr(self, names::operand, operand);
    return nb::none();
}

nb::object not_evaluate(Call& c) {
    auto [self, params] = c.args<2>();
    return nb::borrow(bool_operand(c, getattr(self, names::operand), params) ? Py_False : Py_True);
}

nb::object is_equal_init(Call& c) {
    auto [self, first, second] = c.args<3>();
    setattr(self, names::operand1, first);
    setattr(self, names::operand2, second);
    return nb::none();
}

nb::object is_equal_evaluate(Call& c) {
    auto [self, params] = c.args<2>();
    return is_equal(c, self, params);
}

nb::object is_not_equal_evaluate(Call& c) {
    auto [self, params] = c.args<2>();
    // is_equal may return something other than a bool, so its truth value is taken before
    // negating. Values of different types count as unequal: 1 against 1.0 gives True.
    return nb::borrow(truth(is_equal(c, self, params)) ? Py_False : Py_True);
}

nb::object is_true_init(Call& c) {
    return compare_with(c, Py_True);
}

nb::object is_false_init(Call& c) {
    return compare_with(c, Py_False);
}

nb::object is_not_none_init(Call& c) {
    return compare_with(c, Py_None);
}

} // namespace tarnel::parametrization
