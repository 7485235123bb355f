"""The object-call layer: each operation against what the interpreter does with the same objects."""

import abc
import collections
import fractions
import operator
import sys
import types

import numpy as np
import pytest

import tarnel._bindtest as bt


def outcome(action):
    """The result of action(), or the type and text of what it raised."""
    try:
        return action()
    except Exception as exc:
        return type(exc), str(exc)


# Calls -------------------------------------------------------------------------------------------

def echo(*args, **kwargs):
    return args, kwargs


def named(alpha, beta=0, *, gamma, delta=None):
    return alpha, beta, gamma, delta


def fails(*args, **kwargs):
    raise KeyError(f"{len(args)} and {len(kwargs)}")


class Host:
    def target(self, *args, **kwargs):
        return type(self).__name__, args, kwargs


class KitHost:
    target = bt.variadic  # a kit function, bound as a method


class StaticHost:
    target = staticmethod(echo)


class ClassHost:
    @classmethod
    def target(cls, *args, **kwargs):
        return cls.__name__, args, kwargs


KEYWORDS = ("alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta")


def keywords(count, names=KEYWORDS):
    return {name: 100 + i for i, name in enumerate(names[:count])}


# Counts on both sides of the layer's small stack (nine slots after the free one), with and
# without the method's own object.
SPREADS = [
    ((), None),
    ((1,), None),
    (tuple(range(8)), None),
    (tuple(range(9)), None),
    (tuple(range(10)), None),
    (tuple(range(12)), None),
    ((), {}),
    ((1, 2), {"alpha": 3}),
    (tuple(range(4)), keywords(5)),
    (tuple(range(5)), keywords(5)),
    ((), keywords(8, KEYWORDS[::-1])),
    (tuple(range(12)), keywords(8)),
]


@pytest.mark.parametrize("args, kwargs", SPREADS)
def test_calls_pass_every_argument_in_order(args, kwargs):
    given = kwargs or {}
    results = [(bt.call_with(echo, args, kwargs), (args, given)),
               (bt.call_method_with(Host(), args, kwargs), ("Host", args, given)),
               (bt.call_star_with(echo, args, kwargs), (args, given))]
    for result, expected in results:
        assert result == expected
        received = result[-1]
        assert list(received) == list(given)
        assert all(key is sys.intern(key) for key in received)


CALLS = [
    (named, (1,), {"gamma": 2}),
    (named, (1, 2), {"delta": 4, "gamma": 3}),
    (named, (1, 2, 3), None),
    (named, (), {"gamma": 1}),
    (named, (1,), None),
    (named, (1,), {"gamma": 1, "eta": 2}),
    (named, (1,), {"alpha": 2, "gamma": 3}),
    (bt.variadic, (1,), None),
    (bt.variadic, tuple(range(12)), keywords(8)),
    (bt.variadic, (), {"alpha": 1}),
    (bt.positional, (1,), {"beta": 2}),
    (bt.Record, (1.5,), None),
    (fails, tuple(range(12)), keywords(8)),
    (5, (), None),
]


@pytest.mark.parametrize("callee, args, kwargs", CALLS)
def test_call_outcomes_match_the_interpreter(callee, args, kwargs):
    expected = outcome(lambda: callee(*args, **(kwargs or {})))
    assert outcome(lambda: bt.call_with(callee, args, kwargs)) == expected
    assert outcome(lambda: bt.call_star_with(callee, list(args), kwargs)) == expected


