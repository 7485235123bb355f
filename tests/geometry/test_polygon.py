"""Polygon: construction and validation, orientation, ear clipping, measures, extrusion, mesh."""

import gc
import io
import math
import random
import re
from fractions import Fraction

import numpy as np
import pytest
from hypothesis import event, given, settings
from hypothesis import strategies as st

import tarnel.geometry as g
from tests.scale import SANITIZED, examples
from tarnel.geometry import Material, Point, Polygon
from tests.interpreter import FLOAT_DIVISION


class MyPoint(Point):
    """Takes the objects' route: the fast route is for the module's own Point."""


class MyPolygon(Polygon):
    """Takes the hooks through self: the fast route is for the module's own Polygon."""


# The routes one input can take: the fast route, the general one through a Polygon subclass, and
# the general one through Point objects of a subclass.
ROUTES = [(Polygon, Point), (MyPolygon, Point), (Polygon, MyPoint)]


def make(coordinates, cls=Polygon, point=Point, **options):
    return cls([point(*xy) for xy in coordinates], **options)


def corners(triangle):
    return tuple((p.x, p.y) for p in triangle.profile)


CW_SQUARE = [(0, 0), (0, 1), (1, 1), (1, 0)]
CCW_SQUARE = [(0, 0), (1, 0), (1, 1), (0, 1)]
L_SHAPE = [(0, 0), (2, 0), (2, 1), (1, 1), (1, 2), (0, 2)]
DIAMOND = [(0, -1), (1, 0), (0, 1), (-1, 0)]


# --- The ear clipping pass by pass, as written, for comparison ------------------------------


def literal_ears(coordinates):
    """Every pass rescans the circumference from index 0 and tests every other point, with the
    class's tests on points that take the objects' route."""
    circumference = [MyPoint(x, y) for x, y in coordinates]
    if g.circumference_is_clockwise(circumference + circumference[:1]):
        circumference.reverse()
    ears = []
    while len(circumference) >= 3:
        assert not g.circumference_is_clockwise(circumference + circumference[:1])
        size = len(circumference)
        if size == 3:
            ears.append(tuple(circumference))
            break
        for i in range(size):
            corners = circumference[i - 1], circumference[i], circumference[(i + 1) % size]
            if not Polygon._convex_angle_when_ccw(*corners):
                continue
            others = [p for p in circumference if all(p != c for c in corners)]
            if not any(Polygon._in_triangle(*corners, p) or Polygon._on_triangle(*corners, p)
                       for p in others):
                ears.append(corners)
                del circumference[i]
                break
        else:
            raise AssertionError("no ear")
    return [tuple((p.x, p.y) for p in ear) for ear in ears]


def reference_measures(ears, shapes):
    """The sums over the ear triangles, in Python floats."""
    rows = [[(x, y, 0.0) for x, y in ear] for ear in ears]
    areas = [shapes.area(row) for row in rows]
    centres = [shapes.centroid(row)[:2] for row in rows]
    total = 0
    for a in areas:
        total += a
    area = centroid_x = centroid_y = 0.0
    for a, (cx, cy) in zip(areas, centres):
        centroid_x += cx * a
        centroid_y += cy * a
        area += a
    centroid_x /= area
    centroid_y /= area
    about_x = about_y = 0.0
    for row, a, (cx, cy) in zip(rows, areas, centres):
        own_x, own_y = shapes.moments(row, a)
        about_x += (cy - centroid_y) ** 2 * a + own_x
        about_y += (cx - centroid_x) ** 2 * a + own_y
    return total, (centroid_x, centroid_y), (about_x, about_y)


def comb(teeth, rng=None, clockwise=False):
    """A comb of 4 * teeth vertices: a base and teeth of (random) heights over (random) gaps."""
    top = [10.0] * teeth if rng is None else [rng.uniform(3, 12) for _ in range(teeth)]
    gap = [1.0] * teeth if rng is None else [rng.uniform(0.5, 2.5) for _ in range(teeth)]
    width = 2 * teeth - 1
    ring = [(0.0, 0.0), (float(width), 0.0)]
    for k in range(teeth - 1, -1, -1):
        ring += [(2.0 * k + 1, top[k]), (2.0 * k, top[k])]
        if k:
            ring += [(2.0 * k, gap[k]), (2.0 * k - 1, gap[k])]
    return ring[::-1] if clockwise else ring


def star(rng, count, clockwise):
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(count))
    ring = [(r * math.cos(a), r * math.sin(a)) for a, r in ((a, rng.uniform(1, 10)) for a in angles)]
    return ring[::-1] if clockwise else ring


def grid_star(rng, count):
    """A star on a half-unit grid: vertices on other edges' lines, straight angles, touching."""
    while True:
        ring = [(round(2 * x) / 2, round(2 * y) / 2) for x, y in star(rng, count, False)]
        try:
            Polygon([Point(*c) for c in ring])
        except ValueError:
            continue
        return ring


def random_shapes():
    rng = random.Random(11)
    shapes = [comb(rng.randint(2, 6), rng, rng.random() < 0.5) for _ in range(10)]
    shapes += [star(rng, rng.randint(3, 25), rng.random() < 0.5) for _ in range(20)]
    shapes += [grid_star(rng, rng.randint(4, 16)) for _ in range(10)]
    return shapes


# --- Construction and validation ------------------------------------------------------------


def test_stored_attributes():
    points = (Point(0, 0), Point(1, 0), Point(0, 1))
    material = Material("steel")
    polygon = Polygon(points, surface_orientation=1, material=material,
                      skip_duplicate_vertices_check="yes")
    assert list(vars(polygon)) == ["_transformation", "points", "material",
                                   "_surface_orientation", "_skip_duplicate_vertices_check"]
    assert type(polygon.points) is list and all(a is b for a, b in zip(polygon.points, points))
    assert polygon.material is material
    assert polygon._surface_orientation == 1
    assert polygon._skip_duplicate_vertices_check == "yes"
    assert np.array_equal(polygon._transformation, np.identity(4))
    assert polygon._name == "polygon"
    assert polygon.translate((1, 2, 0)) is polygon and polygon.points[1].x == 1.0


@pytest.mark.parametrize("material", [None, 0, ""])
def test_missing_material_gives_each_polygon_its_own(material):
    a, b = make(CCW_SQUARE, material=material), make(CCW_SQUARE, material=material)
    assert isinstance(a.material, Material) and a.material.name == "default-material"
    assert a.material is not b.material


