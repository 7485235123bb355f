"""The bearing piles model: its declaration, the creation methods, the verification limit on pile
types, the default materials and its document."""

import inspect

import pytest

import tarnel.external.brondel as br
from tarnel.core import Color
from tarnel.errors import ModelError

from .default_materials import BEARING, TENSION

B = br.BearingPilesModel
SEQUENCE = br.ConstructionSequence.CPT_EXCAVATION_INSTALL
ABSENT = inspect.Parameter.empty


def options(kind=br.CalculationType.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL):
    """Preliminary design by default; COMPLETE_CALCULATION is a verification."""
    return br.BearingPilesCalculationOptions(kind, True, 120, cpt_test_level=-1.0)


def verification_options():
    return options(br.CalculationType.COMPLETE_CALCULATION)


def model(opts=None, defaults=False):
    return B(SEQUENCE, opts or options(), -2, create_default_materials=defaults)


def shape():
    return br.RoundPile(0.4)


# (method, [(parameter, annotation, default or ABSENT, keyword-only)])
SIGNATURES = [
    ("create_material", [("name", str, ABSENT, False), ("soil_type", br.SoilType, ABSENT, False),
                         ("gamma_unsat", float, ABSENT, False),
                         ("gamma_sat", float, ABSENT, False),
                         ("friction_angle", float, ABSENT, False),
                         ("diameter_d50", float, 0.2, False), ("color", Color, None, False)]),
    ("create_profile", [("name", str, ABSENT, False),
                        ("layers", br.List[br.ProfileLayer], ABSENT, False),
                        ("x", float, ABSENT, False), ("y", float, ABSENT, False),
                        ("measurements", br.List[br.Tuple[float, float]], ABSENT, False),
                        *[(n, float, ABSENT, False) for n in [
                            "phreatic_level", "pile_tip_level", "overconsolidation_ratio",
                            "top_positive_skin_friction", "bottom_negative_skin_friction",
                            "expected_ground_level_settlement"]],
                        ("cpt_rule", br.CPTRule, br.CPTRule.NEN, True),
                        ("min_layer_thickness", float, 0.1, True)]),
    ("_create_pile_type", [("name", str, ABSENT, False),
                           ("pile_type", br._PileType, ABSENT, False)]),
    ("create_pile_type", [("name", str, ABSENT, False), ("shape", br._PileShape, ABSENT, False),
                          ("pile_type", br.PileType, ABSENT, False),
                          ("slip_layer", br.PileSlipLayer, ABSENT, False),
                          ("type_sand_gravel", br.PileType, None, False),
                          ("type_clay_loam_peat", br.PileTypeClayLoamPeat, None, False),
                          ("type_p", br.PileType, None, False),
                          ("load_settlement_curve", br.PileLoadSettlementCurve, None, False),
                          ("material", br.PileMaterial, None, False),
                          *[(n, float, None, False) for n in [
                              "factor_sand_gravel", "factor_clay_loam_peat", "factor_pile_class",
                              "e_modulus", "slip_layer_adhesion"]],
                          ("use_pre_2016", bool, False, True), ("as_prefab", bool, False, True),
                          *[(n, float, None, True) for n in [
                              "qciii_reduction", "overrule_tip_section_factor",
                              "overrule_tip_shape_factor"]]]),
    ("create_pile", [("name", str, ABSENT, False),
                     *[(n, float, ABSENT, False) for n in [
                         "x", "y", "pile_head_level", "surcharge", "limit_state_str_geo",
                         "serviceability_limit_state"]]]),
]


