"""The module frame, its namespace, the enumerations and the grade tables."""

import abc
import datetime
import enum
import math
import typing

import pytest

import tarnel.external.fennick.objects as fo

IMPORTS = ["datetime", "math", "ABC", "abstractmethod", "Enum", "List", "Tuple", "Any", "Union",
           "Sequence", "Optional", "Literal"]
CONTENTS = [
    "ConcreteMaterial", "ReinforcementMaterial", "_MATERIAL_NAMES", "_MATERIAL_PROPERTIES",
    "_OpenObject", "_OpenElementId", "_ReferenceElement",
    "NationalAnnex", "ProjectData", "EvaluationInteractionDiagram",
    "NoResistanceConcreteTension1d", "TypeSLSCalculation", "CodeSettings", "CheckMember",
    "CheckMember1D", "ThermalStateType", "ThermalState",
    "_Material", "ReinfClass", "ReinfType", "BarSurface", "ReinfDiagramType", "ReinfFabrication",
    "MatReinforcement", "MatReinforcementEc2",
    "ConcDiagramType", "ConcAggregateType", "ConcCementClass", "MatConcrete",
    "ConcDependentParams", "MatConcreteEc2",
    "CrossSectionType", "CrossSection", "CrossSectionParameter", "CrossSectionComponent",
    "_CssComponent",
    "ReinforcedBar", "Stirrup", "ReinforcedCrossSection",
    "ResultOfInternalForces", "LoadingULS", "LoadingSLS", "FatigueLoading", "CheckSectionExtreme",
    "StandardCheckSectionExtreme", "CheckSection", "StandardCheckSection",
    "MemberType", "TwoWaySlabType", "CalculationSetup", "ConcreteMemberData",
    "ExposureClassEc2Carbonation", "ExposureClassEc2Chlorides", "ExposureClassEc2ChloridesFromSea",
    "ExposureClassEc2FreezeAttack", "ExposureClassEc2ChemicalAttack", "ExposureClassesDataEc2",
    "ConcreteMemberDataEc2",
]
ENUMS = {
    "ConcreteMaterial": [(n, i) for i, n in enumerate(
        ["C12_15", "C16_20", "C20_25", "C25_30", "C30_37", "C35_45", "C40_50", "C45_55", "C50_60",
         "C55_67", "C60_75", "C70_85", "C80_95", "C90_105", "C100_115"], 1)],
    "ReinforcementMaterial": [(n, i) for i, n in enumerate(
        ["B_400A", "B_500A", "B_600A", "B_400B", "B_500B", "B_600B", "B_400C", "B_500C", "B_600C",
         "B_550A", "B_550B"], 1)],
    "NationalAnnex": [("NO_ANNEX", "NoAnnex"), ("DUTCH", "Dutch"), ("BELGIUM", "Belgian")],
    "EvaluationInteractionDiagram": [("NU_MU_MU", 0), ("NU_M_M", 1), ("N_MU_MU", 2)],
    "NoResistanceConcreteTension1d": [("EXTREME", 0), ("SECTION", 1), ("ALWAYS", 2)],
    "TypeSLSCalculation": [("BOTH", 0), ("SHORT_TERM", 1), ("LONG_TERM", 2)],
    "ThermalStateType": [("NONE", 0), ("CODE", 1), ("USER", 5)],
    "ReinfClass": [("A", 0), ("B", 1), ("C", 2)],
    "ReinfType": [("BARS", 0), ("DECOILED_RODS", 1), ("WIRE_FABRICS", 2), ("LATTICE_GIRDERS", 3)],
    "BarSurface": [("SMOOTH", 0), ("RIBBED", 1)],
    "ReinfDiagramType": [("BILINEAR_INCLINED", 0), ("BILINEAR_NOT_INCLINED", 1), ("USER", 2)],
    "ReinfFabrication": [("HOT_ROLLED", 0), ("COLD_WORKED", 1)],
    "ConcDiagramType": [("BILINEAR", 0), ("PARABOLIC", 1), ("USER", 2)],
    "ConcAggregateType": [("QUARTZITE", 0), ("LIMESTONE", 1), ("SANDSTONE", 2), ("BASALT", 3)],
    "ConcCementClass": [("S", 0), ("R", 1), ("N", 2)],
    "MemberType": [("UNDEFINED", 0), ("BEAM", 1), ("COLUMN", 2), ("BEAM_SLAB", 4),
                   ("HOLLOW_CORE_SLAB", 8), ("TWO_WAY_SLAB", 16), ("PLATE", 32), ("WALL", 64)],
    "TwoWaySlabType": [("SLAB", 0), ("WALL", 1), ("DEEP_BEAM", 2), ("SHELL_AS_PLATE", 3),
                       ("SHELL_AS_WALL", 4)],
    "ExposureClassEc2Carbonation": [("XC1", 1), ("XC2", 2), ("XC3", 3), ("XC4", 4)],
    "ExposureClassEc2Chlorides": [("XD1", 1), ("XD2", 2), ("XD3", 3)],
    "ExposureClassEc2ChloridesFromSea": [("XS1", 1), ("XS2", 2), ("XS3", 3)],
    "ExposureClassEc2FreezeAttack": [("XF1", 1), ("XF2", 2), ("XF3", 3), ("XF4", 4)],
    "ExposureClassEc2ChemicalAttack": [("XA1", 1), ("XA2", 2), ("XA3", 3)],
}
SECTION_TYPES = (
    "ONE_COMPONENT_CSS ROLLED_I ROLLED_ANGLE ROLLED_T ROLLED_U ROLLED_CHS ROLLED_RHS "
    "ROLLED_DOUBLE_UO ROLLED_DOUBLE_UC ROLLED_DOUBLE_LT ROLLED_DOUBLE_LU ROLLED_TI ROLLED_I_PAR "
    "ROLLED_U_PAR ROLLED_L_PAR BOX_FL BOX_WEB BOX_2I BOX_2U BOX_2U_2PI BOX_2L BOX_4L IW IWN TW O "
    "RECT IGN IGH TG LG LG_MIRRORED UG CHS_G ZG RHS_G OVAL GENERAL ROLLED_2I TRAPEZOID TTFH TWH "
    "TGREV TTFHREV TWHREV TCHAMFER_1 TCHAMFER_2 TT TT1 SG GENERAL_STEEL GENERAL_CONCRETE "
    "COMPOSITE_BEAM_BOX COMPOSITE_BEAM_BOX_1 COMPOSITE_BEAM_IGEN_T COMPOSITE_BEAM_L_LEFT "
    "COMPOSITE_BEAM_PLATE COMPOSITE_BEAM_R_RES_T COMPOSITE_BEAM_R_RES_T_1 COMPOSITE_BEAM_R_T "
    "COMPOSITE_BEAM_SHAPE_CHAMF COMPOSITE_BEAM_SHAPE_CHAMF_ASYM COMPOSITE_BEAM_SHAPE_IGEN "
    "COMPOSITE_BEAM_SHAPE_I_T COMPOSITE_BEAM_SHAPE_I_T_ASYM COMPOSITE_BEAM_T_LEFT "
    "COMPOSITE_BEAM_TRAPEZOID COMPOSITE_BEAM_TRES_T COMPOSITE_BEAM_TREV COMPOSITE_BEAM_TREV_RES_I "
    "COMPOSITE_BEAM_TREV_RES_I_1 COMPOSITE_BEAM_TREV_RES_R COMPOSITE_BEAM_TREV_RES_R_1 "
    "COMPOSITE_BEAM_TREV_T COMPOSITE_BEAM_SHAPE_T_T BEAM_SHAPE_I_HAUNCH_CHAMFER "
    "BEAM_SHAPE_I_HAUNCH_CHAMFER_ASYM BEAM_SHAPE_REV_U BEAM_SHAPE_BOX BEAM_SHAPE_BOX_1 "
    "BEAM_SHAPE_TREV_CHAMFER_HAUNCH_S BEAM_SHAPE_TREV_CHAMFER_HAUNCH_D BEAM_SHAPE_IREV_DEGEN "
    "BEAM_SHAPE_IREV_DEGEN_ADD BEAM_SHAPE_TREV_DEGEN BEAM_SHAPE_TREV_DEGEN_ADD BEAM_SHAPE_Z_DEGEN "
    "BEAM_SHAPE_I_Z_DEGEN BEAM_SHAPE_L_DEGEN CHS_PAR UNIQUE_NAME").split()
