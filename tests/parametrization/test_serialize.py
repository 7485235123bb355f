"""The parameter-set converters: typed values to stored JSON, stored JSON to a typed Munch tree,
and the summary reduction."""

import collections
import copy
import datetime
import json
import math

import munch
import numpy as np
import pytest

import tarnel.parametrization as p
from tarnel.core import Color
from tarnel.geometry import GeoPoint, GeoPolygon, GeoPolyline
from tarnel.quenlo import Entity, FileResource, _API
from tests.interpreter import UNHASHABLE_ELEMENT, UNHASHABLE_KEY

NAN = float("nan")
P1, P2, P3 = GeoPoint(1, 2), GeoPoint(3, 4), GeoPoint(5, 6)
API = _API("token", "http://127.0.0.1:9/")  # sends nothing until a handle is read


def point(p_):
    return {"lat": float(p_.lat), "lon": float(p_.lon)}


class Sub(dict):
    pass


class ItemsOverride(dict):
    def items(self):
        return [("only", 1)]


class UnhashableItems(dict):
    def items(self):
        return [(["k"], 1)]


class FloatSub(float):
    pass


class Thing:
    def __init__(self, value):
        self.value = value

    def __eq__(self, other):
        return type(other) is Thing and other.value == self.value


Pair = collections.namedtuple("Pair", "a b")


# _serialize_params -----------------------------------------------------------------------------

SERIALISED = [
    ({"b": (1, 2)}, {"b": [1, 2]}),
    (NAN, None),
    ([1.0, NAN, [NAN]], [1.0, None, [None]]),
    (np.array([1.0, np.nan]), [1.0, None]),
    (np.float64("nan"), None),
    (np.float32(0.5), 0.5),
    (np.int16(3), 3),
    (np.array([[1, 2], [3, 4]]), [[1, 2], [3, 4]]),
    (np.array(7), 7),
    (np.bool_(True), True),
    (np.bool_(False), False),
    (math.inf, math.inf),
    (-math.inf, -math.inf),
    (5, 5),
    (True, True),
    ("text", "text"),
    ("", ""),
    (None, None),
    (10**30, 10**30),
    (complex(NAN, 0), None),
    (FloatSub(NAN), None),
    (Color(1, 2, 3), {"r": 1, "g": 2, "b": 3}),
    (P1, point(P1)),
    (GeoPolyline(P1, P2), [point(P1), point(P2)]),
    (GeoPolygon(P1, P2, P3), [point(P1), point(P2), point(P3), point(P1)]),
    (GeoPoint(NAN, 1), {"lat": None, "lon": 1.0}),
    ([[P1, P2], (P3,)], [[point(P1), point(P2)], [point(P3)]]),
    (np.array([P1, None], dtype=object), [point(P1), None]),
    (datetime.date(2024, 3, 5), "2024-03-05"),
    (datetime.datetime(2024, 3, 5, 14, 30), "2024-03-05T14:30:00"),
    (datetime.datetime(2024, 3, 5, 14, 30, 0, 5, tzinfo=datetime.timezone.utc), "2024-03-05T14:30:00.000005+00:00"),
    (munch.Munch(x=munch.Munch(y=1)), {"x": {"y": 1}}),
    (Sub(a=NAN), {"a": None}),
    (ItemsOverride(a=1), {"only": 1}),
    (Pair(1, NAN), [1, None]),
    ({1: NAN, (2, 3): "k"}, {1: None, (2, 3): "k"}),
]  # fmt: skip


@pytest.mark.parametrize("value, expected", SERIALISED, ids=repr)
def test_serialized_values(value, expected):
    result = p._serialize_params({"v": value})
    assert result == {"v": expected}
    assert type(result["v"]) is type(expected)
    if isinstance(expected, (dict, list)):
        assert all(type(c) in (dict, list, int, float, str, bool, type(None)) for c in walk(result))


def walk(tree):
    if isinstance(tree, dict):
        for value in tree.values():
            yield value
            yield from walk(value)
    elif isinstance(tree, list):
        for value in tree:
            yield value
            yield from walk(value)


@pytest.mark.parametrize("value", [{1, 2}, Thing(1), b"x", frozenset()], ids=repr)
def test_values_numpy_cannot_test_stay_themselves(value):
    assert p._serialize_params({"v": value})["v"] is value