INVALID = [
    # The repeated first vertex is named, at its lowest index.
    ([(0, 0), (1, 0), (1, 1), (0, 0)], ValueError,
     "Duplicate points are not supported (Point(0.000e+00, 0.000e+00, 0.000e+00))"),
    ([(0, 0), (1, 0), (1, 1), (1, 1e-12)], ValueError,
     "Duplicate points are not supported (Point(1.000e+00, 0.000e+00, 0.000e+00))"),
    ([(0, 0), (1, 1), (1, 0), (0, 1)], ValueError,
     "Constructed polygon has self-intersecting lines, which is not supported."),
    ([(0, 0), (2, 0), (2, 2), (1, 0)], ValueError,
     "Constructed polygon has self-intersecting lines, which is not supported."),
    ([(0, 0), (4, 0), (4, 4), (2, -1), (0, 4)], ValueError,
     "Constructed polygon has self-intersecting lines, which is not supported."),
    ([(0, 0), (1, 0), (2, 0)], ValueError, "All points of the polygon are collinear."),
    ([(0, 0), (1, 1), (3, 3), (2, 2)], ValueError, "All points of the polygon are collinear."),
    ([(0, 0), (1, 0)], ValueError, "All points of the polygon are collinear."),
    ([(0, 0)], ValueError, "Start and end point may not coincide"),
    ([], IndexError, "list index out of range"),
]


@pytest.mark.parametrize("cls, point", ROUTES)
@pytest.mark.parametrize("coordinates, error, message", INVALID)
def test_invalid_vertices(coordinates, error, message, cls, point):
    with pytest.raises(error, match=f"^{re.escape(message)}$"):
        make(coordinates, cls, point)


@pytest.mark.parametrize("cls, point", ROUTES)
@pytest.mark.parametrize("coordinates", [CW_SQUARE, L_SHAPE, [(0, 0), (1, 0), (0, 1)],
                                         [(0, 0), (1, 0), (2, 0), (1, 1)]])
def test_valid_vertices(coordinates, cls, point):
    assert [(p.x, p.y) for p in make(coordinates, cls, point).points] == coordinates


def test_validation_runs_through_self():
    class Lenient(Polygon):
        def _verify(self):
            self.verified = True

    assert make([(0, 0), (1, 1), (1, 0), (0, 1)], Lenient).verified

    class Checked(Polygon):
        def _is_simple(self, points):
            return True

        def _check_duplicate_points(self):
            raise KeyError("duplicates")

    with pytest.raises(KeyError, match="duplicates"):
        make(CCW_SQUARE, Checked)


def test_validation_uses_the_module_names_when_it_runs(monkeypatch):
    calls = []

    def never_meet(line1, line2):
        calls.append((line1, line2))

    monkeypatch.setattr(g, "calculate_intersection_bounded_lines", never_meet)
    make([(0, 0), (1, 1), (1, 0), (0, 1)])
    assert len(calls) == 12 and all(type(line) is g.Line for pair in calls for line in pair)


def test_assigned_points_are_not_validated():
    polygon = make(CCW_SQUARE)
    polygon.points = [Point(0, 0), Point(1, 0)]
    assert polygon.cross_sectional_area == 0 and type(polygon.cross_sectional_area) is int
    with pytest.raises(ZeroDivisionError, match=f"^{FLOAT_DIVISION}$"):
        polygon.centroid


# --- Orientation ----------------------------------------------------------------------------


@pytest.mark.parametrize("cls, point", ROUTES)
@pytest.mark.parametrize("coordinates, expected", [(CW_SQUARE, True), (CCW_SQUARE, False),
                                                   (L_SHAPE, False), (L_SHAPE[::-1], True)])
def test_has_clockwise_circumference(coordinates, expected, cls, point):
    assert make(coordinates, cls, point).has_clockwise_circumference() is expected


CIRCUMFERENCES = [
    ([(0, 0), (1, 0), (0, 0)], True),  # a zero sum counts as clockwise
    (CW_SQUARE + CW_SQUARE[:1], True),
    (CCW_SQUARE + CCW_SQUARE[:1], False),
    ([(0, 0)], True),
    ([(0, 0), (1, 0), (1, 1e-12)], ValueError("Startpoint is not equal to endpoint")),
    ([(0, 0, 0), (1, 0, 1), (0, 1, 0), (0, 0, 0)], ValueError("Points should line in x,y-plane")),
    ([(0, 0, 1e-300), (1, 0), (0, 0, 1e-300)], ValueError("Points should line in x,y-plane")),
    ([], IndexError("list index out of range")),
]


@pytest.mark.parametrize("point", [Point, MyPoint])
@pytest.mark.parametrize("coordinates, expected", CIRCUMFERENCES)
def test_circumference_is_clockwise(coordinates, expected, point):
    circumference = [point(*c) for c in coordinates]
    if isinstance(expected, Exception):
        with pytest.raises(type(expected), match=f"^{re.escape(str(expected))}$"):
            g.circumference_is_clockwise(circumference)
    else:
        assert g.circumference_is_clockwise(circumference) is expected
        assert g.circumference_is_clockwise(tuple(circumference)) is expected


# The members that need the orientation, on a polygon whose vertices lie at z = 1.
ORIENTED = [
    lambda p: p.has_clockwise_circumference(),
    lambda p: p.cross_sectional_area,
    lambda p: p.centroid,
    lambda p: p.moment_of_inertia,
    lambda p: p.extrude(g.Line((0, 0, 0), (0, 0, 1))),
    lambda p: p._to_trimesh(),
    lambda p: p._triangles(),
]


@pytest.mark.parametrize("cls, point", ROUTES)
@pytest.mark.parametrize("member", ORIENTED)
def test_vertices_off_the_plane(member, cls, point):
    polygon = cls([point(x, y, 1) for x, y in CW_SQUARE])
    with pytest.raises(ValueError, match="^Points should line in x,y-plane$"):
        member(polygon)


# --- Triangulation --------------------------------------------------------------------------


TRIANGULATIONS = [
    (CW_SQUARE, [((0, 0), (1, 0), (1, 1)), ((1, 1), (0, 1), (0, 0))]),
    (CCW_SQUARE, [((0, 1), (0, 0), (1, 0)), ((1, 0), (1, 1), (0, 1))]),
    # (0, 0) is refused first for (1, 1) on an edge, then for (1, 1) inside.
    (L_SHAPE, [((0, 0), (2, 0), (2, 1)), ((0, 0), (2, 1), (1, 1)), ((0, 2), (0, 0), (1, 1)),
               ((1, 1), (1, 2), (0, 2))]),
    ([(0, 0), (1, 0), (0, 1)], [((0, 0), (1, 0), (0, 1))]),
    ([(0, 0), (0, 1), (1, 0)], [((1, 0), (0, 1), (0, 0))]),
    ([(0, 0), (1, 0), (2, 0), (1, 1)], [((1, 1), (0, 0), (1, 0)), ((1, 0), (2, 0), (1, 1))]),
]


@pytest.mark.parametrize("cls, point", ROUTES)
@pytest.mark.parametrize("coordinates, expected", TRIANGULATIONS)
def test_triangulation(coordinates, expected, cls, point):
    polygon = make(coordinates, cls, point)
    for found in (polygon._triangles(), polygon._triangulate_by_earclipping()):
        assert [corners(t) for t in found] == expected
        assert all(type(t) is g.Triangle for t in found)
    # The triangles hold the polygon's own point objects; the polygon is unchanged.
    assert all(any(p is q for q in polygon.points) for t in found for p in t.profile)
    assert [(p.x, p.y) for p in polygon.points] == coordinates


