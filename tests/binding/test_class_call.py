"""Calling kit classes whose metaclass is type: the direct route to a kit __init__ behaves as
type.__call__ does on the same inputs."""

import abc
import weakref

import pytest

import tarnel._bindtest as bt
import tarnel._bindtest_records as br


def outcome(make):
    try:
        obj = make()
    except Exception as exc:
        return type(exc), str(exc)
    return type(obj), getattr(obj, "__dict__", obj)


def both_routes(cls, *args, **kwargs):
    """The outcome of cls(...), checked equal to that of type.__call__(cls, ...)."""
    direct = outcome(lambda: cls(*args, **kwargs))
    assert direct == outcome(lambda: type.__call__(cls, *args, **kwargs))
    return direct


def built(*args, **kwargs):
    return {"_args": args, "_kwargs": kwargs, "_inits": 1}


class OwnInit(bt.Built):
    def __init__(self, first, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.first = first


class OwnNew(bt.Built):
    def __new__(cls, *args, **kwargs):
        obj = super().__new__(cls)
        obj.made_by = "__new__"
        return obj


class NewReturnsOther(bt.Built):
    def __new__(cls, *args, **kwargs):
        return 42  # not an instance: __init__ does not run


class Inherits(bt.Built):
    pass


class RecordChild(bt.Record):
    def __init__(self, x, name="child"):
        super().__init__(x * 2, name)


MANY = {f"k{i}": i for i in range(6)}

CALLS = [
    (bt.Built, (), {}, (bt.Built, built())),
    (bt.Built, (1, 2), {"k": 3}, (bt.Built, built(1, 2, k=3))),
    (bt.Built, tuple(range(12)), MANY, (bt.Built, built(*range(12), **MANY))),
    (bt.Record, (1,), {}, (bt.Record, {"_x": 1.0, "_name": None})),
    (bt.Record, (), {"name": "n", "x": 2}, (bt.Record, {"_x": 2.0, "_name": "n"})),
    (bt.Record, (), {}, (TypeError, "__init__() takes at least 2 positional arguments (1 given)")),
    (bt.Record, (1, "a", 3), {},
     (TypeError, "__init__() takes at most 3 positional arguments (4 given)")),
    (bt.Record, (1,), {"x": 2},
     (TypeError, "__init__() got multiple values for keyword argument 'x'")),
    (bt.Record, (1,), {"other": 2},
     (TypeError, "__init__() got an unexpected keyword argument 'other'")),
    (bt.Record, ("s",), {}, (TypeError, "must be real number, not str")),
    (bt.Record, (1, 2), {},
     (TypeError, "Argument 'name' has incorrect type (expected str, got int)")),
    (OwnInit, (1, 2), {"k": 3}, (OwnInit, {**built(2, k=3), "first": 1})),
    (OwnNew, (1,), {}, (OwnNew, {"made_by": "__new__", **built(1)})),
    (NewReturnsOther, (1,), {}, (int, 42)),
    (Inherits, (1,), {"k": 2}, (Inherits, built(1, k=2))),
    (RecordChild, (2,), {}, (RecordChild, {"_x": 4.0, "_name": "child"})),
    (RecordChild, (), {},
     (TypeError, "RecordChild.__init__() missing 1 required positional argument: 'x'")),
]


@pytest.mark.parametrize("cls, args, kwargs, expected", CALLS)
def test_class_call(cls, args, kwargs, expected):
    assert both_routes(cls, *args, **kwargs) == expected


class AbcBuilt(bt.Built, metaclass=abc.ABCMeta):
    pass


class AbstractBuilt(bt.Built, metaclass=abc.ABCMeta):
    @abc.abstractmethod
    def run(self):
        pass


class Counting(abc.ABCMeta):
    """A metaclass with a call of its own, which the direct route must not skip."""

    def __call__(cls, *args, **kwargs):
        obj = super().__call__(*args, **kwargs)
        obj.counted = True
        return obj


class CountedBuilt(bt.Built, metaclass=Counting):
    pass


class PlainClass:
    pass


class PythonInit(abc.ABC):
    def __init__(self, a, *, b=2):
        self.pair = (a, b)


class ReturnsValue:
    def __init__(self):
        return 1


class StaticInit:
    __init__ = staticmethod(lambda *args: None)


ENGINE_CALLS = [
    *[(cls, args, kwargs) for cls, args, kwargs, _ in CALLS],
    (PlainClass, (), {}),
    (PlainClass, (1,), {}),
    (PythonInit, (1,), {"b": 3}),
    (PythonInit, (), {}),
    (ReturnsValue, (), {}),
    (StaticInit, (1,), {}),
    (AbcBuilt, (1,), {"k": 2}),
    (AbstractBuilt, (), {}),
    (CountedBuilt, (1,), {}),
    (bt.Record, (), {"x": 3, "name": "n"}),
    (dict, ((("a", 1),),), {"b": 2}),
    (type, (5,), {}),
]


# The engine's class call (ABCMeta keeps type's call, so its classes take the direct route) gives
# what calling the class gives.
@pytest.mark.parametrize("cls, args, kwargs", ENGINE_CALLS)
def test_engine_class_call(cls, args, kwargs):
    assert (outcome(lambda: bt.call_class(cls, *args, **kwargs))
            == outcome(lambda: cls(*args, **kwargs)))


# Record classes whose metaclass is ABCMeta, which keeps type's call (and, from 3.12 on, calls
# classes by vectorcall): the direct route as type.__call__.
@pytest.mark.parametrize("cls, args, kwargs", [
    (br.Layer, (1, "L"), {"weight": 2}),
    (br.Layer, (1,), {}),
    (br.Layer, ("x", "L"), {}),
    (br.Layer, (1, "L"), {"scale": "s"}),
    (br.AbstractItem, (1, "a"), {}),
    (br.Marked, (1, "m", []), {}),
])
def test_abc_record_call(cls, args, kwargs):
    both_routes(cls, *args, **kwargs)


def test_abc_record_call_follows_a_replaced_init(monkeypatch):
    monkeypatch.setattr(br.Layer, "__init__", python_init)
    assert both_routes(br.Layer, 1) == (br.Layer, {"pair": (1, 2)})
    monkeypatch.undo()
    assert type(br.Layer(1, "L")) is br.Layer


def python_init(self, a, b=2):
    self.pair = (a, b)


@pytest.mark.parametrize("init, args, expected", [
    (python_init, (1,), (bt.Built, {"pair": (1, 2)})),
    (python_init, (), (TypeError, "python_init() missing 1 required positional argument: 'a'")),
    (lambda self: 1, (), (TypeError, "__init__() should return None, not 'int'")),
    (staticmethod(lambda *args: None), (1,), (bt.Built, {})),
    # Kit functions take the direct route; a result other than None is refused there too.
    (bt.set_target, (5,), (bt.Built, {"target": 5})),
    (bt.positional, (5,), (TypeError, "__init__() should return None, not 'tuple'")),
    (bt.positional, (1, 2),
     (TypeError, "positional() takes exactly 2 positional arguments (3 given)")),
])
def test_init_replaced_after_creation(init, args, expected, monkeypatch):
    monkeypatch.setattr(bt.Built, "__init__", init)
    assert both_routes(bt.Built, *args) == expected
    monkeypatch.undo()
    assert both_routes(bt.Built, 1) == (bt.Built, built(1))


def test_abstract_class_is_refused(abstract_refusal):
    bt.Built.__abstractmethods__ = frozenset({"run"})
    try:
        assert both_routes(bt.Built) == (TypeError, abstract_refusal("Built", "run"))
    finally:
        del bt.Built.__abstractmethods__
    assert both_routes(bt.Built) == (bt.Built, built())


def test_failed_init_releases_the_instance(monkeypatch):
    seen = []

    def refuse(self, value):
        seen.append(weakref.ref(self))
        raise ValueError(f"refused {value}")

    monkeypatch.setattr(bt.Built, "__init__", bt.set_target)  # a kit __init__: the direct route
    monkeypatch.setattr(bt.Built, "target", property(None, refuse), raising=False)

    def attempt():
        try:
            bt.Built(7)
        except ValueError as exc:
            return str(exc)

    assert attempt() == "refused 7"
    assert len(seen) == 1 and seen[0]() is None