def test_handles_serialise_without_requests():
    entity = API.get_entity(12)
    resource = FileResource(17, API)
    assert p._serialize_params({"e": entity, "es": [entity, API.get_entity(3)], "f": resource,
                                "fs": (resource,)}) == {"e": 12, "es": [12, 3], "f": 17, "fs": [17]}


def test_top_level_keys_and_order_and_no_change_of_the_argument():
    inner = [np.int64(1), (2,)]
    params = munch.Munch(z=inner, a=munch.Munch(b=NAN))
    result = p._serialize_params(params)
    assert type(result) is dict and list(result) == ["z", "a"] and type(result["a"]) is dict
    assert result == {"z": [1, [2]], "a": {"b": None}}
    assert params.z is inner and type(inner[0]) is np.int64 and inner[1] == (2,)
    assert math.isnan(params.a.b)
    assert p._serialize_params(ItemsOverride(x=1)) == {"only": 1}
    assert p._serialize_params(collections.OrderedDict(k=np.float64(1.5))) == {"k": 1.5}


@pytest.mark.parametrize("call, error, text", [
    (lambda: p._serialize_params(None), AttributeError, "'NoneType' object has no attribute 'items'"),
    (lambda: p._serialize_params([1]), AttributeError, "'list' object has no attribute 'items'"),
    (lambda: p._serialize_params(params={}), TypeError, None),
    (lambda: p._serialize_params({"c": Thing(1), "g": GeoPolygon.__new__(GeoPolygon)}), AttributeError, None),
    (lambda: p._serialize_params({"e": [Entity.__new__(Entity)]}), AttributeError, None),
], ids=["none", "list", "keyword", "broken-polygon", "broken-entity"])  # fmt: skip
def test_serialize_failures(call, error, text):
    with pytest.raises(error) as info:
        call()
    if text:
        assert str(info.value) == text


def test_converters_and_classes_are_looked_up_when_the_walk_runs(monkeypatch):
    class Field(p.GeoPointField):
        @staticmethod
        def _serialize_param(value):
            return {"at": (value.lat, np.float64(value.lon))}

    monkeypatch.setattr(p, "GeoPointField", Field)
    assert p._serialize_params({"v": [P1]}) == {"v": [{"at": [1.0, 2.0]}]}
    assert p._serialize_params({"v": GeoPolyline(P1, P2)}) == {"v": [{"at": [1.0, 2.0]}, {"at": [3.0, 4.0]}]}
    monkeypatch.setattr(p, "Color", Thing)
    monkeypatch.setattr(p.ColorField, "_serialize_param", staticmethod(lambda v: [v.value]))
    assert p._serialize_params({"v": Thing(NAN)}) == {"v": [None]}


def test_a_class_tested_by_its_instance_hook_sees_exact_built_ins(monkeypatch):
    class Meta(type):
        def __instancecheck__(cls, obj):
            return isinstance(obj, str) and obj.startswith("entity:")

    class Marked(metaclass=Meta):
        pass

    monkeypatch.setattr(p, "Entity", Marked)
    monkeypatch.setattr(p._EntityOptionField, "_serialize_param", staticmethod(lambda v: int(v[7:])))
    assert p._serialize_params({"a": "entity:4", "b": ["entity:5", "x"]}) == {"a": 4, "b": [5, "x"]}


def test_deep_nesting_raises_recursion_error():
    deep = []
    for _ in range(100_000):
        deep = [deep]
    with pytest.raises(RecursionError):
        p._serialize_params({"v": deep})
    loop = []
    loop.append(loop)
    with pytest.raises(RecursionError):
        p._serialize_params({"v": loop})


def test_a_dict_changed_while_it_is_walked():
    data = {}

    def grow(value):
        data["new"] = 1
        return {"r": 0}

    data["a"] = Color(0, 0, 0)
    data["b"] = 1
    with pytest.MonkeyPatch.context() as m:
        m.setattr(p.ColorField, "_serialize_param", staticmethod(grow))
        with pytest.raises(RuntimeError, match="^dictionary changed size during iteration$"):
            p._serialize_params({"v": data})


# _deserialize_params ---------------------------------------------------------------------------


def same_tree(a, b):
    """Equal, with the same types at every level."""
    assert type(a) is type(b)
    if isinstance(a, dict):
        assert list(a) == list(b)
        for key in a:
            same_tree(a[key], b[key])
    elif isinstance(a, (list, tuple)):
        assert len(a) == len(b)
        for x, y in zip(a, b):
            same_tree(x, y)
    else:
        assert a == b


