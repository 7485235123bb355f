"""Line: construction, placed end points, measures, orientation, overlap, projection, export."""

import math
import random

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.core import Color
from tarnel.geometry import Line, Point, Vector


def shape(obj):
    """A Line as its two placed end points, a Point as its coordinates."""
    if isinstance(obj, Line):
        return tuple(obj.start_point), tuple(obj.end_point)
    if isinstance(obj, Point):
        return tuple(obj)
    return obj


class MyLine(Line):
    """Goes through the members step by step (the fast path is for the module's own Line)."""


def test_construction_from_points_and_sequences():
    line = Line((0, 0), (1, 0))
    assert shape(line) == ((0.0, 0.0, 0.0), (1.0, 0.0, 0.0))
    assert type(line._orig_start_point) is Point and type(line._orig_end_point) is Point
    assert list(vars(line)) == ["_transformation", "_orig_start_point", "_orig_end_point", "color"]
    assert line._transformation.dtype == np.float64 and (line._transformation == np.identity(4)).all()
    start = Point(1, 2, 3)
    assert Line(start, [4, 5, 6])._orig_start_point is not start
    assert Line((0, 0), (1, 0), color=None).color is None


@pytest.mark.parametrize("start, end", [(Point(1, 1, 1), (1, 1, 1)), ((0, 0, 0), (5e-5, -5e-5, 0))])
def test_coinciding_end_points_are_refused(start, end):
    with pytest.raises(ValueError, match="^Start and end point may not coincide$"):
        Line(start, end)


@pytest.mark.parametrize(
    "start, error",
    [((1,), TypeError), ((1, 2, 3, 4), TypeError), ((None, 1), TypeError), (5, TypeError)],
)
def test_unusable_end_points(start, error):
    with pytest.raises(error):
        Line(start, (9, 9))


def test_placement_moves_the_read_points_only():
    line = Line((0, 0, 0), (3, 4, 0))
    path_before = line._to_trimesh().vertices.tolist()
    assert line.translate((1, 0, 0)) is line
    assert shape(line) == ((1.0, 0.0, 0.0), (4.0, 4.0, 0.0))
    assert tuple(line._orig_start_point) == (0.0, 0.0, 0.0)
    assert line._to_trimesh().vertices.tolist() == path_before
    assert line.start_point is not line.start_point


def test_length_and_direction():
    line = Line((0, 0, 0), (3, 4, 0))
    assert line.length == 5.0
    assert (line.direction(normalize=False).coordinates, line.direction().coordinates) == (
        (3.0, 4.0, 0.0), (0.6, 0.8, 0.0))
    assert type(line.direction()) is Vector
    assert line.length_vector.tolist() == [3.0, 4.0, 0.0]
    assert line.unit_vector.tolist() == [0.6, 0.8, 0.0]
    line.scale((2, 2, 2))
    assert line.length == 10.0


def test_collapsed_placement():
    line = Line((0, 0, 0), (3, 4, 0)).scale((0, 0, 0))
    assert line.length == 0.0 and line.length_vector.tolist() == [0.0, 0.0, 0.0]
    with pytest.raises(ValueError, match="Null vector can't be normalized"):
        line.direction()


def test_sequence_behaviour():
    line = Line((0, 0), (1, 2)).translate((1, 0, 0))
    assert shape(line[0]) == (1.0, 0.0, 0.0) and shape(line[1]) == (2.0, 2.0, 0.0)
    assert shape(line[True]) == (2.0, 2.0, 0.0)
    assert [shape(p) for p in line] == [shape(p) for p in line.geometries] == [
        shape(p) for p in line.discretize()]
    for index in (-1, 2):
        with pytest.raises(IndexError, match="^list index out of range$"):
            line[index]
    with pytest.raises(TypeError, match="^list indices must be integers, not float$"):
        line[1.0]
    with pytest.raises(NotImplementedError, match="^Discretization of line not support for num != 2 $"):
        line.discretize(3)


