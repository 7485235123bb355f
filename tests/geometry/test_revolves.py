"""Revolve, LineRevolve and ArcRevolve: construction, measures, profiles, meshes and export; the
cone, dome and lathe helpers."""

import math
import random
import re
import types
import uuid

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.geometry import Arc, ArcRevolve, Line, LineRevolve, Material, Point, Revolve
from tests.interpreter import FLOAT_DIVISION

PI = math.pi
POINT_REVOLVE = "Point revolve (two equal points) does not have a surface area"
HORIZONTAL = "Horizontal line-revolve (equal y) does not have an inner volume"
LINE_INNER = "Inner volume of line-revolve is not defined with inner oriented surface"
ARC_INNER = "Inner volume of arc-revolve is not defined with inner oriented surface"
LONG_ARC = "Inner volume of arc-revolve is not defined when using long arc"
SAME_SIDE = "Start- and end-point should lie on the same vertical side from the centre"
NO_DENSITY = "Mass can not be calculated, since material does not have a density assigned"


# --- The measures written as Python float arithmetic, in the order the classes evaluate them --


def line_area(s, e):
    if math.isclose(s[1], e[1]):
        if math.isclose(s[0], e[0]):
            raise ValueError(POINT_REVOLVE)
        r_max, r_min = max(e[0], s[0]), min(e[0], s[0])
        return math.pi * r_max ** 2 - math.pi * r_min ** 2
    if math.isclose(s[0], e[0]):
        return 2 * math.pi * s[0] * abs(s[1] - e[1])
    a = (e[1] - s[1]) / (e[0] - s[0])
    b = s[1] - a * s[0]
    G = lambda y: 0.5 * y ** 2 - b * y  # noqa: E731
    return (2 * math.pi / a) * math.sqrt(1 + 1 / a ** 2) * (G(e[1]) - G(s[1]))


def line_volume(s, e):
    if math.isclose(s[1], e[1]):
        raise ValueError(HORIZONTAL)
    if e[1] < s[1]:
        raise NotImplementedError(LINE_INNER)
    if math.isclose(s[0], e[0]):
        return math.pi * s[0] ** 2 * abs(e[1] - s[1])
    a = (e[1] - s[1]) / (e[0] - s[0])
    b = s[1] - a * s[0]
    F = lambda y: 1 / 3 * y ** 3 - b * y ** 2 + b ** 2 * y  # noqa: E731
    return (1 / a ** 2) * math.pi * (F(e[1]) - F(s[1]))


def dome(theta1, theta2, r, R):
    if math.isclose(theta1, theta2):
        raise ValueError(POINT_REVOLVE)
    return abs(2 * math.pi * r * ((R * theta2 + r * math.sin(theta2)) - (R * theta1 + r * math.sin(theta1))))


def arc_volume(m, s, e, r, angle):
    xc = m[0]
    t1 = math.atan2(e[1] - m[1], e[0] - m[0])
    t2 = math.atan2(s[1] - m[1], s[0] - m[0])
    F = lambda t: (1 / 12 * r ** 3 * (9 * math.sin(t) + math.sin(3 * t))  # noqa: E731
                   + r ** 2 * xc * (t + math.sin(t) * math.cos(t)) + xc ** 2 * r * math.sin(t))
    return angle / (2 * math.pi) * abs(math.pi * (F(t1) - F(t2)))


def line_revolve(s, e, **kwargs):
    return LineRevolve(Line(Point(*s), Point(*e)), **kwargs)


def segment(s, e):
    """Any object with placed end points will do, also one whose ends a Line would refuse."""
    return types.SimpleNamespace(start_point=Point(*s), end_point=Point(*e))


def arc_revolve(m, s, e, short=True, **kwargs):
    return ArcRevolve(Arc(Point(*m), Point(*s), Point(*e), short), **kwargs)


# --- Revolve ---------------------------------------------------------------------------------


class Profile(Revolve):
    """A revolve of a fixed profile, for the base class's own members."""

    def __init__(self, *args, profile=((1.0, 0.0), (1.0, 2.0)), area=3.0, **kwargs):
        super().__init__(*args, **kwargs)
        self.profile, self.area = list(profile), area

    surface_area = property(lambda self: self.area)
    inner_volume = property(lambda self: 0.0)
    _trimesh_linestring = property(lambda self: self.profile)


