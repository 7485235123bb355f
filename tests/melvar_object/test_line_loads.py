"""Line loads and moments on beams and plane edges: declarations, checks and their order,
properties with defaults, stored state and the exact wire forms."""

from typing import Optional, Tuple, Union

import pytest

import tarnel.external.melvar.object as mo

LL, LMB, LMP, LFS = mo.LineLoad, mo.LineMomentOnBeam, mo.LineMomentOnPlane, mo.LineForceSurface
GROUP = mo.LoadGroup(1, "g", mo.LoadGroup.LoadOption.PERMANENT)
CASE = mo.PermanentLoadCase(4, "c", "d", GROUP, mo.LoadCase.PermanentLoadType.STANDARD)
MAT = mo.Material(9, "C30/37")
N = [mo.Node(i, f"n{i}", i, 0, 0) for i in range(1, 5)]
BEAM = mo.Beam(6, "b", N[0], N[1], mo.CircularCrossSection(3, "c", MAT, 1))
PLANE = mo.Plane(5, "p", 0.2, MAT, corner_nodes=N)
ROUND = mo.Plane(8, "round", 0.2, MAT)  # no corner nodes
EDGE = mo.InternalEdge(11, "e", PLANE, N[0], N[2])
BASE = {"object_id": "int", "name": "unicode"}
MOMENT_OPTIONS = {"m2": "float", "position_x1": "float", "position_x2": "float"}


def create_doc(method, end=""):
    return (f"\n        Do not use this __init__ directly, but create the object by "
            f":meth:`~.melvar.Model.{method}`{end}\n        ")


def moment_annotations(cls, first):
    return {**BASE, **first, "load_case": mo.LoadCase, "m1": "float", "m2": "float",
            "direction": cls.Direction, "c_def": cls.CDef, "position_x1": "float",
            "position_x2": "float", "origin": cls.Origin}


# class, annotations, __defaults__, docstring
SIGNATURES = [
    (LL, {**BASE, "load_case": mo.LoadCase, "beam": mo.Beam, "load_type": LL.Type,
          "distribution": LL.Distribution, "load_start": "float", "load_end": "float",
          "direction": LL.Direction, "c_sys": LL.CSys, "position_start": "float",
          "position_end": "float", "c_def": LL.CDef, "origin": LL.Origin, "ey": "float",
          "ez": "float"}, None, create_doc("create_line_load")),
    (LMB, moment_annotations(LMB, {"beam": mo.Beam}), (None,) * 6,
     create_doc("create_line_moment_on_beam", ".")),
    (LMP, moment_annotations(LMP, {"edge": Union[Tuple[mo.Plane, int], "InternalEdge"]}),
     (None,) * 6, create_doc("create_line_moment_on_plane", ".")),
    (LFS, {**BASE, "edge": Union[Tuple["Plane", int], "InternalEdge"], "load_case": mo.LoadCase,
           "p1": "float", "p2": "float", "direction": LFS.Direction, "location": LFS.Location,
           "c_sys": LFS.CSys, "c_def": LFS.CDef, "position_x1": "float", "position_x2": "float",
           "origin": LFS.Origin}, (None,) * 8, create_doc("create_line_load_on_plane")),
]


@pytest.mark.parametrize("cls, annotations, defaults, doc", SIGNATURES,
                         ids=[row[0].__name__ for row in SIGNATURES])
def test_constructor_declarations(cls, annotations, defaults, doc):
    init = vars(cls)["__init__"]
    assert init.__annotations__ == annotations
    assert list(init.__annotations__) == list(annotations)
    assert (init.__defaults__, init.__kwdefaults__, init.__doc__) == (defaults, None, doc)
    assert cls.__doc__ is None and cls.__abstractmethods__ == frozenset()


def test_edge_annotations_hold_the_class_or_the_text():
    assert LMP.__init__.__annotations__["edge"].__args__[0].__args__[0] is mo.Plane
    plane_ref = LFS.__init__.__annotations__["edge"].__args__[0].__args__[0]
    assert plane_ref.__forward_arg__ == "Plane"


