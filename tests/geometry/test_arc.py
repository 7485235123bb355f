"""Arc: construction checks, placed points, angles, discretisation, revolution, path and export."""

import io
import json
import math
import random
import re
import struct

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.core import Color
from tarnel.geometry import Arc, Point

R = math.sqrt(0.5)
CIRCULAR = ("Only circular arcs are possible. start_point and end-point should have the same "
            "distance to the centre.")
PLANAR = "Arc can only be drawn in xy plane (z=0)"
SEGMENTS = "Arc argument 'n_segments' should be larger than 0"
TOO_FEW = "Provides at least two points (start and end)"


class MyArc(Arc):
    """Goes through the members and module names step by step (the fast path is for Arc)."""


def cartesian_to_spherical(p):
    r = math.sqrt((p[0] ** 2 + p[1] ** 2) + p[2] ** 2)
    return np.array([r, math.acos(p[2] / r), math.atan2(p[1], p[0])], dtype=float)


def spherical_to_cartesian(coordinates):
    r, theta, phi = coordinates
    return np.array([(r * math.sin(theta)) * math.cos(phi), (r * math.sin(theta)) * math.sin(phi),
                     r * math.cos(theta)], dtype=float)


def reference_discretize(arc, num):
    """The discretisation written out with the interpreter's floats and numpy."""
    centre = arc.centre_point
    start = cartesian_to_spherical(np.array(tuple(arc.start_point)) - np.array(tuple(centre)))
    end = cartesian_to_spherical(np.array(tuple(arc.end_point)) - np.array(tuple(centre)))
    table = np.tile(start, (num, 1))
    s = start[2] if start[2] > 0 else 2 * np.pi + start[2]
    e = end[2] if end[2] > 0 else 2 * np.pi + end[2]
    d = e - s
    if arc.short_arc:
        if d < -np.pi:
            d += 2 * np.pi
        elif d > np.pi:
            d -= 2 * np.pi
    elif -np.pi < d < 0:
        d += 2 * np.pi
    elif 0 < d < np.pi:
        d -= 2 * np.pi
    delta = d / (num - 1)
    azimuths = []
    for i in range(num):
        a = s if i == 0 else e if i == num - 1 else (s + i * delta) % (2 * np.pi)
        azimuths.append(a - 2 * np.pi if np.pi < a <= 2 * np.pi else a)
    table[:, 2] = azimuths
    return [tuple(float(v) for v in spherical_to_cartesian(row) + np.array([*centre]))
            for row in table]


@pytest.fixture
def conversions(monkeypatch):
    """The coordinate conversions as module names, so the step-by-step route can run."""
    calls = []

    def to_cartesian(coordinates):
        calls.append(coordinates)
        return spherical_to_cartesian(coordinates)

    monkeypatch.setattr(g, "cartesian_to_spherical", cartesian_to_spherical)
    monkeypatch.setattr(g, "spherical_to_cartesian", to_cartesian)
    return calls


def coordinates(points, digits=12):
    return [tuple(round(v, digits) + 0.0 for v in p) for p in points]


def test_construction_stores_new_points_and_the_arguments_unchanged():
    centre = Point(0, 0)
    arc = Arc(centre, [1, 0], (0, 1), 0, n_segments=2.5, color="red")
    assert list(vars(arc)) == ["_transformation", "_orig_centre_point", "_orig_start_point",
                               "_orig_end_point", "_short_arc", "_n_segments", "color"]
    assert all(type(p) is Point for p in (arc._orig_centre_point, arc._orig_start_point))
    assert arc._orig_centre_point is not centre
    assert (arc._short_arc, arc.short_arc, arc.n_segments, arc.color) == (0, 0, 2.5, "red")
    assert (arc._transformation == np.identity(4)).all()
    assert Arc((0, 0), (1, 0), (0, 1)).color is Arc((0, 0), (2, 0), (0, 2)).color
    assert tuple(Arc((0, 0), (1, 0), (0, 1)).color) == (0, 0, 0)
    assert g.Arc._name.fget(arc) == "arc" and arc.geometries == (Point(1, 0), Point(0, 1), centre)