# Kit functions given every further parameter by keyword in parameter order bind straight from the
# dict; other orders, defaults left out and refused keywords go through the protocol.
STAR_CALLS = [
    (bt.keyword_only, (1,), {"b": 2, "c": 3}),
    (bt.keyword_only, (1,), {"c": 3, "b": 2}),
    (bt.keyword_only, (1,), {"b": 2}),
    (bt.keyword_only, (), {"a": 1, "b": 2, "c": 3}),
    (bt.keyword_only, (1,), {"a": 1, "b": 2}),
    (bt.positional, (), {"a": 1, "b": 2}),
    (bt.positional, (1, 2), {"b": 2}),
    (bt.positional_only, (), {"a": 1, "b": 2}),
    (bt.positional_only, (1,), {"b": 2}),
    (bt.floats, (), {"x": 1, "y": 2, "z": 3}),
    (bt.floats, (1,), {"y": "2", "z": 3}),
    (bt.checks, ("n",), {"data": {}, "items": (), "loose": [], "x": 1}),
    (bt.checks, ("n",), {"data": {}, "items": [], "loose": [], "x": 1}),
    (bt.keyword_only, (1,), {"".join(["b"]): 2, "c": 3}),  # an equal key of its own
    (bt.keyword_only, (1,), collections.OrderedDict(b=2, c=3)),
]


@pytest.mark.parametrize("callee, args, kwargs", STAR_CALLS)
def test_star_call_outcomes_match_the_interpreter(callee, args, kwargs):
    expected = outcome(lambda: callee(*args, **kwargs))
    assert outcome(lambda: bt.call_star_with(callee, args, kwargs)) == expected
    assert outcome(lambda: bt.call_star_with(callee, list(args), dict(kwargs))) == expected


METHOD_CALLS = [
    (Host(), tuple(range(12)), keywords(8)),
    (KitHost(), (), None),
    (KitHost(), tuple(range(12)), keywords(8)),
    (StaticHost(), (1, 2), {"alpha": 3}),
    (ClassHost(), (1,), None),
    (types.SimpleNamespace(target=echo), (1,), {"beta": 2}),
    (types.SimpleNamespace(target=fails), (1,), None),
    (object(), (1,), None),
    (types.SimpleNamespace(target=None), (), None),
]


@pytest.mark.parametrize("host, args, kwargs", METHOD_CALLS)
def test_method_call_outcomes_match_the_interpreter(host, args, kwargs):
    expected = outcome(lambda: host.target(*args, **(kwargs or {})))
    assert outcome(lambda: bt.call_method_with(host, args, kwargs)) == expected


def test_callee_errors_pass_through_unchanged():
    error = LookupError("the callee's own")

    def raiser(*args, **kwargs):
        raise error

    host = types.SimpleNamespace(target=raiser)
    for action in (lambda: bt.call_with(raiser, tuple(range(12)), keywords(8)),
                   lambda: bt.call_method_with(host, (), None),
                   lambda: bt.call_star_with(raiser, iter(range(3)))):
        with pytest.raises(LookupError) as info:
            action()
        assert info.value is error


def counting(n):
    yield from range(n)


def failing_midway():
    yield 1
    raise KeyError("midway")


@pytest.mark.parametrize("make_args, kwargs, expected", [
    (lambda: counting(3), None, ((0, 1, 2), {})),
    (lambda: range(2), {"x": 1}, ((0, 1), {"x": 1})),
    (lambda: "ab", {}, (("a", "b"), {})),
    (lambda: type("Row", (tuple,), {})((1, 2)), None, ((1, 2), {})),
    (failing_midway, None, (KeyError, "'midway'")),
    (lambda: 5, None, (TypeError, "'int' object is not iterable")),
])
def test_call_star_takes_any_iterable(make_args, kwargs, expected):
    assert outcome(lambda: bt.call_star_with(echo, make_args(), kwargs)) == expected


# Attributes --------------------------------------------------------------------------------------

class Plain:
    target = 1


class NoneTarget:
    target = None


class MissingByProperty:
    @property
    def target(self):
        raise AttributeError("computed later")


class FailingProperty:
    @property
    def target(self):
        raise ValueError("bad target")


class Fallback:
    def __getattr__(self, name):
        return name.upper()


class FallbackMissing:
    def __getattr__(self, name):
        raise AttributeError(name)


class FallbackFailing:
    def __getattr__(self, name):
        raise KeyError(name)


def interpreter_find(obj):
    try:
        return True, obj.target
    except AttributeError:
        return False, None


