"""Classes made from record tables: declarations, constructor steps, properties, serialisers."""

import abc
import inspect
import itertools
import typing
import warnings

import pytest

import tarnel._bindtest_records as rec

Shade = rec.Layer.Shade


def test_module_namespace_and_classes():
    assert [k for k in vars(rec) if not k.startswith("__")] == [
        "ABC", "abstractmethod", "List", "count", "_renamed_argument_deprecation", "_counter",
        "Item", "Layer", "Marked", "Selection", "AbstractItem", "Coord", "Bag"]
    assert type(rec.Item) is abc.ABCMeta and type(rec.Coord) is type
    assert rec.Layer.__mro__[1:3] == (rec.Item, abc.ABC)
    assert (rec.Item.__module__, rec.Item.__qualname__, rec.Item.__doc__) == (
        "tarnel._bindtest_records", "Item", None)
    assert rec.AbstractItem.__doc__ == "An abstract intermediate class."
    assert Shade.__qualname__ == "Layer.Shade" and "Shade" not in vars(rec)
    assert [m.name for m in Shade] == ["LIGHT", "DARK"] and Shade.PALE is Shade.LIGHT
    assert Shade.__doc__ == "Shades."
    other = rec.Selection.Shade
    assert other is not Shade and other.__qualname__ == "Selection.Shade"
    assert [(m.name, m.value) for m in other] == [(m.name, m.value) for m in Shade]


@pytest.mark.parametrize("cls, names", [
    (rec.Item, ["__init__", "object_id", "name", "_serialize_properties", "_serialize"]),
    (rec.Layer, ["Shade", "__init__", "shade", "_serialize_properties"]),
    (rec.Coord, ["__init__", "DIMENSIONS", "x", "y", "z", "_label", "total", "to_dict", "origin",
                 "dimensions"]),
])
def test_class_namespace_order(cls, names):
    assert [k for k in vars(cls) if not k.startswith("__") or k == "__init__"
            if k != "_abc_impl"] == names


@pytest.mark.parametrize("function, signature, annotations, defaults, kwdefaults", [
    (rec.Item.__init__, "(self, object_id: 'int', name: 'unicode')",
     {"object_id": "int", "name": "unicode"}, None, None),
    (rec.Layer.__init__,
     "(self, object_id: 'int', name: 'unicode', comment: 'unicode' = None, flag=None, "
     "weight: 'float' = 1.0, scale: 'float' = None, "
     "shade: tarnel._bindtest_records.Layer.Shade = <Shade.DARK: 2>, *, "
     "items: List[int] = None)",
     {"object_id": "int", "name": "unicode", "comment": "unicode", "weight": "float",
      "scale": "float", "shade": Shade, "items": typing.List[int]},
     (None, None, 1.0, None, Shade.DARK), {"items": None}),
    (rec.Marked.__init__, None, {"object_id": "int", "name": "unicode",
                                 "shades": typing.List[Shade]}, None, None),
    (rec.Coord.__init__.__wrapped__, None, {"x": float, "y": float, "z": float, "return": None},
     (0.0,), {"old": None, "new": None}),
    (rec.Item.name.fget, "(self) -> 'unicode'", {"return": "unicode"}, None, None),
    (rec.Item._serialize, "(self) -> 'dict'", {"return": "dict"}, None, None),
])
def test_declarations(function, signature, annotations, defaults, kwdefaults):
    if signature is not None:
        assert str(inspect.signature(function)) == signature
    assert function.__annotations__ == annotations
    assert list(function.__annotations__) == list(annotations)
    assert function.__defaults__ == defaults
    assert function.__kwdefaults__ == kwdefaults


def test_function_identity():
    init = rec.Layer.__init__
    assert (init.__qualname__, init.__module__, init.__doc__) == (
        "Layer.__init__", "tarnel._bindtest_records", "A layer of six fields.")
    assert rec.Item.object_id.__doc__ == " ID of the item. "
    assert rec.Item.object_id.fset is None
    assert rec.Coord.__init__.__wrapped__.__qualname__ == "Coord.__init__"


