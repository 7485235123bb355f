"""The composite side of the form module against straightforward pure-Python twins.

Parameter-set serialisation: `_serialize_params` of a typed parameter set of about 100,000 leaves
(nested mappings and lists of numbers, texts, booleans, numpy arrays and scalars, colours, dates,
geographic points, lines and polygons, file resources and entity handles made from ids), and
`_deserialize_params` of its stored form with parameter types for every typed leaf, dynamic-array
rows by "sub_types" included.

Each section is a function that builds its inputs, checks that kit and twin agree and prints its
timings; `main` runs them in order.

    .venv-3.11/bin/python bench/parametrization_composite_bench.py
"""

import copy
import datetime
import math
import sys
from pathlib import Path

import munch
import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))

import tarnel.parametrization as form  # noqa: E402
from tarnel.core import Color  # noqa: E402
from tarnel.errors import _ParamNotFoundError  # noqa: E402
from tarnel.geometry import GeoPoint, GeoPolygon, GeoPolyline  # noqa: E402
from tarnel.quenlo import Entity, FileResource, _API  # noqa: E402
from parametrization_fields_twin import _get_key_recursive as get_key  # noqa: E402
from parametrization_fields_twin import _set_key_recursive as set_key  # noqa: E402
from timing import compare  # noqa: E402

API = _API("token", "http://127.0.0.1:9/")  # handles made from ids send nothing

# --- the pure-Python twin of the parameter-set converters ---------------------------------------


def point_out(value):
    return {"lat": value.lat, "lon": value.lon}


def point_in(value):
    if value is None:
        return None
    lat = value["lat"]
    if type(lat) not in (int, float):
        return None
    lon = value["lon"]
    if type(lon) not in (int, float):
        return None
    try:
        return GeoPoint(lat, lon)
    except ValueError:
        return None


def shape_in(cls, value, ring):
    if value is None:
        return None
    try:
        elements = list(value[:-1] if ring else value)
    except TypeError:
        raise TypeError(f"{cls.__name__} must be constructed from a sequence of GeoPoints.") from None
    points = []
    for element in elements:
        p = point_in(element)
        if p is None:
            return None
        points.append(p)
    try:
        return cls(*points)
    except ValueError:
        return None


def many_in(single, name, value, *args):
    try:
        iterator = iter(value)
    except TypeError:
        raise TypeError(f"Could not create a list of {name} objects: value is not a sequence.") from None
    out = []
    for element in iterator:
        typed = single(element, *args)
        if typed is None:
            if name in ("Entity", "FileResource"):
                raise TypeError(f"Could not create a list of {name} objects: array value cannot be None.")
            return []
        out.append(typed)
    return out


def entity_in(value, api=None):
    if value is None:
        return None
    if type(value) is not int:
        raise TypeError("Entity cannot be instantiated from a non-integer entity_id.")
    return (api or form.API()).get_entity(value)


def file_in(value, api=None):
    if value is None:
        return None
    if type(value) is not int:
        raise TypeError("FileResource cannot be instantiated from a non-integer source id.")
    return FileResource(value, api)


def color_in(value, api=None):
    if not (type(value) is dict and len(value) == 3):
        return None
    try:
        return Color(value["r"], value["g"], value["b"])
    except Exception:
        return None


def date_in(value, api=None):
    if value is None:
        return None
    try:
        return datetime.datetime.strptime(value, "%Y-%m-%d").date()
    except ValueError:
        return None


CONVERTERS = {
    "geo_point": lambda v, api=None: point_in(v),
    "geo_polyline": lambda v, api=None: shape_in(GeoPolyline, v, False),
    "geo_polygon": lambda v, api=None: shape_in(GeoPolygon, v, True),
    "geo_multi_point": lambda v, api=None: many_in(point_in, "GeoPoint", v),
    "color": color_in,
    "date": date_in,
    "generic_entity": entity_in,
    "multi_child_entity": lambda v, api=None: many_in(entity_in, "Entity", v, api),
    "file": file_in,
    "multi_file": lambda v, api=None: many_in(file_in, "FileResource", v, api),
}


def serialize_recursive(data):
    if isinstance(data, Color):
        return serialize_recursive({"r": data.r, "g": data.g, "b": data.b})
    if isinstance(data, GeoPoint):
        return serialize_recursive(point_out(data))
    if isinstance(data, GeoPolyline):
        return serialize_recursive([point_out(p) for p in data._points])
    if isinstance(data, GeoPolygon):
        return serialize_recursive([point_out(p) for p in data._points] + [point_out(data._points[0])])
    if isinstance(data, Entity):
        return data.id
    if isinstance(data, FileResource):
        return data._source_id
    if isinstance(data, list):
        return [serialize_recursive(v) for v in data]
    if isinstance(data, tuple):
        return serialize_recursive(list(data))
    if isinstance(data, dict):
        return {k: serialize_recursive(v) for k, v in data.items()}
    if isinstance(data, np.ndarray):
        return serialize_recursive(data.tolist())
    if isinstance(data, np.floating):
        value = float(data)
        return None if math.isnan(value) else value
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


