"""Pile type configurations, pile types and piles: declarations, the checks in order, validation
against a shape class and the serialised records."""

import abc
import inspect
import math
import typing

import pytest

import tarnel.external.brondel as br
from tarnel.errors import ModelError

P, Clay, M, S = br.PileType, br.PileTypeClayLoamPeat, br.PileMaterial, br.PileSlipLayer
Bearing, Tension = br._BearingPileTypeConfig, br._TensionPileTypeConfig

USER_TYPES = ("(<PileType.USER_DEFINED_VIBRATING: 25>, <PileType.USER_DEFINED_LOW_VIBRATING: 26>, "
              "<PileType.USER_DEFINED: 27>)")
PAIR = "(<PileType.USER_DEFINED_VIBRATING: 25>, <PileType.USER_DEFINED_LOW_VIBRATING: 26>)"
BEARING_ARGS = ["pile_type", "slip_layer", "type_sand_gravel", "type_clay_loam_peat", "type_p",
                "load_settlement_curve", "material", "factor_sand_gravel", "factor_clay_loam_peat",
                "factor_pile_class", "e_modulus_material", "slip_layer_adhesion", "use_pre_2016",
                "as_prefab", "qciii_reduction", "overrule_tip_section_factor",
                "overrule_tip_shape_factor"]
BASE_ATTRS = ["_type_sand_gravel", "_type_clay_loam_peat", "_material", "_factor_sand_gravel",
              "_factor_clay_loam_peat", "_material_property"]
BEARING_ATTRS = ["_pile_type", "_slip_layer", "_slip_layer_adhesion", "_type_p",
                 "_factor_pile_class", "_load_settlement_curve", "_use_pre_2016", "_as_prefab",
                 "_qciii_reduction", "_overrule_tip_section_factor", "_overrule_tip_shape_factor"]
VALID_TYPES = {
    "RectPile": ["PREFAB_CONCRETE", "BORED_DRILLING"], "RectEnlPile": ["PREFAB_CONCRETE"],
    "UserPile": ["STEEL", "MV"], "SectionPile": ["STEEL"],
    "RoundPile": ["DRIVEN_TUBE_BACK_DRIVING", "DRIVEN_TUBE_BACK_VIBRATION", "STRAIGHT_TIMBER",
                  "SCREW_WITH_GROUT", "CONTINUOUS_FLIGHT_AUGER", "BORED_DRILLING",
                  "BORED_SHELLING", "MICRO_DOUBLE_EXTORTED", "MICRO_DOUBLE_NOT_EXTORTED",
                  "MICRO_SINGLE_EXTORTED", "MICRO_SINGLE_NOT_EXTORTED", "MICRO_ANCHOR_BORED",
                  "MICRO_ANCHOR_SCREWED", "MICRO_VIBRATED"],
    "TaperPile": ["TAPERED_TIMBER"],
    "HollowPile": ["CLOSED_STEEL", "PREFAB_WITH_GROUT", "PREFAB_WITHOUT_GROUT",
                   "GROUTED_STEEL_PROFILE", "GROUTED_STEEL_PIPE"],
    "HollowOpenPile": ["OPEN_STEEL"], "RoundEnlPile": ["PREFAB_CONCRETE"],
    "LostTipPile": ["SCREW_LOST_TIP"],
    "DrivenBasePile": ["DRIVEN_TUBE_BACK_DRIVING", "DRIVEN_TUBE_BACK_VIBRATION"],
    "HShapedPile": ["STEEL"],
}
BEARING_CLAY = "alpha_s clay/loam/peat according to table 7.f, art. 7.6.2.3 NEN 9997-1:2016 (i)"


def members(cls):
    return [k for k in vars(cls) if not k.startswith("__") and k != "_abc_impl"]


