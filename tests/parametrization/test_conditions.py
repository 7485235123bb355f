"""Lookups and boolean conditions: construction, text forms and evaluation."""

import warnings

import numpy as np
import pytest

import tarnel.parametrization as p
from tarnel.errors import _ParamNotFoundError


def multiply(a, b=10):
    return a * b


def only_varargs(*args):
    return args


@pytest.fixture
def caught():
    with warnings.catch_warnings(record=True) as records:
        warnings.simplefilter("always")
        yield records


def messages(records):
    return [str(r.message) for r in records]


# ---- Lookups --------------------------------------------------------------------------------

@pytest.mark.parametrize("cls", [p.Lookup, p.RowLookup])
def test_lookup_targets(cls):
    lookup = cls("a.b")
    assert vars(lookup) == {"_target": "a.b"}
    assert lookup._evaluate({"a": {"b": 3}}) == 3
    assert lookup._evaluate({"a.b": 4}) == 4
    with pytest.raises(_ParamNotFoundError):
        lookup._evaluate({"c": 1})
    with pytest.raises(NotImplementedError) as info:
        cls(None)
    assert str(info.value) == "Can only lookup string"
    with pytest.raises(TypeError) as info:
        cls(5)
    assert str(info.value) == "Argument 'target' has incorrect type (expected str, got int)"


def test_lookup_returns_the_value_itself():
    value = [1, 2]
    assert p.Lookup("x")._evaluate({"x": value}) is value


@pytest.mark.parametrize("obj, text", [
    (p.Lookup("field_1"), "Lookup('field_1')"),
    (p.RowLookup("field_1"), "RowLookup('field_1')"),
    (p.FunctionLookup(multiply, 1), "FunctionLookup(multiply, ...)"),
    (p.DynamicArrayConstraint("array_name", p.Lookup("x")), "DynamicArrayConstraint('array_name', ...)"),
])
def test_text_forms(obj, text):
    assert repr(obj) == text
    assert str(obj) == text


def test_function_lookup_evaluation():
    params = {"field_1": 3, "field_2": 4}
    f = p.FunctionLookup(multiply, p.Lookup("field_1"))
    assert (f._nargs, f._ndefaults, f._func) == (2, 1, multiply)
    assert list(vars(f)) == ["_nargs", "_ndefaults", "_func", "_func_args"]
    assert f._evaluate(params) == 30
    assert p.FunctionLookup(multiply, 8, p.Lookup("field_2"))._evaluate(params) == 32
    nested = p.FunctionLookup(multiply, p.FunctionLookup(multiply, 2), p.IsTrue(p.Lookup("t")))
    assert nested._evaluate({"t": True}) == 20
    row = p.RowLookup("x")
    assert p.FunctionLookup(lambda a: a, row)._evaluate({}) is row
    assert p.FunctionLookup(only_varargs)._nargs == 0


@pytest.mark.parametrize("args, kwargs, text", [
    ((), {}, "Lookup function multiply requires from 1 to 2 arguments (0 given)"),
    ((1, 2, 3), {}, "Lookup function multiply requires from 1 to 2 arguments (3 given)"),
    ((), {"a": 1}, "Lookup function multiply requires from 1 to 2 arguments (0 given)"),
])
def test_function_lookup_arity(args, kwargs, text):
    with pytest.raises(TypeError) as info:
        p.FunctionLookup(multiply, *args, **kwargs)
    assert str(info.value) == text


def test_function_lookup_only_varargs_takes_nothing():
    with pytest.raises(TypeError) as info:
        p.FunctionLookup(only_varargs, 1)
    assert str(info.value) == "Lookup function only_varargs requires from 0 to 0 arguments (1 given)"


def test_function_lookup_string_arguments(caught):
    seen = []
    f = p.FunctionLookup(lambda a: seen.append(a), "field_1")
    f._evaluate({"field_1": 5})
    f._evaluate({"other": 5})
    assert seen == ["field_1", "field_1"]
    assert messages(caught) == [
        "Operand 'field_1' is found in the params. Did you mean to use Lookup('field_1') instead?"]


def test_array_constraint_rows():
    rows = [{"param_x": True}, {"param_x": False}, {"param_x": True}]
    params = {"array_name": rows}
    c = p.DynamicArrayConstraint("array_name", p.IsTrue(p.Lookup("$row.param_x")))
    assert list(vars(c)) == ["_dynamic_array_name", "_operand"]
    assert c._evaluate(params) == [True, False, True]
    assert "$row" not in params
    assert c._evaluate({"array_name": []}) == []
    assert c._evaluate({"array_name": None}) is True
    same = p.DynamicArrayConstraint("array_name", p.Lookup("top"))
    assert same._evaluate({"array_name": [{}, {}], "top": 7}) == [7, 7]