def z_to_y():
    return g.trimesh.geometry.align_vectors((0, 0, 1), (0, 1, 0))


def trimesh_revolve(profile, angle):
    return g.trimesh.creation.revolve(profile, angle=angle, sections=60, transform=z_to_y(), process=False)


@pytest.mark.parametrize("kwargs, stored", [
    ({}, 2 * PI), ({"rotation_angle": None}, 2 * PI), ({"rotation_angle": 0}, 0),
    ({"rotation_angle": -1.5}, -1.5), ({"rotation_angle": PI}, PI),
])
def test_rotation_angle_is_stored_as_given(kwargs, stored):
    revolve = Profile(**kwargs)
    assert revolve._rotation_angle == stored and type(revolve._rotation_angle) is type(stored)
    assert revolve.thickness == 0.0 and revolve._transformation.tolist() == np.identity(4).tolist()


def test_extra_arguments_change_nothing():
    plain, extra = Profile(), Profile(1, "two", colour="red", rotation_angle=None)
    assert vars(plain).keys() == vars(extra).keys()
    assert extra._rotation_angle == 2 * PI and extra.material.name == "default-material"


def test_each_revolve_gets_its_own_default_material():
    a, b, given = Profile(), Profile(material=None), Material("steel")
    assert a.material is not b.material and a.material.name == b.material.name == "default-material"
    assert Profile(material=given).material is given


@pytest.mark.parametrize("value, stored", [(2, 2.0), (0.5, 0.5), (np.float32(0.25), 0.25), (True, 1.0)])
def test_thickness_setter_converts(value, stored):
    revolve = Profile()
    revolve.thickness = value
    assert revolve.thickness == stored and type(revolve.thickness) is float


def test_thickness_refuses_what_is_not_a_number():
    revolve = Profile()
    revolve.thickness = 3
    with pytest.raises(TypeError, match="must be real number, not str"):
        revolve.thickness = "4"
    assert revolve.thickness == 3.0


def test_mass():
    revolve = Profile(material=Material(density=7850.0), area=3.0)
    assert revolve.mass == 0.0
    revolve.thickness = 2
    assert revolve.mass == 7850.0 * 3.0 * 2.0
    with pytest.raises(ValueError, match=f"^{NO_DENSITY}$"):
        Profile().mass
    revolve.material = object()
    with pytest.raises(AttributeError):
        revolve.mass


def test_mass_passes_the_area_error_through():
    revolve = LineRevolve(segment((1, 1), (1, 1 + 1e-12)), material=Material(density=1.0))
    with pytest.raises(ValueError, match=f"^{re_escape(POINT_REVOLVE)}$"):
        revolve.mass


def re_escape(text):
    return re.escape(text)


@pytest.mark.parametrize("angle", [None, 2 * PI, PI, 1.0, -PI / 2])
def test_mesh_is_trimesh_revolve_face_for_face(angle):
    # A part turn keeps every face trimesh's revolve returns, so the surface has no hole.
    revolve = Profile(rotation_angle=angle)
    mesh = revolve._to_trimesh()
    expected = trimesh_revolve(revolve.profile, revolve._rotation_angle)
    assert mesh.faces.tolist() == expected.faces.tolist()
    assert mesh.vertices.tolist() == expected.vertices.tolist()
    assert mesh.visual.material.name == "default-material"


def test_half_turn_keeps_the_last_triangle():
    mesh = Profile(rotation_angle=PI)._to_trimesh()
    assert mesh.faces.tolist()[-1] == [119, 120, 121]
    assert math.isclose(mesh.area, 2 * PI, rel_tol=1e-2)


def test_mesh_stands_about_the_y_axis_untransformed():
    revolve = Profile(profile=[(2.0, 1.0), (2.0, 3.0)]).translate((5, 0, 0))
    vertices = revolve._to_trimesh().vertices
    assert np.allclose(np.hypot(vertices[:, 0], vertices[:, 2]), 2.0)
    assert vertices[:, 1].min() == 1.0 and vertices[:, 1].max() == 3.0