@pytest.mark.parametrize("cls, names", [
    (LL, ["CSys", "CDef", "Direction", "Distribution", "Origin", "Type", "__init__", "beam",
          "load_case", "_serialize_properties"]),
    (LMB, ["CDef", "Direction", "Origin", "__init__", "_serialize_properties"]),
    (LMP, ["CDef", "Direction", "Origin", "__init__", "plane", "_serialize_properties"]),
    (LFS, ["CSys", "Direction", "Distribution", "Location", "CDef", "Origin", "__init__",
           "plane", "load_case", "c_sys", "location", "distribution", "c_def", "position_x1",
           "position_x2", "origin", "_serialize_properties"]),
])
def test_class_namespaces(cls, names):
    assert [k for k in vars(cls) if not k.startswith(("__", "_abc")) or k == "__init__"] == names


def test_property_annotations():
    returns = {name: getattr(LFS, name).fget.__annotations__["return"]
               for name in ("plane", "load_case", "c_sys", "location", "distribution", "c_def",
                            "position_x1", "position_x2", "origin")}
    assert returns == {
        "plane": mo.Plane, "load_case": mo.LoadCase, "c_sys": "LineForceSurface.CSys",
        "location": "LineForceSurface.Location", "distribution": "LineForceSurface.Distribution",
        "c_def": "LineForceSurface.CDef", "position_x1": Optional[float],
        "position_x2": Optional[float], "origin": "LineForceSurface.Origin"}
    assert LL.beam.fget.__annotations__ == {"return": mo.Beam}
    assert LL.load_case.fget.__annotations__ == {"return": mo.LoadCase}
    assert LMP.plane.fget.__annotations__ == {"return": mo.Plane}


BEAM_CDEF = ("\n        - **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the "
             "length of the beam\n        - **RELATIVE** - relative, where the coordinate must "
             "lie between 0 and 1\n        ")
BEAM_ORIGIN = ("\n        - **FROM_START** - position is measured from the beginning of the beam"
               "\n        - **FROM_END** - position is measured from the end of the beam\n        ")
EDGE_CDEF, EDGE_ORIGIN = (doc.replace("beam", "plane edge") for doc in (BEAM_CDEF, BEAM_ORIGIN))
XYZ = [("X", 0), ("Y", 1), ("Z", 2)]
GL = [("GLOBAL", 0), ("LOCAL", 1)]
ABS_REL = [("ABSOLUTE", 0), ("RELATIVE", 1)]
ORIGINS = [("FROM_START", 0), ("FROM_END", 1)]
UNI_TRAP = [("UNIFORM", 0), ("TRAPEZOIDAL", 1)]
# enumeration, members, docstring
ENUMS = [
    (LL.CSys, GL, None), (LL.CDef, ABS_REL, BEAM_CDEF), (LL.Direction, XYZ, None),
    (LL.Distribution, UNI_TRAP, None), (LL.Origin, ORIGINS, BEAM_ORIGIN),
    (LL.Type, [("FORCE", 0), ("SELF_WEIGHT", 1)], None),
    (LMB.CDef, ABS_REL, BEAM_CDEF), (LMB.Direction, XYZ, None), (LMB.Origin, ORIGINS, BEAM_ORIGIN),
    (LMP.CDef, ABS_REL, EDGE_CDEF), (LMP.Direction, XYZ, None), (LMP.Origin, ORIGINS, EDGE_ORIGIN),
    (LFS.CSys, GL, None), (LFS.Direction, XYZ, None), (LFS.Distribution, UNI_TRAP, None),
    (LFS.Location, [("LENGTH", 0), ("PROJECTION", 1)], None), (LFS.CDef, ABS_REL, EDGE_CDEF),
    (LFS.Origin, ORIGINS, EDGE_ORIGIN),
]


@pytest.mark.parametrize("enum, members, doc", ENUMS, ids=[row[0].__qualname__ for row in ENUMS])
def test_enumerations(enum, members, doc):
    assert [(m.name, m.value) for m in enum] == members
    assert enum.__doc__ == doc and enum.__name__ not in vars(mo)