TREES = [
    {"a": {"b": [1, {"c": 2}]}, "t": ({"d": 1}, [2]), "m": munch.Munch(e={"f": 3})},
    {"s": Sub(x={"y": 1}), "p": Pair({"a": 1}, [1]), "o": collections.OrderedDict(k={"v": 1})},
    {"x": [Thing(1), {"n": None, "f": 1.5, "b": True, "s": "t"}], 1: "int key"},
    [{"a": 1}, ({"b": 2},)],
]


@pytest.mark.parametrize("tree", TREES)
def test_without_types_the_tree_is_munchified_unchanged(tree):
    result = p._deserialize_params(None, tree)
    same_tree(result, munch.munchify(tree))


@pytest.mark.parametrize("tree", TREES)
def test_with_types_the_result_is_munchify_of_a_deep_copy(tree):
    before = copy.deepcopy(tree)
    types = {"zz": {"type": "color"}} if isinstance(tree, dict) else {}
    result = p._deserialize_params(types, tree)
    same_tree(result, munch.munchify(copy.deepcopy(tree)))
    same_tree(tree, before)


def test_shared_objects_stay_shared_and_copies_are_new():
    shared, thing = {"k": [1]}, Thing([2])
    params = {"a": shared, "b": shared, "c": [thing, thing], "d": [shared["k"], thing.value]}
    result = p._deserialize_params({"x": {"type": "number"}}, params)
    assert result.a is result.b and result.a.k is result.d[0]
    assert result.c[0] is result.c[1] and result.c[0] is not thing and result.c[0] == thing
    # munchify rebuilds every list of the tree, not those inside other objects
    assert result.c[0].value == result.d[1] == [2] and result.c[0].value is not thing.value
    assert result.a is not shared
    cycle = {"n": 1}
    cycle["self"] = cycle
    result = p._deserialize_params({}, {"c": cycle})
    assert result.c.self is result.c and result.c is not cycle and type(result.c) is munch.Munch


def test_munchify_keeps_its_quirks():
    # munch's munchify extends a list met again through a tuple a second time.
    shared = [1]
    params = {"a": shared, "b": (shared,)}
    same_tree(p._deserialize_params({}, params), munch.munchify(copy.deepcopy(params)))
    same_tree(p._deserialize_params(None, params), munch.munchify(params))


def test_typed_values_and_the_untouched_argument():
    params = {"f": {"r": 1, "g": 2, "b": 3}, "n": 1, "day": "2024-03-05", "tab": {"p": {"lat": 1, "lon": 2}}}
    types = {"f": {"type": "color"}, "n": {"type": "number"}, "absent": {"type": "color"},
             "day": {"type": "date"}, "tab.p": {"type": "geo_point"}, "other": {"type": "unknown"}}
    result = p._deserialize_params(types, params)
    assert result == {"f": Color(1, 2, 3), "n": 1, "day": datetime.date(2024, 3, 5), "tab": {"p": P1}}
    assert type(result.tab) is munch.Munch and result.tab.p == GeoPoint(1, 2)
    assert params["f"] == {"r": 1, "g": 2, "b": 3} and params["tab"]["p"] == {"lat": 1, "lon": 2}


def test_flat_dotted_keys_and_keyword_arguments():
    result = p._deserialize_params(param_types={"a.b": {"type": "color"}},
                                   params={"a.b": {"r": 0, "g": 0, "b": 0}}, api=None)
    assert result == {"a.b": Color(0, 0, 0)}


def test_rows_of_arrays_and_tables():
    params = {"arr": [{"c": {"r": 1, "g": 1, "b": 1}, "x": 1}, {"x": 2}, {"c": {"r": 2, "g": 2, "b": 2}}],
              "tab": [{"p": [1, 2]}], "empty": [], "none": None}
    types = {"arr": {"type": "DynamicArray", "sub_types": {"c": {"type": "color"}, "x": {"type": "number"}, "y": {}}},
             "tab": {"type": "table", "sub_types": {"p": {"type": "multi_file"}}},
             "empty": {"type": "DynamicArray", "sub_types": {"c": {"type": "color"}}},
             "none": {"type": "table", "sub_types": {}}}
    result = p._deserialize_params(types, params)
    assert result.arr == [{"c": Color(1, 1, 1), "x": 1}, {"x": 2}, {"c": Color(2, 2, 2)}]
    assert [type(f) for f in result.tab[0].p] == [FileResource, FileResource]
    assert result.empty == [] and result.none is None and type(result.arr[0]) is munch.Munch


