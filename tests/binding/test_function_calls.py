"""Kit function calls: the recursion guard, bodies reading their arguments, literal declarations
and the release of what a function holds."""

import gc
import inspect
import re
import sys

import pytest

import tarnel._bindtest as bt

RECURSION = "maximum recursion depth exceeded"


def c_guard():
    """The text of the interpreter's C recursion guard up to where it is met, as a pattern: as its
    refusal of a deep repr words it (from 3.14 on it tells the machine stack it measured)."""
    depth = 1000
    while True:
        value = []
        for _ in range(depth):
            value = [value]
        try:
            repr(value)
        except RecursionError as error:
            return re.sub(r"\d+", r"\\d+", re.escape(str(error).split(" while ")[0]))
        depth *= 4


C_GUARD = c_guard()


@pytest.fixture
def recursion_limit():
    """Sets the interpreter's recursion limit to the current depth plus the given headroom."""
    saved = sys.getrecursionlimit()

    def current_depth():
        frame, depth = sys._getframe(), 0
        while frame:
            frame, depth = frame.f_back, depth + 1
        return depth

    yield lambda headroom: sys.setrecursionlimit(current_depth() + headroom)
    sys.setrecursionlimit(saved)


def round_trips(guard):
    """How many times Python and a kit function call each other before RecursionError, whose
    text begins with the pattern `guard`."""
    count = 0

    def back(again):
        nonlocal count
        count += 1
        return bt.recurse(again)

    # Whichever side reaches the limit raises: the Python frame or the kit call.
    with pytest.raises(RecursionError, match=f"^{guard}"):
        bt.recurse(back)
    return count


# The levels of sys.getrecursionlimit() that a round trip takes: the Python frame, and on 3.11
# the kit call, whose recursion guard counts C calls against a limit of their own since 3.12.
TRIP_LEVELS = 2 if sys.version_info < (3, 12) else 1


def test_recursion_through_python_stops_at_the_limit(recursion_limit):
    recursion_limit(200)
    low = round_trips(RECURSION)
    recursion_limit(400)
    high = round_trips(RECURSION)
    assert high - low == 200 // TRIP_LEVELS
    # One more: the fixture measures the depth in its helper, a frame deeper than round_trips.
    assert 0 < low <= 200 // TRIP_LEVELS + 1


@pytest.mark.skipif(sys.version_info < (3, 12), reason="one recursion limit counts every call")
def test_recursion_under_a_high_limit_stops_at_the_c_limit(recursion_limit):
    """The kit calls' guard ends the round trips, however high sys.getrecursionlimit() is."""
    recursion_limit(1_000_000)
    deep = round_trips(C_GUARD)
    recursion_limit(2_000_000)
    assert round_trips(C_GUARD) == deep
    assert 200 < deep < 1_000_000


def test_native_recursion_stops_at_the_limit():
    for _ in range(3):
        with pytest.raises(RecursionError, match=f"^{C_GUARD} while calling a Python object$"):
            bt.recurse(bt.recurse)
    assert bt.recurse(lambda again: "done") == "done"


@pytest.mark.parametrize("fail", [
    lambda: bt.positional(),  # refused while binding arguments
    lambda: bt.raise_error("ExecutionError", "x"),  # raised by the body
    lambda: bt.returns_dict(1),  # refused after the body
])
def test_every_exit_leaves_the_recursion_guard(fail, recursion_limit):
    recursion_limit(50)
    for _ in range(200):
        with pytest.raises(Exception) as info:
            fail()
        assert not isinstance(info.value, RecursionError)
    assert bt.positional(1, 2) == (1, 2)


def test_body_reading_more_arguments_than_declared():
    message = "^a function body reads 2 arguments of a function with 1$"
    with pytest.raises(RuntimeError, match=message):
        bt.misread(1)


def test_literal_defaults_and_annotations():
    f = bt.literals
    assert f.__defaults__ == (True, 7, 2.0, 0.5, "x", bt.Plain.B, Ellipsis)
    assert [type(d) for d in f.__defaults__[:4]] == [bool, int, float, float]
    assert f.__kwdefaults__ == {"raw": None, "kind": -3}
    assert f.__annotations__ == {"ratio": float, "mode": bt.Plain, "marker": bt.Record,
                                 "raw": bytes, "kind": int, "return": tuple}
    assert str(inspect.signature(f)) == (
        "(flag=True, count=7, ratio: float = 2.0, scale=0.5, label='x', "
        "mode: tarnel._bindtest.Plain = <Plain.B: 2>, marker: tarnel._bindtest.Record = Ellipsis, "
        "*, raw: bytes = None, kind: int = -3) -> tuple")


@pytest.mark.parametrize("args, kwargs, expected", [
    ((), {}, (True, 7, 2.0, 0.5, "x", bt.Plain.B, Ellipsis, None, -3)),
    ((False, 1, 3), {"kind": "k"}, (False, 1, 3.0, 0.5, "x", bt.Plain.B, Ellipsis, None, "k")),
    ((0, 0, True, 1), {"raw": 1}, (0, 0, 1.0, 1, "x", bt.Plain.B, Ellipsis, 1, -3)),
])
def test_literal_declarations_bind(args, kwargs, expected):
    result = bt.literals(*args, **kwargs)
    assert result == expected
    assert type(result[2]) is float  # converted on entry: the annotation is float


def test_dropped_functions_release_their_parameter_names():
    names = [sys.intern("fresh_positional"), sys.intern("fresh_keyword")]
    fresh = bt.fresh_function()
    assert fresh(2, fresh_keyword="k") == (2.0, "k")
    assert list(fresh.__annotations__) == names and list(fresh.__kwdefaults__) == names[1:]
    del fresh
    gc.collect()
    before = [sys.getrefcount(name) for name in names]
    for _ in range(1000):
        bt.fresh_function()
    gc.collect()
    assert [sys.getrefcount(name) for name in names] == before
