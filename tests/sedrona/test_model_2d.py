"""Model2D: construction, points, shared curves, boundaries sorted by area, pl-lines and the
phreatic line, layers, verticals, non-uniform loads with snapping, validation and the document;
the indexed searches side by side with plain list searches."""

import math

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel.external.sedrona as sd
from tarnel.errors import ModelError

from tests.scale import examples

CM, CO = sd.CalculationModel, sd.ConsolidationModel


def model(bottom=((0, 0), (100, 0)), **kwargs):
    return sd.Model2D(CM.NEN_KOPPEJAN, CO.TERZAGHI, list(bottom), **kwargs)


def line(m, *xy):
    return [m.create_point(x, y) for x, y in xy]


def worked_example():
    m = model()
    pl = m.create_pl_line(line(m, (0, 4), (100, 4)), is_phreatic=True)
    m.create_layer(line(m, (0, 5), (100, 5)), "Sand", pl, pl)
    return m


# Plain-Python searches the document is defined by.
def reference(m):
    curves = [c for b in m._boundaries for c in b.curves] + [c for p in m._pl_lines
                                                              for c in p.curves]
    points = m._points
    return {
        "points": [[p.x, p.y, 0] for p in points],
        "curves": [[points.index(c.p1) + 1, points.index(c.p2) + 1] for c in curves],
        "boundaries": [[curves.index(c) + 1 for c in b.curves] for b in m._boundaries],
        "pl_lines": [[curves.index(c) + 1 for c in p.curves] for p in m._pl_lines],
    }


# The members the worked example's document holds, as JSON lists.
WORKED_EXAMPLE = {
    "points": [[0.0, 0.0, 0], [100.0, 0.0, 0], [0.0, 4.0, 0], [100.0, 4.0, 0], [0.0, 5.0, 0],
               [100.0, 5.0, 0]],
    "curves": [[1, 2], [5, 6], [3, 4]],
    "boundaries": [[1], [2]],
    "pl_lines": [[3]],
    "layers": [{"material": "Sand", "boundary_top": 1, "boundary_bottom": 0, "pl_top": 1,
                "pl_bottom": 1}],
    "phreatic_line": 1,
}


def test_worked_example():
    m = worked_example()
    out = m._generate_input()
    # repr tells lists from tuples and 0.0 from 0.
    expected = {key: repr(value) for key, value in WORKED_EXAMPLE.items()}
    for document in (out, m._serialize()):
        assert {key: repr(document[key]) for key in WORKED_EXAMPLE} == expected
    for key in ["points", "curves", "boundaries", "pl_lines"]:
        assert repr(getattr(m, f"_serialize_{key}")()) == repr(WORKED_EXAMPLE[key])
    assert list(out)[18:25] == ["model_type", "points", "curves", "boundaries", "pl_lines",
                                "layers", "phreatic_line"]
    assert out["model_type"] == 1


def test_construction():
    m = model(limits=(0.0, 100.0))
    assert list(vars(m))[-6:] == ["_calculation_times", "_points", "_pl_lines", "_phreatic_line",
                                  "_boundaries", "_layers"]
    assert len(m._points) == 2 and len(m._boundaries) == 1 and m._phreatic_line == 0
    with pytest.raises(TypeError):
        sd.Model2D(CM.NEN_KOPPEJAN, CO.TERZAGHI, [(0, 0), (100, 0)], True, False)
    with pytest.raises(TypeError, match="unexpected keyword"):
        model(reliability_analysis=True)
    with pytest.raises(IndexError):
        model(bottom=())
    with pytest.raises(ValueError):
        model(bottom=[(0, 0, 0), (100, 0)])


