"""Loadings and check sections and concrete member data."""

import inspect

import pytest

import tarnel.external.fennick.objects as fo
from tests.interpreter import message_of

STR_REFUSAL = "Argument '{}' has incorrect type (expected str, got {})"
M = "tarnel.external.fennick.objects."
EXTREME_KEYS = ["description", "accidental", "fatigue", "frequent", "fundamental",
                "characteristic", "quasi_permanent"]
SETUP_KEYS = ["uls_response", "uls_diagram", "uls_shear", "uls_torsion", "uls_interaction",
              "sls_crack", "sls_stress_limitation", "sls_stiffnesses", "detailing",
              "m_n_kappa_diagram", "fatigue", "cross_section_characteristics"]
EXPOSURE_KEYS = ["carbonation", "chlorides", "chlorides_from_sea", "freeze_attack",
                 "chemical_attack"]


class Text(str):
    pass


def link(id_, type_name):
    return fo._ReferenceElement(id_, type_name)


def section(description="S1", extremes=None):
    return fo.StandardCheckSection(1, description, link(1, "CheckMember"),
                                   link(1, "ReinforcedCrossSection"), extremes)


@pytest.mark.parametrize("fn, text, defaults, kwdefaults", [
    (fo.ResultOfInternalForces.__init__,
     "(self, N: float = 0.0, Qy: float = 0.0, Qz: float = 0.0, Mx: float = 0.0, "
     "My: float = 0.0, Mz: float = 0.0)", (0.0,) * 6, None),
    (fo.LoadingULS.__init__,
     f"(self, internal_forces: {M}ResultOfInternalForces, internal_forces_second_order: "
     f"{M}ResultOfInternalForces = None, internal_forces_begin: {M}ResultOfInternalForces = "
     f"None, internal_forces_end: {M}ResultOfInternalForces = None, "
     f"internal_forces_imperfection: {M}ResultOfInternalForces = None)", (None,) * 4, None),
    (fo.LoadingSLS.__init__,
     f"(self, internal_forces: {M}ResultOfInternalForces, internal_forces_imperfection: "
     f"{M}ResultOfInternalForces = None)", (None,), None),
    (fo.FatigueLoading.__init__,
     f"(self, max_loading: {M}LoadingULS, min_loading: {M}LoadingULS)", None, None),
    (fo.CheckSectionExtreme.__init__,
     f"(self, accidental: {M}LoadingULS = None, fatigue: {M}FatigueLoading = None, "
     f"frequent: {M}LoadingSLS = None, fundamental: {M}LoadingULS = None, "
     f"characteristic: {M}LoadingSLS = None, quasi_permanent: {M}LoadingSLS = None, *, "
     "description: str)", (None,) * 6, None),
    (fo.StandardCheckSectionExtreme.__init__,
     f"(self, *, accidental: {M}LoadingULS = None, frequent: {M}LoadingSLS = None, "
     f"fundamental: {M}LoadingULS = None, characteristic: {M}LoadingSLS = None, "
     f"quasi_permanent: {M}LoadingSLS = None, fatigue: {M}FatigueLoading = None, "
     "description: str)", None,
     dict.fromkeys(["accidental", "frequent", "fundamental", "characteristic",
                    "quasi_permanent", "fatigue"])),
    (fo.CheckSection.__init__,
     f"(self, id_: int, description: str, check_member: {M}_ReferenceElement, "
     f"reinf_section: {M}_ReferenceElement, extremes: List[{M}CheckSectionExtreme] = None)",
     (None,), None),
    (fo.StandardCheckSection.__init__,
     f"(self, id_: int, description: str, check_member: {M}_ReferenceElement, "
     f"reinf_section: {M}_ReferenceElement, extremes: List[{M}CheckSectionExtreme] = None)",
     (None,), None),
    (fo.CheckSection.create_extreme,
     f"(self, *, description: str = None, accidental: {M}LoadingULS = None, "
     f"fatigue: {M}FatigueLoading = None, frequent: {M}LoadingSLS = None, "
     f"fundamental: {M}LoadingULS = None, characteristic: {M}LoadingSLS = None, "
     f"quasi_permanent: {M}LoadingSLS = None) -> None", None,
     dict.fromkeys(["description"] + EXTREME_KEYS[1:])),
    (fo.CalculationSetup.__init__,
     "(self, *, " + ", ".join(f"{k}: bool = None" for k in SETUP_KEYS) + ")", None,
     dict.fromkeys(SETUP_KEYS)),
    (fo.ExposureClassesDataEc2.__init__,
     f"(self, *, carbonation: {M}ExposureClassEc2Carbonation = None, chlorides: "
     f"{M}ExposureClassEc2Chlorides = None, chlorides_from_sea: "
     f"{M}ExposureClassEc2ChloridesFromSea = None, freeze_attack: "
     f"{M}ExposureClassEc2FreezeAttack = None, chemical_attack: "
     f"{M}ExposureClassEc2ChemicalAttack = None)", None, dict.fromkeys(EXPOSURE_KEYS)),
    (fo.ConcreteMemberData.__init__,
     f"(self, element: {M}_ReferenceElement, member_type: {M}MemberType, two_way_slab_type: "
     f"{M}TwoWaySlabType, calculation_setup: {M}CalculationSetup = None)", (None,), None),
    (fo.ConcreteMemberDataEc2.__init__,
     f"(self, element: {M}_ReferenceElement, member_type: {M}MemberType, two_way_slab_type: "
     f"{M}TwoWaySlabType, calculation_setup: {M}CalculationSetup = None, "
     f"coeff_kx_for_wmax: float = None, exposure_class_data: {M}ExposureClassesDataEc2 = None, "
     "creep_coefficient: float = None, relative_humidity: float = None)", (None,) * 5, None),
], ids=["ResultOfInternalForces", "LoadingULS", "LoadingSLS", "FatigueLoading",
        "CheckSectionExtreme", "StandardCheckSectionExtreme", "CheckSection",
        "StandardCheckSection", "create_extreme", "CalculationSetup", "ExposureClassesDataEc2",
        "ConcreteMemberData", "ConcreteMemberDataEc2"])
