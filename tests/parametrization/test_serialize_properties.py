"""Property tests of the parameter-set converters against the steps they follow, written out in
plain Python: generated stored sets and type maps read as the steps read them, typed sets are
written as the recursive step writes them, neither call changes its input, a second call gives
the same result, and writing then reading a typed set gives it back."""

import collections
import copy
import datetime
import math

import munch
import numpy as np
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel.parametrization as p
from tarnel.core import Color
from tarnel.geometry import GeoPoint, GeoPolygon, GeoPolyline
from tarnel.quenlo import Entity, FileResource

from .test_serialize import API, full_copy_reference, snapshot

from tests.scale import examples

TYPED = (Color, GeoPoint, GeoPolyline, GeoPolygon, Entity, FileResource, datetime.date)


def shape(tree):
    """The tree as comparable data: container kinds and order, typed values as their class and
    stored form, NaN as itself, numpy values with their dtype."""
    if isinstance(tree, dict):
        return type(tree).__name__, [(key, shape(value)) for key, value in tree.items()]
    if isinstance(tree, (list, tuple)):
        return type(tree).__name__, [shape(value) for value in tree]
    if isinstance(tree, np.ndarray):
        return "ndarray", str(tree.dtype), shape(tree.tolist())
    if isinstance(tree, (set, frozenset)):
        return type(tree).__name__, sorted(map(repr, tree))
    if isinstance(tree, float) and math.isnan(tree):
        return type(tree).__name__, "nan"
    if isinstance(tree, TYPED):
        return type(tree).__name__, repr(p._serialize_params({"v": tree})["v"])
    if isinstance(tree, np.generic):
        return type(tree).__name__, repr(tree)
    return type(tree).__name__, tree


def aliases(tree):
    """Which containers of the tree are one object: for each, the index of its first meeting."""
    seen, out = {}, []
    for container in snapshot(tree):
        out.append(seen.setdefault(id(container), len(seen)))
    return out


def outcome(call):
    try:
        result = call()
    except Exception as error:  # noqa: BLE001 (the exception is the outcome compared)
        return type(error), str(error)
    return shape(result), aliases(result)


def assert_untouched(tree, before, held):
    assert shape(tree) == shape(before)
    assert [id(x) for x in snapshot(tree)] == [id(x) for x in held]


# Stored sets and their type maps -----------------------------------------------------------------

LEVELS = st.sampled_from(["a", "b", "c"])
NAMES = st.sampled_from(["a", "n", "x.y", "", "row"])
LEAVES = (st.none() | st.booleans() | st.integers(-3, 300) | st.floats(-1e3, 1e3, width=32)
          | st.text("ab-0", max_size=3))
JSON = st.recursive(LEAVES, lambda inner: st.lists(inner, max_size=3)
                    | st.dictionaries(NAMES, inner, max_size=3), max_leaves=6)

POINT = st.fixed_dictionaries({"lat": st.integers(-90, 90) | st.floats(-95, 95), "lon": st.integers(-180, 180)})
LINE = st.lists(POINT, min_size=1, max_size=3)
RING = st.lists(POINT, min_size=2, max_size=4).map(lambda points: points + points[:1])
IDS = st.lists(st.integers(1, 99), max_size=3)
STORED_FORMS = {
    "geo_point": POINT, "geo_polyline": LINE, "geo_polygon": RING,
    "geo_multi_point": st.lists(POINT, max_size=2), "geo_multi_polyline": st.lists(LINE, max_size=2),
    "geo_multi_polygon": st.lists(RING, max_size=2),
    "color": st.fixed_dictionaries({"r": st.integers(0, 260), "g": st.integers(0, 255), "b": st.integers(0, 255)}),
    "date": st.dates().map(datetime.date.isoformat) | st.sampled_from(["2024-02-30", "x"]),
    "generic_entity": st.integers(1, 99), "child_entity": st.integers(1, 99),
    "sibling_entity": st.integers(1, 99), "multi_generic_entity": IDS, "multi_child_entity": IDS,
    "multi_sibling_entity": IDS, "file": st.integers(1, 99), "multi_file": IDS,
    "number": JSON,
}  # fmt: skip
FIELD_TYPES = st.sampled_from(sorted(STORED_FORMS))


def stored_form(draw, field_type):
    # Now and then a value of the wrong kind, which the converters refuse or read as None.
    return draw(JSON if draw(st.integers(0, 19)) == 0 else STORED_FORMS[field_type])


