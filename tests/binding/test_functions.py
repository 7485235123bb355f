"""Function objects: argument binding, conversions, checks, introspection."""

import collections
import copy
import functools
import inspect
import pickle

import numpy as np
import pytest

import tarnel._bindtest as bt
import tarnel._bindtest_derived as bd
from tests.interpreter import running


class MyStr(str):
    pass


class MyDict(dict):
    pass


class Floaty:
    def __float__(self):
        return 2.5


class Indexy:
    def __index__(self):
        return 7


ARGUMENT_ERRORS = [
    (bt.positional, (1,), {}, "positional() takes exactly 2 positional arguments (1 given)"),
    (bt.positional, (1, 2, 3), {}, "positional() takes exactly 2 positional arguments (3 given)"),
    (bt.positional, (), {"b": 1}, "positional() takes exactly 2 positional arguments (0 given)"),
    (bt.positional, (), {"a": 1}, "positional() takes exactly 2 positional arguments (1 given)"),
    # A missing positional is reported before a repeated one.
    (bt.positional, (1,), {"a": 2}, "positional() takes exactly 2 positional arguments (1 given)"),
    (bt.positional, (1, 2), {"a": 2}, "positional() got multiple values for keyword argument 'a'"),
    (bt.positional, (1, 2), {"c": 3}, "positional() got an unexpected keyword argument 'c'"),
    (bt.defaults, (), {}, "defaults() takes at least 1 positional argument (0 given)"),
    (bt.defaults, (1, 2, 3, 4), {}, "defaults() takes at most 3 positional arguments (4 given)"),
    (bt.keyword_only, (1,), {}, "keyword_only() needs keyword-only argument b"),
    (bt.keyword_only, (1,), {"c": 3}, "keyword_only() needs keyword-only argument b"),
    (bt.defaults, (), {"c": "y"}, "defaults() takes at least 1 positional argument (0 given)"),
    (bt.keyword_only, (1, 2), {}, "keyword_only() takes exactly 1 positional argument (2 given)"),
    (bt.keyword_only, (1,), {"b": 2, "d": 3}, "keyword_only() got an unexpected keyword argument 'd'"),
    (bt.variadic, (), {}, "variadic() takes at least 1 positional argument (0 given)"),
    (bt.positional_only, (), {"a": 1, "b": 2}, "positional_only() takes exactly 2 positional arguments (0 given)"),
    (bt.positional_only, (1,), {"a": 1, "b": 2}, "positional_only() got an unexpected keyword argument 'a'"),
    (bt.only_kwargs, (1,), {}, "only_kwargs() takes exactly 0 positional arguments (1 given)"),
    (bt.Record, (), {}, "__init__() takes at least 2 positional arguments (1 given)"),
    (bt.Record, (1, "a", 3), {}, "__init__() takes at most 3 positional arguments (4 given)"),
    (bt.Record, (1,), {"x": 1}, "__init__() got multiple values for keyword argument 'x'"),
    (bt.Base.twice, (), {}, "twice() takes at least 1 positional argument (0 given)"),
]


@pytest.mark.parametrize("fn, args, kwargs, message", ARGUMENT_ERRORS)
def test_argument_errors(fn, args, kwargs, message):
    with pytest.raises(TypeError) as info:
        fn(*args, **kwargs)
    assert str(info.value) == message


def test_keyword_names_must_be_strings():
    with pytest.raises(TypeError, match=r"^positional\(\) keywords must be strings$"):
        bt.call_with_dict(bt.positional, (1,), {1: 2})
    assert bt.call_with_dict(bt.positional, (1,), {"b": 2}) == (1, 2)


