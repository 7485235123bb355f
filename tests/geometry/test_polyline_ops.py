"""Polyline: point on polyline, stretch between points, crossings, overlaps, split,
concatenation, combination and the lowest and highest profile."""

import itertools
import random
import struct

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.core import Color, ISCLOSE_ATOL
from tarnel.geometry import Point, Polyline


class MyPolyline(Polyline):
    """Its members go through the objects (the fast route is for the module's own Polyline)."""


class MyPoint(Point):
    """A point the fast route does not read."""


def python_current_next(lst):
    current, following = itertools.tee(lst)
    next(following, None)
    return zip(current, following)


@pytest.fixture(params=["own", "subclass", "patched"])
def make(request, monkeypatch):
    """Builds polylines for one route: the module's own objects, a subclass, or the module's own
    objects while a module name the members use is patched."""
    cls = MyPolyline if request.param == "subclass" else Polyline
    if request.param == "patched":
        monkeypatch.setattr(g, "_current_next", python_current_next)
    return lambda *points: cls([Point(*p) for p in points])


def xy(points):
    """(x, y) of points, or of the placed points of a polyline; z must be 0."""
    if isinstance(points, Polyline):
        points = points.points
    assert all(p.z == 0 for p in points)
    return [(p.x, p.y) for p in points]


def is_derived(polyline):
    return (type(polyline) is Polyline and polyline.color is Polyline([]).color
            and (polyline._transformation == np.identity(4)).all())


# --- Point on polyline, crossings with a vertical line and with a polyline --------------------

CORNER = [(0, 0), (2, 0), (2, 2)]


@pytest.mark.parametrize("polyline, point, expected", [
    (CORNER, (1, 0), True),
    (CORNER, (2, 1), True),
    (CORNER, (0, 0), True),
    (CORNER, (2, 2), True),
    (CORNER, (1, 1), False),
    (CORNER, (1, 0, 1), False),
    ([], (0, 0), False),
    ([(0, 0)], (0, 0), False),
    ([(1, 1), (1, 1)], (1, 1), False),
])
def test_point_is_on_polyline(make, polyline, point, expected):
    assert make(*polyline).point_is_on_polyline(Point(*point)) is expected
    assert make(*polyline).point_is_on_polyline(point=MyPoint(*point)) is expected
    assert make(*polyline).point_is_on_polyline(tuple(float(v) for v in point)) is expected


PEAK = [(0, 0), (2, 2), (4, 0)]


@pytest.mark.parametrize("polyline, x, expected", [
    (PEAK, 1.0, [(1, 1)]),
    (PEAK, 2.0, [(2, 2)]),
    (PEAK, 5.0, []),
    (PEAK, 1, [(1, 1)]),
    ([(0, 0), (1, 0), (1, 3), (2, 3)], 1, [(1, 0), (1, 3)]),
    ([(1, 0), (1, 1), (1, 2)], 1, [(1, 0), (1, 1), (1, 2)]),
    ([(0, 0), (0, 0), (2, 0)], 0, [(0, 0)]),
    ([(2, 0), (0, 0)], 0.5, [(0.5, 0)]),
    ([], 0, []),
    ([(1, 1)], 1, []),
])
def test_intersections_with_x_location(make, polyline, x, expected):
    found = make(*polyline).intersections_with_x_location(x)
    assert xy(found) == expected and all(type(p) is Point for p in found)


def test_crossings_lie_in_the_plane_and_vertical_stretches_keep_z(make):
    assert [tuple(p) for p in make((0, 0, 5), (2, 0, 5)).intersections_with_x_location(1)] == [
        (1.0, 0.0, 0.0)]
    assert [tuple(p) for p in make((1, 0, 5), (1, 1, 5)).intersections_with_x_location(1)] == [
        (1.0, 0.0, 5.0), (1.0, 1.0, 5.0)]


def test_intersections_with_x_location_refuses_what_is_no_float(make):
    with pytest.raises(TypeError, match="^must be real number, not str$"):
        make(*PEAK).intersections_with_x_location("1")


ZIGZAG = [(1, -1), (1, 1), (3, -1), (3, 1)]