def place(draw, params, path, value):
    """Stores `value` at the dotted path: nested, making the levels, or as a flat key."""
    parts = path.split(".")
    if len(parts) > 1 and draw(st.integers(0, 4)) == 0:
        params[path] = value
        return
    level = params
    for part in parts[:-1]:
        if not isinstance(level.get(part), dict):
            level[part] = {}
        level = level[part]
    level[parts[-1]] = value


def as_munch(draw, tree):
    """Some levels made Munch (the generic route of the reader)."""
    if isinstance(tree, dict):
        inner = {key: as_munch(draw, value) for key, value in tree.items()}
        return munch.Munch(inner) if draw(st.integers(0, 3)) == 0 else inner
    return tree


def nests(path, paths):
    """Whether the path is another's or lies above or below one."""
    return any(f"{other}.".startswith(f"{path}.") or f"{path}.".startswith(f"{other}.") for other in paths)


@st.composite
def stored_sets(draw):
    params = draw(st.dictionaries(NAMES, JSON, max_size=3))
    types = {}
    for _ in range(draw(st.integers(0, 4))):
        path = ".".join(draw(st.lists(LEVELS, min_size=1, max_size=3)))
        if nests(path, types) and draw(st.integers(0, 4)):
            continue  # mostly, a value is not also a level of another path
        kind = draw(st.sampled_from(["value"] * 12 + ["rows"] * 5 + ["absent"] * 2 + ["no type"]))
        if kind == "rows":
            columns = draw(st.dictionaries(st.sampled_from(["x", "y"]), FIELD_TYPES, min_size=1, max_size=2))
            rows = [{key: stored_form(draw, field) for key, field in columns.items() if draw(st.booleans())}
                    for _ in range(draw(st.integers(0, 2)))]
            array = draw(st.sampled_from(["DynamicArray", "table"]))
            description = {"type": array, "sub_types": {key: {"type": field} for key, field in columns.items()}}
            if draw(st.integers(0, 9)) == 0:
                del description["sub_types"][next(iter(columns))]["type"]
            place(draw, params, path, rows if draw(st.integers(0, 9)) else None)
        elif kind == "absent":
            path, description = f"z.{path}", {"type": draw(FIELD_TYPES)}
        elif kind == "no type":
            description = {"sub_types": {}}
            place(draw, params, path, draw(JSON))
        else:
            field = draw(FIELD_TYPES)
            description = {"type": field}
            place(draw, params, path, stored_form(draw, field))
        types[path] = description
    if params and draw(st.booleans()):
        # One dict met twice: shared in the copy as in the stored set.
        shared = {"p": draw(POINT)}
        params["s"] = params["t"] = shared
        types["s.p"] = {"type": "geo_point"}
    top = draw(st.sampled_from([dict, munch.Munch, "levels"]))
    params = as_munch(draw, params) if top == "levels" else top(params)
    return types, params


@settings(max_examples=examples(150))
@given(stored_sets())
def test_stored_sets_read_as_the_steps_read_them(case):
    types, params = case
    before, held = copy.deepcopy(params), snapshot(params)
    expected = outcome(lambda: full_copy_reference(types, copy.deepcopy(params), API))
    assert outcome(lambda: p._deserialize_params(types, params, API)) == expected
    assert_untouched(params, before, held)
    assert outcome(lambda: p._deserialize_params(types, params, API)) == expected
    assert_untouched(params, before, held)


@settings(max_examples=examples(60))
@given(stored_sets())
def test_without_types_the_stored_set_is_munchified(case):
    _, params = case
    before, held = copy.deepcopy(params), snapshot(params)
    expected = outcome(lambda: munch.munchify(params))
    assert outcome(lambda: p._deserialize_params(None, params)) == expected
    assert_untouched(params, before, held)


# Typed sets ------------------------------------------------------------------------------------

GEO_POINTS = st.builds(GeoPoint, st.floats(-90, 90), st.floats(-180, 180))
TYPED_VALUES = {
    "color": st.builds(Color, st.integers(0, 255), st.integers(0, 255), st.integers(0, 255)),
    "geo_point": GEO_POINTS,
    "geo_polyline": st.lists(GEO_POINTS, min_size=2, max_size=3).map(lambda ps: GeoPolyline(*ps)),
    "geo_polygon": st.lists(GEO_POINTS, min_size=3, max_size=4).map(lambda ps: GeoPolygon(*ps)),
    "date": st.dates(),
    "generic_entity": st.integers(1, 99).map(API.get_entity),
    "file": st.integers(1, 99).map(lambda i: FileResource(i, API)),
}  # fmt: skip
MULTI = {"geo_point": "geo_multi_point", "geo_polyline": "geo_multi_polyline",
         "geo_polygon": "geo_multi_polygon", "generic_entity": "multi_generic_entity",
         "file": "multi_file"}  # fmt: skip