def test_rows_are_converted_column_by_column(monkeypatch):
    calls = []

    class Recorder:
        @staticmethod
        def _deserialize_param(*args):
            calls.append(args)
            return ("typed", args[0])

    monkeypatch.setitem(p._FIELD_TYPE_MAPPING, "rec", Recorder)
    api = object()
    params = {"a": [{"x": 1, "y": 2}, {"x": 3, "y": 4}], "s": 5}
    types = {"a": {"type": "DynamicArray", "sub_types": {"x": {"type": "rec"}, "y": {"type": "rec"}}},
             "s": {"type": "rec"}}
    result = p._deserialize_params(types, params, api)
    assert calls == [(1, api), (3, api), (2, api), (4, api), (5, api)]
    assert result == {"a": [{"x": ("typed", 1), "y": ("typed", 2)}, {"x": ("typed", 3), "y": ("typed", 4)}], "s": ("typed", 5)}


class Raises:
    error = None

    @classmethod
    def _deserialize_param(cls, value, api):
        raise cls.error


@pytest.mark.parametrize("error, swallowed", [
    (KeyError("k"), True), (AttributeError("a"), True), (p._ParamNotFoundError("x"), False),
    (TypeError("t"), False), (ValueError("v"), False),
])  # fmt: skip
def test_converter_errors(monkeypatch, error, swallowed):
    monkeypatch.setattr(Raises, "error", error)
    monkeypatch.setitem(p._FIELD_TYPE_MAPPING, "raises", Raises)
    params = {"v": 1, "rows": [{"c": 2}]}
    for types in ({"v": {"type": "raises"}}, {"rows": {"type": "table", "sub_types": {"c": {"type": "raises"}}}}):
        if swallowed:
            assert p._deserialize_params(types, params) == params
        else:
            with pytest.raises(type(error)):
                p._deserialize_params(types, params)


@pytest.mark.parametrize("types, params, error, text", [
    ({"a": {}}, {"a": 1}, KeyError, "'type'"),
    ({"a": {"type": "DynamicArray"}}, {"a": []}, KeyError, "'sub_types'"),
    ({"a": {"type": "DynamicArray", "sub_types": {"c": {"type": "color"}}}}, {"a": None}, TypeError, "'NoneType' object is not iterable"),
    ({"a": {"type": "table", "sub_types": {"c": {"type": "color"}}}}, {"a": ["row"]}, TypeError, None),
    ({"a": {"type": "table", "sub_types": {1: {"type": "color"}}}}, {"a": [{}]}, TypeError, "Argument 'key' has incorrect type (expected str, got int)"),
    ({1: {"type": "color"}}, {"a": 1}, TypeError, "Argument 'key' has incorrect type (expected str, got int)"),
    ({"a.b": {"type": "color"}}, {"a": [1]}, TypeError, None),
    ({"a": {"type": "color"}}, None, TypeError, None),
    ({"f": {"type": "file"}}, {"f": "17"}, TypeError, "FileResource cannot be instantiated from a non-integer source id."),
    ({"f": {"type": "multi_generic_entity"}}, {"f": None}, TypeError, "Could not create a list of Entity objects: value is not a sequence."),
    ({"f": {"type": "geo_polygon"}}, {"f": 5}, TypeError, "GeoPolygon must be constructed from a sequence of GeoPoints."),
    ({"f": {"type": "date"}}, {"f": 5}, TypeError, None),
    ({"f": {"type": ["unhashable"]}}, {"f": 5}, TypeError, UNHASHABLE_KEY),
    ([("a", {})], {"a": 1}, AttributeError, "'list' object has no attribute 'items'"),
])  # fmt: skip
def test_deserialize_failures(types, params, error, text):
    before = copy.deepcopy(params)
    with pytest.raises(error) as info:
        p._deserialize_params(types, params)
    if text:
        assert (str(info.value) if error is not KeyError else repr(info.value.args[0])) == text
    assert params == before


def test_a_row_field_description_without_type_is_skipped():
    params = {"a": [{"c": {"r": 1, "g": 1, "b": 1}}]}
    assert p._deserialize_params({"a": {"type": "DynamicArray", "sub_types": {"c": {}}}}, params) == params


def test_entity_values_share_the_given_client():
    result = p._deserialize_params({"e": {"type": "child_entity"}, "es": {"type": "multi_sibling_entity"}},
                                   {"e": 12, "es": [3, 4]}, API)
    assert [(type(e), e.id, e._api) for e in [result.e, *result.es]] == [(Entity, i, API) for i in (12, 3, 4)]


