"""Number and integer fields: construction, step rule, entries, limit reports and value test."""

import logging

import pytest

import tarnel.parametrization as p
from tarnel.errors import UserError


def cb(params, **kwargs):
    return 3


def cb_kw(params, **kw):
    return 3


def failing(error):
    def limit(**kwargs):
        raise error
    return limit


def test_definition_entry():
    f = p.NumberField("Length", suffix="mm", min=0, max=100, step=5)
    got = f._generate_entity_type("geometry.length")
    assert list(got.items()) == [
        ("name", "geometry.length"), ("description", None),
        ("parametrization_path", "geometry.length"), ("type", "number"), ("ui_name", "Length"),
        ("prefix", None), ("suffix", "mm"), ("options", {"min": 0, "max": 100}),
        ("default", None), ("num_decimals", None), ("flex", None), ("visible", None),
        ("callback_exceptions", []), ("step", 5), ("variant", "standard")]


def test_integer_entry():
    f = p.IntegerField("I", min=p.Lookup("x"))
    got = f._generate_entity_type("i")
    assert got["type"] == "integer" and got["num_decimals"] == 0 and got["options"] == {}
    assert "step" not in got and "variant" not in got
    assert (f._num_decimals, f._variant) == (0, None)
    assert list(vars(f))[-5:] == ["_step", "_min", "_max", "_num_decimals", "_variant"]


@pytest.mark.parametrize("kwargs, error", [
    (dict(min=0, max=1, step=0.1), None),
    (dict(min=0, max=10, step=2.5), None),
    (dict(min=0, max=10, step=3), "Provided step not valid"),
    (dict(min=5, max=1), "min is larger than max"),
    (dict(min=2, max=2, step=1), None),
    (dict(min=p.Lookup("a"), max=1, step=7), None),
    (dict(min="1", max=5), "Min or max is of type str!"),
])
def test_limits_and_step(kwargs, error):
    f = p.NumberField("N", **kwargs)
    if error is None:
        f._validate_parameters()
        return
    for run in (lambda: f._generate_entity_type("n"), lambda: f._specific_validation(3)):
        with pytest.raises(ValueError) as info:
            run()
        assert str(info.value) == error


def test_step_zero_and_tolerance(monkeypatch):
    with pytest.raises(ZeroDivisionError):
        p.NumberField("N", min=0, max=1, step=0)._validate_parameters()
    f = p.NumberField("N", min=0, max=10, step=3.3)
    with pytest.raises(ValueError):
        f._validate_parameters()
    monkeypatch.setattr(p, "ISCLOSE_ATOL", 0.2)
    f._validate_parameters()


@pytest.mark.parametrize("kwargs, error, text", [
    (dict(variant="round"), ValueError, "NumberField 'round' is not a valid variant."),
    (dict(variant="slider", min=0), ValueError,
     "Both 'min' and 'max' need to be defined if variant is 'slider'"),
    (dict(variant="slider", min=0, max=p.Lookup("x")), TypeError,
     "Both 'min' and 'max' need to be static if variant is 'slider'"),
    (dict(variant="slider", min="0", max=1), TypeError,
     "Both 'min' and 'max' need to be static if variant is 'slider'"),
    (dict(min=cb_kw), TypeError,
     "Signature of callback function 'cb_kw' in field 'N' should be of format func(..., **kwargs)"),
    (dict(max=lambda params: 1), TypeError,
     "Signature of callback function '<lambda>' in field 'N' should be of format func(..., "
     "**kwargs)"),
])
def test_constructor_refusals(kwargs, error, text):
    with pytest.raises(error) as info:
        p.NumberField("N", **kwargs)
    assert str(info.value) == text


def test_constructor_accepts():
    assert p.NumberField("N", variant="slider", min=True, max=2)._variant == "slider"
    assert p.NumberField("N", variant=None)._variant is None
    assert p.NumberField("N", min=cb)._min is cb


def evaluate(field, params, name="n", **kwargs):
    return field._generate(name, params, entity_id=1, entity_name="e", **kwargs)


@pytest.mark.parametrize("stored, violations", [(12, 1), (10, 0), (None, 0), ("missing", 0)])
def test_violations(stored, violations):
    f = p.NumberField("N", max=10)
    params = {} if stored == "missing" else {"n": stored}
    result = evaluate(f, params)
    assert result["constraint_violations"] == [{"label": "N", "parametrization_path": "n"}] * violations


def test_both_limits_broken_give_one_violation():
    f = p.NumberField("N", min=p.Lookup("lo"), max=p.Lookup("hi"))
    result = evaluate(f, {"n": 5, "lo": 6, "hi": 4})
    assert result["constraint_violations"] == [{"label": "N", "parametrization_path": "n"}]
    assert result["parametrization"]["options"] == {"min": 6, "max": 4}


