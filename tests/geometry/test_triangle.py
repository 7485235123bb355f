"""Triangle: stored points and coordinates, area, centroid, centroidal second moments, text."""

import random

import pytest

import tarnel.geometry as g
from tarnel.geometry import Point, Triangle

from tests.interpreter import too_many


class MyPoint(Point):
    """Goes through vector_to and the coordinates' members (the fast path is for Point)."""


class MyTriangle(Triangle):
    """Goes through self.area() (the fast path is for the module's own Triangle)."""


def triangle(corners, point=Point):
    return Triangle(*(point(*c) for c in corners))


def with_profile(points):
    shape = triangle([(0, 0), (1, 0), (0, 1)])
    shape.profile = points
    return shape


MEASURES = [
    # corners, area, centroid, moment_of_inertia
    (((0, 0), (0, 4), (-3, 0)), 6.0, (-1.0, 4 / 3, 0.0), (16 / 3, 3.0)),
    (((0, 0), (4, 0), (1, 3)), 6.0, (5 / 3, 1.0, 0.0), (3.0, 13 / 3)),
    (((4, 0), (0, 0), (1, 3)), 6.0, (5 / 3, 1.0, 0.0), (3.0, 13 / 3)),
    (((0, 0), (4, 0), (6, 3)), 6.0, (10 / 3, 1.0, 0.0), (3.0, 28 / 3)),
    (((0, 0), (4, 4), (0, 4)), 8.0, (4 / 3, 8 / 3, 0.0), (64 / 9, 64 / 9)),
    # Clockwise: the same measures as counter-clockwise.
    (((0, 0), (0, 3), (4, 0)), 6.0, (4 / 3, 1.0, 0.0), (3.0, 16 / 3)),
    # Out of the x-y plane: the moments weigh the x and y offsets by the three-dimensional area.
    (((0, 0, 0), (4, 0, 0), (0, 3, 4)), 10.0, (4 / 3, 1.0, 4 / 3), (5.0, 80 / 9)),
    # The first edge is vertical: no edge direction, the moments still follow from the offsets.
    (((0, 0, 0), (0, 0, 1), (1, 0, 0)), 0.5, (1 / 3, 0.0, 1 / 3), (0.0, 1 / 36)),
    # Skewed: the product of inertia matters here.
    (((0, 0), (3, 1), (0, 2)), 3.0, (1.0, 1.0, 0.0), (0.5, 1.5)),
]


@pytest.mark.parametrize("point", [Point, MyPoint])
@pytest.mark.parametrize("corners, area, centroid, moments", MEASURES)
def test_measures(corners, area, centroid, moments, point):
    shape = triangle(corners, point)
    assert shape.area() == pytest.approx(area, rel=1e-12)
    assert shape.centroid == pytest.approx(centroid, rel=1e-12, abs=1e-15)
    assert shape.moment_of_inertia == pytest.approx(moments, rel=1e-12, abs=1e-15)
    assert MyTriangle(*shape.profile).moment_of_inertia == shape.moment_of_inertia


def test_right_triangle_exactly():
    shape = triangle([(0, 0), (4, 0), (0, 3)])
    assert shape.area() == 6.0
    assert shape.centroid == (4 / 3, 1.0, 0.0)
    assert shape.moment_of_inertia == (3.0, 16 / 3)
    assert repr(shape) == (
        "<Triangle (Point(0.000e+00, 0.000e+00, 0.000e+00), "
        "Point(4.000e+00, 0.000e+00, 0.000e+00), Point(0.000e+00, 3.000e+00, 0.000e+00))>"
    )
    assert all(type(value) is float for value in shape.centroid + shape.moment_of_inertia)


@pytest.mark.parametrize(
    "corners",
    [
        [(0, 0), (3, 1), (0, 2)],
        [(0, 0), (0, 2), (3, 1)],
        [(1, -2), (7, 3), (-4, 5)],
        [(0, 0), (5, 1), (2, 6)],
        [(10, 10), (12, 11.5), (9.5, 14)],
    ],
)
def test_moments_agree_with_the_polygon_formulas(corners, shapes):
    expected = shapes.polygon_moments(corners)
    assert triangle(corners).moment_of_inertia == pytest.approx(expected, rel=1e-12)


@pytest.mark.parametrize("point", [Point, MyPoint])
def test_measures_equal_float_arithmetic_bit_for_bit(point, shapes):
    rng = random.Random(7)
    for _ in range(200):
        corners = [tuple(rng.uniform(-1e3, 1e3) for _ in range(3)) for _ in range(3)]
        shape = triangle(corners, point)
        area = shapes.area(corners)
        assert shape.area() == area
        assert shape.centroid == shapes.centroid(corners)
        assert shape.moment_of_inertia == shapes.moments(corners, area)


