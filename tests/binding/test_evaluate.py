"""The declaration tables' expression evaluator: the value and the error of the compiled
expression."""

import collections
import typing

import pytest
from hypothesis import given, settings, strategies as st

from tarnel import _bindtest as bt

# The compiler's warnings for constants that cannot be subscripted or called.
pytestmark = pytest.mark.filterwarnings("ignore::SyntaxWarning")


class Probe:
    inner = collections.OrderedDict
    Kind = typing.Optional

    def __init__(self, *args):
        self.args = args

    def __eq__(self, other):
        return type(other) is Probe and other.args == self.args

    def __hash__(self):
        return hash(self.args)

    @classmethod
    def make(cls, *args):
        return cls(*args)


class Lookups(dict):
    """A class namespace that is not an exact dict."""


def scope():
    return {"__builtins__": __builtins__, "typing": typing, "Probe": Probe, "List": typing.List,
            "Tuple": typing.Tuple, "Union": typing.Union, "Optional": typing.Optional,
            "Dict": typing.Dict, "Literal": typing.Literal, "Callable": typing.Callable,
            "Any": typing.Any, "shadowed": 1}


def outcome(run):
    try:
        value = run()
        if callable(value) and getattr(value, "__name__", "") == "<lambda>":
            value = value()
    except Exception as e:  # noqa: BLE001 - the error is what is compared
        return "error", type(e), str(e)
    return "value", type(value), value


def compare(expr, locals_=None):
    globals_ = scope()
    # compile() keeps a leading space, as the C API's evaluation does (eval() strips it).
    expected = outcome(lambda: eval(compile(expr, "<string>", "eval"), scope(),
                                    None if locals_ is None else dict(locals_)))
    got = outcome(lambda: bt.evaluate(expr, globals_, None if locals_ is None else locals_))
    assert got == expected
    assert set(globals_) == set(scope())


@pytest.mark.parametrize("expr", [
    "Probe", "int", "shadowed", "missing", "Probe.inner", "Probe.missing", "typing.List[int]",
    "Dict[str, Any]", "Tuple[float, float, float]", "Tuple[int, ...]", "Optional['Probe']",
    "Union[None, Tuple[float, float]]", "Literal[50, 75, 100]", "Literal[-1, 0, 2.5, -0.0]",
    "Callable[[int, str], None]", "Probe(1, 'a', None, True, False)", "Probe.make()",
    "Probe(221, 221, 221).args", "(0.0, 100.0)", "(1,)", "()", "(Probe)", "[1, 2]", "[]",
    "Tuple[()]", "Probe(x=1)", "Probe(1)(2)", "2 * 3", "-shadowed", "- 1", "01", "00", "1_000",
    "1e3", "1.", ".5", "'a' 'b'", "'a\\tb'", "\"it's\"", "'Probe.inner'", "''", " Probe",
    "Probe ", "Probe[", "Probe.", "None.x", "True", "List[int,]", "Dict[str,  Any ]",
    "Probe.Kind[int]", "shadowed[0]", "Probe()[0]", "lambda: 1 + 1", "not_here.attr", "Tuple[]",
    "Probe('é')", "é", "{}", "{'a': 1}", "Probe(*[1])",
])
def test_expressions_evaluate_as_eval_does(expr):
    compare(expr)


@pytest.mark.parametrize("locals_", [{"shadowed": 2, "Probe": int}, Lookups(shadowed=3)])
@pytest.mark.parametrize("expr", ["shadowed", "Probe", "Tuple[shadowed, Probe]", "missing"])
def test_locals_come_first(expr, locals_):
    compare(expr, locals_)


names = st.sampled_from(["Probe", "int", "typing", "List", "Tuple", "Union", "Optional", "Any",
                         "shadowed", "missing", "None", "True", "..."])
atoms = names | st.integers(-20, 300).map(str) | st.sampled_from(["'Probe'", "'a b'", "1.5"])


def extend(inner):
    items = st.lists(inner, min_size=0, max_size=3).map(", ".join)
    return st.one_of(
        st.tuples(inner, st.sampled_from(["inner", "make", "Kind", "args", "List", "x"]))
        .map(".".join),
        st.tuples(inner, items).map(lambda t: f"{t[0]}[{t[1]}]"),
        st.tuples(inner, items).map(lambda t: f"{t[0]}({t[1]})"),
        items.map(lambda t: f"({t})"), items.map(lambda t: f"({t},)"),
        items.map(lambda t: f"[{t}]"))


@settings(max_examples=400, derandomize=True, deadline=None)
@given(st.recursive(atoms, extend, max_leaves=8))
def test_generated_expressions_evaluate_as_eval_does(expr):
    compare(expr)
