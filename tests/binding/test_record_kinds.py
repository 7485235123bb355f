"""The engine's object-model kinds, each on a synthetic table: operands found when the body runs,
a check plugged in from the module, list and fallback properties, ids on the wire, generated enum
docs."""

import itertools

import pytest

import tarnel._bindtest_kinds as kinds

Gauge = kinds.Gauge
Mode = Gauge.Mode


class Owner:
    def __init__(self, object_id):
        self.object_id = object_id


def test_declarations():
    init = Gauge.__init__
    assert init.__annotations__ == {"object_id": "int", "name": "unicode", "mode": Mode}
    assert init.__defaults__ == (None,) * 5 and init.__kwdefaults__ is None
    assert Gauge.points.fget.__annotations__ == {"return": kinds.List[int]}
    assert Gauge.offset.fget.__annotations__ == {"return": "float"}
    assert list(vars(Gauge)) [:5] == ["__module__", "Mode", "__init__", "points", "offset"]


def test_member_from_module_namespace_refuses_combination():
    with pytest.raises(ValueError) as info:
        Gauge(1, "g", Mode.CURVE)
    assert str(info.value) == "function must be set with mode = Mode.CURVE"
    # Nothing is stored: the check runs before the base constructor.
    assert Gauge(1, "g", Mode.CURVE, Owner(4))._serialize()["Gauge"]["function"] == 4
    Gauge(1, "g", Mode.LINE)  # the other member passes
    Gauge(1, "g", 1)  # compared with ==: the int is not the member

    class Equal:  # its own == runs, and says it is the member
        def __eq__(self, other):
            return True

        __hash__ = None

    with pytest.raises(ValueError, match="function must be set"):
        Gauge(1, "g", Equal())


def test_member_path_is_looked_up_when_the_body_runs(monkeypatch):
    Gauge(1, "g", Mode.LINE)  # resolved once with the original root

    class Other:
        class Mode:
            CURVE = "curve"

    monkeypatch.setattr(kinds, "Gauge", Other)
    with pytest.raises(ValueError, match="mode = curve"):
        Gauge(1, "g", "curve")
    with pytest.raises(ValueError, match="mode = curve"):
        Gauge(1, "g", "".join(["cur", "ve"]))  # equal, not the same object
    Gauge(1, "g", Mode.CURVE, None)  # the original member no longer matches
    monkeypatch.undo()
    with pytest.raises(ValueError):
        Gauge(1, "g", Mode.CURVE)
    monkeypatch.delattr(kinds, "Gauge")
    with pytest.raises(NameError, match="name 'Gauge' is not defined"):
        Gauge(1, "g")
    monkeypatch.undo()
    Gauge(1, "g", Mode.LINE)

    # The classes along the path are read again once one of them changes.
    class Swapped:
        CURVE = "swapped"

    monkeypatch.setattr(Gauge, "Mode", Swapped)
    with pytest.raises(ValueError, match="mode = swapped"):
        Gauge(1, "g", "swapped")
    monkeypatch.undo()
    with pytest.raises(ValueError, match="mode = Mode.CURVE"):
        Gauge(1, "g", Mode.CURVE)


def test_member_path_through_self():
    class Shifted(Gauge):
        class Mode:
            LINE = "own"

    assert vars(Gauge(1, "g"))["_line"] is Mode.LINE
    assert vars(Shifted(1, "g"))["_line"] == "own"


@pytest.mark.parametrize("points, expected", [([1, 2], [1, 2]), ((3, 4), [3, 4]), (range(2), [0, 1])])
def test_list_property_is_a_new_list(points, expected):
    gauge = Gauge(1, "g", points=points)
    got = gauge.points
    assert got == expected and type(got) is list and got is not points
    got.append(9)
    assert gauge.points == expected


@pytest.mark.parametrize("offset, expected", [(None, 0.0), (0, 0.0), ("", 0.0), (2, 2), (-1.5, -1.5)])
def test_fallback_property(offset, expected):
    got = Gauge(1, "g", offset=offset).offset
    assert got == expected and type(got) is type(expected)


def test_ids_on_the_wire():
    a, b = Owner(7), Owner("x")
    wire = Gauge(2, "h", Mode.CURVE, a, [1], 3, (a, b))._serialize()
    assert wire == {"Gauge": {"object_id": 2, "name": "h", "function": 7, "points": [1],
                              "offset": 3, "owners": [7, "x"]}}
    assert list(Gauge(2, "h")._serialize()["Gauge"]) == ["object_id", "name", "points", "offset"]
    with pytest.raises(AttributeError, match="object_id"):
        Gauge(2, "h", owner=[object()])._serialize()