def test_declaration():
    assert B.__bases__ == (br._Model,)
    assert list(vars(B))[1:10] == ["__init__", "create_material", "create_profile",
                                   "import_profile", "_create_pile_type", "create_pile_type", "create_pile",
                                  "_default_materials", "_serialize"]
    assert B._SOIL_VERSION == 1003 and not B.__abstractmethods__
    init = inspect.signature(B.__init__)
    assert init.parameters["calculation_options"].annotation is br.BearingPilesCalculationOptions
    assert B.__init__.__kwdefaults__ == {"create_default_materials": True}
    assert isinstance(vars(B)["_default_materials"], property)
    for method, rows in SIGNATURES:
        params = list(inspect.signature(getattr(B, method)).parameters.values())[1:]
        assert [(p.name, p.annotation, p.default, p.kind is p.KEYWORD_ONLY)
                for p in params] == rows, method
        assert getattr(B, method).__annotations__["return"] is None
    assert B.create_profile.__kwdefaults__["cpt_rule"] is br.CPTRule.NEN


def test_construction():
    opts = options()
    m = B(SEQUENCE, opts, -2, 1.5, create_default_materials=False)
    assert (m._calculation_options, m._excavation_level, m._reduction_cone_resistance,
            m._materials) == (opts, -2.0, 1.5, {})
    with pytest.raises(TypeError):
        B(SEQUENCE, opts, None)
    with pytest.raises(TypeError):
        B(SEQUENCE, opts, 0, None, False)


def check_table(rows, expected):
    assert len(rows) == 56
    for got, want in zip(rows, expected):
        name, soil, *numbers, code = want
        assert got[:10] == (name, getattr(br.SoilType, soil), *numbers)
        assert all(type(v) is float for v in got[2:10])
        assert isinstance(got[10], Color) and got[10] == Color.from_hollant(code)


def test_default_table():
    first, second = model()._default_materials, model()._default_materials
    check_table(first, BEARING)
    assert first == second and first is not second
    assert all(a[10] is not b[10] for a, b in zip(first, second))
    names = [r[0] for r in first]
    assert names == sorted(names) and len(set(names)) == 56
    assert max(map(len, names)) == 25 == len("BGravel, ve sil, moderate")
    assert first[43][:4] == ("Gravel, ve sil, stiff", br.SoilType.GRAVEL, 21.0, 22.5)
    assert first[43][9] == 0.180505
    # The regularities of the rows, apart from "Undetermined" and bearing row 44.
    for i, (name, soil, dry, wet, phi, cohesion, cu, cc, ca, e0, _) in enumerate(first[:55]):
        if i == 43:
            continue
        if soil in (br.SoilType.CLAY, br.SoilType.LOAM, br.SoilType.PEAT):
            assert (wet, e0) == (dry, 0.001001), name
        else:
            assert (wet, e0) == (dry + 2.0, 0.256082), name
        if name.startswith("B"):
            assert (cohesion, cc, ca) == (cu, 1.0, 1.0), name
    # Names, soil types and colour codes are those of the tension table.
    assert [(r[0], r[1], r[10]) for r in BEARING] == [(r[0], r[1], r[10]) for r in TENSION]


def test_default_materials_registered():
    m = model(defaults=True)
    assert list(m._materials) == [r[0] for r in BEARING]
    sand = m._materials["BSand, clean, loose"]
    assert (sand._gam_dry, sand._gam_wet, sand._phi, sand._e0) == (17.0, 19.0, 30.0, 0.256082)
    assert (sand._diameter_d50, sand._min_void_ratio, sand._max_void_ratio,
            sand._use_tension) == (0.2, 0.4, 0.8, True)
    with pytest.raises(ModelError, match="^Material with name 'Undetermined' already exists$"):
        m.create_material("Undetermined", br.SoilType.SAND, 18, 20, 30)
    bare = model()
    assert bare.create_material("Undetermined", br.SoilType.SAND, 18, 20, 30) is None


def test_create_material():
    m = model()
    m.create_material("a", br.SoilType.CLAY, 15, 16, 20)
    m.create_material("b", br.SoilType.SAND, 18, 20, 30, 0.5, Color.from_hollant(3))
    a, b = m._materials["a"], m._materials["b"]
    assert (a._soil_type, a._gam_dry, a._gam_wet, a._phi, a._diameter_d50) == (
        br.SoilType.CLAY, 15.0, 16.0, 20.0, 0.2)
    assert type(a._gam_dry) is float and b._diameter_d50 == 0.5
    assert m.materials["b"]["color"] == Color.from_hollant(3).hollant
    with pytest.raises(TypeError):
        m.create_material("c", br.SoilType.SAND, "18", 20, 30)
    with pytest.raises(TypeError):
        m.create_material(1, br.SoilType.SAND, 18, 20, 30)