CLASSES = [n for n in CONTENTS if n not in ENUMS and n not in (
    "CrossSectionType", "_MATERIAL_NAMES", "_MATERIAL_PROPERTIES")]
ABSTRACT = {
    "_OpenObject": {"__init__", "_serialize"}, "_Material": {"__init__"},
    "MatReinforcement": {"__init__"}, "MatConcrete": {"__init__"}, "CrossSection": {"__init__"},
    "CheckMember": {"__init__"}, "CheckSectionExtreme": {"__init__"},
    "CheckSection": {"__init__"}, "ConcreteMemberData": {"__init__"},
}
BASES = {
    "_OpenObject": ("ABC",), "_OpenElementId": ("ABC",), "_ReferenceElement": ("object",),
    "ProjectData": ("_OpenObject",), "CodeSettings": ("_OpenObject",),
    "CheckMember": ("_OpenElementId", "ABC"), "CheckMember1D": ("CheckMember",),
    "ThermalState": ("_OpenObject",), "_Material": ("_OpenElementId", "ABC"),
    "MatReinforcement": ("_Material", "ABC"), "MatReinforcementEc2": ("MatReinforcement",),
    "MatConcrete": ("_Material", "ABC"), "ConcDependentParams": ("_OpenObject",),
    "MatConcreteEc2": ("MatConcrete",), "CrossSection": ("_OpenElementId", "ABC"),
    "CrossSectionParameter": ("CrossSection",), "CrossSectionComponent": ("CrossSection",),
    "_CssComponent": ("_OpenElementId",), "ReinforcedBar": ("_OpenObject",),
    "Stirrup": ("_OpenObject",), "ReinforcedCrossSection": ("_OpenElementId",),
    "ResultOfInternalForces": ("_OpenObject",), "LoadingULS": ("_OpenObject",),
    "LoadingSLS": ("_OpenObject",), "FatigueLoading": ("_OpenObject",),
    "CheckSectionExtreme": ("_OpenObject",),
    "StandardCheckSectionExtreme": ("CheckSectionExtreme",),
    "CheckSection": ("_OpenElementId", "ABC"), "StandardCheckSection": ("CheckSection",),
    "CalculationSetup": ("_OpenObject",), "ConcreteMemberData": ("_OpenObject", "ABC"),
    "ExposureClassesDataEc2": ("_OpenObject",), "ConcreteMemberDataEc2": ("ConcreteMemberData",),
}
DOCS = {
    "_OpenObject": " Abstract base class of all open-model objects. ",
    "_Material": " Abstract base class of all materials. ",
    "MatReinforcement": " Abstract base class of all material reinforcements. ",
    "MatConcrete": " Abstract base class of all concrete materials. ",
    "CrossSection": " Abstract base class of all cross-sections. ",
    "CheckMember": " Abstract base class of all check members. ",
    "CheckSectionExtreme": " Abstract base class of all check section extremes. ",
    "CheckSection": " Abstract base class of all check sections. ",
    "ConcreteMemberData": " Abstract base class of all concrete member data. ",
    "ResultOfInternalForces": " Result of internal forces at a certain location. ",
    "CalculationSetup": " Concrete calculation setup. ",
    "ExposureClassesDataEc2": " Exposure Classes Ec2. ",
}