def test_abstract_members():
    assert rec.Item.__abstractmethods__ == frozenset({"_serialize_properties"})
    assert rec.AbstractItem.__abstractmethods__ == frozenset({"__init__", "_serialize_properties"})
    assert rec.Layer.__abstractmethods__ == frozenset()
    for cls in (rec.Item, rec.AbstractItem):
        with pytest.raises(TypeError, match="abstract"):
            cls(1, "x")
    with pytest.raises(NotImplementedError):
        rec.Item._serialize_properties(rec.Layer(1, "x"))


def test_stores_in_dict_order():
    layer = rec.Layer(1, "a", "c", 0, 2, items=None)
    assert list(vars(layer).items()) == [
        ("_object_id", 1), ("_name", "a"), ("_comment", "c"), ("_flag", 0), ("_weight", 2.0),
        ("_scale", None), ("_shade", Shade.DARK), ("_items", [])]
    assert type(layer._weight) is float
    other = rec.Layer(2, "b")
    assert other._items is not layer._items
    given = [1]
    assert rec.Layer(3, "c", items=given)._items is given


@pytest.mark.parametrize("args, kwargs, error, message", [
    ((1, 5), {}, TypeError, "Argument 'name' has incorrect type (expected str, got int)"),
    ((1, "a", 7), {}, TypeError, "Argument 'comment' has incorrect type (expected str, got int)"),
    ((1, 5, 7), {}, TypeError, "Argument 'name' has incorrect type (expected str, got int)"),
    ((1, "a"), {"weight": None}, TypeError, "must be real number, not NoneType"),
    ((1, 5), {"weight": "x"}, TypeError, "must be real number, not str"),
    ((1, "a"), {"weight": -1}, ValueError, "weight must not be negative, not -1.0."),
    ((1,), {}, TypeError, "__init__() takes at least 3 positional arguments (2 given)"),
    ((1, "a", None, None, 1, None, Shade.DARK, []), {}, TypeError,
     "__init__() takes at most 8 positional arguments (9 given)"),
    ((1, "a"), {"colour": 1}, TypeError, "__init__() got an unexpected keyword argument 'colour'"),
])
def test_constructor_refusals(args, kwargs, error, message):
    with pytest.raises(error) as info:
        rec.Layer(*args, **kwargs)
    assert str(info.value) == message


def test_check_order_and_kinds():
    assert rec.Layer(1, "a", scale=None)._scale is None  # float with a None default: unchanged
    with pytest.raises(ValueError, match="^Selection must have at least 1 object$"):
        rec.Selection(1, "s", [])
    with pytest.raises(TypeError, match="has no len"):
        rec.Selection(1, "s", None)
    with pytest.raises(TypeError, match="^Cannot instantiate a Coord with None.$"):
        rec.Coord(1, None)
    with pytest.raises(TypeError, match="^Cannot instantiate a Coord with None.$"):
        rec.Coord(None, "x")  # the None check comes before the conversion
    with pytest.raises(TypeError, match="must be real number, not str"):
        rec.Coord(1, "x")


def test_properties():
    layer = rec.Layer(4, None, shade=Shade.LIGHT)
    assert (layer.object_id, layer.name, layer.shade) == (4, None, Shade.LIGHT)
    with pytest.raises(AttributeError):
        layer.name = "x"
    layer._name = 5
    with pytest.raises(TypeError, match="^Expected unicode, got int$"):
        layer.name
    coord = rec.Coord(1, 2, 3)
    assert (coord.x, coord.total, coord._label, rec.Coord.DIMENSIONS) == (1.0, 6.0, "coord", 3)


def test_computed_and_constant_stores_and_hook_step():
    first, second = rec.Coord(0, 0), rec.Coord(0, 0)
    assert second._serial == first._serial + 1
    assert first._unit == "m" and first._tags == [] and first._tags is not second._tags
    assert list(vars(first)) == ["_serial", "_x", "_y", "_z", "_unit", "_tags", "_new", "_made"]


