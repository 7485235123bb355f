"""The brondel value records: the file header and the soil material."""

import datetime
import inspect
import typing

import pytest

import tarnel.external.brondel as br
from tarnel.core import Color
from tarnel.errors import ModelError

TEXTS = ["file_name", "company", "title_1", "title_2", "geotechnical_consultant",
         "design_engineer", "principal", "project_id", "location"]


class Text(str):
    pass


# Metadata ------------------------------------------------------------------------------------

def test_metadata_declaration():
    sig = inspect.signature(br.Metadata)
    assert list(sig.parameters) == [*TEXTS, "current_date", "current_time"]
    assert all(p.kind is p.POSITIONAL_OR_KEYWORD for p in sig.parameters.values())
    assert br.Metadata.__init__.__defaults__ == ("-", "-", "-", "-", "", "", "", "", "", False,
                                                 False)
    assert br.Metadata.__init__.__annotations__ == {
        **{t: str for t in TEXTS}, "current_date": bool, "current_time": bool, "return": None}
    assert br.Metadata._serialize.__annotations__ == {"return": typing.Dict[str, typing.Any]}
    assert type(br.Metadata) is type and br.Metadata.__bases__ == (object,)
    assert [k for k in vars(br.Metadata) if not k.startswith("__")] == ["_serialize"]


def test_metadata_defaults():
    m = br.Metadata()
    assert list(vars(m)) == ["_file_name", "_company", "_title_1", "_title_2", "_project_id",
                             "_geotechnical_consultant", "_design_engineer", "_principal",
                             "_location", "_current_date", "_current_time"]
    assert m._serialize() == {
        "date": "01/01/1900", "time": "00:00:00", "file_name": "-", "company": "-",
        "title_1": "-", "title_2": "-", "project_id": "", "geotechnical_consultant": "",
        "design_engineer": "", "principal": "", "location": ""}
    assert list(m._serialize()) == ["date", "time", "file_name", "company", "title_1", "title_2",
                                    "project_id", "geotechnical_consultant", "design_engineer",
                                    "principal", "location"]


@pytest.mark.parametrize("kwargs, error, message", [
    ({"title_1": "x" * 51}, ModelError, "Maximum amount of characters for title is 50 (51)."),
    ({"title_2": "x" * 60}, ModelError, "Maximum amount of characters for title is 50 (60)."),
    ({"title_1": "x" * 52, "title_2": "x" * 53}, ModelError,
     "Maximum amount of characters for title is 50 (52)."),
    ({"title_2": "x" * 51, "project_id": "x" * 21}, ModelError,
     "Maximum amount of characters for title is 50 (51)."),
    ({"project_id": "x" * 21}, ModelError,
     "Maximum amount of characters for project_id is 20 (21)."),
    ({"title_1": None}, TypeError, "object of type 'NoneType' has no len()"),
    ({"title_2": None}, TypeError, "object of type 'NoneType' has no len()"),
    ({"project_id": None}, TypeError, "object of type 'NoneType' has no len()"),
    ({"file_name": 1}, TypeError,
     "Argument 'file_name' has incorrect type (expected str, got int)"),
    ({"location": Text("x"), "company": b"x", "title_1": "x" * 51}, TypeError,
     "Argument 'company' has incorrect type (expected str, got bytes)"),
    ({"location": Text("x")}, TypeError,
     "Argument 'location' has incorrect type (expected str, got Text)"),
])
def test_metadata_refusals(kwargs, error, message):
    with pytest.raises(error) as info:
        br.Metadata(**kwargs)
    assert str(info.value) == message


def test_metadata_limits_and_unlimited_texts():
    m = br.Metadata(None, None, "é" * 50, "x" * 50, None, None, None, "x" * 20, None)
    wire = m._serialize()
    assert wire["title_1"] == "é" * 50 and wire["project_id"] == "x" * 20
    assert [wire[k] for k in ["file_name", "company", "geotechnical_consultant",
                              "design_engineer", "principal", "location"]] == [None] * 6
    long = "y" * 1000
    assert br.Metadata(long, long, location=long)._serialize()["location"] == long


class Clock:
    calls = 0

    @classmethod
    def now(cls):
        cls.calls += 1
        return datetime.datetime(2024, 3, 5, 9, 7, 3)


@pytest.mark.parametrize("date, time, expected", [
    (False, False, ("01/01/1900", "00:00:00")),
    (True, False, ("05/03/2024", "00:00:00")),
    (False, True, ("01/01/1900", "09:07:03")),
    (1, "yes", ("05/03/2024", "09:07:03")),
    (0, "", ("01/01/1900", "00:00:00")),
    (None, [], ("01/01/1900", "00:00:00")),
])
def test_metadata_date_and_time(monkeypatch, date, time, expected):
    monkeypatch.setattr(br, "datetime", Clock)
    Clock.calls = 0
    wire = br.Metadata(current_date=date, current_time=time)._serialize()
    assert (wire["date"], wire["time"]) == expected
    assert Clock.calls == 1  # read once, whether used or not


def test_metadata_reads_the_real_clock():
    before = datetime.datetime.now()
    wire = br.Metadata(current_date=True, current_time=True)._serialize()
    assert wire["date"] in {before.strftime("%d/%m/%Y"),
                            datetime.datetime.now().strftime("%d/%m/%Y")}
    assert len(wire["time"]) == 8 and wire["time"][2] == ":"


# _Material -----------------------------------------------------------------------------------

