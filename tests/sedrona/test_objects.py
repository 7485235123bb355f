"""The objects of a settlement model: points, curves and curve lists compared by content, layers,
verticals, materials, metadata, vertical drains with their schedules, the 1D geometry and the
loads."""

import datetime
import inspect
import math

import pytest
from hypothesis import given
from hypothesis import strategies as st

import tarnel.external.sedrona as sd
from tarnel.core import Color
from tarnel.errors import ModelError

P, C = sd._Point, sd._Curve
S, G = sd.DrainType, sd.DrainGrid


def chain(*xy):
    points = [P(*p) for p in xy]
    return [C(a, b) for a, b in zip(points, points[1:])]


# Points, curves, curve lists ----------------------------------------------------------------

def test_point_stores_floats_compares_hashes_and_prints():
    p = P(1, 2)
    assert (p.x, p.y) == (1.0, 2.0) and type(p.x) is float
    assert list(vars(p)) == ["_x", "_y"]
    assert repr(p) == "_Point(1.0, 2.0)" and repr(P(1.0, -2.5)) == "_Point(1.0, -2.5)"
    assert p == P(1.0, 2.0) and hash(p) == hash(P(1.0, 2.0)) == hash((1.0, 2.0))
    assert p != P(1.0, 2.000000001)
    assert (p == (1.0, 2.0)) is False and p.__eq__((1.0, 2.0)) is NotImplemented
    nan = P(math.nan, 0)
    assert nan != P(math.nan, 0) and [nan].count(nan) == 1
    with pytest.raises(TypeError):
        P("1", 2)


@given(st.tuples(st.floats(), st.floats()), st.tuples(st.floats(), st.floats()))
def test_point_equality_and_hash_follow_the_coordinate_pair(a, b):
    assert (P(*a) == P(*b)) == (a[0] == b[0] and a[1] == b[1])
    assert hash(P(*a)) == hash(a)


def test_curve_orders_its_points_by_x_stably():
    a, b, v = P(0, 0), P(10, 1), P(0, 5)
    ba = C(b, a)
    assert ba.p1 is a and ba.p2 is b and ba == C(a, b) and hash(ba) == hash(C(a, b))
    assert repr(ba) == "_Curve(_Point(0.0, 0.0), _Point(10.0, 1.0))"
    av, va = C(a, v), C(v, a)
    assert (av.p1, av.p2, va.p1, va.p2) == (a, v, v, a) and av != va
    assert list(vars(av)) == ["_p1", "_p2"]
    assert C(a, b).__eq__(a) is NotImplemented
    with pytest.raises(ModelError) as info:
        C(a, P(0, 0))
    assert info.value.args == ("Curve cannot consist of duplicate points",)


def test_curve_list_points_area_equality():
    curves = chain((0, 0), (5, 1), (10, 0))
    line = sd._CurveList(curves)
    assert line.points == [P(0, 0), P(5, 1), P(10, 0)]
    assert line.area_above_horizontal() == 5.0 and line.area_above_horizontal(1) == -5.0
    assert sd._Boundary(curves) == sd._PlLine(curves) == line
    assert hash(sd._Boundary(curves)) == hash(sd._PlLine(curves)) == hash(tuple(curves))
    assert line != sd._CurveList(curves[:1]) and line.__eq__(curves) is NotImplemented
    assert sd._CurveList(curves[:1]).points == [P(0, 0), P(5, 1)]
    empty = sd._CurveList([])
    assert empty.area_above_horizontal() == 0.0
    with pytest.raises(IndexError):
        empty.points


class Verdict:
    """Answers every == with a fixed value."""

    def __init__(self, answer):
        self.answer = answer

    def __eq__(self, other):
        return self.answer

    __hash__ = object.__hash__


@pytest.mark.parametrize(
    "first, second, expected",
    [(0, "last", 0), (1, "last", "last"), ([], None, [])],
)
def test_content_equality_gives_the_first_false_result_or_the_last(first, second, expected):
    p = P(0, 0)
    p._x, p._y = Verdict(first), Verdict(second)
    assert p.__eq__(P(1, 2)) == expected and type(p.__eq__(P(1, 2))) is type(expected)


