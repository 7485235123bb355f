"""The lower and upper profile envelopes against their steps written out in plain Python over the
Polyline operations they are made of: the ends located with intersections_with_x_location, the
profiles cut with get_polyline_between, the crossings of intersections_with_polyline, one piece
per section chosen vertex by vertex and joined with combine_with. Drawn profiles share vertices
and stretches, touch, cross within and beyond the tolerance and hold vertical stretches. Also
the growth of both operations with the number of vertices, which must stay near linear."""

import contextlib
import itertools
import math

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel.geometry as g
from tarnel.geometry import Point, Polyline

from tests.scale import SANITIZED, examples


class MyPolyline(Polyline):
    """Its members go through the objects (the fast route is for the module's own Polyline)."""


def reference_find(p1, p2, lowest):
    """_find_lowest_or_highest_profile: the first vertex, of p1 and then of p2, whose height
    differs from that of the other profile at its x decides."""
    for one, other in ((p1, p2), (p2, p1)):
        for point in one.points:
            other_y = other.intersections_with_x_location(point.x)[0].y
            if math.isclose(point.y, other_y, abs_tol=g.ISCLOSE_ATOL):
                continue
            if lowest:
                if point.y < other_y:
                    return one
                if point.y > other_y:
                    return other
            else:
                if point.y > other_y:
                    return one
                if point.y < other_y:
                    return other
    return p1


def reference_envelope(cls, profile_1, profile_2, lowest):
    """get_lowest_or_highest_profile_x, step by step."""
    if not profile_1.is_monotonic_ascending_x(strict=False):
        raise ValueError("profile_1 is not monotonic ascending in x direction")
    if not profile_2.is_monotonic_ascending_x(strict=False):
        raise ValueError("profile_2 is not monotonic ascending in x direction")
    if not profile_1.points or not profile_2.points:
        return Polyline([])
    x_min = profile_2.x_min if profile_2.x_min > profile_1.x_min else profile_1.x_min
    x_max = profile_2.x_max if profile_2.x_max < profile_1.x_max else profile_1.x_max
    p1_start = profile_1.intersections_with_x_location(x_min)[-1]
    p1_end = profile_1.intersections_with_x_location(x_max)[0]
    p2_start = profile_2.intersections_with_x_location(x_min)[-1]
    p2_end = profile_2.intersections_with_x_location(x_max)[0]
    profile_1 = profile_1.get_polyline_between(p1_start, p1_end, True)
    profile_2 = profile_2.get_polyline_between(p2_start, p2_end, True)
    intersections = profile_1.intersections_with_polyline(profile_2)
    p1_section_ends = [p1_start, *intersections, p1_end]
    p2_section_ends = [p2_start, *intersections, p2_end]
    result = cls([])
    for k in range(len(intersections) + 1):
        p1_part = p2_part = None
        if not p1_section_ends[k] == p1_section_ends[k + 1]:
            p1_part = profile_1.get_polyline_between(p1_section_ends[k], p1_section_ends[k + 1],
                                                     True)
        if not p2_section_ends[k] == p2_section_ends[k + 1]:
            p2_part = profile_2.get_polyline_between(p2_section_ends[k], p2_section_ends[k + 1],
                                                     True)
        if p1_part is not None and p2_part is not None:
            result = result.combine_with(reference_find(p1_part, p2_part, lowest))
    return result


def outcome(run):
    """What a call gives: the class and exact coordinates of a polyline, or the error."""
    try:
        result = run()
    except Exception as error:  # noqa: BLE001 - the error is the outcome compared
        return type(error), str(error)
    return type(result), [tuple(float.hex(c) for c in (p.x, p.y, p.z)) for p in result.points]


@contextlib.contextmanager
def atol(value):
    saved = g.ISCLOSE_ATOL
    g.ISCLOSE_ATOL = value
    try:
        yield
    finally:
        g.ISCLOSE_ATOL = saved


# Steps between x values (0 makes a vertical stretch or a repeated point), heights, and what the
# second profile does at each vertex of the first: the same point, a nudge below, near or above
# the tolerance, a nudge aside within it, another height, no vertex, or an extra vertex halfway
# to the next.
STEPS = [0.0, 0.5, 1.0, 1.0, 2.0, 1e-5]
HEIGHTS = [-1.0, 0.0, 0.5, 1.0, 2.0, 400.0]
NUDGES = [5e-5, -5e-5, 2e-4, -3e-4, 1e-9, 0.25]
SECOND = ["same", "same", "same", "nudge", "shift", "other", "other", "skip", "extra"]