def test_other_numbers_keep_their_own_arithmetic(shapes):
    shape = triangle([(0, 0), (4, 0), (0, 3)])
    shape.vertices = ((1, 2**53, 0), [2**53, 1, 0], (1, 1, 0))
    assert shape.centroid == ((2**53 + 2) / 3.0, (2**53 + 2) / 3.0, 0.0)
    assert shape.moment_of_inertia == shapes.moments(shape.vertices, 6.0)


def test_stored_points_and_coordinates():
    points = [Point(0, 0), Point(4, 0), Point(0, 3)]
    shape = Triangle(point3=points[2], point2=points[1], point1=points[0])
    assert list(vars(shape)) == ["profile", "vertices"]
    assert shape.profile == points and all(a is b for a, b in zip(shape.profile, points))
    assert shape.vertices == [[0.0, 0.0, 0.0], [4.0, 0.0, 0.0], [0.0, 3.0, 0.0]]
    # The measures read the stored data at each use: vertices as read at construction, the
    # points of profile as they are now.
    shape.profile[1] = Point(8, 0)
    assert shape.area() == 12.0
    assert "Point(8.000e+00, 0.000e+00, 0.000e+00)" in repr(shape)
    assert shape.centroid == (4 / 3, 1.0, 0.0)
    shape.vertices[1][0] = 7.0
    assert shape.centroid == (7 / 3, 1.0, 0.0)


def test_moments_take_the_area_through_self():
    class Doubled(Triangle):
        def area(self):
            return 2 * super().area()

    assert Doubled(Point(0, 0), Point(4, 0), Point(0, 3)).moment_of_inertia == (6.0, 32 / 3)


def test_points_lacking_a_coordinate():
    shape = object.__new__(Triangle)
    with pytest.raises(AttributeError, match="'object' object has no attribute 'x'"):
        shape.__init__(Point(0, 0), Point(1, 0), object())
    assert len(shape.profile) == 3 and "vertices" not in vars(shape)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: Triangle(Point(0, 0), Point(1, 0)), TypeError,
         "__init__() takes exactly 4 positional arguments (3 given)"),
        (lambda: triangle([(1e100, 0), (0, 1e100), (0, 0)]).area(), OverflowError,
         "(34, 'Numerical result out of range')"),
        (lambda: triangle([(1e100, 0), (0, 1e100), (0, 0)], MyPoint).area(), OverflowError,
         "(34, 'Numerical result out of range')"),
        (lambda: Triangle("ab", Point(1, 0), Point(0, 1)), AttributeError,
         "'str' object has no attribute 'x'"),
        (lambda: with_profile([Point(0, 0), "ab", Point(0, 1)]).area(), TypeError,
         "unsupported operand type(s) for -: 'str' and 'float'"),
    ],
)
def test_failures(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize(
    "profile, message",
    [
        ([Point(0, 0), Point(1, 0)], "not enough values to unpack (expected 3, got 2)"),
        ([Point(0, 0)] * 4, too_many([Point(0, 0)] * 4, 3)),
    ],
)
def test_representation_needs_three_points(profile, message):
    shape = Triangle(Point(0, 0), Point(1, 0), Point(0, 1))
    shape.profile = profile
    with pytest.raises(ValueError) as info:
        repr(shape)
    assert str(info.value) == message
    shape.profile = tuple(profile[:1] * 3)
    assert repr(shape).count("Point(0.000e+00, 0.000e+00, 0.000e+00)") == 3


def test_module_names_are_looked_up_when_the_measures_run(monkeypatch):
    class Counted(g.Vector):
        made = 0

        def __init__(self, *args):
            Counted.made += 1
            super().__init__(*args)

    monkeypatch.setattr(g, "Vector", Counted)
    assert triangle([(0, 0), (4, 0), (0, 3)]).area() == 6.0
    assert Counted.made == 3


def test_coordinates_are_read_through_the_class_properties(monkeypatch):
    """The vertices hold what each point's x, y and z give, also once the class's properties are
    replaced, and again once they are restored."""
    corners = [(0.0, 0.0, 1.0), (1.0, 0.0, 1.0), (0.0, 1.0, 1.0)]
    assert triangle(corners).vertices == [list(c) for c in corners]
    monkeypatch.setattr(Point, "x", property(lambda self: self._x + 10))
    monkeypatch.setattr(Point, "z", property(lambda self: -self._z))
    assert triangle(corners).vertices == [[x + 10, y, -z] for x, y, z in corners]
    sides = g.Polygon([Point(0, 0), Point(0, 1), Point(1, 1), Point(1, 0)]).extrude(
        g.Line((0, 0, 0), (0, 0, 2)))._children[1]
    # The profile's points hold x + 10, the far ones the profile's x + 10 and z + 2.
    assert {tuple(v) for t in sides._triangles for v in t.vertices} == {
        (x + dx, y, z) for x in (0.0, 1.0) for y in (0.0, 1.0) for dx, z in ((20, 0.0), (30, -2.0))}
    monkeypatch.undo()
    assert triangle(corners).vertices == [list(c) for c in corners]
