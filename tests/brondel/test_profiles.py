"""CPT records, profile layers and profiles: declarations, limits, stored state and the serialised
records."""

import datetime
import inspect

import pytest

import tarnel.external.brondel as br
from tarnel.errors import ModelError

CPT_KEYS = ["measurements", "ground_level", "rule", "min_layer_thickness", "imported",
            "project_name", "project_id", "client_name", "file_date", "gef_version", "x", "y",
            "excavation_depth"]
LEVELS = ["pile_tip_level", "overconsolidation_ratio", "top_positive_skin_friction",
          "bottom_negative_skin_friction", "expected_ground_level_settlement", "top_tension_zone"]


class Text(str):
    pass


def cpt(rows=([0.0, 1.0],), **kwargs):
    return br._CPT(list(rows), 0.5, imported=False, **kwargs)


def test_declarations():
    sig = inspect.signature(br._CPT)
    assert list(sig.parameters) == CPT_KEYS
    assert sig.parameters["imported"].kind is inspect.Parameter.KEYWORD_ONLY
    assert sig.parameters["imported"].default is inspect.Parameter.empty
    assert br._CPT.__init__.__defaults__ == (br.CPTRule.NEN, 0.1)
    assert br._CPT.__init__.__kwdefaults__ == {
        "project_name": "Unknown", "project_id": "", "client_name": "Unknown",
        "file_date": None, "gef_version": "Unknown", "x": 987000000.0, "y": 987000000.0,
        "excavation_depth": 0.0}
    assert list(inspect.signature(br.ProfileLayer).parameters) == [
        "top_level", "material", "ad_pore_pressure_at_top", "ad_pore_pressure_at_bottom", "ocr"]
    assert br.ProfileLayer.__init__.__defaults__ == (0.0, 0.0, 1.0)
    sig = inspect.signature(br._Profile)
    assert list(sig.parameters) == ["cpt", "layers", "x", "y", "phreatic_level", *LEVELS]
    assert br._Profile.__init__.__kwdefaults__ == dict.fromkeys(LEVELS)
    assert br._Profile.__init__.__annotations__["layers"] == br.List[br.ProfileLayer]
    assert list(inspect.signature(br._Profile.serialize).parameters) == ["self", "name"]
    for cls, members in [(br._CPT, ["serialize"]), (br.ProfileLayer, ["material", "_serialize"]),
                         (br._Profile, ["layers", "serialize"])]:
        assert [k for k in vars(cls) if not k.startswith("__")] == members


def test_cpt_defaults():
    rows = [[0.0, 1.0], [-1.0, 2.5, 3]]
    c = br._CPT(rows, 1, imported=False)
    assert list(vars(c)) == ["_" + k for k in CPT_KEYS]
    assert c._measurements is rows and c._rule is br.CPTRule.NEN
    assert c._file_date == datetime.datetime(1900, 1, 1)
    wire = c.serialize()
    assert list(wire) == CPT_KEYS
    assert wire == {"measurements": rows, "ground_level": 1.0, "rule": 0,
                    "min_layer_thickness": 0.1, "imported": False, "project_name": "Unknown",
                    "project_id": "", "client_name": "Unknown", "file_date": "1900-01-01",
                    "gef_version": "Unknown", "x": 987000000.0, "y": 987000000.0,
                    "excavation_depth": 0.0}
    assert wire["measurements"] is rows


def test_cpt_given_values():
    when = datetime.datetime(2021, 3, 12, 13, 14)
    c = br._CPT([], 2, br.CPTRule.CUR, 1, imported=True, project_name=None, project_id="p",
                client_name="c", file_date=when, gef_version=None, x=1, y=2,
                excavation_depth=3)
    assert c._file_date is when
    wire = c.serialize()
    assert [wire[k] for k in CPT_KEYS[1:]] == [2.0, 1, 1.0, True, None, "p", "c", "2021-03-12",
                                                None, 1.0, 2.0, 3.0]
    assert cpt(rule=br.CPTRule.NEN_STRESS).serialize()["rule"] == 0
    assert cpt(file_date=datetime.date(2020, 2, 29)).serialize()["file_date"] == "2020-02-29"


@pytest.mark.parametrize("rows, kwargs, error, message", [
    ([[0, 1]] * 5001, {}, ModelError, "Maximum number of rows in measurement data is 5000 (5001)"),
    ([None] * 6000, {}, ModelError, "Maximum number of rows in measurement data is 5000 (6000)"),
    (None, {}, TypeError, "object of type 'NoneType' has no len()"),
    ([], {"project_name": 1}, TypeError,
     "Argument 'project_name' has incorrect type (expected str, got int)"),
    ([], {"gef_version": Text("1.1")}, TypeError,
     "Argument 'gef_version' has incorrect type (expected str, got Text)"),
    ([], {"x": "1"}, TypeError, "must be real number, not str"),
    # the float conversions come before the text tests
    ([], {"project_id": 5, "excavation_depth": None}, TypeError,
     "must be real number, not NoneType"),
])
def test_cpt_refusals(rows, kwargs, error, message):
    with pytest.raises(error) as info:
        br._CPT(rows, 0, imported=False, **kwargs)
    assert str(info.value) == message