def test_content_equality_of_foreign_objects_and_subclasses():
    class Sub(P):
        pass

    class CurveSub(C):
        pass

    p = P(1, 2)
    assert (p == Verdict("other decides")) == "other decides"
    assert p == Sub(1, 2) and Sub(1, 2) == p and hash(Sub(1, 2)) == hash(p)
    assert repr(Sub(1, 2)) == "_Point(1.0, 2.0)"  # the class's own name, not the subclass's
    assert C(P(0, 0), P(1, 1)) == CurveSub(P(0, 0), P(1, 1))
    assert list(vars(P))[2:7] == ["x", "y", "__eq__", "__hash__", "__repr__"]


def test_content_of_a_curve_list_reads_the_items_of_its_list():
    curves = chain((0, 0), (5, 1), (10, 0))
    assert sd._CurveList(curves) == sd._CurveList(tuple(curves))
    assert sd._CurveList(curves) != sd._CurveList(curves[1:])
    with pytest.raises(TypeError):
        hash(sd._CurveList([[1]]))


def test_content_text_formats_each_value():
    p = P(1, 2)
    p._y = "a"
    assert repr(p) == "_Point(1.0, a)"
    assert repr(C(P(0, -0.5), P(1e16, 1))) == "_Curve(_Point(0.0, -0.5), _Point(1e+16, 1.0))"


def test_curve_list_holds_the_given_list_and_hands_out_copies():
    curves = chain((0, 0), (5, 1))
    line = sd._Boundary(curves)
    view = line.curves
    view.append(C(P(5, 1), P(6, 0)))
    assert len(line.curves) == 1
    curves.append(C(P(5, 1), P(6, 0)))
    assert len(line.curves) == 2 and vars(line)["_curves"] is curves


def test_curve_list_refuses_a_gap_with_an_assertion():
    with pytest.raises(AssertionError) as info:
        sd._CurveList([C(P(0, 0), P(5, 1)), C(P(6, 1), P(10, 0))])
    assert info.value.args == ("Curves must be connected",)


def test_layer_and_vertical():
    top, bottom = sd._Boundary(chain((0, 1), (1, 1))), sd._Boundary(chain((0, 0), (1, 0)))
    layer = sd._Layer(top, bottom, "Sand", 0, 99)
    assert (layer.material, layer.boundary_top, layer.boundary_bottom, layer.pl_line_top,
            layer.pl_line_bottom) == ("Sand", top, bottom, 0, 99)
    assert list(vars(layer)) == ["_boundary_top", "_boundary_bottom", "_material", "_pl_line_top",
                                 "_pl_line_bottom"]
    members = [n for n in vars(sd._Layer) if not n.startswith("__")]
    assert members == ["material", "boundary_top", "boundary_bottom", "pl_line_top",
                       "pl_line_bottom"]
    with pytest.raises(TypeError, match="Argument 'material' has incorrect type"):
        sd._Layer(top, bottom, 5, 0, 0)
    assert sd._Vertical(3)._serialize() == {"x": 3.0} and sd._Vertical(3).x == 3.0


# Materials and metadata --------------------------------------------------------------------

def test_material_colour_and_further_keywords(monkeypatch):
    m = sd._Material(18, 20)
    assert (m.gam_dry, m.gam_wet) == (18.0, 20.0) and isinstance(m.color, Color)
    assert list(m._serialize("any")) == ["name", "color", "gam_dry", "gam_wet"]
    drawn = []

    class Palette:
        @staticmethod
        def random():
            drawn.append(Color(1, 2, 3))
            return drawn[-1]

    monkeypatch.setattr(sd, "Color", Palette)
    assert sd._Material(1, 2).color is drawn[0] and sd._Material(1, 2, 0).color is drawn[1]
    own = Color.from_hollant(42495)
    m = sd._Material(1, 2, own, p=1, q=None, r="x")
    assert m.color is own and not drawn[2:]
    out = m._serialize("Sand")
    assert out == {"name": "Sand", "color": 42495, "gam_dry": 1.0, "gam_wet": 2.0, "p": 1,
                   "q": None, "r": "x"}
    assert list(out) == ["name", "color", "gam_dry", "gam_wet", "p", "q", "r"]
    assert list(vars(m)) == ["gam_dry", "gam_wet", "_color", "_kwargs"]
    with pytest.raises(TypeError):
        sd._Material(1, 2, None, 4)
    with pytest.raises(TypeError, match="Argument 'name' has incorrect type"):
        m._serialize(3)


