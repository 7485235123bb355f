"""The JSON text writer against the running interpreter's json.dumps, in its compact form
(json.dumps(value)) and its indented one (json.dumps(value, indent=2)): every value, the
subclasses and their hooks, the refusals and the nesting limit."""

import datetime
import decimal
import json
import math
import re
import sys

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel._bindtest_json as bj

from tests.nesting import beneath, room
from tests.scale import examples

FORMS = [None, 2]
# From 3.14 on the interpreter's C recursion guard measures the machine stack.
STACK_GUARD = sys.version_info >= (3, 14)


def outcome(dumps, value):
    """The text, or the type and message of the error."""
    try:
        return dumps(value)
    except Exception as error:
        return type(error), str(error)


def assert_writes_alike(value, indent):
    assert outcome(lambda v: bj.json_dumps(v, indent), value) == outcome(
        lambda v: json.dumps(v, indent=indent), value)


class Int(int):
    pass


class IntRepr(int):
    def __repr__(self):
        return "IntRepr"

    __str__ = __repr__


class Float(float):
    pass


class FloatRepr(float):
    def __repr__(self):
        return "FloatRepr"

    __str__ = __repr__


class Str(str):
    pass


class StrRepr(str):
    def __repr__(self):
        return "StrRepr"

    __str__ = __repr__


class List(list):
    pass


class Reversed(list):
    def __iter__(self):
        return reversed(list(list.__iter__(self)))


class Tuple(tuple):
    pass


class Dict(dict):
    pass


class ReversedItems(dict):
    def items(self):
        return list(reversed(list(dict.items(self))))


# Every code point, lone surrogates and astral characters included.
texts = st.text(st.characters(exclude_categories=()))
# Big ones too: past 64 bits the writer asks int.__repr__.
integers = st.integers() | st.integers(min_value=-(2 ** 200), max_value=2 ** 200)
# All of them: NaN, the infinities, -0.0, subnormals, the largest.
floats = st.floats()
keys = st.one_of(texts, integers, floats, st.booleans(), st.none(), texts.map(Str),
                 integers.map(IntRepr), floats.map(FloatRepr))
scalars = st.one_of(st.none(), st.booleans(), integers, floats, texts, integers.map(Int),
                    integers.map(IntRepr), floats.map(Float), floats.map(FloatRepr),
                    texts.map(Str), texts.map(StrRepr))


def containers(children):
    lists = st.lists(children, max_size=5)
    dicts = st.dictionaries(keys, children, max_size=5)
    return st.one_of(lists, lists.map(tuple), dicts, lists.map(List), lists.map(Reversed),
                     lists.map(Tuple), dicts.map(Dict), dicts.map(ReversedItems))


values = st.recursive(scalars, containers, max_leaves=30)


@pytest.mark.parametrize("indent", FORMS)
@given(value=values)
def test_values_as_the_standard_writer(indent, value):
    assert bj.json_dumps(value, indent) == json.dumps(value, indent=indent)


@pytest.mark.parametrize("indent", FORMS)
@settings(max_examples=examples(1000))
@given(numbers=st.lists(floats | integers, max_size=20))
def test_numbers_as_the_standard_writer(indent, numbers):
    assert bj.json_dumps(numbers, indent) == json.dumps(numbers, indent=indent)


@given(text=texts)
def test_string_escapes(text):
    assert bj.json_string(text) == json.dumps(text)


@given(text=st.text(st.characters(exclude_categories=["Cs"])))
def test_escapes_keeping_non_ascii(text):
    assert bj.json_escaped(text) == json.dumps(text, ensure_ascii=False)[1:-1]


LONG_TEXTS = ["x" * 1000, "\x7f" * 17, "abcdefg\"" * 40, "\u00e9" * 513, "\U0001f600" * 300,
              "a" * 255 + "\n", "\u4e2d" * 257 + "\\", "\ud800" * 9 + "z" * 300]


@pytest.mark.parametrize("indent", FORMS)
@pytest.mark.parametrize("text", LONG_TEXTS, ids=range(len(LONG_TEXTS)))
def test_long_texts(text, indent):
    assert bj.json_dumps([text, {text: text}], indent) == json.dumps([text, {text: text}],
                                                                     indent=indent)
    assert bj.json_escaped(text.replace("\ud800", "")) == json.dumps(
        text.replace("\ud800", ""), ensure_ascii=False)[1:-1]


