"""The test record of parsed GEF data: rows by the columns given, the ground level, the metadata,
and the models' import_profile."""

import datetime
import inspect

import pytest

import tarnel.external.brondel as br
from tarnel.errors import ModelError
from tarnel.geo import GEFData

FROM_GEF = br._Model._cpt_from_gef_data
GROUND = "Could not read ground level from cpt. Please provide a manual ground level."
FILLER = 987000000.0


def gef(**fields):
    base = {"name": "CPT-1", "elevation": [-500, -750], "qc": [1.2, 3.4],
            "ground_level_wrt_reference": 250}
    return GEFData({**base, **fields})


def test_declaration():
    assert isinstance(vars(br._Model)["_cpt_from_gef_data"], staticmethod)
    sig = inspect.signature(FROM_GEF)
    assert list(sig.parameters) == ["gef_data", "manual_ground_level", "cpt_rule",
                                    "min_layer_thickness"]
    assert FROM_GEF.__kwdefaults__ == {"cpt_rule": br.CPTRule.NEN, "min_layer_thickness": 0.1}
    assert FROM_GEF.__annotations__["return"] == br.Tuple[str, br._CPT]
    members = list(vars(br._Model))
    assert members.index("_cpt_from_gef_data") == members.index("_create_profile") + 1


@pytest.mark.parametrize("fields, rows", [
    ({}, [[-0.5, 1.2], [-0.75, 3.4]]),
    ({"fs": [0.01, 0.02], "Rf": [0.01, None]}, [[-0.5, 1.2, 0.01, FILLER, 1.0]]),
    ({"Rf": [0.02, 0.03]}, [[-0.5, 1.2, FILLER, 2.0], [-0.75, 3.4, FILLER, 3.0]]),
    ({"fs": [0.5, 0.6]}, [[-0.5, 1.2, 0.5], [-0.75, 3.4, 0.6]]),
    ({"fs": [], "Rf": []}, [[-0.5, 1.2], [-0.75, 3.4]]),
    ({"elevation": [-500, -750, -1000]}, [[-0.5, 1.2], [-0.75, 3.4]]),
    ({"qc": [None, 3.4]}, [[-0.75, 3.4]]),
    ({"fs": [None, 0.6]}, [[-0.75, 3.4, 0.6]]),
])
def test_rows(fields, rows):
    name, cpt = FROM_GEF(gef(**fields))
    assert name == "CPT-1"
    assert cpt._measurements == rows
    assert all(type(r[0]) is float for r in cpt._measurements)
    assert (cpt._ground_level, cpt._imported, cpt._rule, cpt._min_layer_thickness) == (
        0.25, True, br.CPTRule.NEN, 0.1)


@pytest.mark.parametrize("fields, error", [
    ({"fs": [0.1]}, IndexError),
    ({"Rf": [0.1]}, IndexError),
    ({"elevation": ["a", "b"]}, TypeError),
    ({"qc": None}, TypeError),
])
def test_row_failures(fields, error):
    with pytest.raises(error):
        FROM_GEF(gef(**fields))


@pytest.mark.parametrize("manual, stored, level", [
    (2.0, 250, 2.0), (0, 250, 0.0), (0.0, None, 0.0), (None, 1250, 1.25), (None, 2.5e3, 2.5),
    (None, True, 0.001),
])
def test_ground_level(manual, stored, level):
    _, cpt = FROM_GEF(gef(ground_level_wrt_reference=stored), manual)
    assert cpt._ground_level == level and type(cpt._ground_level) is float


def test_manual_level_without_file_level():
    data = GEFData({"name": "n", "elevation": [-1], "qc": [1]})
    assert FROM_GEF(data, 1.5)[1]._ground_level == 1.5
    with pytest.raises(AttributeError):
        FROM_GEF(data)


@pytest.mark.parametrize("stored", [None, "250", [250]])
def test_ground_level_refused(stored):
    with pytest.raises(ModelError) as info:
        FROM_GEF(gef(ground_level_wrt_reference=stored))
    assert str(info.value) == GROUND


def test_metadata():
    _, cpt = FROM_GEF(gef(project_name="Proj", project_id="42", client="Client",
                          x_y_coordinates=(10.0, 20.0), excavation_depth=1.5,
                          gef_version_number="1.1.0", gef_file_date="2021-03-12"),
                      cpt_rule=br.CPTRule.CUR, min_layer_thickness=1)
    assert (cpt._project_name, cpt._project_id, cpt._client_name, cpt._x, cpt._y,
            cpt._excavation_depth, cpt._gef_version, cpt._file_date) == (
        "Proj", "42", "Client", 10.0, 20.0, 1.5, "1.1.0", datetime.datetime(2021, 3, 12))
    assert (cpt._rule, cpt._min_layer_thickness) == (br.CPTRule.CUR, 1.0)
    assert cpt.serialize()["client_name"] == "Client"