@pytest.mark.parametrize("polyline, other, expected", [
    ([(0, 0), (4, 0)], ZIGZAG, [(1, 0), (2, 0), (3, 0)]),
    ([(4, 0), (0, 0)], ZIGZAG, [(3, 0), (2, 0), (1, 0)]),
    ([(0, 0), (2, 0), (4, 0)], [(2, -1), (2, 1)], [(2, 0)]),
    ([(0, 0), (4, 0)], [(-1, 1), (1, 0), (3, 0), (5, 1)], [(1, 0), (3, 0)]),
    ([(0, 0), (4, 0)], [(1, 0), (3, 0)], []),
    (CORNER, CORNER, [(2, 0)]),
    ([(0, 0), (4, 0)], [(2, 1), (2, 3)], []),
    ([], ZIGZAG, []),
    (ZIGZAG, [], []),
    ([(0, 0)], ZIGZAG, []),
])
def test_intersections_with_polyline(make, polyline, other, expected):
    found = make(*polyline).intersections_with_polyline(other_polyline=make(*other))
    assert xy(found) == expected


# --- Overlaps ----------------------------------------------------------------------------------

@pytest.mark.parametrize("polyline, other, expected", [
    ([(0, 0), (4, 0)], [(1, 0), (3, 0)], [[(1, 0), (3, 0)]]),
    ([(0, 0), (4, 0)], [(3, 0), (1, 0)], [[(1, 0), (3, 0)]]),
    ([(0, 0), (2, 0), (4, 0)], [(1, 0), (3, 0)], [[(1, 0), (2, 0), (3, 0)]]),
    ([(0, 0), (4, 0)], [(1, 0), (2, 0), (3, 0)], [[(1, 0), (2, 0), (3, 0)]]),
    ([(0, 0), (2, 0), (4, 0)], [(0.5, 0), (1, 0), (1, 1), (3, 1), (3, 0), (3.5, 0)],
     [[(0.5, 0), (1, 0)], [(3, 0), (3.5, 0)]]),
    # Two stretches on one segment of self are two overlaps.
    ([(0, 0), (4, 0)], [(1, 0), (2, 0), (2, 1), (3, 1), (3, 0), (3.5, 0)],
     [[(1, 0), (2, 0)], [(3, 0), (3.5, 0)]]),
    ([(0, 0), (4, 0)], [(3, 0), (3.5, 0), (3.5, 1), (1, 1), (1, 0), (2, 0)],
     [[(1, 0), (2, 0)], [(3, 0), (3.5, 0)]]),
    ([(0, 0), (1, 0)], [(1, 0), (2, 0)], []),
    ([(0, 0), (2, 0)], [(1, -1), (1, 1)], []),
    ([(0, 0), (0, 0), (4, 0)], [(1, 0), (3, 0)], [[(1, 0), (3, 0)]]),
    ([(0, 0), (4, 0)], [(1, 0), (1, 0), (3, 0)], [[(1, 0), (3, 0)]]),
    ([(0, 0), (0, 4)], [(0, 3), (0, 1)], [[(0, 1), (0, 3)]]),
    # Vertical segments overlap when their x values are close.
    ([(0, 0), (0, 4)], [(ISCLOSE_ATOL / 2, 1), (ISCLOSE_ATOL / 2, 3)], [[(0, 1), (0, 3)]]),
    ([(0, 0), (4, 4)], [(1, 1), (2, 2)], [[(1, 1), (2, 2)]]),
    ([], [(1, 0), (3, 0)], []),
    ([(1, 0), (3, 0)], [], []),
    ([(1, 0), (3, 0)], [(2, 0)], []),
])
def test_find_overlaps(make, polyline, other, expected):
    found = make(*polyline).find_overlaps(other=make(*other))
    assert [xy(o) for o in found] == expected
    assert all(is_derived(o) for o in found)


# --- Split, concatenation, the stretch between two points --------------------------------------

LINE = [(0, 0), (2, 0), (4, 0)]
LOOP = [(0, 0), (4, 0), (4, 2), (2, 2), (2, -2)]


