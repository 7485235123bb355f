"""Point loads and moments on nodes and beams: declarations, stored state and the exact wire
forms."""

from typing import Tuple

import pytest

import tarnel.external.melvar.object as mo

PLN, PL, PMN = mo.PointLoadNode, mo.PointLoad, mo.PointMomentNode
GROUP = mo.LoadGroup(1, "g", mo.LoadGroup.LoadOption.PERMANENT)
CASE = mo.PermanentLoadCase(4, "c", "d", GROUP, mo.LoadCase.PermanentLoadType.STANDARD)
MAT = mo.Material(9, "C30/37")
N1, N2 = mo.Node(2, "n2", 0, 0, 0), mo.Node(3, "n3", 1, 0, 0)
BEAM = mo.Beam(6, "b", N1, N2, mo.CircularCrossSection(3, "c", MAT, 1))
BASE = {"object_id": "int", "name": "unicode"}
ANGLE = Tuple[float, float, float]


def create_doc(method, end=""):
    return (f"\n        Do not use this __init__ directly, but create the object by "
            f":meth:`~.melvar.Model.{method}`{end}\n        ")


# class, annotations, __defaults__, __kwdefaults__, docstring
SIGNATURES = [
    (PLN, {**BASE, "node": mo.Node, "load_case": mo.LoadCase, "load": "float",
           "direction": PLN.Direction, "c_sys": PLN.CSys, "angle": ANGLE}, (None,) * 3, None,
     create_doc("create_point_load_node")),
    (PL, {**BASE, "load_case": mo.LoadCase, "beam": mo.Beam, "direction": PL.Direction,
          "load_type": PL.Type, "load_value": "float", "c_sys": PL.CSys, "c_def": PL.CDef,
          "position_x": "float", "origin": PL.Origin, "repeat": "int", "ey": "float",
          "ez": "float", "angle": ANGLE}, (None,) * 7, {"angle": None},
     create_doc("create_point_load")),
    (PMN, {**BASE, "node": mo.Node, "load_case": mo.LoadCase, "load": "float",
           "direction": PMN.Direction, "c_sys": PMN.CSys}, None, None,
     create_doc("create_point_moment_node", ".")),
]


@pytest.mark.parametrize("cls, annotations, defaults, kwdefaults, doc", SIGNATURES,
                         ids=[row[0].__name__ for row in SIGNATURES])
def test_constructor_declarations(cls, annotations, defaults, kwdefaults, doc):
    init = vars(cls)["__init__"]
    assert init.__annotations__ == annotations
    assert list(init.__annotations__) == list(annotations)
    assert (init.__defaults__, init.__kwdefaults__, init.__doc__) == (defaults, kwdefaults, doc)
    assert cls.__doc__ is None and cls.__abstractmethods__ == frozenset()


@pytest.mark.parametrize("cls, names", [
    (PLN, ["CSys", "Direction", "__init__", "node", "load_case", "_serialize_properties"]),
    (PL, ["CSys", "CDef", "Direction", "Distribution", "Origin", "Type", "__init__", "beam",
          "load_case", "_serialize_properties"]),
    (PMN, ["CSys", "Direction", "__init__", "node", "load_case", "_serialize_properties"]),
])
def test_class_namespaces(cls, names):
    assert [k for k in vars(cls) if not k.startswith(("__", "_abc")) or k == "__init__"] == names
    for prop in names[names.index("__init__") + 1:-1]:
        expected = {"node": mo.Node, "beam": mo.Beam, "load_case": mo.LoadCase}[prop]
        assert getattr(cls, prop).fget.__annotations__ == {"return": expected}


BEAM_CDEF = ("\n        - **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the "
             "length of the beam\n        - **RELATIVE** - relative, where the coordinate must "
             "lie between 0 and 1\n        ")
BEAM_ORIGIN = ("\n        - **FROM_START** - position is measured from the beginning of the beam"
               "\n        - **FROM_END** - position is measured from the end of the beam\n        ")
XYZ = [("X", 0), ("Y", 1), ("Z", 2)]
GL = [("GLOBAL", 0), ("LOCAL", 1)]
ENUMS = [
    (PLN.CSys, GL, None), (PLN.Direction, XYZ, None), (PL.CSys, GL, None),
    (PL.CDef, [("ABSOLUTE", 0), ("RELATIVE", 1)], BEAM_CDEF), (PL.Direction, XYZ, None),
    (PL.Distribution, [("UNIFORM", 0), ("TRAPEZOIDAL", 1)], None),
    (PL.Origin, [("FROM_START", 0), ("FROM_END", 1)], BEAM_ORIGIN),
    (PL.Type, [("FORCE", 0)], None), (PMN.CSys, GL, None), (PMN.Direction, XYZ, None),
]


@pytest.mark.parametrize("enum, members, doc", ENUMS, ids=[row[0].__qualname__ for row in ENUMS])
def test_enumerations(enum, members, doc):
    assert [(m.name, m.value) for m in enum] == members
    assert enum.__doc__ == doc and enum.__name__ not in vars(mo)


def test_like_named_enumerations_are_distinct():
    assert len({id(cls.CSys) for cls in (PLN, PL, PMN, mo.LineLoad, mo.PointSupport)}) == 5
    assert PLN.CSys.LOCAL != PL.CSys.LOCAL != PMN.CSys.LOCAL
    assert PL.Type.FORCE != mo.FreeLoad.Type.FORCE
    assert PL.Distribution is not mo.FreeLineLoad.Distribution
    assert PL.CDef is not mo.LineLoad.CDef and PL.CDef.__doc__ == mo.LineLoad.CDef.__doc__


