"""The settlement model base through Model1D: construction checks and defaults, materials with
their 106 keywords, uniform loads, calculation times, drain validation, the document, and the 1D
geometry."""

import inspect

import pytest

import tarnel.external.sedrona as sd
from tarnel.core import Color
from tarnel.errors import ModelError

CM, CO = sd.CalculationModel, sd.ConsolidationModel

DEFAULTS = [
    ("Dense Sand", 19.0, 21.0, 15728396), ("Gravel", 18.0, 20.0, 5244889),
    ("Loam", 20.0, 20.0, 13407356), ("Loose Sand", 17.0, 19.0, 42495),
    ("Medium Clay", 17.0, 17.0, 11141025), ("Muck", 11.0, 11.0, 4163021),
    ("Peat", 12.0, 12.0, 7077877), ("Sand", 18.0, 20.0, 851951),
    ("Soft Clay", 14.0, 14.0, 16575398), ("Stiff Clay", 19.0, 19.0, 2763429),
    ("Undetermined", 0.01, 0.02, 16777215)]

SUFFIXES = ("gam_dry gam_wet cv pc pri_comp_index sec_comp_index sec_comp_rate ocr "
            "permeability_ver pop permeability_hor_factor initial_void_ratio "
            "permeability_strain_modulus limit_stress cp cp1 cs cs1 ap asec car ca r_ratio c_ratio "
            "s_ratio cr_index cc_index csw_index").split()
KEYWORDS = [
    ("initial_void_ratio", float, 0.0), ("cohesion", float, 0.0), ("phi", float, 0.0),
    ("precon_isotache_type", int, 0), ("precon_koppejan_type", int, 0),
    ("use_equivalent_age", int, 0), ("equivalent_age", float, 0.0), ("pc", float, 0.0),
    ("ocr", float, 1.0), ("pop", float, 0.0), ("limit_stress", float, 1.0), ("drained", int, 0),
    ("ap_as_approximation_by_cp_cs", int, 0), ("cv", float, 10.0),
    ("permeability_ver", float, 0.05), ("permeability_hor_factor", float, 1.0),
    ("storage_type", int, 0), ("permeability_strain_modulus", float, 1e15),
    ("use_prob_defaults", int, 1),
    *((f"std_{s}", float, 0.0) for s in SUFFIXES), *((f"dist_{s}", int, 2) for s in SUFFIXES),
    *((n, float, 0.0) for n in [
        "cor_cp_cp1", "cor_cs_cp1", "cor_cs1_cp1", "cor_ap_cp1", "cor_asec_cp1",
        "cor_cr_index_cc_index", "cor_r_ratio_c_ratio", "cor_ca_cc_index_or_c_ratio",
        "cor_pri_comp_index_sec_comp_index", "cor_sec_comp_rate_sec_comp_index"]),
    ("cp", float, 1.0), ("cp1", float, 1.0), ("cs", float, 1.0), ("cs1", float, 1.0),
    ("ap", float, 1.0), ("asec", float, 1.0), ("car", float, 0.0), ("ca", float, 1.0),
    ("comp_ratio", int, 1), ("r_ratio", float, 1.0), ("c_ratio", float, 1.0),
    ("s_ratio", float, 0.0), ("cr_index", float, 1.0), ("cc_index", float, 1.0),
    ("csw_index", float, 0.0), ("pri_comp_index", float, 0.01), ("sec_comp_index", float, 0.1),
    ("sec_comp_rate", float, 0.005), ("horizontal_behaviour_type", int, 2),
    ("elasticity", float, 1000.0), ("default_elasticity", int, 1)]


def model(*args, **kwargs):
    return sd.Model1D(CM.NEN_KOPPEJAN, CO.TERZAGHI, *args, **kwargs)


def test_class_attributes_and_default_materials():
    for cls in (sd._Model, sd.Model1D):
        assert (cls._SOIL_VERSION, cls._GEOMETRY_VERSION, cls._SEDRONA_VERSION) == (1005, 1000,
                                                                                   1007)
    table = sd._Model._DEFAULT_MATERIALS
    assert [(n, d, w, c.hollant) for n, (d, w, c) in table.items()] == DEFAULTS
    m = model()
    assert list(m.materials) == [row[0] for row in DEFAULTS]
    for name, d, w, code in DEFAULTS:
        material = m.materials[name]
        assert (material.gam_dry, material.gam_wet) == (d, w)
        assert material.color is table[name][2]
    assert model(False).materials == {}


