"""The base model's builders, the material builders and OpenModel: ids, default names, links,
unit conversions and refusals."""

import decimal
import fractions
import re

import pytest

import tarnel.external.fennick.fennick as ff

ARG_TYPE = r"Argument '{}' has incorrect type \(expected str, got {}\)"


@pytest.fixture
def om():
    return ff.OpenModel()


@pytest.fixture
def concrete(om):
    return om.create_matconcrete_ec2(ff.ConcreteMaterial.C30_37)


def test_fresh_model(om):
    for name in ("_mat_concrete_list", "_mat_reinforcement_list", "_cross_section_list",
                 "_reinforced_cross_section_list", "_check_member_list", "_check_section_list",
                 "_attribute_list"):
        assert getattr(om, name) == []
    assert vars(om.project_data) == vars(ff.ProjectData())
    assert om.project_data.fatigue_check is False
    assert vars(om.code_settings) == vars(ff.CodeSettings())
    project = ff.ProjectData(name="P")
    assert ff.OpenModel(project_data=project).project_data is project
    with pytest.raises(TypeError):
        ff.OpenModel(project)
    with pytest.raises(TypeError):
        ff.Model(ff.ProjectData())


def test_concrete_defaults(om):
    m = om._create_matconcrete_ec2(ff.ConcreteMaterial.C30_37)
    assert om._mat_concrete_list == [m]
    assert (m.id, m._name, m._e_modulus, m._g_modulus, m._poisson, m._unit_mass,
            m._specific_heat, m._thermal_expansion, m._thermal_conductivity, m._is_default,
            m._order_in_code, m._fck, m._stone_diameter) == (
        1, "C30/37", 32800000000.0, 13667000000.0, 0.2, 2500.0, 0.6, 1e-05, 45.0, False, 1,
        30000000.0, 0.016)
    assert (m._cement_class, m._aggregate_type, m._diagram_type) == (
        ff.ConcCementClass.R, ff.ConcAggregateType.QUARTZITE, ff.ConcDiagramType.PARABOLIC)
    assert isinstance(m._thermal_state, ff.ThermalState)
    assert m._dep_params is None and m._silica_fume is False


@pytest.mark.parametrize("grade, overrides, expected", [
    ("B_500B", {}, (500000000.0, 1.08, 540000000.0, 0.05)),
    ("B_400C", {}, (400000000.0, 1.15, 459999999.99999994, 0.075)),
    ("B_500B", {"fyk": 600}, (600000000.0, 1.08, 540000000.0, 0.05)),
    ("B_400A", {}, (400000000.0, 1.05, 420000000.0, 0.025)),
    ("B_500B", {"fyk": 0, "ftk_by_fyk": 0, "ftk": 0, "epsuk": 0},
     (500000000.0, 1.08, 540000000.0, 0.05)),
    ("B_500B", {"ftk": 700, "epsuk": 30}, (500000000.0, 1.08, 700000000.0, 0.003)),
])
def test_reinforcement_values(om, grade, overrides, expected):
    m = om.create_matreinforcement_ec2(getattr(ff.ReinforcementMaterial, grade), **overrides)
    assert (m._fyk, m._ftk_by_fyk, m._ftk, m._epsuk) == expected
    assert m._class is ff.ReinfClass.B
    assert (m._e_modulus, m._g_modulus, m._unit_mass) == (200000000000.0, 83333000000.0, 7850.0)
    assert m._name == grade.replace("_", " ")


class Strength(float):
    pass


@pytest.mark.parametrize("value", [
    600, 2.5, True, Strength(3.5), fractions.Fraction(3, 2), 10 ** 400, -(2 ** 70) - 1,
    decimal.Decimal("1.5"), float("nan"), 1e308,
])
def test_unit_factor_as_python_multiplies(om, value):
    # fyk in MPa is multiplied by 1000000.0 as Python multiplies: same value, same error.
    try:
        expected = value * 1000000.0
    except Exception as error:
        with pytest.raises(type(error), match=re.escape(str(error))):
            om.create_matreinforcement_ec2(ff.ReinforcementMaterial.B_500B, fyk=value)
        return
    m = om.create_matreinforcement_ec2(ff.ReinforcementMaterial.B_500B, fyk=value)
    assert type(m._fyk) is type(expected) and repr(m._fyk) == repr(expected)


@pytest.mark.parametrize("call, error, message", [
    (lambda om: om.create_matconcrete_ec2(ff.ConcreteMaterial.C30_37, "a", 1.0), TypeError,
     "positional"),
    (lambda om: om.create_matconcrete_ec2(ff.ConcreteMaterial.C30_37, e_modulus=None),
     TypeError, "must be real number"),
    (lambda om: om.create_matconcrete_ec2(ff.ConcreteMaterial.C30_37, name=b"x"), TypeError,
     ARG_TYPE.format("name", "bytes")),
    (lambda om: om._create_matconcrete_ec2(ff.ReinforcementMaterial.B_500B), KeyError, "fck"),
    (lambda om: om._create_matreinforcement_ec2(ff.ConcreteMaterial.C30_37), KeyError, "fyk"),
    (lambda om: om._create_matconcrete_ec2(ff.ConcreteMaterial.C30_37, fck_28="30"), TypeError,
     "can't multiply sequence"),
])
def test_material_refusals(om, call, error, message):
    with pytest.raises(error, match=message):
        call(om)
    assert om._mat_concrete_list == [] and om._mat_reinforcement_list == []


