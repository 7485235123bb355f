"""Select fields and their options: sanitising, entries, evaluation, violations, validation."""

import logging
import warnings
from unittest import mock

import pytest

import tarnel.parametrization as p
from tarnel.errors import UserError


@pytest.fixture
def caught():
    with warnings.catch_warnings(record=True) as records:
        warnings.simplefilter("always")
        yield records


def messages(records):
    return [str(r.message) for r in records]


def evaluate(field, params, name="s", **kwargs):
    return field._generate(name, params, entity_id=7, entity_name="e", **kwargs)


# ---- Options --------------------------------------------------------------------------------

def test_option_elements():
    o = p.OptionListElement(33)
    assert (o.value, o.label, o._visible) == (33, "33", True)
    assert p.OptionListElement(1e-05).label == "1e-05"
    assert p.OptionListElement(0).value == 0
    assert p.OptionListElement("a", "Apple", visible=False)._serialize({}) == {
        "label": "Apple", "value": "a", "visible": False}
    with pytest.raises(ValueError) as info:
        p.OptionListElement("")
    assert str(info.value) == "Empty string is not allowed as value."
    for value in (True, [1], type("S", (str,), {})("x")):
        with pytest.raises(TypeError) as info:
            p.OptionListElement(value)
        assert str(info.value) == ("You are using an OptionListElement value which is not one "
                                   "of types 'int' | 'float' | 'str'.")


def test_option_visibility_sees_the_placeholder_entity():
    seen = []

    def visible(**kwargs):
        seen.append((kwargs["entity_id"], kwargs["entity_name"]))
        return True

    assert p.OptionListElement("a", visible=visible)._is_visible({}) is True
    assert seen == [(1, "entity")]


def test_sanitising(caught):
    options = p._SelectField._sanitize_and_check_options([1, 1.0, "a"], "F")
    assert [o.value for o in options] == [1, "a"]
    assert messages(caught)[0] == ("There is a duplicate option in selection field F: 1.0, only "
                                   "the first option is used.")
    assert messages(caught)[1] in ("Mixed types are used in selection field F: {<class 'float'>, "
                                   "<class 'str'>}",
                                   "Mixed types are used in selection field F: {<class 'str'>, "
                                   "<class 'float'>}")
    assert len(caught) == 2
    nan = float("nan")
    assert len(p._SelectField._sanitize_and_check_options([nan, nan], None)) == 2


def test_many_options_keep_the_first_of_each_value(caught):
    options = p._SelectField._sanitize_and_check_options(list(range(5000)) + [4999.0], "F")
    assert len(options) == 5000 and options[-1].value == 4999
    assert messages(caught) == [
        "There is a duplicate option in selection field F: 4999.0, only the first option is used."]


def test_construction_refusals():
    with pytest.raises(TypeError) as info:
        p.OptionField("F", ("a",))
    assert str(info.value) == "Use explicit option list or function"
    with pytest.raises(TypeError) as info:
        p.OptionField("F", lambda params, **kw: [])
    assert str(info.value) == ("Signature of callback function '<lambda>' in field 'F' should be "
                               "of format func(..., **kwargs)")
    for variant in ("round", None):
        with pytest.raises(ValueError) as info:
            p.OptionField("F", ["a"], variant=variant)
        assert str(info.value) == f"OptionField '{variant}' is not a valid variant."


def test_definition_entries():
    f = p.OptionField("F", ["a", "b"], default="a", variant="radio")
    got = f._generate_entity_type("s")
    assert list(got.items()) == [
        ("name", "s"), ("description", None), ("parametrization_path", "s"), ("type", "select"),
        ("ui_name", "F"), ("prefix", None), ("suffix", None), ("options", []), ("default", "a"),
        ("multiple", False), ("flex", None), ("visible", None), ("callback_exceptions", []),
        ("variant", "radio"), ("autoselect_single_option", False)]
    multi = p.MultiSelectField("M", ["a"])._generate_entity_type("m")
    assert multi["default"] == [] and multi["multiple"] is True and "variant" not in multi
    assert p.AutocompleteField("A", ["a"])._generate_entity_type("a")["type"] == "autocomplete"


# ---- Evaluation -----------------------------------------------------------------------------

def test_visible_options_and_violation():
    f = p.OptionField("F", ["a", p.OptionListElement("b", visible=p.Lookup("show"))])
    result = evaluate(f, {"s": "b", "show": False})
    assert result["parametrization"]["options"] == [{"label": "a", "value": "a", "visible": True}]
    assert result["constraint_violations"] == [{"label": "F", "parametrization_path": "s"}]
    assert evaluate(f, {"s": "b", "show": True})["constraint_violations"] == []
    inside = evaluate(f, {"arr": [], "s": "b", "show": False}, dynamic_array_name="arr")
    assert inside["constraint_violations"] == []