@pytest.mark.parametrize("obj", [
    Plain(), Plain, NoneTarget(), MissingByProperty(), FailingProperty(), Fallback(),
    FallbackMissing(), FallbackFailing(), object(), types.SimpleNamespace(target=2),
    types.ModuleType("empty"),
], ids=lambda obj: type(obj).__name__)
def test_get_and_find_attribute(obj):
    assert outcome(lambda: bt.get_target(obj)) == outcome(lambda: obj.target)
    # Missing is an answer, not an error; anything else raised passes through.
    assert outcome(lambda: bt.find_target(obj)) == outcome(lambda: interpreter_find(obj))


def test_find_attribute_cases():
    assert bt.find_target(NoneTarget()) == (True, None)
    assert bt.find_target(MissingByProperty()) == (False, None)
    with pytest.raises(ValueError, match="^bad target$"):
        bt.find_target(FailingProperty())


class Slotted:
    __slots__ = ("other",)


class ReadOnly:
    @property
    def target(self):
        return 0


class Validated:
    @property
    def target(self):
        return self._target

    @target.setter
    def target(self, value):
        if value < 0:
            raise ValueError("negative")
        self._target = value


def stored(obj):
    return getattr(obj, "target", None), getattr(obj, "__dict__", None)


@pytest.mark.parametrize("make, value", [
    (Plain, 3), (types.SimpleNamespace, "x"), (Validated, 2), (Validated, -1), (ReadOnly, 1),
    (Slotted, 1), (object, 1), (lambda: 5, 1),
])
def test_set_attribute(make, value):
    def interpreter():
        obj = make()
        setattr(obj, "target", value)
        return stored(obj)

    def layer():
        obj = make()
        assert bt.set_target(obj, value) is None
        return stored(obj)

    assert outcome(layer) == outcome(interpreter)


class Root:
    target = "root"


class Middle(Root):
    @property
    def target(self):
        return "middle", type(self).__name__


class Leaf(Middle):
    target = "leaf"


@pytest.mark.parametrize("cls, obj", [
    (Leaf, Leaf()), (Middle, Leaf()), (Root, Leaf()), (Middle, Leaf), (Leaf, Middle()),
    (int, "text"),
], ids=str)
def test_super_attribute(cls, obj):
    assert outcome(lambda: bt.super_target(cls, obj)) == outcome(lambda: super(cls, obj).target)


# Truth, comparison, instance and membership tests ------------------------------------------------

class Sized:
    def __init__(self, n):
        self.n = n

    def __len__(self):
        return self.n


class BoolFails:
    def __bool__(self):
        raise ValueError("no truth")


class BoolInt:
    def __bool__(self):
        return 1


@pytest.mark.parametrize("obj", [
    0, 1, -0.0, "", "x", [], [0], None, np.float64(0.0), Sized(0), Sized(3), BoolFails(), BoolInt(),
    np.array([1, 2]),
], ids=repr)
def test_truth(obj):
    assert outcome(lambda: bt.truth_of(obj)) == outcome(lambda: bool(obj))


class Loose:
    """Compares with anything: == gives a text, < fails."""

    def __eq__(self, other):
        return "yes"

    def __lt__(self, other):
        raise ValueError("no order")

    __hash__ = None


OPERATORS = [operator.lt, operator.le, operator.eq, operator.ne, operator.gt, operator.ge]


@pytest.mark.parametrize("a, b", [
    (1, 1.0), (1, 2), ("a", "b"), ((1, 2), (1, 3)), (1, "a"), (Loose(), 1), (2, Loose()),
    (None, None), (float("nan"), float("nan")), (fractions.Fraction(1, 2), 0.5),
], ids=repr)
def test_comparisons(a, b):
    for code, op in enumerate(OPERATORS):
        expected = outcome(lambda: (bool(op(a, b)), op(a, b)))
        assert outcome(lambda: bt.compare_with(a, b, code)) == expected, op.__name__
    assert outcome(lambda: bt.equal(a, b)) == outcome(lambda: bool(a == b))