@pytest.mark.parametrize("polyline, point, before, after, given_before, given_after", [
    (LINE, (1, 0), [(0, 0), (1, 0)], [(1, 0), (2, 0), (4, 0)], [1], [0]),
    (LINE, (2, 0), [(0, 0), (2, 0)], [(2, 0), (4, 0)], [], [0]),
    (LINE, (0, 0), [(0, 0)], LINE, [], [0]),
    (LINE, (4, 0), LINE, [], [], []),
    ([(0, 0), (2, 0), (2, 0), (4, 0)], (2, 0), [(0, 0), (2, 0)], [(2, 0), (4, 0)], [], [0]),
    (LOOP, (2, 0), [(0, 0), (2, 0), (2, 0)],
     [(2, 0), (4, 0), (4, 2), (2, 2), (2, 0), (2, -2)], [1, 2], [0, 4]),
])
def test_split(make, polyline, point, before, after, given_before, given_after):
    given = Point(*point)
    parts = make(*polyline).split(point=given)
    assert type(parts) is tuple and len(parts) == 2 and all(is_derived(p) for p in parts)
    assert [xy(p) for p in parts] == [before, after]
    # The given point object starts or ends a part where it lies inside a segment.
    for part, indices in zip(parts, (given_before, given_after)):
        assert [i for i, p in enumerate(part._orig_points) if p is given] == indices


@pytest.mark.parametrize("polyline, point", [
    (LINE, (1, 1)),
    ([], (0, 0)),
    ([(1, 1), (1, 1)], (1, 1)),
])
def test_split_off_the_polyline(make, polyline, point):
    source = make(*polyline)
    expected = (f"Trying to split a polyline on point {Point(*point)!r} that is not on the "
                f"polyline {source.points!r}")
    with pytest.raises(ValueError) as raised:
        source.split(Point(*point))
    assert str(raised.value) == expected


def test_split_of_a_translated_polyline(make):
    polyline = make(*LINE).translate((1, 1, 0))
    polyline.color = Color(10, 20, 30)
    parts = polyline.split(Point(2, 1))
    assert [xy(p) for p in parts] == [[(1, 1), (2, 1)], [(2, 1), (3, 1), (5, 1)]]
    assert all(is_derived(p) for p in parts)


@pytest.mark.parametrize("first, second, expected", [
    ([(0, 0), (1, 0)], [(1, 0), (2, 0)], [(0, 0), (1, 0), (2, 0)]),
    ([], [(1, 0), (2, 0)], [(1, 0), (2, 0)]),
    ([(0, 0), (1, 0)], [], [(0, 0), (1, 0)]),
    ([], [], []),
    ([(0, 0)], [(0, 0)], [(0, 0)]),
    ([(0, 0), (1, 0)], [(2, 0), (3, 0)], ValueError(
        "Polylines can only be concatenated if the endpoint of the first line coincides with the "
        "start point of the second")),
])
def test_concatenate(make, first, second, expected):
    if isinstance(expected, Exception):
        with pytest.raises(ValueError) as raised:
            Polyline._concatenate(make(*first), make(*second))
        assert str(raised.value) == str(expected)
        return
    result = Polyline._concatenate(polyline_1=make(*first), polyline_2=make(*second))
    assert is_derived(result) and xy(result) == expected


def test_concatenate_keeps_the_end_point_of_the_first():
    first = Polyline([Point(0, 0), Point(1, 0)])
    second = Polyline([Point(1 + ISCLOSE_ATOL / 2, 0), Point(2, 0)])
    assert xy(Polyline._concatenate(first, second)) == [(0, 0), (1, 0), (2, 0)]


@pytest.mark.parametrize("start, end, inclusive, expected", [
    ((1, 0), (3, 0), True, [(1, 0), (2, 0), (3, 0)]),
    ((1, 0), (3, 0), False, [(2, 0)]),
    ((3, 0), (1, 0), True, []),
    ((3, 0), (1, 0), False, []),
    ((0, 0), (4, 0), True, LINE),
    ((0, 0), (4, 0), False, [(2, 0)]),
    ((2, 0), (2, 0), True, [(2, 0)]),
    ((2, 0), (2, 0), False, []),
    ((4, 0), (4, 0), True, []),
    ((0, 0), (1, 0), 1, [(0, 0), (1, 0)]),
    ((0, 0), (1, 0), [], []),
])
def test_get_polyline_between(make, start, end, inclusive, expected):
    result = make(*LINE).get_polyline_between(Point(*start), Point(*end), inclusive)
    assert is_derived(result) and xy(result) == expected


