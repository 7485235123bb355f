"""Line supports on beams and plane edges: the shared vocabulary, the checks in their order,
the freedom and stiffness views and the exact wire forms."""

from typing import Optional, Tuple, Union

import pytest

import tarnel.external.melvar.object as mo

LS, LSL, LSS = mo.LineSupport, mo.LineSupportLine, mo.LineSupportSurface
F = LS.Freedom
MAT = mo.Material(9, "C30/37")
N = [mo.Node(i, f"n{i}", i, 0, 0) for i in range(1, 5)]
BEAM = mo.Beam(6, "b", N[0], N[1], mo.CircularCrossSection(3, "c", MAT, 1))
PLANE = mo.Plane(2, "p", 0.2, MAT, corner_nodes=N[:3])
EDGE = mo.InternalEdge(11, "e", PLANE, N[0], N[2])
FN = mo.NonLinearFunction(5, "f", 0, 0, 0, [])
AXES = ["x", "y", "z", "rx", "ry", "rz"]


def test_declarations():
    assert LS.__doc__ == " Abstract base class of all line supports. "
    assert LS.__abstractmethods__ == {"__init__", "_serialize_properties"}
    assert LSL.__abstractmethods__ == LSS.__abstractmethods__ == frozenset()
    with pytest.raises(TypeError, match="Can't instantiate abstract class"):
        LS(1, "l")
    assert [k for k in vars(LS) if not k.startswith(("__", "_abc")) or k == "__init__"] == [
        "Constraint", "Type", "Freedom", "CSys", "CDef", "Extent", "Origin", "__init__",
        "constraint", "freedom", "stiffness", "function_x", "function_y", "function_z",
        "function_rx", "function_ry", "function_rz"]
    assert [k for k in vars(LSL) if not k.startswith(("__", "_abc")) or k == "__init__"] == [
        "__init__", "beam", "spring_type", "_serialize_properties"]
    assert [k for k in vars(LSS) if not k.startswith(("__", "_abc")) or k == "__init__"] == [
        "__init__", "plane", "_serialize_properties"]
    base = LS.__init__
    assert list(base.__annotations__) == ["object_id", "name"] + [
        n for a in AXES for n in (a, f"stiffness_{a}", f"function_{a}")] + [
        "c_sys", "c_def", "position_x1", "position_x2", "origin"]
    assert base.__defaults__ == (None,) * 23 and base.__doc__ is None
    line = LSL.__init__
    assert list(line.__annotations__)[:3] == ["object_id", "name", "beam"]
    assert list(line.__annotations__)[-6:] == ["c_sys", "extent", "c_def", "position_x1",
                                               "position_x2", "origin"]
    assert line.__defaults__ == (None,) * 24 and LSS.__init__.__defaults__ == (None,) * 17
    assert line.__annotations__["x"] is F and line.__annotations__["extent"] is LS.Extent
    assert line.__annotations__["function_x"] is mo.NonLinearFunction
    assert line.__annotations__["stiffness_x"] == "float"
    surface = LSS.__init__.__annotations__
    assert surface["edge"] == Union[Tuple[mo.Plane, int], "InternalEdge"]
    assert "function_x" not in surface and "extent" not in surface
    assert LSL.Freedom is F and LSS.Origin is LS.Origin
    assert LS.constraint.fget.__annotations__ == {"return": "LineSupport.Constraint"}
    assert LSL.spring_type.fget.__annotations__ == {"return": LS.Type}
    assert LSS.plane.fget.__annotations__ == {"return": mo.Plane}
    assert LS.freedom.fget.__annotations__ == {"return": Tuple[("LineSupport.Freedom",) * 6]}
    assert LS.stiffness.fget.__annotations__ == {"return": Tuple[(Optional[float],) * 6]}
    assert LS.function_x.fget.__annotations__ == {"return": Optional[mo.NonLinearFunction]}
    assert LSL.__init__.__doc__ == (
        "\n        Do not use this __init__ directly, but create the object by "
        ":meth:`~.melvar.Model.create_line_support_on_beam`\n        ")