@pytest.mark.parametrize("result, message", [
    (None, "argument after ** must be a mapping, not NoneType"),
    ([1], "'list' object is not a mapping"),
    (3, "'int' object is not a mapping"),
])
def test_hook_result_that_is_no_mapping(result, message):
    class Broken(kinds.Item):
        def _serialize_properties(self):
            return result

    with pytest.raises(TypeError) as info:
        Broken(1, "b")._serialize()
    assert str(info.value) == message


def test_subclass_overrides_are_honoured():
    class Own(Gauge):
        def __init__(self, object_id):
            super().__init__(object_id, "own", Mode.LINE)
            self.extra = 1

        def _serialize_properties(self):
            return {**super()._serialize_properties(), "extra": self.extra, "name": "n"}

        @property
        def object_id(self):
            return 100

    own = Own(3)
    assert list(vars(own))[-1] == "extra"
    assert own._serialize() == {"Own": {"object_id": 3, "name": "n", "points": [], "offset": 0.0,
                                        "extra": 1}}
    assert Gauge(1, "g", function=own)._serialize()["Gauge"]["function"] == 100


def test_round_trips_keep_memory_flat(sanitized, flat_memory):
    owner = Owner(1)
    i = itertools.count()

    def round_trip():
        n = next(i)
        Gauge(n, "g", Mode.CURVE, owner, [n], n, [owner]).points
        Gauge(n, "g", Mode.CURVE, owner, [n], n, [owner])._serialize()

    flat_memory(round_trip, 10_000 if sanitized else 100_000, 1000, settle=0, windows=1,
                memory=64 * 1024)


Edged, Kind = kinds.Edged, kinds.Edged.Kind
PLANE = Owner(5)


@pytest.mark.parametrize("c_def, x1, x2, wire", [
    (None, None, None, {"c_def": None}),
    (Kind.RELATIVE, 0, None, {"c_def": 1, "xs": [0, None], "pair": (1, 1)}),
    (Kind.ABSOLUTE, 1, 2, {"c_def": 0, "xs": [1, 2], "pair": (0, 0)}),
])
def test_nullable_keys(c_def, x1, x2, wire):
    got = Edged((PLANE, 1), c_def, x1, x2).to_dict()
    assert got == wire and list(got) == list(wire)


def test_tuple_and_path_properties_and_packed_lists():
    edged = Edged(PLANE, None, 1, 2)
    assert vars(edged)["_xs"] == [1, 2] and edged.xs == (1, 2) and type(edged.xs) is tuple
    assert edged.absolute is Kind.ABSOLUTE
    for node, kept in [(None, False), ([], False), ((), False), (["n"], True)]:
        stored = vars(Edged(PLANE, node=node))["_nodes"]
        assert (stored is node) is kept and (stored == []) is (not kept)
        assert type(stored) is (type(node) if kept else list)


Axes, Level = kinds.Axes, kinds.Axes.Level


@pytest.mark.parametrize("args, message", [
    ((None, Level.MID), "size needed for Level.MID"),
    ((Level.ODD, Level.HIGH), "size needed for Level.HIGH"),
    ((None, Level.HIGH), "size needed for Level.HIGH"),
])
def test_check_against_members_reached_through_self(args, message):
    with pytest.raises(ValueError) as info:
        Axes(*args)
    assert str(info.value) == message


def test_members_pass_and_tuple_of_attributes():
    assert Axes().levels == (Level.HIGH, Level.HIGH) and Axes().raw == (None, None)
    axes = Axes(Level.LOW, Level.ODD)
    assert axes.levels == (Level.LOW, Level.ODD) and type(axes.levels) is tuple
    assert Axes(Level.MID, Level.HIGH, 1).raw == (Level.MID, Level.HIGH)

    class Shifted(Axes):
        class Level:
            LOW, MID, HIGH = "l", "m", "h"

    assert Shifted("l").levels == ("l", "h")


def test_ids_follow_a_replaced_id_property(monkeypatch):
    owner = Gauge(7, "o")
    assert Gauge(1, "g", function=owner)._serialize()["Gauge"]["function"] == 7  # fast path
    monkeypatch.setattr(kinds.Item, "object_id", property(lambda self: "patched"))
    assert Gauge(1, "g", function=owner)._serialize()["Gauge"]["function"] == "patched"
    monkeypatch.undo()
    vars(owner)["_object_id"] = 8
    assert Gauge(1, "g", function=owner)._serialize()["Gauge"]["function"] == 8


