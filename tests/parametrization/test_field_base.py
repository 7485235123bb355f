"""The field base: settings, default evaluation and validation, and the constraint evaluation."""

import logging
import warnings

import pytest

import tarnel.parametrization as p
from tarnel.errors import UserError, _ParamNotFoundError

F = p.Field

V1 = ("Operand '{}' that is used to set visibility of an input field does not evaluate to a "
      "boolean, please check your logic. Visibility will be set to True.")
V2 = ("Operand 'Lookup({})' that is used to set visibility of an input field points to a target "
      "which cannot be found in the parametrization, please check your logic. Visibility will be "
      "set to True.")
V3 = ("Operand '{}' that is used to set visibility of an input field does not evaluate to a list "
      "of booleans, please check your logic. Visibility will be set to True.")
V4 = ("Callback function '{}' used to set the visibility of a field within a dynamic array does "
      "not evaluate to the correct amount of rows. Constraint is ignored and will be set to True "
      "for each row.")
V5 = ("Operand {} that is used to set the visibility of a field within a dynamic array does not "
      "evaluate to the correct amount of rows. Constraint is ignored and will be set to True for "
      "each row.")
V6 = ("Operand {} is used on a field which is not part of a dynamic array. Constraint is ignored "
      "and visibility will be set to True.")
M1 = ("Operand '{}' that is used to set the min / max of an input field does not evaluate to a "
      "number, please check your logic. Boundary will be set to None.")
M2 = ("Operand '{}' that is used to set the min / max of an input field points to a target which "
      "cannot be found in the parametrization, please check your logic. Boundary will be set to "
      "None.")
M3 = ("Operand '{}' that is used to set the min / max of an input field does not evaluate to a "
      "list of numbers, please check your logic. Boundary will be set to None.")
M4 = ("Constraint '{}' used to set the min or max of a field within a dynamic array does not "
      "evaluate to the correct amount of rows.")
M5 = ("Callback function '{}' used to set the min or max of a field within a dynamic array does "
      "not evaluate to the correct amount of rows. Constraint is ignored and will be set to None "
      "for each row.")
M6 = ("Operand {} is used on a field which is not part of a dynamic array. Constraint is ignored "
      "and will be set to None.")


class Plain(p.Field):
    """A concrete field: its definition carries the two placeholders, validation records."""

    _type = "plain"

    def __init__(self, **kwargs):
        kwargs.setdefault("ui_name", "Plain")
        super().__init__(**kwargs)
        self.checked = []

    def _specific_validation(self, value, params):
        if value == "bad":
            raise ValueError("bad value")
        self.checked.append(value)

    def _generate_entity_type(self, name):
        return {"name": name, "type": self._type, "visible": None, "callback_exceptions": []}

    def _generate(self, name, params, *, entity_id, entity_name, dynamic_array_name=None):
        return self._default_generate(name, params, entity_id=entity_id, entity_name=entity_name,
                                      dynamic_array_name=dynamic_array_name)


@pytest.fixture
def caught():
    with warnings.catch_warnings(record=True) as records:
        warnings.simplefilter("always")
        yield records


def messages(records):
    return [str(r.message) for r in records]


def const(value):
    def callback(**kwargs):
        return value
    return callback


def raising(exc):
    def callback(**kwargs):
        raise exc
    return callback


def vis(operand, params, array=None):
    return F._get_visibility(operand, params, array, entity_id=3, entity_name="e")


def limit(operand, params, array=None):
    return F._get_min_max(operand, params, array, entity_id=3, entity_name="e")


# ---- Construction ---------------------------------------------------------------------------

def test_settings_in_order():
    f = Plain(ui_name="L", name="n", prefix="$", suffix="m", default=2, flex=50, visible=False,
              description="d")
    assert vars(f) == {"_ui_name": "L", "_name": "n", "_description": "d", "_prefix": "$",
                       "_suffix": "m", "_default": 2, "_flex": 50, "_visible": False,
                       "checked": []}
    assert list(vars(f))[:8] == ["_ui_name", "_name", "_description", "_prefix", "_suffix",
                                 "_default", "_flex", "_visible"]


def test_field_is_abstract_and_keyword_only():
    with pytest.raises(TypeError):
        p.Field(ui_name="x")
    with pytest.raises(TypeError) as info:
        Plain.__mro__[1].__init__(Plain.__new__(Plain))
    assert str(info.value) == "__init__() needs keyword-only argument ui_name"
    with pytest.raises(TypeError) as info:
        Plain(name=5)
    assert str(info.value) == "Argument 'name' has incorrect type (expected str, got int)"


@pytest.mark.parametrize("ui_name, length, ok", [("L", 200, True), ("L", 201, False),
                                                 (None, 250, False)])
def test_description_limit(ui_name, length, ok):
    if ok:
        assert Plain(ui_name=ui_name, description="x" * length)._description == "x" * length
        return
    with pytest.raises(ValueError) as info:
        Plain(ui_name=ui_name, description="x" * length, visible=lambda params: True)
    assert str(info.value) == (f"The 'description' in field '{ui_name}' exceeds the maximum "
                               f"number of characters ({length} / 200)")