def profile_args(measurements, name="P"):
    return (name, [br.ProfileLayer(0.5, "S")], 1, 2, measurements, -1, -10, 1, 0, -3, 0.1)


def test_create_profile():
    m = model()
    m.create_material("S", br.SoilType.SAND, 18, 20, 30)
    rows = [(0.5, 1.2), (-1.0, 3.4)]
    m.create_profile(*profile_args(rows), cpt_rule=br.CPTRule.CUR, min_layer_thickness=1)
    p = m._profiles["P"]
    cpt = p._cpt
    assert cpt._measurements == [[0.5, 1.2], [-1.0, 3.4]] and rows == [(0.5, 1.2), (-1.0, 3.4)]
    assert (cpt._ground_level, cpt._rule, cpt._min_layer_thickness, cpt._imported) == (
        0.5, br.CPTRule.CUR, 1.0, False)
    assert (p._x, p._y, p._phreatic_level, p._pile_tip_level, p._overconsolidation_ratio,
            p._top_positive_skin_friction, p._bottom_negative_skin_friction,
            p._expected_ground_level_settlement) == (1.0, 2.0, -1.0, -10.0, 1.0, 0.0, -3.0, 0.1)
    assert type(p._overconsolidation_ratio) is float
    for measurements, error in [([], IndexError), ([()], IndexError), ([(0, 1), 5], TypeError)]:
        with pytest.raises(error):
            m.create_profile(*profile_args(measurements, "Q"))
    with pytest.raises(TypeError):
        m.create_profile(*profile_args(rows)[:10])
    with pytest.raises(TypeError):
        m.create_profile(*profile_args(rows), br.CPTRule.NEN)
    assert list(m._profiles) == ["P"]


def test_create_pile_type():
    m = model()
    m.create_pile_type("T", shape(), br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE,
                       factor_sand_gravel=1, qciii_reduction=5)
    t = m._pile_types["T"]
    c = t._config
    assert type(t._shape) is br.RoundPile and type(c) is br._BearingPileTypeConfig
    assert (c._pile_type, c._slip_layer, c._factor_sand_gravel, c._qciii_reduction,
            c._use_pre_2016) == (br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE, 1, 5, False)
    assert type(c._factor_sand_gravel) is int
    m.create_pile_type("U", shape(), br.PileType.BORED_DRILLING, br.PileSlipLayer.USER_DEFINED,
                       None, None, None, None, br.PileMaterial.USER_DEFINED, None, None, None,
                       3e7, 2.5)
    c = m._pile_types["U"]._config
    assert (c._material_property, c._slip_layer_adhesion) == (3e7, 2.5)
    with pytest.raises(ModelError, match="^'pile_type' for Bearing Piles"):
        m.create_pile_type("V", shape(), br.PileType.STEEL, br.PileSlipLayer.NONE)
    assert list(m._pile_types) == ["T", "U"]


def test_verification_allows_one_pile_type():
    m = model(verification_options())
    m.create_pile_type("T", shape(), br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE)
    message = ("^Cannot create more than 1 pile type in combination with calculation of type "
               "'Verification'$")
    for name in ["T", "U"]:
        with pytest.raises(ModelError, match=message):
            m.create_pile_type(name, shape(), br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE)
    with pytest.raises(ModelError, match="^'pile_type' for Bearing Piles"):
        m.create_pile_type("U", shape(), br.PileType.STEEL, br.PileSlipLayer.NONE)
    assert list(m._pile_types) == ["T"]
    free = model()
    for name in ["T", "U"]:
        free.create_pile_type(name, shape(), br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE)
    with pytest.raises(ModelError, match="^Pile type with name 'T' already exists$"):
        free._create_pile_type("T", None)