def test_get_polyline_between_keeps_the_given_end_point(make):
    end = Point(3, 0)
    result = make(*LINE).get_polyline_between(start_point=Point(1, 0), end_point=end,
                                              inclusive=True)
    assert result._orig_points[-1] is end
    assert xy(make(*LINE).get_polyline_between(Point(1, 0), end)) == [(2, 0)]


@pytest.mark.parametrize("start, end, message", [
    ((1, 1), (3, 0), "start_point not on given polyline"),
    ((1, 0), (5, 0), "end_point not on given polyline"),
    ((5, 0), (5, 0), "start_point not on given polyline"),
])
def test_get_polyline_between_refuses_points_off_the_polyline(make, start, end, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        make(*LINE).get_polyline_between(Point(*start), Point(*end))


# --- Combination -------------------------------------------------------------------------------

NOT_AT_END = ("The overlapping region of two combined polylines must lie at either end of those "
              "polylines")


@pytest.mark.parametrize("polyline, other, expected", [
    ([(0, 0), (1, 0)], [(1, 0), (2, 0)], [(0, 0), (1, 0), (2, 0)]),
    ([(0, 0), (1, 0)], [(2, 0), (1, 0)], [(0, 0), (1, 0), (2, 0)]),
    ([(1, 0), (2, 0)], [(0, 0), (1, 0)], [(0, 0), (1, 0), (2, 0)]),
    ([(1, 0), (2, 0)], [(1, 0), (0, 0)], [(0, 0), (1, 0), (2, 0)]),
    ([(0, 0), (1, 0)], [(5, 5), (6, 6)],
     "Only polylines with exactly one overlapping region can be combined, 0 were found."),
    ([], [(1, 0), (2, 0)], [(1, 0), (2, 0)]),
    ([(1, 0), (2, 0)], [], [(1, 0), (2, 0)]),
    ([], [], []),
    ([(0, 0), (2, 0), (3, 0)], [(2, 0), (3, 0), (5, 0)], [(0, 0), (2, 0), (3, 0), (5, 0)]),
    ([(0, 0), (2, 0), (3, 0)], [(5, 0), (3, 0), (2, 0)], [(0, 0), (2, 0), (3, 0), (5, 0)]),
    ([(2, 0), (3, 0), (5, 0)], [(0, 0), (2, 0), (3, 0)], [(0, 0), (2, 0), (3, 0), (5, 0)]),
    ([(2, 0), (3, 0), (5, 0)], [(3, 0), (2, 0), (0, 0)], [(0, 0), (2, 0), (3, 0), (5, 0)]),
    ([(0, 0), (2, 0), (3, 0)], [(2, 1), (2, 0), (3, 0), (4, 0)], NOT_AT_END),
    ([(2, 0), (3, 0), (5, 0)], [(1, 1), (2, 0), (3, 0), (3, 1)], NOT_AT_END),
    ([(0, 0), (4, 0)], [(1, 0), (2, 0)], [(0, 0), (1, 0), (2, 0), (4, 0)]),
    ([(0, 0), (4, 0)], [(2, 0), (1, 0)], [(0, 0), (1, 0), (2, 0), (4, 0)]),
    ([(1, 0), (2, 0)], [(0, 0), (4, 0)], [(0, 0), (1, 0), (2, 0), (4, 0)]),
    ([(1, 0), (2, 0)], [(4, 0), (0, 0)], [(0, 0), (1, 0), (2, 0), (4, 0)]),
    ([(0, 0), (2, 0)], [(0, 0), (1, 0), (2, 0)], [(0, 0), (1, 0), (2, 0)]),
    ([(0, 1), (1, 0), (2, 0), (3, 1)], [(0, -1), (1, 0), (2, 0), (3, -1)], NOT_AT_END),
    # Two stretches on one segment of self are two overlaps whose ends do not meet.
    ([(0, 0), (4, 0)], [(1, 0), (2, 0), (2, 1), (3, 1), (3, 0), (3.5, 0)],
     "Only polylines with exactly one overlapping region can be combined, 2 were found."),
    ([(0, 0), (2, 0), (2, 1), (3, 1)], [(3, 1), (2, 1), (2, 0), (1, 0)],
     [(0, 0), (1, 0), (2, 0), (2, 1), (3, 1)]),
    # Two overlaps, and the end of self is the start of other: they are joined at the ends.
    ([(0, 0), (4, 0)], [(4, 0), (3, 0), (3, 1), (1, 1), (1, 0), (0, 0)],
     [(0, 0), (4, 0), (3, 0), (3, 1), (1, 1), (1, 0), (0, 0)]),
])
def test_combine_with(make, polyline, other, expected):
    if isinstance(expected, str):
        with pytest.raises(ValueError) as raised:
            make(*polyline).combine_with(make(*other))
        assert str(raised.value) == expected
        return
    result = make(*polyline).combine_with(other=make(*other))
    assert is_derived(result) and xy(result) == expected


def test_combine_with_follows_the_placement(make):
    first = make((0, 0), (1, 0)).translate((1, 0, 0))
    second = make((0, 0), (1, 0)).translate((2, 0, 0))
    assert xy(first.combine_with(second)) == [(1, 0), (2, 0), (3, 0)]


# --- Lowest and highest profile ----------------------------------------------------------------

FLAT, WAVE = [(0, 0), (10, 0)], [(0, 1), (5, -1), (10, 1)]


@pytest.mark.parametrize("profile_1, profile_2, lowest, expected", [
    (FLAT, WAVE, True, [(0, 0), (2.5, 0), (5, -1), (7.5, 0), (10, 0)]),
    (FLAT, WAVE, False, [(0, 1), (2.5, 0), (7.5, 0), (10, 1)]),
    (FLAT, WAVE, 0, [(0, 1), (2.5, 0), (7.5, 0), (10, 1)]),
    (WAVE, FLAT, True, [(0, 0), (2.5, 0), (5, -1), (7.5, 0), (10, 0)]),
    (FLAT, [(5, 1), (15, 1)], True, [(5, 0), (10, 0)]),
    (FLAT, [(5, 1), (15, 1)], False, [(5, 1), (10, 1)]),
    ([(0, 5), (0, 0), (10, 0)], [(0, 3), (10, 3)], True, [(0, 0), (10, 0)]),
    ([(0, 5), (0, 0), (10, 0)], [(0, 3), (10, 3)], False, [(0, 3), (10, 3)]),
    ([], WAVE, True, []),
    (FLAT, [], False, []),
    (FLAT, FLAT, True, FLAT),
    ([(0, 0), (1, 0)], [(1, 5), (2, 5)], True, []),
])
def test_lowest_or_highest_profile(make, profile_1, profile_2, lowest, expected):
    result = Polyline.get_lowest_or_highest_profile_x(make(*profile_1), make(*profile_2), lowest)
    assert is_derived(result) and xy(result) == expected


@pytest.mark.parametrize("profile_1, profile_2, error, message", [
    ([(0, 0), (2, 0), (1, 1)], FLAT, ValueError,
     "profile_1 is not monotonic ascending in x direction"),
    ([(0, 0), (2, 0), (1, 1)], [(1, 0), (0, 0)], ValueError,
     "profile_1 is not monotonic ascending in x direction"),
    (FLAT, [(1, 0), (0, 0)], ValueError, "profile_2 is not monotonic ascending in x direction"),
    ([], [(1, 0), (0, 0)], ValueError, "profile_2 is not monotonic ascending in x direction"),
    ([(0, 0), (1, 0)], [(2, 0), (3, 0)], IndexError, "list index out of range"),
])
def test_lowest_or_highest_profile_failures(make, profile_1, profile_2, error, message):
    with pytest.raises(error, match=f"^{message}$"):
        Polyline.get_lowest_or_highest_profile_x(profile_1=make(*profile_1),
                                                 profile_2=make(*profile_2), lowest=True)


def test_an_envelope_without_pieces_is_of_the_class_called():
    result = MyPolyline.get_lowest_or_highest_profile_x(
        Polyline([Point(0, 0), Point(1, 0)]), Polyline([Point(1, 5), Point(2, 5)]), True)
    assert type(result) is MyPolyline and result.points == []
    assert type(MyPolyline.get_lowest_or_highest_profile_x(Polyline([]), Polyline([]), 1)) is (
        Polyline)


DIP, BASE = [(0, 0), (1, -1), (2, 0)], [(0, 0), (2, 0)]
NEAR = [(0, 0), (1, ISCLOSE_ATOL / 2), (2, 0)]


@pytest.mark.parametrize("p1, p2, lowest, first", [
    (BASE, BASE, True, True),
    (BASE, BASE, False, True),
    (DIP, BASE, True, True),
    (DIP, BASE, False, False),
    (BASE, DIP, True, False),
    (BASE, DIP, False, True),
    (NEAR, BASE, True, True),
    (BASE, NEAR, False, True),
    (DIP, BASE, 1, True),
    (DIP, BASE, [], False),
])
def test_find_lowest_or_highest_profile(make, p1, p2, lowest, first):
    one, two = make(*p1), make(*p2)
    assert Polyline._find_lowest_or_highest_profile(one, two, lowest) is (one if first else two)


def test_find_lowest_or_highest_profile_needs_a_crossing(make):
    with pytest.raises(IndexError, match="^list index out of range$"):
        Polyline._find_lowest_or_highest_profile(make((0, 0), (3, 0)), make((1, 1), (2, 1)), True)


# --- Calls ------------------------------------------------------------------------------------

EMPTY = Polyline([])


@pytest.mark.parametrize("call, message", [
    (lambda: EMPTY.split(), "split() takes exactly 2 positional arguments (1 given)"),
    (lambda: Polyline._concatenate(EMPTY),
     "_concatenate() takes exactly 2 positional arguments (1 given)"),
    (lambda: EMPTY.combine_with(EMPTY, EMPTY),
     "combine_with() takes exactly 2 positional arguments (3 given)"),
    (lambda: EMPTY.get_polyline_between(Point(0, 0)),
     "get_polyline_between() takes at least 3 positional arguments (2 given)"),
    (lambda: EMPTY.get_polyline_between(Point(0, 0), Point(0, 0), True, 1),
     "get_polyline_between() takes at most 4 positional arguments (5 given)"),
    (lambda: EMPTY.intersections_with_x_location(),
     "intersections_with_x_location() takes exactly 2 positional arguments (1 given)"),
    (lambda: Polyline._find_lowest_or_highest_profile(EMPTY, EMPTY),
     "_find_lowest_or_highest_profile() takes exactly 3 positional arguments (2 given)"),
    (lambda: EMPTY.point_is_on_polyline(point=Point(0, 0), inclusive=True),
     "point_is_on_polyline() got an unexpected keyword argument 'inclusive'"),
])
def test_wrong_calls(call, message):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message


# --- Tolerances and failures of the arithmetic --------------------------------------------------

def test_the_tolerances_are_read_when_a_member_runs(make, monkeypatch):
    polyline, point = make((0, 0), (2, 0)), Point(1, 0.3)
    assert not polyline.point_is_on_polyline(point)
    monkeypatch.setattr(g, "ISCLOSE_ATOL", 0.5)
    assert polyline.point_is_on_polyline(point)
    assert xy(polyline.split(point)[1]) == [(1, 0.3), (2, 0)]


HUGE = 1e200


@pytest.mark.parametrize("use", [
    lambda p: p.point_is_on_polyline(Point(HUGE / 10, 1)),
    lambda p: p.split(Point(HUGE / 10, 1)),
    lambda p: p.intersections_with_polyline(Polyline([Point(HUGE / 10, -1), Point(HUGE / 10, 1)])),
    lambda p: p.find_overlaps(Polyline([Point(HUGE / 10, 0), Point(HUGE / 5, 0)])),
])
def test_overflowing_squares_fail_as_the_float_power(make, use):
    with pytest.raises(OverflowError, match=r"^\(34, 'Numerical result out of range'\)$"):
        use(make((0, 0), (HUGE, 0)))


# --- The fast route against the object route on random input -----------------------------------

def exact(value):
    """A comparable form that tells every float apart bit for bit (also -0.0 from 0.0)."""
    if isinstance(value, BaseException):
        return type(value).__name__, str(value)
    if isinstance(value, Polyline):
        return "polyline", type(value).__name__, exact(value._orig_points)
    if isinstance(value, Point):
        return tuple(struct.pack("<d", v) for v in value)
    if isinstance(value, (list, tuple)):
        return [exact(v) for v in value]
    return value


def outcome(run):
    try:
        return exact(run())
    except (ValueError, IndexError) as error:
        return exact(error)


def random_profile(rng, count):
    """x ascending with repeats (vertical stretches); coarse values, so that segments overlap,
    cross at vertices and coincide; a signed zero and a few z values."""
    xs = sorted(rng.choice([0, 0.5, 1, 2, 2.5, 3, 4, 5, 6, 7.5, 8]) for _ in range(count))
    return [(x, rng.choice([-1, -0.5, -0.0, 0, 0.25, 1, 2]), rng.choice([0, 0, 0, -0.0, 0.5]))
            for x in xs]


def operations(rng):
    a = random_profile(rng, rng.randint(0, 9))
    # The second profile shares a stretch of the first, so that overlaps and joins occur.
    start = rng.randint(0, len(a))
    b = sorted(a[start:start + rng.randint(0, 4)] + random_profile(rng, rng.randint(1, 6)))
    shift = rng.choice([(0, 0, 0), (0.5, -0.25, 0)])
    turn = rng.choice([0, 0, 0.1])
    pick, halfway = rng.randrange(len(a) + len(b)), rng.randrange(len(b))
    x = rng.choice([0, 1.25, 2, 3, 5, 8.5])

    def run(cls, point_cls):
        def poly(pts):
            polyline = cls([point_cls(*p) for p in pts]).translate(shift)
            return polyline.rotate(turn, (0, 0, 1)) if turn else polyline
        p, q = poly(a), poly(b)
        # A placed vertex, and a point halfway along a segment (or a vertex).
        on = tuple((p.points + q.points)[pick])
        ends = q.points[halfway:halfway + 2]
        mid = tuple((u + v) / 2 for u, v in zip(ends[0], ends[-1]))
        return {
            "overlaps": lambda: p.find_overlaps(q),
            "overlaps back": lambda: q.find_overlaps(p),
            "crossings": lambda: p.intersections_with_polyline(q),
            "crossings back": lambda: q.intersections_with_polyline(p),
            "at x": lambda: q.intersections_with_x_location(x),
            "on": lambda: q.point_is_on_polyline(point_cls(*on)),
            "on mid": lambda: p.point_is_on_polyline(point_cls(*mid)),
            "split": lambda: p.split(point_cls(*on)),
            "split mid": lambda: q.split(point_cls(*mid)),
            "between": lambda: p.get_polyline_between(point_cls(*on), point_cls(*mid), True),
            "between inner": lambda: q.get_polyline_between(point_cls(*mid), point_cls(*on)),
            "combine": lambda: p.combine_with(q),
            "concatenate": lambda: Polyline._concatenate(p, q),
            "lowest": lambda: Polyline.get_lowest_or_highest_profile_x(p, q, True),
            "highest": lambda: Polyline.get_lowest_or_highest_profile_x(q, p, False),
            "decide": lambda: Polyline._find_lowest_or_highest_profile(p, q, True) is p,
        }
    return run


@pytest.mark.parametrize("seed", range(60))
def test_the_routes_agree_bit_for_bit(seed, monkeypatch):
    run = operations(random.Random(seed))
    fast = {name: outcome(op) for name, op in run(Polyline, Point).items()}
    assert {name: outcome(op) for name, op in run(MyPolyline, Point).items()} == fast
    assert {name: outcome(op) for name, op in run(Polyline, MyPoint).items()} == fast
    monkeypatch.setattr(g, "_current_next", python_current_next)
    assert {name: outcome(op) for name, op in run(Polyline, Point).items()} == fast