class Virtual(abc.ABC):
    pass


Virtual.register(int)


class CheckFails(type):
    def __instancecheck__(cls, obj):
        raise KeyError("no check")


class Checked(metaclass=CheckFails):
    pass


@pytest.mark.parametrize("obj, cls", [
    (1, int), (True, int), (1, str), (1, (str, int)), (1, Virtual), ("a", Virtual),
    (1, int | str), (1, 5), (1, Checked),
], ids=repr)
def test_is_instance(obj, cls):
    assert outcome(lambda: bt.instance_of(obj, cls)) == outcome(lambda: isinstance(obj, cls))


class Holds:
    def __contains__(self, item):
        return "yes" if item else ""


class OnlyIterable:
    def __iter__(self):
        return iter([1, 2])


@pytest.mark.parametrize("container, item", [
    ([1, 2], 2), ([1, 2], 3), ({"a": 1}, "a"), ({"a": 1}, 1), ("abc", "bc"), ("abc", 1), (5, 1),
    (Holds(), 1), (Holds(), 0), ([float("nan")], float("nan")), (OnlyIterable(), 2),
    ({1: 2}, []),
], ids=repr)
def test_contains(container, item):
    assert outcome(lambda: bt.contains_item(container, item)) == outcome(lambda: item in container)


# Numbers -----------------------------------------------------------------------------------------

class Indexy:
    """An integer only through __index__."""

    def __index__(self):
        return 7


@pytest.mark.parametrize("value", [
    0, -3, True, 2**53 + 1, 1.5, Indexy(), np.float32(0.1), fractions.Fraction(1, 3),
    2**1024,
], ids=repr)
def test_to_double_is_float_of_a_real_number(value):
    result = outcome(lambda: bt.to_float(value))
    assert result == outcome(lambda: float(value))


@pytest.mark.parametrize("value, message", [
    ("1.5", "must be real number, not str"),
    (None, "must be real number, not NoneType"),
    (b"1", "must be real number, not bytes"),
])
def test_to_double_refuses_text_and_none(value, message):
    assert outcome(lambda: bt.to_float(value)) == (TypeError, message)


@pytest.mark.parametrize("value, expected", [
    (5, 5), (-5, -5), (True, 1), (Indexy(), 7), (np.int64(3), 3),
    (2**63 - 1, 2**63 - 1), (-2**63, -2**63),
    (2**63, (OverflowError, "cannot fit 'int' into an index-sized integer")),
    (-2**63 - 1, (OverflowError, "cannot fit 'int' into an index-sized integer")),
    (1.5, (TypeError, "'float' object cannot be interpreted as an integer")),
    ("1", (TypeError, "'str' object cannot be interpreted as an integer")),
], ids=repr)
def test_to_index(value, expected):
    assert outcome(lambda: bt.index_of(value)) == expected


class Reflected:
    def __radd__(self, other):
        return "radd", other

    def __sub__(self, other):
        return NotImplemented


ARITHMETIC = {"add": operator.add, "subtract": operator.sub, "multiply": operator.mul,
              "true_divide": operator.truediv}


@pytest.mark.parametrize("name, a, b", [
    ("add", 1, 2), ("add", 0.1, 0.2), ("add", "a", "b"), ("add", [1], [2]), ("add", 1, "a"),
    ("add", 1, Reflected()), ("add", 2**64, 1.0),
    ("subtract", 5, 7), ("subtract", {1, 2}, {1}), ("subtract", Reflected(), 1),
    ("multiply", "ab", 3), ("multiply", 2, [0]), ("multiply", 1e308, 10),
    ("true_divide", 7, 2), ("true_divide", 1, 0), ("true_divide", 1.0, 0.0),
    ("true_divide", fractions.Fraction(1, 3), 2), ("true_divide", 2**1100, 1),
], ids=repr)
def test_binary_arithmetic(name, a, b):
    assert outcome(lambda: bt.arithmetic(name, a, b)) == outcome(lambda: ARITHMETIC[name](a, b))


