"""The brondel module frame: its namespace in binding order, the enumerations with their aliases,
the naming tables and the quiet pandas import."""

import abc
import datetime
import enum
import io
import json
import re
import shlex
import subprocess
import sys
import textwrap
import typing
import warnings

import pandas
import pytest

import tarnel.core
import tarnel.errors
import tarnel.external.brondel as br
import tarnel.external.ostrel
import tarnel.geo
import tarnel.quenlo

IMPORTS = {
    "json": json, "re": re, "shlex": shlex, "warnings": warnings,
    "ABCMeta": abc.ABCMeta, "abstractmethod": abc.abstractmethod, "datetime": datetime.datetime,
    "Enum": enum.Enum, "BytesIO": io.BytesIO, "StringIO": io.StringIO,
    **{name: getattr(typing, name) for name in
       ["Dict", "Any", "List", "Tuple", "Union", "Type", "Optional", "cast", "TextIO"]},
    **{name: getattr(tarnel.external.ostrel, name) for name in
       ["ExternalProgram", "_rendal_exception_map", "_get_rendal_file_body"]},
    **{name: getattr(tarnel.core, name) for name in ["_post_on_addon_endpoint", "File", "Color"]},
    "API": tarnel.quenlo.API,
    **{name: getattr(tarnel.errors, name) for name in
       ["ModelError", "ParsingError", "InternalError"]},
    "GEFData": tarnel.geo.GEFData,
    "pd": pandas,
}

ENUMERATIONS = {
    "SoilType": [("GRAVEL", 0), ("SAND", 1), ("LOAM", 2), ("CLAY", 3), ("PEAT", 4)],
    "MaxConeResistType": [("STANDARD", 0), ("MANUAL", 1)],
    "CPTRule": [("NEN", 0), ("NEN_STRESS", 0), ("CUR", 1), ("TYPE_3", 2), ("QC_ONLY", 3)],
    "ConstructionSequence": [
        ("CPT_EXCAVATION_INSTALL", 1), ("INSTALL_CPT_EXCAVATION", 2),
        ("EXCAVATION_CPT_INSTALL", 3), ("EXCAVATION_INSTALL_CPT", 4),
        ("INSTALL_EXCAVATION_CPT", 5), ("CPT_INSTALL_EXCAVATION", 6),
        ("EXCAVATION_CPT_BOTH_BEFORE_AND_AFTER_INSTALL", 7)],
    "_MainCalculationType": [("PRELIMINARY_DESIGN", 0), ("VERIFICATION", 1)],
    "CalculationType": [
        ("DESIGN_CALCULATION", 0), ("COMPLETE_CALCULATION", 1), ("INDICATION_BEARING_CAPACITY", 2),
        ("BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL", 3),
        ("PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY", 4)],
    "_ReductionConeResistance": [("SAFE", 0), ("BEGEMANN", 1), ("MANUAL", 2)],
    "PileType": list(zip([
        "PREFAB_CONCRETE", "CLOSED_STEEL", "DRIVEN_TUBE_BACK_DRIVING",
        "DRIVEN_TUBE_BACK_VIBRATION", "TAPERED_TIMBER", "STRAIGHT_TIMBER", "SCREW_LOST_TIP",
        "SCREW_WITH_GROUT", "PREFAB_WITH_GROUT", "PREFAB_WITHOUT_GROUT", "STEEL",
        "CONTINUOUS_FLIGHT_AUGER", "BORED_DRILLING", "BORED_SHELLING", "OPEN_STEEL", "MV",
        "MICRO_DOUBLE_EXTORTED", "MICRO_DOUBLE_NOT_EXTORTED", "MICRO_SINGLE_EXTORTED",
        "MICRO_SINGLE_NOT_EXTORTED", "MICRO_ANCHOR_BORED", "MICRO_ANCHOR_SCREWED", "MICRO_VIBRATED",
        "GROUTED_STEEL_PROFILE", "GROUTED_STEEL_PIPE", "USER_DEFINED_VIBRATING",
        "USER_DEFINED_LOW_VIBRATING", "USER_DEFINED"], range(28))),
    "PileTypeClayLoamPeat": [("ACCORDING_TO_STANDARD", 0), ("USER_DEFINED", 1)],
    "PileLoadSettlementCurve": [("ONE", 0), ("TWO", 1), ("THREE", 2)],
    "PileMaterial": [("CONCRETE", 0), ("STEEL", 1), ("TIMBER", 2), ("WOOD", 2),
                     ("USER_DEFINED", 3)],
    "PileSlipLayer": [("NONE", 0), ("SYNTHETIC", 1), ("BENTONITE", 2), ("BITUMEN", 3),
                      ("USER_DEFINED", 4)],
}

TABLES = ["_TYPE_NAMING", "_MATERIAL_NAMING", "_SLIP_LAYER_NAMING"]
CLASSES = ["Metadata", "_CalculationOptions", "BearingPilesCalculationOptions",
           "TensionPilesCalculationOptions", "_Material", "_CPT", "ProfileLayer", "_Profile",
           "_PileShape", "RectPile", "RectEnlPile", "SectionPile", "UserPile", "RoundPile",
           "TaperPile", "HollowPile", "HollowOpenPile", "LostTipPile", "RoundEnlPile",
           "DrivenBasePile", "HShapedPile", "_PileTypeConfig", "_BearingPileTypeConfig",
           "_TensionPileTypeConfig", "_PileType", "_Pile", "_Model", "BearingPilesModel",
           "TensionPilesModel"]

PARSERS = ["OutputFileParser", "_ParserV19", "_PreliminaryBearingParserV17",
           "_PreliminaryTensionParserV17", "_VerificationParserV17", "_PreliminaryBearingParserV19",
           "_PreliminaryTensionParserV19", "_VerificationParserV19"]

