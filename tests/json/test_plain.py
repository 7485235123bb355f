"""The plain-value converter against the standard round trip
json.loads(json.dumps(value, default=lambda o: getattr(o, method)())): its values, keys,
subclasses, hooked objects, refusals in the encoder's order, cycles and the nesting limit."""

import enum
import functools
import json
import math
import re
import sys

import pytest
from hypothesis import given
from hypothesis import strategies as st

import tarnel._bindtest_json as bj

from tests.nesting import beneath, room

# From 3.14 on the interpreter's C recursion guard measures the machine stack.
STACK_GUARD = sys.version_info >= (3, 14)


def round_trip(value, method="_serialize"):
    return json.loads(json.dumps(value, default=lambda o: getattr(o, method)()))


def outcome(convert, value):
    """The result, or the type and message of the error."""
    try:
        return convert(value)
    except Exception as error:
        return type(error), str(error)


def strict(a, b):
    """Equal with types, key order and float signs alike; NaN equals NaN."""
    if type(a) is not type(b):
        return False
    if type(a) is float:
        same = a == b or (math.isnan(a) and math.isnan(b))
        return same and math.copysign(1, a) == math.copysign(1, b)
    if type(a) is dict:
        return list(a) == list(b) and all(strict(a[k], b[k]) for k in a)
    if type(a) in (list, tuple):
        return len(a) == len(b) and all(strict(x, y) for x, y in zip(a, b))
    return a == b


def assert_alike(value, method="_serialize"):
    kit = outcome(lambda v: bj.json_plain(v, method), value)
    standard = outcome(lambda v: round_trip(v, method), value)
    assert strict(kit, standard), (kit, standard)
    return kit


class Int(int):
    def __repr__(self):
        return "Int"


class Float(float):
    def __repr__(self):
        return "Float"


class Str(str):
    pass


class List(list):
    pass


class Reversed(list):
    def __iter__(self):
        return reversed(list(list.__iter__(self)))


class Tuple(tuple):
    pass


class Dict(dict):
    pass


class Swapped(dict):
    """Its items() are its own: keys and values exchanged."""

    def items(self):
        return [(v, k) for k, v in dict.items(self)]


class Color(enum.IntEnum):
    RED = 3


class Thing:
    """An object with the hook's method: its tree in its place."""

    def __init__(self, tree):
        self.tree = tree

    def _serialize(self):
        return self.tree

    def other(self):
        return ["other", self.tree]


class Fresh:
    """A hook making new dicts each call, one inside the other: no one else holds them."""

    def __init__(self, tree, **members):
        self.tree, self.members = tree, members

    def _serialize(self):
        return {"inner": {"fresh": [self.tree], 2: Float(0.5)}, "t": (1,), **self.members}


class Missing:
    """No hook method."""


class Faulty:
    def _serialize(self):
        raise RuntimeError("faulty")


class Itself:
    def _serialize(self):
        return [1, self]


class ClaimsStr:
    @property
    def __class__(self):
        return str


def cyclic_list():
    loop = [1]
    loop.append(loop)
    return loop


def cyclic_dict():
    loop = {"a": 1}
    loop["b"] = [loop]
    return loop


def through_hook():
    """A dict that a hooked object's result holds."""
    loop = {"a": 1}
    loop["b"] = Thing([loop])
    return loop


shared = [1, 2]

