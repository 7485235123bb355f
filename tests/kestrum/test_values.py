"""The value classes, the instruction list and the reference classes."""

import pytest

import tarnel.external.kestrum as ks

TYPE_MESSAGE = "Argument '{}' has incorrect type (expected {}, got {})"
ZERO = {"x": 0.0, "y": 0.0, "z": 0.0}


def test_point_converts_and_serializes():
    p = ks._Point3D(1, 2, 3)
    assert (p.x, p.y, p.z) == (1.0, 2.0, 3.0) and all(type(v) is float for v in (p.x, p.y, p.z))
    record = p.serialize()
    assert list(record.items()) == [("x", 1.0), ("y", 2.0), ("z", 3.0)]
    assert p.serialize() is not record
    with pytest.raises(TypeError):
        ks._Point3D("1", 2, 3)


@pytest.mark.parametrize("xyz", [(1, 2, 3), [1, 2, 3], (1, 2, 3, 4), range(1, 9)])
def test_point_from_tuple_takes_any_indexable(xyz):
    assert ks._Point3D.from_tuple(xyz).serialize() == {"x": 1.0, "y": 2.0, "z": 3.0}


def test_point_from_tuple_uses_cls_and_needs_three_items():
    class Sub(ks._Point3D):
        pass

    assert type(Sub.from_tuple((1, 2, 3))) is Sub
    with pytest.raises(IndexError):
        ks._Point3D.from_tuple((1, 2))
    assert ks._Point3D.from_tuple.__annotations__ == {
        "xyz": ks.Tuple[float, float, float], "return": "_Point3D"}


def test_circle_arc():
    center, normal = [0, 0, 0], (0, 0, 1, 9)
    arc = ks.CircleArc(center, normal, 1)
    assert arc.center is center and arc.normal_vector is normal and arc.alpha == 1.0
    assert list(arc._serialize().items()) == [
        ("Center", ZERO), ("NormalVector", {"x": 0.0, "y": 0.0, "z": 1.0}), ("Alfa", 1.0)]
    center[0] = 5  # read when serialised
    assert arc._serialize()["Center"]["x"] == 5.0
    with pytest.raises(TypeError):
        ks.CircleArc(center, normal, "a")
    with pytest.raises(IndexError):
        ks.CircleArc((0, 0), normal, 1.0)._serialize()


class Text(str):
    pass


def test_instruction_list_records_the_objects_given():
    il = ks._InstructionList()
    assert il.serialize() == {"Functions": [], "Properties": []}
    params = {"a": 1}
    il.add_function("Add", params)
    il.add_function("Add", None)
    il.add_property(None, object)
    out = il.serialize()
    assert list(out) == ["Functions", "Properties"]
    assert out["Functions"] is il._functions and out["Properties"] is il._properties
    assert il._functions == [("Add", params), ("Add", None)] and il._functions[0][1] is params
    assert type(il._functions[0]) is tuple and il._properties == [(None, object)]
    params["b"] = 2
    il.add_function("Later", {})
    assert out["Functions"][0][1] == {"a": 1, "b": 2} and len(out["Functions"]) == 3


@pytest.mark.parametrize("call, message", [
    (lambda il: il.add_function(1, {}), TYPE_MESSAGE.format("name", "str", "int")),
    (lambda il: il.add_function(Text("a"), {}), TYPE_MESSAGE.format("name", "str", "Text")),
    (lambda il: il.add_function(1, []), TYPE_MESSAGE.format("name", "str", "int")),
    (lambda il: il.add_function("a", []), TYPE_MESSAGE.format("parameters", "dict", "list")),
    (lambda il: il.add_property(b"a", 1), TYPE_MESSAGE.format("name", "str", "bytes")),
])
def test_instruction_list_refusals(call, message):
    il = ks._InstructionList()
    with pytest.raises(TypeError) as info:
        call(il)
    assert str(info.value) == message
    assert il.serialize() == {"Functions": [], "Properties": []}


def test_instruction_list_declarations():
    il = ks._InstructionList
    assert il.__init__.__annotations__ == {"return": None}
    assert il.add_function.__annotations__ == {"name": str, "parameters": dict, "return": None}
    assert il.add_property.__annotations__ == {"name": str, "value": ks.Any, "return": None}
    assert il.serialize.__annotations__ == {"return": dict}


KINDS = [
    ("_ReferencePoint", "POINT", 1, (1, 2, 3), ("x", "y", "z")),
    ("_ReferenceVector", "VECTOR", 2, ((1, 2, 3), [4, 5, 6]), ("point_1", "point_2")),
    ("_ReferenceAxis", "AXIS", 3, ((1, 2, 3), [4, 5, 6]), ("point_1", "point_2")),
    ("_ReferencePlane", "PLANE", 4, ((1, 2, 3), [4, 5, 6], (7, 8, 9)),
     ("point_1", "point_2", "point_3")),
    ("_ReferenceAngle", "ANGLE", 5, (0.5,), ("angle",)),
]


def _record(point=ZERO, vector=(ZERO, ZERO), axis=(ZERO, ZERO), plane=(ZERO, ZERO, ZERO),
            beta=0.0):
    return {"Point": {"P": point}, "Vector": {"P1": vector[0], "P2": vector[1]},
            "Axis": {"P1": axis[0], "P2": axis[1]},
            "Plane": {"P1": plane[0], "P2": plane[1], "P3": plane[2]}, "Beta": {"Beta": beta}}