@pytest.mark.parametrize(
    "bottom, text",
    [
        ([(0, 0)], "First and last points must be on the left and right boundary limits "
                   "respectively"),
        ([(0, 0), (99.9, 0)], "First and last points must be on the left and right boundary "
                              "limits respectively"),
        ([(0, 0), (60, 1), (40, 2), (100, 0)], "Points of the boundary must be ascending in "
                                               "X-direction"),
        ([(0, 0), (0, 0), (100, 0)], "Curve cannot consist of duplicate points"),
    ],
)
def test_bottom_boundary_refusals(bottom, text):
    with pytest.raises(ModelError) as info:
        model(bottom=bottom)
    assert info.value.args == (text,)
    if "ascending" in text:
        assert info.value.__cause__ is None and info.value.__suppress_context__


def test_points_and_shared_curves():
    m = model(bottom=[(0, 0), (50, 0), (100, 0)])
    a, b = m.create_point(0, 0), m.create_point(0, 0)
    assert a is not b and m._points[-2:] == [a, b]
    upper = m.create_pl_line([a, m.create_point(50, 0), m.create_point(100, 2)])
    bottom_curves = m._boundaries[0].curves
    assert upper.curves[0] is bottom_curves[0]
    assert m._curves.count(bottom_curves[0]) == 2
    assert m._serialize_curves() == reference(m)["curves"]


def test_create_point_builds_the_module_class_it_finds_and_registers_it(monkeypatch):
    m = model()
    p = m.create_point(1, 2)
    assert type(p) is sd._Point and (p.x, p.y) == (1.0, 2.0) and m._points[-1] is p

    class Marked(sd._Point):
        pass

    monkeypatch.setattr(sd, "_Point", Marked)
    assert type(m.create_point(3, 4)) is Marked and m._points[-1].x == 3.0
    with pytest.raises(TypeError):
        m.create_point("1", 2)
    assert len(m._points) == 4  # nothing registered for a refused call


def test_pl_lines_and_the_phreatic_line():
    m = model()
    first = m.create_pl_line(line(m, (0, 1), (100, 1)), is_phreatic=True)
    assert m.create_pl_line(line(m, (0, 1), (100, 1)), is_phreatic=True) is first
    assert m._pl_lines == [first] and m._phreatic_line == 1
    with pytest.raises(ModelError) as info:
        m.create_pl_line(line(m, (0, 2), (100, 2)), is_phreatic=True)
    assert info.value.args == ("Phreatic line is already set: 1",)
    assert m._pl_lines == [first]  # refused before it was added
    m.create_pl_line(line(m, (0, 0), (50, 3), (50, 4), (100, 4)))
    with pytest.raises(ModelError) as info:
        m.create_pl_line(line(m, (0, 0), (60, 1), (40, 2), (100, 0)))
    assert info.value.args == ("Points of the pl-line must be ascending in X-direction",)


def test_boundaries_stay_sorted_and_unique():
    m = model(bottom=[(0, -10), (100, -10)])
    m.create_layer(line(m, (0, 5), (100, 5)), "Sand", 0, 0)
    m._create_boundary(line(m, (0, -2), (100, -2)))
    again = m._create_boundary(line(m, (0, 5), (100, 5)))
    areas = [b.area_above_horizontal() for b in m._boundaries]
    assert areas == sorted(areas) == [-1000.0, -200.0, 500.0]
    assert again is m._boundaries[2]


LAYER_REFUSALS = [
    (("Nope", 0, 0), "Material with name 'Nope' does not exist"),
    (("Nope", 5, 0), "Material with name 'Nope' does not exist"),
    (("Sand", 5, 0), "'pl_line_top' must be 0 or 99 or of type _PlLine created with "
                     "'create_pl_line'"),
    (("Sand", True, 0), "'pl_line_top' must be 0 or 99 or of type _PlLine created with "
                        "'create_pl_line'"),
    (("Sand", 0, 1), "'pl_line_bottom' must be 0 or 99 or of type _PlLine created with "
                     "'create_pl_line'"),
    (("Sand", 0, 99), "Interpolation value for pl-line (99) cannot be assigned to bottom of "
                      "geometry."),
    (("Sand", 0, 99.0), "Interpolation value for pl-line (99) cannot be assigned to bottom of "
                        "geometry."),
]