BINDINGS = [
    (bt.positional, (1, 2), {}, (1, 2)),
    (bt.positional, (), {"b": 2, "a": 1}, (1, 2)),
    (bt.defaults, (1,), {}, (1, 1, "x")),
    (bt.defaults, (1,), {"c": "y"}, (1, 1, "y")),
    (bt.defaults, (), {"a": 1}, (1, 1, "x")),
    (bt.defaults, (), {"c": "y", "a": 1}, (1, 1, "y")),
    (bt.keyword_only, (1,), {"b": 5}, (1, 5, 2)),
    (bt.keyword_only, (), {"c": 0, "b": 5, "a": 1}, (1, 5, 0)),
    (bt.variadic, (1,), {}, (1, 0, (), {})),
    (bt.variadic, (1, 2, 3, 4), {"z": 5}, (1, 2, (3, 4), {"z": 5})),
    (bt.variadic, (), {"a": 1, "z": 5}, (1, 0, (), {"z": 5})),
    (bt.positional_only, (1,), {"b": 2}, (1, 2)),
    (bt.only_kwargs, (), {"a": 1, "b": 2}, ({"a": 1, "b": 2},)),
    (bt.Base.twice, (1,), {}, (1, 2)),
]


@pytest.mark.parametrize("fn, args, kwargs, expected", BINDINGS)
def test_binding(fn, args, kwargs, expected):
    assert fn(*args, **kwargs) == expected


def test_positional_only_name_goes_to_kwargs():
    # A keyword that names a positional-only parameter is an ordinary extra keyword.
    assert bt.variadic.__name__ == "variadic"
    assert bt.positional_only(1, 2) == (1, 2)


@pytest.mark.parametrize(
    "value, expected",
    [(1, 1.0), (True, 1.0), (2.5, 2.5), (np.float64(0.5), 0.5), (np.int32(3), 3.0),
     (Floaty(), 2.5), (Indexy(), 7.0), (float("inf"), float("inf")),
     (2**53 + 1, float(2**53 + 1)), (-(10**300), float(-(10**300)))],
)
def test_float_conversion(value, expected):
    x, y, z = bt.floats(value)
    assert type(x) is float and x == expected
    assert type(y) is float and y == 0.0
    assert z is None


@pytest.mark.parametrize(
    "value, message",
    [("1.5", "must be real number, not str"), (None, "must be real number, not NoneType"),
     (object(), "must be real number, not object"), ([1], "must be real number, not list")],
)
def test_float_conversion_refused(value, message):
    with pytest.raises(TypeError) as info:
        bt.floats(value)
    assert str(info.value) == message


def test_float_conversion_of_an_int_too_large():
    with pytest.raises(OverflowError) as info:
        bt.floats(10**400)
    assert str(info.value) == "int too large to convert to float"


def test_float_with_none_default_is_not_converted():
    marker = object()
    assert bt.floats(1, 2, marker)[2] is marker
    assert bt.floats(1, 2, "text")[2] == "text"


EXACT_TYPE_ERRORS = [
    ({"name": MyStr("a")}, "Argument 'name' has incorrect type (expected str, got MyStr)"),
    ({"name": 1}, "Argument 'name' has incorrect type (expected str, got int)"),
    ({"name": "a", "data": MyDict()}, "Argument 'data' has incorrect type (expected dict, got MyDict)"),
    ({"name": "a", "data": collections.OrderedDict()},
     "Argument 'data' has incorrect type (expected dict, got collections.OrderedDict)"),
    ({"name": "a", "items": (1,)}, "Argument 'items' has incorrect type (expected list, got tuple)"),
    # Every float conversion comes before the first exact-type test.
    ({"name": 1, "x": "bad"}, "must be real number, not str"),
    ({"name": 1, "data": 1}, "Argument 'name' has incorrect type (expected str, got int)"),
]


@pytest.mark.parametrize("kwargs, message", EXACT_TYPE_ERRORS)
def test_exact_type_checks(kwargs, message):
    with pytest.raises(TypeError) as info:
        bt.checks(**kwargs)
    assert str(info.value) == message


def test_exact_type_checks_accept_exact_type_or_none():
    assert bt.checks(None, None, None) == (None, None, None, None, 1.0)
    assert bt.checks("a", {}, [], loose=(1,), x=2) == ("a", {}, [], (1,), 2.0)