@pytest.mark.parametrize("value", [5, -0.0, 0.0, True, fractions.Fraction(1, 3), "a", None],
                         ids=repr)
def test_negative(value):
    assert outcome(lambda: bt.arithmetic("negative", value)) == outcome(lambda: -value)


def test_arithmetic_on_arrays_keeps_numpy_semantics():
    a, b = np.array([1.0, 2.0]), np.array([4.0, 0.0])
    with np.errstate(divide="ignore"):
        assert np.array_equal(bt.arithmetic("true_divide", a, b), a / b)
    assert np.array_equal(bt.arithmetic("negative", a), -a)


# Unpacking ---------------------------------------------------------------------------------------

class IterFails:
    def __iter__(self):
        raise TypeError("refuses iteration")


class BadIterator:
    def __iter__(self):
        return 5


class Listed(list):
    pass


def interpreter_unpack(obj, count):
    names = ", ".join(f"v{i}" for i in range(count))
    namespace = {"obj": obj}
    exec(f"[{names}] = obj\nresult = ({names}{',' if count else ''})", namespace)
    return namespace["result"]


UNPACKS = [
    (lambda: (1, 2, 3), 3, (1, 2, 3)),
    (lambda: [1, 2, 3], 3, (1, 2, 3)),
    (lambda: counting(3), 3, (0, 1, 2)),
    (lambda: "ab", 2, ("a", "b")),
    (lambda: {"k": 1, "j": 2}, 2, ("k", "j")),
    (lambda: (), 0, ()),
    (lambda: [], 1, (ValueError, "not enough values to unpack (expected 1, got 0)")),
    (lambda: (1, 2), 3, (ValueError, "not enough values to unpack (expected 3, got 2)")),
    (lambda: counting(2), 3, (ValueError, "not enough values to unpack (expected 3, got 2)")),
    (lambda: counting(5), 2, (ValueError, "too many values to unpack (expected 2)")),
    (lambda: Listed([1, 2, 3]), 2, (ValueError, "too many values to unpack (expected 2)")),
    (lambda: 5, 2, (TypeError, "cannot unpack non-iterable int object")),
    (lambda: None, 1, (TypeError, "cannot unpack non-iterable NoneType object")),
    (IterFails, 2, (TypeError, "refuses iteration")),
    (failing_midway, 2, (KeyError, "'midway'")),
    (failing_midway, 1, (KeyError, "'midway'")),  # the check for a surplus item fails
    # The interpreter's texts alone: from 3.14 on they tell the size of an exact list, tuple or
    # dict, and from 3.15 on they name the __iter__ that gives no iterator.
    (lambda: [1, 2, 3], 2, None),
    (lambda: (1, 2, 3), 2, None),
    (lambda: {"k": 1, "j": 2, "i": 3}, 2, None),
    (BadIterator, 2, None),
]


@pytest.mark.parametrize("make, count, expected", UNPACKS)
def test_unpack(make, count, expected):
    interpreter = outcome(lambda: interpreter_unpack(make(), count))
    assert outcome(lambda: bt.unpack_n(make(), count)) == interpreter
    assert expected is None or interpreter == expected


# Items and indices -------------------------------------------------------------------------------

@pytest.mark.parametrize("obj, index, expected", [
    ([10, 20, 30], 1, 20),
    ([10, 20, 30], -1, 30),
    ([10, 20, 30], 3, (IndexError, "list index out of range")),
    ((1, 2), 5, (IndexError, "tuple index out of range")),
    ("abc", -3, "a"),
    (range(5), 4, 4),
    ({1: "a"}, 1, "a"),
    ({1: "a"}, 0, (KeyError, "0")),
    (types.MappingProxyType({2: "b"}), 2, "b"),
    ([1, 2], True, 2),
    ([1], 2**70, (OverflowError, "cannot fit 'int' into an index-sized integer")),
    ([1], 1.5, (TypeError, "'float' object cannot be interpreted as an integer")),
    (5, 0, (TypeError, "'int' object is not subscriptable")),
], ids=repr)
def test_item_by_integer(obj, index, expected):
    assert outcome(lambda: bt.item_at(obj, index)) == expected


