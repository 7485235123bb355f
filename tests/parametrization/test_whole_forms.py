"""Whole forms of tabs, sections and fields through the three entry points."""

import datetime

import pytest

import tarnel.parametrization as p
from tarnel.core import Color


def make_form():
    body = {
        "geometry": p.Tab("Geometry"),
        "intro": p.Text("Hello"),
        "check": p.OutputField("Area", value=p.FunctionLookup(lambda a, b: a * b,
                                                              p.Lookup("geometry.size.length"),
                                                              p.Lookup("geometry.size.width"))),
    }
    form = p._OrderedClass("Form", (p.Parametrization,), body)
    tab = form.geometry
    tab.size = p.Section("Size")
    tab.size.length = p.NumberField("Length", min=0, max=p.Lookup("geometry.size.width"))
    tab.size.width = p.IntegerField("Width", step=1, min=1, max=10)
    tab.size.shape = p.OptionField("Shape", ["box", p.OptionListElement(
        "round", visible=p.IsTrue(p.Lookup("geometry.size.round")))])
    tab.size.round = p.BooleanField("Round")
    tab.size.note = p.TextField("Note", visible=p.Not(p.Lookup("geometry.size.round")))
    tab.size.made = p.DateField("Made")
    tab.size.colour = p.ColorField("Colour", default=Color(1, 2, 3))
    return form()


PARAMS = {"geometry": {"size": {"length": 12, "width": 10, "shape": "round", "round": False,
                                "note": "n", "made": datetime.date(2024, 1, 2),
                                "colour": Color(4, 5, 6)}}}


def test_definition():
    definition = make_form()._generate_entity_type()
    assert [e["type"] for e in definition] == ["tab", "text_output", "output"]
    section = definition[0]["content"][0]
    assert [e["type"] for e in section["content"]] == [
        "number", "integer", "select", "toggle", "text", "date", "color"]
    assert section["content"][6]["default"] == {"r": 1, "g": 2, "b": 3}


def test_evaluated_form():
    result = make_form()._generate(PARAMS, 1, "e")
    section = result["parametrization"][0]["content"][0]["content"]
    assert section[0]["options"] == {"min": 0, "max": 10}
    assert [o["value"] for o in section[2]["options"]] == ["box"]
    assert result["parametrization"][2]["options"] == {"value": 120}
    assert result["callback_exceptions"] == []
    assert result["constraint_violations"] == [
        {"label": "Length", "parametrization_path": "geometry.size.length"},
        {"label": "Shape", "parametrization_path": "geometry.size.shape"}]


def test_valid_parameters():
    form = make_form()
    with pytest.raises(ValueError) as info:
        form._create_valid_params(PARAMS)
    assert str(info.value) == "NumberField value 12 is higher than maximum 10"
    size = dict(PARAMS["geometry"]["size"], length=5, shape="box", round=True, note=None)
    params = {"geometry": {"size": size}, "check": 50}
    valid = form._create_valid_params(params)
    assert valid == {"geometry": {"size": {k: v for k, v in size.items() if k != "note"}},
                     "check": 50}
