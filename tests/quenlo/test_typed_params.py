"""Typed parameter sets through the platform: written with set_entity_params, read back typed
from the stored JSON and its parameter types, in the entity and in its revisions."""

import datetime

import munch
import numpy as np
import pytest

from tarnel.core import Color
from tarnel.geometry import GeoPoint, GeoPolygon, GeoPolyline
from tarnel.parametrization import _serialize_params
from tarnel.quenlo import Entity, FileResource

PARAM_TYPES = {
    "point": {"type": "geo_point"},
    "line": {"type": "geo_polyline"},
    "area": {"type": "geo_polygon"},
    "stops": {"type": "geo_multi_point"},
    "colour": {"type": "color"},
    "day": {"type": "date"},
    "part": {"type": "generic_entity"},
    "parts": {"type": "multi_child_entity"},
    "drawing": {"type": "file"},
    "sheets": {"type": "multi_file"},
    "tab.size": {"type": "number"},
    "rows": {"type": "DynamicArray", "sub_types": {"colour": {"type": "color"}, "where": {"type": "geo_point"}}},
    "layers": {"type": "table", "sub_types": {"depth": {"type": "number"}}},
}  # fmt: skip

P1, P2, P3 = GeoPoint(52.0, 4.5), GeoPoint(52.1, 4.6), GeoPoint(52.2, 4.4)


def point(p):
    return {"lat": p.lat, "lon": p.lon}


@pytest.fixture
def stored(platform):
    """An entity with parameter types, two entities to point at and two stored files."""
    ids = {name: platform.add_entity(name, "Part", properties={}) for name in ("a", "b")}
    ids["files"] = [platform.add_stored_file(b"x", f"{n}.txt") for n in "xy"]
    ids["e"] = platform.add_entity("e", "Part", properties={"tab": {"size": 0}}, param_types=PARAM_TYPES)
    return ids


def typed_set(api, ids):
    a, b = (api.get_entity(ids[n]) for n in "ab")
    x, y = (FileResource(i, api) for i in ids["files"])
    return munch.Munch(
        point=P1, line=GeoPolyline(P1, P2), area=GeoPolygon(P1, P2, P3), stops=[P1, P3],
        colour=Color(10, 20, 30), day=datetime.date(2024, 3, 5), part=a, parts=[a, b],
        drawing=x, sheets=[x, y], tab=munch.Munch(size=np.float64(2.5)),
        rows=[{"colour": Color(1, 2, 3), "where": P2}, {"colour": Color(4, 5, 6)}],
        layers=[{"depth": np.int64(3)}], missing=np.float64("nan"), flag=np.bool_(True),
        matrix=np.array([[1, 2], [3, 4]]),
    )  # fmt: skip


def stored_form(ids):
    return {
        "point": point(P1), "line": [point(P1), point(P2)],
        "area": [point(P1), point(P2), point(P3), point(P1)], "stops": [point(P1), point(P3)],
        "colour": {"r": 10, "g": 20, "b": 30}, "day": "2024-03-05", "part": ids["a"],
        "parts": [ids["a"], ids["b"]], "drawing": ids["files"][0], "sheets": ids["files"],
        "tab": {"size": 2.5}, "rows": [{"colour": {"r": 1, "g": 2, "b": 3}, "where": point(P2)},
                                       {"colour": {"r": 4, "g": 5, "b": 6}}],
        "layers": [{"depth": 3}], "missing": None, "flag": True, "matrix": [[1, 2], [3, 4]],
    }  # fmt: skip


def check_typed(params, api, ids):
    assert type(params) is munch.Munch and type(params.tab) is munch.Munch
    assert (params.point, params.line, params.area) == (P1, GeoPolyline(P1, P2), GeoPolygon(P1, P2, P3))
    assert params.stops == [P1, P3] and params.colour == Color(10, 20, 30)
    assert params.day == datetime.date(2024, 3, 5)
    for entity, name in [(params.part, "a"), *zip(params.parts, "ab")]:
        assert type(entity) is Entity and entity.id == ids[name] and entity._api is api
    for resource, source_id in [(params.drawing, ids["files"][0]), *zip(params.sheets, ids["files"])]:
        assert type(resource) is FileResource and (resource._source_id, resource._api) == (source_id, api)
    assert [type(row) for row in params.rows] == [munch.Munch, munch.Munch]
    assert params.rows == [{"colour": Color(1, 2, 3), "where": P2}, {"colour": Color(4, 5, 6)}]
    assert params.layers == [{"depth": 3}] and params.tab.size == 2.5
    assert (params.missing, params.flag, params.matrix) == (None, True, [[1, 2], [3, 4]])


def test_typed_round_trip(platform, stored, api, cache):
    typed = typed_set(api, stored)
    api.set_entity_params(stored["e"], typed)
    request = [r for r in platform.requests if r.method == "PATCH"][-1]
    assert request.json == {"properties": stored_form(stored)}
    assert type(typed.tab.size) is np.float64  # the caller's set is not changed

    cache.clear()
    params = api.get_entity(stored["e"]).last_saved_params
    check_typed(params, api, stored)
    assert params.parts[0].name == "a"  # a handle of the read resolves through the same client
    assert _serialize_params(params) == stored_form(stored)


def test_typed_revisions(platform, stored, api, cache):
    api.set_entity_params(stored["e"], typed_set(api, stored))
    cache.clear()
    revisions = list(api.get_entity(stored["e"]).revisions())
    assert [r.params.tab.size for r in revisions] == [0, 2.5]
    check_typed(revisions[-1].params, api, stored)


def test_stored_values_of_the_wrong_kind_fail_the_read(platform, api):
    entity = platform.add_entity("e", "Part", properties={"f": "17"}, param_types={"f": {"type": "file"}})
    with pytest.raises(TypeError, match="^FileResource cannot be instantiated from a non-integer source id.$"):
        api.get_entity(entity).last_saved_params