Tally = kinds.Tally
A, B = Owner(1), Owner(2)


@pytest.mark.parametrize("mode, right, refused", [
    (("a", "b"), None, True),
    (("a", "b"), [B], False),
    (("a", "b"), [], False),  # tested against None only
    (["a", "b"], None, False),  # compared with ==
    ("a", None, False),
    (None, None, False),
])
def test_check_against_a_constant(mode, right, refused):
    make = lambda: Tally({}, [A], right, mode=mode)  # noqa: E731
    if not refused:
        assert make().to_dict() == {"weights": ()}
        return
    with pytest.raises(LookupError) as info:
        make()
    assert type(info.value) is LookupError and info.value.args == ("right needed with mode ('a', 'b')!",)


class Stamped:
    """An object whose id is a property of its class."""

    object_id = property(lambda self: "stamped")


@pytest.mark.parametrize("weights, wire", [
    ({A: 1.5, B: 1}, ([1, "Owner"], [2, "Owner"])),
    ([B, A, B], ([2, "Owner"], [1, "Owner"], [2, "Owner"])),
    ((x for x in [A, Stamped()]), ([1, "Owner"], ["stamped", "Stamped"])),
    ({}, ()),
])
def test_native_form_per_item_and_copied_dicts(weights, wire):
    tally = Tally(weights, [A], [])
    assert tally.to_dict() == {"weights": wire} and type(tally.to_dict()["weights"]) is tuple
    if isinstance(weights, dict):
        copy = tally.weights
        assert copy == weights and copy is not weights and tally.weights is not copy
        copy[Owner(3)] = 2
        assert len(tally.to_dict()["weights"]) == len(wire)


def test_native_form_reads_ids_as_the_id_form():
    class Record(kinds.Item):
        def _serialize_properties(self):
            return {}

    owner = Record(7, "o")
    assert Tally([owner], [A], []).to_dict()["weights"] == ([7, "Record"],)  # stored property
    vars(owner)["_object_id"] = 8
    assert Tally([owner], [A], []).to_dict()["weights"] == ([8, "Record"],)
    Record.object_id = property(lambda self: "patched")
    assert Tally([owner], [A], []).to_dict()["weights"] == (["patched", "Record"],)


def test_native_form_refusals_and_dict_copies_of_no_mapping():
    class Pairs(dict):
        pass

    assert Tally(Pairs({A: 2}), [A], []).weights == {A: 2}
    assert type(Tally(Pairs({A: 2}), [A], []).weights) is dict
    with pytest.raises(TypeError) as info:
        Tally(None, [A], []).to_dict()
    assert str(info.value) == "'NoneType' object is not iterable"
    with pytest.raises(AttributeError):
        Tally({object(): 1}, [A], []).to_dict()


Patch = kinds.Patch
Shape, Frame = Patch.Shape, Patch.Frame
CORNERS = [1, 2, 3]


@pytest.mark.parametrize("kwargs, mode, kind", [
    ({}, Frame.WORLD, Shape.FLAT),
    ({"picked": []}, Frame.WORLD, Shape.FLAT),
    ({"picked": [0]}, Frame.OWN, Shape.FLAT),
    ({"picked": "x", "second": 0}, Frame.OWN, Shape.SLOPE),
    ({"second": ""}, Frame.WORLD, Shape.SLOPE),
])
def test_values_chosen_by_an_argument(kwargs, mode, kind):
    state = vars(Patch(CORNERS, Shape.FLAT, **kwargs))
    assert state["_mode"] is mode and state["_kind"] is kind
    assert list(state)[:3] == ["_mode", "_kind", "_corners"]


def test_chosen_paths_through_self_and_the_module(monkeypatch):
    class Own(Patch):
        class Frame:
            WORLD, OWN = "own world", "own own"

        class Shape:
            SLOPE = "own slope"

    state = vars(Own(CORNERS, Shape.FLAT, second=1))
    assert state["_mode"] == "own world" and state["_kind"] == "own slope"

    class Other:
        Frame = type("Frame", (), {"OWN": "other own"})
        Shape = type("Shape", (), {"FLAT": "other flat", "SLOPE": 1, "CORNERS": 2})

    monkeypatch.setattr(kinds, "Patch", Other)
    state = vars(Patch(CORNERS, Shape.FLAT, picked=[1]))
    assert state["_mode"] == "other own" and state["_kind"] == "other flat"