def test_namespace_in_binding_order():
    names = [k for k in vars(fo) if not (k.startswith("__") and k.endswith("__"))]
    assert names == IMPORTS + CONTENTS
    assert len(CLASSES) == 33 and len(ENUMS) + 1 == 23
    assert fo.datetime is datetime and fo.math is math and fo.ABC is abc.ABC
    assert fo.abstractmethod is abc.abstractmethod and fo.Enum is enum.Enum
    assert fo.Literal is typing.Literal and fo.Sequence is typing.Sequence


@pytest.mark.parametrize("name", sorted(ENUMS))
def test_enumerations(name):
    cls = getattr(fo, name)
    assert type(cls) is enum.EnumMeta and cls.__bases__ == (enum.Enum,)
    assert (cls.__module__, cls.__qualname__) == ("tarnel.external.fennick.objects", name)
    assert [(m.name, m.value) for m in cls] == ENUMS[name]
    assert all(type(m.value) is (str if name == "NationalAnnex" else int) for m in cls)
    assert cls.__doc__ is None  # no docstring, as a class statement without one
    assert all(m for m in cls)  # every member is true


def test_cross_section_type_values():
    cls = fo.CrossSectionType
    assert [m.name for m in cls] == SECTION_TYPES and len(cls) == 91
    values = [m.value for m in cls]
    assert values == [*range(9), *range(10, 90), 101, 1001]
    assert 9 not in values
    anchors = {"ROLLED_DOUBLE_UC": 8, "ROLLED_DOUBLE_LT": 10, "BOX_FL": 16, "O": 26, "RECT": 27,
               "IGN": 28, "IGH": 29, "TG": 30, "GENERAL": 38, "TRAPEZOID": 40,
               "GENERAL_CONCRETE": 52, "COMPOSITE_BEAM_BOX": 53, "COMPOSITE_BEAM_SHAPE_T_T": 75,
               "BEAM_SHAPE_I_HAUNCH_CHAMFER": 76, "BEAM_SHAPE_L_DEGEN": 89, "CHS_PAR": 101,
               "UNIQUE_NAME": 1001}
    assert {k: cls[k].value for k in anchors} == anchors
    with pytest.raises(ValueError):
        cls(9)