@pytest.mark.parametrize("args, text", LAYER_REFUSALS)
def test_first_layer_refusals(args, text):
    m = model()
    with pytest.raises(ModelError) as info:
        m.create_layer(line(m, (0, 5), (100, 5)), *args)
    assert info.value.args == (text,)
    assert len(m._boundaries) == 1 and m._layers == []


def test_layer_below_the_bottom_registers_nothing():
    m = model()
    with pytest.raises(ModelError) as info:
        m.create_layer(line(m, (0, -5), (100, -5)), "Sand", 0, 0)
    assert info.value.args == ("Boundary top is similar to boundary bottom.",)
    assert len(m._boundaries) == 1
    layer = m.create_layer(line(m, (0, 5), (100, 5)), "Sand", False, 0)
    assert layer.boundary_bottom is m._boundaries[0] and layer.pl_line_top is False


def test_layers_rest_on_each_other():
    m = model()
    first = m.create_layer(line(m, (0, 5), (100, 5)), "Sand", 0, 0)
    second = m.create_layer(line(m, (0, 8), (100, 8)), "Peat", 0, 99)
    assert second.boundary_bottom is first.boundary_top
    with pytest.raises(ModelError, match="Boundary top is similar to boundary bottom."):
        m.create_layer(line(m, (0, 8), (100, 8)), "Peat", 0, 0)
    with pytest.raises(TypeError, match="Argument 'material'"):
        m.create_layer(line(m, (0, 9), (100, 9)), 5, 0, 0)


@pytest.mark.parametrize(
    "x, text",
    [(-5, "Vertical with x-coordinate -5.0 is smaller than left limit of geometry (0.0)."),
     (120, "Vertical with x-coordinate 120.0 is greater than right limit of geometry (100.0).")])
def test_vertical_refusals(x, text):
    with pytest.raises(ModelError) as info:
        model().create_vertical(x)
    assert info.value.args == (text,)


def test_verticals_sorted_and_unique():
    m = model()
    made = [m.create_vertical(x) for x in (55, 45, 50, 0, 100)]
    assert [v.x for v in m.verticals] == [0.0, 45.0, 50.0, 55.0, 100.0]
    assert m.create_vertical(50.0) is made[2]


def loads_model():
    m = model()
    m.create_pl_line(line(m, (0, 4), (30, 4), (100, 4)), is_phreatic=True)
    m.create_layer(line(m, (0, 5), (25, 10), (100, 10)), "Sand", 0, 0)
    return m


@pytest.mark.parametrize(
    "name, points, text",
    [
        ("x" * 26, [(0, 5), (100, 10)],
         "Name of non-uniform load can be max 25 characters long (is 26 for " + "x" * 26 + ")."),
        ("l", [(30, 4), (100, 10)],
         "First point of non-uniform load (30, 4) is not in points or in points of non-uniform "
         "load."),
        ("l", [(0, 5), (99, 10)],
         "Last point of non-uniform load (99, 10) is not in points or in points of non-uniform "
         "load."),
        ("l", [(0, 5), [100, 10]], None),
    ],
)
def test_non_uniform_load_refusals(name, points, text):
    m = loads_model()
    with pytest.raises(TypeError if text is None else ModelError) as info:
        m.create_non_uniform_load(name, points)
    if text:
        assert info.value.args == (text,)
    assert not m._non_uniform_loads