def test_declarations(abstract_refusal):
    base = br._PileTypeConfig
    assert type(base) is abc.ABCMeta and base.__bases__ == (object,)
    assert members(base) == ["_VALID_TYPES", "_type_clay_naming", "validate", "serialize"]
    assert list(vars(base)).index("_VALID_TYPES") < list(vars(base)).index("__init__")
    assert base.__abstractmethods__ == {"_type_clay_naming", "validate"}
    with pytest.raises(TypeError) as info:
        base()
    assert str(info.value) == abstract_refusal("_PileTypeConfig", "_type_clay_naming", "validate")
    assert list(inspect.signature(base).parameters) == [
        "type_sand_gravel", "type_clay_loam_peat", "material", "factor_sand_gravel",
        "factor_clay_loam_peat", "material_property"]
    assert base.__init__.__defaults__ == (None,) * 6
    assert base.validate.__annotations__ == {"shape": typing.Type[br._PileShape], "return": None}
    assert base._type_clay_naming.fget.__annotations__ == {
        "return": typing.Dict[Clay, str]}
    assert members(Bearing) == ["_type_clay_naming", "validate", "serialize"]
    assert members(Tension) == ["_type_clay_naming", "validate"]
    assert list(inspect.signature(Bearing).parameters) == BEARING_ARGS
    assert Bearing.__init__.__defaults__ == (None,) * 10 + (False, False, None, None, None)
    assert list(inspect.signature(Tension).parameters) == [
        "type_sand_gravel", "type_clay_loam_peat", "material", "factor_sand_gravel",
        "factor_clay_loam_peat", "unit_weight_material"]
    assert Tension.__init__.__defaults__ == (None,) * 3
    assert list(inspect.signature(br._PileType).parameters) == ["shape", "config"]
    assert list(inspect.signature(br._Pile).parameters) == [
        "x", "y", "pile_head_level", "surcharge", "limit_state_str_geo",
        "serviceability_limit_state", "load_max_min"]
    assert br._Pile.__init__.__kwdefaults__ == {
        "pile_head_level": 0.0, "surcharge": 0.0, "limit_state_str_geo": 0.0,
        "serviceability_limit_state": 0.0, "load_max_min": None}


def test_valid_types_table():
    table = br._PileTypeConfig._VALID_TYPES
    assert [k.__name__ for k in table] == list(VALID_TYPES)
    assert all(getattr(br, name) in table for name in VALID_TYPES)
    assert {k.__name__: [m.name for m in v] for k, v in table.items()} == VALID_TYPES
    assert all(type(v) is list for v in table.values())


@pytest.mark.parametrize("cls, args, kwargs, message", [
    (Tension, (P.USER_DEFINED, Clay.ACCORDING_TO_STANDARD, M.CONCRETE), {},
     "'factor_sand_gravel' must be set if 'type_sand_gravel' is one of " + USER_TYPES),
    (Tension, (P.USER_DEFINED_VIBRATING, None, None, 9.01), {},
     "'factor_sand_gravel' must be between 0 and 9 (currently 9.01)"),
    (Tension, (P.USER_DEFINED_LOW_VIBRATING, None, None, math.nan), {},
     "'factor_sand_gravel' must be between 0 and 9 (currently nan)"),
    (Tension, (None, Clay.USER_DEFINED, None), {},
     "'factor_clay_loam_peat' must be set if 'type_clay_loam_peat' is "
     "PileTypeClayLoamPeat.USER_DEFINED"),
    (Tension, (None, Clay.USER_DEFINED, None, None, -1), {},
     "'factor_clay_loam_peat' must be between 0 and 9 (currently -1)"),
    (Tension, (None, None, M.USER_DEFINED), {},
     "'unit_weight_material/e_modulus_material' must be set if 'material' is "
     "PileMaterial.USER_DEFINED"),
    (Bearing, (P.STEEL, S.NONE), {"material": M.USER_DEFINED},
     "'unit_weight_material/e_modulus_material' must be set if 'material' is "
     "PileMaterial.USER_DEFINED"),
    # the base checks come first
    (Bearing, (P.STEEL, S.NONE, P.USER_DEFINED_VIBRATING), {},
     "'factor_sand_gravel' must be set if 'type_sand_gravel' is one of " + USER_TYPES),
    (Bearing, (P.STEEL, S.NONE, P.USER_DEFINED_LOW_VIBRATING), {"factor_sand_gravel": 1},
     "'PileType.USER_DEFINED_LOW_VIBRATING' is not a valid 'type_sand_gravel' option for "
     "Bearing Piles (EC7-NL) model"),
    (Bearing, (P.STEEL, S.NONE), {"type_p": P.USER_DEFINED_VIBRATING},
     "'PileType.USER_DEFINED_VIBRATING' is not a valid 'type_p' option for Bearing Piles "
     "(EC7-NL) model"),
    (Bearing, (P.USER_DEFINED_VIBRATING, S.NONE), {},
     "'type_sand_gravel' must be set if 'pile_type' is one of " + PAIR),
    (Bearing, (P.USER_DEFINED_LOW_VIBRATING, S.NONE, P.MV), {},
     "'type_clay_loam_peat' must be set if 'pile_type' is one of " + PAIR),
    (Bearing, (P.USER_DEFINED_LOW_VIBRATING, S.NONE, P.MV, Clay.ACCORDING_TO_STANDARD), {},
     "'material' must be set if 'pile_type' is one of " + PAIR),
    (Bearing, (P.USER_DEFINED_LOW_VIBRATING, S.NONE, P.MV, Clay.ACCORDING_TO_STANDARD),
     {"material": M.STEEL}, "'type_p' must be set if 'pile_type' is one of " + PAIR),
    (Bearing, (P.USER_DEFINED_LOW_VIBRATING, S.NONE, P.MV, Clay.ACCORDING_TO_STANDARD, P.MV),
     {"material": M.STEEL},
     "'load_settlement_curve' must be set if 'pile_type' is one of " + PAIR),
    (Bearing, (P.STEEL, S.NONE), {"type_p": P.USER_DEFINED},
     "'factor_pile_class' must be set if 'type_p' is PileType.USER_DEFINED"),
    (Bearing, (P.STEEL, S.NONE), {"type_p": P.USER_DEFINED, "factor_pile_class": -0.5},
     "'factor_pile_class' must be between 0 and 9 (currently -0.5)"),
    (Bearing, (P.STEEL, S.USER_DEFINED), {},
     "'slip_layer_adhesion' must be set if 'slip_layer' is PileSlipLayer.USER_DEFINED"),
    (Bearing, (P.STEEL, S.NONE), {"overrule_tip_section_factor": 10.5},
     "'overrule_tip_section_factor' must be between 0 and 10 (currently 10.5)"),
    (Bearing, (P.STEEL, S.NONE), {"overrule_tip_section_factor": -1,
                                  "overrule_tip_shape_factor": 11},
     "'overrule_tip_section_factor' must be between 0 and 10 (currently -1)"),
    (Bearing, (P.STEEL, S.NONE), {"overrule_tip_shape_factor": 1e-05 - 1},
     "'overrule_tip_shape_factor' must be between 0 and 10 (currently -0.99999)"),
])
def test_constructor_refusals(cls, args, kwargs, message):
    with pytest.raises(ModelError) as info:
        cls(*args, **kwargs)
    assert str(info.value) == message


