"""Classes, properties, abstractness, subclassing and enumerations made by the binding layer."""

import abc
import copy
import enum
import inspect
import pickle
import re
import warnings

import pytest

import tarnel._bindtest as bt
import tarnel._bindtest_derived as bd
from tarnel.core import _OrderedClass


def test_class_identity_attributes():
    assert bt.Record.__module__ == "tarnel._bindtest"
    assert bt.Record.__qualname__ == "Record"
    assert bt.Record.__doc__ == "A record with state in its __dict__."
    assert bt.Base.Inner.__qualname__ == "Base.Inner"
    assert bd.Derived.__doc__ is None
    assert type(bt.Record) is type
    assert type(bt.Base) is abc.ABCMeta
    assert type(bd.Derived) is abc.ABCMeta
    assert bt.Base.__bases__ == (abc.ABC,)
    assert bd.Derived.__mro__[1] is bt.Base


def test_namespace_order():
    assert [k for k in vars(bt.Base) if not k.startswith("__") and k != "_abc_impl"] == [
        "Mode", "Inner", "run", "kind", "describe", "value", "twice", "name_of", "LIMIT"]


def test_instance_state_in_dict():
    record = bt.Record(2, "a")
    assert vars(record) == {"_x": 2.0, "_name": "a"}
    record._x = 3.0
    assert record.x == 3.0
    assert bt.Record.KIND == "record"


def test_properties():
    assert isinstance(bt.Record.__dict__["x"], property)
    assert bt.Record.x.__doc__ == "The x value."
    record = bt.Record(1)
    with pytest.raises(AttributeError):
        record.x = 2
    item = bd.Derived()
    assert item.value is None
    item.value = 4
    assert item.value == 4 and vars(item) == {"_value": 4}
    del item.value
    assert item.value is None
    assert bt.Base.value.__doc__ == "A settable value."


def test_abstract_members_are_enforced(abstract_refusal):
    assert bt.Base.__abstractmethods__ == frozenset({"run", "kind"})
    assert bt.Base.__dict__["run"].__isabstractmethod__ is True
    assert bt.Base.kind.__isabstractmethod__ is True
    with pytest.raises(TypeError, match=f"^{re.escape(abstract_refusal('Base', 'kind', 'run'))}$"):
        bt.Base()
    with pytest.raises(TypeError, match=f"^{re.escape(abstract_refusal('Half', 'kind'))}$"):
        bd.Half()
    assert bd.Derived().describe() == ("derived", "derived run")


def test_subclass_from_python_overrides_hooks():
    class App(bd.Derived):
        kind = "app"

        def run(self):
            return "app run"

    class Fresh(bt.Base):
        @property
        def kind(self):
            return "fresh"

        def run(self):
            return 42

    assert App().describe() == ("app", "app run")
    assert Fresh().describe() == ("fresh", 42)
    assert Fresh.LIMIT == 5 and Fresh.Mode.FAST.value == 1


def test_equality_hash_pickle_and_deepcopy():
    record = bt.Record(1, "a")
    assert record == bt.Record(1.0, "a")
    assert record != bt.Record(1.0, "b")
    assert (record == 5) is False
    with pytest.raises(TypeError, match="unhashable"):
        hash(record)
    for clone in (pickle.loads(pickle.dumps(record)), copy.deepcopy(record), copy.copy(record)):
        assert clone == record and clone is not record
        assert type(clone) is bt.Record


def test_outside_metaclass_prepare_is_honoured():
    assert type(bd.Ordered) is _OrderedClass
    assert list(bd.Ordered.__fields__) == ["zeta", "alpha", "_hidden", "middle"]


def test_method_wrapped_by_core_decorator():
    init = bd.Styled.__dict__["__init__"]
    assert init.__wrapped__.__qualname__ == "Styled.__init__"
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert vars(bd.Styled("a", roughness=2)) == {"_name": "a", "_roughness": 2.0}
    with pytest.warns(DeprecationWarning):
        assert vars(bd.Styled(old_roughness=3)) == {"_name": None, "_roughness": 3.0}
    assert "roughness" in inspect.signature(bd.Styled).parameters


ENUMS = [
    (bt.Plain, [("A", 1), ("B", 2)], "Plain", "Plain values."),
    (bt.Text, [("ONE", "one"), ("TWO", "two")], "Text", None),
    (bt.Pair, [("LOW", (0, "low")), ("HIGH", (1, "high"))], "Pair", None),
    (bt.Counted, [("FIRST", 1), ("SECOND", 2)], "Counted", None),
    (bt.Base.Mode, [("FAST", 1), ("SLOW", 2)], "Base.Mode", "Run modes."),
]


@pytest.mark.parametrize("cls, members, qualname, doc", ENUMS)
def test_enumerations(cls, members, qualname, doc):
    assert issubclass(cls, enum.Enum)
    assert [(m.name, m.value) for m in cls] == members
    assert cls.__qualname__ == qualname
    assert cls.__module__ == "tarnel._bindtest"
    if doc is not None:
        assert cls.__doc__ == doc
    first = next(iter(cls))
    assert pickle.loads(pickle.dumps(first)) is first


def test_enumeration_aliases_and_mixins():
    assert bt.Base.Mode.QUICK is bt.Base.Mode.FAST
    assert list(bt.Base.Mode.__members__) == ["FAST", "SLOW", "QUICK"]
    assert bt.Text.ONE == "one" and isinstance(bt.Text.ONE, str)
    assert bt.Plain(2) is bt.Plain.B
    assert "Mode" not in vars(bt)