CASES = {
    "none, bools": [None, True, False],
    "str keys and str subclass keys": {"a": 1, Str("b"): Str("c")},
    "int, bool, None keys": {2: "a", -7: "b", True: "t", False: "f", None: "n", 10 ** 30: "big"},
    "int subclass keys": {Int(5): "a", Color.RED: "b"},
    "float keys": {2.5: 1, 1e16: 2, -0.0: 3, math.nan: 4, math.inf: 5, -math.inf: 6,
                   Float(0.1): 7},
    "key texts met twice": {2: "a", "2": "b", True: "c", "true": "d", 2.5: "e", "2.5": "f",
                            "x": 0, None: 1, "null": 2},
    "tuple key": {(1, 2): 3},
    "frozenset key": {"a": 1, frozenset(): 2},
    "bad key before its value": {(1,): Missing()},
    "lists and tuples": [(1, 2), [3, (4,)], List([5]), Tuple((6, [7])), (), []],
    "list subclass iterated": Reversed([1, 2, 3]),
    "dict subclasses": [Dict(a=1), Dict(), Swapped(a="b")],
    "ints": [0, -1, 2 ** 63, -(2 ** 64), 10 ** 100, Int(4), Color.RED],
    "int too long for text": [10 ** 5000],
    "floats": [0.1, -0.0, 1e16, 1e-300, 5e-324, math.inf, -math.inf, math.nan, -math.nan,
               Float(2.5), Float(math.nan), Float(-math.inf)],
    "strs": ["", "a\"\\\n\u00e9\u2713\U0001f600", Str("sub"), "\ud800", "\udc00\ud800"],
    "surrogate pairs joined": ["\ud83d\ude00", "x\ud800\udc00y\udbff\udfff", {"\ud800\udc01": 1}],
    "str at the top": "\ud800\udc00",
    "str subclass at the top": Str("top"),
    "claims to be a str at the top": ClaimsStr(),
    "claims to be a str inside": [ClaimsStr()],
    "hooked objects": [Thing({"k": Thing((1, Thing(2.5)))}), Thing(None), Thing(Thing("x"))],
    "hooked object at the top": Thing({1: [Thing(())]}),
    "new dicts of hooks": [Fresh(Fresh((1, Str("s")))), Fresh(Thing({"k": shared})), Fresh(None)],
    "new dicts with keys to convert": [Fresh({"\ud800\udc00": 1}), Fresh(Missing()),
                                       Fresh(cyclic_list())],
    "new dict at the top": Fresh([Fresh(Int(3))]),
    "new dicts' own keys": [Fresh(1, **{"\u2713": 1}), Fresh(2, **{"\ud800\udc00": 2, "x": 3}),
                            Fresh(3, **{"\ud800": 4})],
    "new dict's own values converted": Fresh(1, nan=math.nan, f=Float(2.5), i=Int(3), s=Str("x"),
                                             u="\u2713", p="\ud800\udc00", n=None, b=True,
                                             big=10 ** 40, o=Thing({1: 2}), d={"kept": [1]}),
    "hook result is a hooked object": Thing(Thing(Thing([1]))),
    "no hook method": [1, Missing()],
    "no hook method at the top": Missing(),
    "hook raises": {"a": Faulty()},
    "first error in order": [Missing(), {(1,): 2}],
    "value error after key error": [{1: Missing(), (2,): 3}],
    "same list twice is no cycle": [shared, shared, {"a": shared}],
    "same object twice is no cycle": [Thing(shared), Thing(shared)],
    "cyclic list": cyclic_list(),
    "cyclic dict": cyclic_dict(),
    "cycle through a hook": through_hook(),
    "hooked object meets itself": Itself(),
    "cycle found before a later error": [cyclic_list(), Missing()],
    "error found before a later cycle": [Missing(), cyclic_list()],
}


@pytest.mark.parametrize("value", CASES.values(), ids=CASES.keys())
def test_cases(value):
    assert_alike(value)


def test_other_method():
    assert assert_alike([Thing(1)], "other") == [["other", 1]]
    assert assert_alike([Thing(1)], "absent")[0] is AttributeError


EXPECTED = [
    ({2: "a", "2": "b", None: "c", "x": 0, "null": "d"}, {"2": "b", "null": "d", "x": 0}),
    ({2.5: 0, math.inf: 1, None: 2, Color.RED: 3}, {"2.5": 0, "Infinity": 1, "null": 2, "3": 3}),
    ({(1, 2): 3}, (TypeError, "keys must be str, int, float, bool or None, not tuple")),
    ((Int(4), Float(0.5), Str("s"), Color.RED), [4, 0.5, "s", 3]),
    (Itself(), (ValueError, "Circular reference detected")),
    ([Missing()], (AttributeError, "'Missing' object has no attribute '_serialize'")),
    ("\ud800\udc00", "\U00010000"),
    (1e16, 1e16),
]


