"""Integration and averaging strips and sections on planes: declarations, member defaults,
stored state and the exact wire forms."""

from typing import Tuple

import pytest

import tarnel.external.melvar.object as mo

IS, AS, SP = mo.IntegrationStrip, mo.AveragingStrip, mo.SectionOnPlane
Geo, Defn = IS._EffectiveWidthGeometry, IS._EffectiveWidthDefinition
MAT = mo.Material(9, "C30/37")
N = [mo.Node(i, f"n{i}", i, 0, 0) for i in range(1, 4)]
PLANE = mo.Plane(5, "p", 0.2, MAT, corner_nodes=N)
BASE = {"object_id": "int", "name": "unicode"}
POINT = Tuple[float, float, float]


def create_doc(method):
    return (f"\n        Do not use this __init__ directly, but create the object by "
            f":meth:`~.melvar.Model.{method}`\n        ")


# class, annotations, __defaults__, docstring
SIGNATURES = [
    (IS, {**BASE, "plane": mo.Plane, "point_1": POINT, "point_2": POINT, "width": "float",
          "effective_width_geometry": Geo, "effective_width_definition": Defn},
     (Geo.CONSTANT_SYMMETRIC, Defn.WIDTH), create_doc("create_integration_strip")),
    (AS, {**BASE, "plane": mo.Plane, "strip_type": AS.Type, "point_1": POINT, "width": "float",
          "length": "float", "angle": "float", "direction": AS.Direction}, None,
     create_doc("create_averaging_strip")),
    (SP, {**BASE, "point_1": POINT, "point_2": POINT, "draw": "SectionOnPlane.Draw",
          "direction_of_cut": POINT}, (None, None), create_doc("create_section_on_plane")),
]


@pytest.mark.parametrize("cls, annotations, defaults, doc", SIGNATURES,
                         ids=[row[0].__name__ for row in SIGNATURES])
def test_constructor_declarations(cls, annotations, defaults, doc):
    init = vars(cls)["__init__"]
    assert init.__annotations__ == annotations
    assert list(init.__annotations__) == list(annotations)
    assert (init.__defaults__, init.__kwdefaults__, init.__doc__) == (defaults, None, doc)
    assert cls.__doc__ is None and cls.__abstractmethods__ == frozenset()


def test_member_defaults_are_the_members():
    geometry, definition = IS.__init__.__defaults__
    assert geometry is Geo.CONSTANT_SYMMETRIC and definition is Defn.WIDTH


@pytest.mark.parametrize("cls, names", [
    (IS, ["_EffectiveWidthGeometry", "_EffectiveWidthDefinition", "__init__", "plane",
          "_serialize_properties"]),
    (AS, ["Type", "Direction", "__init__", "plane", "_serialize_properties"]),
    (SP, ["Draw", "__init__", "_serialize_properties"]),
])
def test_class_namespaces(cls, names):
    assert [k for k in vars(cls) if not k.startswith(("__", "_abc")) or k == "__init__"] == names


@pytest.mark.parametrize("enum, members", [
    (Geo, [("CONSTANT_SYMMETRIC", 0), ("CONSTANT_ASYMMETRIC", 1)]),
    (Defn, [("WIDTH", 0), ("NUMBER_OF_THICKNESS", 1)]),
    (AS.Type, [("POINT", 1)]),
    (AS.Direction, [("LONGITUDINAL", 0), ("PERPENDICULAR", 1), ("BOTH", 2), ("NONE", 3)]),
    (SP.Draw, [("UPRIGHT_TO_ELEMENT", 0), ("ELEMENT_PLANE", 1), ("X_DIRECTION", 2),
               ("Y_DIRECTION", 3), ("Z_DIRECTION", 4)]),
], ids=lambda row: getattr(row, "__qualname__", ""))
def test_enumerations(enum, members):
    assert [(m.name, m.value) for m in enum] == members
    assert enum.__doc__ is None and enum.__name__ not in vars(mo)


def test_enumeration_lookups():
    assert AS.Type(1) is AS.Type.POINT and SP.Draw(4) is SP.Draw.Z_DIRECTION
    with pytest.raises(ValueError):
        AS.Type(0)
    assert AS.Direction is not mo.LoadCase.Direction
    assert IS.plane.fget.__annotations__ == AS.plane.fget.__annotations__ == {"return": mo.Plane}