CONCRETE_NAMES = ["C12/15", "C16/20", "C20/25", "C25/30", "C30/37", "C35/45", "C40/50", "C45/55",
                  "C50/60", "C55/67", "C60/75", "C70/85", "C80/95", "C90/105", "C100/115"]
CONCRETE_FCK = [12.0, 16.0, 20.0, 25.0, 30.0, 35.0, 40.0, 45.0, 50.0, 55.0, 60.0, 70.0, 80.0,
                90.0, 100.0]
STEEL = [("B 400A", 400, 1.05, 250), ("B 500A", 500, 1.05, 250), ("B 600A", 600, 1.05, 250),
         ("B 400B", 400, 1.08, 500), ("B 500B", 500, 1.08, 500), ("B 600B", 600, 1.08, 500),
         ("B 400C", 400, 1.15, 750), ("B 500C", 500, 1.15, 750), ("B 600C", 600, 1.15, 750),
         ("B 550A", 550, 1.05, 250), ("B 550B", 550, 1.08, 500)]


def test_grade_tables():
    members = [*fo.ConcreteMaterial, *fo.ReinforcementMaterial]
    for table in (fo._MATERIAL_NAMES, fo._MATERIAL_PROPERTIES):
        assert type(table) is dict and list(table) == members and len(table) == 26
        assert all(type(v) is dict for v in table.values())
        assert len({id(v) for v in table.values()}) == 26  # a new inner dict each
    names = [v["name"] for v in fo._MATERIAL_NAMES.values()]
    assert names == CONCRETE_NAMES + [s[0] for s in STEEL]
    assert all(list(v) == ["name"] for v in fo._MATERIAL_NAMES.values())
    concrete = [fo._MATERIAL_PROPERTIES[m] for m in fo.ConcreteMaterial]
    assert concrete == [{"fck": f} for f in CONCRETE_FCK]
    assert all(type(v["fck"]) is float for v in concrete)
    steel = [fo._MATERIAL_PROPERTIES[m] for m in fo.ReinforcementMaterial]
    assert [tuple(v.items()) for v in steel] == [
        (("fyk", s[1]), ("ftk_by_fyk", s[2]), ("epsuk", s[3])) for s in STEEL]
    assert all((type(v["fyk"]), type(v["ftk_by_fyk"]), type(v["epsuk"])) == (int, float, int)
               for v in steel)


@pytest.mark.parametrize("key", [5, 1, "C30_37", "C30/37", fo.BarSurface.SMOOTH])
def test_grade_tables_refuse_anything_but_a_member(key):
    with pytest.raises(KeyError):
        fo._MATERIAL_NAMES[key]
    with pytest.raises(KeyError):
        fo._MATERIAL_PROPERTIES[key]


def test_grade_edge_cases():
    assert fo._MATERIAL_NAMES[fo.ConcreteMaterial.C30_37] == {"name": "C30/37"}
    assert fo._MATERIAL_NAMES[fo.ReinforcementMaterial.B_500B] == {"name": "B 500B"}
    assert fo._MATERIAL_PROPERTIES[fo.ConcreteMaterial.C100_115] == {"fck": 100.0}
    assert fo.ConcreteMaterial.C12_15.value == fo.ReinforcementMaterial.B_400A.value == 1
    with pytest.raises(KeyError):
        fo._MATERIAL_PROPERTIES[fo.ConcreteMaterial.C30_37]["fyk"]
    with pytest.raises(KeyError):
        fo._MATERIAL_PROPERTIES[fo.ReinforcementMaterial.B_500A]["fck"]


@pytest.mark.parametrize("name", CLASSES)
def test_classes(name, abstract_refusal):
    cls = getattr(fo, name)
    assert (cls.__module__, cls.__qualname__) == ("tarnel.external.fennick.objects", name)
    assert tuple(b.__name__ for b in cls.__bases__) == BASES[name]
    assert type(cls) is (type if name == "_ReferenceElement" else abc.ABCMeta)
    assert cls.__doc__ == DOCS.get(name)
    assert getattr(cls, "__abstractmethods__", frozenset()) == ABSTRACT.get(name, set())
    # No class adds equality, hashing, length or truth.
    for dunder in ("__eq__", "__hash__", "__len__", "__bool__"):
        assert dunder not in vars(cls)
    assert cls.__init__.__qualname__ == (
        f"{name}.__init__" if "__init__" in vars(cls) else cls.__init__.__qualname__)
    if name in ABSTRACT:
        with pytest.raises(TypeError) as refused:
            cls.__new__(cls)
        assert str(refused.value) == abstract_refusal(name, *sorted(ABSTRACT[name]))