def test_evaluated_limits():
    f = p.NumberField("N", min=p.Lookup("lo"), max=10)
    entry = evaluate(f, {"n": 1, "lo": None})["parametrization"]
    assert entry["options"] == {"max": 10}
    assert list(entry)[7] == "options"
    entry = evaluate(f, {"n": 1, "lo": 0})["parametrization"]
    assert entry["options"] == {"min": 0, "max": 10} and entry["visible"] is True


def test_hidden_field_skips_limits():
    calls = []

    def limit(**kwargs):
        calls.append(kwargs)
        return 0

    f = p.NumberField("N", min=limit, max=1, visible=False)
    result = evaluate(f, {"n": 5})
    assert result["parametrization"]["options"] == {} and calls == []
    assert result["constraint_violations"] == []


def test_own_name_reads_violation_value():
    f = p.NumberField("N", "stored.n", max=1)
    result = evaluate(f, {"stored": {"n": 5}}, name="s.n")
    assert result["constraint_violations"] == [{"label": "N", "parametrization_path": "s.n"}]


@pytest.mark.parametrize("error, message", [(UserError("too big"), "too big"),
                                            (ValueError("x"), None)])
def test_failing_limit_reports(caplog, error, message):
    f = p.NumberField("N", max=failing(error))
    with caplog.at_level(logging.ERROR, logger="tarnel.parametrization"):
        result = evaluate(f, {"n": 5})
    assert result["parametrization"]["callback_exceptions"] == [
        {"origin": "max", "message": message}]
    assert result["callback_exceptions"] == [
        {"label": "N", "parametrization_path": "n", "message": message}]
    assert result["parametrization"]["options"] == {}
    assert [(r.levelname, r.getMessage()) for r in caplog.records] == [("ERROR", "")]


def test_inside_a_dynamic_array():
    f = p.NumberField("N", min=failing(UserError("no")), max=p.RowLookup("hi"),
                      visible=p.RowLookup("show"))
    params = {"arr": [{"show": False, "hi": 3}, {"show": False, "hi": 4}]}
    result = evaluate(f, params, name="arr.n", dynamic_array_name="arr")
    assert result["callback_exceptions"] == [] and result["constraint_violations"] == []
    entry = result["parametrization"]
    assert entry["visible"] == [False, False]
    assert entry["options"] == {"max": [3, 4]}
    assert entry["callback_exceptions"] == [{"origin": "min", "message": "no"}]


def test_uncomparable_stored_value_fails():
    with pytest.raises(TypeError):
        evaluate(p.NumberField("N", max=10), {"n": "text"})


def test_origin_must_be_min_or_max():
    with pytest.raises(ValueError) as info:
        p.NumberField("N")._handle_min_max_constraint({}, origin="mid", entity_id=1,
                                                      entity_name="e", param_path="n")
    assert str(info.value) == "'origin' should be 'min' or 'max'"
    assert p.NumberField("N", min=2)._handle_min_constraint(
        {"n": 1}, entity_id=1, entity_name="e", param_path="n") == (2, None, True)


@pytest.mark.parametrize("field, value, text", [
    (p.NumberField("N"), None, "NumberField value None is not a number but <class 'NoneType'>"),
    (p.NumberField("N"), "1", "NumberField value 1 is not a number but <class 'str'>"),
    (p.IntegerField("I"), 3.0, "IntegerField value 3.0 is not an integer but <class 'float'>"),
    (p.IntegerField("I", min=5), 4, "NumberField value 4 is lower than minimum 5"),
    (p.NumberField("N", max=2.5), 3, "NumberField value 3 is higher than maximum 2.5"),
    (p.NumberField("N", max=p.Lookup("m")), 3, "NumberField value 3 is higher than maximum 1"),
])
def test_value_refusals(field, value, text):
    with pytest.raises(ValueError) as info:
        field._specific_validation(value, {"m": 1})
    assert str(info.value) == text


@pytest.mark.filterwarnings("ignore:Operand RowLookup")
@pytest.mark.parametrize("field, value", [
    (p.NumberField("N", min=1, max=2), 2), (p.IntegerField("I"), True),
    (p.NumberField("N", min=p.RowLookup("x")), -100), (p.NumberField("N"), 1.5),
])
def test_value_accepted(field, value):
    assert field._specific_validation(value, {}) is None


def test_validation_callbacks_see_the_placeholder_entity():
    seen = []

    def limit(**kwargs):
        seen.append((kwargs["entity_id"], kwargs["entity_name"]))
        return 0

    f = p.NumberField("N", min=limit)
    assert f._validate("n", {"n": 1}, {}) == {"n": 1}
    assert seen == [(1, "entity")]
