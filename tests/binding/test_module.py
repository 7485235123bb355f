"""Module frame: namespace order, load failures, and the shared services."""

import logging
import math
import struct
import subprocess
import sys
import textwrap
import warnings

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel._bindtest as bt
from tarnel.errors import ExecutionError

from tests.scale import examples

INTERPRETER_ENTRIES = ["__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__",
                       "__builtins__"]


def run_python(code, **env):
    import os

    full_env = dict(os.environ, **env)
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, env=full_env, timeout=60)


def test_namespace_holds_exactly_the_bound_names_in_order():
    names = list(vars(bt))
    assert names[:len(INTERPRETER_ENTRIES)] == INTERPRETER_ENTRIES
    assert names[len(INTERPRETER_ENTRIES):] == [
        "time", "warnings", "ABC", "abstractmethod", "Optional", "logger", "positional", "call_class",
        "defaults", "keyword_only", "variadic", "positional_only", "only_kwargs", "floats",
        "checks", "returns_dict", "returns_str", "annotated", "clock", "find_time", "log_info",
        "raise_error", "raise_with_cause", "raise_from_none", "isclose", "float_text",
        "evaluate", "call_with_dict", "warn", "warn_ignored", "Record", "Base", "Plain", "Text", "Pair",
        "Counted", "call_with", "call_method_with", "call_star_with", "find_target", "get_target",
        "set_target", "super_target", "truth_of", "equal", "compare_with", "instance_of",
        "contains_item", "to_float", "index_of", "arithmetic", "unpack_n", "item_at",
        "get_item_of", "pair_dict", "refuse_type", "set_item_of", "slice_of", "list_index_of", "length_of", "tuple_of",
        "list_of", "drain", "fail_without_error", "layout_routes", "class_lookup", "class_stamp",
        "class_stamp_holds", "watch_dict", "dict_stamp", "held_get", "remembered_get", "held_set", "held_read",
        "held_total", "lacks", "helper", "use_helper", "use_both",
        "kept_helper", "Built", "recurse", "misread", "fresh_function", "literals"]
    assert bt.logger.name == "tarnel._bindtest"
    assert bt.__doc__ is None