def test_module_helpers_are_looked_up_when_the_function_runs(monkeypatch):
    seen = []
    get_key, set_key, munchify = p._get_key_recursive, p._set_key_recursive, p.munchify
    monkeypatch.setattr(p, "_get_key_recursive", lambda params, key: seen.append(("get", key)) or get_key(params, key))
    monkeypatch.setattr(p, "_set_key_recursive", lambda params, key, value: seen.append(("set", key)) or set_key(params, key, value))
    monkeypatch.setattr(p, "munchify", lambda x: seen.append("munchify") or munchify(x))
    result = p._deserialize_params({"a": {"type": "color"}, "b": {"type": "color"}}, {"a": {"r": 1, "g": 1, "b": 1}})
    assert result == {"a": Color(1, 1, 1)}
    assert seen == [("get", "a"), ("set", "a"), ("get", "b"), "munchify"]


def test_objects_outside_json_go_through_copy_deepcopy(monkeypatch):
    copied = []
    deepcopy = copy.deepcopy

    class Fake:
        @staticmethod
        def deepcopy(x, memo=None):
            copied.append(x)
            return deepcopy(x, memo)

    monkeypatch.setattr(p, "copy", Fake)
    thing = Thing(1)
    result = p._deserialize_params({}, {"a": [thing, (1,)], "m": munch.Munch(x=1)})
    assert copied == [thing, (1,)] and result.a[0] == thing and result.a[0] is not thing


# _deserialize_summary --------------------------------------------------------------------------


def test_summary():
    value = {"nested": [1]}
    summary = {"s": {"value": value, "unit": "m"}, "t": {}, "u": munch.Munch(value=2)}
    result = p._deserialize_summary(summary)
    assert type(result) is munch.Munch and result == {"s": {"value": value}, "t": {}, "u": {"value": 2}}
    assert type(result.s) is dict and result.s["value"] is value and result.s is not summary["s"]
    assert p._deserialize_summary({}) == munch.Munch()


@pytest.mark.parametrize("call, error, text", [
    (lambda: p._deserialize_summary(munch.Munch()), TypeError, "Argument 'summary' has incorrect type (expected dict, got Munch)"),
    (lambda: p._deserialize_summary(None), AttributeError, "'NoneType' object has no attribute 'items'"),
    (lambda: p._deserialize_summary({"s": 1}), AttributeError, "'int' object has no attribute 'items'"),
    (lambda: p._deserialize_summary({"s": ItemsOverride()}), None, None),
    (lambda: p._deserialize_summary({"s": UnhashableItems()}), TypeError, UNHASHABLE_ELEMENT),
    (lambda: p._deserialize_summary(summary={}), TypeError, None),
])  # fmt: skip
def test_summary_failures(call, error, text):
    if error is None:
        assert call() == {"s": {}}
        return
    with pytest.raises(error) as info:
        call()
    if text:
        assert str(info.value) == text


def python_date(text):
    try:
        return datetime.datetime.strptime(text, "%Y-%m-%d").date()
    except ValueError:
        return None


DATES = ["2024-03-05", "0001-01-01", "9999-12-31", "0000-01-01", "2023-02-29", "2024-02-29",
         "2024-04-31", "2024-13-01", "2024-00-10", "2024-01-00", "2024-01-32", "2024-1-05",
         "2024-01-5", "2024-01- 5", "2024/01/05", "2024-01-05 ", " 2024-01-05", "24-01-05",
         "２０２４-01-05", "2024-01-0５", "", "x", "2024-01-05T00:00"]  # fmt: skip


@pytest.mark.parametrize("text", DATES)
def test_stored_dates_read_as_strptime_reads_them(text, monkeypatch):
    assert p.DateField._deserialize_param(text) == python_date(text)
    assert type(p.DateField._deserialize_param(text)) is type(python_date(text))
    # Whatever the module's datetime or format are, they decide.
    monkeypatch.setattr(p, "_DATE_FORMAT", "%Y-%d-%m")
    try:
        expected = datetime.datetime.strptime(text, "%Y-%d-%m").date()
    except ValueError:
        expected = None
    assert p.DateField._deserialize_param(text) == expected