def test_metadata_defaults():
    _, cpt = FROM_GEF(gef(project_name="", client="", x_y_coordinates=None, excavation_depth=0,
                          gef_file_date="12-03-2021"))
    assert (cpt._project_name, cpt._project_id, cpt._client_name, cpt._x, cpt._y,
            cpt._excavation_depth, cpt._gef_version, cpt._file_date) == (
        "Unknown", "", "Unknown", FILLER, FILLER, 0.0, "Unknown", datetime.datetime(1900, 1, 1))
    with pytest.raises(TypeError):
        FROM_GEF(gef(gef_file_date=20210312))
    with pytest.raises(TypeError):
        FROM_GEF(gef(project_id=42))


def test_row_limit_counts_kept_rows():
    n = 5100
    data = gef(elevation=list(range(n)), qc=[None if i < 100 else 1.0 for i in range(n)])
    assert len(FROM_GEF(data)[1]._measurements) == 5000
    with pytest.raises(ModelError, match=r"^Maximum number of rows in measurement data is 5000 "
                                         r"\(5001\)$"):
        FROM_GEF(gef(elevation=list(range(5001)), qc=[1.0] * 5001))


def bearing():
    opts = br.BearingPilesCalculationOptions(br.CalculationType.COMPLETE_CALCULATION, True, 120,
                                             cpt_test_level=-1.0)
    m = br.BearingPilesModel(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, opts, -2,
                             create_default_materials=False)
    m.create_material("S", br.SoilType.SAND, 18, 20, 30)
    return m


def tension():
    opts = br.TensionPilesCalculationOptions(br.CalculationType.INDICATION_BEARING_CAPACITY,
                                             False, 10, trajectory_begin_end_interval=(0, -20, -1))
    m = br.TensionPilesModel(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, opts, -2,
                             create_default_materials=False)
    m.create_material("S", br.SoilType.SAND, 18, 20, 30)
    return m


@pytest.mark.parametrize("name, registered", [(None, "CPT-1"), ("", "CPT-1"), ("P", "P")])
def test_bearing_import_profile(name, registered):
    m = bearing()
    layers = [br.ProfileLayer(0, "S")]
    assert m.import_profile(gef(), layers, 1, 2, -1, -10, 1, 0, -3, 0.1, name, 3,
                            min_layer_thickness=0.5) is None
    p = m._profiles[registered]
    assert (p._cpt._ground_level, p._cpt._imported, p._cpt._min_layer_thickness) == (
        3.0, True, 0.5)
    assert (p.layers, p._x, p._pile_tip_level, p._overconsolidation_ratio,
            p._expected_ground_level_settlement) == (layers, 1.0, -10.0, 1.0, 0.1)


def test_tension_import_profile():
    m = tension()
    m.import_profile(gef(), [br.ProfileLayer(0, "S")], 1, 2, -1, -10, -4, cpt_rule=br.CPTRule.CUR)
    p = m._profiles["CPT-1"]
    assert (p._cpt._rule, p._top_tension_zone, p._overconsolidation_ratio) == (
        br.CPTRule.CUR, -4.0, None)
    with pytest.raises(ModelError, match="^Profile with name 'CPT-1' already exists$"):
        m.import_profile(gef(), [], 1, 2, -1, -10, -4)
    with pytest.raises(ModelError, match=f"^{GROUND}$"):
        m.import_profile(gef(ground_level_wrt_reference=None), [], 1, 2, -1, -10, -4, "Q")
    with pytest.raises(TypeError):
        m.import_profile(gef(), [], 1, 2, -1, -10, -4, "Q", None, br.CPTRule.NEN)
    assert list(m._profiles) == ["CPT-1"]


def test_import_signatures():
    bearing_params = list(inspect.signature(br.BearingPilesModel.import_profile).parameters)
    assert bearing_params == ["self", "cpt", "layers", "x", "y", "phreatic_level",
                              "pile_tip_level", "overconsolidation_ratio",
                              "top_positive_skin_friction", "bottom_negative_skin_friction",
                              "expected_ground_level_settlement", "name", "manual_ground_level",
                              "cpt_rule", "min_layer_thickness"]
    assert br.TensionPilesModel.import_profile.__defaults__ == (None, None)
    assert br.TensionPilesModel.import_profile.__annotations__["cpt"] is GEFData
    for cls in (br.BearingPilesModel, br.TensionPilesModel):
        members = list(vars(cls))
        assert members.index("import_profile") == members.index("create_profile") + 1
