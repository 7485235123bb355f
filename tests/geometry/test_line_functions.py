"""The two-dimensional line functions: line parameters, bounds, intersections, point on line."""

import math
import random

import pytest

import tarnel.geometry as g
from tarnel.geometry import Line, Point
from tests.interpreter import FLOAT_DIVISION


def xyz(p):
    return None if p is None else tuple(p)


class MyLine(Line):
    pass


STEPWISE_NAMES = [
    "get_line_function_parameters", "line_is_vertical", "line_is_horizontal", "_between_bounds",
    "calculate_intersection_extended_line_with_x", "calculate_intersection_extended_line_with_y",
    "calculate_intersection_extended_lines", "calculate_intersection_bounded_line_extended_line",
]


@pytest.fixture
def stepwise(monkeypatch):
    """Rebinds the module's line functions to wrappers, so every step goes through the names."""
    calls = []

    def wrap(name, original):
        def wrapper(*args):
            calls.append(name)
            return original(*args)
        return wrapper

    for name in STEPWISE_NAMES:
        monkeypatch.setattr(g, name, wrap(name, getattr(g, name)))
    return calls


@pytest.mark.parametrize("mode", ["fast", "stepwise"])
@pytest.mark.parametrize(
    "a, b, inclusive, expected",
    [
        (((0, 0), (2, 2)), ((0, 2), (2, 0)), True, (1.0, 1.0, 0.0)),
        (((0, 0, 5), (2, 2, 5)), ((0, 2, 5), (2, 0, 5)), True, (1.0, 1.0, 0.0)),
        (((0, 0), (1, 1)), ((1, 1), (2, 0)), True, (1.0, 1.0, 0.0)),
        (((0, 0), (1, 1)), ((1, 1), (2, 0)), False, None),
        (((0, 0), (1, 1)), ((0, 1), (1, 2)), True, None),
        (((1, 0), (1, 2)), ((1, 0), (1, 2)), True, None),
        (((1, -1), (1, 1)), ((0, 0), (2, 0)), True, (1.0, 0.0, 0.0)),
        (((0, 0), (2, 0)), ((1, -1), (1, 1)), False, (1.0, 0.0, 0.0)),
        (((0, 0), (1, 1)), ((5, 0), (6, -1)), True, None),
        (((0, 0, 0), (0, 0, 5)), ((-1, -1), (1, 1)), True, None),
        (((0, 0), (4, 1)), ((0, 1), (4, 0.5)), True, (8 / 3, 2 / 3, 0.0)),
    ],
)
def test_bounded_lines(request, mode, a, b, inclusive, expected):
    if mode == "stepwise":
        request.getfixturevalue("stepwise")
    cls = Line if mode == "fast" else MyLine
    assert xyz(g.calculate_intersection_bounded_lines(cls(*a), cls(*b), inclusive)) == expected


def test_extended_lines():
    p = g.calculate_intersection_extended_lines(Line((0, 0), (1, 1)), Line((5, 0), (6, -1)))
    assert xyz(p) == (2.5, 2.5, 0.0) and type(p) is Point
    assert g.calculate_intersection_extended_lines(Line((1, 0), (1, 1)), Line((1, 0), (1, 1))) is None
    assert xyz(g.calculate_intersection_extended_lines(Line((1, 0), (1, 1)), Line((0, 0), (2, 2)))) == (
        1.0, 1.0, 0.0)
    z_axis = Line((0, 0, 0), (0, 0, 5))
    assert not z_axis.vertical and not z_axis.horizontal
    x, y, z = g.calculate_intersection_extended_lines(z_axis, Line((0, 0), (1, 2)))
    assert math.isnan(x) and math.isnan(y) and z == 0.0


@pytest.mark.parametrize(
    "args, expected",
    [((2, 3, 1), True), ((1, 1, 3, False), False), ((5, 1, 3), False), ((2.00005, 2, 3, False), False),
     ((math.nan, 0, 1), False), ((0.5, 1, 0), True)],
)
def test_between_bounds(args, expected):
    assert g._between_bounds(*args) is expected
    assert g.x_between_bounds(*args) is expected and g.y_between_bounds(*args) is expected


def test_between_bounds_answers_the_inclusive_object():
    marker = object()
    assert g._between_bounds(1, 1, 1, marker) is marker
    assert g.y_between_bounds(y=3, y1=1, y2=3.00001, inclusive=marker) is marker
    with pytest.raises(TypeError, match="must be real number"):
        g.x_between_bounds("1", 0, 2)


def test_bounds_functions_call_the_module_name(monkeypatch):
    monkeypatch.setattr(g, "_between_bounds", lambda *args: ("patched", args))
    assert g.x_between_bounds(1, 2, 3) == ("patched", (1.0, 2.0, 3.0, True))


def test_intersections_with_horizontal_and_vertical_lines():
    line = Line((0, 1), (2, 5))
    assert g.calculate_intersection_extended_line_with_y(line, 3) == 1.0
    assert g.calculate_intersection_bounded_line_with_y(line, 7) is None
    assert g.calculate_intersection_bounded_line_with_y(line, 5) == 2.0
    with pytest.raises(ZeroDivisionError, match=f"^{FLOAT_DIVISION}$"):
        g.calculate_intersection_extended_line_with_y(Line((0, 2), (4, 2)), 1)
    vertical = Line((1, -1), (1, 1))
    x, y, z = g.calculate_intersection_extended_line_with_x(vertical, 3)
    assert (x, z) == (3.0, 0.0) and math.isnan(y)
    assert g.calculate_intersection_bounded_line_with_y(vertical, 0) is None
    assert xyz(g.calculate_intersection_extended_line_with_x(line, 1)) == (1.0, 3.0, 0.0)