@pytest.mark.parametrize("centre, start, end, kwargs, exception, message", [
    ((0, 0), (1, 0), (0, 1.0000001), {}, ValueError, CIRCULAR),
    ((0, 0, 0), (1, 0, 1e-12), (0, 1), {}, ValueError, PLANAR),
    ((0, 0, 1e-12), (1, 0), (0, 1), {}, ValueError, PLANAR),
    ((0, 0), (1, 0), (0, 1, -1e-5), {}, ValueError, PLANAR),
    ((0, 0), (1, 0, 1), (0, 2), {}, ValueError, CIRCULAR),
    ((0, 0), (0, 0, 1), (1, 0), {"n_segments": 0}, ValueError, PLANAR),
    ((0, 0), (1, 0), (0, 1), {"n_segments": 0}, ValueError, SEGMENTS),
    ((0, 0), (1, 0), (0, 1), {"n_segments": 0.5}, ValueError, SEGMENTS),
    ((0, 0), (1, 0), (0, 1), {"n_segments": "30"}, TypeError,
     "'<' not supported between instances of 'str' and 'int'"),
    ((0, 0), (1e200, 0), (0, 1e200), {}, OverflowError, "(34, 'Numerical result out of range')"),
    ((0, 0), None, (0, 1), {}, TypeError, None),
    ((0, 0), (1, None), (0, 1), {}, TypeError, "Cannot instantiate a Point with None."),
    ((0, 0), (1,), (0, 1), {}, TypeError, None),
])
def test_construction_is_refused(centre, start, end, kwargs, exception, message):
    with pytest.raises(exception) as info:
        Arc(centre, start, end, **kwargs)
    if message:
        assert str(info.value) == message


@pytest.mark.parametrize("end, n_segments", [((0, 1.00000000005), 30), ((0, 1), 1), ((0, -1), 7)])
def test_construction_is_accepted(end, n_segments):
    assert Arc((0, 0), (1, 0), end, n_segments=n_segments).radius == 1.0


QUARTER = ((0, 0), (1, 0), (0, 1))
SWAPPED = ((0, 0), (0, 1), (1, 0))
HALF = ((0, 0), (1, 0), (-1, 0))
HALF_BACK = ((0, 0), (-1, 0), (1, 0))
SAME = ((0, 0), (1, 0), (1, 0))


@pytest.mark.parametrize("points, short, theta1, theta2, angle, num, expected", [
    (QUARTER, True, math.pi / 2, 0.0, math.pi / 2, 3, [(1, 0), (R, R), (0, 1)]),
    (QUARTER, False, math.pi / 2, 0.0, 3 * math.pi / 2, 3, [(1, 0), (-R, -R), (0, 1)]),
    (SWAPPED, True, 0.0, math.pi / 2, math.pi / 2, 3, [(0, 1), (R, R), (1, 0)]),
    (SWAPPED, False, 0.0, math.pi / 2, 3 * math.pi / 2, 3, [(0, 1), (-R, -R), (1, 0)]),
    (HALF, True, math.pi, 0.0, math.pi, 3, [(1, 0), (0, -1), (-1, 0)]),
    (HALF, False, math.pi, 0.0, math.pi, 3, [(1, 0), (0, -1), (-1, 0)]),
    (HALF_BACK, True, 0.0, math.pi, math.pi, 3, [(-1, 0), (0, -1), (1, 0)]),
    (HALF_BACK, False, 0.0, math.pi, math.pi, 3, [(-1, 0), (0, -1), (1, 0)]),
    (SAME, True, 0.0, 0.0, 0.0, 4, [(1, 0)] * 4),
    (SAME, False, 0.0, 0.0, 2 * math.pi, 4, [(1, 0)] * 4),
    (((2, 3), (3, 3), (2, 4)), True, math.pi / 2, 0.0, math.pi / 2, 5,
     [(3, 3), (2.92388, 3.38268), (2.70711, 3.70711), (2.38268, 3.92388), (2, 4)]),
])
@pytest.mark.parametrize("cls", [Arc, MyArc])
def test_angles_and_discretisation(cls, points, short, theta1, theta2, angle, num, expected,
                                   request):
    calls = request.getfixturevalue("conversions") if cls is MyArc else []
    arc = cls(*points, short)
    radius = math.dist(points[0], points[1])
    assert arc.theta1_theta2 == (arc.theta1, arc.theta2) == (theta1, theta2)
    assert (arc.radius, arc.angle, arc.length) == (radius, angle, angle * radius)
    got = arc.discretize(num)
    assert all(type(p) is Point for p in got)
    assert coordinates(got, 5) == coordinates([Point(*p) for p in expected], 5)
    assert [p.z for p in got] == [6.123233995736766e-17 * radius] * num
    assert len(calls) == (num if cls is MyArc else 0)