def cb_kwargs(params, **kwargs): return True
def cb_entity(params, entity_id, **kwargs): return True
def cb_kw(params, **kw): return True
def cb_plain(params): return True


@pytest.mark.parametrize("callback, ok", [(cb_kwargs, True), (cb_entity, True),
                                          (cb_kw, False), (cb_plain, False)])
def test_visible_callback_signature(callback, ok):
    if ok:
        assert Plain(visible=callback)._visible is callback
        return
    with pytest.raises(TypeError) as info:
        Plain(ui_name=None, visible=callback)
    assert str(info.value) == (f"Signature of callback function '{callback.__name__}' in field "
                               "'None' should be of format func(..., **kwargs)")


# ---- Single-operand evaluation --------------------------------------------------------------

@pytest.mark.parametrize("operand, expected, warning", [
    (False, False, None),
    (const(1), True, V1),
    (const([True, 1]), [True, True], V3),
    (const([]), [], None),
    (const([True, False]), [True, False], None),
    (raising(TypeError("t")), True, V1),
    (p.Lookup("missing"), True, V2),
    (p.IsTrue(p.Lookup("flag")), True, None),
])
def test_visible_evaluation(caught, operand, expected, warning):
    assert vis(operand, {"flag": True}) == expected
    if warning is None:
        assert caught == []
    elif warning is V2:
        assert messages(caught) == [V2.format("missing")]
    else:
        assert messages(caught) == [warning.format(operand)]
        assert caught[0].category is UserWarning


def test_callback_receives_keywords_only():
    seen = []

    def callback(*args, **kwargs):
        seen.append((args, kwargs))
        return True

    params = {"a": 1}
    assert F._get_valid_visible_evaluation(callback, params, entity_id=4, entity_name="n") is True
    assert seen == [((), {"params": params, "entity_id": 4, "entity_name": "n"})]


@pytest.mark.parametrize("error", [UserError("u"), KeyError("k")])
def test_visible_other_exceptions_pass(error):
    with pytest.raises(type(error)):
        vis(raising(error), {})


@pytest.mark.parametrize("operand, expected, warning", [
    (p.Lookup("five"), 5, None),
    (p.Lookup("half"), 2.5, None),
    (p.Lookup("flag"), None, M1),
    (p.Lookup("none"), None, None),
    (p.Lookup("pair"), [None, None], M3),
    (p.Lookup("missing"), None, M2),
    (const("x"), None, M1),
    (raising(TypeError()), None, M1),
    (10, 10, None),
    ("text", "text", None),
    (None, None, None),
])
def test_limit_evaluation(caught, operand, expected, warning):
    params = {"five": 5, "half": 2.5, "flag": True, "none": None, "pair": [1, None]}
    assert limit(operand, params) == expected
    if warning is None:
        assert caught == []
    elif warning is M2:
        assert messages(caught) == [M2.format("missing")]
    else:
        assert messages(caught) == [warning.format(operand)]


def test_row_operands_outside_an_array(caught):
    row = p.RowLookup("x")
    array = p.DynamicArrayConstraint("a", p.Lookup("x"))
    assert vis(row, {}) is True
    assert vis(array, {}) is True
    assert limit(row, {}) is None
    assert messages(caught) == [V6.format(row), V6.format(array), M6.format(row)]


# ---- Inside a dynamic array -----------------------------------------------------------------

ROWS = {"toggle": False, "arr": [{"x": True, "n": 1}, {"x": False, "n": 2}], "none": None,
        "three": [{"n": 1}, {"n": 2}, {"n": 3}], "pair": [1, 2]}


def short(**kwargs):
    return [True]


def short_limit(**kwargs):
    return [1, 2]


@pytest.mark.parametrize("operand, array, expected, warning", [
    (False, "three", [False, False, False], None),
    (p.Lookup("toggle"), "arr", [False, False], None),
    (short, "arr", [True, True], V4),
    (p.FunctionLookup(lambda: [True]), "arr", [True, True], V5),
    (p.DynamicArrayConstraint("arr", p.IsTrue(p.Lookup("$row.x"))), "arr", [True, False], None),
    (p.RowLookup("x"), "arr", [True, False], None),
    (p.Lookup("toggle"), "none", [], None),
])
def test_visibility_per_row(caught, operand, array, expected, warning):
    assert vis(operand, ROWS, array) == expected
    assert messages(caught) == ([] if warning is None else [
        warning.format(operand.__name__ if warning is V4 else operand)])


