"""The tension piles model: its declaration, the creation methods, the default materials and its
document."""

import inspect

import pytest

import tarnel.external.brondel as br
from tarnel.core import Color
from tarnel.errors import ModelError

from .default_materials import BEARING, TENSION
from .test_bearing_model import ABSENT, check_table

T = br.TensionPilesModel
SEQUENCE = br.ConstructionSequence.CPT_EXCAVATION_INSTALL
SAME_ROWS = [3, 7, 10, 12, 15, 19, 22, 26, 29, 56]


def options():
    return br.TensionPilesCalculationOptions(br.CalculationType.INDICATION_BEARING_CAPACITY, False,
                                             10, trajectory_begin_end_interval=(0, -20, -0.5))


def model(defaults=False):
    return T(SEQUENCE, options(), 0, create_default_materials=defaults)


SIGNATURES = [
    ("create_material", [
        ("name", str, ABSENT), ("soil_type", br.SoilType, ABSENT), ("gamma_unsat", float, ABSENT),
        ("gamma_sat", float, ABSENT), ("friction_angle", float, ABSENT),
        ("diameter_d50", float, 0.2),
        ("max_cone_resist_type", br.MaxConeResistType, br.MaxConeResistType.STANDARD),
        ("max_cone_resist", float, 0.0), ("apply_tension", bool, True),
        ("min_void_ratio", float, 0.4), ("max_void_ratio", float, 0.8), ("color", Color, None)]),
    ("create_profile", [
        ("name", str, ABSENT), ("layers", br.List[br.ProfileLayer], ABSENT),
        ("x", float, ABSENT), ("y", float, ABSENT),
        ("measurements", br.List[br.Tuple[float, float]], ABSENT),
        ("phreatic_level", float, ABSENT), ("pile_tip_level", float, ABSENT),
        ("top_tension_zone", float, ABSENT), ("cpt_rule", br.CPTRule, br.CPTRule.NEN),
        ("min_layer_thickness", float, 0.1)]),
    ("create_pile_type", [
        ("name", str, ABSENT), ("shape", br._PileShape, ABSENT),
        ("type_sand_gravel", br.PileType, ABSENT),
        ("type_clay_loam_peat", br.PileTypeClayLoamPeat, ABSENT),
        ("material", br.PileMaterial, ABSENT), ("factor_sand_gravel", float, None),
        ("factor_clay_loam_peat", float, None), ("unit_weight_material", float, None)]),
    ("create_pile", [
        ("name", str, ABSENT), ("x", float, ABSENT), ("y", float, ABSENT),
        ("pile_head_level", float, ABSENT),
        ("load_max_min", br.Tuple[float, float], None)]),
]


def test_declaration():
    assert T.__bases__ == (br._Model,) and T.__doc__ is None
    assert list(vars(T))[1:9] == ["__init__", "create_material", "create_profile",
                                  "import_profile", "create_pile_type", "create_pile", "_default_materials",
                                  "_serialize"]
    assert T._create_pile_type is br._Model._create_pile_type
    assert T._BRONDEL_VERSION == 1011 and not T.__abstractmethods__
    init = inspect.signature(T.__init__)
    assert init.parameters["calculation_options"].annotation is br.TensionPilesCalculationOptions
    for method, rows in SIGNATURES:
        params = list(inspect.signature(getattr(T, method)).parameters.values())[1:]
        assert [(p.name, p.annotation, p.default) for p in params] == rows, method
    assert [p.name for p in inspect.signature(T.create_profile).parameters.values()
            if p.kind is p.KEYWORD_ONLY] == ["cpt_rule", "min_layer_thickness"]


def test_construction():
    m = T(SEQUENCE, options(), 3, 3, create_default_materials=False)
    assert (m._excavation_level, m._reduction_cone_resistance) == (3.0, 3)
    assert type(m._excavation_level) is float and type(m._reduction_cone_resistance) is int
    with pytest.raises(TypeError):
        T(SEQUENCE, options(), 0.0, None, False)


def test_default_table():
    rows = model()._default_materials
    check_table(rows, TENSION)
    assert rows[43][3] == 22.0 and rows[43][9] == 0.256082
    same = [i + 1 for i, (b, t) in enumerate(zip(BEARING, TENSION)) if b == t]
    assert same == SAME_ROWS
    assert list(model(defaults=True)._materials) == [r[0] for r in TENSION]