def test_non_uniform_loads_snap_to_boundaries_and_other_loads():
    m = loads_model()
    first = m.create_non_uniform_load("x" * 25, [(0, 5), (25, 10.0)], 2, 4)
    assert m._non_uniform_loads["x" * 25] is first and first._time == 2
    m.create_non_uniform_load("on load", [(25, 10.0), (60, 12), (100, 10)])
    m.create_non_uniform_load("on point", [(60, 12), (100.0, 10.0)])
    with pytest.raises(ModelError, match="Non-uniform load with name 'on load' already exists."):
        m.create_non_uniform_load("on load", [(0, 5), (25, 10)])
    with pytest.raises(ModelError, match=r"time \(5\) cannot exceed end_time \(0\)."):
        m.create_non_uniform_load("late", [(0, 5), (25, 10)], 5)
    assert list(m._non_uniform_loads) == ["x" * 25, "on load", "on point"]
    out = m._serialize()["non_uniform_loads"]
    assert [load["name"] for load in out] == ["x" * 25, "on load", "on point"]


def test_snapping_takes_the_python_path_for_other_points():
    m = loads_model()

    class Pair(tuple):
        pass

    m.create_non_uniform_load("sub", [Pair((0, 5)), Pair((25, 10))])
    with pytest.raises(ModelError, match="Last point"):
        m.create_non_uniform_load("big", [(0, 5), (2 ** 60 + 1, 10)])
    m.create_non_uniform_load("bool", [(False, 5), (25, 10)])
    with pytest.raises(ModelError):
        m.create_non_uniform_load("nan", [(math.nan, 5), (25, 10)])


@pytest.mark.parametrize(
    "setup, text",
    [
        ("no layers", "Model should have at least 1 layer."),
        ("drains, no layers", "Create at least 1 layer"),
        ("interpolated top", "pl_line_top for top layer cannot have interpolation value (99): "
                             "99"),
        ("no phreatic line", "No phreatic line is set for the model."),
    ],
)
def test_validation(setup, text):
    drain = sd.VerticalDrain(sd.DrainType.STRIP, 10, 90, 2, 1, 0.1, 0.003,
                             grid=sd.DrainGrid.TRIANGULAR, start_of_drainage=0,
                             phreatic_level_in_drain=0)
    m = model(vertical_drain=drain if "drains" in setup else None)
    pl = m.create_pl_line(line(m, (0, 4), (100, 4)), is_phreatic=setup != "no phreatic line")
    if "no layers" not in setup:
        m.create_layer(line(m, (0, 5), (100, 5)), "Sand", 0, 0)
        m.create_layer(line(m, (0, 6), (100, 6)), "Sand", 99 if "top" in setup else pl, 99)
    with pytest.raises(ModelError) as info:
        m._validate()
    assert info.value.args == (text,)


def test_vertical_drain_limits():
    m = model(bottom=[(0, -10), (50, -8), (100, -10)])
    with pytest.raises(ModelError, match="Create at least 1 layer"):
        m._min_vertical_drains
    m.create_layer(line(m, (0, 5), (40, 7), (100, 5)), "Sand", 0, 0)
    assert (m._min_vertical_drains, m._max_vertical_drains) == (-8.0, 7.0)


# The indexed searches against the list searches ----------------------------------------------

coordinate = st.sampled_from([0.0, -0.0, 1.0, 2.5, 3.0])


@settings(max_examples=examples(40))
@given(st.lists(st.lists(st.tuples(st.sampled_from([10.0, 20.0, 30.0]), coordinate),
                         max_size=3), max_size=5), st.booleans())
def test_document_positions_equal_the_list_searches(lines, duplicate_points):
    m = model()
    for i, inner in enumerate(lines):
        xy = sorted(set(inner), key=lambda p: p[0])
        xs = [x for x, _ in xy]
        if len(set(xs)) != len(xs):
            continue
        points = [m.create_point(0, i)] + [m.create_point(x, y) for x, y in xy] + [
            m.create_point(100, i)]
        if duplicate_points:
            m.create_point(0, i)
        try:
            if i % 2:
                m.create_pl_line(points)
            else:
                m._create_boundary(points)
        except ModelError:
            pass
    expected = reference(m)
    assert {k: getattr(m, f"_serialize_{k}")() for k in expected} == expected


class ForeignPoint:
    """Equal to any point at the same place, as a point of another library might be."""

    def __init__(self, x, y):
        self.x, self.y = x, y

    def __eq__(self, other):
        return (self.x, self.y) == (other.x, other.y)

    __hash__ = None