@pytest.mark.parametrize("stored, violated", [
    (None, False), ([], False), ("", True), ("a", False), ("missing", False),
])
def test_stored_values(stored, violated):
    params = {} if stored == "missing" else {"s": stored}
    result = evaluate(p.OptionField("F", ["a"]), params)
    assert bool(result["constraint_violations"]) is violated


def test_multi_select_violation():
    f = p.MultiSelectField("M", ["a", "b", "c"])
    assert evaluate(f, {"s": ["a", "b"]})["constraint_violations"] == []
    f = p.MultiSelectField("M", ["a", "b"])
    assert len(evaluate(f, {"s": ["a", "c"]})["constraint_violations"]) == 1


@pytest.mark.parametrize("error, message", [(UserError("x"), "x"), (KeyError("k"), None)])
def test_failing_options_callback(caplog, error, message):
    def options(**kwargs):
        raise error

    with caplog.at_level(logging.ERROR, logger="tarnel.parametrization"):
        result = evaluate(p.OptionField("F", options), {"s": "a"})
    entry = result["parametrization"]
    assert entry["options"] == []
    assert entry["callback_exceptions"] == [{"origin": "options", "message": message}]
    assert result["callback_exceptions"] == [
        {"label": "F", "parametrization_path": "s", "message": message}]
    assert result["constraint_violations"] == [{"label": "F", "parametrization_path": "s"}]
    assert len(caplog.records) == 1


def test_options_callback_results(caught):
    seen = []

    def options(params, **kwargs):
        seen.append(kwargs)
        return ["a", "a"]

    result = evaluate(p.OptionField("F", options), {"s": "a"})
    assert [o["value"] for o in result["parametrization"]["options"]] == ["a"]
    assert seen == [{"entity_id": 7, "entity_name": "e"}]
    assert len(caught) == 1
    with pytest.raises(TypeError):
        evaluate(p.OptionField("F", lambda **kwargs: None), {})
    tuple_result = evaluate(p.OptionField("F", lambda **kwargs: ("a",)), {})
    assert tuple_result["parametrization"]["callback_exceptions"] == [
        {"origin": "options", "message": None}]


def test_option_visibility_runs_twice_per_evaluation():
    calls = []

    def visible(**kwargs):
        calls.append(1)
        return True

    evaluate(p.OptionField("F", [p.OptionListElement("a", visible=visible)]), {})
    assert len(calls) == 2


# ---- Validation -----------------------------------------------------------------------------

@pytest.mark.parametrize("field, value, text", [
    (p.OptionField("F", ["a"]), None,
     "OptionField value None is not a string but <class 'NoneType'>"),
    (p.OptionField("F", [p.OptionListElement("a", visible=False)]), "a",
     "OptionField value a is not a visible option"),
    (p.OptionField("F", ["a"]), "z", "OptionField value z is not a valid option"),
    (p.MultiSelectField("M", ["a"]), "a", "Multiple select value a is not a list but <class 'str'>"),
    (p.MultiSelectField("M", ["a"]), ["a", "b"], "OptionField value b is not a valid option"),
    (p.AutocompleteField("A", [1]), 2, "OptionField value 2 is not a valid option"),
])
def test_validation_refusals(field, value, text):
    with pytest.raises(ValueError) as info:
        field._specific_validation(value, {})
    assert str(info.value) == text


def test_validation_accepts():
    assert p.OptionField("F", [1])._specific_validation(1.0) is None
    assert p.MultiSelectField("M", ["a"])._specific_validation([]) is None


def _fresh(option):
    return option


def _materialised(option):
    vars(option)
    return option


def _own_dict(option):
    option.__dict__ = dict(option.__dict__)
    return option


def _changed_after_read(option):
    vars(option)
    option._value = option._value + 100
    return option


@pytest.mark.parametrize("prepare", [_fresh, _materialised, _own_dict, _changed_after_read])
def test_validation_reads_the_options_however_they_are_held(prepare):
    options = [prepare(p.OptionListElement(i)) for i in range(3)]
    field = p.OptionField("F", options)
    shift = 100 if prepare is _changed_after_read else 0
    assert field._specific_validation(2 + shift, {}) is None
    with pytest.raises(ValueError, match="^OptionField value 5 is not a valid option$"):
        field._specific_validation(5, {})
    del options[1]._value
    with pytest.raises(AttributeError):
        field._specific_validation(2 + shift, {})