@pytest.mark.parametrize(
    "fn, value, message",
    [(bt.returns_dict, 1, "Expected dict, got int"),
     (bt.returns_dict, MyDict(), "Expected dict, got MyDict"),
     (bd.text_result, 1, "Expected unicode, got float")],
)
def test_result_checks(fn, value, message):
    with pytest.raises(TypeError) as info:
        fn(value)
    assert str(info.value) == message


def test_result_checks_pass():
    d = {}
    assert bt.returns_dict(d) is d
    assert bt.returns_dict(None) is None
    assert bt.returns_str(1) == 1  # str results are not checked in this module's style


def test_introspection_attributes():
    assert bt.defaults.__name__ == "defaults"
    assert bt.defaults.__qualname__ == "defaults"
    assert bt.defaults.__module__ == "tarnel._bindtest"
    assert bt.defaults.__doc__ == "Positional parameters with defaults."
    assert bt.positional.__doc__ is None
    assert bt.defaults.__defaults__ == (1, "x")
    assert bt.defaults.__kwdefaults__ is None
    assert bt.positional.__defaults__ is None
    assert bt.keyword_only.__kwdefaults__ == {"c": 2}
    assert bt.defaults.__globals__ is vars(bt)
    init = bt.Record.__dict__["__init__"]
    assert init.__qualname__ == "Record.__init__"
    assert init.__name__ == "__init__"


@pytest.mark.parametrize("name, expected", [
    ("__module__", "tarnel"),
    ("__doc__", None),
    ("__name__", "compiled_function"),
    ("__qualname__", "compiled_function"),
    ("__annotations__", {}),
])
def test_the_function_type_reads_as_a_class(name, expected):
    # Tools read these off the type as off any class; each function keeps its own values.
    assert getattr(type(bt.annotated), name) == expected
    assert getattr(bt.annotated, name) != expected


def test_own_attributes_are_the_functions_not_the_types():
    fn = bt.returns_str
    saved = fn.__module__, fn.__doc__, fn.__annotations__
    try:
        fn.__module__, fn.__doc__, fn.__annotations__ = "elsewhere", "text", {"return": int}
        assert (fn.__module__, fn.__doc__, fn.__annotations__) == ("elsewhere", "text", {"return": int})
        assert str(inspect.signature(fn)) == "(value) -> int"
        assert "__module__" not in fn.__dict__ and "__doc__" not in fn.__dict__
        del fn.__doc__
        assert fn.__doc__ is None
        with pytest.raises(TypeError, match="__annotations__ must be set to a dict object"):
            fn.__annotations__ = 1
        assert type(fn).__module__ == "tarnel" and type(fn).__doc__ is None
    finally:
        fn.__module__, fn.__doc__, fn.__annotations__ = saved
    assert fn.__module__ == "tarnel._bindtest"


def test_float_defaults_are_converted_once_at_load():
    assert bt.floats.__defaults__ == (0.0, None)
    assert type(bt.floats.__defaults__[0]) is float
    assert bt.isclose.__kwdefaults__ == {"rel_tol": 1e-9, "abs_tol": 0.0}


def test_annotations_are_ordered_with_return_last():
    annotations = bt.annotated.__annotations__
    assert list(annotations) == ["a", "b", "c", "d", "return"]
    assert annotations == {"a": int, "b": bool, "c": bt.Optional[int], "d": "Record", "return": None}
    assert bt.floats.__annotations__ == {"x": float, "y": float, "z": float}
    assert bt.positional.__annotations__ == {}


def test_text_style_annotations():
    label = bd.Styled.__dict__["label"]
    assert label.__annotations__ == {"count": "int", "return": "unicode"}
    assert bd.text_result.__annotations__ == {"value": "float", "return": "unicode"}