def test_revolve_itself_is_abstract():
    with pytest.raises(TypeError, match="Can't instantiate abstract class Revolve"):
        Revolve()


@pytest.mark.parametrize("points, expected", [
    ([Point(1, 2, 3)], [{"x": 1.0, "y": 2.0}]),
    ([], []),
    ((p for p in [Point(-1, 0.5), Point(4, 5)]), [{"x": -1.0, "y": 0.5}, {"x": 4.0, "y": 5.0}]),
])
def test_convert_points_for_lathe(points, expected):
    assert g.convert_points_for_lathe(points) == expected


def test_convert_points_for_lathe_needs_x_and_y():
    with pytest.raises(AttributeError):
        g.convert_points_for_lathe([(1, 2)])


# --- LineRevolve -----------------------------------------------------------------------------

LINE_MEASURES = [
    # start, end, height, area, volume (None: it raises)
    ((1, 1), (3, 2), 1.0, 4 * math.sqrt(5) * PI, 13 * PI / 3),
    ((3, 2), (1, 1), -1.0, -4 * math.sqrt(5) * PI, None),
    ((2, 0), (2, 3), 3.0, 12 * PI, 12 * PI),
    ((-2, 0), (-2, 3), 3.0, -12 * PI, 12 * PI),
    ((1, 0), (3, 0), 0.0, 8 * PI, None),
    ((-1, 0), (2, 0), 0.0, 3 * PI, None),
    ((1, 0), (0, 2), 2.0, math.sqrt(5) * PI, 2 * PI / 3),
    ((-3, 2), (-1, 1), -1.0, 4 * math.sqrt(5) * PI, None),
]


@pytest.mark.parametrize("s, e, height, area, volume", LINE_MEASURES)
def test_line_revolve_measures(s, e, height, area, volume):
    revolve = line_revolve(s, e)
    assert revolve.height == height and type(revolve.height) is float
    assert revolve.surface_area == line_area(s, e) == pytest.approx(area)
    if volume is not None:
        assert revolve.inner_volume == line_volume(s, e) == pytest.approx(volume)


def test_line_revolve_measures_agree_bit_for_bit_on_random_segments():
    rng = random.Random(11)
    for _ in range(300):
        s = (rng.uniform(-5, 5), rng.uniform(-5, 5))
        e = (rng.choice([s[0], rng.uniform(-5, 5)]), rng.choice([s[1], rng.uniform(-5, 5)]))
        if s == e:
            continue
        revolve = line_revolve(s, e)
        assert revolve.surface_area == line_area(s, e)
        if not math.isclose(s[1], e[1]) and e[1] > s[1]:
            assert revolve.inner_volume == line_volume(s, e)


class PlacedLine(Line):
    """Read through its properties: the double route is for the module's own Line."""


@pytest.mark.parametrize("make", [
    lambda s, e: Line(Point(*s), Point(*e)),
    lambda s, e: PlacedLine(Point(*s), Point(*e)),
    lambda s, e: Line(Point(s[0] - 1, s[1]), Point(e[0] - 1, e[1])).translate((1, 0, 0)),
])
def test_line_is_read_placed_on_every_call(make):
    revolve = LineRevolve(make((1, 1), (3, 2)))
    assert revolve.surface_area == line_area((1, 1), (3, 2))
    assert revolve._trimesh_linestring == [(1.0, 1.0), (3.0, 2.0)]
    revolve.line.translate((0, 1, 0))
    assert revolve.height == 1.0 and revolve.inner_volume == line_volume((1, 2), (3, 3))
    assert revolve._trimesh_linestring == [(1.0, 2.0), (3.0, 3.0)]


