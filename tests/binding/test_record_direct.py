"""The engine reads and stores instance attributes straight from the instance while the class
looks them up generically; every class, instance or keyword that breaks that guard takes the
generic route and sees its own behaviour."""

import gc
import weakref

import pytest

import tarnel._bindtest_kinds as kinds
import tarnel.external.melvar.object as mo

Gauge, Mode = kinds.Gauge, kinds.Gauge.Mode
STATE = ["_object_id", "_name", "_mode", "_function", "_points", "_offset", "_owner", "_line"]


class Owner:
    def __init__(self, object_id):
        self.object_id = object_id


def wire(obj):
    return obj._serialize()[type(obj).__name__]


def test_direct_stores_and_reads_match_the_generic_ones():
    for i in range(3):  # the first call finds the places, the later ones use them
        g = Gauge(i, "g", Mode.CURVE, Owner(i + 10), [i], None, (Owner(1),))
        assert list(vars(g)) == STATE
        assert vars(g)["_points"] == [i] and g._line is Mode.LINE
        assert wire(g) == {"object_id": i, "name": "g", "function": i + 10, "points": [i],
                           "offset": 0.0, "owners": [1]}


def test_overridden_setattr_sees_every_store():
    seen = []

    class Watched(Gauge):
        def __setattr__(self, name, value):
            seen.append(name)
            super().__setattr__(name, value if name != "_name" else "set")

    for _ in range(2):
        assert wire(Watched(1, "w"))["name"] == "set"
    assert seen == STATE * 2


def test_overridden_getattribute_and_getattr_are_called():
    class Renamed(Gauge):
        def __getattribute__(self, name):
            return "renamed" if name == "_name" else super().__getattribute__(name)

    class Fallback(Gauge):
        def __getattr__(self, name):
            return "fallback"

    assert wire(Renamed(1, "r"))["name"] == "renamed"
    f = Fallback(1, "f")
    del f._name
    assert wire(f)["name"] == "fallback"
    g = Gauge(1, "g")
    wire(g)
    del g._name
    with pytest.raises(AttributeError, match="_name"):
        g._serialize()


def test_data_descriptors_of_subclasses_take_the_name():
    class Guarded(Gauge):
        @property
        def _function(self):
            return Owner(77)

        @_function.setter
        def _function(self, value):
            self.stored = value

    g = Guarded(1, "g", function="given")
    assert g.stored == "given" and "_function" not in vars(g)
    assert wire(g)["function"] == 77


def test_a_class_changed_after_use_is_looked_up_again():
    class Later(Gauge):
        pass

    assert wire(Later(1, "a"))["name"] == "a"
    Later._name = property(lambda self: "patched", lambda self, value: None)
    patched = Later(2, "b")
    assert "_name" not in vars(patched) and wire(patched)["name"] == "patched"
    del Later._name
    assert wire(Later(3, "c"))["name"] == "c"


def test_a_materialised_or_replaced_dict_is_used():
    class Early(Gauge):
        def __init__(self, *args):
            vars(self)  # the instance dict exists before any store
            super().__init__(*args)

    early = Early(1, "e")
    assert list(vars(early)) == STATE and wire(early)["name"] == "e"
    g = Gauge(2, "g")
    vars(g)["_name"] = "in dict"
    assert wire(g)["name"] == "in dict"
    g.__dict__ = {"_object_id": 3, "_name": "new", "_function": None, "_points": [],
                  "_offset": None, "_owner": None}
    assert wire(g) == {"object_id": 3, "name": "new", "points": [], "offset": 0.0}


def test_an_instance_that_changes_class_keeps_its_values():
    class A(Gauge):
        pass

    class B(Gauge):
        extra = None

    wire(A(0, "a")), wire(B(0, "b"))
    obj = A(1, "moved")
    obj.__class__ = B
    assert wire(obj)["name"] == "moved" and list(vars(obj)) == STATE


def test_enum_values_of_members_with_a_materialised_dict():
    kind = kinds.Edged.Kind
    vars(kind.RELATIVE)
    plane = type("Plane", (), {"corner_nodes": [1, 2], "object_id": 4})()
    assert kinds.Edged((plane, 1), kind.RELATIVE).to_dict()["c_def"] == 1


@pytest.mark.parametrize("keyword, error", [
    ("mode", None),
    ("".join(["mo", "de"]), None),  # equal to the parameter's name, not the same object
    ("".join(["mo", "dx"]), "__init__() got an unexpected keyword argument 'modx'"),
])
def test_keywords_equal_to_a_name_bind_to_it(keyword, error):
    if error:
        with pytest.raises(TypeError) as info:
            Gauge(1, "k", **{keyword: Mode.LINE})
        assert str(info.value) == error
    else:
        assert Gauge(1, "k", **{keyword: Mode.LINE})._mode is Mode.LINE


def line_of(cls, *args):
    return vars(cls(1, "p", *args))["_line"]