# A few rows spelled out, so the table above cannot pass by both sides agreeing on a fault.
@pytest.mark.parametrize("value, expected", EXPECTED)
def test_expected(value, expected):
    result = outcome(lambda v: bj.json_plain(v, "_serialize"), value)
    assert strict(result, expected)
    for sub in (Int, Float, Str):
        assert all(type(x) is not sub for x in (result if isinstance(result, list) else []))


def containers(value, seen=None):
    """Every list, tuple and dict in a tree, by identity."""
    seen = {} if seen is None else seen
    if isinstance(value, (list, tuple, dict)) and id(value) not in seen:
        seen[id(value)] = value
        for item in value.values() if isinstance(value, dict) else value:
            containers(item, seen)
    elif isinstance(value, (Thing, Fresh)):
        containers(value.tree, seen)
    return seen


def test_nothing_shared():
    inner = {"k": [1, 2]}
    value = {"a": inner, "b": [inner, Thing(inner), Fresh(inner)], "c": (inner,)}
    result = bj.json_plain(value, "_serialize")
    assert not set(containers(result)) & set(containers(value))
    result["a"]["k"].append(3)
    assert inner == {"k": [1, 2]}


class Grows:
    """Its hook adds a member to the dict being converted and drops one of the list."""

    def __init__(self, target, items):
        self.target, self.items = target, items

    def _serialize(self):
        self.target["late"] = 1
        del self.items[-1]
        return "grew"


def growing():
    items = [1, 2, 3, 4]
    target = {"a": 0}
    target["b"] = Grows(target, items)
    target["c"] = 2
    return target, items


@pytest.mark.parametrize("which", [0, 1])
def test_hook_changes_what_is_converted(which):
    # The C encoder reads a dict from its copy of the items before 3.12 and in place after, and
    # a list as it stands at each step.
    target, items = growing()
    items.insert(1, target["b"])
    value = [target, items][which]
    kit = outcome(lambda v: bj.json_plain(v, "_serialize"), value)
    target, items = growing()
    items.insert(1, target["b"])
    value = [target, items][which]
    standard = outcome(round_trip, value)
    assert strict(kit, standard), (kit, standard)


def nested(depth, bottom, kind):
    value = bottom
    for level in range(depth):
        if kind == "list" or (kind == "mixed" and level % 2):
            value = [value]
        elif kind == "object":
            value = Thing(value)
        elif kind == "object in list":
            value = [Thing(value)]
        elif kind == "new dict":
            value = Fresh(value)
        else:
            value = {"k": value}
    return value


def first_refused(convert, bottom, kind):
    """The least depth at which `convert` raises RecursionError."""
    high = 16
    while summary(convert, nested(high, bottom, kind))[1] is not RecursionError:
        high *= 2
    low = high // 2
    while low < high:
        middle = (low + high) // 2
        if summary(convert, nested(middle, bottom, kind))[1] is RecursionError:
            high = middle
        else:
            low = middle + 1
    return low


def kit(value):
    return bj.json_plain(value, "_serialize")


def summary(convert, value):
    """("ok", the result's items walked without recursion) or ("error", type, message)."""
    try:
        result = convert(value)
    except Exception as error:
        return "error", type(error), str(error)
    tokens, stack = [], [result]
    while stack:
        item = stack.pop()
        tokens.append(type(item))
        if type(item) is dict:
            tokens.extend(item)
            stack.extend(item.values())
        elif type(item) is list:
            tokens.append(len(item))
            stack.extend(item)
        else:
            tokens.append(item)
    return "ok", tokens


@functools.cache
def warm():
    """The hook's code runs specialized by the interpreter, as it does after its first calls."""
    for _ in range(20):
        round_trip([Thing(1)])


def guard_text(result):
    """A RecursionError's message up to where the guard was met, the stack's size left out."""
    assert result[:2] == ("error", RecursionError), result
    return re.sub(r"\d+", "N", result[2].split(" while ")[0])