@pytest.mark.parametrize("num", [1, 0, -3, 1.5])
def test_discretize_needs_two_points(num):
    with pytest.raises(ValueError, match=f"^{re.escape(TOO_FEW)}$"):
        Arc(*QUARTER).discretize(num)


def test_discretize_gives_start_and_end_by_default():
    assert coordinates(Arc(*QUARTER).discretize()) == [(1.0, 0.0, 0.0), (0.0, 1.0, 0.0)]


def random_arcs(count):
    rng = random.Random(7)
    for _ in range(count):
        centre = (rng.uniform(-50, 50), rng.uniform(-50, 50))
        radius = rng.uniform(1e-3, 100)
        a, b = rng.uniform(-math.pi, math.pi), rng.uniform(-math.pi, math.pi)
        start = (centre[0] + radius * math.cos(a), centre[1] + radius * math.sin(a))
        end = (centre[0] + radius * math.cos(b), centre[1] + radius * math.sin(b))
        try:
            yield Arc(centre, start, end, rng.random() < 0.5)
        except ValueError:
            continue


PLACEMENTS = [
    lambda arc: arc,
    lambda arc: arc.translate((1.5, -2.25, 3.125)),
    lambda arc: arc.rotate(0.7, (0, 0, 1), point=(3, 1, 0)),
    lambda arc: arc.scale((2.5, 2.5, 0.5)),
    lambda arc: arc.rotate(0.4, (1, 0.3, 0)),
    lambda arc: arc.mirror((0, 0, 0), (1, 1, 0)),
]


@pytest.mark.parametrize("place", PLACEMENTS)
def test_results_equal_the_float_definition_bit_for_bit(place, monkeypatch):
    arcs = [place(arc) for arc in random_arcs(60)]
    fast = [[tuple(p) for p in arc.discretize(2 + i % 9)] for i, arc in enumerate(arcs)]
    monkeypatch.setattr(g, "cartesian_to_spherical", cartesian_to_spherical)
    monkeypatch.setattr(g, "spherical_to_cartesian", spherical_to_cartesian)
    for i, arc in enumerate(arcs):
        num = 2 + i % 9
        mine = MyArc(arc._orig_centre_point, arc._orig_start_point, arc._orig_end_point,
                     arc.short_arc)
        mine._transformation = arc._transformation
        assert fast[i] == [tuple(p) for p in mine.discretize(num)] == reference_discretize(arc, num)
        c, s, e = arc.centre_point, arc.start_point, arc.end_point
        theta1 = math.atan2(e.y - c.y, e.x - c.x)
        theta2 = math.atan2(s.y - c.y, s.x - c.x)
        assert arc.theta1_theta2 == mine.theta1_theta2 == (theta1, theta2)
        assert arc.radius == mine.radius == c.vector_to(s).magnitude
        assert arc.angle == mine.angle
        assert arc.length == mine.length == arc.angle * arc.radius


def test_placements_show_in_every_later_result():
    arc = Arc(*QUARTER)
    before = (arc.radius, arc.theta1, arc.theta2, arc.angle, arc.length)
    points = arc.discretize(4)
    arc.translate((1, 2, 3))
    assert tuple(arc.centre_point) == (1, 2, 3) and tuple(arc.start_point) == (2, 2, 3)
    assert tuple(arc.end_point) == (1, 3, 3)
    assert (arc.radius, arc.theta1, arc.theta2, arc.angle, arc.length) == before
    assert coordinates(arc.discretize(4)) == coordinates(
        [(p.x + 1, p.y + 2, p.z + 3) for p in points])
    arc.scale((2, 2, 2))
    assert (arc.radius, arc.length) == (2.0, math.pi)
    arc.rotate(math.pi / 2, (0, 0, 1))
    assert (arc.theta1, arc.theta2) == pytest.approx((math.pi, math.pi / 2))


def test_tilting_placements_keep_the_height_of_the_start_point():
    arc = Arc(*QUARTER).rotate(math.pi / 2, (1, 0, 0))
    assert coordinates([arc.end_point], 9) == [(0.0, 0.0, 1.0)]
    assert [round(p.z, 9) for p in arc.discretize(5)] == [0.0] * 5