MATERIAL_KEYS = ["color", "soil_type", "gam_dry", "gam_wet", "e0", "diameter_d50",
                 "min_void_ratio", "max_void_ratio", "cohesion", "phi", "cu",
                 "max_cone_resist_type", "max_cone_resist", "use_tension", "ca", "cc"]


def test_material_declaration():
    sig = inspect.signature(br._Material)
    assert list(sig.parameters) == ["soil_type", "gam_dry", "gam_wet", "color", *MATERIAL_KEYS[4:]]
    assert [p.kind for p in sig.parameters.values()][:5] == [
        inspect.Parameter.POSITIONAL_OR_KEYWORD] * 4 + [inspect.Parameter.KEYWORD_ONLY]
    assert br._Material.__init__.__defaults__ == (None,)
    kw = br._Material.__init__.__kwdefaults__
    assert kw == {"e0": 0.001001, "diameter_d50": 0.2, "min_void_ratio": 0.4,
                  "max_void_ratio": 0.8, "cohesion": 0.0, "phi": 20.0, "cu": 0.0,
                  "max_cone_resist_type": br.MaxConeResistType.STANDARD,
                  "max_cone_resist": 0.0, "use_tension": True, "ca": 1.0, "cc": 1.0}
    assert kw["max_cone_resist_type"] is br.MaxConeResistType.STANDARD
    ann = br._Material.__init__.__annotations__
    assert (ann["soil_type"], ann["color"], ann["max_cone_resist_type"], ann["use_tension"]) == (
        br.SoilType, Color, br.MaxConeResistType, bool)
    assert br._Material.color.fget.__annotations__ == {"return": Color}
    assert br._Material.serialize.__annotations__ == {"return": typing.Dict[str, typing.Any]}
    assert [k for k in vars(br._Material) if not k.startswith("__")] == ["color", "serialize"]


def test_material_defaults():
    m = br._Material(br.SoilType.SAND, 18, 20)
    assert list(vars(m)) == ["_" + k for k in
                             ["soil_type", "gam_dry", "gam_wet", "color", *MATERIAL_KEYS[4:]]]
    wire = m.serialize()
    assert list(wire) == MATERIAL_KEYS
    assert wire == {"color": Color.white().hollant, "soil_type": 1, "gam_dry": 18.0,
                    "gam_wet": 20.0, "e0": 0.001001, "diameter_d50": 0.2, "min_void_ratio": 0.4,
                    "max_void_ratio": 0.8, "cohesion": 0.0, "phi": 20.0, "cu": 0.0,
                    "max_cone_resist_type": 0, "max_cone_resist": 0.0, "use_tension": True,
                    "ca": 1.0, "cc": 1.0}
    assert type(wire["gam_dry"]) is float and m.serialize() is not wire


@pytest.mark.parametrize("color", [None, False, 0, ""])
def test_material_false_colours_become_white(color):
    a, b = br._Material(br.SoilType.CLAY, 1, 2, color), br._Material(br.SoilType.CLAY, 1, 2, color)
    assert a.color == Color.white() and a.color is not b.color  # a new colour per material
    assert a.serialize()["color"] == 16777215


def test_material_given_values():
    colour = Color(10, 20, 30)
    m = br._Material(br.SoilType.PEAT, 10.5, 11, colour, phi=30, use_tension=0,
                     max_cone_resist_type=br.MaxConeResistType.MANUAL, max_cone_resist=12)
    assert m.color is colour
    wire = m.serialize()
    assert (wire["color"], wire["soil_type"], wire["phi"], wire["use_tension"]) == (
        colour.hollant, 4, 30.0, 0)
    assert (wire["max_cone_resist_type"], wire["max_cone_resist"]) == (1, 12.0)


def test_material_white_is_looked_up_when_built(monkeypatch):
    class Other:
        @staticmethod
        def white():
            return "white of another"

    monkeypatch.setattr(br, "Color", Other)
    assert br._Material(br.SoilType.SAND, 1, 2).color == "white of another"


@pytest.mark.parametrize("args, kwargs, error, message", [
    ((br.SoilType.SAND, 1, 2, None, 20.0), {}, TypeError, None),
    ((br.SoilType.SAND, 1), {}, TypeError, None),
    ((br.SoilType.SAND, "1", 2), {}, TypeError, "must be real number, not str"),
    ((br.SoilType.SAND, 1, None), {}, TypeError, "must be real number, not NoneType"),
    ((br.SoilType.SAND, 1, 2), {"phi": "x"}, TypeError, "must be real number, not str"),
    ((br.SoilType.SAND, 1, 2), {"friction_angle": 1}, TypeError,
     "__init__() got an unexpected keyword argument 'friction_angle'"),
])
def test_material_argument_refusals(args, kwargs, error, message):
    with pytest.raises(error) as info:
        br._Material(*args, **kwargs)
    if message:
        assert str(info.value) == message


@pytest.mark.parametrize("kwargs, message", [
    ({"soil_type": 1}, "'int' object has no attribute 'value'"),
    ({"color": "red"}, "'str' object has no attribute 'hollant'"),
    ({"max_cone_resist_type": None}, "'NoneType' object has no attribute 'value'"),
])
def test_material_wrong_values_fail_when_serialised(kwargs, message):
    m = br._Material(**{"soil_type": br.SoilType.SAND, "gam_dry": 1, "gam_wet": 2, **kwargs})
    with pytest.raises(AttributeError) as info:
        m.serialize()
    assert str(info.value) == message