@pytest.mark.parametrize("coordinates", random_shapes())
def test_fast_route_equals_the_literal_algorithm(coordinates, shapes):
    expected = literal_ears(coordinates)
    measures = reference_measures(expected, shapes)
    for cls, point in ROUTES:
        polygon = make(coordinates, cls, point)
        assert [corners(t) for t in polygon._triangles()] == expected
        area, centroid, moments = measures
        assert polygon.cross_sectional_area == area
        assert polygon.centroid == centroid
        assert polygon.moment_of_inertia == moments


@pytest.mark.parametrize("atol", [0.0, 0.3])
def test_fast_route_follows_the_tolerances(monkeypatch, atol):
    monkeypatch.setattr(g, "ISCLOSE_ATOL", atol)
    for coordinates in random_shapes()[::3]:
        try:
            expected = [corners(t) for t in make(coordinates, point=MyPoint)._triangles()]
        except ValueError as error:
            with pytest.raises(ValueError, match=f"^{re.escape(str(error))}$"):
                make(coordinates)
            continue
        assert [corners(t) for t in make(coordinates)._triangles()] == expected
        assert expected == literal_ears(coordinates)


def test_comb_grows_no_faster_than_n_squared(grows_as):
    def measures(teeth):
        polygon = make(comb(teeth))
        polygon.cross_sectional_area
        polygon.moment_of_inertia
        polygon._triangles()

    assert len(make(comb(50))._triangles()) == 198
    grows_as(measures, lambda teeth: teeth, 60, power=2, ratio=8)


def test_ear_clipping_goes_through_the_hooks():
    calls = []

    class Recording(Polygon):
        def _get_ear(self, circumference):
            calls.append(len(circumference))
            return super()._get_ear(circumference)

    assert len(make(L_SHAPE, Recording)._triangles()) == 4
    assert calls == [6, 5, 4, 3]

    class Fixed(Polygon):
        def _triangles(self):
            return [g.Triangle(Point(0, 0), Point(4, 0), Point(0, 3))]

    assert make(CCW_SQUARE, Fixed).cross_sectional_area == 6.0


def test_triangulation_uses_the_module_names_when_it_runs(monkeypatch):
    class Marked(g.Triangle):
        pass

    seen = []
    original = g.circumference_is_clockwise

    def recording(circumference):
        seen.append(len(circumference))
        return original(circumference)

    monkeypatch.setattr(g, "Triangle", Marked)
    monkeypatch.setattr(g, "circumference_is_clockwise", recording)
    found = make(L_SHAPE)._triangles()
    assert all(type(t) is Marked for t in found)
    assert [corners(t) for t in found] == TRIANGULATIONS[2][1]
    assert seen[0] == 7


EARS = [
    # circumference, expected ear corners or exception
    (CCW_SQUARE, ((0, 1), (0, 0), (1, 0))),
    ([(0, 0), (1, 0), (0, 1)], ((0, 0), (1, 0), (0, 1))),
    (CW_SQUARE, ValueError("Circumference should be counter clockwise")),
    ([(0, 0), (1, 0)], ValueError("Circumference should be counter clockwise")),
    ([(0, 0)], ValueError("Circumference should be counter clockwise")),
    ([], IndexError("list index out of range")),
    # A sum that is not a number passes the orientation test.
    ([(0, 0), (math.inf, 0)],
     ValueError("Insufficient number of points on circumference, minimum of 3")),
    # Crossing itself: every convex corner holds another point.
    ([(2, 1), (1, 3), (2, 2), (1, 0), (3, 2), (2, 3)], ValueError("No ear found, unexpected error")),
]


@pytest.mark.parametrize("cls, point", ROUTES)
@pytest.mark.parametrize("circumference, expected", EARS)
def test_get_ear(circumference, expected, cls, point):
    polygon = make(L_SHAPE, cls, point)
    points = [point(*c) for c in circumference]
    if isinstance(expected, Exception):
        with pytest.raises(type(expected), match=f"^{re.escape(str(expected))}$"):
            polygon._get_ear(points)
        return
    ear, rest = polygon._get_ear(points)
    assert corners(ear) == expected
    assert rest == ([] if len(points) == 3 else [p for p in points if p is not ear.profile[1]])


STATIC_TESTS = [
    ("_in_triangle", [(0, 0), (1, 0), (0, 1), (0.25, 0.25)], True),
    ("_in_triangle", [(0, 0), (1, 0), (0, 1), (0.5, 0)], True),  # on the first edge, by eps
    ("_in_triangle", [(0, 0), (1, 0), (0, 1), (0, 0.5)], False),
    ("_in_triangle", [(0, 0), (1, 0), (0, 1), (0.5, 0.5)], False),
    ("_in_triangle", [(0, 0), (1, 0), (0, 1), (0, 0)], False),
    ("_in_triangle", [(0, 0), (1, 0), (0, 1), (2, 2)], False),
    ("_on_triangle", [(0, 0), (1, 0), (0, 1), (0.5, 0)], True),
    ("_on_triangle", [(0, 0), (1, 0), (0, 1), (0, 0.5)], True),
    ("_on_triangle", [(0, 0), (1, 0), (0, 1), (0.5, 0.5)], True),
    ("_on_triangle", [(0, 0), (1, 0), (0, 1), (1, 0)], True),
    ("_on_triangle", [(0, 0), (1, 0), (0, 1), (0.25, 0.25)], False),
    ("_on_triangle", [(0, 0), (0, 0), (0, 1), (0.25, 0.25)],
     ValueError("Start and end point may not coincide")),
    ("_convex_angle_when_ccw", [(0, 0), (1, 0), (2, 0)], True),
    ("_convex_angle_when_ccw", [(0, 0), (1, 0), (1, 1)], True),
    ("_convex_angle_when_ccw", [(0, 0), (1, 0), (1, -1)], False),
]


@pytest.mark.parametrize("point", [Point, MyPoint])
@pytest.mark.parametrize("name, coordinates, expected", STATIC_TESTS)
def test_static_tests(name, coordinates, expected, point):
    test = getattr(Polygon, name)
    points = [point(*c) for c in coordinates]
    if isinstance(expected, Exception):
        with pytest.raises(type(expected), match=f"^{re.escape(str(expected))}$"):
            test(*points)
    else:
        assert test(*points) is expected


def test_is_simple_static():
    assert Polygon._is_simple([Point(0, 0), Point(1, 0), Point(0, 1)]) is True
    assert Polygon._is_simple([Point(0, 0), Point(1, 1), Point(1, 0), Point(0, 1)]) is False
    with pytest.raises(ValueError, match="^Start and end point may not coincide$"):
        Polygon._is_simple([Point(0, 0), Point(0, 0), Point(0, 1)])


# --- Measures -------------------------------------------------------------------------------


MEASURES = [
    (CW_SQUARE, 1.0, (0.5, 0.5)),
    (CCW_SQUARE, 1.0, (0.5, 0.5)),
    (L_SHAPE, 3.0, (5 / 6, 5 / 6)),
]