@st.composite
def profile_pairs(draw, max_size=24):
    n = draw(st.one_of(st.integers(0, 2), st.integers(3, max_size), st.integers(3, max_size)))
    start = draw(st.sampled_from([0.0, -3.0, 0.5]))
    steps = draw(st.lists(st.sampled_from(STEPS), min_size=n, max_size=n))
    xs = list(itertools.accumulate(steps, initial=start))[1:]
    ys = draw(st.lists(st.sampled_from(HEIGHTS), min_size=n, max_size=n))
    zs = draw(st.sampled_from([[0.0] * n] * 4 + [[1.0 if i % 3 == 0 else 0.0 for i in range(n)]]))
    first = [(x, y, z) for x, y, z in zip(xs, ys, zs)]
    second = []
    for i, (x, y, z) in enumerate(first):
        what = draw(st.sampled_from(SECOND))
        if what == "same":
            second.append((x, y, z))
        elif what == "nudge":
            second.append((x, y + draw(st.sampled_from(NUDGES)), z))
        elif what == "shift" and i + 1 < n and xs[i + 1] - x > 1e-3:
            second.append((x + draw(st.sampled_from(NUDGES[:2])), y, z))
        elif what == "other":
            second.append((x, draw(st.sampled_from(HEIGHTS)), 0.0))
        elif what in ("extra", "shift"):
            second.append((x, y, z))
            if i + 1 < n:
                second.append(((x + xs[i + 1]) / 2, draw(st.sampled_from(HEIGHTS)), 0.0))
    # Either profile may start later or end earlier than the other.
    cut = draw(st.tuples(st.integers(0, 3), st.integers(0, 3)))
    second = second[cut[0]:len(second) - cut[1]]
    if draw(st.booleans()):
        first, second = second, first
    return first, second


def polyline(cls, points):
    return cls([Point(*p) for p in points])


@settings(max_examples=examples(300), deadline=None)
@given(pair=profile_pairs(), lowest=st.booleans(),
       tolerance=st.sampled_from([1e-4, 1e-4, 1e-3, 0.3]),
       cls=st.sampled_from([Polyline, Polyline, MyPolyline]))
def test_the_envelope_is_that_of_its_steps(pair, lowest, tolerance, cls):
    one, two = polyline(Polyline, pair[0]), polyline(Polyline, pair[1])
    with atol(tolerance):
        kit = outcome(lambda: cls.get_lowest_or_highest_profile_x(one, two, lowest))
        reference = outcome(lambda: reference_envelope(cls, one, two, lowest))
    assert kit == reference


@settings(max_examples=examples(200), deadline=None)
@given(pair=profile_pairs(max_size=60), lowest=st.booleans(),
       tolerance=st.sampled_from([1e-4, 1e-3, 0.3]))
def test_the_profile_found_is_that_of_its_steps(pair, lowest, tolerance):
    # Both profiles end at the same points, as the envelope's pieces do, unless one is empty.
    first, second = pair
    if first and second:
        second = [first[0], *second, first[-1]]
    one, two = polyline(Polyline, first), polyline(Polyline, second)

    def which(run):
        try:
            found = run()
        except Exception as error:  # noqa: BLE001 - the error is the outcome compared
            return type(error), str(error)
        return "first" if found is one else "second" if found is two else found

    with atol(tolerance):
        kit = which(lambda: Polyline._find_lowest_or_highest_profile(one, two, lowest))
        reference = which(lambda: reference_find(one, two, lowest))
    assert kit == reference


@pytest.mark.parametrize("rtol, atol_value, scale", [
    (1e-9, 0.0, 1.0),
    (0.9, 1e-4, 9e306),
    (1e-9, 1e-4, 1e-200),
    (1e-9, 0.3, 1e150),
])
def test_extreme_tolerances_and_coordinates(rtol, atol_value, scale):
    # Long enough for the decision to look the heights up through its index.
    first = [(scale * i, float(i % 3), 0.0) for i in range(20)]
    second = [(scale * i, float(i % 3) + (i == 11), 0.0) for i in range(20)]
    one, two = polyline(Polyline, first), polyline(Polyline, second)
    saved = g.ISCLOSE_RTOL
    g.ISCLOSE_RTOL = rtol
    try:
        with atol(atol_value):
            for lowest in (True, False):
                kit = outcome(lambda: Polyline.get_lowest_or_highest_profile_x(one, two, lowest))
                assert kit == outcome(lambda: reference_envelope(Polyline, one, two, lowest))
                found = Polyline._find_lowest_or_highest_profile(one, two, lowest)
                assert found is reference_find(one, two, lowest)
    finally:
        g.ISCLOSE_RTOL = saved


def wave(n):
    """A ground line of n vertices over a level through it: about n / 2 crossings."""
    ground = Polyline([Point(i, (1.0 if i % 2 else -1.0) * (1.5 + math.sin(i / 7)))
                       for i in range(n)])
    return ground, Polyline([Point(0, 0), Point(n - 1, 0)])


def shared(n):
    """Two profiles sharing every other vertex, apart between."""
    first = Polyline([Point(i, float(i % 5)) for i in range(n)])
    second = Polyline([Point(i, float(i % 5) + (i % 2)) for i in range(n)])
    return first, second


def level(n):
    """Profiles equal but for their last vertex."""
    first = Polyline([Point(i, 1.0) for i in range(n)] + [Point(n, 0.5)])
    return first, Polyline([Point(i, 1.0) for i in range(n)] + [Point(n, 0.0)])


@pytest.mark.skipif(SANITIZED, reason="timing")
@pytest.mark.parametrize("make, size", [(wave, 1000), (shared, 1000)])
def test_the_envelope_grows_near_linearly(grows_as, make, size):
    grows_as(lambda pair: Polyline.get_lowest_or_highest_profile_x(*pair, True), make, size)


@pytest.mark.skipif(SANITIZED, reason="timing")
def test_the_profile_found_grows_near_linearly(grows_as):
    grows_as(lambda pair: Polyline._find_lowest_or_highest_profile(*pair, True), level, 4000)