@pytest.mark.parametrize("cls, args, kwargs", [
    (Tension, (P.USER_DEFINED, Clay.ACCORDING_TO_STANDARD, M.CONCRETE, 9), {}),
    (Tension, (P.USER_DEFINED, Clay.USER_DEFINED, M.CONCRETE, 0, 9.0), {}),
    (Tension, (None, None, M.USER_DEFINED, None, None, 20), {}),
    (Bearing, (P.STEEL, S.NONE, P.USER_DEFINED), {"factor_sand_gravel": 1}),
    (Bearing, (P.STEEL, S.NONE), {"type_p": P.USER_DEFINED, "factor_pile_class": 0}),
    (Bearing, (P.STEEL, S.NONE), {"factor_pile_class": 50}),
    (Bearing, (P.STEEL, S.BITUMEN), {}),
    (Bearing, (P.STEEL, S.NONE), {"overrule_tip_section_factor": 10,
                                  "overrule_tip_shape_factor": 0}),
    (Bearing, (P.USER_DEFINED_VIBRATING, S.NONE, P.MV, Clay.ACCORDING_TO_STANDARD, P.MV,
               br.PileLoadSettlementCurve.ONE, M.STEEL), {}),
])
def test_constructions_that_pass(cls, args, kwargs):
    config = cls(*args, **kwargs)
    names = BASE_ATTRS + (BEARING_ATTRS if cls is Bearing else [])
    assert list(vars(config)) == names


def test_values_are_stored_as_given():
    c = Bearing(P.STEEL, S.NONE, None, None, P.USER_DEFINED, None, None, None, None, 1, 2, 3,
                0, "yes", 4, 5, 6)
    assert [getattr(c, a) for a in BEARING_ATTRS] == [P.STEEL, S.NONE, 3, P.USER_DEFINED, 1,
                                                      None, 0, "yes", 4, 5, 6]
    assert c._material_property == 2 and type(c._factor_pile_class) is int


def test_unorderable_factor_raises_the_comparison_error():
    with pytest.raises(TypeError, match="not supported between instances of 'int' and 'str'"):
        Tension(P.USER_DEFINED, None, None, "5")