def test_like_named_enumerations_are_distinct():
    for name in ("CDef", "Direction", "Origin"):
        families = [getattr(cls, name) for cls in (LL, LMB, LMP, LFS)]
        assert len({id(f) for f in families}) == 4
    assert LL.CSys.LOCAL != LFS.CSys.LOCAL and LL.CSys is not mo.PointSupport.CSys
    assert LFS.Location is not mo.FreeLoad.Location and LL.Type is not mo.FreeLoad.Type
    assert LL.Distribution.UNIFORM != mo.FreeLineLoad.Distribution.UNIFORM


def line_load(*args):
    return LL(1, "l", CASE, BEAM, LL.Type.FORCE, LL.Distribution.UNIFORM, *args)


LINE_ARGS = (-5, -2, LL.Direction.Z, LL.CSys.GLOBAL, 0, 1, LL.CDef.RELATIVE, LL.Origin.FROM_START,
             0, 0.25)
# object, inner mapping of the wire form without "object_id" and "name"
WIRES = [
    (line_load(*LINE_ARGS),
     {"beam": 6, "load_type": 0, "load_case": 4, "direction": 2, "distribution": 0,
      "load_start": -5.0, "load_end": -2.0, "c_sys": 0, "position_start": 0.0,
      "position_end": 1.0, "c_def": 1, "origin": 0, "ey": 0.0, "ez": 0.25}),
    (LMB(1, "m", BEAM, CASE, 2), {"beam": 6, "load_case": 4, "m1": 2.0}),
    (LMB(1, "m", BEAM, CASE, 2, 0, LMB.Direction.X, LMB.CDef.ABSOLUTE, 0, 1.5,
         LMB.Origin.FROM_END),
     {"beam": 6, "load_case": 4, "m1": 2.0, "m2": 0, "direction": 0, "c_def": 0,
      "position_x1": 0, "position_x2": 1.5, "origin": 1}),
    (LMB(1, "m", BEAM, CASE, 2, c_def=LMB.CDef.RELATIVE, position_x2=0.5),
     {"beam": 6, "load_case": 4, "m1": 2.0, "c_def": 1, "position_x2": 0.5}),
    (LMP(1, "m", (PLANE, 2), CASE, 2), {"edge": (5, 2), "load_case": 4, "m1": 2.0}),
    (LMP(1, "m", EDGE, CASE, -1, 3, LMP.Direction.Y, None, None, None, LMP.Origin.FROM_START),
     {"edge": 11, "load_case": 4, "m1": -1.0, "m2": 3, "direction": 1, "origin": 0}),
    (LFS(1, "f", (PLANE, 2), CASE, 3), {"edge": (5, 2), "load_case": 4, "p1": 3.0}),
    (LFS(1, "f", EDGE, CASE, 3), {"edge": 11, "load_case": 4, "p1": 3.0}),
    (LFS(1, "f", (ROUND, 7), CASE, 2, 0, LFS.Direction.Z, LFS.Location.LENGTH, LFS.CSys.LOCAL,
         LFS.CDef.ABSOLUTE, 0, 2, LFS.Origin.FROM_END),
     {"edge": (8, 7), "load_case": 4, "p1": 2.0, "p2": 0, "direction": 2, "c_sys": 1,
      "location": 0, "c_def": 0, "position_x1": 0, "position_x2": 2, "origin": 1}),
    (LFS(1, "f", (PLANE, 4), CASE, 2, location=LFS.Location.PROJECTION),
     {"edge": (5, 4), "load_case": 4, "p1": 2.0, "location": 1}),
]


@pytest.mark.parametrize("obj, wire", WIRES, ids=[type(row[0]).__name__ for row in WIRES])
def test_exact_wire_forms(obj, wire):
    outer = obj._serialize()
    assert list(outer) == [type(obj).__name__]
    inner = outer[type(obj).__name__]
    assert list(inner.items()) == [("object_id", 1), ("name", obj.name), *wire.items()]
    assert all(type(v) is tuple for k, v in inner.items() if k == "edge" and v != 11)