# object, inner mapping of the wire form without "object_id" and "name"
WIRES = [
    (PLN(4, "p", N1, CASE, -2, PLN.Direction.Z),
     {"node": 2, "load_case": 4, "load": -2.0, "direction": 2}),
    (PLN(4, "p", N1, CASE, 10), {"node": 2, "load_case": 4, "load": 10.0}),
    (PLN(4, "p", N1, CASE, 1.5, PLN.Direction.X, PLN.CSys.GLOBAL, (0, 0, 90)),
     {"node": 2, "load_case": 4, "load": 1.5, "direction": 0, "c_sys": 0, "angle": (0, 0, 90)}),
    (PL(4, "p", CASE, BEAM, PL.Direction.Z, PL.Type.FORCE, 10),
     {"beam": 6, "load_case": 4, "direction": 2, "load_type": 0, "load_value": 10.0}),
    (PL(4, "p", CASE, BEAM, PL.Direction.Z, PL.Type.FORCE, 10, None, PL.CDef.RELATIVE, 0.5),
     {"beam": 6, "load_case": 4, "direction": 2, "load_type": 0, "load_value": 10.0, "c_def": 1,
      "position_x": 0.5}),
    (PL(4, "p", CASE, BEAM, PL.Direction.X, PL.Type.FORCE, -1, PL.CSys.LOCAL, PL.CDef.ABSOLUTE,
        0, PL.Origin.FROM_END, 3, 0, 0.1, angle=[0, 0, 90]),
     {"beam": 6, "load_case": 4, "direction": 0, "load_type": 0, "load_value": -1.0, "c_sys": 1,
      "c_def": 0, "position_x": 0, "origin": 1, "repeat": 3, "ey": 0, "ez": 0.1,
      "angle": [0, 0, 90]}),
    (PMN(4, "m", N2, CASE, 10, PMN.Direction.Y, PMN.CSys.LOCAL),
     {"node": 3, "load_case": 4, "load": 10.0, "direction": 1, "c_sys": 1}),
]


@pytest.mark.parametrize("obj, wire", WIRES, ids=[type(row[0]).__name__ for row in WIRES])
def test_exact_wire_forms(obj, wire):
    inner = obj._serialize()[type(obj).__name__]
    assert list(inner.items()) == [("object_id", 4), ("name", obj.name), *wire.items()]


@pytest.mark.parametrize("obj, names", [
    (PLN(4, "p", N1, CASE, 1), ["_node", "_load_case", "load", "direction", "c_sys", "angle"]),
    (PL(4, "p", CASE, BEAM, PL.Direction.Z, PL.Type.FORCE, 1),
     ["_load_case", "_beam", "direction", "load_type", "load_value", "c_sys", "c_def",
      "position_x", "origin", "repeat", "ey", "ez", "angle"]),
    (PMN(4, "m", N1, CASE, 1, PMN.Direction.X, PMN.CSys.GLOBAL),
     ["_node", "_load_case", "load", "direction", "c_sys"]),
])
def test_store_order(obj, names):
    assert list(vars(obj)) == ["_object_id", "_name", *names]


def test_stored_values():
    load = PL(4, "p", CASE, BEAM, PL.Direction.Z, PL.Type.FORCE, 3, position_x=3, ey=3, ez=3)
    assert load.beam is BEAM and load.load_case is CASE and type(load.load_value) is float
    assert all(type(getattr(load, k)) is int for k in ("position_x", "ey", "ez"))
    node_load = PLN(4, "p", N1, CASE, 3)
    assert node_load.node is N1 and node_load.load_case is CASE and node_load.load == 3.0
    node_load.c_sys = PLN.CSys.LOCAL  # public attributes are written as they stand
    assert node_load._serialize_properties()["c_sys"] == 1


@pytest.mark.parametrize("make, message", [
    (lambda: PL(4, "p", CASE, BEAM, PL.Direction.Z, PL.Type.FORCE, 1, *[None] * 7, (0, 0, 1)),
     "__init__() takes at most 15 positional arguments (16 given)"),
    (lambda: PMN(4, "m", N1, CASE, 1, PMN.Direction.X),
     "__init__() takes exactly 8 positional arguments (7 given)"),
    (lambda: PLN(4, "p", N1, CASE), "__init__() takes at least 6 positional arguments (5 given)"),
    (lambda: PLN(4, "p", N1, CASE, None), "must be real number, not NoneType"),
    (lambda: PMN(4, "m", N1, CASE, "1", PMN.Direction.X, PMN.CSys.GLOBAL),
     "must be real number, not str"),
    (lambda: PL(4, 1, CASE, BEAM, PL.Direction.Z, PL.Type.FORCE, 1),
     "Argument 'name' has incorrect type (expected str, got int)"),
])
def test_argument_refusals(make, message):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("obj", [
    PMN(4, "m", N1, CASE, 1, None, PMN.CSys.GLOBAL),
    PL(4, "p", CASE, BEAM, PL.Direction.Z, None, 1),
    PLN(4, "p", object(), CASE, 1),
    PLN(4, "p", N1, CASE, 1, "z"),
])
def test_values_that_fail_only_when_serialised(obj):
    with pytest.raises(AttributeError):
        obj._serialize()
