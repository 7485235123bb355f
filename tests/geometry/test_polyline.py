"""Polyline: construction, placed points, segments, extremes, equality, serialisation, export."""

import io
import json
import re
import struct

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.core import Color
from tarnel.geometry import Line, Point, Polyline


class MyPolyline(Polyline):
    """Goes through the members step by step (the fast path is for the module's own Polyline)."""


@pytest.fixture(params=[Polyline, MyPolyline])
def cls(request):
    return request.param


def coordinates(points):
    return [tuple(p) for p in points]


def test_construction_keeps_the_given_sequence():
    points = [Point(0, 0), Point(1, 0)]
    polyline = Polyline(points)
    assert polyline._orig_points is points
    assert list(vars(polyline)) == ["_transformation", "_orig_points", "color"]
    assert (polyline._transformation == np.identity(4)).all()
    assert polyline.color is Polyline([]).color and polyline.color == Color.black()
    assert Polyline(points=(), color=None).color is None
    assert polyline == polyline and polyline != Polyline(points)


P0, P1, P2 = Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0)

EDGES = [
    # points, placed points, lines as end point pairs, filtered points
    ([P0], [(0.0, 0.0, 0.0)], [], [(0.0, 0.0, 0.0)]),
    ([P0, P0, P1], [(0.0, 0.0, 0.0)] * 2 + [(1.0, 0.0, 0.0)],
     [((0.0, 0.0, 0.0), (1.0, 0.0, 0.0))], [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0)]),
    ([P0, P1, P2], [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0)],
     [((0.0, 0.0, 0.0), (1.0, 0.0, 0.0)), ((1.0, 0.0, 0.0), (1.0, 1.0, 0.0))],
     [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0)]),
    # Each point is compared with its predecessor in the source, not with the last one kept.
    ([P0, Point(6e-5, 0), Point(1.2e-4, 0)], [(0.0, 0.0, 0.0), (6e-5, 0.0, 0.0), (1.2e-4, 0.0, 0.0)],
     [], [(0.0, 0.0, 0.0)]),
    ([(0, 0, 0), [2, 0, 0]], [(0.0, 0.0, 0.0), (2.0, 0.0, 0.0)],
     [((0.0, 0.0, 0.0), (2.0, 0.0, 0.0))], [(0.0, 0.0, 0.0), (2.0, 0.0, 0.0)]),
]


@pytest.mark.parametrize("points, placed, lines, filtered", EDGES)
def test_points_lines_and_filtering(cls, points, placed, lines, filtered):
    polyline = cls(points)
    assert coordinates(polyline.points) == placed
    assert all(type(p) is Point for p in polyline.points)
    assert polyline.points is not polyline.points
    assert tuple(polyline.start_point) == placed[0] and tuple(polyline.end_point) == placed[-1]
    drawn = polyline.lines
    assert all(type(line) is Line for line in drawn)
    assert [(tuple(line.start_point), tuple(line.end_point)) for line in drawn] == lines
    result = polyline.filter_duplicate_points()
    assert type(result) is Polyline and coordinates(result.points) == filtered


def test_an_empty_polyline(cls):
    empty = cls([])
    assert empty.points == [] and empty.lines == [] and empty.serialize() == []
    for name in ("x_min", "x_max", "y_min", "y_max", "z_min", "z_max"):
        assert getattr(empty, name) is None
    for strict in (True, False):
        assert empty.is_monotonic_ascending_x(strict) and empty.is_monotonic_ascending_y(strict)
    assert empty.get_reversed_polyline().points == []
    assert empty.is_equal_to(Polyline([]))
    for read in (lambda: empty.start_point, lambda: empty.end_point, empty.filter_duplicate_points):
        with pytest.raises(IndexError, match="^list index out of range$"):
            read()


def test_extremes_keep_the_first_of_equal_values(cls):
    polyline = cls([Point(3, -1, 2), Point(-2, 5, 2), Point(7, 5, -4), Point(-2, 0, 9)])
    extremes = [polyline.x_min, polyline.x_max, polyline.y_min, polyline.y_max, polyline.z_min,
                polyline.z_max]
    assert extremes == [-2.0, 7.0, -1.0, 5.0, -4.0, 9.0]
    assert all(type(v) is float for v in extremes)
    assert cls([Point(0.0, 0), Point(-0.0, 0)]).x_min.hex() == "0x0.0p+0"