# Up to 3.13 the interpreter's C guard counts levels: from the same depth, both raise
# RecursionError from the same nesting on, and below it give the same values. From 3.14 on it
# measures the machine stack, which each side's own frames take: the kit's take less of it, so
# that it gives what the round trip given room gives for the nestings that the round trip is
# refused (tried near the end of the stack, the nestings are small), and meets the same guard
# deeper.
@pytest.mark.parametrize("kind", ["list", "dict", "mixed", "object", "object in list", "new dict"])
@pytest.mark.parametrize("bottom", [0, 2.5, [], {}, Thing(1), "text"],
                         ids=["int", "float", "empty list", "empty dict", "object", "str"])
def test_deep_nesting(bottom, kind):
    warm()

    def compare():
        first = first_refused(round_trip, bottom, kind)
        seen = []
        for depth in range(first - 3, first + 3):
            value = nested(depth, bottom, kind)
            seen.append((depth, summary(kit, value), summary(round_trip, value)))
        if not STACK_GUARD:
            return seen, None
        return seen, summary(kit, nested(first_refused(kit, bottom, kind), bottom, kind))

    seen, kit_refused = beneath(room() - 100, compare) if STACK_GUARD else compare()
    if STACK_GUARD:
        roomy = [summary(round_trip, nested(depth, bottom, kind)) for depth, _, _ in seen]
        assert all(result[0] == "ok" for result in roomy)
        assert [k for _, k, _ in seen] == roomy
        assert guard_text(kit_refused) == guard_text(seen[3][2])
    else:
        assert [k for _, k, _ in seen] == [s for _, _, s in seen]
    assert seen[0][2][0] == "ok" and seen[-1][2][1] is RecursionError


# Generated trees: the values and subclasses of the rules above, hooked objects holding trees,
# objects without the method, keys of every kind and cycles.
characters = st.characters(min_codepoint=0, max_codepoint=0x10FFFF, exclude_categories=())
texts = st.text(characters, max_size=6) | st.sampled_from(["\ud800\udc00", "\udbff", "a\udfff"])
floats = st.floats(allow_nan=True, allow_infinity=True) | st.sampled_from([1e16, -0.0, -math.nan])
ints = st.integers() | st.integers(min_value=-(2 ** 80), max_value=2 ** 80)
scalars = st.one_of(
    st.none(), st.booleans(), ints, floats, texts,
    ints.map(Int), floats.map(Float), texts.map(Str), st.just(Color.RED),
    st.builds(Missing), st.builds(ClaimsStr), st.builds(Itself), st.builds(cyclic_list),
)
keys = st.one_of(st.none(), st.booleans(), ints, floats, texts, texts.map(Str), ints.map(Int),
                 st.just(Color.RED), st.sampled_from([(1,), frozenset()]), st.sampled_from(
                     ["1", "true", "null", "NaN", "Infinity", "2.5"]))


def twice(tree):
    return [tree, tree]


def loops(tree):
    """`tree` inside a dict that holds itself through a hooked object."""
    loop = {"t": tree}
    loop["self"] = Thing([loop])
    return loop


trees = st.recursive(
    scalars,
    lambda inner: st.one_of(
        st.lists(inner, max_size=4),
        st.lists(inner, max_size=4).map(tuple),
        st.lists(inner, max_size=4).map(List),
        st.lists(inner, max_size=4).map(Reversed),
        st.lists(inner, max_size=4).map(Tuple),
        st.dictionaries(keys, inner, max_size=4),
        st.dictionaries(keys, inner, max_size=4).map(Dict),
        inner.map(Thing),
        inner.map(Fresh),
        inner.map(twice),
        inner.map(loops),
    ),
    max_leaves=24,
)


@given(trees)
def test_generated_trees(tree):
    assert_alike(tree)


@given(st.recursive(
    st.one_of(st.none(), st.booleans(), ints, floats, texts),
    lambda inner: st.lists(inner, max_size=4) | st.dictionaries(texts | ints, inner, max_size=4)
    | inner.map(Thing) | inner.map(Fresh),
    max_leaves=24,
))
def test_generated_trees_that_convert(tree):
    result = assert_alike(tree)
    assert type(result) is not tuple or result[0] is not ValueError