def test_material_ids_names_and_thermal_states(om):
    state = ff.ThermalState()
    a = om.create_matconcrete_ec2(ff.ConcreteMaterial.C20_25, "", thermal_state=state)
    b = om.create_matconcrete_ec2(ff.ConcreteMaterial.C20_25, "own", fck_28=0)
    r = om.create_matreinforcement_ec2(ff.ReinforcementMaterial.B_500A, thermal_state=state)
    assert (a.id, b.id, r.id) == (1, 2, 1)
    assert (a._name, b._name, b._fck) == ("C20/25", "own", 20000000.0)
    assert a._thermal_state is state and r._thermal_state is state
    c = om.create_matconcrete_ec2(ff.ConcreteMaterial.C20_25)
    assert c._thermal_state is not b._thermal_state
    # name and fck_28 given: no table is read.
    d = om._create_matconcrete_ec2("anything", "n", fck_28=10)
    assert d._fck == 10000000.0
    positional = om._create_matreinforcement_ec2(
        ff.ReinforcementMaterial.B_500B, None, 1.0, 2.0, 0.3, 4.0, 5.0, 6.0, 7.0, True, 2, None,
        ff.BarSurface.SMOOTH, 1, 2, 3, 4, ff.ReinfClass.A, ff.ReinfType.BARS,
        ff.ReinfFabrication.COLD_WORKED, ff.ReinfDiagramType.USER)
    assert (positional._e_modulus, positional._fyk, positional._ftk_by_fyk, positional._epsuk,
            positional._ftk) == (1000000.0, 1000000.0, 2, 3 * 0.0001, 4000000.0)


def test_sections_ids_names_and_links(om, concrete):
    a = om.create_cross_section_component()
    b = om.create_cross_section_parameter(ff.CrossSectionType.RECT, concrete, "P", Width=2.0,
                                          Height=2.0)
    c = om.create_cross_section_component("")
    assert [s.id for s in om._cross_section_list] == [1, 2, 3]
    assert (a._name, b._name, c._name) == ("", "P", "")
    assert b._parameters == {"Width": 2.0, "Height": 2.0}
    assert om.create_cross_section_parameter(ff.CrossSectionType.RECT, concrete,
                                             Widht=1)._parameters == {"Widht": 1}
    assert (b._material.id, b._material._type_name) == (1, "MatConcrete")
    rcs = [om.create_reinforced_cross_section(s, n) for s, n in ((a, None), (b, ""), (c, "X"))]
    assert [r._name for r in rcs] == ["R1", "R2", "X"]
    assert [(r._cross_section.id, r._cross_section._type_name) for r in rcs] == [
        (1, "CrossSection"), (2, "CrossSection"), (3, "CrossSection")]
    m1, m2 = om.create_check_member1d(), om.create_check_member1d()
    assert (m1.name, m2.name, m1.id) == ("M 1", "M 2", 1)
    s1 = om.add_check_section(m1, rcs[0])
    s2 = om.add_check_section(m1, rcs[1], "desc")
    assert (s1.id, s1._description, s2._description) == (1, "S1", "desc")
    assert (s2._check_member._type_name, s2._reinf_section._type_name,
            s2._reinf_section.id) == ("CheckMember", "ReinforcedCrossSection", 2)
    s1.create_extreme()
    assert om._serialize()["check_section_list"][0][1]["extremes"][0][1]["description"] == \
        "S1 - E 1"


def test_member_data(om):
    member = om.create_check_member1d()
    setup = ff.CalculationSetup()
    assert om.add_member_data_ec2(member, ff.MemberType.BEAM_SLAB,
                                  ff.TwoWaySlabType.SHELL_AS_PLATE) is None
    om.add_member_data_ec2(member, ff.MemberType.BEAM, ff.TwoWaySlabType.SLAB,
                           calculation_setup=setup, relative_humidity=50)
    first, second = om._attribute_list
    assert (first._element.id, first._element._type_name) == (1, "CheckMember")
    assert first._coeff_kx_for_wmax is None and first._creep_coefficient is None
    assert second._calculation_setup is setup and second._relative_humidity == 50
    with pytest.raises(TypeError):
        om.add_member_data_ec2(member, ff.MemberType.BEAM, ff.TwoWaySlabType.SLAB, setup)


@pytest.mark.parametrize("call, error, message", [
    (lambda om: om.create_check_member1d(5), TypeError, ARG_TYPE.format("name", "int")),
    (lambda om: om.create_check_member1d(type("S", (str,), {})("x")), TypeError,
     ARG_TYPE.format("name", "S")),
    (lambda om: om.create_reinforced_cross_section(None), AttributeError, "id"),
    (lambda om: om.add_check_section(om.create_check_member1d(), None), AttributeError, "id"),
    (lambda om: om.add_check_section(None, None, 3), TypeError,
     ARG_TYPE.format("description", "int")),
    (lambda om: om.create_cross_section_parameter(ff.CrossSectionType.RECT, None), AttributeError,
     "id"),
])
def test_refusals_leave_no_trace(om, call, error, message):
    with pytest.raises(error, match=message):
        call(om)
    assert om._reinforced_cross_section_list == [] and om._check_section_list == []
    assert om._cross_section_list == []


def test_failed_call_uses_up_no_id(om):
    with pytest.raises(TypeError):
        om.create_check_member1d(5)
    assert om.create_check_member1d().id == 1
    other = ff.OpenModel()
    for _ in range(3):
        other.create_cross_section_component()
    # An object of another model is linked by its own id.
    assert om.create_reinforced_cross_section(other._cross_section_list[2])._cross_section.id == 3


def test_builders_are_called_through_self(concrete):
    calls = []

    class Traced(ff.OpenModel):
        def _create_check_member1d(self, name=None):
            calls.append(name)
            return super()._create_check_member1d(name)

    Traced().create_check_member1d("n")
    assert calls == ["n"]
