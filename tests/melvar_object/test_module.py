"""The module frame and the base class MelvarObject."""

import abc
import typing

import pytest

import tarnel.external.melvar.object as mo

CLASSES = [
    "MelvarObject", "Layer", "Material", "NonLinearFunction", "Subsoil", "Orthotropy",
    "Selection", "CrossSection", "RectangularCrossSection", "CircularCrossSection",
    "CircularHollowCrossSection", "ComposedCrossSection", "CircularComposedCrossSection",
    "NumericalCrossSection", "LibraryCrossSection", "Node", "Beam", "CrossLink",
    "ArbitraryProfileSpan", "ArbitraryProfile", "HingeOnBeam", "HingeOnPlane", "Plane",
    "LineSupport", "LineSupportLine", "LineSupportSurface", "SurfaceSupportSurface", "OpenSlab",
    "InternalEdge", "PointSupport", "PointSupportLine",
    "RigidArm", "SectionOnBeam", "LoadGroup", "LoadCase", "PermanentLoadCase",
    "VariableLoadCase", "LoadCombination", "NonLinearLoadCombination", "ResultClass",
    "IntegrationStrip", "AveragingStrip", "SectionOnPlane", "ProjectData", "MeshSetup",
    "SolverSetup", "Concrete", "FreeLoad", "FreeLineLoad", "FreePointLoad", "FreeSurfaceLoad",
    "LineLoad", "LineMomentOnBeam", "LineMomentOnPlane", "LineForceSurface", "PointLoadNode",
    "PointLoad", "PointMomentNode", "SurfaceLoad", "ThermalLoad", "ThermalSurfaceLoad",
]


def test_namespace_in_binding_order():
    names = [k for k in vars(mo) if not (k.startswith("__") and k.endswith("__"))]
    assert names == ["ABC", "abstractmethod", "Enum", "Dict", "Tuple", "List", "Union", "Any",
                     "Optional", *CLASSES]
    assert mo.__test__ == {} and list(vars(mo))[-1] == "__test__"
    assert mo.ABC is abc.ABC and mo.Optional is typing.Optional


@pytest.mark.parametrize("name", CLASSES)
def test_classes(name):
    cls = getattr(mo, name)
    assert (cls.__module__, cls.__qualname__) == ("tarnel.external.melvar.object", name)
    plain = name in ("Material", "ArbitraryProfileSpan")
    assert type(cls) is (type if plain else abc.ABCMeta)
    assert issubclass(cls, mo.MelvarObject) is not plain
    # No class adds equality, hashing, length or truth.
    for dunder in ("__eq__", "__hash__", "__len__", "__bool__"):
        assert dunder not in vars(cls)


def test_base_class_declarations():
    ns = list(vars(mo.MelvarObject))
    assert [k for k in ns if not k.startswith(("__", "_abc")) or k == "__init__"] == [
        "__init__", "object_id", "name", "_serialize_properties", "_serialize"]
    init = mo.MelvarObject.__init__
    assert init.__annotations__ == {"object_id": "int", "name": "unicode"}
    assert (init.__defaults__, init.__kwdefaults__, init.__doc__) == (None, None, None)
    assert init.__qualname__ == "MelvarObject.__init__"
    assert mo.MelvarObject.object_id.fget.__annotations__ == {"return": "int"}
    assert mo.MelvarObject.name.fget.__annotations__ == {"return": "unicode"}
    assert mo.MelvarObject.object_id.__doc__ == " ID of the object in MELVAR. "
    assert mo.MelvarObject.name.__doc__ == " Name of the object in MELVAR. "
    for method in ("_serialize_properties", "_serialize"):
        assert getattr(mo.MelvarObject, method).__annotations__ == {"return": "dict"}
    assert mo.MelvarObject.__abstractmethods__ == {"_serialize_properties"}
    assert mo.MelvarObject.__doc__ is None


class Plain(mo.MelvarObject):
    def _serialize_properties(self):
        return {"extra": 1, "name": "replaced"}


def test_subclass_and_wire_frame():
    with pytest.raises(TypeError, match="abstract"):
        mo.MelvarObject(1, "x")
    obj = Plain(4, "p")
    assert (obj.object_id, obj.name) == (4, "p")
    assert list(vars(obj)) == ["_object_id", "_name"]
    assert obj._serialize() == {"Plain": {"object_id": 4, "name": "replaced", "extra": 1}}
    assert Plain(4, None)._serialize_properties() == {"extra": 1, "name": "replaced"}


def test_base_hook_raises_without_message():
    with pytest.raises(NotImplementedError) as info:
        mo.MelvarObject._serialize_properties(Plain(1, "p"))
    assert info.value.args == ()


@pytest.mark.parametrize("result, message", [
    (None, "argument after ** must be a mapping, not NoneType"),
    ([("a", 1)], "'list' object is not a mapping"),
    ("ab", "'str' object is not a mapping"),
])
def test_hook_result_that_is_no_mapping(result, message):
    class Broken(mo.MelvarObject):
        def _serialize_properties(self):
            return result

    with pytest.raises(TypeError) as info:
        Broken(1, "b")._serialize()
    assert str(info.value) == message


@pytest.mark.parametrize("name, message", [
    (5, "Argument 'name' has incorrect type (expected str, got int)"),
    (b"n", "Argument 'name' has incorrect type (expected str, got bytes)"),
    (type("S", (str,), {})("n"), "Argument 'name' has incorrect type (expected str, got S)"),
])
def test_name_must_be_exactly_str(name, message):
    with pytest.raises(TypeError) as info:
        Plain(1, name)
    assert str(info.value) == message


def test_name_property_checks_its_result():
    obj = Plain(1, "p")
    obj._name = 5
    with pytest.raises(TypeError) as info:
        obj.name
    assert str(info.value) == "Expected unicode, got int"
    assert obj._serialize()["Plain"]["object_id"] == 1  # the wire reads the attribute
    with pytest.raises(AttributeError):
        obj.object_id = 2


@pytest.mark.parametrize("args, message", [
    ((1,), "__init__() takes exactly 3 positional arguments (2 given)"),
    ((1, "a", 2), "__init__() takes exactly 3 positional arguments (4 given)"),
])
def test_argument_count(args, message):
    with pytest.raises(TypeError) as info:
        Plain(*args)
    assert str(info.value) == message


def test_nested_enumerations_are_reached_only_through_their_owners():
    import enum

    owned = [(cls, e) for name in CLASSES for cls in [getattr(mo, name)]
             for e in vars(cls).values() if isinstance(e, type) and issubclass(e, enum.Enum)]
    assert len(owned) == 93 and len({id(e) for _, e in owned}) == 93
    for cls, e in owned:
        assert e.__qualname__ == f"{cls.__name__}.{e.__name__}" and e.__bases__ == (enum.Enum,)
        assert e.__module__ == "tarnel.external.melvar.object"
    assert not any(isinstance(v, type) and issubclass(v, enum.Enum) and v is not enum.Enum
                   for v in vars(mo).values())