# object, inner mapping of the wire form without "object_id" and "name"
WIRES = [
    (IS(1, "s", PLANE, (0, 0, 0), (4, 0, 0), 1),
     {"effective_width_geometry": 0, "effective_width_definition": 0, "width": 1.0, "plane": 5,
      "point_1": (0, 0, 0), "point_2": (4, 0, 0)}),
    (IS(1, "s", PLANE, [0, 1, 2], None, 2, Geo.CONSTANT_ASYMMETRIC, Defn.NUMBER_OF_THICKNESS),
     {"effective_width_geometry": 1, "effective_width_definition": 1, "width": 2.0, "plane": 5,
      "point_1": [0, 1, 2], "point_2": None}),
    (AS(1, "a", PLANE, AS.Type.POINT, (1, 2, 3), 1, 3, 0, AS.Direction.NONE),
     {"plane": 5, "type": 1, "point_1": (1, 2, 3), "width": 1.0, "length": 3.0, "angle": 0.0,
      "direction": 3}),
    (SP(1, "c", (0, 0, 0), (1, 0, 0)), {"point_1": (0, 0, 0), "point_2": (1, 0, 0)}),
    (SP(1, "c", (0, 0, 0), (1, 0, 0), SP.Draw.UPRIGHT_TO_ELEMENT, ()),
     {"point_1": (0, 0, 0), "point_2": (1, 0, 0), "draw": 0, "direction_of_cut": ()}),
    (SP(1, "c", (0, 0, 0), (1, 0, 0), direction_of_cut=(0, 1, 0)),
     {"point_1": (0, 0, 0), "point_2": (1, 0, 0), "direction_of_cut": (0, 1, 0)}),
]


@pytest.mark.parametrize("obj, wire", WIRES, ids=[type(row[0]).__name__ for row in WIRES])
def test_exact_wire_forms(obj, wire):
    inner = obj._serialize()[type(obj).__name__]
    assert list(inner.items()) == [("object_id", 1), ("name", obj.name), *wire.items()]
    for key in ("width", "length", "angle"):
        if key in wire:
            assert type(inner[key]) is float


@pytest.mark.parametrize("obj, names", [
    (IS(1, "s", PLANE, (0, 0, 0), (4, 0, 0), 1),
     ["_plane", "point_1", "point_2", "width", "_effective_width_geometry",
      "_effective_width_definition"]),
    (AS(1, "a", PLANE, AS.Type.POINT, (1, 2, 3), 1, 3, 0, AS.Direction.NONE),
     ["_plane", "_type", "point_1", "width", "length", "angle", "direction"]),
    (SP(1, "c", (0, 0, 0), (1, 0, 0)), ["point_1", "point_2", "_draw", "_direction_of_cut"]),
], ids=["IntegrationStrip", "AveragingStrip", "SectionOnPlane"])
def test_store_order_and_shared_values(obj, names):
    assert list(vars(obj)) == ["_object_id", "_name", *names]
    point = (7, 8, 9)
    strip = IS(1, "s", PLANE, point, point, 1)
    assert strip.point_1 is point and strip.plane is PLANE


@pytest.mark.parametrize("make, message", [
    (lambda: AS(1, "a", PLANE, AS.Type.POINT, (0, 0, 0), 1, 1, 1),
     "__init__() takes exactly 10 positional arguments (9 given)"),
    (lambda: IS(1, "s", PLANE, (0, 0, 0), (1, 0, 0)),
     "__init__() takes at least 7 positional arguments (6 given)"),
    (lambda: IS(1, "s", PLANE, (0, 0, 0), (1, 0, 0), None), "must be real number, not NoneType"),
    (lambda: AS(1, 5, PLANE, AS.Type.POINT, (0, 0, 0), 1, "x", 1, AS.Direction.BOTH),
     "must be real number, not str"),
    (lambda: SP(1, 5, (0, 0, 0), (1, 0, 0)),
     "Argument 'name' has incorrect type (expected str, got int)"),
])
def test_argument_refusals(make, message):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("obj", [
    IS(1, "s", PLANE, (0, 0, 0), (1, 0, 0), 1, None),
    AS(1, "a", PLANE, None, (0, 0, 0), 1, 1, 1, AS.Direction.BOTH),
    AS(1, "a", PLANE, AS.Type.POINT, (0, 0, 0), 1, 1, 1, 2),
])
def test_values_that_fail_only_when_serialised(obj):
    with pytest.raises(AttributeError):
        obj._serialize()


def test_public_attributes_are_written_as_they_stand():
    strip = AS(1, "a", PLANE, AS.Type.POINT, (0, 0, 0), 1, 1, 1, AS.Direction.BOTH)
    strip.width, strip.direction = 9, AS.Direction.LONGITUDINAL
    assert strip._serialize_properties()["width"] == 9
    assert strip._serialize_properties()["direction"] == 0