MONOTONIC = [
    # values, strict, not strict
    ([0, 1, 1, 2], False, True),
    ([1, 1 + 1e-12], False, True),
    ([0.0, 1e-300], True, True),
    ([0, 2, 1], False, False),
    ([5], True, True),
    ([1, 2, 3], True, True),
]


@pytest.mark.parametrize("values, strict, loose", MONOTONIC)
def test_monotonicity(cls, values, strict, loose):
    along_x = cls([Point(v, 0) for v in values])
    along_y = cls([Point(0, v) for v in values])
    for polyline, test in ((along_x, "is_monotonic_ascending_x"),
                           (along_y, "is_monotonic_ascending_y")):
        assert getattr(polyline, test)() is strict
        assert getattr(polyline, test)(strict=1) is strict
        assert getattr(polyline, test)(False) is loose
        assert getattr(polyline, test)(strict=[]) is loose


EQUALITY = [
    ([P0, P1], [P0, P1], True),
    ([P0, P1], [P1, P0], False),
    ([P0, P1, P0], [P0, P1, P0], True),
    ([P0, P1], [P0, P0, P1], False),
    ([P0, P1], [P0, Point(1 + 1e-5, 0)], True),
    ([P0, P1], [P0, Point(1.1, 0)], False),
    ([], [], True),
]


@pytest.mark.parametrize("first, second, expected", EQUALITY)
def test_equality_follows_the_direction(cls, first, second, expected):
    assert cls(first).is_equal_to(cls(second)) is expected
    assert cls(first).is_equal_to(Polyline(second)) is expected


def test_placement_shows_in_everything_but_the_path(cls):
    polyline = cls([Point(0, 0, 0), Point(1, 0, 0)], color=Color(10, 20, 30))
    assert polyline.translate((1, 2, 3)) is polyline
    assert coordinates(polyline.points) == [(1.0, 2.0, 3.0), (2.0, 2.0, 3.0)]
    assert tuple(polyline.start_point) == (1.0, 2.0, 3.0) and polyline.x_min == 1.0
    assert polyline.serialize() == [{"x": 1.0, "y": 2.0}, {"x": 2.0, "y": 2.0}]
    line, = polyline.lines
    assert tuple(line.start_point) == (1.0, 2.0, 3.0) and line.color is Line((0, 0), (1, 0)).color
    assert polyline._to_trimesh().vertices.tolist() == [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0]]
    for derived in (polyline.get_reversed_polyline(), polyline.filter_duplicate_points()):
        assert type(derived) is Polyline
        assert (derived._transformation == np.identity(4)).all()
        assert derived.color is Polyline([]).color
    reversed_points = polyline.get_reversed_polyline()._orig_points
    assert coordinates(reversed_points) == [(2.0, 2.0, 3.0), (1.0, 2.0, 3.0)]


def test_placed_points_equal_numpy_products(cls):
    stored = [Point(0.1, 0.7, -0.3), Point(1 / 3, 2.9, 1e10), Point(-5.5, 0.0, 0.2)]
    polyline = cls(stored).rotate(0.7, (1, 2, 3)).translate((0.1, 0.2, 0.3))
    matrix = polyline._transformation
    expected = [tuple(float(v) for v in matrix.dot((*p, 1))[:3]) for p in stored]
    assert [tuple(v.hex() for v in p) for p in polyline.points] == \
        [tuple(v.hex() for v in p) for p in expected]
    assert polyline.x_min == min(p[0] for p in expected)
    assert polyline.serialize()[1] == {"x": expected[1][0], "y": expected[1][1]}


def test_changes_to_the_given_sequence_show(cls):
    points = [Point(0, 0)]
    polyline = cls(points)
    points.append(Point(4, 0))
    assert polyline.x_max == 4.0 and len(polyline.lines) == 1
    polyline.points.append(Point(9, 9))
    assert len(polyline.points) == 2


def test_serialisation_round_trip(cls):
    polyline = cls([Point(1, 2, 5), Point(3, 4, 5)])
    data = polyline.serialize()
    assert data == [{"x": 1.0, "y": 2.0}, {"x": 3.0, "y": 4.0}]
    back = cls._deserialize(data + [{"y": 6, "x": 5, "z": 7}])
    assert type(back) is cls
    assert coordinates(back.points) == [(1.0, 2.0, 0.0), (3.0, 4.0, 0.0), (5.0, 6.0, 0.0)]