def test_default_drain_is_shared():
    drain = sd._Model._DEFAULT_VERTICAL_DRAIN
    assert vars(drain) == {
        "_drain_type": sd.DrainType.STRIP, "range_from": 0.0, "range_to": 100.0,
        "bottom_position": 0.0, "center_to_center": 1.0, "width_diameter": 0.1,
        "_thickness": 0.003, "_position_drain": None, "_grid": sd.DrainGrid.TRIANGULAR,
        "_start_of_drainage": 0.0, "_phreatic_level_in_drain": 0.0, "_schedule": None}
    a, b = model(), model()
    assert a._vertical_drain is b._vertical_drain is drain and a._has_vertical_drains is False
    own = sd.VerticalDrain(sd.DrainType.COLUMN, 0, 1, -5, 1, 1, grid=sd.DrainGrid.RECTANGULAR,
                           start_of_drainage=0, phreatic_level_in_drain=0)
    c = model(vertical_drain=own)
    assert c._vertical_drain is own and c._has_vertical_drains is True


def test_construction_state_order():
    m = model()
    assert list(vars(m)) == [
        "_calculation_model", "_consolidation_model", "_natural_strain", "_reliability_analysis",
        "_fit_for_settlement_plate", "_horizontal_displacements", "_limits", "_water_unit_weight",
        "_verticals_discretization", "_verticals_z_coordinate", "_maintain_profile",
        "_profile_time", "_profile_unit_weight_above_phreatic_level",
        "_profile_unit_weight_below_phreatic_level", "_end_of_settlement_calculation",
        "_stress_distribution_loads", "_has_vertical_drains", "_vertical_drain", "_materials",
        "_verticals", "_non_uniform_loads", "_other_loads", "_calculation_times", "_geometry"]
    assert type(m._non_uniform_loads).__name__ == "OrderedDict"
    assert [v.x for v in m.verticals] == [0.0] and m.verticals is not m.verticals
    assert (m.bottom_level, m.top_level, m.layers, m.phreatic_level) == (
        -10.0, 0.0, [(0.0, "Undetermined")], None)
    assert (m._min_vertical_drains, m._max_vertical_drains) == (-10.0, 0.0)


@pytest.mark.parametrize(
    "calculation, natural, expected",
    [(CM.NEN_KOPPEJAN, True, True), (CM.NEN_KOPPEJAN, False, False),
     (CM.NEN_BJERRUM, True, False), (CM.ISOTACHE, False, True)])
def test_strain(calculation, natural, expected):
    m = sd.Model1D(calculation, CO.DARCY, natural_strain=natural)
    assert m._natural_strain is expected
    assert m._serialize()["strain_type"] == ("Natural" if expected else "Linear")


def test_strain_of_an_unknown_calculation_model():
    with pytest.raises(KeyError):
        sd.Model1D(0, CO.DARCY)


@pytest.mark.parametrize(
    "kwargs, text",
    [
        ({"verticals_discretization": 5}, None), ({"verticals_discretization": 500}, None),
        ({"verticals_discretization": 4}, "verticals_discretization must be between 5 and 500"),
        ({"verticals_discretization": 501}, "verticals_discretization must be between 5 and 500"),
    ],
)
def test_discretisation(kwargs, text):
    if text is None:
        model(**kwargs)
        return
    with pytest.raises(ModelError) as info:
        model(**kwargs)
    assert info.value.args == (text,)


PROFILE = "profile_time must be between 0 and 100000 and <= end_of_settlement_calculation"


@pytest.mark.parametrize(
    "profile_time, end, ok",
    [(50, 50, True), (100, 50, False), (100001, 200000, False), (-1, 10, False), (0, 0, True)])
def test_profile_time(profile_time, end, ok):
    # Model1D has no profile_time: reach the base constructor through a subclass.
    class Model(sd.Model1D):
        def __init__(self):
            sd._Model.__init__(self, CM.NEN_KOPPEJAN, CO.DARCY, profile_time=profile_time,
                               end_of_settlement_calculation=end)

    if ok:
        assert Model()._profile_time == profile_time
        return
    with pytest.raises(ModelError) as info:
        Model()
    assert info.value.args == (PROFILE,)


