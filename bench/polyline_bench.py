"""Benchmarks of the Polyline profile, overlap and crossing operations against a straightforward
pure-Python implementation of the same behaviour.

The Python twin follows the operations step by step on Point and Line objects, except that
`intersections_with_polyline` and `find_overlaps` skip segment pairs whose x ranges cannot meet
(widened for the closeness of vertical segments in `find_overlaps`), as the kit does; without
that, 10,000-point profiles would take hours in Python.

Run with the package installed:  python bench/polyline_bench.py
"""

import bisect
import math
import random

import tarnel.geometry as kit
from geometry_bench import (Line, Point, Vector, calculate_intersection_bounded_line_extended_line,
                            calculate_intersection_bounded_lines, translation_matrix)
from tarnel.core import ISCLOSE_ATOL, ISCLOSE_RTOL
from timing import compare

# --- The reference: the same behaviour written plainly in Python -----------------------------


def _normalize(v):
    m = v.magnitude
    return Vector(v.x / m, v.y / m, v.z / m)


def _vectors_equal(a, b):
    return all(math.isclose(p, q, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL)
               for p, q in zip(a.coordinates, b.coordinates))


def _current_next(items):
    items = list(items)
    return zip(items, items[1:])


def point_is_on_bounded_line(point, line, inclusive=True):
    point, line = Point(*point), Line(*(line.start_point, line.end_point))
    start, end = line.start_point, line.end_point
    if point == start or point == end:
        return inclusive
    v = start.vector_to(point)
    if not _vectors_equal(_normalize(v), _normalize(start.vector_to(end))):
        return False
    return v.magnitude < start.vector_to(end).magnitude


def find_overlap(region_a, region_b, inclusive=False):
    a0, a1 = region_a
    if a0 > a1:
        a1, a0 = region_a
    b0, b1 = region_b
    if b0 > b1:
        b1, b0 = region_b
    touching = math.isclose(a0, b1) or math.isclose(b0, a1)
    if inclusive:
        if not touching and (a0 > b1 or b0 > a1):
            return None
    elif touching or a0 >= b1 or b0 >= a1:
        return None
    return (b0 if b0 > a0 else a0), (b1 if b1 < a1 else a1)


def _along(overlap, start, end):
    if (overlap[1] - overlap[0] > 0) != (end - start > 0):
        return overlap[1], overlap[0]
    return overlap


def _overlap_result(x1, y1, x2, y2):
    try:
        return Line(Point(x1, y1), Point(x2, y2))
    except ValueError:
        return Point(x1, y1)


def line_overlap(line, other, inclusive=False):
    s, e, os_, oe = line.start_point, line.end_point, other.start_point, other.end_point
    if line.vertical and other.vertical:
        if not math.isclose(s.x, os_.x, abs_tol=ISCLOSE_ATOL):
            return None
        overlap = find_overlap((s.y, e.y), (os_.y, oe.y), inclusive)
        if overlap is None:
            return None
        low, high = _along(overlap, s.y, e.y)
        return _overlap_result(s.x, low, s.x, high)
    if line.vertical or other.vertical:
        return None
    a1, b1 = line.get_line_function_parameters()
    a2, b2 = other.get_line_function_parameters()
    if not (math.isclose(a1, a2, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL)
            and math.isclose(b1, b2, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL)):
        return None
    overlap_x = find_overlap((s.x, e.x), (os_.x, oe.x), inclusive)
    if math.isclose(a1, 0, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL):
        overlap_y = (b1, b1)
    else:
        overlap_y = find_overlap((s.y, e.y), (os_.y, oe.y), inclusive)
    if overlap_x is None or overlap_y is None:
        return None
    x, y = _along(overlap_x, s.x, e.x), _along(overlap_y, s.y, e.y)
    return _overlap_result(x[0], y[0], x[1], y[1])


def _x_range(line):
    a, b = line.start_point.x, line.end_point.x
    return min(a, b), max(a, b)