TYPE_LABELS = [
    "Prefabricated concrete pile", "Closed-ended steel pipe pile",
    "Driven cast-in-place pile, tube back by driving",
    "Driven cast-in-place pile, tube back by vibration", "Tapered timber pile",
    "Straight timber pile", "Screw pile, cast in place, lost tip",
    "Screw pile, cast in place, with grout", "Prefabricated screw pile with grout*",
    "Prefabricated screw pile without grout", "Steel section", "Continuous flight auger pile",
    "Bored pile (drilling mud, uncased borehole)",
    "Bored pile (shelling tech., permanent casting)", "Open-ended steel pipe pile", "MV pile",
    "Micro pile, double pipe, extorted", "Micro pile, double pipe, not extorted",
    "Micro pile, single pipe, extorted", "Micro pile, single pipe, not extorted",
    "Micro pile, anchor, bored", "Micro pile, anchor, screwed", "Micro pile, vibrated",
    "Grouted steel profile (with footplate)", "Grouted steel pipe pile (screwed)",
    "User defined (vibrating)", "User defined (low vibrating)", "User defined",
]


def test_namespace_in_binding_order():
    names = [k for k in vars(br) if not (k.startswith("__") and k.endswith("__"))]
    assert names == [*IMPORTS, "BrondelAnalysis", *ENUMERATIONS, *TABLES, *CLASSES, *PARSERS]
    for name, value in IMPORTS.items():
        assert getattr(br, name) is value, name


@pytest.mark.parametrize("name", ENUMERATIONS)
def test_enumerations(name):
    e = getattr(br, name)
    assert type(e) is enum.EnumMeta and e.__bases__ == (enum.Enum,)
    assert (e.__module__, e.__qualname__) == ("tarnel.external.brondel", name)
    assert e.__doc__ is None
    assert list(e.__members__) == [n for n, _ in ENUMERATIONS[name]]
    for member_name, value in ENUMERATIONS[name]:
        member = e[member_name]
        assert type(member.value) is int and member.value == value
        assert e(value) is member or member_name in ("NEN_STRESS", "WOOD")
    assert not any(m for m in vars(e) if not m.startswith("_") and m not in e.__members__)


@pytest.mark.parametrize("enumeration, alias, member", [
    ("CPTRule", "NEN_STRESS", "NEN"), ("PileMaterial", "WOOD", "TIMBER")])
def test_aliases(enumeration, alias, member):
    e = getattr(br, enumeration)
    assert e[alias] is e[member] and e[alias].name == member
    assert len(e) == 4 and len(list(e)) == 4 and len(e.__members__) == 5


def test_values_that_are_no_members():
    with pytest.raises(ValueError, match="0 is not a valid ConstructionSequence"):
        br.ConstructionSequence(0)
    assert br.ConstructionSequence(7) is br.ConstructionSequence.EXCAVATION_CPT_BOTH_BEFORE_AND_AFTER_INSTALL
    assert br.MaxConeResistType.MANUAL != br._ReductionConeResistance.MANUAL
    assert (br.MaxConeResistType.MANUAL.value, br._ReductionConeResistance.MANUAL.value) == (1, 2)


def test_naming_tables():
    assert type(br._TYPE_NAMING) is dict
    assert list(br._TYPE_NAMING) == list(br.PileType)
    assert list(br._TYPE_NAMING.values()) == TYPE_LABELS
    assert br._TYPE_NAMING[br.PileType.PREFAB_WITH_GROUT].endswith("*")
    M = br.PileMaterial
    assert br._MATERIAL_NAMING == {M.CONCRETE: "Concrete", M.STEEL: "Steel", M.TIMBER: "Timber",
                                   M.USER_DEFINED: "User defined material type"}
    assert list(br._MATERIAL_NAMING) == list(M) and br._MATERIAL_NAMING[M.WOOD] == "Timber"
    S = br.PileSlipLayer
    assert list(br._SLIP_LAYER_NAMING.items()) == [
        (S.NONE, "None"), (S.SYNTHETIC, "Synthetic"), (S.BENTONITE, "Bentonite"),
        (S.BITUMEN, "Bitumen"), (S.USER_DEFINED, "User defined")]


def test_pandas_import_is_quiet_and_leaves_the_filters(tmp_path):
    """A pandas that warns when imported: no warning reaches the application, even one that has
    made warnings errors, and its filters stand after the import (the kit's other modules,
    whose dependencies add filters of their own, imported first)."""
    fake = tmp_path / "pandas"
    fake.mkdir()
    (fake / "__init__.py").write_text(textwrap.dedent("""
        import warnings
        warnings.warn("pandas warns", DeprecationWarning)
        warnings.warn("pandas warns again", UserWarning)
    """))
    script = textwrap.dedent("""
        import sys, warnings
        import tarnel.core, tarnel.errors, tarnel.external.ostrel, tarnel.geo, tarnel.quenlo
        sys.path.insert(0, sys.argv[1])
        warnings.simplefilter("error")
        warnings.filterwarnings("ignore", message="mine")
        before = list(warnings.filters)
        import tarnel.external.brondel as br
        assert br.pd.__file__.startswith(sys.argv[1]), br.pd.__file__
        assert warnings.filters == before
        try:
            warnings.warn("later", UserWarning)
        except UserWarning:
            print("shown")
    """)
    done = subprocess.run([sys.executable, "-c", script, str(tmp_path)], capture_output=True,
                          text=True)
    assert (done.returncode, done.stdout, done.stderr) == (0, "shown\n", "")