def test_signatures(fn, text, defaults, kwdefaults):
    assert str(inspect.signature(fn)) == text
    assert (fn.__defaults__, fn.__kwdefaults__) == (defaults, kwdefaults)


def test_namespaces():
    for cls, members in [
            (fo.ResultOfInternalForces, ["__init__", "_serialize"]),
            (fo.LoadingULS, ["__init__", "_serialize"]),
            (fo.CheckSectionExtreme, ["__init__", "_serialize"]),
            (fo.StandardCheckSectionExtreme, ["__init__"]),
            (fo.CheckSection, ["__init__", "extremes", "create_extreme", "_serialize"]),
            (fo.StandardCheckSection, ["__init__"]),
            (fo.CalculationSetup, ["__init__", "_serialize"]),
            (fo.ConcreteMemberData, ["__init__", "_serialize"]),
            (fo.ExposureClassesDataEc2, ["__init__", "_serialize"]),
            (fo.ConcreteMemberDataEc2, ["__init__", "_serialize"])]:
        own = [k for k in vars(cls) if (not k.startswith("__") or k == "__init__")
               and not k.startswith("_abc")]
        assert own == members, cls
    assert "create_extreme" in fo.StandardCheckSectionExtreme.__init__.__doc__
    assert "add_check_section" in fo.StandardCheckSection.__init__.__doc__
    assert "add_member_data_ec2" in fo.ConcreteMemberDataEc2.__init__.__doc__


@pytest.mark.parametrize("args, kwargs, wire", [
    ((), {}, [0.0] * 6),
    ((5,), {}, [5.0] + [0.0] * 5),
    ((1, 2, 3, 4, 5, 6), {}, [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]),
    ((), {"Mz": True, "Qy": -2.5}, [0.0, -2.5, 0.0, 0.0, 0.0, 1.0]),
])
def test_internal_forces(args, kwargs, wire):
    forces = fo.ResultOfInternalForces(*args, **kwargs)
    out = forces._serialize()
    assert list(out) == ["N", "Qy", "Qz", "Mx", "My", "Mz"] and list(out.values()) == wire
    assert all(type(v) is float for v in out.values())
    assert list(vars(forces)) == ["_N", "_Qy", "_Qz", "_Mx", "_My", "_Mz"]