def test_cpt_argument_binding():
    assert len(cpt([[0, 1]] * 5000)._measurements) == 5000
    with pytest.raises(TypeError, match="imported"):
        br._CPT([], 0)
    with pytest.raises(TypeError):
        br._CPT([], 0, br.CPTRule.NEN, 0.1, True)


@pytest.mark.parametrize("kwargs, message", [
    ({"rule": 0}, "'int' object has no attribute 'value'"),
    ({"file_date": "2021-01-01"}, "'str' object has no attribute 'strftime'"),
])
def test_cpt_wrong_values_fail_when_serialised(kwargs, message):
    with pytest.raises(AttributeError) as info:
        cpt(**kwargs).serialize()
    assert str(info.value) == message


def test_layers():
    layer = br.ProfileLayer(-1, "sand")
    assert vars(layer) == {"_top_level": -1.0, "_material": "sand",
                           "_ad_pore_pressure_at_top": 0.0, "_ad_pore_pressure_at_bottom": 0.0,
                           "_ocr": 1.0}
    assert layer.material == "sand"
    assert list(layer._serialize().items()) == [
        ("top_level", -1.0), ("material", "sand"), ("ad_pore_pressure_at_top", 0.0),
        ("ad_pore_pressure_at_bottom", 0.0), ("ocr", 1.0)]
    assert br.ProfileLayer(0, None, 1, 2, 3)._serialize() == {
        "top_level": 0.0, "material": None, "ad_pore_pressure_at_top": 1.0,
        "ad_pore_pressure_at_bottom": 2.0, "ocr": 3.0}


@pytest.mark.parametrize("args, message", [
    ((0, 1), "Argument 'material' has incorrect type (expected str, got int)"),
    ((0, Text("clay")), "Argument 'material' has incorrect type (expected str, got Text)"),
    ((None, "clay"), "must be real number, not NoneType"),
    ((None, 1), "must be real number, not NoneType"),
])
def test_layer_refusals(args, message):
    with pytest.raises(TypeError) as info:
        br.ProfileLayer(*args)
    assert str(info.value) == message


def test_profile_defaults():
    c, layers = cpt(), [br.ProfileLayer(0, "a"), br.ProfileLayer(-2, "b")]
    p = br._Profile(c, layers, 1, 2, -0.5)
    assert list(vars(p)) == ["_cpt", "_layers", "_x", "_y", "_phreatic_level",
                             *["_" + k for k in LEVELS]]
    assert p._cpt is c and p.layers is layers
    wire = p.serialize("P1")
    assert list(wire) == ["name", "cpt", "layers", "x", "y", "phreatic_level", *LEVELS]
    assert wire == {"name": "P1", "cpt": c.serialize(),
                    "layers": [layer._serialize() for layer in layers], "x": 1.0, "y": 2.0,
                    "phreatic_level": -0.5, "pile_tip_level": 0.0,
                    "overconsolidation_ratio": 1.0, "top_positive_skin_friction": 0.0,
                    "bottom_negative_skin_friction": 0.0,
                    "expected_ground_level_settlement": 0.11, "top_tension_zone": 0.0}
    assert br._Profile(c, [], 0, 0, 0).serialize(None)["layers"] == []


def test_profile_levels_are_kept_as_given():
    p = br._Profile(cpt(), [], 0, 0, 0, pile_tip_level=0, overconsolidation_ratio=2,
                    top_positive_skin_friction=-1, bottom_negative_skin_friction=-3.5,
                    expected_ground_level_settlement=0, top_tension_zone=-7)
    wire = p.serialize("p")
    assert [wire[k] for k in LEVELS] == [0, 2, -1, -3.5, 0, -7]
    assert type(wire["pile_tip_level"]) is int


@pytest.mark.parametrize("layers, error, message", [
    ([None] * 101, ModelError, "Maximum number of layers in profile is 100 (101)"),
    (None, TypeError, "object of type 'NoneType' has no len()"),
])
def test_profile_refusals(layers, error, message):
    with pytest.raises(error) as info:
        br._Profile(cpt(), layers, 0, 0, 0)
    assert str(info.value) == message


def test_profile_limits_and_names():
    p = br._Profile(cpt(), [br.ProfileLayer(-i, "m") for i in range(100)], 0, 0, 0)
    assert len(p.serialize("p")["layers"]) == 100
    with pytest.raises(TypeError, match=r"^Argument 'name' has incorrect type \(expected str, got Text\)$"):
        p.serialize(Text("p"))
    with pytest.raises(TypeError):
        br._Profile(cpt(), [], 0, 0, 0, 0)
    with pytest.raises(AttributeError, match="'str' object has no attribute '_serialize'"):
        br._Profile(cpt(), ["layer"], 0, 0, 0).serialize("p")
    with pytest.raises(AttributeError, match="'NoneType' object has no attribute 'serialize'"):
        br._Profile(None, [], 0, 0, 0).serialize("p")