@pytest.mark.parametrize("enum, members", [
    (F, [("FREE", 0), ("RIGID", 1), ("FLEXIBLE", 2), ("RIGID_PRESS_ONLY", 3),
         ("RIGID_TENSION_ONLY", 4), ("FLEXIBLE_PRESS_ONLY", 5), ("FLEXIBLE_TENSION_ONLY", 6),
         ("NONLINEAR", 7)]),
    (LS.Constraint, [("FIXED", 0), ("HINGED", 1), ("SLIDING", 2), ("CUSTOM", 3)]),
    (LS.Type, [("LINE", 0), ("FOUNDATION_STRIP", 1), ("WALL", 2)]),
    (LS.CSys, [("GLOBAL", 0), ("LOCAL", 1)]),
    (LS.CDef, [("ABSOLUTE", 0), ("RELATIVE", 1)]),
    (LS.Extent, [("FULL", 0), ("SPAN", 1)]),
    (LS.Origin, [("FROM_START", 0), ("FROM_END", 1)]),
])
def test_enumerations(enum, members):
    assert [(m.name, m.value) for m in enum] == members
    assert enum.__qualname__ == f"LineSupport.{enum.__name__}"


def test_look_alikes_are_distinct():
    assert F.FREE != mo.PointSupport.Freedom.FREE and F.RIGID != 1
    assert LS.Constraint.CUSTOM != mo.PointSupport.Constraint.CUSTOM
    assert LS.Extent.__doc__ == ("\n        - **FULL** - support across the full length\n"
                                 "        - **SPAN** - support across a span\n        ")
    assert LS.CDef.__doc__ == mo.SectionOnBeam.CDef.__doc__ and LS.CDef is not mo.SectionOnBeam.CDef


@pytest.mark.parametrize("cls, first, kwargs, message", [
    (LSL, BEAM, {"rx": F.RIGID_PRESS_ONLY}, "rx must be of type FREE | RIGID | FLEXIBLE | NONLINEAR"),
    (LSL, BEAM, {"ry": F.FLEXIBLE_TENSION_ONLY, "rx": F.RIGID_TENSION_ONLY},
     "rx must be of type FREE | RIGID | FLEXIBLE | NONLINEAR"),
    (LSL, BEAM, {"rz": 0}, "rz must be of type FREE | RIGID | FLEXIBLE | NONLINEAR"),
    (LSL, BEAM, {"ry": mo.PointSupport.Freedom.FREE},
     "ry must be of type FREE | RIGID | FLEXIBLE | NONLINEAR"),
    (LSL, BEAM, {"x": F.FLEXIBLE, "rz": F.RIGID_PRESS_ONLY},
     "rz must be of type FREE | RIGID | FLEXIBLE | NONLINEAR"),
    (LSL, BEAM, {"y": F.FLEXIBLE}, "stiffness_y must be defined when y = Freedom.FLEXIBLE"),
    (LSL, BEAM, {"z": F.FLEXIBLE_PRESS_ONLY},
     "stiffness_z must be defined when z = Freedom.FLEXIBLE_PRESS_ONLY"),
    (LSL, BEAM, {"x": F.FLEXIBLE_TENSION_ONLY},
     "stiffness_x must be defined when x = Freedom.FLEXIBLE_TENSION_ONLY"),
    (LSL, BEAM, {"rz": F.NONLINEAR, "x": F.NONLINEAR, "stiffness_x": 1},
     "stiffness_rz must be defined when rz = Freedom.NONLINEAR"),
    (LSL, BEAM, {"ry": F.NONLINEAR, "stiffness_ry": 1},
     "function_ry must be defined when ry = Freedom.NONLINEAR"),
    (LSS, (PLANE, 1), {"x": F.NONLINEAR, "stiffness_x": 2},
     "function_x must be defined when x = Freedom.NONLINEAR"),
    (LSS, (PLANE, 1), {"x": F.NONLINEAR},
     "stiffness_x must be defined when x = Freedom.NONLINEAR"),
    (LSS, (PLANE, 4), {}, "edge must be between 1 and number of edges on plane (3)."),
    (LSS, (PLANE, 0), {"y": F.FLEXIBLE}, "stiffness_y must be defined when y = Freedom.FLEXIBLE"),
    (LSS, (PLANE, 1), {"c_def": LS.CDef.ABSOLUTE, "position_x1": 0},
     "position_x1 and position_x2 must be set if c_def = CDef.ABSOLUTE"),
    (LSS, (PLANE, 5), {"c_def": LS.CDef.ABSOLUTE},
     "edge must be between 1 and number of edges on plane (3)."),
])
def test_checks_in_order(cls, first, kwargs, message):
    with pytest.raises(ValueError) as info:
        cls(1, "s", first, **kwargs)
    assert str(info.value) == message


