"""The module's namespace, classes and signatures."""

import inspect
import json

import tarnel.external.fennick.fennick as ff
import tarnel.external.fennick.objects as fo
import tarnel.external.ostrel as ostrel
from tests.interpreter import running

IMPORTS = ["base64", "gzip", "json", "math", "ET", "ABC", "abstractmethod", "Enum", "BytesIO",
           "StringIO", "List", "Tuple", "Dict", "Any", "Optional", "Union", "Sequence",
           "BinaryIO", "Iterator"]
OBJECTS = ["_OpenObject", "_ReferenceElement", "CheckMember", "CheckMember1D", "MatReinforcement",
           "MatConcrete", "MatConcreteEc2", "MatReinforcementEc2", "CrossSection",
           "CrossSectionParameter", "ReinforcedCrossSection", "ReinforcedBar", "Stirrup",
           "CheckSection", "StandardCheckSection", "ConcreteMemberDataEc2",
           "ExposureClassesDataEc2", "ThermalState", "BarSurface", "ReinfClass", "ReinfType",
           "ReinfDiagramType", "ReinfFabrication", "ConcDiagramType", "ConcAggregateType",
           "ConcCementClass", "ConcDependentParams", "CrossSectionType", "CheckSectionExtreme",
           "LoadingSLS", "LoadingULS", "MemberType", "TwoWaySlabType", "CalculationSetup",
           "ConcreteMaterial", "ReinforcementMaterial", "_MATERIAL_NAMES", "_MATERIAL_PROPERTIES",
           "CodeSettings", "ProjectData", "FatigueLoading", "CrossSectionComponent"]
CLASSES = ["FennickAnalysis", "_Model", "_EnumEncoder", "OpenModel", "_SectionPrototype",
           "SectionPrototype1D", "RectSection", "GeneralShape", "_SectionPrototype2D", "Member",
           "Beam", "CompressionMember", "OneWaySlab", "Model", "RcsOutputFileParser",
           "OutputFileParser"]


def test_namespace_order():
    names = [n for n in vars(ff) if not n.startswith("__")]
    assert names == IMPORTS + OBJECTS + ["ExternalProgram", "_JobContent", "ExecutionError",
                                         "ParsingError", "InternalError",
                                         "_post_on_addon_endpoint", "File"] + CLASSES
    assert all(getattr(ff, n) is getattr(fo, n) for n in OBJECTS)
    assert ff.ET.__name__ == "xml.etree.ElementTree"


def test_classes():
    assert ff.FennickAnalysis.__bases__ == (ostrel.ExternalProgram,)
    assert ff._EnumEncoder.__bases__ == (json.JSONEncoder,)
    assert ff._EnumEncoder.__doc__ == " To auto-serialize Enum type. "
    assert ff._Model.__bases__ == (object,) and ff._Model.__doc__ is None
    assert ff.OpenModel.__bases__ == (ff._Model,) and ff.Model.__bases__ == (ff._Model,)
    assert [c.__bases__ for c in (ff.Beam, ff.CompressionMember, ff.OneWaySlab)] == [
        (ff.Member,)] * 3
    assert ff.SectionPrototype1D.__bases__ == (ff._SectionPrototype, ff.ABC)
    section = ff.RcsOutputFileParser.SectionResult
    assert section.__qualname__ == "RcsOutputFileParser.SectionResult"
    assert section.__module__ == "tarnel.external.fennick.fennick"
    assert isinstance(ff.RcsOutputFileParser.__dict__["SectionResult"], type)
    assert isinstance(ff.OutputFileParser.__dict__["_element_to_dict"], classmethod)
    assert isinstance(section.__dict__["id_"], property)


def test_signatures():
    sig = inspect.signature
    assert str(sig(ff.FennickAnalysis)) == running(
        "(input_file: Union[_io.BytesIO, tarnel.core.File], *, return_result_xml: bool = None, "
        "return_rcs_file: bool = None)")
    assert list(sig(ff.Model.create_beam).parameters) == [
        "self", "cs", "material", "calculation_control", "name", "rcs_name",
        "design_member_name", "exposure_classes", "coeff_kx", "creep_coefficient",
        "relative_humidity"]
    assert list(sig(ff.Model.create_reinforcement_material).parameters)[5:8] == [
        "fyk", "ftk_by_fyk", "epsuk"]
    params = sig(ff.OpenModel.create_matconcrete_ec2).parameters
    assert [p.kind for p in params.values()][1:4] == [
        inspect.Parameter.POSITIONAL_OR_KEYWORD, inspect.Parameter.POSITIONAL_OR_KEYWORD,
        inspect.Parameter.KEYWORD_ONLY]
    assert params["cement_class"].default is fo.ConcCementClass.R
    assert params["e_modulus"].default == 32800.0
    assert list(sig(ff._Model._create_matreinforcement_ec2).parameters)[13:18] == [
        "bar_surface", "fyk", "ftk_by_fyk", "epsuk", "ftk"]