def test_a_path_through_self_follows_later_changes():
    class Kinds:
        LINE = "first"

    class Sub(Gauge):
        Mode = Kinds

    assert [line_of(Sub), line_of(Sub)] == ["first", "first"]
    Kinds.LINE = "changed"  # the class passed through
    assert line_of(Sub) == "changed"
    meta = type("Meta", (type,), {})
    Sub.Mode = meta("Other", (), {"LINE": "other"})  # self's class
    assert line_of(Sub) == "other"
    meta.LINE = property(lambda cls: "meta")  # the metaclass's data descriptor comes first
    assert line_of(Sub) == "meta"
    assert line_of(Gauge) is Mode.LINE  # the base's remembered value is its own


def test_a_path_through_self_follows_a_class_given_another_metaclass():
    plain = type("Plain", (type,), {})
    swapped = type("Swapped", (type,), {"LINE": property(lambda cls: "swapped")})

    class Sub(Gauge):
        Mode = plain("Kinds", (), {"LINE": "first"})

    assert [line_of(Sub), line_of(Sub)] == ["first", "first"]
    Sub.Mode.__class__ = swapped  # the class passed through takes another metaclass
    assert line_of(Sub) == "swapped"


class Own(Gauge):
    Mode = type("M", (), {"LINE": "class"})

    def __init__(self, object_id, *args):
        if object_id != 0:
            self.Mode = type("M", (), {"LINE": "instance"})
        super().__init__(object_id, *args)


@pytest.mark.parametrize("make", [
    lambda: Own,  # an attribute of the instance's own comes first
    lambda: type("Hooked", (Gauge,), {"__getattribute__": lambda self, name: type(
        "M", (), {"LINE": "instance"}) if name == "Mode" else object.__getattribute__(self, name)}),
    lambda: type("Meta", (Gauge,), {"Mode": type("MetaMode", (type,), {
        "__getattribute__": lambda cls, name: "instance" if name == "LINE"
        else type.__getattribute__(cls, name)})("M", (), {})}),
    lambda: type("Described", (Gauge,), {"Mode": property(lambda self: type(
        "M", (), {"LINE": "instance"}))}),
])
def test_a_path_through_self_that_the_classes_alone_do_not_give(make):
    cls = make()
    assert [line_of(cls), line_of(cls)] == ["instance", "instance"]
    if cls is Own:
        assert [vars(Own(0, "c"))["_line"], line_of(Own)] == ["class", "instance"]


@pytest.mark.parametrize("rounds", [1, 3])
def test_wire_dicts_of_every_set_of_written_keys(rounds):
    made = []
    for _ in range(rounds):
        for function in (None, Owner(5)):
            for owner in (None, (Owner(6),)):
                g = Gauge(1, "w", Mode.CURVE if function else None, function, [2], 1.5, owner)
                made.append((g._serialize(), function, owner))
    for got, function, owner in made:  # each wire dict is its own, not the model's
        inner = {"object_id": 1, "name": "w"}
        if function:
            inner["function"] = 5
        inner.update(points=[2], offset=1.5)
        if owner:
            inner["owners"] = [6]
        assert got == {"Gauge": inner} and list(got["Gauge"]) == list(inner)
        assert gc.is_tracked(got["Gauge"])


def test_wire_dicts_of_more_sets_of_keys_than_are_kept_as_models():
    fields = ("name", "part", "description", "author", "date")
    made = []
    for _ in range(2):  # past the kept models, the dicts are built key by key
        for mask in range(2 ** len(fields)):
            given = {f: f"{f}-{mask}" for i, f in enumerate(fields) if mask >> i & 1}
            made.append((mo.ProjectData(**given)._serialize(), given))
    for got, given in made:
        inner = {"object_id": 1, "name": "", **{("name_" if f == "name" else f): v
                                               for f, v in given.items()}}
        assert got == {"ProjectData": inner} and list(got["ProjectData"]) == list(inner)


def test_wire_dicts_take_part_in_cycles():
    g = Gauge(1, "c", points=[])
    inner = g._serialize()["Gauge"]
    probe = type("Probe", (), {})()
    inner["points"] += [inner, probe]
    ref = weakref.ref(probe)
    del inner, probe
    gc.collect()
    assert ref() is None


@pytest.mark.parametrize("make", [
    lambda: mo.Node(1, "n", 1, 0, 0),
    lambda: Gauge(1, "w"),
])
def test_wire_dicts_are_tracked_by_the_collector_as_built_ones_are(make):
    def dicts(d):
        yield d
        for v in d.values():
            if isinstance(v, dict):
                yield from dicts(v)

    for _ in range(3):  # the first dict is built key by key, the later ones are copies
        got = list(dicts(make()._serialize()))
        assert [gc.is_tracked(d) for d in got] == [gc.is_tracked(dict(d.items())) for d in got]