def test_metadata_defaults_and_serialisation():
    assert sd.Metadata()._serialize() == {
        "date": "01/01/1900", "time": "00:00:00", "file_name": "-", "company": "-",
        "created_by": "-", "title_1": "-", "title_2": "-", "title_3": "-"}
    assert sd.Metadata(company=None)._serialize()["company"] is None
    assert list(vars(sd.Metadata())) == [
        "_file_name", "_company", "_created_by", "_title_1", "_title_2", "_title_3",
        "_write_date", "_write_time"]


def test_metadata_reads_the_clock_once_through_the_module(monkeypatch):
    class Clock(datetime.datetime):
        calls = 0

        @classmethod
        def now(cls, tz=None):
            cls.calls += 1
            return datetime.datetime(2024, 3, 5, 14, 7, 9)

    monkeypatch.setattr(sd, "datetime", Clock)
    out = sd.Metadata(write_date=True, write_time=True)._serialize()
    assert (out["date"], out["time"], Clock.calls) == ("05/03/2024", "14:07:09", 1)


@pytest.mark.parametrize(
    "kwargs, error, text",
    [
        ({"title_2": "x" * 50}, None, None),
        ({"title_2": "x" * 51}, ModelError,
         "Max amount of character of identification title is 50: 51 present."),
        ({"title_1": "x" * 60, "title_3": "x" * 70}, ModelError,
         "Max amount of character of identification title is 50: 60 present."),
        ({"title_1": None}, TypeError, None),
        ({"title_1": 5}, TypeError,
         "Argument 'title_1' has incorrect type (expected str, got int)"),
        ({"file_name": 5}, TypeError,
         "Argument 'file_name' has incorrect type (expected str, got int)"),
    ],
)
def test_metadata_refusals(kwargs, error, text):
    if error is None:
        sd.Metadata(**kwargs)
        return
    with pytest.raises(error) as info:
        sd.Metadata(**kwargs)
    if text:
        assert str(info.value) == text


# Vertical drains ----------------------------------------------------------------------------

def drain(drain_type=S.STRIP, c2c=1.0, width=0.1, **kwargs):
    base = {"thickness": 0.003, "grid": G.TRIANGULAR, "start_of_drainage": 0.0,
            "phreatic_level_in_drain": 0.0}
    base.update(kwargs)
    return sd.VerticalDrain(drain_type, 0, 100, 0, c2c, width, **base)


DRAIN_REFUSALS = [
    ({"thickness": 0}, "'thickness' must be set for vertical drain of type 'DrainType.STRIP'"),
    ({"thickness": 1000.5}, "'thickness' must be between 0.001 and 1000 (1000.5)"),
    ({"thickness": None, "c2c": 0}, "'thickness' must be set for vertical drain of type "
                                    "'DrainType.STRIP'"),
    ({"drain_type": S.COLUMN, "grid": None},
     "'grid' must be set for vertical drain of type 'DrainType.COLUMN'"),
    ({"drain_type": S.SAND_WALL, "schedule": sd.DrainageSimpleMode(0, 1, 2, 3)},
     "'position_drain' must be set for vertical drain of type 'DrainType.SAND_WALL' with "
     "schedule"),
    ({"start_of_drainage": None}, "'start_of_drainage' and 'phreatic_level_in_drain' must be set "
                                  "if drainage schedule is not of type 'List' (detailed input)"),
    ({"phreatic_level_in_drain": None}, "'start_of_drainage' and 'phreatic_level_in_drain' must "
                                        "be set if drainage schedule is not of type 'List' "
                                        "(detailed input)"),
    ({"start_of_drainage": 100001}, "'start_of_drainage' must be between 0 and 100000 (100001)"),
    ({"schedule": sd.DrainageSimpleMode(-1, 1, 2, 3)},
     "'schedule.begin_time' must be between 0 and 100000 (-1.0)"),
    ({"schedule": sd.DrainageSimpleMode(0, 100001, 2, 3)},
     "'schedule.end_time' must be between 0 and 100000 (100001.0)"),
    ({"schedule": sd.DrainageSimpleMode(0, 1, -2, 3)},
     "'schedule.underpressure' must be between 0 and 100000 (-2.0)"),
    ({"drain_type": S.SAND_WALL, "position_drain": 1,
      "schedule": sd.DrainageSimpleMode(0, 1, 2, 20000)},
     "'schedule.dewatering_head_or_pressure' must be between -10000 and 10000 (20000.0)"),
    ({"schedule": sd.DrainageSimpleMode(0, 1, 2, -100001)},
     "'schedule.dewatering_head_or_pressure' must be between -100000 and 100000 (-100001.0)"),
    ({"schedule": [(0, 200000, 0), (-1, 0, 0)]},
     "First entry (time) of all entries in 'schedule' must be between 0 and 100000"),
    ({"schedule": [(0, 0, 0), (1, -1, 0)]},
     "Second entry (underpressure) of all entries in 'schedule' must be between 0 and 100000"),
    ({"drain_type": S.SAND_WALL, "position_drain": 1, "schedule": [(10, 5, 20000)]},
     "Third entry (tube pressure) of all entries in 'schedule' must be between -10000 and 10000"),
    ({"schedule": [(10, 5, 200000)]},
     "Third entry (water head) of all entries in 'schedule' must be between -100000 and 100000"),
    ({"c2c": 0}, "'center_to_center' must be between 0.001 and 1000 (0.0)"),
    ({"width": 1000.5}, "'width_diameter' must be between 0.001 and 1000 (1000.5)"),
    ({"c2c": math.nan}, "'center_to_center' must be between 0.001 and 1000 (nan)"),
]