def test_stored_dates_through_a_replaced_datetime(monkeypatch):
    class Clock:
        @classmethod
        def strptime(cls, text, layout):
            return datetime.datetime(2000, 1, 1)

    monkeypatch.setattr(p, "datetime", type("datetime", (), {"datetime": Clock}))
    assert p.DateField._deserialize_param("2024-03-05") == datetime.date(2000, 1, 1)


def test_numpy_scalars_leave_as_json():
    stored = p._serialize_params({"a": np.float64("nan"), "b": np.bool_(True), "c": [np.float32("nan")]})
    assert json.dumps(stored, allow_nan=False) == '{"a": null, "b": true, "c": [null]}'


# The copy-on-write route of plain JSON trees against the full deep copy --------------------------


def full_copy_reference(param_types, params, api=None):
    """The reading of a stored set step by step: a full deep copy converted in place."""
    new_params = copy.deepcopy(params)
    for path, description in param_types.items():
        try:
            value = p._get_key_recursive(new_params, path)
        except p._ParamNotFoundError:
            continue
        if description["type"] in ("DynamicArray", "table"):
            for key, sub in description["sub_types"].items():
                for row in value:
                    try:
                        cell = p._get_key_recursive(row, key)
                    except p._ParamNotFoundError:
                        continue
                    try:
                        typed = p._FIELD_TYPE_MAPPING[sub["type"]]._deserialize_param(cell, api)
                        p._set_key_recursive(row, key, typed)
                    except (KeyError, AttributeError):
                        pass
        else:
            try:
                typed = p._FIELD_TYPE_MAPPING[description["type"]]._deserialize_param(value, api)
                p._set_key_recursive(new_params, path, typed)
            except (KeyError, AttributeError):
                pass
    return munch.munchify(new_params)


def containers(tree, found=None):
    found = {} if found is None else found
    if isinstance(tree, (dict, list)):
        found[id(tree)] = tree
        for item in tree.values() if isinstance(tree, dict) else tree:
            containers(item, found)
    return found


COLOR, PT = {"r": 1, "g": 2, "b": 3}, {"lat": 1, "lon": 2}
ROWS = {"type": "DynamicArray", "sub_types": {"c": {"type": "color"}, "w": {"type": "geo_point"}}}
COPY_ON_WRITE = [
    # untouched siblings at every level beside converted leaves
    ({"t.s.c": {"type": "color"}, "t.s.d": {"type": "date"}},
     {"t": {"s": {"c": COLOR, "d": "2024-03-05", "k": [1, {"x": 2}]}, "u": {"v": [PT]}}, "z": 1}),
    # a level converted after a value below it, and before one
    ({"a.b": {"type": "geo_point"}, "a": {"type": "color"}}, {"a": {"b": PT, "c": [1]}}),
    ({"a": {"type": "number"}, "a.b": {"type": "geo_point"}, "a.c": {"type": "number"}},
     {"a": {"b": PT, "c": [1]}}),
    # flat keys: nested wins, the flat one when the walk fails
    ({"a.b": {"type": "color"}}, {"a.b": COLOR, "a": {"b": COLOR}}),
    ({"a.b": {"type": "color"}}, {"a.b": COLOR, "a": {"c": COLOR}}),
    ({"a.b.c": {"type": "color"}, "a.b": {"type": "number"}}, {"a.b.c": COLOR, "a": {"b": {"x": 1}}}),
    # rows, rows inside levels, the same path twice
    ({"s.rows": ROWS, "s.one": {"type": "geo_point"}},
     {"s": {"rows": [{"c": COLOR, "w": PT, "x": [1]}, {"x": 2}, {"w": PT}], "one": PT}}),
    ({"r": ROWS, "r ": ROWS}, {"r": [{"c": COLOR}], "r ": []}),
    ({"p": {"type": "geo_point"}, "p ": {"type": "geo_point"}}, {"p": PT, "p ": PT}),
    ({"a": {"type": "geo_multi_point"}, "b": {"type": "geo_multi_point"}}, {"a": [PT, PT], "b": [PT, {"lat": "x", "lon": 1}]}),
]  # fmt: skip


@pytest.mark.parametrize("types, params", COPY_ON_WRITE)
def test_copy_on_write_gives_the_full_copy_result(types, params):
    params = copy.deepcopy(params)
    before = copy.deepcopy(params)
    expected = full_copy_reference(types, copy.deepcopy(params))
    result = p._deserialize_params(types, params)
    same_tree(result, expected)
    same_tree(params, before)
    # nothing of the result is a container of the caller's
    assert not set(containers(result)) & set(containers(params))
    # the generic route (a Munch at the top) agrees
    same_tree(p._deserialize_params(types, munch.Munch(copy.deepcopy(params))), expected)