@pytest.mark.parametrize("obj, names", [
    (line_load(*LINE_ARGS),
     ["_load_case", "_beam", "load_type", "distribution", "load_start", "load_end", "direction",
      "c_sys", "position_start", "position_end", "c_def", "origin", "ey", "ez"]),
    (LMB(1, "m", BEAM, CASE, 2),
     ["_beam", "_load_case", "m1", "m2", "_direction", "_c_def", "_position_x1",
      "_position_x2", "_origin"]),
    (LMP(1, "m", EDGE, CASE, 2),
     ["_edge", "_load_case", "m1", "m2", "_direction", "_c_def", "_position_x1",
      "_position_x2", "_origin"]),
    (LFS(1, "f", EDGE, CASE, 2),
     ["_edge", "_load_case", "direction", "p1", "p2", "_c_sys", "_location", "_c_def",
      "_position_x1", "_position_x2", "_origin"]),
])
def test_store_order(obj, names):
    assert list(vars(obj)) == ["_object_id", "_name", *names]


def test_stored_values():
    load = line_load(*LINE_ARGS)
    assert load.beam is BEAM and load.load_case is CASE
    assert all(type(getattr(load, k)) is float for k in (
        "load_start", "load_end", "position_start", "position_end", "ey", "ez"))
    moment = LMB(1, "m", BEAM, CASE, 5, 5, position_x1=1)
    assert (moment.m1, type(moment.m1), moment.m2, type(moment.m2)) == (5.0, float, 5, int)
    assert moment._position_x1 == 1 and type(moment._position_x1) is int
    assert not hasattr(moment, "beam") and not hasattr(moment, "load_case")
    load.ez = 9  # public attributes are written as they stand
    assert load._serialize_properties()["ez"] == 9


def test_plane_properties():
    assert LMP(1, "m", (PLANE, 1), CASE, 1).plane is PLANE
    assert LMP(1, "m", EDGE, CASE, 1).plane is PLANE
    assert LFS(1, "f", (ROUND, 3), CASE, 1).plane is ROUND
    assert LFS(1, "f", EDGE, CASE, 1).plane is PLANE


def test_line_force_property_defaults():
    load = LFS(1, "f", EDGE, CASE, 1)
    assert (load.c_sys, load.location, load.c_def, load.origin) == (
        LFS.CSys.LOCAL, LFS.Location.LENGTH, LFS.CDef.RELATIVE, LFS.Origin.FROM_START)
    assert (load.position_x1, load.position_x2, load.load_case) == (None, None, CASE)
    assert load.distribution is LFS.Distribution.UNIFORM
    load.p2 = 0  # the distribution follows p2 as it stands
    assert load.distribution is LFS.Distribution.TRAPEZOIDAL
    for key in ("c_sys", "location", "c_def", "origin"):
        assert key not in load._serialize_properties()
    given = LFS(1, "f", EDGE, CASE, 1, None, None, LFS.Location.PROJECTION, LFS.CSys.GLOBAL,
                LFS.CDef.ABSOLUTE, 0, 1, LFS.Origin.FROM_END)
    assert (given.c_sys, given.location, given.c_def, given.origin) == (
        LFS.CSys.GLOBAL, LFS.Location.PROJECTION, LFS.CDef.ABSOLUTE, LFS.Origin.FROM_END)
    assert (given.position_x1, given.position_x2) == (0, 1)


EDGE_MESSAGE = "edge must be between 1 and number of edges on plane ({})."
POSITIONS = "position_x1 and position_x2 must be set if c_def = CDef.ABSOLUTE"
LOCATION = "location must be Location.LENGTH with c_sys = CSys.LOCAL."


