"""Surface loads on planes and thermal loads on beams and planes: declarations, the thermal
check, stored state and the exact wire forms."""

import pytest

import tarnel.external.melvar.object as mo

SL, TL, TSL = mo.SurfaceLoad, mo.ThermalLoad, mo.ThermalSurfaceLoad
GROUP = mo.LoadGroup(1, "g", mo.LoadGroup.LoadOption.PERMANENT)
CASE = mo.PermanentLoadCase(1, "c", "d", GROUP, mo.LoadCase.PermanentLoadType.STANDARD)
MAT = mo.Material(9, "C30/37")
N = [mo.Node(i, f"n{i}", i, 0, 0) for i in range(3, 6)]
BEAM = mo.Beam(4, "b", N[0], N[1], mo.CircularCrossSection(8, "c", MAT, 1))
PLANE = mo.Plane(2, "p", 0.2, MAT, corner_nodes=N)
BASE = {"object_id": "int", "name": "unicode", "load_case": mo.LoadCase}


def create_doc(method):
    return (f"\n        Do not use this __init__ directly, but create the object by "
            f":meth:`~.melvar.Model.{method}`\n        ")


# class, annotations, __defaults__, docstring
SIGNATURES = [
    (SL, {**BASE, "plane": mo.Plane, "direction": SL.Direction, "load_type": SL.Type,
          "load_value": "float", "c_sys": SL.CSys, "location": SL.Location}, None,
     create_doc("create_surface_load")),
    (TL, {**BASE, "beam": mo.Beam, "distribution": TL.Distribution, "delta": "float",
          "left_delta": "float", "right_delta": "float", "top_delta": "float",
          "bottom_delta": "float", "position_start": "float", "position_end": "float",
          "c_def": TL.CDef, "origin": TL.Origin}, None, create_doc("create_thermal_load")),
    (TSL, {**BASE, "plane": mo.Plane, "delta": "float", "top_delta": "float",
           "bottom_delta": "float"}, (None,) * 3, create_doc("create_thermal_surface_load")),
]


@pytest.mark.parametrize("cls, annotations, defaults, doc", SIGNATURES,
                         ids=[row[0].__name__ for row in SIGNATURES])
def test_constructor_declarations(cls, annotations, defaults, doc):
    init = vars(cls)["__init__"]
    assert init.__annotations__ == annotations
    assert list(init.__annotations__) == list(annotations)
    assert (init.__defaults__, init.__kwdefaults__, init.__doc__) == (defaults, None, doc)
    assert cls.__doc__ is None and cls.__abstractmethods__ == frozenset()


@pytest.mark.parametrize("cls, names", [
    (SL, ["Direction", "Type", "CSys", "Location", "__init__", "plane", "load_case",
          "_serialize_properties"]),
    (TL, ["Distribution", "CDef", "Origin", "__init__", "beam", "load_case",
          "_serialize_properties"]),
    (TSL, ["Distribution", "__init__", "_serialize_properties"]),
])
def test_class_namespaces(cls, names):
    assert [k for k in vars(cls) if not k.startswith(("__", "_abc")) or k == "__init__"] == names
    for prop in names[names.index("__init__") + 1:-1]:
        expected = {"plane": mo.Plane, "beam": mo.Beam, "load_case": mo.LoadCase}[prop]
        assert getattr(cls, prop).fget.__annotations__ == {"return": expected}


ENUMS = [
    (SL.Direction, [("X", 0), ("Y", 1), ("Z", 2)], None),
    (SL.Type, [("FORCE", 0), ("SELF_WEIGHT", 1)], None),
    (SL.CSys, [("GLOBAL", 0), ("LOCAL", 1)], None),
    (SL.Location, [("LENGTH", 0), ("PROJECTION", 1)], None),
    (TL.Distribution, [("CONSTANT", 0), ("LINEAR", 1)], None),
    (TL.CDef, [("ABSOLUTE", 0), ("RELATIVE", 1)], mo.SectionOnBeam.CDef.__doc__),
    (TL.Origin, [("FROM_START", 0), ("FROM_END", 1)], mo.SectionOnBeam.Origin.__doc__),
    (TSL.Distribution, [("CONSTANT", 0), ("LINEAR", 1)], None),
]


@pytest.mark.parametrize("enum, members, doc", ENUMS, ids=[row[0].__qualname__ for row in ENUMS])
def test_enumerations(enum, members, doc):
    assert [(m.name, m.value) for m in enum] == members
    assert enum.__doc__ == doc and enum.__name__ not in vars(mo)


def test_like_named_enumerations_are_distinct():
    assert TL.Distribution is not TSL.Distribution
    assert TL.Distribution.CONSTANT != TSL.Distribution.CONSTANT
    assert TL.CDef is not mo.SectionOnBeam.CDef and TL.CDef.ABSOLUTE != mo.SectionOnBeam.CDef.ABSOLUTE
    assert TL.CDef.__doc__.startswith("\n        - **ABSOLUTE** - absolute, where")
    assert len(SL.CSys) == 2 and len(mo.FreeLoad.CSys) == 3 and SL.Location is not mo.FreeLoad.Location
    assert SL.Type.SELF_WEIGHT.value == 1 and SL.Type is not mo.LineLoad.Type


def thermal(*args):
    return TL(5, "t", CASE, BEAM, TL.Distribution.LINEAR, *args)