@pytest.mark.parametrize("bad, text", [(None, "NoneType"), ("1", "str"), (object(), "object")])
def test_internal_forces_refusals(bad, text):
    with pytest.raises(TypeError) as info:
        fo.ResultOfInternalForces(0, My=bad)
    assert str(info.value) == f"must be real number, not {text}"


def test_loadings(encode):
    forces = fo.ResultOfInternalForces(1)
    uls = fo.LoadingULS(forces)
    assert uls._serialize() == {"internal_forces": forces, "internal_forces_second_order": None,
                                "internal_forces_begin": None, "internal_forces_end": None,
                                "internal_forces_imperfection": None}
    assert list(uls._serialize())[0] == "internal_forces"
    sls = fo.LoadingSLS(forces)
    assert sls._serialize() == {"internal_forces": forces, "internal_forces_imperfection": None}
    full = fo.LoadingULS(forces, forces, None, forces, internal_forces_imperfection="any")
    assert list(full._serialize().values()) == [forces, forces, None, forces, "any"]
    fatigue = fo.FatigueLoading(uls, min_loading=uls)
    assert fatigue._serialize() == {"max_loading": uls, "min_loading": uls}
    assert encode(fatigue)["max_loading"]["internal_forces"]["N"] == 1.0
    assert list(vars(full)) == ["_internal_forces", "_internal_forces_second_order",
                                "_internal_forces_begin", "_internal_forces_end",
                                "_internal_forces_imperfection"]
    for call in (lambda: fo.LoadingULS(), lambda: fo.LoadingSLS(forces, forces, forces),
                 lambda: fo.FatigueLoading(uls), lambda: fo.LoadingSLS(forces, other=1)):
        with pytest.raises(TypeError):
            call()


def test_extremes():
    fatigue = fo.FatigueLoading(None, None)
    extreme = fo.StandardCheckSectionExtreme(fatigue=fatigue, description="E")
    out = extreme._serialize()
    assert list(out) == EXTREME_KEYS
    assert out == dict.fromkeys(EXTREME_KEYS) | {"description": "E", "fatigue": fatigue}
    assert fo.StandardCheckSectionExtreme(description=None)._serialize() == dict.fromkeys(
        EXTREME_KEYS)
    assert list(vars(extreme)) == ["description", "_accidental", "_fatigue", "_frequent",
                                   "_fundamental", "_characteristic", "_quasi_permanent"]
    extreme.description = "changed"
    assert extreme._serialize()["description"] == "changed"
    loadings = [object() for _ in range(6)]
    names = ["accidental", "frequent", "fundamental", "characteristic", "quasi_permanent",
             "fatigue"]
    full = fo.StandardCheckSectionExtreme(**dict(zip(names, loadings)), description="F")
    assert [full._serialize()[k] for k in names] == loadings

    class Extreme(fo.CheckSectionExtreme):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)

    assert Extreme(1, 2, 3, 4, 5, 6, description="x")._serialize() == dict(
        zip(EXTREME_KEYS, ["x", 1, 2, 3, 4, 5, 6]))


@pytest.mark.parametrize("call, text", [
    (lambda: fo.StandardCheckSectionExtreme(),
     "__init__() needs keyword-only argument description"),
    (lambda: fo.StandardCheckSectionExtreme(None, description=None),
     "__init__() takes exactly 1 positional argument (2 given)"),
    (lambda: fo.StandardCheckSectionExtreme(description=5),
     STR_REFUSAL.format("description", "int")),
    (lambda: fo.StandardCheckSectionExtreme(description=Text("x")),
     STR_REFUSAL.format("description", "Text")),
    (lambda: fo.StandardCheckSection(1, 5, None, None), STR_REFUSAL.format("description", "int")),
    (lambda: section().create_extreme(description=b"x"),
     STR_REFUSAL.format("description", "bytes")),
    (lambda: section().create_extreme(None), "create_extreme() takes exactly 1 positional "
                                              "argument (2 given)"),
])
def test_extreme_and_section_refusals(call, text):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == text