@pytest.mark.parametrize("types, params", [
    ({"a.b": {"type": "color"}}, {"a": [1]}),
    ({"a": {"type": "color"}, "a.b": {"type": "color"}}, {"a": {"b": COLOR, "c": 1, "d": 2}}),
    ({"a": ROWS}, {"a": None}),
    ({"a": ROWS}, {"a": [1]}),
    ({"a.b": {"type": "geo_point"}, "a": {"type": "geo_multi_point"}}, {"a": {"b": PT}}),
    ({"a": {"type": "geo_multi_point"}, "a.0": {"type": "geo_point"}}, {"a": {"0": PT}}),
])  # fmt: skip
def test_copy_on_write_fails_as_the_full_copy_fails(types, params):
    before = copy.deepcopy(params)
    with pytest.raises(TypeError) as expected:
        full_copy_reference(types, copy.deepcopy(params))
    with pytest.raises(TypeError) as raised:
        p._deserialize_params(types, params)
    assert str(raised.value) == str(expected.value)
    same_tree(params, before)


def test_shared_sub_objects_take_the_full_copy():
    shared = {"p": dict(PT), "q": [dict(PT)]}
    params = {"x": shared, "y": shared, "r": [shared["q"][0]]}
    types = {"x.p": {"type": "geo_point"}, "y.q": {"type": "geo_multi_point"}, "r": {"type": "geo_multi_point"}}
    expected = full_copy_reference(types, params)
    result = p._deserialize_params(types, params)
    same_tree(result, expected)
    assert result.x is result.y and result.x.p == P1 and result.y.q == result.r == [P1]
    assert params["x"]["p"] == PT


def mutating(value, api=None):
    value["seen"] = True
    raise AttributeError("after the change")


@pytest.mark.parametrize("replace", ["class", "converter"])
def test_converters_that_change_their_input(monkeypatch, replace):
    class Mutating:
        _deserialize_param = staticmethod(mutating)

    if replace == "class":
        monkeypatch.setitem(p._FIELD_TYPE_MAPPING, "color", Mutating)
    else:
        monkeypatch.setattr(p.ColorField, "_deserialize_param", staticmethod(mutating))
    params = {"s": {"c": dict(COLOR), "rows": [{"c": dict(COLOR)}]}, "t": {"c": dict(COLOR)}}
    types = {"s.c": {"type": "color"}, "s.rows": {"type": "table", "sub_types": {"c": {"type": "color"}}}}
    before = copy.deepcopy(params)
    expected = full_copy_reference(types, copy.deepcopy(params))
    result = p._deserialize_params(types, params)
    same_tree(result, expected)
    assert result.s.c["seen"] and result.s.rows[0].c["seen"] and "seen" not in result.t.c
    same_tree(params, before)


@pytest.fixture
def collect_often():
    import gc

    threshold = gc.get_threshold()
    gc.set_threshold(1, 1, 1)
    yield gc
    gc.set_threshold(*threshold)


def test_the_result_is_tracked_by_the_collector(collect_often):
    types, params = next(case for case in COPY_ON_WRITE if "s.rows" in case[0])
    expected = full_copy_reference(types, copy.deepcopy(params))
    result = p._deserialize_params(types, params)
    same_tree(result, expected)
    made = containers(result)
    assert all(collect_often.is_tracked(x) for x in made.values()) and len(made) > 5
    # a cycle through the result is collected
    result.s.rows.append(result)
    del result
    assert collect_often.collect() > 0


# The caller's set is never written to ------------------------------------------------------------

PT2, PT3 = {"lat": 3, "lon": 4}, {"lat": 5, "lon": 6}
STORED = {
    "geo_point": PT, "geo_polyline": [PT, PT2], "geo_polygon": [PT, PT2, PT3, PT],
    "geo_multi_point": [PT, PT2], "geo_multi_polyline": [[PT, PT2]],
    "geo_multi_polygon": [[PT, PT2, PT3, PT]], "color": COLOR, "date": "2024-03-05",
    "generic_entity": 12, "child_entity": 12, "sibling_entity": 12,
    "multi_generic_entity": [3, 4], "multi_child_entity": [3, 4], "multi_sibling_entity": [3, 4],
    "file": 17, "multi_file": [17, 18],
}  # fmt: skip