def test_equality_is_direction_sensitive():
    a, b = (0, 0, 0), (1, 2, 3)
    assert Line(a, b) == Line(a, b) and Line(a, b) == MyLine(a, b)
    assert Line(a, b) != Line(b, a)
    assert (Line(a, b) == (a, b)) is False
    assert Line(a, b) == Line((1, 1, 1), (2, 3, 4)).translate((-1, -1, -1))


@pytest.mark.parametrize(
    "start, end, horizontal, vertical, params",
    [
        ((0, 0, 0), (0, 0, 5), False, False, None),
        ((1, 0), (1, 5), False, True, None),
        ((0, 2), (4, 2), True, False, (0.0, 2.0)),
        ((0, 1), (2, 5), False, False, (2.0, 1.0)),
    ],
)
@pytest.mark.parametrize("cls", [Line, MyLine])
def test_orientation_and_line_function(cls, start, end, horizontal, vertical, params):
    line = cls(start, end)
    assert (line.horizontal, line.vertical) == (horizontal, vertical)
    a, b = line.get_line_function_parameters()
    if params is None:
        assert a is np.nan and b is np.nan
    else:
        assert (a, b) == params


def test_colour_and_export_path():
    line = Line((1, 2, 3), (4, 5, 6), color=Color(10, 20, 30))
    path = line._to_trimesh()
    assert path.vertices.tolist() == [[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]
    assert path.colors.tolist() == [[10, 20, 30, 255]]
    with pytest.raises(TypeError):
        Line((0, 0), (1, 0), color=None)._to_trimesh()


def test_revolve_passes_the_line_and_keywords_on():
    material = g.Material()
    line = Line((1, 1), (3, 2))
    revolved = line.revolve(material=material, rotation_angle=1.0, other="ignored")
    assert type(revolved) is g.LineRevolve
    assert revolved.line is line and revolved.material is material
    assert revolved._rotation_angle == 2 * math.pi and revolved._thickness == 0.0
    assert revolved._uuid.version == 1
    assert revolved._transformation.tolist() == np.identity(4).tolist()
    assert line.revolve().material.name == "default-material"


@pytest.mark.parametrize("line", [Line((0, 0, 1), (1, 0, 0)), Line((0, 0), (1, 0)).translate((0, 0, 1e-12))])
def test_revolve_refuses_lines_outside_the_xy_plane(line):
    with pytest.raises(NotImplementedError, match=r"^Line revolve only implemented in xy plane \(z=0\)$"):
        line.revolve()


def test_revolve_looks_up_line_revolve_when_called(monkeypatch):
    monkeypatch.setattr(g, "LineRevolve", lambda *args, **kwargs: (args, kwargs))
    line = Line((0, 0), (1, 0))
    assert line.revolve(a=1) == ((line,), {"material": None, "a": 1})


OVERLAPS = [
    (((0, 0), (4, 0)), ((2, 0), (6, 0)), False, ((2.0, 0.0, 0.0), (4.0, 0.0, 0.0))),
    (((4, 0), (0, 0)), ((2, 0), (6, 0)), False, ((4.0, 0.0, 0.0), (2.0, 0.0, 0.0))),
    (((0, 0), (2, 0)), ((2, 0), (4, 0)), False, None),
    (((0, 0), (2, 0)), ((2, 0), (4, 0)), True, (2.0, 0.0, 0.0)),
    (((1, 0), (1, 4)), ((1, 2), (1, 6)), False, ((1.0, 2.0, 0.0), (1.0, 4.0, 0.0))),
    (((1, 4), (1, 0)), ((1, 2), (1, 6)), False, ((1.0, 4.0, 0.0), (1.0, 2.0, 0.0))),
    (((1, 0), (1, 2)), ((1, 2), (1, 6)), True, (1.0, 2.0, 0.0)),
    (((1, 0), (1, 4)), ((2, 0), (2, 4)), False, None),
    (((1, 0), (1, 4)), ((0, 1), (4, 1)), True, None),
    (((0, 4), (4, 0)), ((2, 2), (6, -2)), False, ((2.0, 2.0, 0.0), (4.0, 0.0, 0.0))),
    (((0, 0), (4, 0)), ((0, 1), (4, 1)), True, None),
    (((0, 0), (4, 4)), ((0, 4), (4, 0)), True, None),
    (((0, 0, 5), (4, 0, 5)), ((2, 0, 5), (6, 0, 5)), False, ((2.0, 0.0, 0.0), (4.0, 0.0, 0.0))),
    (((0, 0, 0), (0, 0, 5)), ((0, 0, 1), (0, 0, 6)), True, None),
    (((0, 0), (1, 1)), ((0, 0, 0), (0, 0, 5)), True, None),
]


@pytest.mark.parametrize("cls", [Line, MyLine])
@pytest.mark.parametrize("a, b, inclusive, expected", OVERLAPS)
def test_find_overlap(cls, a, b, inclusive, expected):
    result = cls(*a).find_overlap(cls(*b), inclusive=inclusive)
    assert shape(result) == expected
    if expected is not None:
        assert type(result) is (Line if isinstance(expected[0], tuple) else Point)


def test_find_overlap_calls_module_names(monkeypatch):
    calls = []
    original = g.find_overlap
    monkeypatch.setattr(g, "find_overlap", lambda *args: calls.append(args) or original(*args))
    Line((0, 0), (4, 0)).find_overlap(Line((2, 0), (6, 0)))
    assert calls == [((0.0, 4.0), (2.0, 6.0), False)]


@pytest.mark.parametrize(
    "overlap, start, end, expected",
    [((1.0, 2.0), (0, 0), (5, 5), (1.0, 2.0)), ((1.0, 2.0), (5, 5), (0, 0), (2.0, 1.0)),
     ((2.0, 1.0), (0, 0), (5, 5), (1.0, 2.0)), ((2, 1), (5, 5), (0, 0), (2, 1)),
     # An empty extent does not rise, so on a rising line it counts as reversed.
     ([3, 3], (0, 0), (5, 5), (3, 3)), ([3, 3], (5, 5), (0, 0), [3, 3])],
)
def test_overlap_signs(overlap, start, end, expected):
    line = Line(start, end)
    for check in (line._check_overlap_sign_x, line._check_overlap_sign_y):
        result = check(overlap)
        assert result == expected
        assert (result is overlap) == (type(expected) is type(overlap) and overlap == expected)


@pytest.mark.parametrize("cls", [Line, MyLine])
def test_collinear_projection_and_distance(cls):
    diagonal = cls((0, 0), (1, 1))
    assert [diagonal.collinear(p) for p in [(2, 2), (-1, -1), (0, 0), Point(1, 1), (2, 2.5)]] == [
        True, True, True, True, False]
    axis = cls((0, 0, 0), (2, 0, 0))
    assert shape(axis.project_point((5, 1, 0))) == (5.0, 0.0, 0.0)
    assert shape(axis.project_point(Point(1, 1, 0))) == (1.0, 0.0, 0.0)
    assert axis.distance_to_point((1, 1, 0)) == 1.0
    with pytest.raises(IndexError):
        axis.project_point((1, 1))


def test_current_next():
    assert list(g._current_next(["a", "b", "c"])) == [("a", "b"), ("b", "c")]
    assert list(g._current_next(iter("ab"))) == [("a", "b")]
    assert list(g._current_next(["a"])) == list(g._current_next([])) == []
    with pytest.raises(TypeError):
        g._current_next(5)


@pytest.mark.parametrize(
    "a, b, inclusive, expected",
    [((2, 4), (3, 5), False, (3, 4)), ((4, 2), (5, 3), False, (3, 4)), ((2, 3), (3, 4), False, None),
     ((2, 3), (3, 4), True, (3, 3)), ((1, 5), (2, 3), False, (2, 3)), ((0, 1), (2, 3), False, None),
     ((0, 1), (2, 3), True, None), ((2, 2), (2, 2), False, None), ((2, 2), (2, 2), True, (2, 2)),
     ((0.0, 1.0), (1.0 + 1e-10, 2.0), False, None), ([5.5, 1], (2, 9), False, (2, 5.5))],
)
def test_module_find_overlap(a, b, inclusive, expected):
    assert g.find_overlap(a, b, inclusive) == expected


@pytest.mark.parametrize("region, error", [((1, 2, 3), ValueError), ((1,), ValueError), (1, TypeError),
                                           ((1, "a"), TypeError)])
def test_module_find_overlap_errors(region, error):
    with pytest.raises(error):
        g.find_overlap(region, (0, 5))


def random_line(rng, cls=Line):
    line = cls(*[[rng.uniform(-10, 10) for _ in range(3)] for _ in range(2)])
    if rng.random() < 0.5:
        line.rotate(rng.uniform(-3, 3), [rng.uniform(-1, 1) for _ in range(3)],
                    [rng.uniform(-5, 5) for _ in range(3)])
    return line


def test_placed_points_follow_the_formula():
    rng = random.Random(4)
    for i in range(300):
        line = random_line(rng)
        if i % 3 == 0:
            line = Line(*[[rng.uniform(-10, 10) for _ in range(3)] for _ in range(2)]).translate(
                [rng.uniform(-10, 10) for _ in range(3)])
        m = line._transformation
        for stored, placed in ((line._orig_start_point, line.start_point), (line._orig_end_point, line.end_point)):
            x, y, z = stored
            assert tuple(placed) == tuple(np.dot(m, [x, y, z, 1])[0:3])
            if i % 3 == 0:  # a pure translation: the plain float sum gives the same
                assert tuple(placed) == tuple(r[0] * x + r[1] * y + r[2] * z + r[3] * 1.0 for r in m.tolist()[:3])
        s, e = line.start_point, line.end_point
        assert line.length == math.sqrt((e.x - s.x) ** 2 + (e.y - s.y) ** 2 + (e.z - s.z) ** 2)
        if not math.isclose(e.x - s.x, 0, rel_tol=g.ISCLOSE_RTOL, abs_tol=g.ISCLOSE_ATOL):
            a = (e.y - s.y) / (e.x - s.x)
            assert line.get_line_function_parameters() == (a, s.y - a * s.x)


QUERIES = [
    lambda l, o, p: shape(l.start_point), lambda l, o, p: l.length,
    lambda l, o, p: l.direction().coordinates, lambda l, o, p: l.unit_vector.tolist(),
    lambda l, o, p: (l.horizontal, l.vertical), lambda l, o, p: l.get_line_function_parameters(),
    lambda l, o, p: l.collinear(p), lambda l, o, p: shape(l.project_point(p)),
    lambda l, o, p: l.distance_to_point(p), lambda l, o, p: l == o,
    lambda l, o, p: shape(l.find_overlap(o)), lambda l, o, p: shape(l.find_overlap(o, True)),
    lambda l, o, p: l._check_overlap_sign_x((p[0], p[1])),
]


def test_fast_and_stepwise_queries_agree():
    rng = random.Random(7)
    for i in range(300):
        seed = rng.random()
        kind = i % 3  # random lines, collinear pairs, axis-parallel pairs
        make = lambda cls: random_line(random.Random(seed), cls)
        fast, slow = make(Line), make(MyLine)
        if kind == 1:
            t = rng.uniform(-2, 2)
            s, e = fast.start_point, fast.end_point
            ends = [(s.x + t * (e.x - s.x), s.y + t * (e.y - s.y)), (e.x + t, e.y + t * (e.y - s.y) / max(e.x - s.x, 1e-3))]
            other_fast, other_slow = Line(*ends), MyLine(*ends)
        else:
            ends = [(rng.choice([0, 1, 2.5]), rng.choice([0, 1, 3])), (rng.choice([0, 1, 2.5]), rng.choice([2, 4]))]
            other_fast, other_slow = Line(*ends), MyLine(*ends)
        point = tuple(rng.uniform(-10, 10) for _ in range(3))
        for query in QUERIES:
            try:
                expected = query(slow, other_slow, point)
            except Exception as error:  # the same error from both paths
                with pytest.raises(type(error)):
                    query(fast, other_fast, point)
                continue
            assert query(fast, other_fast, point) == expected
