"""Free line, point and surface loads on the abstract free load: declarations, member defaults
made once, checks, stored state and the exact wire forms."""

import typing
from typing import Tuple

import pytest

import tarnel.external.melvar.object as mo

FL, FLL, FPL = mo.FreeLoad, mo.FreeLineLoad, mo.FreePointLoad
GROUP = mo.LoadGroup(1, "g", mo.LoadGroup.LoadOption.PERMANENT)
CASE = mo.PermanentLoadCase(4, "c", "d", GROUP, mo.LoadCase.PermanentLoadType.STANDARD)
XY = Tuple[float, float]
BASE = {"object_id": "int", "name": "unicode", "load_case": mo.LoadCase}


def create_doc(*methods):
    return ("\n        Do not use this __init__ directly, but create the object by "
            + ",\n        ".join(methods) + "\n        ")


def meth(name):
    return f":meth:`~.melvar.Model.{name}`"


# class, annotations, __defaults__, docstring
SIGNATURES = [
    (FL, {**BASE, "direction": FL.Direction, "select": FL.Select, "validity": FL.Validity,
          "load_type": FL.Type, "c_sys": FL.CSys}, (None,) * 3,
     create_doc(meth("create_free_point_load"),
                f"{meth('create_free_line_load')} or {meth('create_free_surface_load')}")),
    (FLL, {**BASE, "point_1": XY, "point_2": XY, "direction": FL.Direction,
           "magnitude_1": "float", "magnitude_2": "float", "distribution": FLL.Distribution,
           "validity": FL.Validity, "load_type": FL.Type, "select": FL.Select,
           "system": FL.CSys, "location": FL.Location},
     (FLL.Distribution.TRAPEZOIDAL, FL.Validity.ALL, FL.Type.FORCE, FL.Select.AUTO,
      FL.CSys.GLOBAL, FL.Location.LENGTH), create_doc(meth("create_free_line_load"))),
    (FPL, {**BASE, "direction": FL.Direction, "magnitude": "float", "position": XY,
           "load_type": FL.Type, "validity": FL.Validity, "select": FL.Select,
           "system": FL.CSys},
     (FL.Type.FORCE, FL.Validity.ALL, FL.Select.AUTO, FL.CSys.GLOBAL),
     create_doc(meth("create_free_point_load"))),
]


@pytest.mark.parametrize("cls, annotations, defaults, doc", SIGNATURES,
                         ids=[row[0].__name__ for row in SIGNATURES])
def test_constructor_declarations(cls, annotations, defaults, doc):
    init = vars(cls)["__init__"]
    assert init.__annotations__ == annotations
    assert list(init.__annotations__) == list(annotations)
    assert (init.__defaults__, init.__kwdefaults__, init.__doc__) == (defaults, None, doc)
    assert all(a is b for a, b in zip(init.__defaults__, defaults))


def test_abstract_free_load():
    assert FL.__doc__ == " Abstract base class of all free loads. "
    assert FL.__abstractmethods__ == {"__init__", "_serialize_properties"}
    assert FLL.__abstractmethods__ == FPL.__abstractmethods__ == frozenset()
    assert FLL.__doc__ is FPL.__doc__ is None
    with pytest.raises(TypeError, match="abstract"):
        FL(1, "f", CASE, FL.Direction.X, FL.Select.AUTO)
    assert FL.load_case.fget.__annotations__ == {"return": mo.LoadCase}
    assert [k for k in vars(FL) if not k.startswith(("__", "_abc")) or k == "__init__"] == [
        "Direction", "Select", "Type", "Validity", "CSys", "Location", "__init__", "load_case"]
    assert [k for k in vars(FLL) if not k.startswith(("__", "_abc")) or k == "__init__"] == [
        "Distribution", "__init__", "_serialize_properties"]
    assert [k for k in vars(FPL) if not k.startswith(("__", "_abc")) or k == "__init__"] == [
        "__init__", "_serialize_properties"]


@pytest.mark.parametrize("enum, members", [
    (FL.Direction, [("X", 0), ("Y", 1), ("Z", 2)]),
    (FL.Select, [("AUTO", 0), ("SELECT", 1)]),
    (FL.Type, [("FORCE", 0)]),
    (FL.Validity, [("ALL", 0), ("NEG_Z", 1), ("POS_Z", 2), ("FROM_TO", 3), ("ZERO_Z", 4),
                   ("NEG_Z_INCL_ZERO", 5), ("POS_Z_INCL_ZERO", 6)]),
    (FL.CSys, [("GLOBAL", 0), ("MEMBER_LCS", 1), ("LOAD_LCS", 2)]),
    (FL.Location, [("LENGTH", 0), ("PROJECTION", 1)]),
    (FLL.Distribution, [("UNIFORM", 0), ("TRAPEZOIDAL", 1)]),
], ids=lambda row: getattr(row, "__qualname__", ""))
def test_enumerations(enum, members):
    assert [(m.name, m.value) for m in enum] == members
    assert enum.__doc__ is None and enum.__name__ not in vars(mo)