@pytest.mark.parametrize("make, message", [
    (lambda: LMP(1, "m", (PLANE, 5), CASE, 1), EDGE_MESSAGE.format(4)),
    (lambda: LMP(1, "m", (PLANE, 0), CASE, 1), EDGE_MESSAGE.format(4)),
    (lambda: LMP(1, "m", (PLANE, -1), CASE, 1), EDGE_MESSAGE.format(4)),
    (lambda: LMP(1, "m", (ROUND, 1), CASE, 1), EDGE_MESSAGE.format(0)),
    (lambda: LFS(1, "f", (PLANE, 5), CASE, 1), EDGE_MESSAGE.format(4)),
    (lambda: LFS(1, "f", (PLANE, 0), CASE, 1, c_def=LFS.CDef.ABSOLUTE), EDGE_MESSAGE.format(4)),
    (lambda: LMB(1, "m", BEAM, CASE, 1, c_def=LMB.CDef.ABSOLUTE, position_x1=0.0), POSITIONS),
    (lambda: LMB(1, "m", BEAM, CASE, 1, c_def=LMB.CDef.ABSOLUTE, position_x2=1), POSITIONS),
    (lambda: LMP(1, "m", EDGE, CASE, 1, c_def=LMP.CDef.ABSOLUTE), POSITIONS),
    (lambda: LMP(1, "m", (PLANE, 5), CASE, 1, c_def=LMP.CDef.ABSOLUTE), EDGE_MESSAGE.format(4)),
    (lambda: LFS(1, "f", EDGE, CASE, 1, c_def=LFS.CDef.ABSOLUTE, position_x1=0), POSITIONS),
    (lambda: LFS(1, "f", EDGE, CASE, 1, c_sys=LFS.CSys.LOCAL), LOCATION),
    (lambda: LFS(1, "f", EDGE, CASE, 1, location=LFS.Location.PROJECTION, c_sys=LFS.CSys.LOCAL),
     LOCATION),
    (lambda: LFS(1, "f", EDGE, CASE, 1, c_sys=LFS.CSys.LOCAL, c_def=LFS.CDef.ABSOLUTE), POSITIONS),
])
def test_refusals_and_their_order(make, message):
    with pytest.raises(ValueError) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("make", [
    lambda: LMP(1, "m", (PLANE, 4), CASE, 1),
    lambda: LMP(1, "m", (PLANE, 1.5), CASE, 1),  # the number is not type-tested
    lambda: LMP(1, "m", EDGE, CASE, 1),
    lambda: LFS(1, "f", (ROUND, 1), CASE, 1),
    lambda: LFS(1, "f", (ROUND, -3), CASE, 1),
    lambda: LMB(1, "m", BEAM, CASE, 1, c_def=LMB.CDef.RELATIVE),
    lambda: LMB(1, "m", BEAM, CASE, 1, c_def=LMP.CDef.ABSOLUTE),  # another class's member
    lambda: LMB(1, "m", BEAM, CASE, 1, c_def=LMB.CDef.ABSOLUTE, position_x1=0, position_x2=0),
    lambda: LFS(1, "f", EDGE, CASE, 1, c_sys=LFS.CSys.LOCAL, location=LFS.Location.LENGTH),
    lambda: LFS(1, "f", EDGE, CASE, 1, c_sys=LFS.CSys.GLOBAL, location=LFS.Location.PROJECTION),
    lambda: LFS(1, "f", EDGE, CASE, 1, location=LFS.Location.PROJECTION),
    lambda: LFS(1, "f", EDGE, CASE, 1, c_sys=LL.CSys.LOCAL),  # another class's member
])
def test_accepted_edge_cases(make):
    make()


@pytest.mark.parametrize("make, message", [
    (lambda: line_load(*LINE_ARGS[:-1]), "__init__() takes exactly 17 positional arguments (16 given)"),
    (lambda: line_load(*LINE_ARGS[:8], None, 0), "must be real number, not NoneType"),
    (lambda: LMB(1, "m", BEAM, CASE, "2"), "must be real number, not str"),
    (lambda: LMB(1, "m", BEAM, CASE), "__init__() takes at least 6 positional arguments (5 given)"),
    (lambda: LFS(1, 2, EDGE, CASE, 1), "Argument 'name' has incorrect type (expected str, got int)"),
    (lambda: LFS(1, "f", EDGE, CASE, 1, distribution=LFS.Distribution.UNIFORM),
     "__init__() got an unexpected keyword argument 'distribution'"),
    (lambda: LMP(1, "m", (PLANE, "1"), CASE, 1), "'<' not supported between instances of 'int' and 'str'"),
])
def test_argument_refusals(make, message):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("obj", [
    LL(1, "l", CASE, BEAM, None, LL.Distribution.UNIFORM, *LINE_ARGS),
    LMB(1, "m", BEAM, None, 1),
    LMP(1, "m", EDGE, CASE, 1, direction="x"),
    LFS(1, "f", object(), CASE, 1),
])
def test_values_that_fail_only_when_serialised(obj):
    with pytest.raises(AttributeError):
        obj._serialize()