LINE_FAILURES = [
    (lambda: LineRevolve(segment((1, 1), (1 + 1e-12, 1 + 1e-12))).surface_area, ValueError, POINT_REVOLVE),
    (lambda: LineRevolve(Line((1, 1), (2, 2)).scale((0, 0, 1))).surface_area, ValueError, POINT_REVOLVE),
    (lambda: line_revolve((1, 1), (3, 1)).inner_volume, ValueError, HORIZONTAL),
    (lambda: line_revolve((1, 1), (3, 1 + 1e-12)).inner_volume, ValueError, HORIZONTAL),
    (lambda: line_revolve((3, 2), (1, 1)).inner_volume, NotImplementedError, LINE_INNER),
    (lambda: line_revolve((0, 0, 0), (1, 1, 1e-12)), NotImplementedError,
     "Line revolve only implemented in xy plane (z=0)"),
    (lambda: line_revolve((0, 0, 1), (1, 1, 0)), NotImplementedError,
     "Line revolve only implemented in xy plane (z=0)"),
    (lambda: LineRevolve(object()), AttributeError, None),
    # The slope underflows to zero, as in float arithmetic.
    (lambda: line_revolve((0, 0), (1e300, 1e-300)).surface_area, ZeroDivisionError,
     FLOAT_DIVISION),
    (lambda: line_revolve((0, 0), (1e-200, 1e200)).surface_area, OverflowError,
     "(34, 'Numerical result out of range')"),
]


@pytest.mark.parametrize("call, error, message", LINE_FAILURES)
def test_line_revolve_failures(call, error, message):
    with pytest.raises(error) as info:
        call()
    if message:
        assert str(info.value) == message


def test_line_revolve_is_always_a_full_turn():
    line = Line(Point(1, 0), Point(1, 2))
    for revolve in (LineRevolve(line, rotation_angle=1.0), line.revolve(rotation_angle=1.0),
                    LineRevolve(line, 5, extra=1)):
        assert revolve._rotation_angle == 2 * PI
        assert revolve._to_trimesh().faces.tolist() == trimesh_revolve([(1, 0), (1, 2)], 2 * PI).faces.tolist()


def test_line_revolve_members():
    line = Line(Point(1, 1), Point(3, 2))
    a, b = LineRevolve(line), line.revolve()
    assert a.line is line and a.geometries == (line,) and a._name == "line-revolve"
    assert type(a.uuid) is uuid.UUID and a.uuid is a._uuid and a.uuid != b.uuid
    assert a.material is not b.material


# --- ArcRevolve ------------------------------------------------------------------------------

ARC_MEASURES = [
    # centre, start, end, short, angle, area, volume (None: it raises), height
    ((0, 0), (0, 1), (1, 0), True, None, 2 * PI, 2 * PI / 3, 1.0),
    ((0, 0), (0, 1), (1, 0), True, PI, PI, PI / 3, 1.0),
    ((2, 0), (2, 1), (3, 0), True, None, 2 * PI * (PI + 1), PI * (PI + 14 / 3), 1.0),
    ((3, 0), (4, 0), (3, -1), True, None, 2 * PI * (3 * PI / 2 + 1), 45.17313558633537, 1.0),
    ((2, 0), (1, 0), (3, 0), True, None, 4 * PI ** 2, None, 1.0),
    ((0, 0), (1, 0), (0, 1), True, None, 2 * PI, None, 1.0),
    ((-2, 0), (-2, 1), (-3, 0), True, None, 2 * PI * (PI + 1), None, 1.0),
]


@pytest.mark.parametrize("m, s, e, short, angle, area, volume, height", ARC_MEASURES)
def test_arc_revolve_measures(m, s, e, short, angle, area, volume, height):
    revolve = arc_revolve(m, s, e, short, rotation_angle=angle)
    turn = revolve._rotation_angle
    arc = revolve.arc
    assert revolve.surface_area == turn / (2 * PI) * dome(*arc.theta1_theta2, arc.radius, m[0])
    assert revolve.surface_area == pytest.approx(area)
    assert revolve.height == height
    if volume is not None:
        assert revolve.inner_volume == arc_volume(m, s, e, arc.radius, turn) == pytest.approx(volume)


ARC_VOLUME_FAILURES = [
    ((2, 0), (1, 0), (3, 0), True, SAME_SIDE),
    ((0, 0), (1, 0), (0, 1), True, ARC_INNER),
    ((3, 0), (3, -1), (4, 0), True, ARC_INNER),
    # A long arc is refused before anything else is looked at.
    ((0, 0), (1, 0), (0, 1), False, LONG_ARC),
    ((2, 0), (1, 0), (3, 0), False, LONG_ARC),
]