@pytest.mark.parametrize("kwargs, text", DRAIN_REFUSALS)
def test_drain_refusals(kwargs, text):
    with pytest.raises(ModelError) as info:
        drain(**kwargs)
    assert info.value.args == (text,)


@pytest.mark.parametrize(
    "kwargs",
    [
        {"thickness": 0.001}, {"thickness": 1000}, {"start_of_drainage": 100000},
        {"drain_type": S.COLUMN, "thickness": None},
        {"drain_type": S.SAND_WALL, "grid": None},
        {"drain_type": S.SAND_WALL, "schedule": [], "start_of_drainage": None},
        {"schedule": sd.DrainageSimpleMode(0, 1, 2, 20000)},
        {"schedule": [(10, 5, 20000, "more")], "start_of_drainage": None},
        {"drain_type": 7, "grid": G.RECTANGULAR},
    ],
)
def test_drains_accepted(kwargs):
    drain(**kwargs)


def test_drain_refuses_a_schedule_of_another_form():
    with pytest.raises(TypeError) as info:
        drain(schedule=((0, 1, 2),))
    assert info.value.args == ("schedule must be None, a DrainageSimpleMode or a list",)


def test_drain_signature_and_conversions():
    params = inspect.signature(sd.VerticalDrain).parameters
    assert list(params)[6:] == ["thickness", "position_drain", "grid", "start_of_drainage",
                                "phreatic_level_in_drain", "schedule"]
    assert sd.VerticalDrain.__init__.__defaults__ == (None,) * 6
    with pytest.raises(TypeError):
        sd.VerticalDrain(S.STRIP, None, 1, 0, 1, 0.1, 0.1)
    d = sd.VerticalDrain(S.COLUMN, 1, 2, 3, 1, 1, None, 4, G.RECTANGULAR, 5, 6)
    assert list(vars(d)) == [
        "_drain_type", "range_from", "range_to", "bottom_position", "center_to_center",
        "width_diameter", "_thickness", "_position_drain", "_grid", "_start_of_drainage",
        "_phreatic_level_in_drain", "_schedule"]
    assert (d.range_from, d.position_drain, d._start_of_drainage) == (1.0, 4, 5)


SIMPLE = sd.DrainageSimpleMode(1, 2, 3, 4)
DETAILED = [(1, 2, 3)]


@pytest.mark.parametrize(
    "kwargs, expected",
    [
        ({"drain_type": S.COLUMN, "thickness": None, "grid": G.UNDETERMINED},
         {"type": 1, "thickness": 0.001, "grid": 2, "schedule_type": 0, "begin_time": 0.0,
          "detailed_schedule": [(0.0, 40.0, 0.0)]}),
        ({"drain_type": S.SAND_WALL, "grid": None, "schedule": SIMPLE, "position_drain": 7},
         {"type": 2, "grid": 0, "position_drain": 7, "schedule_type": 1, "begin_time": 1.0,
          "end_time": 2.0, "underpressure": 3.0, "dewatering_head_or_pressure": 4.0,
          "detailed_schedule": [(0.0, 40.0, 0.0)]}),
        ({"schedule": DETAILED, "start_of_drainage": None, "phreatic_level_in_drain": None},
         {"schedule_type": 2, "start_of_drainage": 0.0, "phreatic_level": 0.0,
          "dewatering_head_or_pressure": 0.0, "detailed_schedule": DETAILED}),
    ],
)
def test_drain_serialisation(kwargs, expected):
    out = drain(**kwargs)._serialize()
    assert list(out) == [
        "type", "range_from", "range_to", "bottom_position", "center_to_center",
        "width_diameter", "thickness", "position_drain", "grid", "schedule_type",
        "start_of_drainage", "phreatic_level", "begin_time", "end_time", "underpressure",
        "dewatering_head_or_pressure", "detailed_schedule"]
    assert {k: out[k] for k in expected} == expected
    if "schedule" in kwargs and isinstance(kwargs["schedule"], list):
        assert out["detailed_schedule"] is kwargs["schedule"]