def test_static_and_class_methods():
    class Wider(rec.Coord):
        DIMENSIONS = 4

    assert (rec.Coord.origin(), rec.Coord(1, 2).origin()) == ("origin", "origin")
    assert (rec.Coord.dimensions(), Wider.dimensions(), Wider(1, 2).dimensions()) == (3, 4, 4)
    assert isinstance(vars(rec.Coord)["origin"], staticmethod)
    assert rec.Coord.dimensions.__func__.__qualname__ == "Coord.dimensions"


def test_decorated_constructor():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        coord = rec.Coord(1, 2, old=5)
    assert coord._new == 5
    assert [str(w.message) for w in caught] == [
        "Argument 'old' is renamed to 'new' and will be removed in version 87"]


@pytest.mark.parametrize("make, wire", [
    (lambda: rec.Layer(1, "a"), {"Layer": {"object_id": 1, "name": "a", "weight": 1.0, "shade": 2}}),
    (lambda: rec.Layer(1, None, "c", False, 0, 2.5, Shade.LIGHT, items=[3, 4]),
     {"Layer": {"object_id": 1, "name": None, "comment": "c", "flag": False, "weight": 0.0,
                "scale": 2.5, "shade": 1, "items": [3, 4]}}),
    (lambda: rec.Marked(2, "m", [Shade.LIGHT, Shade.DARK]),
     {"Marked": {"object_id": 2, "name": "m", "weight": 1.0, "shade": 2, "shades": (1, 2)}}),
    (lambda: rec.Selection(3, "s", [{"id": 1}]),
     {"Selection": {"object_id": 3, "name": "s", "objects": [{"id": 1}]}}),
])
def test_serialize(make, wire):
    result = make()._serialize()
    assert result == wire
    inner, expected = next(iter(result.values())), next(iter(wire.values()))
    assert list(inner) == list(expected)
    assert type(inner.get("shades", ())) is tuple


def test_serialize_reads_attributes_at_call_time():
    objects = [{"id": 1}]
    selection = rec.Selection(1, "s", objects)
    objects.append({"id": 2})
    assert selection._serialize()["Selection"]["objects"] == [{"id": 1}, {"id": 2}]
    layer = rec.Layer(1, "a")
    layer._items.append(9)
    layer._flag = True
    assert layer._serialize()["Layer"]["items"] == [9]
    assert list(layer._serialize()["Layer"]) == ["object_id", "name", "flag", "weight", "shade",
                                                 "items"]


class PairsBase(rec.Layer):
    def _serialize_properties(self):
        return [("pair", 1), ("weight", 0.5)]


class KeptBase(rec.Layer):
    kept = {"kept": True}

    def _serialize_properties(self):
        return self.kept


class DictSubclass(dict):
    pass


class SubclassBase(rec.Layer):
    def _serialize_properties(self):
        return DictSubclass(sub=1)


@pytest.mark.parametrize("base, first", [
    (PairsBase, {"pair": 1, "weight": 0.5}),   # pairs go through dict()
    (KeptBase, {"kept": True}),                # a dict the base keeps is copied, never changed
    (SubclassBase, {"sub": 1}),                # a dict subclass is converted to a dict
])
def test_base_first_extends_a_new_dict(base, first):
    class Over(rec.Marked, base):
        pass

    out = Over(2, "m", [Shade.DARK])._serialize_properties()
    assert out == {**first, "shades": (2,)} and type(out) is dict
    assert list(out) == [*first, "shades"]
    assert KeptBase.kept == {"kept": True}


def test_base_first_over_the_engine_base_and_a_new_dict_each_call():
    marked = rec.Marked(2, "m", [Shade.LIGHT])
    one, two = marked._serialize(), marked._serialize()
    assert one == two and one["Marked"] is not two["Marked"]
    one["Marked"]["extra"] = 1
    assert "extra" not in marked._serialize()["Marked"]