def test_inherited_and_look_alike_enumerations():
    assert FLL.Validity is FPL.Validity is FL.Validity and FPL.CSys is FL.CSys
    assert FL.CSys is not mo.PointSupport.CSys and FL.Type is not mo.AveragingStrip.Type
    assert FL.Direction is not mo.AveragingStrip.Direction is not mo.LoadCase.Direction


def line(*args, **kwargs):
    return FLL(1, "l", CASE, (0, 0), (1, 0), FL.Direction.Z, *args, **kwargs)


def point(*args, **kwargs):
    return FPL(1, "p", CASE, FL.Direction.Y, *args, **kwargs)


LINE_KEYS = ["point_1", "point_2", "load_case", "direction", "distribution", "magnitude_1",
             "magnitude_2", "select", "location"]
# object, inner mapping of the wire form without "object_id" and "name"
WIRES = [
    (line(5, -1), {"point_1": (0, 0), "point_2": (1, 0), "load_case": 4, "direction": 2,
                   "distribution": 1, "magnitude_1": 5.0, "magnitude_2": -1.0, "select": 0,
                   "location": 0, "load_type": 0, "validity": 0, "c_sys": 0}),
    (line(1, 2, FLL.Distribution.UNIFORM, None, None, FL.Select.SELECT, None,
          FL.Location.PROJECTION),
     {"point_1": (0, 0), "point_2": (1, 0), "load_case": 4, "direction": 2, "distribution": 0,
      "magnitude_1": 1.0, "magnitude_2": 2.0, "select": 1, "location": 1}),
    (line(1, 2, validity=FL.Validity.POS_Z_INCL_ZERO, system=FL.CSys.LOAD_LCS),
     {"point_1": (0, 0), "point_2": (1, 0), "load_case": 4, "direction": 2, "distribution": 1,
      "magnitude_1": 1.0, "magnitude_2": 2.0, "select": 0, "location": 0, "load_type": 0,
      "validity": 6, "c_sys": 2}),
    (point(3, (1, 2)), {"load_case": 4, "direction": 1, "select": 0, "magnitude": 3.0,
                        "position": (1, 2), "load_type": 0, "validity": 0, "c_sys": 0}),
    (point(3, [1, 2], None, FL.Validity.NEG_Z, FL.Select.SELECT, None),
     {"load_case": 4, "direction": 1, "select": 1, "magnitude": 3.0, "position": [1, 2],
      "validity": 1}),
]


@pytest.mark.parametrize("obj, wire", WIRES, ids=[type(row[0]).__name__ for row in WIRES])
def test_exact_wire_forms(obj, wire):
    inner = obj._serialize()[type(obj).__name__]
    assert list(inner.items()) == [("object_id", 1), ("name", obj.name), *wire.items()]


def test_stored_state():
    base = ["_object_id", "_name", "_load_case", "direction", "_validity", "_load_type",
            "_select", "_c_sys"]
    load = line(5, 6)
    assert list(vars(load)) == base + ["point_1", "point_2", "magnitude_1", "magnitude_2",
                                       "_distribution", "_location"]
    assert load._distribution is FLL.Distribution.TRAPEZOIDAL and load.load_case is CASE
    assert type(load.magnitude_1) is float and load.direction is FL.Direction.Z
    assert list(vars(point(1, (0, 0)))) == base + ["magnitude", "position"]
    load.direction = FL.Direction.X  # public attributes are written as they stand
    assert load._serialize_properties()["direction"] == 0


@pytest.mark.parametrize("make, message", [
    (lambda: line(None, 1), "must be real number, not NoneType"),
    (lambda: point("3", (0, 0)), "must be real number, not str"),
    (lambda: line(1), "__init__() takes at least 9 positional arguments (8 given)"),
    (lambda: point(1, (0, 0), None, None, None, None, None),
     "__init__() takes at most 11 positional arguments (12 given)"),
    (lambda: FPL(1, 2, CASE, FL.Direction.X, 1, (0, 0)),
     "Argument 'name' has incorrect type (expected str, got int)"),
])
def test_argument_refusals(make, message):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("obj", [
    line(1, 2, None), line(1, 2, select=None), point(1, (0, 0), select="auto"),
    FPL(1, "p", None, FL.Direction.X, 1, (0, 0)),
])
def test_values_that_fail_only_when_serialised(obj):
    with pytest.raises(AttributeError):
        obj._serialize()