# 1D geometry and loads ----------------------------------------------------------------------

@pytest.mark.parametrize(
    "bottom, layers, text",
    [
        (0, [], "Provide at least 1 layer"),
        (-5, [(0, "a"), (0, "b")], "Each layer should have a top level lower than the layer "
                                   "above it (layer 2)"),
        (-5, [(0, "a"), (-1, "b"), (1, "c")], "Each layer should have a top level lower than "
                                              "the layer above it (layer 3)"),
        (0, [(0.0, "a")], "Each layer should have a top level above the bottom level"),
    ],
)
def test_geometry_1d_refusals(bottom, layers, text):
    with pytest.raises(ModelError) as info:
        sd._Geometry1D(bottom, layers)
    assert info.value.args == (text,)


def test_geometry_1d():
    layers = [(1.0, "Loam"), (0.0, "Sand")]
    g = sd._Geometry1D(-1, layers, -3)
    assert (g.bottom_level, g.top_level, g.phreatic_level) == (-1.0, 1.0, -3)
    assert g.layers == layers and g.layers is not layers and vars(g)["_layers"] is layers
    assert g._serialize() == {"layers": layers, "bottom_level": -1.0, "phreatic_level": -3}
    assert sd._Geometry1D(0, [(0.001, "a")]).top_level == 0.001


@pytest.mark.parametrize(
    "args, text",
    [
        (("n", [], 5), "time (5) cannot exceed end_time (0)."),
        (("n", [(0, 1)], 5, 0, 10.0, 10.0, True), "time (5) cannot exceed end_time (0)."),
        (("n", [(3, 1), (1, 1)], 5), "time (5) cannot exceed end_time (0)."),
        (("n", [(0, 1), (2, 1), (1, 1)]),
         "Points not monotonic ascending for x-coordinate: [(0, 1), (2, 1), (1, 1)]"),
    ],
)
def test_non_uniform_load_refusals(args, text):
    with pytest.raises(ModelError) as info:
        sd._NonUniformLoad(*args)
    assert info.value.args == (text,)


def test_non_uniform_load():
    points = [(0, 1), (0, 2), (3, 0)]
    load = sd._NonUniformLoad("n", points, -1)
    assert load.points is points
    assert list(vars(load)) == ["_name", "_points", "_time", "_end_time", "_gamma_dry",
                                "_gamma_wet", "_temporary"]
    assert load._serialize("other") == {
        "name": "n", "points": points, "time": -1, "end_time": 0, "gamma_dry": 10.0,
        "gamma_wet": 10.0, "temporary": False}
    sd._NonUniformLoad("n", []), sd._NonUniformLoad("n", [(1, 1)])
    with pytest.raises(TypeError, match="Argument 'name'"):
        sd._NonUniformLoad(b"n", [])
    with pytest.raises(ValueError):
        sd._NonUniformLoad("n", [(0, 1), (1, 2, 3)])


def test_uniform_load():
    load = sd._UniformLoad(1, 18, 2, 3)
    assert list(vars(load)) == ["time", "unit_weight", "height", "y_application"]
    out = load._serialize("load1")
    assert out == {"name": "load1", "type": 3, "time": 1, "unit_weight": 18.0, "height": 2.0,
                   "y_application": 3.0}
    assert list(out) == ["name", "type", "time", "unit_weight", "height", "y_application"]
    assert sd._UniformLoad(1, 18, 2, 3)._serialize(None)["name"] is None


def test_drainage_simple_mode():
    mode = sd.DrainageSimpleMode(1, 2, 3, 4)
    assert vars(mode) == {"begin_time": 1.0, "end_time": 2.0, "underpressure": 3.0,
                          "dewatering_head_or_pressure": 4.0}
    assert "Simple drainage schema; to be used in VerticalDrain." in sd.DrainageSimpleMode.__init__.__doc__