P123, P456, P789 = ({"x": a, "y": b, "z": c} for a, b, c in
                    ((1.0, 2.0, 3.0), (4.0, 5.0, 6.0), (7.0, 8.0, 9.0)))
EXPECTED = {"_ReferencePoint": _record(point=P123), "_ReferenceVector": _record(vector=(P123, P456)),
            "_ReferenceAxis": _record(axis=(P123, P456)),
            "_ReferencePlane": _record(plane=(P123, P456, P789)), "_ReferenceAngle": _record(beta=0.5)}


@pytest.mark.parametrize("name, member, value, args, attributes", KINDS)
def test_reference_kinds(name, member, value, args, attributes):
    cls = getattr(ks, name)
    assert cls._type is ks.Reference._Type[member] and cls._type.value == value
    assert "_type" in vars(cls) and cls.__doc__ is None
    ref = cls(9, *args)
    assert ref.id == 9 and list(vars(ref)) == ["_id", *attributes]
    stored = [getattr(ref, a) for a in attributes]
    if name in ("_ReferencePoint", "_ReferenceAngle"):
        assert stored == [float(a) for a in args] and all(type(v) is float for v in stored)
    else:
        assert all(s is a for s, a in zip(stored, args))
    record = ref._serialize()
    assert record == EXPECTED[name]
    assert list(record) == ["Point", "Vector", "Axis", "Plane", "Beta"]


@pytest.mark.parametrize("name, member, value, args, attributes", KINDS)
def test_reference_passes_itself_under_its_kind(monkeypatch, name, member, value, args,
                                                attributes):
    ref = getattr(ks, name)(1, *args)

    class Data:
        def __init__(self, **given):
            self.given = given

        def serialize(self):
            return self.given

    # looked up in the module namespace when it runs
    monkeypatch.setattr(ks, "_ReferenceData", Data)
    assert ref._serialize() == {member.lower(): ref}


def test_reference_declarations():
    assert ks.Reference._type.fget.__isabstractmethod__
    assert ks.Reference._type.fget.__annotations__ == {"return": "_Type"}
    assert ks.Reference._serialize.__annotations__ == {"return": dict}
    assert ks.Reference.__abstractmethods__ == frozenset({"_type", "_serialize"})
    with pytest.raises(NotImplementedError) as info:
        ks.Reference._serialize(ks._ReferenceAngle(1, 0))
    assert info.value.args == ()
    with pytest.raises(NotImplementedError):
        ks.Reference._type.fget(None)
    assert ks._ReferencePoint.__init__.__annotations__ == {
        "id_": int, "x": float, "y": float, "z": float}
    assert ks._ReferencePlane.__init__.__annotations__ == {
        "id_": int, **{f"point_{i}": ks.Tuple[float, float, float] for i in (1, 2, 3)}}
    with pytest.raises(TypeError):
        ks._ReferenceAngle(1, "a")


def test_reference_data_fills_missing_kinds_with_new_zero_references():
    a, b = ks._ReferenceData(), ks._ReferenceData(None, 0, "", [], None)
    assert a.serialize() == _record() == b.serialize()
    kinds = ["point", "vector", "axis", "plane", "angle"]
    assert list(vars(a)) == kinds
    for kind, (cls, *_) in zip(kinds, KINDS):
        zero = getattr(a, kind)
        assert type(zero) is getattr(ks, cls) and zero.id == 0 and zero is not getattr(b, kind)
    assert (a.point.x, a.angle.angle) == (0.0, 0.0)
    assert a.vector.point_1 == (0.0, 0.0, 0.0)
    assert ks._ReferenceData.__init__.__defaults__ == (None,) * 5
    p = ks._ReferencePoint(1, 1, 2, 3)
    assert ks._ReferenceData(p).point is p


def test_reference_data_looks_classes_up_when_it_runs(monkeypatch):
    calls = []

    class Zero:
        def __init__(self, *args):
            calls.append(args)

    monkeypatch.setattr(ks, "_ReferenceAngle", Zero)
    ks._ReferenceData()
    assert calls == [(0, 0.0)]
    monkeypatch.undo()

    class Point(ks._Point3D):
        def serialize(self):
            return "p"

    monkeypatch.setattr(ks, "_Point3D", Point)
    assert ks._ReferenceAngle(1, 0.5)._serialize()["Plane"] == {"P1": "p", "P2": "p", "P3": "p"}


def test_point_records_follow_a_changed_point_class(monkeypatch):
    arc = ks.CircleArc((1, 2, 3), (0, 0, 1), 0)
    assert arc._serialize()["Center"] == {"x": 1.0, "y": 2.0, "z": 3.0}
    monkeypatch.setattr(ks._Point3D, "serialize", lambda self: ("p", self.x))
    assert arc._serialize()["Center"] == ("p", 1.0)
    assert ks._ReferencePoint(1, 4, 5, 6)._serialize()["Point"] == {"P": ("p", 4.0)}
    monkeypatch.undo()
    monkeypatch.setattr(ks._Point3D, "from_tuple", classmethod(lambda cls, xyz: cls(9, 9, 9)))
    assert arc._serialize()["Center"] == {"x": 9.0, "y": 9.0, "z": 9.0}
    monkeypatch.undo()
    with pytest.raises(TypeError):
        ks.CircleArc(("a", 0, 0), (0, 0, 1), 0)._serialize()
    with pytest.raises(IndexError):
        ks.CircleArc(("a", 0), (0, 0, 1), 0)._serialize()  # the items are taken first