@pytest.mark.parametrize("config, shape, message", [
    (Bearing(P.MV, S.NONE), "UserPile",
     "Shape 'UserPile' is not a valid option for Bearing Piles (EC7-NL) model"),
    (Bearing(P.USER_DEFINED_LOW_VIBRATING, S.NONE, P.MV, Clay.ACCORDING_TO_STANDARD, P.MV,
             br.PileLoadSettlementCurve.ONE, M.STEEL), "UserPile",
     "Shape 'UserPile' is not a valid option for Bearing Piles (EC7-NL) model"),
    (Tension(P.STEEL, None, None), "SectionPile",
     "Shape 'SectionPile' is not a valid option for Tension Piles (EC7-NL) model"),
    (Bearing(P.MV, S.NONE), "SectionPile",
     "'pile_type' for Bearing Piles (EC7-NL) model must be one of [<PileType.STEEL: 10>, "
     "<PileType.USER_DEFINED_VIBRATING: 25>, <PileType.USER_DEFINED_LOW_VIBRATING: 26>] "
     "(currently: PileType.MV)"),
    (Tension(P.MV, None, None), "HShapedPile",
     "'type_sand_gravel' for Tension Piles (EC7-NL) model must be one of [<PileType.STEEL: 10>, "
     "<PileType.USER_DEFINED_VIBRATING: 25>, <PileType.USER_DEFINED_LOW_VIBRATING: 26>] "
     "(currently: PileType.MV)"),
    (Tension(P.USER_DEFINED, None, None, 5), "RoundPile",  # never valid
     "...<PileType.USER_DEFINED_LOW_VIBRATING: 26>] (currently: PileType.USER_DEFINED)"),
    (Bearing(7, S.NONE), "TaperPile",
     "'pile_type' for Bearing Piles (EC7-NL) model must be one of [<PileType.TAPERED_TIMBER: 4>, "
     "<PileType.USER_DEFINED_VIBRATING: 25>, <PileType.USER_DEFINED_LOW_VIBRATING: 26>] "
     "(currently: 7)"),
])
def test_validate_refusals(config, shape, message):
    with pytest.raises(ModelError) as info:
        config.validate(getattr(br, shape))
    if message.startswith("..."):
        assert str(info.value).endswith(message[3:])
    else:
        assert str(info.value) == message


def test_validate_passes_and_keeps_the_table():
    table = {k: list(v) for k, v in br._PileTypeConfig._VALID_TYPES.items()}
    Bearing(P.STEEL, S.NONE).validate(br.SectionPile)
    Tension(P.MV, None, None).validate(br.UserPile)
    low = Bearing(P.USER_DEFINED_LOW_VIBRATING, S.NONE, P.MV, Clay.ACCORDING_TO_STANDARD, P.MV,
                  br.PileLoadSettlementCurve.ONE, M.STEEL)
    for name in VALID_TYPES:
        if name != "UserPile":
            assert low.validate(getattr(br, name)) is None
    assert br._PileTypeConfig._VALID_TYPES == table

    class Own(br.RoundPile):
        pass

    with pytest.raises(KeyError):
        Bearing(P.BORED_DRILLING, S.NONE).validate(Own)


def test_serialised_configurations():
    wire = Bearing(P.PREFAB_CONCRETE, S.NONE).serialize()
    assert list(wire.items()) == [
        ("pile_type", (0, "Prefabricated concrete pile")), ("slip_layer", (0, "None")),
        ("slip_layer_adhesion", None), ("type_p", None), ("factor_pile_class", None),
        ("load_settlement_curve", None), ("use_pre_2016", False), ("as_prefab", False),
        ("qciii_reduction", None), ("overrule_tip_section_factor", None),
        ("overrule_tip_shape_factor", None), ("type_sand_gravel", None),
        ("factor_sand_gravel", None), ("type_clay_loam_peat", None),
        ("factor_clay_loam_peat", None), ("material", None), ("material_property", None)]
    full = Bearing(P.USER_DEFINED_VIBRATING, S.USER_DEFINED, P.USER_DEFINED, Clay.USER_DEFINED,
                   P.MV, br.PileLoadSettlementCurve.THREE, M.WOOD, 1, 2, 3, 4, 5).serialize()
    assert (full["type_sand_gravel"], full["type_clay_loam_peat"], full["material"]) == (
        (27, "User defined"), (1, "User defined"), (2, "Timber"))
    assert (full["type_p"], full["load_settlement_curve"], full["slip_layer"]) == (
        (15, "MV pile"), 2, (4, "User defined"))
    assert Bearing(P.STEEL, S.NONE, None, Clay.ACCORDING_TO_STANDARD).serialize()[
        "type_clay_loam_peat"] == (0, BEARING_CLAY)
    tension = Tension(P.MV, Clay.ACCORDING_TO_STANDARD, M.TIMBER, None, None, 7).serialize()
    assert tension == {"type_sand_gravel": (15, "MV pile"), "factor_sand_gravel": None,
                       "type_clay_loam_peat": (0, "According to standard"),
                       "factor_clay_loam_peat": None, "material": (2, "Timber"),
                       "material_property": 7}