def test_array_constraint_refusals():
    with pytest.raises(NotImplementedError) as info:
        p.DynamicArrayConstraint("array_name", p.RowLookup("x"))
    assert str(info.value) == "Can only invert Lookup, BoolOperator, FunctionLookup"
    c = p.DynamicArrayConstraint(None, p.Lookup("x"))
    with pytest.raises(AttributeError):
        c._evaluate({})


# ---- Conditions -----------------------------------------------------------------------------

@pytest.mark.parametrize("value, expected", [
    (5, True), (5.0, False), ("5", False), (True, False),
])
def test_is_equal_exact_types(value, expected):
    assert p.IsEqual(p.Lookup("f"), 5)._evaluate({"f": value}) is expected
    assert p.IsNotEqual(p.Lookup("f"), 5)._evaluate({"f": value}) is (not expected)


FLOATS = [0.0, -0.0, 1.0, 0.1 + 0.2, 0.3, 0.30001, 1e-9, -1e-9, 5e-324, float("nan"),
          float("inf"), -float("inf"), 1e308, 100000.0, 100001.0, 100000.5]


@pytest.mark.parametrize("a", FLOATS)
def test_is_equal_floats_as_allclose(a):
    for b in FLOATS:
        assert p.IsEqual(a, b)._evaluate({}) == bool(np.allclose(a, b))


def test_is_equal_lists_compare_as_values():
    cond = p.IsEqual(p.Lookup("a"), p.Lookup("b"))
    assert cond._evaluate({"a": [1, 2], "b": [1, 2]}) is True
    assert cond._evaluate({"a": [1.0], "b": [1]}) is True
    assert cond._evaluate({"a": [0.1 + 0.2], "b": [0.3]}) is False
    assert p.IsEqual(p.FunctionLookup(multiply, p.Lookup("a")), 5)._evaluate({"a": 0.5}) is False


@pytest.mark.parametrize("cond, value, expected", [
    (p.IsTrue, True, True), (p.IsTrue, 1, False), (p.IsTrue, "x", False),
    (p.IsFalse, False, True), (p.IsFalse, None, False), (p.IsFalse, 0, False),
    (p.IsNotNone, 0, True), (p.IsNotNone, False, True), (p.IsNotNone, None, False),
])
def test_derived_comparisons(cond, value, expected):
    assert cond(p.Lookup("f"))._evaluate({"f": value}) is expected


def test_derived_comparison_operands():
    assert vars(p.IsTrue(p.Lookup("f")))["_operand2"] is True
    assert vars(p.IsNotNone("x")) == {"_operand1": "x", "_operand2": None}


def test_junctions():
    assert p.And()._evaluate({}) is True
    assert p.Or()._evaluate({}) is False
    assert p.Not(True)._evaluate({}) is False
    nested = p.And(p.IsEqual(p.Lookup("f1"), 5), p.Lookup("f2"))
    assert nested._evaluate({"f1": 5, "f2": True}) is True
    assert nested._evaluate({"f1": 5, "f2": False}) is False
    assert nested._evaluate({"f1": 4, "f2": True}) is False
    with pytest.raises(TypeError) as info:
        nested._evaluate({"f1": 4, "f2": 1})
    assert str(info.value) == "Lookup('f2')"
    with pytest.raises(_ParamNotFoundError):
        p.Or(True, p.Lookup("missing"))._evaluate({})
    with pytest.raises(TypeError) as info:
        p.Not(p.Lookup("field_1"))._evaluate({"field_1": 1})
    assert str(info.value) == "Lookup('field_1')"
    assert p.Or(False, p.Lookup("b"))._evaluate({"b": True}) is True


@pytest.mark.parametrize("make, operand, text", [
    (p.And, p.FunctionLookup(multiply, 1), "FunctionLookup(multiply, ...)"),
    (p.Or, p.RowLookup("x"), "RowLookup('x')"),
    (p.Not, 5, "5"),
])
def test_junction_operands_refused(make, operand, text):
    with pytest.raises(TypeError) as info:
        make(operand)
    assert str(info.value) == (f"Operand '{text}' cannot evaluate to a boolean. Please use types "
                               "Lookup, BoolOperator, or boolean.")


def test_string_operands_warn(caught):
    assert p.IsEqual("field_1", "abc")._evaluate({"field_1": 1}) is False
    assert messages(caught) == [
        "Operand 'field_1' is found in the params. Did you mean to use Lookup('field_1') instead?"]
    caught.clear()
    p.IsEqual("missing", "field_1")._evaluate({"field_1": 1})
    assert caught == []
    assert p._check_string_in_params({"a": 1}, 3, "a") is None
    assert messages(caught) == [
        "Operand 'a' is found in the params. Did you mean to use Lookup('a') instead?"]
    assert caught[0].category is UserWarning