@pytest.mark.parametrize("make, key, value", [
    (lambda: {"a": 1}, "a", 2), (lambda: {}, (1, 2), "t"), (lambda: [0, 1], -1, 9),
    (lambda: [0, 1], 2, 9), (lambda: (0, 1), 0, 9), (lambda: {}, [], 1),
    (lambda: [0, 1, 2], slice(0, 2), [7]),
], ids=repr)
def test_get_and_set_item(make, key, value):
    def interpreter():
        obj = make()
        obj[key] = value
        return obj, obj[key]

    def layer():
        obj = make()
        assert bt.set_item_of(obj, key, value) is obj
        return obj, bt.get_item_of(obj, key)

    assert outcome(layer) == outcome(interpreter)


@pytest.mark.parametrize("obj, start, stop", [
    ([0, 1, 2, 3], 1, 3), ([0, 1, 2, 3], None, 2), ([0, 1, 2, 3], -2, None), ("abcd", None, None),
    ((0, 1, 2), 5, 9), ({"a": 1}, 0, 1), ([0, 1], "a", None),
], ids=repr)
def test_slice(obj, start, stop):
    assert outcome(lambda: bt.slice_of(obj, start, stop)) == outcome(lambda: obj[start:stop])


@pytest.mark.parametrize("index, count, expected", [
    (0, 3, 0), (2, 3, 2), (True, 3, 1), (False, 3, 0),
    (3, 3, (IndexError, "list index out of range")),
    (-1, 3, (IndexError, "list index out of range")),
    (0, 0, (IndexError, "list index out of range")),
    (2**100, 3, (IndexError, "list index out of range")),
    (-2**100, 3, (IndexError, "list index out of range")),
    (1.0, 3, (TypeError, "list indices must be integers, not float")),
    ("1", 3, (TypeError, "list indices must be integers, not str")),
    (None, 3, (TypeError, "list indices must be integers, not NoneType")),
], ids=repr)
def test_list_index(index, count, expected):
    assert outcome(lambda: bt.list_index_of(index, count)) == expected


# Length and iteration ----------------------------------------------------------------------------

@pytest.mark.parametrize("make", [
    lambda: [1, 2], lambda: (1,), lambda: "ab", lambda: {"k": 1}, lambda: range(3),
    lambda: counting(3), lambda: 5, lambda: Sized(2), OnlyIterable, failing_midway, BadIterator,
])
def test_length_and_iteration(make):
    probes = [(bt.length_of, len), (bt.tuple_of, tuple), (bt.list_of, list),
              (bt.drain, lambda obj: list(iter(obj)))]
    for probe, builtin in probes:
        assert outcome(lambda: probe(make())) == outcome(lambda: builtin(make())), builtin


def test_length_and_iteration_results():
    assert bt.length_of(range(3)) == 3
    assert type(bt.tuple_of([1, 2])) is tuple and type(bt.list_of((1, 2))) is list
    assert bt.drain(counting(2)) == [0, 1]
    with pytest.raises(KeyError, match="midway"):
        bt.drain(failing_midway())


def test_failure_without_pending_error_is_a_system_error():
    with pytest.raises(SystemError, match="^a C API call failed without setting an error$"):
        bt.fail_without_error()


def test_new_dict_keeps_the_entries_in_order():
    value = [1]
    made = bt.pair_dict(value, None)
    assert made == {"first": [1], "second": None} and list(made) == ["first", "second"]
    assert made["first"] is value


@pytest.mark.parametrize("value, type_name", [(b"x", "bytes"), (5, "int"), (None, "NoneType")])
def test_argument_type_refusal_text(value, type_name):
    with pytest.raises(TypeError) as info:
        bt.refuse_type("file_content", "bytes", value)
    assert str(info.value) == (f"Argument 'file_content' has incorrect type (expected bytes, got "
                               f"{type_name})")
