"""The sedrona module frame: its namespace in binding order, the four enumerations and the class
tree with bases, metaclasses and docstrings."""

import abc
import collections
import datetime
import enum
import io
import typing

import pytest

import tarnel.core
import tarnel.errors
import tarnel.external.ostrel
import tarnel.external.sedrona as sd

IMPORTS = {
    "base64": __import__("base64"), "re": __import__("re"),
    "ABCMeta": abc.ABCMeta, "abstractmethod": abc.abstractmethod,
    "OrderedDict": collections.OrderedDict, "datetime": datetime.datetime, "Enum": enum.Enum,
    "BytesIO": io.BytesIO, "StringIO": io.StringIO,
    **{name: getattr(typing, name) for name in
       ["Union", "List", "Dict", "Tuple", "Any", "Optional", "cast"]},
    **{name: getattr(tarnel.errors, name) for name in
       ["ModelError", "ParsingError", "InternalError"]},
    **{name: getattr(tarnel.core, name) for name in ["_post_on_addon_endpoint", "Color", "File"]},
    **{name: getattr(tarnel.external.ostrel, name) for name in
       ["ExternalProgram", "_JobContent", "_rendal_exception_map", "_get_rendal_file_body"]},
}

ENUMERATIONS = {
    "CalculationModel": [("NEN_KOPPEJAN", 0), ("NEN_BJERRUM", 1), ("ISOTACHE", 2)],
    "ConsolidationModel": [("DARCY", 0), ("TERZAGHI", 1)],
    "DrainType": [("STRIP", 0), ("COLUMN", 1), ("SAND_WALL", 2)],
    "DrainGrid": [("TRIANGULAR", 0), ("RECTANGULAR", 1), ("UNDETERMINED", 2)],
}

# (name, bases, metaclass, docstring, abstract members)
CLASSES = [
    ("SedronaAnalysis", (tarnel.external.ostrel.ExternalProgram,), abc.ABCMeta, ..., set()),
    ("DrainageSimpleMode", (object,), type, None, set()),
    ("Metadata", (object,), type, None, set()),
    ("_Material", (object,), type, None, set()),
    ("_Point", (object,), type, None, set()),
    ("_Curve", (object,), type, None, set()),
    ("_CurveList", (object,), type, " Boundaries and Pl-lines are curve lists. ", set()),
    ("_PlLine", ("_CurveList",), type, " Piezometric level line. ", set()),
    ("_Boundary", ("_CurveList",), type, " Boundary. ", set()),
    ("_Layer", (object,), type, None, set()),
    ("_Vertical", (object,), type, None, set()),
    ("VerticalDrain", (object,), type, None, set()),
    ("_Geometry1D", (object,), type, None, set()),
    ("_Load", (object,), abc.ABCMeta, None, {"_serialize"}),
    ("_NonUniformLoad", ("_Load",), abc.ABCMeta, None, set()),
    ("_OtherLoad", ("_Load",), abc.ABCMeta, None, {"_serialize"}),
    ("_UniformLoad", ("_OtherLoad",), abc.ABCMeta, None, set()),
    ("_Model", (object,), abc.ABCMeta, None,
     {"__init__", "_serialize", "_min_vertical_drains", "_max_vertical_drains"}),
    ("Model1D", ("_Model",), abc.ABCMeta, ..., set()),
    ("Model2D", ("_Model",), abc.ABCMeta, ..., set()),
    ("OutputFileParser", (object,), type, ..., set()),
]


def test_namespace_holds_the_imports_enumerations_and_classes_in_order():
    names = [n for n in vars(sd) if not (n.startswith("__") and n.endswith("__"))]
    classes = [row[0] for row in CLASSES]
    assert names == [*IMPORTS, classes[0], *ENUMERATIONS, *classes[1:]]
    for name, value in IMPORTS.items():
        assert getattr(sd, name) is value, name
    assert not hasattr(sd, "__all__")


@pytest.mark.parametrize("name, members", ENUMERATIONS.items())
def test_enumerations(name, members):
    cls = getattr(sd, name)
    assert issubclass(cls, enum.Enum) and not issubclass(cls, int)
    assert [(m.name, m.value) for m in cls] == members
    assert cls.__module__ == "tarnel.external.sedrona" and cls.__qualname__ == name
    assert cls.__doc__ is None
    for member_name, value in members:
        assert cls(value) is getattr(cls, member_name) is cls[member_name]
        assert getattr(cls, member_name) != value


def test_enumeration_edges():
    assert sd.DrainType(2) is sd.DrainType.SAND_WALL
    assert sd.DrainGrid.UNDETERMINED.value == 2
    with pytest.raises(ValueError):
        sd.ConsolidationModel(2)
    assert str(sd.DrainType.STRIP) == "DrainType.STRIP"


@pytest.mark.parametrize("name, bases, metaclass, doc, abstract", CLASSES)
def test_class_tree(name, bases, metaclass, doc, abstract):
    cls = getattr(sd, name)
    assert cls.__bases__ == tuple(getattr(sd, b) if isinstance(b, str) else b for b in bases)
    assert type(cls) is metaclass
    assert cls.__module__ == "tarnel.external.sedrona" and cls.__qualname__ == name
    if doc is not ...:
        assert cls.__doc__ == doc
    assert set(getattr(cls, "__abstractmethods__", ())) == abstract
    if abstract:
        with pytest.raises(TypeError, match="abstract"):
            cls.__new__(cls) if name != "_Model" else cls(sd.CalculationModel.ISOTACHE,
                                                          sd.ConsolidationModel.DARCY)


def test_abstract_loads_cannot_be_made_and_their_serialize_does_nothing():
    for cls in (sd._Load, sd._OtherLoad):
        with pytest.raises(TypeError, match="abstract"):
            cls()
        assert cls._serialize(None, "n") is None
        with pytest.raises(TypeError, match="Argument 'name' has incorrect type"):
            cls._serialize(None, 5)
    assert issubclass(sd._UniformLoad, sd._OtherLoad) and issubclass(sd._UniformLoad, sd._Load)
    assert sd._Load._serialize.__annotations__ == {"name": str, "return": dict}


def test_analysis_and_parser_docstrings():
    assert "SedronaAnalysis(input_file=input_file)" in sd.SedronaAnalysis.__doc__
    assert "ExecutionError" in sd.SedronaAnalysis.__doc__
    assert "(.sld)" in sd.OutputFileParser.__doc__
    assert "vertical_results" in sd.OutputFileParser.__doc__


def test_model_docstrings_open_with_their_sentence():
    assert sd.Model1D.__doc__.strip().startswith("Model for a 1D Sedrona analysis.")
    assert sd.Model2D.__doc__.strip().startswith("Model for a 2D Sedrona analysis.")