@pytest.mark.parametrize(
    "mode, message",
    [("import", "ImportError: cannot import name missing_name"),
     ("silent", "ImportError: init tarnel._bindtest_derived")],
)
def test_failed_load(mode, message):
    result = run_python(
        """
        import os, traceback
        try:
            import tarnel._bindtest_derived
        except ImportError:
            text = traceback.format_exc()
            print(any(line.endswith("in init tarnel._bindtest_derived") for line in text.splitlines()))
            print(text.splitlines()[-1])
        else:
            print("loaded")
        # The failed module object is released: a later load succeeds.
        del os.environ["TARNEL_BINDTEST_FAIL"]
        import tarnel._bindtest_derived as d
        print(d.Derived().kind)
        """,
        TARNEL_BINDTEST_FAIL=mode,
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["True", message, "derived"]


def test_load_time_warnings_are_ignored_and_filters_restored():
    result = run_python(
        """
        import warnings
        warnings.simplefilter("error")
        before = list(warnings.filters)
        import tarnel._bindtest
        print(warnings.filters == before)
        """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True"]


@pytest.mark.parametrize("fail", [False, True])
def test_warnings_context_restores_filters(fail):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        before = list(warnings.filters)
        if fail:
            with pytest.raises(RuntimeError, match="failed inside"):
                bt.warn_ignored(True)
        else:
            bt.warn_ignored(False)
        assert warnings.filters == before
        assert caught == []
        bt.warn("heard")
        assert [str(w.message) for w in caught] == ["heard"]


def test_module_names_are_looked_up_at_call_time(monkeypatch):
    class FakeTime:
        @staticmethod
        def time():
            return 123.0

    monkeypatch.setattr(bt, "time", FakeTime)
    assert bt.clock() == 123.0
    assert bt.find_time() is FakeTime
    monkeypatch.delattr(bt, "time")
    with pytest.raises(NameError, match="name 'time' is not defined"):
        bt.clock()
    assert bt.find_time() is None
    monkeypatch.setattr("builtins.time", FakeTime, raising=False)
    assert bt.find_time() is FakeTime


def test_raising_services():
    with pytest.raises(ExecutionError, match="^boom$"):
        bt.raise_error("ExecutionError", "boom")
    with pytest.raises(ValueError) as info:
        bt.raise_with_cause()
    assert isinstance(info.value.__cause__, KeyError)
    assert info.value.__suppress_context__
    with pytest.raises(ValueError) as info:
        bt.raise_from_none()
    assert info.value.__cause__ is None and info.value.__suppress_context__


@pytest.mark.parametrize("text", ["\ud800", "a\udcffb", "é \U0001f600"], ids=ascii)
def test_messages_keep_the_text(caplog, text):
    with pytest.raises(ExecutionError) as info:
        bt.raise_error("ExecutionError", text)
    assert info.value.args == (text,)
    with pytest.warns(UserWarning) as caught:
        bt.warn(text)
    assert [str(w.message) for w in caught] == [text]
    with caplog.at_level(logging.INFO, logger="tarnel._bindtest"):
        bt.log_info(text)
    assert [r.getMessage() for r in caplog.records] == [text]


def test_logging_service(caplog):
    with caplog.at_level(logging.INFO, logger="tarnel._bindtest"):
        bt.log_info("hello")
    assert [(r.name, r.levelname, r.getMessage()) for r in caplog.records] == [
        ("tarnel._bindtest", "INFO", "hello")]


ISCLOSE_CASES = [
    (1.0, 1.0 + 1e-10, 1e-9, 0.0), (1.0, 1.001, 1e-9, 0.0), (0.0, 1e-12, 1e-9, 0.0),
    (0.0, 1e-12, 1e-9, 1e-10), (1e300, 1e300 * (1 + 1e-10), 1e-9, 0.0),
    (math.inf, math.inf, 1e-9, 0.0), (math.inf, -math.inf, 1e-9, 0.0), (math.inf, 1e308, 0.5, 0.0),
    (math.nan, math.nan, 1e-9, 0.0), (-0.0, 0.0, 0.0, 0.0), (5.0, 5.5, 0.1, 0.0),
    (5.0, 5.6, 0.1, 0.0), (1.0, 1.0001, 0.0, 1e-4), (1e-4, 2e-4, 1e-9, 1e-4),
]


@pytest.mark.parametrize("a, b, rel, abs_", ISCLOSE_CASES)
def test_isclose_matches_math(a, b, rel, abs_):
    assert bt.isclose(a, b, rel_tol=rel, abs_tol=abs_) is math.isclose(a, b, rel_tol=rel, abs_tol=abs_)


def test_isclose_refuses_negative_tolerances():
    with pytest.raises(ValueError, match="tolerances must be non-negative"):
        bt.isclose(1, 1, rel_tol=-1)


@pytest.mark.parametrize(
    "value",
    [0.0, -0.0, 0.1, 0.1 + 0.2, 1.0, 1e16, 1e15, 123456789012345678.0, 1e-5, 1e-4, 5e-324,
     1.7976931348623157e308, math.pi, -2.5, math.inf, -math.inf, math.nan, 25.5],
)
def test_float_text_matches_repr(value):
    assert bt.float_text(value) == repr(value) == str(value)


# Simple values and edges, and doubles of any bit pattern.
any_float = st.floats() | st.integers(0, 2 ** 64 - 1).map(
    lambda bits: struct.unpack("<d", bits.to_bytes(8, "little"))[0])


@settings(max_examples=examples(3000))
@given(value=any_float)
def test_float_text_of_any_float(value):
    assert bt.float_text(value) == repr(value)


@pytest.mark.parametrize(
    "replace",
    [lambda value: setattr(bt, "time", value), lambda value: vars(bt).__setitem__("time", value),
     lambda value: vars(bt).update(time=value), lambda value: (delattr(bt, "time"), setattr(bt, "time", value))],
)  # fmt: skip
def test_repeated_lookups_see_each_new_value(monkeypatch, replace):
    import time

    class First:
        time = staticmethod(lambda: 1.0)

    class Second:
        time = staticmethod(lambda: 2.0)

    monkeypatch.setattr(bt, "time", First)
    assert [bt.clock() for _ in range(3)] == [1.0] * 3
    replace(Second)
    assert [bt.clock() for _ in range(3)] == [2.0] * 3 and bt.find_time() is Second
    vars(bt)["other"] = 1  # another name changed: the looked-up value still holds
    assert bt.clock() == 2.0
    del vars(bt)["other"]
    monkeypatch.setattr(bt, "time", time)