def snapshot(tree):
    """Every container of the tree, in walk order (held, so that no address is reused)."""
    found = []
    if isinstance(tree, (dict, list, tuple)):
        found.append(tree)
        for item in tree.values() if isinstance(tree, dict) else tree:
            found.extend(snapshot(item))
    return found


def typed_form(tree):
    """The result with each typed value as its class name and stored form."""
    if isinstance(tree, dict):
        return {key: typed_form(value) for key, value in tree.items()}
    if isinstance(tree, list):
        return [typed_form(value) for value in tree]
    return type(tree).__name__, p._serialize_params({"v": tree})["v"]


def nested(depth, leaf):
    """The stored set with `leaf` at a.b.c... (depth levels), siblings beside every level."""
    tree = {"v": copy.deepcopy(leaf), "keep": [1, {"k": "2024-03-05"}]}
    for level in reversed("abc"[: depth - 1]):
        tree = {level: tree, "keep": {"k": [dict(PT)]}}
    return tree, ".".join([*"abc"[: depth - 1], "v"])


@pytest.mark.parametrize("field_type", STORED)
@pytest.mark.parametrize("depth", [1, 2, 3, 4])
@pytest.mark.parametrize("rows", [False, True], ids=["value", "rows"])
@pytest.mark.parametrize("top", [dict, munch.Munch], ids=["dict", "Munch"])
def test_the_stored_set_is_left_as_it_was(field_type, depth, rows, top):
    leaf = [{"x": STORED[field_type]}, {"y": 1}] if rows else STORED[field_type]
    params, path = nested(depth, leaf)
    params = top(params)
    description = {"type": field_type}
    if rows:
        description = {"type": "DynamicArray", "sub_types": {"x": description}}
    types = {path: description}
    before, held = copy.deepcopy(params), snapshot(params)
    first = p._deserialize_params(types, params, API)
    same_tree(params, before)
    assert [id(x) for x in snapshot(params)] == [id(x) for x in held]
    assert not {id(x) for x in snapshot(first)} & {id(x) for x in held}
    second = p._deserialize_params(types, params, API)
    assert typed_form(second) == typed_form(first) == typed_form(full_copy_reference(types, before, API))
    leaf_value = p._get_key_recursive(first, path)
    if rows:
        leaf_value = leaf_value[0].x
    assert typed_form(leaf_value) != typed_form(STORED[field_type])


def test_a_converted_date_at_a_nested_path_reads_again():
    stored = {"tab": {"day": "2024-03-05"}}
    types = {"tab.day": {"type": "date"}}
    assert p._deserialize_params(types, stored) == {"tab": {"day": datetime.date(2024, 3, 5)}}
    assert stored == {"tab": {"day": "2024-03-05"}}
    assert p._deserialize_params(types, stored).tab.day == datetime.date(2024, 3, 5)


class Shifting(tuple):
    """A tuple whose iteration gives its items the first time and `later` from then on."""

    def __new__(cls, items, later=()):
        made = super().__new__(cls, items)
        made.later, made.passes = later, 0
        return made

    def __iter__(self):
        self.passes += 1
        return iter(tuple.__iter__(self) if self.passes == 1 else self.later)

    def __deepcopy__(self, memo):
        return Shifting(copy.deepcopy(tuple(tuple.__iter__(self)), memo), self.later)


class OwnIteration(list):
    def __iter__(self):
        return iter(["own"])


SHIFTS = [
    ([[1]], [{"a": 1}]),
    ([{"a": 1}], [[1]]),
    ([(1,)], [[2]]),
    (["s"], [{"a": 1}]),
    ([[1]], [OwnIteration([1, 2])]),
    ([{"a": 1}], [{"b": [2]}]),
    ([[1], {"a": 1}], [{"a": 1}]),
]


@pytest.mark.parametrize("items, later", SHIFTS)
@pytest.mark.parametrize("types", [None, {"x": {"type": "color"}}])
def test_a_tuple_that_iterates_otherwise_the_second_time_munchifies_as_munchify_does(items, later, types):
    def expected():
        stored = {"t": Shifting(items, later)}
        return munch.munchify(stored if types is None else copy.deepcopy(stored))

    try:
        reference = expected()
    except AttributeError as error:
        with pytest.raises(AttributeError) as info:
            p._deserialize_params(types, {"t": Shifting(items, later)})
        assert str(info.value) == str(error)
    else:
        same_tree(p._deserialize_params(types, {"t": Shifting(items, later)}), reference)