def test_create_pile():
    m = model()
    assert m.create_pile("1", 1, 2, 0, 0, 100, 80) is None
    pile = m._piles["1"]
    assert vars(pile) == {"_x": 1.0, "_y": 2.0, "_pile_head_level": 0.0, "_surcharge": 0.0,
                          "_limit_state_str_geo": 100.0, "_serviceability_limit_state": 80.0,
                          "_load_max_min": None}
    assert all(type(v) is float for v in list(vars(pile).values())[:6])
    with pytest.raises(TypeError):
        m.create_pile("2", "1", 2, 0, 0, 100, 80)
    with pytest.raises(ModelError, match="^Name of pile can be max"):
        m.create_pile("x" * 11, 1, 2, 0, 0, 100, 80)
    assert list(m._piles) == ["1"]


def test_document():
    m = model()
    m.create_material("S", br.SoilType.SAND, 18, 20, 30)
    m.create_profile(*profile_args([(0.5, 1.2)]))
    m.create_pile_type("T", shape(), br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE)
    m.create_pile("1", 1, 2, 0, 0, 100, 80)
    doc = m._serialize()
    assert list(doc)[:2] == ["model_type", "construction_sequence"] and doc["model_type"] == 0
    assert {k: v for k, v in doc.items() if k != "model_type"} == br._Model._serialize(m)
    assert (doc["construction_sequence"], doc["excavation_level"],
            doc["cone_resistance_reduction_type"], doc["reduction_cone_resistance"]) == (
        1, -2.0, 0, 0)
    full = m._generate_input()
    assert list(full) == [*doc, "metadata"] and full["model_type"] == 0


NO_LEN = "object of type 'NoneType' has no len()"


@pytest.mark.parametrize("kind", ["bearing", "tension"])
@pytest.mark.parametrize("registry, create, error", [
    ("_materials", lambda m, t: m.create_material(None, br.SoilType.SAND, 18, 20, 30), NO_LEN),
    ("_profiles", lambda m, t: m.create_profile(
        None, [], 0, 0, [(0, 1)], -1, -10, *((-4,) if t else (1, 0, -3, 0.1))), None),
    ("_pile_types", lambda m, t: m.create_pile_type(
        None, br.RoundPile(0.4), br.PileType.SCREW_WITH_GROUT,
        *((br.PileTypeClayLoamPeat.ACCORDING_TO_STANDARD, br.PileMaterial.CONCRETE) if t else
          (br.PileSlipLayer.NONE,))), None),
    ("_piles", lambda m, t: m.create_pile(None, 1, 2, *((-3,) if t else (0, 0, 100, 80))),
     NO_LEN),
])
def test_none_names_pass_the_argument_check(kind, registry, create, error):
    """None passes every creation method's name check; the base's creators then register it
    (profiles, pile types) or fail at the length test (materials, piles)."""
    tension = kind == "tension"
    if tension:
        m = br.TensionPilesModel(SEQUENCE, br.TensionPilesCalculationOptions(
            br.CalculationType.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, True), 0,
            create_default_materials=False)
    else:
        m = model()
    if error is None:
        assert create(m, tension) is None and list(getattr(m, registry)) == [None]
    else:
        with pytest.raises(TypeError) as info:
            create(m, tension)
        assert str(info.value) == error and getattr(m, registry) == {}


def test_registries_test_names_among_their_own_entries():
    m = model()
    m.create_material("Same", br.SoilType.SAND, 18, 20, 30)
    m.create_profile("Same", [br.ProfileLayer(0, "Same")], 0, 0, [(0, 1)], -1, -10, 1, 0, -3,
                     0.1)
    m.create_pile_type("Same", shape(), br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE)
    m.create_pile("Same", 1, 2, 0, 0, 100, 80)
    assert [list(r) for r in (m._materials, m._profiles, m._pile_types, m._piles)] == [
        ["Same"]] * 4