@pytest.mark.parametrize("m, s, e, short, message", ARC_VOLUME_FAILURES)
def test_arc_revolve_volume_failures(m, s, e, short, message):
    with pytest.raises(NotImplementedError) as info:
        arc_revolve(m, s, e, short).inner_volume
    assert str(info.value) == message


@pytest.mark.parametrize("m, s, e, short, height", [
    # Pi/2 lies between the end angles: the top, and the lower end point.
    ((0, 0), (1, 0), (-1, 0), False, 1.0),
    ((0, 0), (0.6, 0.8), (-0.6, 0.8), True, 0.2),
    # So also for the long arc from there, which reaches down to -1.
    ((0, 0), (-0.6, 0.8), (0.6, 0.8), False, 0.2),
    # -pi/2 lies between them: the higher end point and the bottom; the long arc reaches the top.
    ((0, 0), (-0.6, -0.8), (0.6, -0.8), True, 0.2),
    ((0, 0), (0.6, -0.8), (-0.6, -0.8), False, 0.2),
    ((0, 0), (0, 1), (1, 0), True, 1.0),
])
def test_arc_revolve_height_looks_at_the_end_angles_only(m, s, e, short, height):
    assert arc_revolve(m, s, e, short).height == pytest.approx(height)


def arc_height(m, s, e, r):
    y1, x1, y2, x2 = s[1] - m[1], s[0] - m[0], e[1] - m[1], e[0] - m[0]
    t1, t2 = math.atan2(y1, x1), math.atan2(y2, x2)
    if t1 > PI / 2 > t2 or t1 < PI / 2 < t2:
        return abs(r - min(y1, y2))
    low = -r if (t1 < -PI / 2 < t2 or t1 > -PI / 2 > t2) else min(y1, y2)
    return abs(max(y1, y2) - low)


def test_arc_revolve_measures_agree_bit_for_bit_on_random_arcs():
    rng = random.Random(4)
    checked = 0
    for _ in range(300):
        m = (rng.uniform(-4, 4), rng.uniform(-4, 4))
        r = rng.uniform(0.1, 3)
        a, b = rng.uniform(-PI, PI), rng.uniform(-PI, PI)
        s = (m[0] + r * math.cos(a), m[1] + r * math.sin(a))
        e = (m[0] + r * math.cos(b), m[1] + r * math.sin(b))
        angle = rng.choice([None, PI, 1.25])
        revolve = arc_revolve(m, s, e, rng.random() < 0.7, rotation_angle=angle)
        arc, turn = revolve.arc, revolve._rotation_angle
        ps, pe, pm = tuple(arc.start_point)[:2], tuple(arc.end_point)[:2], tuple(arc.centre_point)[:2]
        assert revolve.height == arc_height(pm, ps, pe, arc.radius)
        assert revolve.surface_area == turn / (2 * PI) * dome(*arc.theta1_theta2, arc.radius, pm[0])
        try:
            volume = revolve.inner_volume
        except NotImplementedError:
            continue
        assert volume == arc_volume(pm, ps, pe, arc.radius, turn)
        checked += 1
    assert checked > 20


def test_arc_revolve_area_of_a_closed_arc_fails():
    revolve = arc_revolve((0, 0), (0, 1), (1, 0))
    revolve.arc.translate((1, 0, 0))
    assert revolve.surface_area == dome(*revolve.arc.theta1_theta2, 1.0, 1.0)
    with pytest.raises(ValueError, match=f"^{re_escape(POINT_REVOLVE)}$"):
        arc_revolve((0, 0), (0, 1), (1e-10, 1)).surface_area


def test_arc_revolve_with_an_angle_that_is_no_number():
    revolve = arc_revolve((0, 0), (0, 1), (1, 0), rotation_angle="half")
    assert revolve._rotation_angle == "half"
    for measure in ("surface_area", "inner_volume"):
        with pytest.raises(TypeError, match="unsupported operand type"):
            getattr(revolve, measure)


def test_arc_revolve_follows_a_patched_dome(monkeypatch):
    monkeypatch.setattr(g, "surface_area_dome", lambda *args: 4.0)
    assert arc_revolve((0, 0), (0, 1), (1, 0), rotation_angle=PI).surface_area == 2.0