class Falsy(list):
    def __len__(self):
        return 0


class NothingIterated(list):
    def __iter__(self):
        return iter(())


class IteratesInt(list):
    def __iter__(self):
        return 5


class FalsyDict(dict):
    def __len__(self):
        return 0


class NoItems(dict):
    def items(self):
        return []


class IntItems(dict):
    def items(self):
        return 5


class ListPairs(dict):
    def items(self):
        return [["k", 1]]


class Triples(dict):
    def items(self):
        return [("k", 1, 2)]


class NotEqualToItself(float):
    def __ne__(self, other):
        return True


class EqualToAll(float):
    def __eq__(self, other):
        return True

    __hash__ = float.__hash__


def claiming(cls):
    """An object whose __class__ answers `cls`, which isinstance() believes."""
    return type(f"Claims{cls.__name__.title()}", (), {"__class__": property(lambda self: cls)})()


def outer_dict_grown():
    outer = {}

    class Grows(dict):
        def items(self):
            outer["zz"] = 1
            return dict.items(self)

    outer.update(a=Grows(x=1), b=2)
    return outer


def outer_value_replaced():
    outer = {}

    class Replaces(dict):
        def items(self):
            outer["b"] = 99
            return dict.items(self)

    outer.update(a=Replaces(x=1), b=2)
    return outer


def outer_list_grown():
    outer = []

    class Appends(dict):
        def items(self):
            outer.append(5)
            return dict.items(self)

    outer.extend([Appends(x=1), 1])
    return outer


def outer_list_emptied():
    outer = []

    class Clears(dict):
        def items(self):
            outer.clear()
            return dict.items(self)

    kept = Clears(x=[1, 2])
    outer.extend([kept, {"y": kept}, 3])
    return outer


# Where the C encoder and the Python one differ, each form follows the encoder its interpreter runs.
HOOKS = {
    "int subclass repr": lambda: [IntRepr(3), {IntRepr(4): IntRepr(5)}],
    "float subclass repr": lambda: [FloatRepr(2.5), {FloatRepr(0.5): FloatRepr(float("nan"))}],
    "str subclass str": lambda: [StrRepr("\u00e9"), {StrRepr("k"): StrRepr("v")}],
    "top str subclass": lambda: StrRepr("\u00e9\n"),
    "false by length": lambda: [Falsy([1]), FalsyDict(a=1)],
    "nothing iterated": lambda: [NothingIterated([1]), [NothingIterated([1, 2])]],
    "empty items": lambda: [NoItems(a=1)],
    "items not iterable": lambda: [IntItems(a=1)],
    "iterator not an iterator": lambda: [IteratesInt([1])],
    "items as lists": lambda: [ListPairs(a=1)],
    "items of three": lambda: [Triples(a=1)],
    "not equal to itself": lambda: [NotEqualToItself(1.5), {NotEqualToItself(2.5): 1}],
    "equal to all": lambda: [EqualToAll(1.5), {EqualToAll(2.5): 1}],
    "claims dict": lambda: [claiming(dict)],
    "claims list": lambda: [claiming(list)],
    "claims int": lambda: [claiming(int)],
    "claims float": lambda: [claiming(float)],
    "claims str": lambda: [claiming(str)],
    "claims str at the top": lambda: claiming(str),
    "claims str as a key": lambda: {claiming(str): 1},
    "claims int as a key": lambda: {claiming(int): 1},
    "outer dict grown": outer_dict_grown,
    "outer value replaced": outer_value_replaced,
    "outer list grown": outer_list_grown,
    "outer list emptied": outer_list_emptied,
}


@pytest.mark.parametrize("indent", FORMS)
@pytest.mark.parametrize("make", HOOKS.values(), ids=HOOKS.keys())
def test_subclasses_and_hooks(make, indent):
    assert outcome(lambda _: bj.json_dumps(make(), indent), None) == outcome(
        lambda _: json.dumps(make(), indent=indent), None)