THERMAL_ARGS = (0, 1, -1, 10, -5, 0, 1, TL.CDef.RELATIVE, TL.Origin.FROM_END)
# object, inner mapping of the wire form without "object_id" and "name"
WIRES = [
    (SL(5, "s", CASE, PLANE, SL.Direction.X, SL.Type.FORCE, 5, SL.CSys.GLOBAL,
        SL.Location.LENGTH),
     {"plane": 2, "load_case": 1, "direction": 0, "load_type": 0, "load_value": 5.0, "c_sys": 0,
      "location": 0}),
    (SL(5, "s", CASE, PLANE, SL.Direction.Z, SL.Type.SELF_WEIGHT, -1.5, SL.CSys.LOCAL,
        SL.Location.PROJECTION),
     {"plane": 2, "load_case": 1, "direction": 2, "load_type": 1, "load_value": -1.5, "c_sys": 1,
      "location": 1}),
    (thermal(*THERMAL_ARGS),
     {"beam": 4, "load_case": 1, "distribution": 1, "delta": 0.0, "left_delta": 1.0,
      "right_delta": -1.0, "top_delta": 10.0, "bottom_delta": -5.0, "c_def": 1,
      "position_start": 0.0, "position_end": 1.0, "origin": 1}),
    (TSL(5, "t", CASE, PLANE, None, 10, -5),
     {"plane": 2, "load_case": 1, "delta": None, "top_delta": 10, "bottom_delta": -5}),
    (TSL(5, "t", CASE, PLANE, 20),
     {"plane": 2, "load_case": 1, "delta": 20, "top_delta": None, "bottom_delta": None}),
    (TSL(5, "t", CASE, PLANE, 0), {"plane": 2, "load_case": 1, "delta": 0, "top_delta": None,
                                   "bottom_delta": None}),
    (TSL(5, "t", CASE, PLANE, 1.5, 2, 3),
     {"plane": 2, "load_case": 1, "delta": 1.5, "top_delta": 2, "bottom_delta": 3}),
]


@pytest.mark.parametrize("obj, wire", WIRES, ids=[type(row[0]).__name__ for row in WIRES])
def test_exact_wire_forms(obj, wire):
    inner = obj._serialize()[type(obj).__name__]
    assert list(inner.items()) == [("object_id", 5), ("name", obj.name), *wire.items()]


@pytest.mark.parametrize("obj, names", [
    (SL(5, "s", CASE, PLANE, SL.Direction.X, SL.Type.FORCE, 5, SL.CSys.GLOBAL, SL.Location.LENGTH),
     ["_load_case", "_plane", "direction", "load_type", "load_value", "c_sys", "location"]),
    (thermal(*THERMAL_ARGS),
     ["_load_case", "_beam", "distribution", "delta", "left_delta", "right_delta", "top_delta",
      "bottom_delta", "c_def", "position_start", "position_end", "origin"]),
    (TSL(5, "t", CASE, PLANE, 1),
     ["_load_case", "_plane", "delta", "top_delta", "bottom_delta", "_distribution"]),
])
def test_store_order(obj, names):
    assert list(vars(obj)) == ["_object_id", "_name", *names]


@pytest.mark.parametrize("args, distribution", [
    ((20,), TSL.Distribution.CONSTANT), ((0,), TSL.Distribution.CONSTANT),
    ((1, 2), TSL.Distribution.CONSTANT), ((None, 1, 2), TSL.Distribution.LINEAR),
    ((1, 2, 3), TSL.Distribution.CONSTANT),
])
def test_thermal_surface_classification(args, distribution):
    load = TSL(5, "t", CASE, PLANE, *args)
    assert load._distribution is distribution and "distribution" not in load._serialize_properties()
    assert load.delta is args[0] and not hasattr(load, "plane")


@pytest.mark.parametrize("args", [(), (None, 1), (None, None, 1), (None, None, None)])
def test_thermal_surface_refusals(args):
    with pytest.raises(ValueError) as info:
        TSL(5, "t", CASE, PLANE, *args)
    assert str(info.value) == "top_delta and bottom_delta must be defined if delta = None"


def test_stored_values():
    load = thermal(*THERMAL_ARGS)
    assert load.beam is BEAM and load.load_case is CASE
    assert all(type(getattr(load, k)) is float for k in (
        "delta", "left_delta", "right_delta", "top_delta", "bottom_delta", "position_start",
        "position_end"))
    surface = SL(5, "s", CASE, PLANE, SL.Direction.X, SL.Type.FORCE, 5, SL.CSys.GLOBAL,
                 SL.Location.LENGTH)
    assert surface.plane is PLANE and surface.load_case is CASE
    surface.load_value = 7  # public attributes are written as they stand
    assert surface._serialize_properties()["load_value"] == 7


@pytest.mark.parametrize("make, message", [
    (lambda: SL(5, "s", CASE, PLANE, SL.Direction.X, SL.Type.FORCE, 5, SL.CSys.GLOBAL),
     "__init__() takes exactly 10 positional arguments (9 given)"),
    (lambda: thermal(*THERMAL_ARGS[:-1]), "__init__() takes exactly 15 positional arguments (14 given)"),
    (lambda: thermal(None, *THERMAL_ARGS[1:]), "must be real number, not NoneType"),
    (lambda: SL(5, "s", CASE, PLANE, SL.Direction.X, SL.Type.FORCE, "5", SL.CSys.GLOBAL,
                SL.Location.LENGTH), "must be real number, not str"),
    (lambda: TSL(5, 5, CASE, PLANE, 1), "Argument 'name' has incorrect type (expected str, got int)"),
])
def test_argument_refusals(make, message):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("obj", [
    SL(5, "s", CASE, PLANE, None, SL.Type.FORCE, 5, SL.CSys.GLOBAL, SL.Location.LENGTH),
    TL(5, "t", CASE, BEAM, None, *THERMAL_ARGS),
    TSL(5, "t", None, PLANE, 1),
])
def test_values_that_fail_only_when_serialised(obj):
    with pytest.raises(AttributeError):
        obj._serialize()