def serialize_params(params):
    return {k: serialize_recursive(v) for k, v in params.items()}


def deserialize_params(param_types, params, api=None):
    if param_types is None:
        return munch.munchify(params)
    new_params = copy.deepcopy(params)
    for path, description in param_types.items():
        try:
            value = get_key(new_params, path)
        except _ParamNotFoundError:
            continue
        param_type = description["type"]
        if param_type in ("DynamicArray", "table"):
            for key, sub in description["sub_types"].items():
                for row in value:
                    try:
                        cell = get_key(row, key)
                    except _ParamNotFoundError:
                        continue
                    try:
                        set_key(row, key, CONVERTERS[sub["type"]](cell, api))
                    except (KeyError, AttributeError):
                        continue
        else:
            try:
                set_key(new_params, path, CONVERTERS[param_type](value, api))
            except (KeyError, AttributeError):
                continue
    return munch.munchify(new_params)


# --- inputs and checks ---------------------------------------------------------------------------


def section(i):
    """One section of a parameter set: about 100 leaves of every kind."""
    p1, p2, p3 = GeoPoint(50 + i % 30, i % 170), GeoPoint(51, 4.5), GeoPoint(52, 5)
    entity = API.get_entity(1000 + i)
    return {
        **{f"n{k}": (k * 0.5 if k % 2 else k) for k in range(20)},
        **{f"t{k}": f"text {k}" for k in range(10)},
        **{f"b{k}": bool(k % 2) for k in range(5)},
        "values": [k * 1.25 for k in range(19)] + [math.nan],
        "array": np.arange(10, dtype=float),
        **{f"np{k}": (np.float64(k / 4) if k % 2 else np.int64(k)) for k in range(8)},
        "flag": np.bool_(True),
        "colour": Color(i % 256, 2, 3),
        "day": datetime.date(2024, 3, 1 + i % 28),
        "when": datetime.datetime(2024, 3, 5, 14, 30),
        "point": p1, "line": GeoPolyline(p1, p2, p3), "area": GeoPolygon(p1, p2, p3),
        "stops": [p2, p3],
        "part": entity, "parts": [entity, API.get_entity(7)],
        "drawing": FileResource(500 + i, API), "sheets": [FileResource(1, API)],
        "rows": [{"c": Color(1, 2, 3), "w": p2, "x": 1.5}, {"c": Color(4, 5, 6), "w": p3, "x": 2},
                 {"c": Color(7, 8, 9), "x": 3}],
    }  # fmt: skip


SECTION_TYPES = {
    "colour": "color", "day": "date", "point": "geo_point", "line": "geo_polyline",
    "area": "geo_polygon", "stops": "geo_multi_point", "part": "generic_entity",
    "parts": "multi_child_entity", "drawing": "file", "sheets": "multi_file",
}  # fmt: skip


def parameter_set():
    params, types, n = {}, {}, 0
    for t in range(50):
        tab = params[f"tab{t}"] = {}
        for s in range(20):
            tab[f"sec{s}"] = section(n)
            n += 1
            prefix = f"tab{t}.sec{s}."
            types.update({prefix + key: {"type": kind} for key, kind in SECTION_TYPES.items()})
            types[prefix + "rows"] = {"type": "DynamicArray",
                                      "sub_types": {"c": {"type": "color"}, "w": {"type": "geo_point"},
                                                    "x": {"type": "number"}}}
    return params, types


def leaves(tree):
    if isinstance(tree, dict):
        return sum(leaves(v) for v in tree.values())
    if isinstance(tree, (list, tuple, np.ndarray)):
        return sum(leaves(v) for v in tree)
    return 1


def same(a, b):
    """Equal trees with the same types; handles by their ids and clients."""
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, (list, tuple)):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, Entity):
        return a.id == b.id and a._api is b._api
    if isinstance(a, FileResource):
        return a._source_id == b._source_id and a._api is b._api
    if isinstance(a, float) and math.isnan(a):
        return math.isnan(b)
    return a == b


def serialisation():
    params, types = parameter_set()
    stored = form._serialize_params(params)
    assert same(stored, serialize_params(params))
    kit_typed, ref_typed = form._deserialize_params(types, stored, API), deserialize_params(types, stored, API)
    assert same(kit_typed, ref_typed)
    assert same(form._serialize_params(kit_typed), stored)
    print(f"parameter set of {leaves(params):,} leaves, {len(types):,} typed paths")
    compare("_serialize_params", lambda: form._serialize_params(params),
            lambda: serialize_params(params), goal=5, keep=True)
    compare("_deserialize_params", lambda: form._deserialize_params(types, stored, API),
            lambda: deserialize_params(types, stored, API), goal=5, keep=True)


SECTIONS = [serialisation]


def main():
    for run in SECTIONS:
        run()


if __name__ == "__main__":
    main()