def test_accepted():
    LSL(1, "l", BEAM, F.RIGID_PRESS_ONLY, rx=F.NONLINEAR, stiffness_rx=1, function_rx=FN)
    LSL(1, "l", BEAM, c_def=LS.CDef.ABSOLUTE)  # positions are tested on plane edges only
    LSS(1, "s", EDGE, c_def=LS.CDef.RELATIVE)
    LSS(1, "s", (PLANE, 3), c_def=LS.CDef.ABSOLUTE, position_x1=0, position_x2=1)


def test_views():
    support = LSL(1, "l", BEAM, F.FREE, None, None, None, 5, rz=F.FLEXIBLE, stiffness_rz=2)
    assert support.freedom == (F.FREE, F.RIGID, F.RIGID, F.RIGID, F.RIGID, F.FLEXIBLE)
    assert support.stiffness == (None, 5, None, None, None, 2)
    assert support.constraint is LS.Constraint.CUSTOM and support.spring_type is LS.Type.LINE
    assert support.beam is BEAM and support.function_x is None
    assert type(support.stiffness[1]) is int
    assert LSS(1, "s", (PLANE, 1)).plane is PLANE and LSS(1, "s", EDGE).plane is PLANE
    assert list(vars(LSL(1, "l", BEAM))) == ["_object_id", "_name"] + [
        f"_{a}" for a in AXES] + [f"_stiffness_{a}" for a in AXES] + [
        f"_function_{a}" for a in AXES] + ["c_sys", "c_def", "position_x1", "position_x2",
                                           "origin", "_beam", "extent"]
    assert list(vars(LSS(1, "s", EDGE)))[-1] == "_edge"


WIRES = [
    (LSL(1, "l", BEAM), {"LineSupportLine": {"object_id": 1, "name": "l", "beam": 6,
                                             "freedom": [1] * 6}}),
    (LSL(1, "l", BEAM, F.NONLINEAR, 0, FN, F.FREE, None, None, F.FLEXIBLE, 2.5, None,
         F.FLEXIBLE, 1, None, None, None, None, None, None, FN, LS.CSys.LOCAL,
         LS.Extent.SPAN, LS.CDef.RELATIVE, 0, 1, LS.Origin.FROM_END),
     {"LineSupportLine": {"object_id": 1, "name": "l", "beam": 6,
                          "freedom": [7, 0, 2, 2, 1, 1], "stiffness": (0, None, 2.5, 1, None, None),
                          "function_x": 5, "function_rz": 5, "c_sys": 1, "extent": 1,
                          "c_def": 1, "position_x1": 0, "position_x2": 1, "origin": 1}}),
    (LSS(1, "s", (PLANE, 2)), {"LineSupportSurface": {"object_id": 1, "name": "s",
                                                      "edge": (2, 2)}}),
    (LSS(1, "s", EDGE, None, None, F.FLEXIBLE, 3, c_sys=LS.CSys.GLOBAL,
         c_def=LS.CDef.ABSOLUTE, position_x1=0, position_x2=0.5, origin=LS.Origin.FROM_START),
     {"LineSupportSurface": {"object_id": 1, "name": "s", "edge": 11,
                             "freedom": [None, 2, None, None, None, None],
                             "stiffness": (None, 3, None, None, None, None), "c_sys": 0,
                             "c_def": 0, "position_x1": 0, "position_x2": 0.5, "origin": 0}}),
]


@pytest.mark.parametrize("obj, wire", WIRES, ids=[type(row[0]).__name__ for row in WIRES])
def test_exact_wire_forms(obj, wire):
    got = obj._serialize()
    assert got == wire
    (inner,), (expected,) = got.values(), wire.values()
    assert list(inner) == list(expected)
    assert [type(v) for v in inner.values()] == [type(v) for v in expected.values()]