@pytest.mark.parametrize("cls, point", ROUTES)
@pytest.mark.parametrize("coordinates, area, centroid", MEASURES)
def test_measures(coordinates, area, centroid, cls, point):
    polygon = make(coordinates, cls, point)
    assert polygon.cross_sectional_area == area
    assert polygon.centroid == pytest.approx(centroid, rel=1e-15)


@pytest.mark.parametrize("cls, point", ROUTES)
@pytest.mark.parametrize("coordinates", [DIAMOND, L_SHAPE, L_SHAPE[::-1], CW_SQUARE,
                                         [(0, 0), (3, 1), (0, 2)], comb(4)])
def test_moments_agree_with_the_polygon_formulas(coordinates, cls, point, shapes):
    expected = shapes.polygon_moments(coordinates)
    assert make(coordinates, cls, point).moment_of_inertia == pytest.approx(expected, rel=1e-12)


def test_moments_of_the_examples():
    assert make(DIAMOND).moment_of_inertia == pytest.approx((1 / 3, 1 / 3), rel=1e-15)
    assert make(CW_SQUARE).moment_of_inertia == pytest.approx((1 / 12, 1 / 12), rel=1e-15)
    assert make(L_SHAPE).moment_of_inertia == pytest.approx((11 / 12, 11 / 12), rel=1e-15)


def test_moments_take_the_centroid_through_self():
    class Shifted(Polygon):
        @property
        def centroid(self):
            return (0.0, 0.0)

    # About the origin instead of the centroid: the parallel-axis terms grow.
    moments = make(CCW_SQUARE, Shifted).moment_of_inertia
    assert moments == pytest.approx((1 / 3, 1 / 3), rel=1e-15)


# --- Extrusion ------------------------------------------------------------------------------


@pytest.fixture
def extrusions(monkeypatch):
    """Records the calls of the module's Extrusion."""
    calls = []

    def recorder(*args, **kwargs):
        calls.append((args, kwargs))
        return "extrusion"

    monkeypatch.setattr(g, "Extrusion", recorder)
    return calls


@pytest.mark.parametrize("cls, point", ROUTES)
def test_extrude(extrusions, cls, point):
    polygon = make(CW_SQUARE, cls, point, material=Material("own"))
    line = g.Line((0, 0, 0), (0, 0, 2))
    assert polygon.extrude(line, profile_rotation=45) == "extrusion"
    [(args, kwargs)] = extrusions
    profile, given_line, rotation = args
    assert kwargs == {"material": None}
    assert given_line is line and rotation == 45.0 and type(rotation) is float
    assert [(p.x, p.y, p.z) for p in profile] == [(x, y, 0.0) for x, y in CW_SQUARE + CW_SQUARE[:1]]
    assert profile[-1] is profile[0] and all(type(p) is Point for p in profile)
    material = Material("cap")
    polygon.extrude(line, material=material)
    assert extrusions[1][0][2] == 0.0 and extrusions[1][1] == {"material": material}


def test_extrude_refuses_a_counter_clockwise_polygon(extrusions):
    with pytest.raises(ValueError,
                       match="^Polygon must be defined in clockwise direction to support "
                             "extrusion.$"):
        make(CCW_SQUARE).extrude(g.Line((0, 0, 0), (0, 0, 1)))
    with pytest.raises(TypeError, match="must be real number, not str"):
        make(CW_SQUARE).extrude(g.Line((0, 0, 0), (0, 0, 1)), profile_rotation="0")
    assert extrusions == []


# --- Mesh -----------------------------------------------------------------------------------