def test_signatures():
    init = inspect.signature(sd.Model1D.__init__)
    assert list(init.parameters) == [
        "self", "calculation_model", "consolidation_model", "create_default_materials",
        "natural_strain", "water_unit_weight", "verticals_discretization",
        "verticals_z_coordinate", "maintain_profile", "profile_unit_weight_above_phreatic_level",
        "profile_unit_weight_below_phreatic_level", "end_of_settlement_calculation",
        "vertical_drain"]
    for keyword in ("limits", "profile_time", "stress_distribution_loads"):
        with pytest.raises(TypeError, match="unexpected keyword"):
            model(**{keyword: 1})
    base = inspect.signature(sd._Model.__init__).parameters
    assert base["limits"].default == (0.0, 100.0) and base["water_unit_weight"].default == 9.81
    assert getattr(sd._Model.__init__, "__isabstractmethod__", False)
    assert sd.Model1D._serialize.__annotations__ == {"return": dict}
    assert sd._Model._min_vertical_drains.fget.__isabstractmethod__
    for name in ("materials", "verticals", "bottom_level", "top_level", "layers", "phreatic_level"):
        prop = getattr(sd.Model1D, name)
        assert isinstance(prop, property) and prop.__doc__ is None, name
    with pytest.raises(TypeError):
        model().generate_input_file(None, None)
    with pytest.raises(TypeError):
        model().set_calculation_times(time=1)
    m = model()
    m.update_geometry(-1, [(1.0, "Loam"), (0.0, "Sand")], phreatic_level=-3)
    assert m.bottom_level == -1.0 and type(m.bottom_level) is float and m.phreatic_level == -3


def test_create_material_keywords():
    params = list(inspect.signature(sd._Model.create_material).parameters.values())
    assert [p.name for p in params[:5]] == ["self", "name", "gam_dry", "gam_wet", "color"]
    keywords = params[5:]
    assert all(p.kind is inspect.Parameter.KEYWORD_ONLY for p in keywords)
    assert [(p.name, p.annotation, p.default) for p in keywords] == KEYWORDS
    assert all(type(p.default) is t for p, (_, t, _) in zip(keywords, KEYWORDS))
    m = model(False)
    m.create_material("my", 18, 20, cv=12, pop=3)
    out = m.materials["my"]._serialize("my")
    names = [n if n != "pop" else "pop_" for n, _, _ in KEYWORDS]
    assert list(out) == ["name", "color", "gam_dry", "gam_wet", *names]
    assert (out["gam_dry"], out["cv"], out["pop_"]) == (18.0, 12.0, 3.0)
    assert type(out["dist_cv"]) is int
    with pytest.raises(TypeError):
        m.create_material("x", 1, 2, None, 5)
    with pytest.raises(TypeError, match=r"Argument 'name' has incorrect type \(expected str, got "
                                        r"int\)"):
        m.create_material(5, 1, 2)
    with pytest.raises(TypeError):
        m.create_material(None, 1, 2)
    with pytest.raises(TypeError):
        m.create_material("x", 1, 2, cv="12")


@pytest.mark.parametrize(
    "name, text",
    [
        ("Sand", "Material with name 'Sand' already exists"),
        ("x" * 26, "Name can be max. 25 characters long"),
    ],
)
def test_create_material_refusals(name, text):
    m = model()
    before = m.materials
    with pytest.raises(ModelError) as info:
        m.create_material(name, 1, 2)
    assert info.value.args == (text,)
    assert m.materials == before


def test_create_material_edges():
    m = model()
    m.create_material("x" * 25, 1, 2)
    view = m.materials
    view.clear()
    assert len(m.materials) == 12


def test_uniform_loads():
    m = model()
    m.create_uniform_load("l", 1, 18, 2, 3)
    m.create_uniform_load(None, 1, 18, 2, 3)
    with pytest.raises(ModelError) as info:
        m.create_uniform_load("l", 2, 1, 1, 1)
    assert info.value.args == ("Load with name 'l' already exists",)
    assert list(m._other_loads) == ["l", None] and m._other_loads["l"].time == 1
    assert m._serialize_other_loads()[0] == {"name": "l", "type": 3, "time": 1,
                                             "unit_weight": 18.0, "height": 2.0,
                                             "y_application": 3.0}