class Renamed(p.OptionListElement):
    @property
    def _value(self):
        return "renamed"

    @_value.setter
    def _value(self, value):
        pass


def test_validation_follows_option_classes_and_patched_element_class(monkeypatch):
    field = p.OptionField("F", [p.OptionListElement("a")])
    field._options.append(Renamed("b"))
    assert field._specific_validation("renamed", {}) is None
    with pytest.raises(ValueError, match="value b is not a valid option"):
        field._specific_validation("b", {})
    monkeypatch.setattr(p.OptionListElement, "_value", property(lambda self: "classwide"),
                        raising=False)
    assert field._specific_validation("classwide", {}) is None


def test_callback_options_validation():
    calls = []

    def options(params, **kwargs):
        calls.append(kwargs)
        return ["a", "b"]

    f = p.OptionField("F", options)
    assert f._specific_validation("b", {}) is None
    with pytest.raises(ValueError) as info:
        f._specific_validation("z", {})
    assert str(info.value) == "OptionField value z is not a valid option"
    assert calls[0] == {"entity_id": 1, "entity_name": "entity"}
    m = p.MultiSelectField("M", options)
    calls.clear()
    m._specific_validation(["a", "b"], {})
    assert len(calls) == 1
    with pytest.raises(TypeError) as info:
        p.OptionField("F", lambda **kwargs: ("a",))._specific_validation("a", {})
    assert str(info.value) == "Options callback of field 'F' did not return a list"


def test_callback_options_in_rows_are_not_called():
    calls = []

    def options(**kwargs):
        calls.append(1)
        return []

    f = p.OptionField("F", options)
    params = {"arr": [{"s": "x"}, {"s": "y"}]}
    assert f._validate("arr.s", params, {}, "arr") == [{"s": "x"}, {"s": "y"}]
    assert calls == []
    with pytest.raises(ValueError):
        f._validate("arr.s", {"arr": [{"s": None}]}, {}, "arr")
    static = p.OptionField("F", ["x"])
    with pytest.raises(ValueError):
        static._validate("arr.s", params, {}, "arr")


def _row_callback(**kwargs):
    raise AssertionError("an options callback is not called for a row")


ROW_CASES = [
    (p.OptionField, _row_callback, [{"s": "x"}, {"s": 2}]),
    (p.OptionField, _row_callback, [{"s": None}]),
    (p.OptionField, ["x"], [{"s": "x"}]),
    (p.OptionField, ["x"], [{"s": "x"}, {"s": "y"}]),
    (p.MultiSelectField, _row_callback, [{"s": ["x", "y"]}, {"s": []}]),
    (p.MultiSelectField, _row_callback, [{"s": "x"}]),
    (p.MultiSelectField, _row_callback, [{"s": ["x", None]}]),
    (p.MultiSelectField, ["x"], [{"s": ["x"]}, {"s": ["y"]}]),
]


def _validate_rows(cls, options, rows):
    try:
        return cls("F", options)._validate("arr.s", {"arr": rows}, {}, "arr")
    except Exception as e:  # the same error, whichever route
        return type(e), str(e)


def _through(method):
    def wrapped(self, *args, **kwargs):
        return method(self, *args, **kwargs)
    return wrapped


@pytest.mark.parametrize("cls, options, rows", ROW_CASES)
def test_row_validation_is_the_same_through_a_wrapped_method(cls, options, rows):
    """A row cell reaches the select validation either directly or through the class's
    `_specific_validation` once that is not the kit's own (wrapped, patched): same outcome."""
    direct = _validate_rows(cls, options, rows)
    # A MagicMock on the class does not bind self: the wrapper is a plain function around it.
    with mock.patch.object(cls, "_specific_validation",
                           _through(cls._specific_validation)):
        wrapped = _validate_rows(cls, options, rows)
    with mock.patch.object(cls, "_validate", _through(cls._validate)):
        outer = _validate_rows(cls, options, rows)
    assert wrapped == direct and outer == direct


def test_an_options_callback_sees_no_row_once_validation_leaves_it():
    seen = []

    def options(**kwargs):
        seen.append(kwargs["params"])
        return ["x"]

    f = p.OptionField("F", options)
    with mock.patch.object(p.OptionField, "_specific_validation",
                           _through(p.OptionField._specific_validation)):
        f._validate("arr.s", {"arr": [{"s": "y"}]}, {}, "arr")
        row = {"s": "x"}
        f._specific_validation("x", row)
    assert seen == [row]