@pytest.mark.parametrize(
    "point, line, inclusive, expected",
    [((1, 1), ((0, 0), (2, 2)), True, True), ((0, 0), ((0, 0), (2, 2)), True, True),
     ((0, 0), ((0, 0), (2, 2)), False, False), ((3, 3), ((0, 0), (2, 2)), True, False),
     ((-1, -1), ((0, 0), (2, 2)), True, False), ((1, 1, 1), ((0, 0), (2, 2)), True, False),
     (Point(1, 2, 3), Line((0, 0, 0), (2, 4, 6)), True, True)],
)
def test_point_is_on_bounded_line(point, line, inclusive, expected):
    assert g.point_is_on_bounded_line(point, line, inclusive) is expected


def test_point_is_on_bounded_line_errors():
    marker = object()
    assert g.point_is_on_bounded_line((2, 2), ((0, 0), (2, 2)), marker) is marker
    with pytest.raises(ValueError, match="Start and end point may not coincide"):
        g.point_is_on_bounded_line((0, 0), ((1, 1), (1, 1)))
    with pytest.raises(TypeError):
        g.point_is_on_bounded_line((0, 0), ((1, 1),))


def test_line_like_objects_serve():
    class Segment:
        def __init__(self, a, b):
            self.start_point, self.end_point = Point(*a), Point(*b)
            self.vertical = self.start_point.x == self.end_point.x
            self.horizontal = self.start_point.y == self.end_point.y

        def get_line_function_parameters(self):
            s, e = self.start_point, self.end_point
            a = (e.y - s.y) / (e.x - s.x)
            return a, s.y - a * s.x

    p = g.calculate_intersection_bounded_lines(Segment((0, 0), (2, 2)), Segment((0, 2), (2, 0)))
    assert xyz(p) == (1.0, 1.0, 0.0)
    assert g.line_is_vertical(Segment((1, 0), (1, 1))) is True
    assert g.get_line_function_parameters(Segment((0, 1), (2, 5))) == (2.0, 1.0)


def test_disagreeing_one_sided_intersections_raise(monkeypatch):
    answers = iter([Point(1, 1), Point(2, 2)])
    monkeypatch.setattr(g, "calculate_intersection_bounded_line_extended_line", lambda *a: next(answers))
    with pytest.raises(ValueError) as info:
        g.calculate_intersection_bounded_lines(Line((0, 0), (2, 2)), Line((0, 2), (2, 0)))
    assert info.value.args == ()


def test_stepwise_calls_go_through_the_module_names(stepwise):
    g.calculate_intersection_bounded_lines(Line((0, 0), (2, 2)), Line((0, 2), (2, 0)))
    assert stepwise[:2] == ["calculate_intersection_bounded_line_extended_line",
                            "calculate_intersection_extended_lines"]
    assert "_between_bounds" in stepwise and "get_line_function_parameters" in stepwise


def test_intersection_follows_the_float_formula():
    rng = random.Random(3)
    for _ in range(500):
        l1, l2 = (Line(*[(rng.uniform(-5, 5), rng.uniform(-5, 5)) for _ in range(2)]) for _ in range(2))
        p = g.calculate_intersection_extended_lines(l1, l2)
        s1, e1, s2, e2 = l1.start_point, l1.end_point, l2.start_point, l2.end_point
        a1 = (e1.y - s1.y) / (e1.x - s1.x)
        b1 = s1.y - a1 * s1.x
        a2 = (e2.y - s2.y) / (e2.x - s2.x)
        b2 = s2.y - a2 * s2.x
        x = (b1 - b2) / (a2 - a1)
        assert xyz(p) == (x, a1 * x + b1, 0.0)


def segment_pairs(rng, count):
    grid = [0, 0.5, 1, 2]
    for i in range(count):
        if i % 2:
            ends = [(rng.choice(grid), rng.choice(grid)) for _ in range(4)]
        else:
            ends = [(rng.uniform(-2, 2), rng.uniform(-2, 2)) for _ in range(4)]
        if ends[0] != ends[1] and ends[2] != ends[3]:
            yield ends[:2], ends[2:]


FUNCTIONS = [
    lambda a, b: g.calculate_intersection_bounded_lines(a, b),
    lambda a, b: g.calculate_intersection_bounded_lines(a, b, False),
    lambda a, b: g.calculate_intersection_bounded_line_extended_line(a, b),
    lambda a, b: g.calculate_intersection_extended_lines(a, b),
    lambda a, b: g.calculate_intersection_extended_line_with_x(a, b.start_point.x),
    lambda a, b: g.calculate_intersection_bounded_line_with_y(a, b.end_point.y),
    lambda a, b: g.point_is_on_bounded_line(b.start_point, a),
]


def outcome(function, a, b):
    try:
        r = function(a, b)
    except Exception as error:
        return type(error).__name__
    return tuple(r) if isinstance(r, Point) else r


def test_fast_and_stepwise_results_agree(monkeypatch):
    pairs = [(Line(*a), Line(*b), MyLine(*a), MyLine(*b)) for a, b in segment_pairs(random.Random(5), 600)]
    fast = [[outcome(f, a, b) for f in FUNCTIONS] for a, b, _, _ in pairs]
    for name in STEPWISE_NAMES:
        original = getattr(g, name)
        monkeypatch.setattr(g, name, lambda *args, _f=original: _f(*args))
    stepwise = [[outcome(f, a, b) for f in FUNCTIONS] for _, _, a, b in pairs]
    assert repr(fast) == repr(stepwise)
    assert sum(r is not None for row in fast for r in row) > 1000