# Free surface loads --------------------------------------------------------------------------

FSL = mo.FreeSurfaceLoad
Dist = FSL.Distribution
MAT = mo.Material(9, "C30/37")
NODES = [mo.Node(i, f"n{i}", i, 0, 0) for i in range(1, 4)]
P3, P5 = (mo.Plane(n, f"p{n}", 0.2, MAT, corner_nodes=NODES) for n in (3, 5))
TRIANGLE = [(0, 0), (5, 0), (5, 4)]


def surface(q1=-500, *args, points=TRIANGLE, **kwargs):
    return FSL(7, "s", CASE, FL.Direction.Z, q1, *args, points=points, **kwargs)


def test_surface_declarations():
    init = vars(FSL)["__init__"]
    assert init.__annotations__ == {
        **BASE, "direction": FL.Direction, "q1": "float", "q2": "float", "q3": "float",
        "points": typing.List[XY], "distribution": Dist, "load_type": FL.Type,
        "validity": FL.Validity, "system": FL.CSys, "location": FL.Location,
        "selection": typing.List[mo.Plane]}
    assert list(init.__annotations__)[4:6] == ["q1", "q2"]
    assert (init.__defaults__, init.__kwdefaults__) == ((None,) * 9, None)
    assert init.__doc__ == create_doc(meth("create_free_surface_load"))
    assert FSL.__doc__ is None and FSL.__abstractmethods__ == frozenset()
    assert [k for k in vars(FSL) if not k.startswith(("__", "_abc")) or k == "__init__"] == [
        "Distribution", "__init__", "q2", "q3", "points", "distribution", "selection",
        "_serialize_properties"]
    returns = {name: getattr(FSL, name).fget.__annotations__["return"]
               for name in ("q2", "q3", "points", "distribution", "selection")}
    assert returns == {"q2": typing.Optional[float], "q3": typing.Optional[float],
                       "points": typing.Optional[typing.List[XY]],
                       "distribution": "FreeSurfaceLoad.Distribution",
                       "selection": typing.Optional[typing.List[mo.Plane]]}
    assert [(m.name, m.value) for m in Dist] == [("UNIFORM", 0), ("DIR_X", 1), ("DIR_Y", 2),
                                                ("POINTS", 3)]
    assert Dist.__doc__ is None and FSL.Validity is FL.Validity
    assert Dist is not FLL.Distribution and Dist.UNIFORM != FLL.Distribution.UNIFORM
    assert FL.Type.FORCE != mo.PointLoad.Type.FORCE and FL.Type is not mo.PointLoad.Type


@pytest.mark.parametrize("make, message", [
    (lambda: surface(points=None, distribution=Dist.UNIFORM), "Polygon must have at least 3 points"),
    (lambda: surface(points=[], distribution=Dist.UNIFORM), "Polygon must have at least 3 points"),
    (lambda: surface(1, 2, 3, points=TRIANGLE[:2]), "Polygon must have at least 3 points"),
    (lambda: FSL(7, "s", CASE, FL.Direction.Z, 1), "Polygon must have at least 3 points"),
    (lambda: surface(), "q2 should be defined with distribution = None."),
    (lambda: surface(q3=1), "q2 should be defined with distribution = None."),
    (lambda: surface(distribution=Dist.DIR_Y), "q2 should be defined with distribution = Distribution.DIR_Y."),
    (lambda: surface(distribution=Dist.DIR_X, q3=3), "q2 should be defined with distribution = Distribution.DIR_X."),
    (lambda: surface(distribution=Dist.POINTS), "q2 should be defined with distribution = Distribution.POINTS."),
    (lambda: surface(1, 2, distribution=Dist.POINTS), "q3 should be defined with distribution = Distribution.POINTS."),
    (lambda: surface(1, 2), "q3 should be defined with distribution = None."),
])
def test_surface_refusals(make, message):
    with pytest.raises(ValueError) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("make", [
    lambda: surface(distribution=Dist.UNIFORM),
    lambda: surface(1, 2, distribution=Dist.DIR_X),
    lambda: surface(1, 2, 3, distribution=Dist.UNIFORM),
    lambda: surface(1, 0, 0, distribution=Dist.POINTS),
    lambda: surface(1, 2, 3),
    lambda: surface(distribution=FLL.Distribution.TRAPEZOIDAL),  # another class's member
    lambda: surface(points=[(0, 0)] * 4, distribution=Dist.UNIFORM),
])
def test_surface_accepted(make):
    assert isinstance(make(), FSL)