@pytest.mark.parametrize("items, error, text", [
    ([{"x": 1}], KeyError, "^'y'$"),
    ([{"y": 1}], KeyError, "^'x'$"),
    ([{"x": "a", "y": 1}], TypeError, None),
])
def test_deserialisation_errors(items, error, text):
    with pytest.raises(error, match=text):
        Polyline._deserialize(items)


def test_from_lines(cls):
    chain = [Line((0, 0), (1, 0)), Line((1, 0), (1, 1)), Line((1, 1), (2, 1))]
    polyline = cls.from_lines(chain)
    assert type(polyline) is cls
    assert coordinates(polyline.points) == [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0),
                                            (2.0, 1.0, 0.0)]
    assert cls.from_lines([]).points == []
    moved = Line((5, 5), (6, 5)).translate((-5, -5, 0))
    assert coordinates(cls.from_lines([moved, Line((1, 0), (3, 0))]).points) == \
        [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (3.0, 0.0, 0.0)]


@pytest.mark.parametrize("chain, index", [
    ([Line((0, 0), (1, 0)), Line((2, 0), (3, 0))], 1),
    ([Line((0, 0), (1, 0)), Line((1, 0), (2, 0)), Line((0, 0), (3, 0))], 2),
])
def test_from_lines_refuses_a_gap(chain, index):
    text = f"^Start point of line {index} does not coincide with end point of previous line.$"
    with pytest.raises(ValueError, match=text):
        Polyline.from_lines(chain)


def test_lines_swallow_only_the_coinciding_pair(monkeypatch):
    def refuse(*args, **kwargs):
        raise TypeError("no lines")

    monkeypatch.setattr(g, "Line", refuse)
    with pytest.raises(TypeError, match="^no lines$"):
        Polyline([P0, P1]).lines


def test_module_names_are_looked_up_when_a_member_runs(monkeypatch):
    made = []

    class Recording(Polyline):
        def __init__(self, points, **kwargs):
            made.append(points)
            super().__init__(points, **kwargs)

    monkeypatch.setattr(g, "Polyline", Recording)
    assert type(Polyline([P0, P1]).get_reversed_polyline()) is Recording
    assert coordinates(made[0]) == [(1.0, 0.0, 0.0), (0.0, 0.0, 0.0)]


def test_path_of_the_stored_points():
    polyline = Polyline([(0, 0, 0), Point(1, 2, 3), [4, 5, 6]], color=Color(1, 2, 3))
    path = polyline._to_trimesh()
    assert isinstance(path, g.trimesh.path.Path3D)
    assert path.vertices.tolist() == [[0, 0, 0], [1, 2, 3], [4, 5, 6]]
    assert path.colors.tolist() == [[1, 2, 3, 255]]


def test_export_loads_back_with_the_placement_and_label():
    polyline = Polyline([Point(0, 0), Point(1, 0), Point(1, 1, 2)]).translate((1, 2, 3))
    data = g._GLTF.to_gltf(polyline).getvalue_binary()
    size, = struct.unpack_from("<I", data, 12)
    node, = json.loads(data[20:20 + size])["nodes"]
    assert node["extras"] == {"tarnel-name": "polyline"}
    assert np.array(node["matrix"]).reshape(4, 4).T.tolist() == polyline._transformation.tolist()
    scene = g.trimesh.load(io.BytesIO(data), file_type="glb")
    (name, path), = scene.geometry.items()
    assert isinstance(path, g.trimesh.path.Path3D)
    # glb keeps a path as segments, so inner vertices come twice.
    assert set(map(tuple, path.vertices.tolist())) == {(0, 0, 0), (1, 0, 0), (1, 1, 2)}
    matrix, _ = scene.graph.get(name)
    placed = g.trimesh.transform_points(path.vertices, matrix)
    assert set(map(tuple, placed.tolist())) == set(coordinates(polyline.points))


@pytest.mark.parametrize("item", [(1, 2), (1, 2, 3, 4), ("a", 1, 2)])
def test_unusable_items_fail_with_the_matrix_product(cls, item):
    with pytest.raises(Exception) as expected:
        np.identity(4).dot((*item, 1))
    polyline = cls([item])
    for read in (lambda: polyline.points, lambda: polyline.x_min, polyline.serialize):
        with pytest.raises(expected.type, match=f"^{re.escape(str(expected.value))}$"):
            read()