def test_gef_import_takes_no_self_on_a_model():
    from tarnel.geo import GEFData

    data = GEFData({"name": "CPT-1", "elevation": [-500], "qc": [1.2],
                    "ground_level_wrt_reference": 250})
    name, cpt = model()._cpt_from_gef_data(data, cpt_rule=br.CPTRule.CUR)
    assert name == "CPT-1" and cpt.serialize() == br._Model._cpt_from_gef_data(
        data, cpt_rule=br.CPTRule.CUR)[1].serialize()
    with pytest.raises(TypeError):
        model()._cpt_from_gef_data()


def layers(n, material="S"):
    return [br.ProfileLayer(-i, material) for i in range(n)]


# (call on a model with the material "S" and the profile "P", error, message): the stages of the
# failure table, each against the one after it
FAILURE_ORDER = [
    (lambda m: m.create_material(1, br.SoilType.SAND, "18", 20, 30), TypeError,
     "must be real number, not str"),
    (lambda m: m.create_material(1, br.SoilType.SAND, 18, 20, 30), TypeError,
     "Argument 'name' has incorrect type (expected str, got int)"),
    (lambda m: m.create_profile(1, [], "x", 0, [], -1, -10, 1, 0, -3, 0.1), TypeError,
     "must be real number, not str"),
    (lambda m: m.create_profile(1, [], 0, 0, [], -1, -10, 1, 0, -3, 0.1), TypeError,
     "Argument 'name' has incorrect type (expected str, got int)"),
    (lambda m: m.create_profile("P", layers(101), 0, 0, [], -1, -10, 1, 0, -3, 0.1), IndexError,
     None),
    (lambda m: m.create_profile("P", layers(101), 0, 0, [(0, 1)] * 5001, -1, -10, 1, 0, -3, 0.1),
     ModelError, "Maximum number of rows in measurement data is 5000 (5001)"),
    (lambda m: m.create_profile("P", layers(101, "nope"), 0, 0, [(0, 1)], -1, -10, 1, 0, -3, 0.1),
     ModelError, "Maximum number of layers in profile is 100 (101)"),
    (lambda m: m.create_profile("P", layers(2, "nope"), 0, 0, [(0, 1)], -1, -10, 1, 0, -3, 0.1),
     ModelError, "Profile with name 'P' already exists"),
    (lambda m: m.create_profile("Q", layers(2, "nope"), 0, 0, [(0, 1)], -1, -10, 1, 0, -3, 0.1),
     ModelError, "Material with name 'nope' does not exist (layer 1)."),
    (lambda m: m.create_pile_type(1, shape(), br.PileType.STEEL, br.PileSlipLayer.USER_DEFINED),
     TypeError, "Argument 'name' has incorrect type (expected str, got int)"),
    (lambda m: m.create_pile_type("T", br.UserPile(1, 1), br.PileType.STEEL,
                                  br.PileSlipLayer.USER_DEFINED), ModelError,
     "'slip_layer_adhesion' must be set if 'slip_layer' is PileSlipLayer.USER_DEFINED"),
    (lambda m: m.create_pile(1, "1", 2, 0, 0, 100, 80), TypeError,
     "must be real number, not str"),
    (lambda m: m.create_pile("x" * 11, 1, 2, 0, 0, 100, "80"), TypeError,
     "must be real number, not str"),
]


@pytest.mark.parametrize("call, error, message", FAILURE_ORDER)
def test_failure_order(call, error, message):
    m = model()
    m.create_material("S", br.SoilType.SAND, 18, 20, 30)
    m.create_profile("P", layers(1), 0, 0, [(0, 1)], -1, -10, 1, 0, -3, 0.1)
    before = [dict(r) for r in (m._materials, m._profiles, m._pile_types, m._piles)]
    with pytest.raises(error) as info:
        call(m)
    if message is not None:
        assert str(info.value) == message
    assert [dict(r) for r in (m._materials, m._profiles, m._pile_types, m._piles)] == before