class _XIndex:
    """The lines whose x ranges meet a given range, in their own order."""

    def __init__(self, lines):
        ranges = [_x_range(line) for line in lines]
        self.order = sorted(range(len(lines)), key=lambda i: ranges[i][0])
        self.lows = [ranges[i][0] for i in self.order]
        self.highs = [ranges[i][1] for i in self.order]
        self.reach, top = [], -math.inf
        for high in self.highs:
            top = max(top, high)
            self.reach.append(top)

    def query(self, low, high):
        first = bisect.bisect_left(self.reach, low)
        last = bisect.bisect_right(self.lows, high)
        return sorted(self.order[k] for k in range(first, last) if self.highs[k] >= low)


class Polyline:
    def __init__(self, points):
        self._transformation = translation_matrix((0, 0, 0))
        self._orig_points = points

    @property
    def points(self):
        return [Point(*self._transformation.dot((*p, 1))[:3]) for p in self._orig_points]

    @property
    def start_point(self):
        return self.points[0]

    @property
    def end_point(self):
        return self.points[-1]

    @property
    def lines(self):
        lines = []
        for a, b in _current_next(self.points):
            try:
                lines.append(Line(a, b))
            except ValueError:
                pass
        return lines

    @property
    def x_min(self):
        return min((p.x for p in self.points), default=None)

    @property
    def x_max(self):
        return max((p.x for p in self.points), default=None)

    def is_equal_to(self, other):
        mine, theirs = self.points, other.points
        return len(mine) == len(theirs) and all(a == b for a, b in zip(mine, theirs))

    def get_reversed_polyline(self):
        return Polyline(self.points[::-1])

    def is_monotonic_ascending_x(self, strict=True):
        previous = None
        for p in self.points:
            if previous is not None:
                close = math.isclose(p.x, previous)
                if (close or p.x < previous) if strict else (not close and p.x < previous):
                    return False
            previous = p.x
        return True

    def point_is_on_polyline(self, point):
        return any(point_is_on_bounded_line(point, line) for line in self.lines)

    def split(self, point):
        if not self.point_is_on_polyline(point):
            raise ValueError(f"Trying to split a polyline on point {point} that is not on the "
                             f"polyline {self.points}")
        before, after, found = [], [], False
        for i, (start, end) in enumerate(_current_next(self.points)):
            if i == 0:
                before.append(start)
            try:
                on = point_is_on_bounded_line(point, Line(start, end))
            except ValueError:
                on = start == point
            if on:
                if point == start and point == end:
                    continue
                if not (point == end or point == start):
                    before.append(point)
                    after.append(point)
                    found = True
                elif point == start and not point == end:
                    after.append(point)
                    found = True
            (after if found else before).append(end)
        return Polyline(before), Polyline(after)

    @staticmethod
    def _concatenate(polyline_1, polyline_2):
        first, second = polyline_1.points, polyline_2.points
        if first and second and not polyline_1.end_point == polyline_2.start_point:
            raise ValueError("Polylines can only be concatenated if the endpoint of the first line "
                             "coincides with the start point of the second")
        return Polyline(first + second[1:] if first else second)

    def combine_with(self, other):
        overlaps = self.find_overlaps(other)
        if len(overlaps) != 1:
            if not self.points or not other.points or self.end_point == other.start_point:
                return Polyline._concatenate(self, other)
            if self.end_point == other.end_point:
                return Polyline._concatenate(self, other.get_reversed_polyline())
            if self.start_point == other.end_point:
                return Polyline._concatenate(other, self)
            if self.start_point == other.start_point:
                return Polyline._concatenate(other.get_reversed_polyline(), self)
            raise ValueError("Only polylines with exactly one overlapping region can be combined, "
                             f"{len(overlaps)} were found.")
        overlap, combined = overlaps[0], Polyline([])
        not_at_end = ("The overlapping region of two combined polylines must lie at either end of "
                      "those polylines")
        parts = []
        if overlap.end_point == self.end_point and not overlap.start_point == self.start_point:
            parts += [self.split(overlap.start_point)[0], overlap]
            if overlap.start_point == other.start_point:
                parts.append(other.split(overlap.end_point)[1])
            elif overlap.start_point == other.end_point:
                parts.append(other.get_reversed_polyline().split(overlap.end_point)[1])
            else:
                raise ValueError(not_at_end)
        elif overlap.start_point == self.start_point and not overlap.end_point == self.end_point:
            if overlap.end_point == other.end_point:
                parts.append(other.split(overlap.start_point)[0])
            elif overlap.end_point == other.start_point:
                parts.append(other.get_reversed_polyline().split(overlap.start_point)[0])
            else:
                raise ValueError(not_at_end)
            parts += [overlap, self.split(overlap.end_point)[1]]
        elif ((overlap.start_point == other.start_point and overlap.end_point == other.end_point)
              or (overlap.start_point == other.end_point
                  and overlap.end_point == other.start_point)):
            parts = [self.split(overlap.start_point)[0], overlap,
                     self.split(overlap.end_point)[1]]
        elif overlap.start_point == self.start_point and overlap.end_point == self.end_point:
            base = other
            if not other.find_overlaps(overlap)[0].is_equal_to(overlap):
                base = other.get_reversed_polyline()
            parts = [base.split(overlap.start_point)[0], overlap, base.split(overlap.end_point)[1]]
        else:
            raise ValueError(not_at_end)
        for part in parts:
            combined = Polyline._concatenate(combined, part)
        return combined

    def get_polyline_between(self, start_point, end_point, inclusive=False):
        if not self.point_is_on_polyline(start_point):
            raise ValueError("start_point not on given polyline")
        if not self.point_is_on_polyline(end_point):
            raise ValueError("end_point not on given polyline")
        after_start = self.split(start_point)[1]
        try:
            between = after_start.split(end_point)[0]
        except ValueError:
            return Polyline([])
        return between if inclusive else Polyline(between.points[1:-1])

    def intersections_with_x_location(self, x):
        x = float(x)
        x_line = Line(Point(x, 0), Point(x, 1))
        intersections = []
        for start, end in _current_next(self.points):
            try:
                intersection = calculate_intersection_bounded_line_extended_line(
                    Line(start, end), x_line)
            except ValueError:
                intersection = None
            if intersection is not None:
                if not intersections or not intersection == intersections[-1]:
                    intersections.append(intersection)
            elif (math.isclose(start.x, x, abs_tol=ISCLOSE_ATOL)
                  and math.isclose(end.x, x, abs_tol=ISCLOSE_ATOL)):
                for p in (start, end):
                    if not intersections or not p == intersections[-1]:
                        intersections.append(p)
        return intersections

    def intersections_with_polyline(self, other_polyline):
        others = other_polyline.lines
        index = _XIndex(others)
        intersections = []
        for line in self.lines:
            found = []
            for j in index.query(*_x_range(line)):
                p = calculate_intersection_bounded_lines(line, others[j], inclusive=True)
                if p is not None and (not intersections or not p == intersections[-1]) and (
                        not found or not p == found[-1]):
                    found.append(p)
            intersections += sorted(found,
                                    key=lambda p: line.start_point.vector_to(p).squared_magnitude)
        return intersections

    def find_overlaps(self, other):
        others = other.lines
        index = _XIndex(others)
        largest = max((abs(p.x) for p in self.points + other.points), default=0.0)
        margin = 2 * max(ISCLOSE_ATOL, 1e-9 * largest)
        overlaps, chain = [], []

        def close_chain():
            overlaps.append(Polyline([chain[0][0]] + [pair[1] for pair in chain]))

        for own_start, own_end in _current_next(self.points):
            try:
                own_line = Line(own_start, own_end)
            except ValueError:
                continue
            low, high = _x_range(own_line)
            local = []
            for j in index.query(low - margin, high + margin):
                overlap = line_overlap(own_line, others[j])
                if isinstance(overlap, Point):
                    local.append((overlap, overlap))
                elif overlap is not None:
                    local.append((overlap.start_point, overlap.end_point))
            local.sort(key=lambda pair: own_start.vector_to(pair[1]).squared_magnitude)
            for pair in local:
                if chain and not pair[0] == chain[-1][1]:
                    close_chain()
                    chain = []
                chain.append(pair)
        if chain:
            close_chain()
        return overlaps

    @staticmethod
    def _find_lowest_or_highest_profile(p1, p2, lowest):
        for one, other in ((p1, p2), (p2, p1)):
            for point in one.points:
                y = other.intersections_with_x_location(point.x)[0].y
                if math.isclose(point.y, y, abs_tol=ISCLOSE_ATOL):
                    continue
                if (point.y < y) == bool(lowest):
                    return one
                return other
        return p1

    @classmethod
    def get_lowest_or_highest_profile_x(cls, profile_1, profile_2, lowest):
        if not profile_1.is_monotonic_ascending_x(strict=False):
            raise ValueError("profile_1 is not monotonic ascending in x direction")
        if not profile_2.is_monotonic_ascending_x(strict=False):
            raise ValueError("profile_2 is not monotonic ascending in x direction")
        if not profile_1.points or not profile_2.points:
            return Polyline([])
        x_min = max(profile_1.x_min, profile_2.x_min)
        x_max = min(profile_1.x_max, profile_2.x_max)
        p1_start = profile_1.intersections_with_x_location(x_min)[-1]
        p1_end = profile_1.intersections_with_x_location(x_max)[0]
        p2_start = profile_2.intersections_with_x_location(x_min)[-1]
        p2_end = profile_2.intersections_with_x_location(x_max)[0]
        profile_1 = profile_1.get_polyline_between(p1_start, p1_end, True)
        profile_2 = profile_2.get_polyline_between(p2_start, p2_end, True)
        intersections = profile_1.intersections_with_polyline(profile_2)
        ends_1 = [p1_start, *intersections, p1_end]
        ends_2 = [p2_start, *intersections, p2_end]
        result = cls([])
        for k in range(len(intersections) + 1):
            part_1 = part_2 = None
            if not ends_1[k] == ends_1[k + 1]:
                part_1 = profile_1.get_polyline_between(ends_1[k], ends_1[k + 1], True)
            if not ends_2[k] == ends_2[k + 1]:
                part_2 = profile_2.get_polyline_between(ends_2[k], ends_2[k + 1], True)
            if part_1 is not None and part_2 is not None:
                part = cls._find_lowest_or_highest_profile(part_1, part_2, lowest)
                result = result.combine_with(part)
        return result