@pytest.mark.parametrize("make, message", [
    (lambda: surface("1", distribution=Dist.UNIFORM), "must be real number, not str"),
    (lambda: surface(None, distribution=Dist.UNIFORM), "must be real number, not NoneType"),
    (lambda: surface(select=FL.Select.AUTO), "__init__() got an unexpected keyword argument 'select'"),
    (lambda: FSL(7, 5, CASE, FL.Direction.Z, 1, points=TRIANGLE, distribution=Dist.UNIFORM),
     "Argument 'name' has incorrect type (expected str, got int)"),
])
def test_surface_argument_refusals(make, message):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value) == message


SURFACE_WIRES = [
    (surface(distribution=Dist.UNIFORM),
     {"load_case": 4, "direction": 2, "q1": -500.0, "points": TRIANGLE, "distribution": 0}),
    (surface(1, 3, 4),
     {"load_case": 4, "direction": 2, "q1": 1.0, "points": TRIANGLE, "q2": 3, "q3": 4}),
    (surface(10, 0, distribution=Dist.DIR_X, selection=[P3, P5]),
     {"load_case": 4, "direction": 2, "q1": 10.0, "points": TRIANGLE, "q2": 0, "distribution": 1,
      "selection": [3, 5]}),
    (FSL(7, "s", CASE, FL.Direction.Z, 1, 2, 3, TRIANGLE, Dist.POINTS, FL.Type.FORCE,
         FL.Validity.ALL, FL.CSys.GLOBAL, FL.Location.LENGTH, []),
     {"load_case": 4, "direction": 2, "q1": 1.0, "points": TRIANGLE, "q2": 2, "q3": 3,
      "load_type": 0, "distribution": 3, "validity": 0, "c_sys": 0, "location": 0}),
    (FSL(7, "s", CASE, FL.Direction.Z, 1, 2.5, None, TRIANGLE, Dist.DIR_Y, None,
         FL.Validity.FROM_TO, FL.CSys.MEMBER_LCS, FL.Location.PROJECTION, [P5]),
     {"load_case": 4, "direction": 2, "q1": 1.0, "points": TRIANGLE, "q2": 2.5,
      "distribution": 2, "validity": 3, "selection": [5], "c_sys": 1, "location": 1}),
]


@pytest.mark.parametrize("obj, wire", SURFACE_WIRES)
def test_surface_exact_wire_forms(obj, wire):
    inner = obj._serialize()["FreeSurfaceLoad"]
    assert list(inner.items()) == [("object_id", 7), ("name", "s"), *wire.items()]
    assert "select" not in inner


@pytest.mark.parametrize("selection, select", [
    (None, FL.Select.AUTO), ([], FL.Select.AUTO), ((), FL.Select.AUTO), ([P3], FL.Select.SELECT),
])
def test_surface_select_mode_and_stored_state(selection, select):
    load = surface(distribution=Dist.UNIFORM, selection=selection)
    assert list(vars(load)) == [
        "_object_id", "_name", "_load_case", "direction", "_validity", "_load_type", "_select",
        "_c_sys", "q1", "_q2", "_q3", "_points", "_distribution", "_location", "_selection"]
    assert load._select is select and load._selection is selection
    assert load.selection == list(selection or []) and load.selection is not load.selection


def test_surface_properties():
    load = surface(1, 5, points=tuple(TRIANGLE) + ((0, 4),), q3=2)
    assert (load.q2, load.q3, type(load.q1)) == (5, 2, float) and type(load.q2) is int
    assert load.distribution is Dist.POINTS and load._distribution is None
    points = load.points
    assert points == TRIANGLE + [(0, 4)] and type(points) is list
    points.clear()
    assert len(load.points) == 4 and load.selection == []
    assert surface(distribution=Dist.DIR_Y, q2=1).distribution is Dist.DIR_Y
    load._points = None
    assert load.points == []


def test_surface_distribution_found_when_the_getter_runs(monkeypatch):
    load = surface(1, 2, 3)

    class Other:
        class Distribution:
            POINTS = "other"

    monkeypatch.setattr(mo, "FreeSurfaceLoad", Other)
    assert load.distribution == "other"


@pytest.mark.parametrize("obj", [
    surface(distribution=Dist.UNIFORM, selection=[object()]),
    surface(distribution="uniform"),
    surface(distribution=Dist.UNIFORM, points=TRIANGLE, load_type="force"),
])
def test_surface_values_that_fail_only_when_serialised(obj):
    with pytest.raises(AttributeError):
        obj._serialize()