@pytest.mark.parametrize("change, properties", [
    (lambda obj, cls: None, {"x": 1.0, "y": 2.0, "z": 3.0}),
    (lambda obj, cls: setattr(obj, "_serialize_properties", lambda: {"own": 1}), {"own": 1}),
    (lambda obj, cls: setattr(cls, "_serialize_properties", lambda self: {"patched": 2}),
     {"patched": 2}),
    (lambda obj, cls: vars(obj).update(x=-1.0), {"x": -1.0, "y": 2.0, "z": 3.0}),
    (lambda obj, cls: setattr(obj, "__class__", type("Other", (mo.Node,), {})),
     {"x": 1.0, "y": 2.0, "z": 3.0}),
    (lambda obj, cls: setattr(cls, "__name__", "Renamed"), {"x": 1.0, "y": 2.0, "z": 3.0}),
    (lambda obj, cls: setattr(obj, "extra", 0), {"x": 1.0, "y": 2.0, "z": 3.0}),
])
def test_the_wrapped_hook_is_found_again_after_a_change(change, properties):
    class Sub(mo.Node):
        pass

    assert Sub(1, None, 1, 2, 3)._serialize() == {
        "Sub": {"object_id": 1, "name": None, "x": 1.0, "y": 2.0, "z": 3.0}}
    obj = Sub(2, "n", 1, 2, 3)
    change(obj, Sub)
    assert obj._serialize() == {type(obj).__name__: {"object_id": 2, "name": "n", **properties}}


def test_ids_and_member_values_follow_a_class_changed_after_use():
    class Point(mo.Node):
        pass

    section = mo.RectangularCrossSection(1, "r", mo.Material(1, "m"), 0.3, 0.5)
    beam = mo.Beam(5, None, Point(1, None, 0, 0, 0), Point(2, None, 1, 0, 0), section)
    hinge = mo.HingeOnBeam(1, None, beam, mo.HingeOnBeam.Position.END)

    def ids():
        return beam._serialize()["Beam"]["begin_node"], hinge._serialize()["HingeOnBeam"]

    assert ids()[0] == 1
    Point.object_id = property(lambda self: 99)
    assert ids()[0] == 99
    del Point.object_id
    first, wire = ids()
    assert first == 1 and wire["position"] == 1
    position = type(mo.HingeOnBeam.Position.END)
    position.value = property(lambda self: "patched")
    try:
        assert ids()[1]["position"] == "patched"
    finally:
        del position.value
    assert ids()[1]["position"] == 1


class Mixin(mo.MelvarObject):
    """A Python constructor between an engine one and its engine base."""

    def __init__(self, object_id, name):
        if object_id % 2:
            vars(self)  # the instance dict exists from here on
        if object_id % 3 == 2:
            type(self).later = None  # a new class version
        super().__init__(object_id, name)


@pytest.mark.parametrize("ids", [range(6), [1, 0, 2, 3, 0, 4]])
def test_stores_around_a_base_that_changes_the_instance_or_its_class(ids):
    class Sub(mo.Node, Mixin):
        pass

    for i in ids:
        obj = Sub(i, "s", 1, 2, i)
        assert list(vars(obj)) == ["_object_id", "_name", "x", "y", "z"]
        assert obj._serialize() == {"Sub": {"object_id": i, "name": "s", "x": 1.0, "y": 2.0,
                                            "z": float(i)}}


def test_a_patched_engine_base_is_called_as_any_function():
    class Sub(mo.Node):
        pass

    assert list(vars(Sub(1, "n", 0, 0, 0))) == ["_object_id", "_name", "x", "y", "z"]
    seen = []
    engine = mo.MelvarObject.__init__
    mo.MelvarObject.__init__ = lambda self, *args: seen.append(args)
    try:
        obj = Sub(2, "n", 0, 0, 0)
    finally:
        mo.MelvarObject.__init__ = engine
    assert seen == [(2, "n")] and list(vars(obj)) == ["x", "y", "z"]
    assert list(vars(Sub(3, "n", 0, 0, 0))) == ["_object_id", "_name", "x", "y", "z"]


class Growing:
    """An item whose id, once read, adds a next item to the sequence being read."""

    def __init__(self, into, object_id):
        self.into, self.id = into, object_id

    @property
    def object_id(self):
        if isinstance(self.into, list) and len(self.into) < 3:
            self.into.append(Growing(self.into, self.id + 1))
        return self.id


class Items(list):
    pass


@pytest.mark.parametrize("container, ids", [
    (list, [1, 2, 3]),  # read by index
    (Items, [1, 2, 3]),  # read by its iterator
    (tuple, [1]),
])
def test_id_lists_read_items_added_while_they_are_read(container, ids):
    combinations = container([Growing(None, 1)])
    result = mo.ResultClass(1, None, combinations, [])
    for item in combinations:
        item.into = combinations
    assert result._serialize()["ResultClass"]["combinations"] == ids
    assert len(combinations) == len(ids)


def test_many_classes_of_one_base_built_and_written_in_turn():
    classes = [type(f"N{i}", (mo.Node,), {}) for i in range(40)]
    for rounds in range(3):  # forty classes share the base tables, some of them a place
        made = [cls(i, "n", i, rounds, 0) for i, cls in enumerate(classes)]
        assert [list(vars(obj)) for obj in made] == [["_object_id", "_name", "x", "y", "z"]] * 40
        assert [obj._serialize() for obj in made] == [
            {f"N{i}": {"object_id": i, "name": "n", "x": float(i), "y": float(rounds), "z": 0.0}}
            for i in range(40)]