class Thing:
    pass


cyclic_list = []
cyclic_list.append([1, cyclic_list])
cyclic_dict = {}
cyclic_dict["a"] = [{"b": cyclic_dict}]
cyclic_tuple = ([],)
cyclic_tuple[0].append(cyclic_tuple)


class Itself(list):
    def __iter__(self):
        return iter([self])


REFUSALS = [
    ({(1, 2): 1}, TypeError, "keys must be str, int, float, bool or None, not tuple"),
    ({"a": [{frozenset(): 1}]}, TypeError,
     "keys must be str, int, float, bool or None, not frozenset"),
    ({datetime.date(2000, 1, 1): 1}, TypeError, None),  # its type's name or its qualified name
    ({1: {2, 3}}, TypeError, "Object of type set is not JSON serializable"),
    ([1, [2, b"x"]], TypeError, "Object of type bytes is not JSON serializable"),
    (decimal.Decimal("1.5"), TypeError, "Object of type Decimal is not JSON serializable"),
    ([Thing()], TypeError, "Object of type Thing is not JSON serializable"),
    ([claiming(set)], TypeError, "Object of type set is not JSON serializable"),
    (cyclic_list, ValueError, "Circular reference detected"),
    (cyclic_dict, ValueError, "Circular reference detected"),
    (cyclic_tuple, ValueError, "Circular reference detected"),
    ([Itself([1])], ValueError, "Circular reference detected"),
    ([10 ** 5000], ValueError, None),  # the interpreter's digit limit of int.__repr__
]


@pytest.mark.parametrize("indent", FORMS)
@pytest.mark.parametrize("value, error, text", REFUSALS)
def test_refusals(value, error, text, indent):
    with pytest.raises(error) as standard:
        json.dumps(value, indent=indent)
    with pytest.raises(error) as raised:
        bj.json_dumps(value, indent)
    assert str(raised.value) == str(standard.value)
    assert text is None or str(raised.value) == text


# Into a std::string or a sink, after what the buffer held.
@pytest.mark.parametrize("sink", [False, True])
@pytest.mark.parametrize("indent", FORMS)
@pytest.mark.parametrize("value", [{"a": [1, {2}]}, cyclic_list, [1.5, "x", {"k": Thing()}]])
def test_no_partial_output(value, indent, sink):
    text, error = bj.json_append("kept \u00e9", value, indent, sink)
    assert text == "kept \u00e9"
    assert (type(error), str(error)) == outcome(lambda v: json.dumps(v, indent=indent), value)
    assert bj.json_append("kept ", ["\u00e9" * 3000], indent, sink) == (
        "kept " + json.dumps(["\u00e9" * 3000], indent=indent), None)


def nested(depth, bottom, kind):
    value = bottom
    for level in range(depth):
        value = [value] if kind == "list" or (kind == "mixed" and level % 2) else {"k": value}
    return value


def first_refused(dumps, bottom, kind):
    """The least depth at which `dumps` raises RecursionError."""
    high = 16
    while outcome(dumps, nested(high, bottom, kind))[0] is not RecursionError:
        high *= 2
    low = high // 2
    while low < high:
        middle = (low + high) // 2
        if outcome(dumps, nested(middle, bottom, kind))[0] is RecursionError:
            high = middle
        else:
            low = middle + 1
    return low


BOTTOMS = {"int": 0, "float": 2.5, "infinity": math.inf, "float subclass": Float(0.5),
           "float subclass repr": FloatRepr(1.5), "float key": {1.5: 0},
           "empty list": [], "empty dict": {}, "list": [1], "tuple": (1,),
           "object": Thing(), "dict subclass": Dict(a=1), "list subclass": List([1])}


def exact_float(bottom):
    return type(bottom) is float or type(bottom) is dict and any(type(k) is float for k in bottom)


def floatstr_alike(result):
    """For an exact float, 3.11's Python encoder meets the limit in floatstr()'s comparison or in
    its float.__repr__ call, as the interpreter has specialized that comparison or not (and for
    an infinity, a level deeper or not: many exact floats written first have it specialized)."""
    if type(result) is tuple and result[0] is RecursionError:
        return RecursionError, result[1].replace(" in comparison", " while calling a Python object")
    return result