def test_check_section(encode):
    cs = section()
    out = cs._serialize()
    assert list(out) == ["id", "description", "check_member", "reinf_section"]
    assert encode(cs) == {"id": 1, "description": "S1",
                          "check_member": {"type_name": "CheckMember", "id": 1},
                          "reinf_section": {"type_name": "ReinforcedCrossSection", "id": 1}}
    assert cs.create_extreme() is None
    out = cs._serialize()
    assert list(out) == ["id", "description", "check_member", "reinf_section", "extremes"]
    (pair,) = out["extremes"]
    assert type(pair) is tuple and pair == ("StandardCheckSectionExtreme", cs.extremes[0])
    assert pair[1]._serialize() == {"description": "S1 - E 1", **dict.fromkeys(EXTREME_KEYS[1:])}
    uls = fo.LoadingULS(fo.ResultOfInternalForces())
    cs.create_extreme(description="own", fundamental=uls)
    cs.create_extreme(description="")
    assert [e.description for e in cs.extremes] == ["S1 - E 1", "own", "S1 - E 3"]
    assert cs.extremes[1]._fundamental is uls
    cs.extremes.append("x")
    assert len(cs._extremes) == 3 and cs.extremes is not cs._extremes
    assert list(vars(cs)) == ["_id", "_description", "_check_member", "_reinf_section",
                              "_extremes"]
    assert encode(cs)["extremes"][2] == ["StandardCheckSectionExtreme",
                                         {"description": "S1 - E 3",
                                          **dict.fromkeys(EXTREME_KEYS[1:])}]
    assert fo.StandardCheckSection(2, None, None, None).create_extreme() is None


def test_check_section_default_descriptions_show_the_description_as_text():
    cs = section(description=None)
    cs.create_extreme()
    assert cs.extremes[0].description == "None - E 1"


def test_check_section_extremes_are_its_own_and_named_when_written():
    given = [fo.StandardCheckSectionExtreme(description="a")]
    cs = section(extremes=given)
    given.append("later")
    assert cs.extremes == given[:1]
    assert fo.StandardCheckSection(1, "S", None, None, ())._extremes == []

    class Renamed(fo.StandardCheckSectionExtreme):
        pass

    cs._extremes.append(Renamed(description="b"))
    assert [p[0] for p in cs._serialize()["extremes"]] == ["StandardCheckSectionExtreme",
                                                          "Renamed"]
    Renamed.__name__ = "Later"
    assert cs._serialize()["extremes"][1][0] == "Later"


def test_check_section_over_overridden_bases():
    class Pairs(fo._OpenElementId):
        def _serialize(self):
            return [("id", "pairs")]

    class Kept(fo._OpenElementId):
        kept = {"id": "kept"}

        def _serialize(self):
            return self.kept

    class PairedSection(fo.StandardCheckSection, Pairs):
        pass

    class KeptSection(fo.StandardCheckSection, Kept):
        pass

    args = (1, "S", None, None)
    assert PairedSection(*args)._serialize()["id"] == "pairs"
    out = KeptSection(*args)._serialize()
    assert out["id"] == "kept" and Kept.kept == {"id": "kept"}

    class Override(fo.StandardCheckSection):
        def _serialize(self):
            return {**super()._serialize(), "more": 1}

    assert list(Override(*args)._serialize())[-1] == "more"


@pytest.mark.parametrize("other", [5, object(), fo._OpenElementId(1)])
def test_check_section_serialize_refuses_another_object(other):
    # super()'s own refusal, in the running interpreter's words
    with pytest.raises(TypeError) as info:
        fo.CheckSection._serialize(other)
    assert str(info.value) == message_of(lambda: super(fo.CheckSection, other))


def test_create_extreme_looks_the_class_up_when_it_runs(monkeypatch):
    class Extreme(fo.StandardCheckSectionExtreme):
        pass

    monkeypatch.setattr(fo, "StandardCheckSectionExtreme", Extreme)
    cs = section()
    cs.create_extreme()
    assert cs._serialize()["extremes"][0][0] == "Extreme"


def test_calculation_setup():
    assert fo.CalculationSetup()._serialize() == {}
    out = fo.CalculationSetup(fatigue=True, uls_shear=False)._serialize()
    assert out == {"uls_shear": False, "fatigue": True} and list(out) == ["uls_shear", "fatigue"]
    full = fo.CalculationSetup(**dict.fromkeys(SETUP_KEYS, 0))
    assert list(full._serialize()) == SETUP_KEYS
    assert list(vars(full)) == ["_" + k for k in SETUP_KEYS]
    with pytest.raises(TypeError):
        fo.CalculationSetup(True)


