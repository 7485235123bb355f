"""Text, boolean, date and colour fields: constructors, entries, validation and converters."""

import datetime

import munch
import pytest

import tarnel.parametrization as p
from tarnel.core import Color


class Text(str):
    pass


def entry(field, name="s.f"):
    return field._generate_entity_type(name)


@pytest.mark.parametrize("field, expected", [
    (p.TextField("T"), {"name": "s.f", "description": None, "parametrization_path": "s.f",
                        "type": "text", "ui_name": "T", "prefix": None, "suffix": None,
                        "options": [], "default": "", "flex": None, "visible": None,
                        "callback_exceptions": []}),
    (p.TextAreaField("A"), {"name": "s.f", "description": None, "parametrization_path": "s.f",
                            "type": "textarea", "ui_name": "A", "default": "", "flex": 100,
                            "visible": None, "callback_exceptions": []}),
    (p.BooleanField("B"), {"name": "s.f", "description": None, "parametrization_path": "s.f",
                           "type": "toggle", "ui_name": "B", "options": [], "default": False,
                           "flex": None, "alwaysAvailable": False, "visible": None,
                           "callback_exceptions": []}),
    (p.DateField("D"), {"name": "s.f", "description": None, "parametrization_path": "s.f",
                        "type": "date", "ui_name": "D", "prefix": None, "suffix": None,
                        "options": [], "default": None, "flex": None, "visible": None,
                        "callback_exceptions": []}),
    (p.ColorField("C"), {"name": "s.f", "description": None, "parametrization_path": "s.f",
                         "type": "color", "ui_name": "C", "default": None, "flex": None,
                         "visible": None, "callback_exceptions": []}),
])
def test_default_entries(field, expected):
    got = entry(field)
    assert got == expected
    assert list(got) == list(expected)
    assert entry(field)["callback_exceptions"] is not got["callback_exceptions"]


def test_entries_with_settings():
    text = p.TextField("T", "own", "$", suffix="m", default="d", flex=5, description="h")
    got = entry(text)
    assert (got["name"], got["parametrization_path"], got["prefix"], got["suffix"],
            got["default"], got["flex"], got["description"]) == ("own", "s.f", "$", "m", "d", 5, "h")
    assert entry(p.TextField("T", ""))["name"] == "s.f"
    assert entry(p.BooleanField("B", default=True, always_available="yes"))[
        "alwaysAvailable"] == "yes"
    date = p.DateField("D", default=datetime.date(2024, 3, 5))
    assert entry(date)["default"] == "2024-03-05"
    assert entry(p.ColorField("C", default=Color(1, 2, 3)))["default"] == {"r": 1, "g": 2, "b": 3}
    with pytest.raises(AttributeError):
        entry(p.DateField("D", default="2024-03-05"))


def test_constructor_mappings():
    area = p.TextAreaField("A", "n", "d", None, 50)
    assert (area._name, area._default, area._visible, area._flex) == ("n", "d", True, 50)
    assert p.TextField("T", visible=None)._visible is None
    assert p.BooleanField("B", visible=None)._visible is None
    assert list(vars(p.BooleanField("B")))[-1] == "_always_available"
    with pytest.raises(TypeError):
        p.TextAreaField("A", "n", "d", True, 50, None)
    with pytest.raises(TypeError):
        p.TextField("T", "n", "p", "s")
    with pytest.raises(TypeError):
        p.DateField("D", "n", None)
    with pytest.raises(TypeError) as info:
        p.TextField("T", default=Text("x"))
    assert str(info.value) == "Argument 'default' has incorrect type (expected str, got Text)"


@pytest.mark.parametrize("field, value, text", [
    (p.TextField("T"), None, "TextField value None is not a string but <class 'NoneType'>"),
    (p.TextField("T"), 5, "TextField value 5 is not a string but <class 'int'>"),
    (p.TextAreaField("A"), 1.5, "TextAreaField value 1.5 is not a string but <class 'float'>"),
    (p.BooleanField("B"), 1, "Value 1 is not a boolean but <class 'int'>"),
    (p.BooleanField("B"), None, "Value None is not a boolean but <class 'NoneType'>"),
])
def test_validation_refusals(field, value, text):
    with pytest.raises(ValueError) as info:
        field._specific_validation(value)
    assert str(info.value) == text


@pytest.mark.parametrize("field, value", [
    (p.TextField("T"), ""), (p.TextField("T"), Text("x")), (p.TextAreaField("A"), ""),
    (p.BooleanField("B"), False), (p.DateField("D"), None), (p.ColorField("C"), "x"),
])
def test_validation_accepts(field, value):
    assert field._specific_validation(value, {}) is None


def test_typed_fields_need_both_arguments():
    with pytest.raises(TypeError):
        p.DateField("D")._specific_validation(None)


@pytest.mark.parametrize("stored, expected", [
    (None, None), ("", None), ("2024-01-02T10:00", None), ("2023-02-30", None),
    ("2024-1-2", datetime.date(2024, 1, 2)), ("2024-12-31", datetime.date(2024, 12, 31)),
])
def test_date_deserialize(stored, expected):
    assert p.DateField._deserialize_param(stored) == expected
    assert p.DateField._deserialize_param(stored, object()) == expected


def test_date_converters_edges():
    with pytest.raises(TypeError):
        p.DateField._deserialize_param(5)
    assert p.DateField._serialize_param(datetime.datetime(2024, 1, 2, 3, 4)) == "2024-01-02T03:04:00"


@pytest.mark.parametrize("stored", [
    {"r": 1, "g": 2}, {"r": 1, "g": 2, "b": 3, "a": 4},
    munch.Munch(r=1, g=2, b=3), None, [1, 2, 3], {"r": "x", "g": 2, "b": 3},
])
def test_color_deserialize_refusals(stored):
    assert p.ColorField._deserialize_param(stored) is None


def test_color_round_trip():
    stored = p.ColorField._serialize_param(Color(10, 20, 30))
    assert list(stored) == ["r", "g", "b"]
    back = p.ColorField._deserialize_param(stored, None)
    assert (back.r, back.g, back.b) == (10, 20, 30)
    with pytest.raises(AttributeError):
        p.ColorField._serialize_param(None)


def test_generate_is_the_default_generation():
    result = p.BooleanField("B", visible=p.Lookup("show"))._generate(
        "b", {"show": False}, entity_id=1, entity_name="e")
    assert result["parametrization"]["visible"] is False
    assert result["callback_exceptions"] == [] and result["constraint_violations"] == []
