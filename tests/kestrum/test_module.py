"""The module frame: imports, namespace order, the class tree."""

import abc
import base64
import enum
import io
import typing

import pytest

import tarnel.core
import tarnel.errors
import tarnel.external.kestrum as ks
import tarnel.external.ostrel as ostrel

IMPORTS = ["base64", "ABC", "abstractmethod", "List", "Tuple", "Any", "Dict", "Optional",
           "Iterator", "Union", "Enum", "auto", "BytesIO", "ExternalProgram", "_JobContent",
           "_get_file_body", "File", "ModelError"]
CLASSES = ["KestrumAnalysis", "_Point3D", "CircleArc", "_InstructionList", "Object", "Reference", "_ReferencePoint",
           "_ReferenceVector", "_ReferenceAxis", "_ReferencePlane", "_ReferenceAngle",
           "_ReferenceData", "Material", "Node", "CrossSection", "Line", "Member", "Domain",
           "NodeSupport", "LineSupport", "LoadCase", "Load", "LoadCombination", "_Calculation",
           "Section", "_Interface", "ReferenceInterface", "MaterialInterface", "NodeInterface",
           "CrossSectionInterface", "LineInterface", "DomainInterface", "NodeSupportInterface",
           "LineSupportInterface", "LoadCaseInterface", "LoadInterface", "LoadCombinationInterface",
           "SectionInterface", "ResultInterface", "_CalculationInterface", "Model"]
BASES = {"KestrumAnalysis": (ostrel.ExternalProgram,), "ResultInterface": (object,),
         "_CalculationInterface": (object,), "Model": (object,), "_Point3D": (object,), "CircleArc": (object,), "_InstructionList": (object,),
         "Object": (abc.ABC,), "Reference": ("Object", abc.ABC), "_ReferenceData": (object,),
         "_Interface": (abc.ABC,)}
INTERFACE_DOCS = {"ReferenceInterface": "references", "MaterialInterface": "materials",
                  "NodeInterface": "nodes", "CrossSectionInterface": "cross_sections",
                  "LineInterface": "lines", "DomainInterface": "domains",
                  "NodeSupportInterface": "node_supports", "LineSupportInterface": "line_supports",
                  "LoadCaseInterface": "load_cases", "LoadInterface": "loads",
                  "LoadCombinationInterface": "load_combinations", "SectionInterface": "sections"}
HANDLE_DOC = "\n    Do not use this __init__ directly, but create the object from :class:`Model`\n    "


def test_namespace_in_binding_order():
    names = [k for k in vars(ks) if not (k.startswith("__") and k.endswith("__"))]
    assert names == IMPORTS + CLASSES
    assert len(CLASSES) == 41
    assert not hasattr(ks, "__all__")
    assert ks.base64 is base64 and ks.ABC is abc.ABC and ks.abstractmethod is abc.abstractmethod
    assert [getattr(ks, n) for n in IMPORTS[3:10]] == [
        typing.List, typing.Tuple, typing.Any, typing.Dict, typing.Optional, typing.Iterator,
        typing.Union]
    assert ks.Enum is enum.Enum and ks.auto is enum.auto and ks.BytesIO is io.BytesIO
    assert (ks.ExternalProgram, ks._JobContent, ks._get_file_body) == (
        ostrel.ExternalProgram, ostrel._JobContent, ostrel._get_file_body)
    assert ks.File is tarnel.core.File and ks.ModelError is tarnel.errors.ModelError


@pytest.mark.parametrize("name", CLASSES)
def test_class_tree(name):
    cls = getattr(ks, name)
    assert (cls.__module__, cls.__qualname__) == ("tarnel.external.kestrum", name)
    bases = BASES.get(name)
    if bases is None:
        bases = ("Reference",) if name.startswith("_Reference") else (
            ("_Interface",) if name.endswith("Interface") else ("Object",))
    assert cls.__bases__ == tuple(getattr(ks, b) if isinstance(b, str) else b for b in bases)
    assert type(cls) is (abc.ABCMeta if issubclass(cls, abc.ABC) else type)
    assert not any(k in vars(cls) for k in ("__eq__", "__hash__", "__bool__"))
    assert ("__len__" in vars(cls)) == (name in INTERFACE_DOCS or name == "_Interface")
    if 5 <= CLASSES.index(name) <= 24 and not name.startswith("_Reference"):
        assert cls.__doc__ == HANDLE_DOC
    elif name in INTERFACE_DOCS:
        assert cls.__doc__ == (
            f"\n    Do not use this __init__ directly, but use :attr:`Model.{INTERFACE_DOCS[name]}`\n    ")
    elif name in ("_Point3D", "CircleArc", "_InstructionList", "_ReferenceData", "_Interface",
                  "ResultInterface", "_CalculationInterface", "Model") \
            or name.startswith("_Reference"):
        assert cls.__doc__ is None


def test_object_doc_and_instantiation():
    assert ks.Object.__doc__ == (
        "\n    Abstract base class of all Kestrum objects. Do not use this __init__ directly.\n    ")
    assert ks.Object(7).id == 7
    with pytest.raises(TypeError, match="abstract"):
        ks.Reference(1)