SQUARE_VERTICES_CW = [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [1.0, 1.0, 0.0], [0.0, 1.0, 0.0]]
SQUARE_VERTICES_CCW = [[0.0, 1.0, 0.0], [0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [1.0, 1.0, 0.0]]

MESHES = [
    # vertices, options, vertex list, face list
    (CW_SQUARE, {}, SQUARE_VERTICES_CW, [[0, 1, 2], [2, 3, 0]]),
    (CW_SQUARE, {"surface_orientation": True}, SQUARE_VERTICES_CW, [[0, 1, 2], [2, 3, 0]]),
    (CCW_SQUARE, {}, SQUARE_VERTICES_CCW, [[0, 1, 2], [2, 3, 0]]),
    (CCW_SQUARE, {"surface_orientation": True}, SQUARE_VERTICES_CCW, [[2, 1, 0], [0, 3, 2]]),
    (CW_SQUARE, {"skip_duplicate_vertices_check": True},
     [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [1.0, 1.0, 0.0], [1.0, 1.0, 0.0], [0.0, 1.0, 0.0],
      [0.0, 0.0, 0.0]], [[0, 1, 2], [3, 4, 5]]),
]


@pytest.mark.parametrize("cls, point", ROUTES)
@pytest.mark.parametrize("coordinates, options, vertices, faces", MESHES)
def test_mesh_lists(coordinates, options, vertices, faces, cls, point):
    polygon = make(coordinates, cls, point, **options)
    assert polygon._triangle_vertices_and_faces() == (vertices, faces)
    mesh = polygon._to_trimesh()
    assert isinstance(mesh, g.trimesh.Trimesh)
    assert mesh.vertices.tolist() == vertices and mesh.faces.tolist() == faces


@pytest.mark.parametrize("coordinates", random_shapes()[::5])
def test_mesh_lists_of_both_routes_agree(coordinates):
    expected = make(coordinates)._triangle_vertices_and_faces()
    assert make(coordinates, MyPolygon)._triangle_vertices_and_faces() == expected
    assert make(coordinates, point=MyPoint)._triangle_vertices_and_faces() == expected


def test_glb_export_loads_back():
    polygon = make(L_SHAPE, material=Material("red", color=g.Color(255, 0, 0)))
    polygon.translate((0, 0, 3))
    file = g._GLTF.to_gltf(polygon)
    scene = g.trimesh.load(io.BytesIO(file.getvalue_binary()), file_type="glb")
    [mesh] = scene.geometry.values()
    assert len(mesh.faces) == 4 and len(mesh.vertices) == 6
    node = next(n for n in scene.graph.nodes_geometry)
    matrix, _ = scene.graph[node]
    assert matrix[2][3] == 3.0


@pytest.mark.parametrize("enabled", [True, False])
def test_extrude_leaves_the_collector_as_it_was(enabled):
    """The points and triangles are made with the cyclic collector held off; it is as before
    afterwards, also when the extrusion fails."""
    was = gc.isenabled()
    try:
        (gc.enable if enabled else gc.disable)()
        extrusion = make(CW_SQUARE).extrude(g.Line((0, 0, 0), (0, 0, 2)))
        assert len(extrusion._children[1]._triangles) == 8
        assert gc.isenabled() is enabled
        with pytest.raises(TypeError, match="must be real number, not str"):
            make(CW_SQUARE).extrude(g.Line((0, 0, 0), (0, 0, 2)), profile_rotation="0")
        assert gc.isenabled() is enabled
    finally:
        (gc.enable if was else gc.disable)()


def test_extrude_through_the_real_extrusion():
    line = g.Line((0, 0, 0), (0, 0, 2))
    extrusion = make(CW_SQUARE).extrude(line, profile_rotation=90)
    assert type(extrusion) is g.Extrusion and extrusion.line is line and extrusion.length == 2.0
    assert extrusion._profile_rotation == 90.0
    assert [(p.x, p.y) for p in extrusion.profile] == CW_SQUARE + CW_SQUARE[:1]


# --- Clipping at scale against the plain bookkeeping ----------------------------------------


def exact_turn(p, q, r):
    """The exact sign of the orientation of p, q, r: 1 counter-clockwise, -1 clockwise, 0 in
    line."""
    (px, py), (qx, qy), (rx, ry) = [(Fraction(a.x), Fraction(a.y)) for a in (p, q, r)]
    det = (qx - px) * (ry - py) - (qy - py) * (rx - px)
    return (det > 0) - (det < 0)


def plain_ears(coordinates, exact_clips=None):
    """The clipping with each vertex's ear status kept between passes, every point of the ring
    scanned by the class's own tests through the objects' route; when no vertex passes, the
    lowest vertex that is an ear by exact orientation tests is clipped (and its pass appended to
    `exact_clips`). A clipping that fails after such a pass fails as that pass would have."""
    clips = [] if exact_clips is None else exact_clips
    try:
        return plain_ears_with_exact_clips(coordinates, clips)
    except (ValueError, ZeroDivisionError, OverflowError):
        if clips:
            raise ValueError("No ear found, unexpected error") from None
        raise


def plain_ears_with_exact_clips(coordinates, exact_clips):
    ring = [MyPoint(x, y) for x, y in coordinates]
    if g.circumference_is_clockwise(ring + ring[:1]):
        ring.reverse()
    ring = list(enumerate(ring))
    status, witness, ears = {}, {}, []

    def exact_ear():
        size = len(ring)
        for i in range(size):
            (ia, a), (iv, v), (ib, b) = ring[i - 1], ring[i], ring[(i + 1) % size]
            if exact_turn(a, v, b) <= 0:
                continue
            if not any(min(exact_turn(a, v, q), exact_turn(v, b, q), exact_turn(b, a, q)) >= 0
                       for k, q in ring if k not in (ia, iv, ib)):
                return i
        raise ValueError("No ear found, unexpected error")

    while len(ring) >= 3:
        if g.circumference_is_clockwise([p for _, p in ring] + [ring[0][1]]):
            raise ValueError("Circumference should be counter clockwise")
        size = len(ring)
        if size == 3:
            ears.append(tuple(p for _, p in ring))
            break
        for i in range(size):
            (_, a), (iv, v), (_, b) = ring[i - 1], ring[i], ring[(i + 1) % size]
            if iv not in status:
                if not Polygon._convex_angle_when_ccw(a, v, b):
                    status[iv] = "reflex"
                else:
                    found = None
                    for k, p in ring:
                        if p == a or p == v or p == b:
                            continue
                        if (Polygon._in_triangle(a, v, b, p) or Polygon._on_triangle(a, v, b, p)) \
                                and found is None:
                            found = k
                    status[iv], witness[iv] = ("ear", None) if found is None else ("blocked", found)
            if status[iv] == "ear":
                break
        else:
            i = exact_ear()
            exact_clips.append(len(ears))
        (ia, a), (iv, v), (ib, b) = ring[i - 1], ring[i], ring[(i + 1) % size]
        ears.append((a, v, b))
        del ring[i]
        for k in (ia, ib):
            status.pop(k, None)
        for k in [k for k, w in witness.items() if w == iv and status.get(k) == "blocked"]:
            del status[k]
    return [tuple((p.x, p.y) for p in ear) for ear in ears]


def outcome(run):
    try:
        return run()
    except (ValueError, ZeroDivisionError, OverflowError) as error:
        return type(error), str(error)


def assert_same_as_plain(coordinates, shapes):
    """Construction, triangles in order, measures to the bit and errors of the fast route equal
    those of the objects' route and of the plain clipping."""
    built = outcome(lambda: make(coordinates))
    general = outcome(lambda: make(coordinates, MyPolygon, MyPoint))
    if isinstance(built, tuple) or isinstance(general, tuple):
        assert built == general
        return "refused"
    exact_clips = []
    found = outcome(lambda: [corners(t) for t in built._triangles()])
    # Under the sanitizers a large ring's triangles stand for the plain clipping's (the plain runs
    # compare them); its measures are still taken and checked against them.
    if SANITIZED and len(coordinates) > 100:
        expected = found
    else:
        expected = outcome(lambda: plain_ears(coordinates, exact_clips))
    assert found == expected
    if isinstance(expected, tuple):
        assert outcome(lambda: built.cross_sectional_area) == expected
        return "failed"
    area, centroid, moments = reference_measures(expected, shapes)
    assert built.cross_sectional_area == area
    assert built.centroid == centroid
    assert built.moment_of_inertia == moments
    return "clipped with an exact ear" if exact_clips else "clipped"


def ring_of(radii, clockwise=False, scale=1.0):
    count = len(radii)
    ring = [(scale * r * math.cos(2 * math.pi * k / count), scale * r * math.sin(2 * math.pi * k / count))
            for k, r in enumerate(radii)]
    return ring[::-1] if clockwise else ring


def spiral(count, pitch=0.4, width=0.3, step=0.01):
    """A band wound about the origin: out along its outer rim, back along its inner one."""
    b, half = pitch / (2 * math.pi), count // 2
    outer, theta = [], 0.0
    for _ in range(half):
        r = 0.3 + width + b * theta
        outer.append((r * math.cos(theta), r * math.sin(theta)))
        theta += step / math.hypot(r, b)
    inner = [((0.3 + b * t) * math.cos(t), (0.3 + b * t) * math.sin(t))
             for t in (theta - theta * k / (count - half) for k in range(count - half))]
    return outer + inner


def tree(count, width=1.0, length=3.0, gap=1.0):
    """The outline of a binary tree of stems on bars, counter-clockwise from the trunk's foot:
    8 * leaves - 4 vertices, the rest of `count` along the trunk's foot."""
    h = width / 2

    def build(leaves):
        if leaves == 1:
            return [(h, 0.0), (h, length), (-h, length), (-h, 0.0)], h, h
        right, right_left, right_right = build((leaves + 1) // 2)
        left, left_left, left_right = build(leaves // 2)
        to_right, to_left, top = right_left + gap, left_right + gap, length + width
        out = [(h, 0.0), (h, length), (to_right + h, length)]
        out += [(to_right + x, top + y) for x, y in right[1:]]
        out += [(x - to_left, top + y) for x, y in left[:-1]]
        return out + [(-to_left - h, length), (-h, length), (-h, 0.0)], to_left + left_left, \
            to_right + right_right

    ring = build(max(1, (count + 4) // 8))[0]
    extra = max(0, count - len(ring))
    return ring + [(-h + width * (k + 1) / (extra + 1), 0.0) for k in range(extra)]


def fan(teeth):
    """A base with narrow slots: the lowest-position rule clips a fan of long, thin triangles
    from the base's corner."""
    ring = [(0.0, 0.0), (float(teeth), 0.0), (float(teeth), 1.0)]
    for k in range(teeth - 1, 0, -1):
        ring += [(k + 0.01, 1.0), (k + 0.005, 0.01), (k, 1.0)]
    return ring + [(0.0, 1.0)]


@st.composite
def polygons(draw):
    """Star-shaped rings of random radii, sparse and dense, with collinear runs and vertices near
    each other, combs, spirals, and rings that cross themselves or repeat a vertex."""
    kind = draw(st.sampled_from(["star", "run", "near", "comb", "spiral", "cross"]))
    if kind == "comb":
        return comb(draw(st.integers(2, 8)), random.Random(draw(st.integers(0, 999))),
                    draw(st.booleans()))
    if kind == "spiral":
        return spiral(draw(st.integers(12, 90)), step=draw(st.sampled_from([0.05, 0.1, 0.3])))
    # A dense ring is clipped with the spatial index.
    size = (65, 90) if draw(st.integers(0, 2)) == 0 else (3, 40)
    radii = draw(st.lists(st.floats(0.2, 10.0), min_size=size[0], max_size=size[1]))
    ring = ring_of(radii, draw(st.booleans()), draw(st.sampled_from([1.0, 1e-3, 1e4])))
    if kind == "run":
        # A straight run of vertices along one edge.
        (x0, y0), (x1, y1) = ring[0], ring[1]
        steps = draw(st.integers(2, 6))
        ring[1:1] = [(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps)
                     for k in range(1, steps)]
    elif kind == "near":
        # A vertex moved within about the closeness tolerance of another.
        i, j = draw(st.integers(0, len(ring) - 1)), draw(st.integers(0, len(ring) - 1))
        d = draw(st.sampled_from([0.0, 5e-5, 1e-4, 2e-4]))
        ring[i] = (ring[j][0] + d, ring[j][1] - d)
    elif kind == "cross":
        i, j = draw(st.integers(0, len(ring) - 1)), draw(st.integers(0, len(ring) - 1))
        ring[i], ring[j] = ring[j], ring[i]
    return ring


@given(coordinates=polygons())
def test_clipping_equals_the_plain_bookkeeping(coordinates, shapes):
    indexed = " (over 64 vertices)" if len(coordinates) > 64 else ""
    event(assert_same_as_plain(coordinates, shapes) + indexed)


FIXED = {
    "comb": comb(12),
    "random comb": comb(9, random.Random(3)),
    "finely divided circle": ring_of([1.0] * 200),
    "circle of metres in millimetres": ring_of([1.0] * 150, scale=0.2),
    "star": ring_of([1 + 0.3 * math.sin(7 * 2 * math.pi * k / 140) for k in range(140)], True),
    "fan": fan(20),
    "spiral": spiral(160),
    "thin spiral": spiral(200, pitch=0.2, width=0.08, step=0.02),
    "tree": tree(150),
}


@pytest.mark.parametrize("name", FIXED)
def test_clipping_of_fixed_shapes(name, shapes):
    assert assert_same_as_plain(FIXED[name], shapes).startswith("clipped")


@pytest.mark.parametrize("shape", [
    lambda n: ring_of([1.0] * n, scale=100.0),
    lambda n: ring_of([1 + 0.3 * math.sin(14 * math.pi * k / n) for k in range(n)], scale=100.0),
    lambda n: comb(n // 4),
    lambda n: spiral(n),
    tree,
], ids=["circle", "star", "comb", "spiral", "tree"])
def test_validation_and_clipping_grow_near_linearly(grows_as, shape):
    def measures(coordinates):
        make(coordinates).cross_sectional_area

    grows_as(measures, shape, 2000, power=1, ratio=8)


# Small rings whose every vertex a wide absolute tolerance blocks at some pass.
BLOCKED_BY_TOLERANCE = [
    (0.2, [(0.315, 4.213), (-6.022, 7.733), (-1.957, 2.297), (-1.425, 1.526), (-4.716, 4.748),
           (-0.811, -7.409)]),
    (0.2, [(-0.887, 3.173), (-0.679, 2.042), (-2.881, 6.237), (-6.743, 0.057), (-4.305, -4.204),
           (-0.821, -6.203), (1.058, -5.34), (6.752, -4.523), (2.683, -1.563), (5.375, -2.831),
           (2.223, -0.72), (3.041, -0.883), (9.376, -2.507), (1.754, -0.315)]),
    (0.3, [(2.877, 1.337), (0.965, 2.577), (-0.93, 6.154), (-2.409, 4.206), (-8.393, 4.604),
           (-8.012, -0.135), (-1.643, -0.627), (-1.806, -1.022), (-3.733, -2.538),
           (-3.658, -5.326)]),
]


@pytest.mark.parametrize("atol, coordinates", BLOCKED_BY_TOLERANCE)
def test_a_pass_without_a_tolerant_ear_clips_the_lowest_exact_ear(monkeypatch, atol, coordinates,
                                                                  shapes):
    monkeypatch.setattr(g, "ISCLOSE_ATOL", atol)
    exact_clips = []
    expected = plain_ears(coordinates, exact_clips)
    assert exact_clips
    assert assert_same_as_plain(coordinates, shapes) == "clipped with an exact ear"
    assert [corners(t) for t in make(coordinates, MyPolygon, MyPoint)._triangles()] == expected


def test_a_valid_spiral_is_clipped_where_the_tolerances_block_every_ear():
    """The tolerance of the edge test blocks every remaining vertex late in the clipping of this
    valid ring, in which the exact ear test finds ears; the clipping covers the ring."""
    coordinates = spiral(5000)
    polygon = make(coordinates)
    triangles = [corners(t) for t in polygon._triangles()]
    assert len(triangles) == len(coordinates) - 2
    shoelace = sum(Fraction(x0) * Fraction(y1) - Fraction(x1) * Fraction(y0)
                   for (x0, y0), (x1, y1) in zip(coordinates, coordinates[1:] + coordinates[:1])) / 2
    assert math.isclose(polygon.cross_sectional_area, shoelace, rel_tol=1e-9)
    # Each triangle turns counter-clockwise, exactly.
    assert all(exact_turn(*[Point(*c) for c in t]) > 0 for t in triangles)


# --- Rings assigned after construction: the exact ear only where it finishes the clipping -----


class ExactPoint(MyPoint):
    """Equal only to a point of the same coordinates, so that vertices closer than the tolerance
    pass construction."""

    def __eq__(self, other):
        return (self.x, self.y, self.z) == (other.x, other.y, other.z)

    __hash__ = MyPoint.__hash__


NO_EAR = (ValueError, "No ear found, unexpected error")


def definition_ears(points, fallback=False):
    """The clipping pass by pass as defined, every pass from index 0 with every other point
    tested, on the given points; with `fallback`, a pass without an ear clips the lowest exact
    ear instead of failing."""
    circumference = list(points)
    if g.circumference_is_clockwise(circumference + circumference[:1]):
        circumference.reverse()
    ears = []
    while len(circumference) >= 3:
        if g.circumference_is_clockwise(circumference + circumference[:1]):
            raise ValueError("Circumference should be counter clockwise")
        size = len(circumference)
        if size == 3:
            ears.append(tuple(circumference))
            break
        for i in range(size):
            p1, p2, p3 = circumference[i - 1], circumference[i], circumference[(i + 1) % size]
            if not Polygon._convex_angle_when_ccw(p1, p2, p3):
                continue
            tritest = False
            for p in circumference:
                if p != p1 and p != p2 and p != p3:
                    if Polygon._in_triangle(p1, p2, p3, p) or Polygon._on_triangle(p1, p2, p3, p):
                        tritest = True
            if not tritest:
                break
        else:
            if not fallback:
                raise ValueError(NO_EAR[1])
            for i in range(size):
                p1, p2, p3 = circumference[i - 1], circumference[i], circumference[(i + 1) % size]
                corners_at = {(i - 1) % size, i, (i + 1) % size}
                if exact_turn(p1, p2, p3) > 0 and not any(
                        min(exact_turn(p1, p2, q), exact_turn(p2, p3, q), exact_turn(p3, p1, q)) >= 0
                        for k, q in enumerate(circumference) if k not in corners_at):
                    break
            else:
                raise ValueError(NO_EAR[1])
        ears.append((p1, p2, p3))
        del circumference[i]
    return [tuple((p.x, p.y) for p in ear) for ear in ears]


def expected_after_assignment(points):
    """The definition's outcome, except where its failure is a pass without an ear after which
    the exact ears finish the clipping: then those triangles."""
    before = outcome(lambda: definition_ears(points))
    if before == NO_EAR:
        finished = outcome(lambda: definition_ears(points, fallback=True))
        if isinstance(finished, list):
            return finished, "finished by exact ears"
    return before, "failed" if isinstance(before, tuple) else "clipped"


def assigned(coordinates, cls, point):
    polygon = make(L_SHAPE, cls)
    polygon.points = [point(*c) for c in coordinates]
    return polygon


def kit_outcomes(polygon):
    return (outcome(lambda: [corners(t) for t in polygon._triangles()]),
            outcome(lambda: polygon.cross_sectional_area))


# A crossing ring whose pass without an ear is followed by a clockwise remainder, and a ring of
# exactly compared points whose third and sixth vertices lie within the tolerance of each other,
# which a later pass would join in an edge that cannot be made: each fails where the definition
# finds no ear.
NO_EAR_AFTER_ASSIGNMENT = [
    ([(5.000885998618394, 1.7789988421292868), (2.504487561952274, 0.1534611745501968),
      (8.76790913591095, 2.692328116125669), (8.189201403417139, 4.321775857844161),
      (9.346428397823539, 1.0628134502709141)], [Point, MyPoint]),
    ([(0.587, 2.294), (0.405, 9.897), (-6.07, 4.728), (-6.943, -5.588), (-0.749, -0.682),
      (-6.06991, 4.72791)], [ExactPoint]),
]


@pytest.mark.parametrize("coordinates, points", NO_EAR_AFTER_ASSIGNMENT)
@pytest.mark.parametrize("cls", [Polygon, MyPolygon])
def test_a_clipping_the_exact_ears_do_not_finish_finds_no_ear(coordinates, points, cls):
    for point in points:
        assert outcome(lambda: definition_ears([point(*c) for c in coordinates])) == NO_EAR
        assert kit_outcomes(assigned(coordinates, cls, point)) == (NO_EAR, NO_EAR)
        # Built, the ring of exact points takes the same route.
        if point is ExactPoint:
            assert kit_outcomes(make(coordinates, cls, point)) == (NO_EAR, NO_EAR)


@pytest.mark.parametrize("cls, point", ROUTES)
@pytest.mark.parametrize("atol, coordinates", BLOCKED_BY_TOLERANCE)
def test_exact_ears_finish_rings_assigned_after_construction(monkeypatch, atol, coordinates, cls,
                                                             point):
    monkeypatch.setattr(g, "ISCLOSE_ATOL", atol)
    points = [point(*c) for c in coordinates]
    assert outcome(lambda: definition_ears(points)) == NO_EAR
    expected, kind = expected_after_assignment(points)
    assert kind == "finished by exact ears"
    assert kit_outcomes(assigned(coordinates, cls, point))[0] == expected


@st.composite
def assigned_rings(draw):
    """Small rings, star-shaped or of free vertices, on a grid or not, some with two vertices
    swapped so that they cross themselves, some with a vertex moved within the tolerance of
    another; on the module's Points or on exactly compared ones; under the default tolerance or
    one wide enough to block every vertex of some passes."""
    count = draw(st.integers(4, 9))
    if draw(st.booleans()):
        coordinate = st.integers(-6, 6).map(float)
    else:
        coordinate = st.floats(-10, 10, allow_nan=False).map(lambda v: round(v, 3))
    ring = draw(st.lists(st.tuples(coordinate, coordinate), min_size=count, max_size=count))
    if draw(st.booleans()):
        ring.sort(key=lambda c: math.atan2(c[1], c[0]))
    if draw(st.booleans()):
        i, j = draw(st.integers(0, count - 1)), draw(st.integers(0, count - 1))
        ring[i], ring[j] = ring[j], ring[i]
    if draw(st.booleans()):
        i, j = draw(st.integers(0, count - 1)), draw(st.integers(0, count - 1))
        d = draw(st.sampled_from([0.0, 3e-5, 9e-5]))
        ring[j] = (ring[i][0] + d, ring[i][1] - d)
    return ring, draw(st.sampled_from([Point, ExactPoint])), draw(st.sampled_from([None, 0.2]))


@settings(max_examples=examples(300))
@given(case=assigned_rings())
def test_rings_assigned_after_construction_fail_as_defined_unless_exact_ears_finish(case):
    coordinates, point, atol = case
    with pytest.MonkeyPatch.context() as patch:
        if atol is not None:
            patch.setattr(g, "ISCLOSE_ATOL", atol)
        expected, kind = expected_after_assignment([point(*c) for c in coordinates])
        event(kind)
        found, area = kit_outcomes(assigned(coordinates, Polygon, point))
        assert found == expected
        if isinstance(expected, tuple):
            assert area == expected
        if point is Point:
            assert kit_outcomes(assigned(coordinates, Polygon, MyPoint))[0] == expected


# Large rings: validation finds the pairs to compare without comparing all of them.


def plain_is_simple(coordinates):
    """The pairwise test of the edges, as the objects' route runs it, over the pairs whose boxes
    meet (no other pair meets), in the order of the scan over all pairs."""
    ends = np.array(coordinates, dtype=float)
    lo, hi = np.minimum(ends, np.roll(ends, -1, 0)), np.maximum(ends, np.roll(ends, -1, 0))
    meet = np.ones((len(ends), len(ends)), dtype=bool)
    for axis in (0, 1):
        meet &= (lo[:, None, axis] <= hi[None, :, axis]) & (lo[None, :, axis] <= hi[:, None, axis])
    points = [Point(*c) for c in coordinates]
    lines = [g.Line(p, q) for p, q in zip(points, points[1:] + points[:1])]
    for k, l in zip(*np.nonzero(np.triu(meet, 1))):
        a, b = lines[k], lines[l]
        if g.calculate_intersection_bounded_lines(a, b) is None:
            continue
        if a.end_point != b.start_point and b.end_point != a.start_point:
            return False
    return True


def plain_first_duplicate(coordinates):
    """The lowest index of a vertex close to another one, math.isclose on each coordinate."""
    xy = np.array(coordinates, dtype=float)
    close = np.ones((len(xy), len(xy)), dtype=bool)
    for axis in (0, 1):
        a, b = xy[:, None, axis], xy[None, :, axis]
        close &= np.abs(a - b) <= np.maximum(g.ISCLOSE_RTOL * np.maximum(np.abs(a), np.abs(b)),
                                             g.ISCLOSE_ATOL)
    np.fill_diagonal(close, False)
    found = np.nonzero(close.any(axis=1))[0]
    return int(found[0]) if len(found) else None


LARGE_RINGS = {
    # A sweep along x would compare each edge with many, a grid with a few.
    "tight spiral": spiral(3000, pitch=0.04, width=0.015, step=0.01),
    "circle": ring_of([1.0] * 3000, scale=100.0),
    "star": ring_of([1 + 0.3 * math.sin(14 * math.pi * k / 2000) for k in range(2000)]),
    "comb": comb(700),
    "fan": fan(600),
}


def planted(ring, kind, at):
    """The ring with a fault planted at vertex `at`, against the nearest vertex that is not its
    neighbour: pushed past it (its edges cross a few others), moved onto the middle of that
    vertex's edge (they touch it), swapped with a vertex across the ring (long edges cross many),
    or a copy of that vertex within the closeness tolerance."""
    ring = list(ring)
    count = len(ring)
    i = at % count
    xy = np.array(ring)
    distance = np.hypot(*(xy - xy[i]).T)
    distance[[(i + d) % count for d in (-2, -1, 0, 1, 2)]] = np.inf
    k = int(np.argmin(distance))
    (xi, yi), (xk, yk), (xn, yn) = ring[i], ring[k], ring[(k + 1) % count]
    if kind == "crossing":
        ring[i] = (xk + 0.3 * (xk - xi), yk + 0.3 * (yk - yi))
    elif kind == "touching":
        ring[i] = ((xk + xn) / 2, (yk + yn) / 2)
    elif kind == "swapped":
        j = (i + count // 2) % count
        ring[i], ring[j] = ring[j], ring[i]
    elif kind == "repeated":
        ring[i] = (xk + 0.5 * g.ISCLOSE_ATOL, yk)
    return ring


def assert_validation_as_plain(ring):
    """The first duplicate refused as the plain search finds it, else the simplicity test's
    answer as the pairwise tests give it."""
    points = [Point(*c) for c in ring]
    duplicate = plain_first_duplicate(ring)
    if duplicate is None:
        assert Polygon._is_simple(points) is plain_is_simple(ring)
        return
    message = f"Duplicate points are not supported ({points[duplicate]!r})"
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        Polygon(points)


@pytest.mark.parametrize("name", LARGE_RINGS)
@pytest.mark.parametrize("kind, at", [("as drawn", 0), ("crossing", 1234), ("touching", 500),
                                      ("swapped", 3), ("repeated", 1999)])
def test_validation_of_large_rings_equals_the_pairwise_tests(name, kind, at):
    ring = planted(LARGE_RINGS[name], kind, at)
    assert_validation_as_plain(ring)
    if kind == "as drawn":
        Polygon([Point(*c) for c in ring])


@given(at=st.integers(0, 2999), kind=st.sampled_from(["crossing", "touching", "swapped", "repeated"]),
       name=st.sampled_from(sorted(LARGE_RINGS)))
@settings(max_examples=examples(12))
def test_faults_planted_in_large_rings(at, kind, name):
    assert_validation_as_plain(planted(LARGE_RINGS[name], kind, at))


def notch(depth, count=80):
    """An ear whose long closing edge runs along y = 0 under an arched top, from which a notch
    comes down to `depth` above the edge's middle."""
    top = [(10 - 10 * k / (count - 1), 3 + 0.2 * math.sin(math.pi * k / (count - 1)))
           for k in range(count)]
    return ([(0.0, 0.0), (5.0, -1.0), (10.0, 0.0)] + top[:count // 2] + [(5.0, depth)]
            + top[count // 2:] + [(-0.5, -0.5)])


# Long ear edges, with vertices of the ring within the segment test's tolerance of them.
WIDE_TOLERANCE = {
    # Within the tolerance of the edge's direction (0.03 / 5 < 0.01), off its band of 0.01.
    "notch": (0.01, notch(0.03)),
    "finely divided circle": (0.01, ring_of([1.0] * 240)),
    "fan": (0.004, fan(60)),
    "star": (0.005, ring_of([1 + 0.3 * math.sin(7 * 2 * math.pi * k / 200) for k in range(200)])),
}


@pytest.mark.parametrize("name", WIDE_TOLERANCE)
def test_clipping_where_long_edges_pass_near_vertices(monkeypatch, name, shapes):
    atol, coordinates = WIDE_TOLERANCE[name]
    monkeypatch.setattr(g, "ISCLOSE_ATOL", atol)
    assert assert_same_as_plain(coordinates, shapes).startswith("clipped")


NAN, INF = float("nan"), float("inf")


@pytest.mark.parametrize("planted", [
    {70: (NAN, 0.5)}, {0: (0.5, NAN)}, {199: (INF, 1.0)}, {70: (-INF, 2.0), 140: (-INF, 2.0)},
    {10: (INF, INF), 11: (INF, -INF)}, {5: (NAN, NAN), 90: (INF, 0.0)},
    {30: (1.0, 0.0), 150: (INF, 3.0)},
], ids=["nan x", "nan y", "inf x", "equal infinities", "two infinite corners", "nan and inf",
        "duplicate and inf"])
def test_validation_of_rings_with_coordinates_that_are_not_finite(planted):
    """NaN and infinite coordinates take the pairwise tests where they are; the result and the
    error equal those of the objects' route."""
    ring = ring_of([1.0 + 0.2 * math.sin(5 * 2 * math.pi * k / 200) for k in range(200)])
    for i, c in planted.items():
        ring[i] = c
    if (1.0, 0.0) in planted.values():
        ring[0] = (1.0, 0.0)
    for test in (lambda point: Polygon([point(*c) for c in ring]).points and "made",
                 lambda point: Polygon._is_simple([point(*c) for c in ring])):
        expected = outcome(lambda: test(MyPoint))
        assert outcome(lambda: test(Point)) == expected