def test_foreign_points_subclasses_and_patched_methods_take_the_list_search(monkeypatch):
    m = worked_example()
    m._points.insert(0, ForeignPoint(100.0, 4.0))
    assert m._serialize_curves() == reference(m)["curves"] == [[2, 3], [6, 7], [4, 1]]

    class Point(sd._Point):
        pass

    m = worked_example()
    m._points.insert(0, Point(0.0, 5.0))
    assert m._serialize_curves() == reference(m)["curves"] == [[2, 3], [1, 7], [4, 5]]

    m = worked_example()
    monkeypatch.setattr(sd._Point, "__eq__", lambda self, other: True)
    monkeypatch.setattr(sd._Point, "__hash__", lambda self: 0)
    assert m._serialize_curves() == reference(m)["curves"] == [[1, 1], [1, 1], [1, 1]]


def test_nan_matches_only_the_same_point():
    m = model()
    a = m.create_point(0, math.nan)
    b = m.create_point(0, math.nan)
    pl = m.create_pl_line([b, m.create_point(100, 1)])
    assert m._serialize_curves() == reference(m)["curves"] == [[1, 2], [4, 5]]
    assert m._serialize_pl_lines() == [[2]]
    assert a is not b


def test_curve_sharing_follows_a_patched_curve_equality(monkeypatch):
    m = model()
    monkeypatch.setattr(sd._Curve, "__eq__", lambda self, other: False)
    monkeypatch.setattr(sd._Curve, "__hash__", lambda self: 0)
    pl = m.create_pl_line(line(m, (0, 0), (100, 0)))
    assert pl.curves[0] is not m._boundaries[0].curves[0]


def test_curve_sharing_in_a_subclass_model():
    class Model(sd.Model2D):
        @property
        def _curves(self):
            return []

    m = Model(CM.NEN_KOPPEJAN, CO.TERZAGHI, [(0, 0), (100, 0)])
    pl = m.create_pl_line(line(m, (0, 0), (100, 0)))
    assert pl.curves[0] is not m._boundaries[0].curves[0]
    plain = model()
    assert plain.create_pl_line(line(plain, (0, 0), (100, 0))).curves[0] is \
        plain._boundaries[0].curves[0]


def test_verticals_put_out_of_order_are_sorted_again():
    m = model()
    a, b = m.create_vertical(10), m.create_vertical(20)
    m._verticals.reverse()
    c = m.create_vertical(15)
    assert m.verticals == [a, c, b]

    class Vertical(sd._Vertical):
        pass

    m._verticals.append(Vertical(5))
    m.create_vertical(12)
    assert [v.x for v in m.verticals] == [5.0, 10.0, 12.0, 15.0, 20.0]


class Level:
    """A foreign point: its area is Python's arithmetic on its coordinates."""

    def __init__(self, x, y):
        self.x, self.y = x, y

    def __eq__(self, other):
        return (self.x, self.y) == (other.x, other.y)


@given(st.lists(st.tuples(st.floats(-1e6, 1e6), st.floats(-1e6, 1e6)), min_size=2, max_size=6),
       st.floats(-1e3, 1e3))
def test_area_equals_the_plain_sum(xy, level):
    xy = sorted(set(xy))
    if len({x for x, _ in xy}) != len(xy):
        return
    points = [sd._Point(*p) for p in xy]
    curves = [sd._Curve(a, b) for a, b in zip(points, points[1:])]
    expected = 0.0
    for c in curves:
        expected += ((c.p1.y + c.p2.y) / 2 - level) * (c.p2.x - c.p1.x)
    assert sd._CurveList(curves).area_above_horizontal(level) == expected
    levels = [Level(*p) for p in xy]
    foreign = [sd._Curve(a, b) for a, b in zip(levels, levels[1:])]
    assert sd._CurveList(foreign).area_above_horizontal(level) == expected