def guard_text(result):
    """A RecursionError's message up to where the guard was met, the stack's size left out."""
    assert result[0] is RecursionError, result
    return re.sub(r"\d+", "N", result[1].split(" while ")[0])


# Up to 3.13 the interpreter's C guard counts levels: called from the same depth, both writers
# raise RecursionError from the same nesting on, with the same message, and below it write or
# refuse alike. From 3.14 on it measures the machine stack, which each writer's own frames take:
# the kit's take less of it, so that it writes (or refuses) as the standard writer given room
# does the nestings that the standard writer is refused, and meets the same guard deeper.
@pytest.mark.parametrize("indent", FORMS)
@pytest.mark.parametrize("kind", ["list", "dict", "mixed"])
@pytest.mark.parametrize("bottom", BOTTOMS.values(), ids=BOTTOMS.keys())
def test_deep_nesting(bottom, kind, indent):
    def standard(value):
        return json.dumps(value, indent=indent)

    def kit(value):
        return bj.json_dumps(value, indent)

    def compare():
        first = first_refused(standard, bottom, kind)
        seen = []
        for depth in range(first - 4, first + 3):
            value = nested(depth, bottom, kind)
            seen.append((depth, outcome(kit, value), outcome(standard, value)))
        if not STACK_GUARD:
            return seen, None
        return seen, outcome(kit, nested(first_refused(kit, bottom, kind), bottom, kind))

    floatstr = indent and sys.version_info < (3, 12) and exact_float(bottom)
    if floatstr:
        json.dumps([2.5] * 10000, indent=indent)
    seen, kit_refused = beneath(room() - 100, compare)
    if floatstr:
        seen = [(depth, kit, floatstr_alike(standard)) for depth, kit, standard in seen]
    if STACK_GUARD:
        roomy = [outcome(standard, nested(depth, bottom, kind)) for depth, _, _ in seen]
        assert all(result[0] is not RecursionError for result in roomy)
        assert [kit for _, kit, _ in seen] == roomy
        assert guard_text(kit_refused) == guard_text(seen[4][2])
    else:
        assert [kit for _, kit, _ in seen] == [standard for _, _, standard in seen]
    assert seen[0][2][0] is not RecursionError and seen[-1][2][0] is RecursionError


def at_last_levels(run, levels):
    """run() at each of the deepest `levels` call depths, the deepest first."""
    seen = []

    def down():
        try:
            down()
        except RecursionError:
            pass
        if len(seen) < levels:
            seen.append(run())

    down()
    return seen


CALLERS_AT_THE_LIMIT = {"int": 1, "float": 2.5, "str": "text", "str subclass": Str("text"),
                        "list": [[1.5], {"k": "v", 0.5: 1}], "object": Thing(),
                        "object in a list": [Thing()], "int subclass repr": [IntRepr(3)]}


# Called from near the recursion limit, both writers write or raise alike, the standard writer
# from its own frames too. On 3.11 the probe's own call can take the last level, with the message
# of a Python call; whether it does depends on the frames the run has been through before.
@pytest.mark.parametrize("indent", FORMS)
@pytest.mark.parametrize("value", CALLERS_AT_THE_LIMIT.values(), ids=CALLERS_AT_THE_LIMIT.keys())
def test_called_near_the_limit(value, indent):
    if indent and sys.version_info < (3, 12):
        pytest.skip("3.11's Python encoder passes through levels that depend on its values and on "
                    "the interpreter's specialization of its code")

    def both():
        try:
            kit = bj.json_dumps(value, indent)
        except Exception as error:
            kit = type(error), str(error)
        try:
            standard = json.dumps(value, indent=indent)
        except Exception as error:
            standard = type(error), str(error)
        return kit, standard

    seen = at_last_levels(both, 12)
    probe_level = (RecursionError, "maximum recursion depth exceeded")
    if sys.version_info < (3, 12) and probe_level in seen[0]:
        seen = seen[1:]
    assert [kit for kit, _ in seen] == [standard for _, standard in seen]
    assert seen[0][1][0] is RecursionError and seen[-1][1][0] is not RecursionError