def test_clay_naming_is_new_per_read():
    t = Tension(None, None, None)
    assert t._type_clay_naming == {Clay.ACCORDING_TO_STANDARD: "According to standard",
                                   Clay.USER_DEFINED: "User defined"}
    assert t._type_clay_naming is not t._type_clay_naming
    assert Bearing(P.STEEL, S.NONE)._type_clay_naming[Clay.ACCORDING_TO_STANDARD] == BEARING_CLAY


def test_clay_labels_are_read_for_a_member_only(monkeypatch):
    reads = []

    def naming(self):
        reads.append(self)
        return {Clay.ACCORDING_TO_STANDARD: "read"}

    monkeypatch.setattr(br._TensionPileTypeConfig, "_type_clay_naming", property(naming))
    assert Tension(P.MV, None, None).serialize()["type_clay_loam_peat"] is None and reads == []
    config = Tension(P.MV, Clay.ACCORDING_TO_STANDARD, None)
    assert config.serialize()["type_clay_loam_peat"] == (0, "read") and reads == [config]


def test_labels_are_read_when_serialised(monkeypatch):
    monkeypatch.setitem(br._TYPE_NAMING, P.STEEL, "changed")
    assert Bearing(P.STEEL, S.NONE).serialize()["pile_type"] == (10, "changed")
    with pytest.raises(AttributeError, match="'NoneType' object has no attribute 'value'"):
        Bearing(None, S.NONE).serialize()
    with pytest.raises(AttributeError, match="'int' object has no attribute 'value'"):
        Tension(3, None, None).serialize()


def test_pile_types():
    shape = br.RoundPile(0.4)
    config = Bearing(P.BORED_DRILLING, S.NONE)
    pt = br._PileType(shape, config)
    assert vars(pt) == {"_shape": shape, "_config": config}
    wire = pt.serialize("PT1")
    assert list(wire) == ["name", "shape", "config"]
    assert wire == {"name": "PT1", "shape": shape._serialize(), "config": config.serialize()}
    assert pt.serialize(None)["name"] is None
    with pytest.raises(ModelError, match=r"\(currently: PileType.PREFAB_CONCRETE\)$"):
        br._PileType(shape, Bearing(P.PREFAB_CONCRETE, S.NONE))
    with pytest.raises(ModelError, match="Shape 'UserPile'"):
        br._PileType(br.UserPile(1.2, 0.1), config)
    with pytest.raises(TypeError, match="incorrect type"):
        pt.serialize(1)

    class Checking:
        seen = []

        def validate(self, shape_class):
            self.seen.append(shape_class)

        def serialize(self):
            return "mine"

    mine = br._PileType(shape, Checking())
    assert Checking.seen == [br.RoundPile] and mine.serialize("x")["config"] == "mine"


def test_piles():
    pile = br._Pile(1, 2)
    assert list(vars(pile)) == ["_x", "_y", "_pile_head_level", "_surcharge",
                                "_limit_state_str_geo", "_serviceability_limit_state",
                                "_load_max_min"]
    assert pile.serialize("P1") == {
        "name": "P1", "x": 1.0, "y": 2.0, "pile_head_level": 0.0, "surcharge": 0.0,
        "limit_state_str_geo": 0.0, "serviceability_limit_state": 0.0, "load_max_min": None}
    pair = (500, -100)
    tension = br._Pile(0, 0, pile_head_level=-1, load_max_min=pair)
    assert tension.serialize("T")["load_max_min"] is pair and tension._pile_head_level == -1.0
    for args, kwargs in [((1, 2, 3), {}), ((1, 2), {"surcharge": "x"}), ((1,), {}),
                         ((1, 2), {"load": 1})]:
        with pytest.raises(TypeError):
            br._Pile(*args, **kwargs)