@pytest.mark.parametrize("shape, second, message", [
    (None, None, "second needed with None."),
    (Shape.SLOPE, None, "second needed with Shape.SLOPE."),
    (Shape.CORNERS, None, "second needed with Shape.CORNERS."),
])
def test_required_with_a_stand_in_for_none(shape, second, message):
    with pytest.raises(ValueError) as info:
        Patch(CORNERS, shape, second)
    assert str(info.value) == message


@pytest.mark.parametrize("shape, second", [
    (Shape.FLAT, None), (None, 0), (Shape.SLOPE, 0.0), (Shape.CORNERS, 2), (1, None),
    (Frame.OWN, None),
])
def test_required_with_a_stand_in_passes(shape, second):
    assert vars(Patch(CORNERS, shape, second))["_second"] == second


def test_list_copies_with_none_as_empty():
    patch = Patch(CORNERS, Shape.FLAT)
    got = patch.corners
    assert got == CORNERS and got is not CORNERS and patch.corners is not got
    assert patch.picked == [] and patch.picked is not patch.picked
    assert Patch((1, 2, 3), Shape.FLAT, picked=()).picked == []
    assert Patch.corners.fget.__annotations__ == {"return": kinds.List[int]}


def test_none_or_path_and_choice_properties(monkeypatch):
    patch = Patch(CORNERS, None, 1)
    assert patch.shape is Shape.CORNERS and patch.frame is Frame.WORLD and patch.form is Shape.SLOPE
    patch._second = None  # read when the getter runs
    assert patch.form is Shape.FLAT
    given = Patch(CORNERS, Shape.SLOPE, 0, Frame.WORLD)
    assert given.shape is Shape.SLOPE and given.frame is Frame.WORLD and given.form is Shape.SLOPE
    assert Patch.shape.fget.__annotations__ == {"return": "Patch.Shape"}

    class Own(Patch):
        Frame = type("Frame", (), {"WORLD": "own", "OWN": 1})

    assert Own(CORNERS, Shape.FLAT).frame == "own"
    monkeypatch.delattr(kinds, "Patch")
    with pytest.raises(NameError, match="name 'Patch' is not defined"):
        patch.shape  # noqa: B018


def test_truthy_or_new_with_constant_arguments(monkeypatch):
    a, b = kinds.Mooring(), kinds.Mooring(None, 0)
    for m in (a, b):
        assert type(m.bow) is kinds.Anchor and (m.bow.number, m.bow.where) == (0, (0.0, 0.0))
        assert (m.stern.number, m.stern.where) == (1, "aft")
    assert a.bow is not b.bow and a.stern is not b.stern
    assert a.bow.where is b.bow.where  # the arguments are made once
    given = kinds.Anchor(5, None)
    assert kinds.Mooring(given, "s").bow is given and kinds.Mooring(given, "s").stern == "s"

    class Other:
        def __init__(self, *args):
            self.args = args

    monkeypatch.setattr(kinds, "Anchor", Other)
    assert kinds.Mooring().bow.args == (0, (0.0, 0.0))
    monkeypatch.delattr(kinds, "Anchor")
    with pytest.raises(NameError):
        kinds.Mooring()


def test_constant_keys_write_their_value_made_once():
    first, second = kinds.Bag(1)._tagged(), kinds.Bag(2, made=0)._tagged()
    assert list(first.items()) == [("kind", "bag"), ("size", 1.0), ("made", (1, "x"))]
    assert second == {"kind": "bag", "size": 2.0, "made": (1, "x")}
    assert first["made"] is second["made"]


@pytest.mark.parametrize(
    "extra, expected",
    [
        ({}, {"name": "n", "size": 1.0}),
        ({"b": None, "a": 2}, {"name": "n", "size": 1.0, "b": None, "a": 2}),
        # A further key of a fixed one keeps its place and takes its value.
        ({"z": 0, "name": "m"}, {"name": "m", "size": 1.0, "z": 0}),
    ],
)
def test_further_keyword_arguments_follow_the_fixed_keys(extra, expected):
    bag = kinds.Bag(1, **extra)
    out = bag._serialize("n")
    assert out == expected and list(out) == list(expected)
    plain = bag._plain()
    assert list(plain) == ["size", *extra]
    assert vars(bag)["_extra"] == extra and vars(bag)["_extra"] is not extra
    assert kinds.Bag(1)._extra == {}


def test_base_step_reaching_object_init():
    assert vars(kinds.Plain(3)) == {"size": 3}

    class Mixin:
        def __init__(self):
            self.mixed = True

    class Both(kinds.Plain, Mixin):
        pass

    assert vars(Both(4)) == {"mixed": True, "size": 4}