TYPED_KINDS = st.sampled_from(sorted(TYPED_VALUES))
EXTRAS = st.sampled_from([
    math.nan, math.inf, -0.0, np.float64(1.5), np.float32("nan"), np.int16(-3), np.bool_(True),
    np.array([1.0, math.nan]), np.array([[1, 2], [3, 4]]), np.array(7), (1, (math.nan,)), {1, 2},
    datetime.datetime(2024, 3, 5, 14, 30), munch.Munch(k=math.nan), collections.OrderedDict(z=(1,)),
    frozenset(), b"x", "text", None, True,
])  # fmt: skip


def serialized_by_steps(params):
    """The recursive step, case by case; a numpy NaN scalar and a numpy boolean leave as the JSON
    values null and a boolean."""

    def step(data):
        for cls, field in ((Color, p.ColorField), (GeoPoint, p.GeoPointField),
                           (GeoPolyline, p.GeoPolylineField), (GeoPolygon, p.GeoPolygonField)):
            if isinstance(data, cls):
                return step(field._serialize_param(data))
        if isinstance(data, Entity):
            return p._EntityOptionField._serialize_param(data)
        if isinstance(data, FileResource):
            return p.FileField._serialize_param(data)
        if isinstance(data, list):
            return [step(item) for item in data]
        if isinstance(data, tuple):
            return step(list(data))
        if isinstance(data, dict):
            return {key: step(value) for key, value in data.items()}
        if isinstance(data, np.ndarray):
            return step(data.tolist())
        if isinstance(data, np.floating):
            return None if math.isnan(data) else float(data)
        if isinstance(data, np.integer):
            return int(data)
        if isinstance(data, np.bool_):
            return bool(data)
        if isinstance(data, (datetime.datetime, datetime.date)):
            return data.isoformat()
        try:
            if np.isnan(data).any():
                return None
        except TypeError:
            pass
        return data

    return {key: step(value) for key, value in params.items()}


@st.composite
def typed_sets(draw, extras=True):
    """A typed set and the type map that reads its stored form back."""
    params, types = {}, {}
    for _ in range(draw(st.integers(1, 4))):
        path = ".".join(draw(st.lists(LEVELS, min_size=1, max_size=3)))
        if nests(path, types):
            continue  # a typed value is not also a level
        kind = draw(TYPED_KINDS)
        shape_of = draw(st.sampled_from(["one", "many", "rows"] if kind in MULTI else ["one", "rows"]))
        if shape_of == "one":
            value, description = draw(TYPED_VALUES[kind]), {"type": kind}
        elif shape_of == "many":
            value = draw(st.lists(TYPED_VALUES[kind], max_size=3))
            description = {"type": MULTI[kind]}
        else:
            value = [{"c": draw(TYPED_VALUES[kind]), "n": draw(LEAVES)} for _ in range(draw(st.integers(0, 2)))]
            description = {"type": "DynamicArray", "sub_types": {"c": {"type": kind}}}
        parts = path.split(".")
        level = params
        for part in parts[:-1]:
            level = level.setdefault(part, {})
        level[parts[-1]] = value
        types[path] = description
    if extras:
        for _ in range(draw(st.integers(0, 3))):
            place(draw, params, draw(st.sampled_from(["e", "a.e", "b.c.e"])), draw(EXTRAS | JSON))
        if draw(st.booleans()):
            params = munch.Munch(params)
    return params, types


@settings(max_examples=examples(150))
@given(typed_sets())
def test_typed_sets_are_written_as_the_steps_write_them(case):
    params, _ = case
    before, held = copy.deepcopy(params), snapshot(params)
    expected = outcome(lambda: serialized_by_steps(params))
    assert outcome(lambda: p._serialize_params(params)) == expected
    assert_untouched(params, before, held)
    assert outcome(lambda: p._serialize_params(params)) == expected
    assert_untouched(params, before, held)


@settings(max_examples=examples(150))
@given(typed_sets(extras=False))
def test_a_written_typed_set_reads_back(case):
    params, types = case
    stored = p._serialize_params(params)
    before, held = copy.deepcopy(stored), snapshot(stored)
    assert shape(p._deserialize_params(types, stored, API)) == shape(munch.munchify(params))
    assert_untouched(stored, before, held)