# --- Inputs and the comparison -----------------------------------------------------------------


def profiles(rng, count, crossings):
    """Two ascending profiles over 0..1000: a noisy ground line of `count` points and a wave of
    half as many around it that crosses it about `crossings` times and shares a few stretches
    with it."""
    xs = sorted(rng.uniform(0, 1000) for _ in range(count - 2))
    xs = [0.0, *xs, 1000.0]
    ground = [(x, round(rng.uniform(-0.05, 0.05), 2)) for x in xs]
    wave = [(x, round(4 * math.sin(x * crossings * math.pi / 1000), 1)) for x in xs[::2]]
    for k in range(1, len(wave) - 2, max(1, len(wave) // 5)):
        level = ground[2 * k][1]
        for j in (2 * k, 2 * k + 1, 2 * k + 2):
            ground[j] = (ground[j][0], level)
        wave[k], wave[k + 1] = ground[2 * k], ground[2 * k + 2]
    return ground, wave


def coordinates(result):
    if isinstance(result, list):
        return [coordinates(r) for r in result]
    if hasattr(result, "points"):
        return [tuple(p) for p in result.points]
    return tuple(result)


def main():
    rng = random.Random(7)
    for count, repeat in ((1000, 3), (10_000, 1)):
        ground, wave = profiles(rng, count, 20)
        kit_1 = kit.Polyline([kit.Point(*p) for p in ground])
        kit_2 = kit.Polyline([kit.Point(*p) for p in wave])
        ref_1 = Polyline([Point(*p) for p in ground])
        ref_2 = Polyline([Point(*p) for p in wave])
        runs = [
            ("get_lowest_or_highest_profile_x",
             lambda: kit.Polyline.get_lowest_or_highest_profile_x(kit_1, kit_2, True),
             lambda: Polyline.get_lowest_or_highest_profile_x(ref_1, ref_2, True)),
            ("find_overlaps", lambda: kit_1.find_overlaps(kit_2),
             lambda: ref_1.find_overlaps(ref_2)),
            ("intersections_with_polyline", lambda: kit_1.intersections_with_polyline(kit_2),
             lambda: ref_1.intersections_with_polyline(ref_2)),
        ]
        for title, kit_run, ref_run in runs:
            assert coordinates(kit_run()) == coordinates(ref_run()), title
            compare(f"{title}, {count:,} points", kit_run, ref_run, repeat=repeat, goal=20)


if __name__ == "__main__":
    main()