def test_create_material():
    m = model()
    m.create_material("a", br.SoilType.SAND, 18, 20, 30)
    a = m._materials["a"]
    assert (a._diameter_d50, a._max_cone_resist_type, a._max_cone_resist, a._use_tension,
            a._min_void_ratio, a._max_void_ratio) == (0.2, br.MaxConeResistType.STANDARD, 0.0,
                                                      True, 0.4, 0.8)
    colour = Color.from_hollant(5)
    m.create_material("b", br.SoilType.CLAY, 15, 16, 20, 1, br.MaxConeResistType.MANUAL, 2,
                      False, 0, 1, colour)
    b = m._materials["b"]
    assert (b._diameter_d50, b._max_cone_resist_type, b._max_cone_resist, b._use_tension,
            b._min_void_ratio, b._max_void_ratio, b._color) == (
        1.0, br.MaxConeResistType.MANUAL, 2.0, False, 0.0, 1.0, colour)
    assert type(b._min_void_ratio) is float


def test_create_profile():
    m = model()
    m.create_material("S", br.SoilType.SAND, 18, 20, 30)
    m.create_profile("P", [br.ProfileLayer(0, "S")], 1, 2, [(-1.0, 3.4), (0.5, 1.2)], -1, -10,
                     -4)
    p = m._profiles["P"]
    assert p._cpt._measurements == [[-1.0, 3.4], [0.5, 1.2]] and p._cpt._ground_level == -1.0
    assert (p._pile_tip_level, p._top_tension_zone, p._overconsolidation_ratio) == (
        -10.0, -4.0, None)
    with pytest.raises(IndexError):
        m.create_profile("Q", [], 1, 2, [], -1, -10, -4)
    with pytest.raises(TypeError):
        m.create_profile("Q", [], 1, 2, [(0, 1)], -1, -10, -4, br.CPTRule.NEN)
    assert list(m._profiles) == ["P"]


def test_create_pile_type():
    m = model()
    m.create_pile_type("T", br.RoundPile(0.4), br.PileType.SCREW_WITH_GROUT,
                       br.PileTypeClayLoamPeat.ACCORDING_TO_STANDARD, br.PileMaterial.CONCRETE)
    c = m._pile_types["T"]._config
    assert type(c) is br._TensionPileTypeConfig and c._type_sand_gravel is br.PileType.SCREW_WITH_GROUT
    with pytest.raises(ModelError, match="^Shape 'SectionPile' is not a valid option"):
        m.create_pile_type("U", br.SectionPile(0.1, 0.2), br.PileType.STEEL,
                           br.PileTypeClayLoamPeat.ACCORDING_TO_STANDARD, br.PileMaterial.STEEL)
    # the configuration's own checks come before the shape's, which the pile type makes
    with pytest.raises(ModelError, match="^'factor_sand_gravel' must be set if"):
        m.create_pile_type("U", br.SectionPile(0.1, 0.2), br.PileType.USER_DEFINED,
                           br.PileTypeClayLoamPeat.ACCORDING_TO_STANDARD, br.PileMaterial.STEEL)
    with pytest.raises(ModelError, match="^'type_sand_gravel' for Tension Piles"):
        m.create_pile_type("U", br.HShapedPile(0.3, 0.3, 12, 20), br.PileType.MV,
                           br.PileTypeClayLoamPeat.ACCORDING_TO_STANDARD, br.PileMaterial.STEEL)
    with pytest.raises(ModelError, match="^Pile type with name 'T' already exists$"):
        m.create_pile_type("T", br.RoundPile(0.4), br.PileType.SCREW_WITH_GROUT,
                           br.PileTypeClayLoamPeat.ACCORDING_TO_STANDARD,
                           br.PileMaterial.CONCRETE)
    assert list(m._pile_types) == ["T"]


def test_create_pile():
    m = model()
    loads = [10, -5]
    assert m.create_pile("1", 1, 2, -3, loads) is None
    pile = m._piles["1"]
    assert (pile._x, pile._y, pile._pile_head_level, pile._surcharge) == (1.0, 2.0, -3.0, 0.0)
    assert pile._load_max_min is loads
    with pytest.raises(TypeError, match="real number"):
        m.create_pile(1, "1", 2, -3)


def test_document():
    m = model()
    doc = m._serialize()
    assert doc["model_type"] == 1 and list(doc)[1] == "construction_sequence"
    assert doc["calculation_options"] == m._calculation_options._serialize()
    assert list(m._generate_input())[-1] == "metadata"