@pytest.mark.parametrize(
    "times, text",
    [
        ((1, 4, 2, 5), None), ((), None), ((10000,), None), ((1, 1.0), "All times must be unique"),
        ((1, 1), "All times must be unique"),
        ((10001,), "All times must be >= 0 and <= end of settlement calculation (10000)"),
        ((-1,), "All times must be >= 0 and <= end of settlement calculation (10000)"),
    ],
)
def test_calculation_times(times, text):
    m = model()
    m.set_calculation_times(7)
    if text is None:
        m.set_calculation_times(*times)
        assert m._calculation_times == list(times)
        return
    with pytest.raises(ModelError) as info:
        m.set_calculation_times(*times)
    assert info.value.args == (text,) and m._calculation_times == [7]


def drain(**kwargs):
    base = dict(thickness=0.003, grid=sd.DrainGrid.TRIANGULAR, start_of_drainage=0,
                phreatic_level_in_drain=0)
    values = {"range_from": 0, "range_to": 100, "bottom_position": -5, **kwargs}
    return sd.VerticalDrain(sd.DrainType.STRIP, values.pop("range_from"), values.pop("range_to"),
                            values.pop("bottom_position"), 1, 0.1, **base, **values)


@pytest.mark.parametrize(
    "kwargs, text",
    [
        ({}, None), ({"range_to": 100.0}, None), ({"position_drain": None}, None),
        ({"range_to": 120}, "Vertical drains 'range_to' (120.0) must be between model limits "
                            "(0.0 - 100.0)"),
        ({"range_to": 120, "range_from": -1}, "Vertical drains 'range_to' (120.0) must be "
                                              "between model limits (0.0 - 100.0)"),
        ({"range_from": -1}, "Vertical drains 'range_from' (-1.0) must be between model limits "
                             "(0.0 - 100.0)"),
        ({"bottom_position": -11}, "Vertical drains 'bottom_position' (-11.0) must be between "
                                   "top and bottom limits (-10.0 - 0.0)"),
        ({"position_drain": 1}, "Vertical drains 'position_drain' (1) must be between top and "
                                "bottom limits (-10.0 - 0.0)"),
    ],
)
def test_drain_validation(kwargs, text):
    m = model(vertical_drain=drain(**kwargs))
    if text is None:
        m._validate()
        return
    with pytest.raises(ModelError) as info:
        m._generate_input()
    assert info.value.args == (text,)
    # Without drains nothing is checked.
    model()._validate()


def test_document():
    m = model()
    m.create_material("my_mat", 1, 2)
    m.create_material("Zone A", 1, 2)
    m.set_calculation_times(1, 4, 2, 5)
    out = m._generate_input(dissipation_calculation=sd._Vertical(45))
    assert [s["name"] for s in out["soils"]] == [row[0] for row in DEFAULTS] + ["Zone A",
                                                                                 "my_mat"]
    assert out["residual_times"] == [1, 4, 2, 5] and out["dissipation_calculation"] == 45.0
    assert out["has_vertical_drains"] is False
    assert out["vertical_drain"] == sd._Model._DEFAULT_VERTICAL_DRAIN._serialize()
    assert list(out)[18:20] == ["model_type", "geometry"]
    assert out["geometry"] == {"layers": [(0.0, "Undetermined")], "bottom_level": -10.0,
                               "phreatic_level": None}
    assert model()._generate_input()["dissipation_calculation"] is None
    titled = m._generate_input(sd.Metadata(title_1="T"))
    assert titled["title_1"] == "T" and list(titled)[-1] == "dissipation_calculation"


@pytest.mark.parametrize(
    "layers, text",
    [
        ([(1.0, "Loam"), (2.0, "Nope")], "Material with name 'Nope' does not exist (layer 2)"),
        ([(0.0, "Loam"), (0.0, "Sand")], "Each layer should have a top level lower than the "
                                         "layer above it (layer 2)"),
        ([], "Provide at least 1 layer"),
    ],
)
def test_update_geometry_refusals(layers, text):
    m = model()
    before = m._geometry
    with pytest.raises(ModelError) as info:
        m.update_geometry(-1, layers)
    assert info.value.args == (text,) and m._geometry is before


def test_model_without_default_materials_keeps_the_undetermined_layer():
    m = model(False)
    assert m.layers == [(0.0, "Undetermined")]
    m._generate_input()