def gen():
    yield from (1, 2)


@pytest.mark.parametrize("given, stored", [
    (None, []), ([3, 4], [3, 4]), ((3, 4), [3, 4]), (gen(), [1, 2]), ("ab", ["a", "b"]),
])
def test_list_copy_or_new(given, stored):
    bag = rec.Bag(given)
    assert bag._items == stored and type(bag._items) is list and bag._items is not given
    assert rec.Bag()._items is not rec.Bag()._items
    assert bag._serialize() == {"items": stored}


def test_list_copy_or_new_refuses_what_list_refuses():
    with pytest.raises(TypeError, match="'int' object is not iterable"):
        rec.Bag(5)
    items = [1]
    bag = rec.Bag(items)
    items.append(2)
    assert bag._items == [1]


def test_enum_value_of_any_enum_and_of_an_overridden_value():
    class Loud(rec.Layer.Shade.__base__):
        A = 1

        @property
        def value(self):
            return "loud"

    layer = rec.Layer(1, "a", shade=Loud.A)
    assert layer._serialize()["Layer"]["shade"] == "loud"
    layer._shade = "plain"
    with pytest.raises(AttributeError):
        layer._serialize()


def test_coord_flat_serializer_through_properties():
    class Shifted(rec.Coord):
        @property
        def x(self):
            return 100.0

    assert Shifted(1, 2).to_dict() == {"x": 100.0, "y": 2.0, "z": 0.0, "unit": "m"}


class Overrides(rec.Layer):
    def __init__(self, object_id, name, extra):
        super().__init__(object_id, name, comment="from sub")
        self.extra = extra

    def _serialize_properties(self):
        return {"extra": self.extra, "name": "replaced", **super()._serialize_properties()}


def test_python_subclass_overrides_init_and_hook():
    obj = Overrides(7, "n", [1])
    assert list(vars(obj))[-1] == "extra" and obj._comment == "from sub"
    assert obj._serialize() == {"Overrides": {
        "object_id": 7, "name": "replaced", "extra": [1], "comment": "from sub", "weight": 1.0,
        "shade": 2}}
    assert list(obj._serialize()["Overrides"])[:3] == ["object_id", "name", "extra"]


def test_base_constructor_is_the_mro_next():
    calls = []

    class Mixin:
        def __init__(self, *args, **kwargs):
            calls.append((args, kwargs))
            self._object_id = "mixin"

    class Mixed(rec.Selection, Mixin):
        pass

    class Both(Mixed):
        pass

    obj = Both(1, "s", [{}])
    assert calls == [] and obj._object_id == 1  # Item.__init__ comes before Mixin

    class Front(rec.Layer):
        pass

    class Diamond(Front, rec.Item):
        pass

    assert Diamond(1, "d")._serialize()["Diamond"]["shade"] == 2


def test_hook_returning_no_mapping():
    class Broken(rec.Layer):
        def _serialize_properties(self):
            return None

    with pytest.raises(TypeError, match="'NoneType' object is not a mapping"):
        Broken(1, "b")._serialize()


def test_round_trips_keep_memory_flat(sanitized, flat_memory):
    i = itertools.count()

    def round_trip():
        n = next(i)
        rec.Layer(n, "x", "c", True, 2, 1.5, Shade.LIGHT, items=[n])._serialize()
        rec.Coord(n, n).to_dict()

    flat_memory(round_trip, 10_000 if sanitized else 100_000, 1000, settle=0, windows=1,
                memory=64 * 1024)


def test_base_constructor_patched_after_use(monkeypatch):
    rec.Layer(1, "before")
    original = rec.Item.__init__
    seen = []

    def patched(self, object_id, name=None):
        seen.append((object_id, name))
        original(self, object_id, name)

    monkeypatch.setattr(rec.Item, "__init__", patched)
    assert rec.Layer(2, "after")._name == "after" and seen == [(2, "after")]
    monkeypatch.undo()
    rec.Layer(3, "restored")
    assert seen == [(2, "after")]