def test_exposure_classes(encode):
    data = fo.ExposureClassesDataEc2(freeze_attack=fo.ExposureClassEc2FreezeAttack.XF2,
                                     carbonation=fo.ExposureClassEc2Carbonation.XC3)
    assert list(data._serialize()) == ["carbonation", "freeze_attack"]
    assert encode(data) == {"carbonation": 3, "freeze_attack": 2}
    assert fo.ExposureClassesDataEc2()._serialize() == {}
    for falsy in (0, False, "", None, []):
        assert fo.ExposureClassesDataEc2(chlorides=falsy)._serialize() == {}
    assert fo.ExposureClassesDataEc2(chemical_attack="x")._serialize() == {"chemical_attack": "x"}
    assert list(vars(data)) == ["_" + k for k in EXPOSURE_KEYS]


def test_member_data(encode):
    element = link(1, "CheckMember")
    data = fo.ConcreteMemberDataEc2(element, fo.MemberType.BEAM, fo.TwoWaySlabType.SLAB)
    out = data._serialize()
    assert list(out) == ["element", "member_type", "two_way_slab_type", "calculation_setup",
                         "exposure_class_data"]
    assert type(out["calculation_setup"]) is fo.CalculationSetup
    assert type(out["exposure_class_data"]) is fo.ExposureClassesDataEc2
    assert encode(data) == {"element": {"type_name": "CheckMember", "id": 1}, "member_type": 1,
                            "two_way_slab_type": 0, "calculation_setup": {},
                            "exposure_class_data": {}}
    humid = fo.ConcreteMemberDataEc2(element, fo.MemberType.WALL, None, relative_humidity=65.0,
                                     creep_coefficient=None)
    assert list(humid._serialize())[-2:] == ["exposure_class_data", "relative_humidity"]
    assert humid._serialize()["two_way_slab_type"] is None
    assert encode(humid)["member_type"] == 64 and encode(fo.MemberType.HOLLOW_CORE_SLAB) == 8
    setup, exposure = fo.CalculationSetup(fatigue=False), fo.ExposureClassesDataEc2()
    given = fo.ConcreteMemberDataEc2(element, 1, 2, setup, "kx", exposure, 2, "h")
    out = given._serialize()
    assert out["calculation_setup"] is setup and out["exposure_class_data"] is exposure
    assert list(out) == ["element", "member_type", "two_way_slab_type", "calculation_setup",
                         "exposure_class_data", "coeff_kx_for_wmax", "creep_coefficient",
                         "relative_humidity"]
    assert list(out.values())[5:] == ["kx", 2, "h"]
    assert list(vars(given)) == ["_element", "_member_type", "_two_way_slab_type",
                                 "_calculation_setup", "_coeff_kx_for_wmax",
                                 "_exposure_class_data", "_creep_coefficient",
                                 "_relative_humidity"]
    falsy = fo.ConcreteMemberDataEc2(element, 1, 2, 0, None, "")
    assert type(falsy._calculation_setup) is fo.CalculationSetup
    assert type(falsy._exposure_class_data) is fo.ExposureClassesDataEc2
    assert falsy._calculation_setup is not data._calculation_setup
    for call in (lambda: fo.ConcreteMemberDataEc2(element, 1),
                 lambda: fo.ConcreteMemberDataEc2(element, 1, 2, *range(6))):
        with pytest.raises(TypeError):
            call()


def test_member_data_looks_its_defaults_up_when_it_runs(monkeypatch):
    class Setup(fo.CalculationSetup):
        pass

    monkeypatch.setattr(fo, "CalculationSetup", Setup)
    data = fo.ConcreteMemberDataEc2(None, 1, 0)
    assert type(data._calculation_setup) is Setup


def test_member_data_base_serves_subclasses():
    class Data(fo.ConcreteMemberData):
        def __init__(self, *args):
            super().__init__(*args)

    assert list(Data(None, 1, 0)._serialize()) == ["element", "member_type",
                                                   "two_way_slab_type", "calculation_setup"]