def test_arc_revolve_members():
    arc = Arc(Point(0, 0), Point(0, 1), Point(1, 0))
    a, b = ArcRevolve(arc, 1, 2, extra=3), arc.revolve()
    assert a.arc is arc and a.geometries == (arc,) and a._name == "arc-revolve"
    assert type(a.uuid) is str and len(a.uuid) == 36 and a.uuid == str(a._uuid) and a.uuid != b.uuid
    assert a._rotation_angle == 2 * PI and a.material is not b.material


@pytest.mark.parametrize("m, s, e, short", [
    ((0, 0), (0, 1), (1, 0), True), ((0, 0), (1, 0), (0, 1), True), ((3, 0), (3, -1), (4, 0), False),
])
def test_arc_profile_runs_counter_clockwise(m, s, e, short):
    revolve = arc_revolve(m, s, e, short)
    points = [(p.x, p.y) for p in revolve.arc.discretize(20)]
    ring = points + points[:1]
    clockwise = sum((b[0] - a[0]) * (b[1] + a[1]) for a, b in zip(ring, ring[1:])) > 0
    profile = revolve._trimesh_linestring
    assert profile == (points[::-1] if clockwise else points)
    ring = profile + profile[:1]
    assert sum((b[0] - a[0]) * (b[1] + a[1]) for a, b in zip(ring, ring[1:])) <= 0


def test_arc_revolve_mesh_of_a_half_turn():
    revolve = arc_revolve((2, 0), (2, 1), (3, 0), rotation_angle=PI)
    mesh = revolve._to_trimesh()
    assert mesh.faces.tolist() == trimesh_revolve(revolve._trimesh_linestring, PI).faces.tolist()


# --- The module functions --------------------------------------------------------------------


@pytest.mark.parametrize("call, expected", [
    (lambda: g.volume_cone(1, 3), PI),
    (lambda: g.volume_cone(2.5, -1), 1 / 3 * PI * 2.5 ** 2 * -1),
    (lambda: g.surface_cone_without_base(3, 4), 15 * PI),
    (lambda: g.surface_cone_without_base(-3, 4), -15 * PI),
    (lambda: g.surface_area_dome(0, PI / 2, 1, 0), 2 * PI),
    (lambda: g.surface_area_dome(PI / 2, 0, 1, 0), 2 * PI),
    (lambda: g.surface_area_dome(-1, 2, 0.5, 3), dome(-1.0, 2.0, 0.5, 3.0)),
])
def test_measure_functions(call, expected):
    assert call() == expected


@pytest.mark.parametrize("call, error, message", [
    (lambda: g.surface_area_dome(0, 0, 1, 1), ValueError, POINT_REVOLVE),
    (lambda: g.surface_area_dome(1, 1 + 1e-12, 1, 1), ValueError, POINT_REVOLVE),
    (lambda: g.surface_area_dome(0, math.inf, 1, 1), ValueError, "math domain error"),
    (lambda: g.volume_cone("1", 2), TypeError, "must be real number, not str"),
    (lambda: g.surface_cone_without_base(1, None), TypeError, "must be real number, not NoneType"),
    (lambda: g.volume_cone(1e200, 1), OverflowError, "(34, 'Numerical result out of range')"),
])
def test_measure_function_failures(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


# --- Export ----------------------------------------------------------------------------------


def test_revolves_export_as_labelled_meshes(exported):
    line = line_revolve((1, 0), (2, 3)).translate((0, 0, 4))
    arc = arc_revolve((2, 0), (2, 1), (3, 0), rotation_angle=PI).rotate(0.5, (1, 0, 0))
    nodes, scene = exported(line, arc)
    assert [n["label"] for n in nodes] == ["line-revolve", "arc-revolve"]
    assert [n["matrix"].tolist() for n in nodes] == [line._transformation.tolist(), arc._transformation.tolist()]
    assert all(n["mesh"] and not n["children"] for n in nodes)
    faces = sorted(len(m.faces) for m in scene.geometry.values())
    assert faces == sorted([len(line._to_trimesh().faces), len(arc._to_trimesh().faces)])