@pytest.mark.parametrize(
    "fn, text",
    [(bt.positional, "(a, b)"),
     (bt.defaults, "(a, b=1, c='x')"),
     (bt.keyword_only, "(a, *, b, c=2)"),
     (bt.variadic, "(a, b=0, *args, **kwargs)"),
     (bt.positional_only, "(a, /, b)"),
     (bt.floats, "(x: float, y: float = 0.0, z: float = None)"),
     # Optional[int] as the interpreter's typing writes it (int | None from 3.14 on).
     (bt.annotated, f"(a: int, b: bool, c: {inspect.formatannotation(bt.Optional[int])}, "
                    "d: 'Record') -> None"),
     (bt.Record, "(x: float, name: str = None)"),
     (bt.Record(1).__init__, "(x: float, name: str = None)")],
)
def test_signature(fn, text):
    assert str(inspect.signature(fn)) == running(text)


def test_writable_attributes_change_behaviour():
    fn = bt.defaults
    saved = fn.__defaults__, fn.__doc__
    try:
        fn.__defaults__ = (5, 6)
        assert fn(1) == (1, 5, 6)
        assert str(inspect.signature(fn)) == "(a, b=5, c=6)"
        fn.__defaults__ = None
        with pytest.raises(TypeError, match=r"takes exactly 3 positional arguments \(1 given\)"):
            fn(1)
        fn.__doc__ = "changed"
        assert fn.__doc__ == "changed"
        with pytest.raises(TypeError):
            fn.__defaults__ = [1]
        with pytest.raises(TypeError):
            fn.__name__ = 5
    finally:
        fn.__defaults__, fn.__doc__ = saved


def test_function_dict_and_decorators():
    fn = bt.returns_str
    fn.marker = 1
    try:
        assert fn.__dict__ == {"marker": 1}

        @functools.wraps(fn)
        def wrapper(*args, **kwargs):
            return fn(*args, **kwargs)

        assert wrapper.__wrapped__ is fn
        assert wrapper.__qualname__ == "returns_str"
        assert str(inspect.signature(wrapper)) == "(value) -> str"
        assert wrapper("x") == "x"
    finally:
        del fn.marker


def test_descriptor_binding():
    record = bt.Record(1.5, "n")
    init = bt.Record.__dict__["__init__"]
    assert bt.Record.__init__ is init
    assert init.__get__(None, bt.Record) is init
    bound = record.__init__
    assert bound.__self__ is record and bound.__func__ is init
    bound(2, "m")
    assert (record.x, record.name) == (2.0, "m")
    assert bt.Base.twice(3) == (3, 2)
    assert bd.Derived().twice(3, 4) == (3, 4)
    assert bt.Base.name_of() == "Base"
    assert bd.Derived.name_of() == "Derived"


def test_functions_pickle_and_copy_by_reference():
    assert pickle.loads(pickle.dumps(bt.positional)) is bt.positional
    assert copy.deepcopy(bt.positional) is bt.positional
    assert copy.copy(bt.Record.__init__) is bt.Record.__init__


def test_repr():
    assert repr(bt.positional).startswith("<function positional at 0x")


@pytest.mark.parametrize("defaults, expected", [
    ({"rel_tol": 1e-9, "abs_tol": 0.0}, False),  # as made
    ({"abs_tol": 0.5, "rel_tol": 1e-9}, True),  # reordered
    ({"rel_tol": 1e-9, "extra": 1, "abs_tol": 0.5}, True),  # a foreign key between
    ({"rel_tol": 1e-9}, "isclose() needs keyword-only argument abs_tol"),
])
def test_keyword_only_defaults_follow_edits(monkeypatch, defaults, expected):
    monkeypatch.setattr(bt.isclose, "__kwdefaults__", dict(defaults))
    if isinstance(expected, str):
        with pytest.raises(TypeError) as info:
            bt.isclose(1.0, 1.2)
        assert str(info.value) == expected
    else:
        assert bt.isclose(1.0, 1.2) is expected
        bt.isclose.__kwdefaults__["abs_tol"] = 0.5  # changed in place
        assert bt.isclose(1.0, 1.2) is True