@pytest.mark.parametrize("operand, expected, warning", [
    (p.Lookup("pair"), [1, 2], M4),
    (short_limit, [None, None, None], M5),
    (p.RowLookup("n"), [1, 2, 3], None),
    (10, 10, None),
    (p.Lookup("toggle"), None, M1),
])
def test_limits_per_row(caught, operand, expected, warning):
    assert limit(operand, ROWS, "three") == expected
    if warning is None:
        assert caught == []
    elif warning is M1:
        assert messages(caught) == [M1.format(operand)]
    else:
        assert messages(caught) == [
            warning.format(operand.__name__ if warning is M5 else operand)]


def test_missing_array_raises():
    with pytest.raises(_ParamNotFoundError):
        vis(True, {}, "arr")
    with pytest.raises(_ParamNotFoundError):
        limit(5, {}, "arr")
    with pytest.raises(TypeError):
        limit(p.RowLookup("n"), ROWS, "none")


# ---- Guarded visibility and the default evaluation ------------------------------------------

def test_guarded_visibility_reports(caplog):
    with caplog.at_level(logging.ERROR, logger="tarnel.parametrization"):
        assert F._handle_visible_constraint(raising(UserError("shown")), {}, entity_id=1,
                                            entity_name="e") == (
            None, {"origin": "visible", "message": "shown"})
        assert F._handle_visible_constraint(raising(ValueError("hidden")), {}, entity_id=1,
                                            entity_name="e") == (
            None, {"origin": "visible", "message": None})
    assert [(r.levelname, r.getMessage(), r.exc_info[0]) for r in caplog.records] == [
        ("ERROR", "", UserError), ("ERROR", "", ValueError)]
    assert caplog.records[0].exc_info[2] is not None
    assert F._handle_visible_constraint(True, {}, entity_id=1, entity_name="e") == (True, None)


def test_default_generate():
    f = Plain()
    result = f._generate("s.f", {}, entity_id=1, entity_name="e")
    assert list(result) == ["parametrization", "callback_exceptions", "constraint_violations"]
    assert result == {"parametrization": {"name": "s.f", "type": "plain", "visible": True,
                                          "callback_exceptions": []},
                      "callback_exceptions": [], "constraint_violations": []}


def test_default_generate_failing_callback(caplog):
    def visible(**kwargs):
        raise UserError("no")

    f = Plain(ui_name="Label", visible=visible)
    with caplog.at_level(logging.ERROR):
        outside = f._generate("s.f", {}, entity_id=1, entity_name="e")
        inside = f._generate("arr.f", {"arr": []}, entity_id=1, entity_name="e",
                             dynamic_array_name="arr")
    report = {"origin": "visible", "message": "no"}
    assert outside["parametrization"]["visible"] is None
    assert outside["parametrization"]["callback_exceptions"] == [report]
    assert outside["callback_exceptions"] == [
        {"label": "Label", "parametrization_path": "s.f", "message": "no"}]
    assert inside["parametrization"]["callback_exceptions"] == [report]
    assert inside["callback_exceptions"] == []


def test_default_generate_adds_missing_keys_at_the_end():
    class Bare(Plain):
        def _generate_entity_type(self, name):
            return {"name": name}

    entry = Bare()._generate("x", {}, entity_id=1, entity_name="e")["parametrization"]
    assert list(entry) == ["name", "visible", "callback_exceptions"]


# ---- Validation -----------------------------------------------------------------------------

def test_validate_copies_visible_values():
    f = Plain()
    valid = {}
    assert f._validate("s.f", {"s": {"f": 3}}, valid) is valid
    assert valid == {"s": {"f": 3}}
    assert f.checked == [3]
    with pytest.raises(ValueError):
        f._validate("f", {"f": "bad"}, {})
    with pytest.raises(_ParamNotFoundError):
        f._validate("f", {}, {})
    with pytest.raises(TypeError) as info:
        f._validate("f", {"f": 1}, type("D", (dict,), {})())
    assert str(info.value) == ("Argument 'valid_params' has incorrect type (expected dict, "
                               "got D)")


@pytest.mark.parametrize("name, params, expected", [
    ("storage.key", {"storage": {"key": 1}}, {"storage": {"key": 1}}),
    ("", {"": 2}, {"": 2}),
])
def test_validate_own_name(name, params, expected):
    assert Plain(name=name)._validate("section.f", params, {}) == expected


def test_validate_invisible_and_placeholder_entity():
    seen = []

    def visible(params, **kwargs):
        seen.append(kwargs)
        return False

    assert Plain(visible=visible)._validate("f", {}, {"k": 1}) == {"k": 1}
    assert seen == [{"entity_id": 1, "entity_name": "entity"}]


def test_validate_rows():
    f = Plain(visible=p.RowLookup("show"))
    params = {"array_1": [{"length": 1, "show": False}, {"length": 2, "show": True}]}
    valid = {"other": 0}
    assert f._validate("array_1.length", params, valid, "array_1") == [{"length": 1},
                                                                      {"length": 2}]
    assert valid == {"other": 0}
    assert f._validate("array_1.length", {"array_1": []}, valid, "array_1") is valid
    assert f._validate("array_1.length", {"array_1": None}, valid, "array_1") is valid