def test_members_are_read_through_self():
    class Turned(Arc):
        @property
        def theta1_theta2(self):
            return (3.0, 0.0)

        @property
        def radius(self):
            return 2

    arc = Turned(*QUARTER)
    assert (arc.theta1, arc.theta2, arc.angle, arc.length) == (3.0, 0.0, 3.0, 6.0)
    assert Turned(*QUARTER, False).angle == 2 * math.pi - 3.0


def test_module_names_are_looked_up_when_the_body_runs(monkeypatch, conversions):
    monkeypatch.setattr(g, "Point", type("Point", (Point,), {}))
    points = Arc(*QUARTER).discretize(3)
    assert [type(p) for p in points] == [g.Point] * 3 and len(conversions) == 3


@pytest.mark.parametrize("points, short, refused", [
    (HALF, True, True),
    (HALF, False, False),
    (((0, 0), (0, 1), (1, 0)), True, False),
    (((0, 0), (-1, 0), (0, -1)), True, False),
])
@pytest.mark.parametrize("cls", [Arc, MyArc])
def test_revolve(cls, points, short, refused, monkeypatch):
    made = []
    monkeypatch.setattr(g, "ArcRevolve", lambda *args, **kwargs: made.append((args, kwargs)) or 7)
    arc = cls(*points, short)
    if refused:
        with pytest.raises(ValueError,
                           match="^Arc cannot be revolved when it intersects the y-axis$"):
            arc.revolve()
        assert not made
        return
    assert arc.revolve(rotation_angle=1.0, colour="ignored") == 7
    assert made == [((arc,), {"rotation_angle": 1.0, "material": None, "colour": "ignored"})]


def test_path_of_the_untransformed_arc():
    arc = Arc(*QUARTER, color=Color(10, 20, 30))
    path = arc._to_trimesh()
    assert isinstance(path, g.trimesh.path.Path3D)
    assert len(path.vertices) == 31 and len(path.entities) == 1
    assert path.colors.tolist() == [[10, 20, 30, 255]]
    assert np.allclose(path.vertices[15], (R, R, 0))
    arc.translate((1, 2, 3))
    assert tuple(arc.start_point) == (2, 2, 3)
    assert (arc._to_trimesh().vertices == path.vertices).all()
    chord = Arc(*QUARTER, n_segments=1)._to_trimesh()
    assert coordinates(chord.vertices) == [(1.0, 0.0, 0.0), (0.0, 1.0, 0.0)]


def test_path_is_drawn_by_the_module_arc(monkeypatch, conversions):
    made = []

    class Recording(Arc):
        def __init__(self, *args, **kwargs):
            made.append(kwargs)
            super().__init__(*args, **kwargs)

    mine = MyArc(*QUARTER, False, n_segments=4, color=Color(1, 2, 3))
    monkeypatch.setattr(g, "Arc", Recording)
    assert len(mine._to_trimesh().vertices) == 5
    assert made == [{"short_arc": False, "n_segments": 4, "color": mine.color}]


def test_export_loads_back_with_the_placement_and_label():
    arc = Arc(*QUARTER, n_segments=6).translate((1, 2, 3))
    data = g._GLTF.to_gltf(arc).getvalue_binary()
    size, = struct.unpack_from("<I", data, 12)
    node, = json.loads(data[20:20 + size])["nodes"]
    assert node["extras"] == {"tarnel-name": "arc"}
    assert np.array(node["matrix"]).reshape(4, 4).T.tolist() == arc._transformation.tolist()
    scene = g.trimesh.load(io.BytesIO(data), file_type="glb")
    (name, path), = scene.geometry.items()
    assert isinstance(path, g.trimesh.path.Path3D)
    # glb keeps positions as 32-bit floats.
    drawn = {tuple(float(v) for v in np.round(p, 6) + 0.0) for p in path.vertices}
    assert drawn == set(coordinates(Arc(*QUARTER).discretize(7), 6))
    matrix, _ = scene.graph.get(name)
    moved = g.trimesh.transform_points(path.vertices, matrix)
    placed = {tuple(float(v) for v in np.round(p, 6) + 0.0) for p in moved}
    assert placed == set(coordinates(arc.discretize(7), 6))


def test_a_count_beyond_a_machine_integer_is_left_to_numpy(conversions):
    with pytest.raises(Exception) as expected:
        np.tile(np.zeros(3), (2 ** 70, 1))
    with pytest.raises(expected.type, match=f"^{re.escape(str(expected.value))}$"):
        Arc(*QUARTER).discretize(2 ** 70)
