"""Cartesian, cylindrical and spherical coordinates, and the RD and WGS84 conversion."""

import math
import random
import warnings
from fractions import Fraction

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.geometry import Point, RDWGSConverter
from tests.interpreter import FLOAT_DIVISION, too_many


PI = math.pi


# --- The formulas evaluated by the interpreter, for bit-for-bit comparison --------------------


def py_cartesian_to_cylindrical(coordinates):
    x, y, z = coordinates
    return [math.sqrt(x**2 + y**2), math.atan2(y, x), z]


def py_cylindrical_to_cartesian(coordinates):
    rho, phi, z = coordinates
    return [rho * math.cos(phi), rho * math.sin(phi), z]


def py_cartesian_to_spherical(p):
    r = math.sqrt(p[0]**2 + p[1]**2 + p[2]**2)
    return [r, math.acos(p[2] / r), math.atan2(p[1], p[0])]


def py_spherical_to_cartesian(coordinates):
    r, theta, phi = coordinates
    return [r * math.sin(theta) * math.cos(phi), r * math.sin(theta) * math.sin(phi),
            r * math.cos(theta)]


LAT = [(0, 1, 3235.65389), (2, 0, -32.58297), (0, 2, -0.2475), (2, 1, -0.84978), (0, 3, -0.0655),
       (2, 2, -0.01709), (1, 0, -0.00738), (4, 0, 0.0053), (2, 3, -0.00039), (4, 1, 0.00033),
       (1, 1, -0.00012)]
LON = [(1, 0, 5260.52916), (1, 1, 105.94684), (1, 2, 2.45656), (3, 0, -0.81885), (1, 3, 0.05594),
       (3, 1, -0.05607), (0, 1, 0.01199), (3, 2, -0.00256), (1, 4, 0.00128), (0, 2, 0.00022),
       (2, 0, -0.00022), (5, 0, 0.00026)]
X_TERMS = [(0, 1, 190094.945), (1, 1, -11832.228), (2, 1, -114.221), (0, 3, -32.391),
           (1, 0, -0.705), (3, 1, -2.34), (1, 3, -0.608), (0, 2, -0.008), (2, 3, 0.148)]
Y_TERMS = [(1, 0, 309056.544), (0, 2, 3638.893), (2, 0, 73.077), (1, 2, -157.984),
           (3, 0, 59.788), (0, 1, 0.433), (2, 2, -6.439), (1, 1, -0.032), (0, 4, 0.092),
           (1, 4, -0.054)]


def series(terms, a, b):
    total = 0.0
    for p, q, k in terms:
        total += k * a**p * b**q
    return total


def py_rd_to_wgs(coords):
    dx = 1e-5 * (coords[0] - 155000)
    dy = 1e-5 * (coords[1] - 463000)
    return [52.1551744 + series(LAT, dx, dy) / 3600.0, 5.38720621 + series(LON, dx, dy) / 3600.0]


def py_wgs_to_rd(coords):
    dphi = 0.36 * (coords[0] - 52.1551744)
    dlam = 0.36 * (coords[1] - 5.38720621)
    return [series(X_TERMS, dphi, dlam) + 155000, series(Y_TERMS, dphi, dlam) + 463000]


def as_list(arr):
    assert isinstance(arr, np.ndarray) and arr.dtype == np.float64 and arr.shape == (3,)
    return arr.tolist()


# --- Cartesian, cylindrical and spherical coordinates ----------------------------------------

TRIPLES = [
    (g.cartesian_to_cylindrical, (1, 1, 5), [math.sqrt(2), PI / 4, 5.0]),
    (g.cartesian_to_cylindrical, (-1, 0, 0), [1.0, PI, 0.0]),
    (g.cartesian_to_cylindrical, (0, -1, 0), [1.0, -PI / 2, 0.0]),
    (g.cartesian_to_cylindrical, (0, 0, 3), [0.0, 0.0, 3.0]),
    (g.cylindrical_to_cartesian, (2, PI / 2, 1), [2 * math.cos(PI / 2), 2.0, 1.0]),
    (g.cylindrical_to_cartesian, (0, 0, 7), [0.0, 0.0, 7.0]),
    (g.cartesian_to_spherical, (0, 0, 5), [5.0, 0.0, 0.0]),
    (g.cartesian_to_spherical, (0, 0, -5), [5.0, PI, 0.0]),
    (g.cartesian_to_spherical, (1, 0, 0, 99), [1.0, PI / 2, 0.0]),
    (g.spherical_to_cartesian, (1, PI / 2, 0), [1.0, 0.0, math.cos(PI / 2)]),
]


@pytest.mark.parametrize("function, argument, expected", TRIPLES)
def test_conversion_results(function, argument, expected):
    assert as_list(function(argument)) == expected


# Any iterable of three items unpacks; cartesian_to_spherical indexes instead.
@pytest.mark.parametrize("argument", [
    (3.0, 4.0, 12.0), [3, 4, 12], np.array([3.0, 4.0, 12.0]), Point(3, 4, 12),
    np.array([3, 4, 12]), (np.float64(3), 4, 12.0),
])
def test_argument_forms(argument):
    for function, reference in [(g.cartesian_to_cylindrical, py_cartesian_to_cylindrical),
                                (g.cylindrical_to_cartesian, py_cylindrical_to_cartesian),
                                (g.cartesian_to_spherical, py_cartesian_to_spherical),
                                (g.spherical_to_cartesian, py_spherical_to_cartesian)]:
        assert as_list(function(argument)) == [float(v) for v in reference(argument)]
    assert as_list(g.cartesian_to_cylindrical(iter((3, 4, 12)))) == [5.0, math.atan2(4, 3), 12.0]


TOO_FEW = "not enough values to unpack (expected 3, got 2)"
OVERFLOW = "(34, 'Numerical result out of range')"

FAILURES = [
    (g.cartesian_to_cylindrical, (1, 2), ValueError, TOO_FEW),
    (g.cartesian_to_cylindrical, (1, 2, 3, 4), ValueError, too_many((1, 2, 3, 4), 3)),
    (g.cylindrical_to_cartesian, [1, 2], ValueError, TOO_FEW),
    (g.spherical_to_cartesian, np.zeros(4), ValueError, too_many(np.zeros(4), 3)),
    (g.spherical_to_cartesian, 5, TypeError, "cannot unpack non-iterable int object"),
    (g.cartesian_to_spherical, (1, 2), IndexError, "tuple index out of range"),
    (g.cartesian_to_spherical, [1, 2], IndexError, "list index out of range"),
    (g.cartesian_to_spherical, 5, TypeError, "'int' object is not subscriptable"),
    (g.cartesian_to_spherical, (0, 0, 0), ZeroDivisionError, FLOAT_DIVISION),
    (g.cartesian_to_spherical, (0.0, 0.0, 1e-200), ZeroDivisionError, FLOAT_DIVISION),
    (g.cartesian_to_cylindrical, ("1", 2, 3), TypeError,
     "unsupported operand type(s) for ** or pow(): 'str' and 'int'"),
    (g.cylindrical_to_cartesian, (1, "0", 3), TypeError, "must be real number, not str"),
    (g.spherical_to_cartesian, (1, 0, None), TypeError, "must be real number, not NoneType"),
    (g.cartesian_to_cylindrical, (1e200, 0, 0), OverflowError, OVERFLOW),
    (g.cartesian_to_spherical, (0, 0, 1e300), OverflowError, OVERFLOW),
]


@pytest.mark.parametrize("function, argument, error, message", FAILURES)
def test_conversion_failures(function, argument, error, message):
    with pytest.raises(error) as info:
        function(argument)
    assert str(info.value) == message


def test_spherical_origin_of_an_array_is_undefined():
    with pytest.warns(RuntimeWarning, match="invalid value encountered"):
        r, theta, phi = g.cartesian_to_spherical(np.zeros(3))
    assert (r, phi) == (0.0, 0.0) and math.isnan(theta)


def test_results_equal_the_formulas_bit_for_bit():
    rng = random.Random(7)
    triples = [tuple(rng.uniform(-50, 50) for _ in range(3)) for _ in range(3000)]
    triples += [(rng.randint(-9, 9), rng.randint(-9, 9), rng.randint(1, 9)) for _ in range(200)]
    # Integers beyond 2**26 square exactly in the interpreter, not in doubles.
    triples += [(2**40 + 1, 3, 2**30 + 7), (-(2**60), 2**53 + 1, 5), (1e-160, 3e-161, 2e-160)]
    for p in triples:
        for function, reference in [(g.cartesian_to_cylindrical, py_cartesian_to_cylindrical),
                                    (g.cylindrical_to_cartesian, py_cylindrical_to_cartesian),
                                    (g.cartesian_to_spherical, py_cartesian_to_spherical),
                                    (g.spherical_to_cartesian, py_spherical_to_cartesian)]:
            expected = [float(v) for v in reference(p)]
            assert as_list(function(p)) == expected, (function.__name__, p)
            assert as_list(function(np.array(p, dtype=float))) == [
                float(v) for v in reference(np.array(p, dtype=float))]


def test_there_and_back():
    rng = random.Random(3)
    for _ in range(500):
        p = [rng.uniform(-10, 10) for _ in range(3)]
        back = g.spherical_to_cartesian(g.cartesian_to_spherical(p))
        assert np.allclose(back, p, rtol=1e-12, atol=1e-12)
        back = g.cylindrical_to_cartesian(g.cartesian_to_cylindrical(p))
        assert np.allclose(back, p, rtol=1e-12, atol=1e-12)


def test_local_spherical_coordinates_go_through_the_module_name(monkeypatch):
    local = Point(0, 0, 5).get_local_coordinates((0, 0, 0), spherical=True)
    assert as_list(local) == [5.0, 0.0, 0.0]
    seen = []
    monkeypatch.setattr(g, "cartesian_to_spherical", lambda p: seen.append(p.tolist()) or "patched")
    assert Point(1, 2, 3).get_local_coordinates(Point(1, 1, 1), spherical=True) == "patched"
    assert seen == [[0.0, 1.0, 2.0]]


# --- RD and WGS84 ------------------------------------------------------------------------------

RD_CORNERS = [((-7000, 289000), (50.56846369435836, 3.100559333335453)),
              ((300000, 629000), (53.627020058901856, 7.578928993560541))]


@pytest.fixture
def caught():
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        yield seen


def test_reference_point_converts_exactly(caught):
    assert RDWGSConverter.from_rd_to_wgs((155000, 463000)) == [52.1551744, 5.38720621]
    x, y = RDWGSConverter.from_wgs_to_rd((52.1551744, 5.38720621))
    assert (x, y) == (155000.0, 463000.0) and type(x) is float and type(y) is float
    assert caught == []


@pytest.mark.parametrize("rd, wgs", RD_CORNERS)
def test_corners_of_the_domain(rd, wgs, caught):
    lat, lon = RDWGSConverter.from_rd_to_wgs(rd)
    assert abs(lat - wgs[0]) < 1e-12 and abs(lon - wgs[1]) < 1e-12
    RDWGSConverter.from_wgs_to_rd(wgs)
    assert caught == []


def test_documented_points_and_round_trip():
    lat, lon = RDWGSConverter.from_rd_to_wgs((100000, 400000))
    assert abs(lat - 51.5862200) < 1e-7 and abs(lon - 4.5935989) < 1e-7
    x, y = RDWGSConverter.from_wgs_to_rd((51.58622, 4.59360))
    assert abs(x - 100000 - 0.0737) < 1e-3 and abs(400000 - y - 0.0036) < 1e-3
    x, y = RDWGSConverter.from_wgs_to_rd((lat, lon))
    assert abs(x - 100000) < 0.001 and abs(y - 400000) < 0.001


X_OUT = "The given x-coordinate lies outside of the RD coordinate system bounds."
Y_OUT = "The given y-coordinate lies outside of the RD coordinate system bounds."
LAT_OUT = "The given latitude lies outside of the RD coordinate system bounds."
LON_OUT = "The given longitude lies outside of the RD coordinate system bounds."

WARNINGS = [
    (RDWGSConverter.from_rd_to_wgs, (300000, 400000), []),
    (RDWGSConverter.from_rd_to_wgs, (300000.5, 400000), [X_OUT]),
    (RDWGSConverter.from_rd_to_wgs, (-7000.5, 400000), [X_OUT]),
    (RDWGSConverter.from_rd_to_wgs, (155000, 288999), [Y_OUT]),
    (RDWGSConverter.from_rd_to_wgs, [-8000, 700000], [X_OUT, Y_OUT]),
    (RDWGSConverter.from_rd_to_wgs, (Fraction(-8000), 700000), [X_OUT, Y_OUT]),
    (RDWGSConverter.from_wgs_to_rd, (50.56846369435836, 7.578928993560541), []),
    (RDWGSConverter.from_wgs_to_rd, (50, 5), [LAT_OUT]),
    (RDWGSConverter.from_wgs_to_rd, (52, 8), [LON_OUT]),
    (RDWGSConverter.from_wgs_to_rd, (0, 0), [LAT_OUT, LON_OUT]),
]


@pytest.mark.parametrize("convert, coords, messages", WARNINGS)
def test_outside_the_domain_warns_and_converts(convert, coords, messages, caught):
    result = convert(coords)
    assert [str(w.message) for w in caught] == messages
    assert all(w.category is UserWarning for w in caught)
    assert isinstance(result, list) and len(result) == 2 and all(type(v) is float for v in result)


@pytest.mark.parametrize("convert, reference", [
    (RDWGSConverter.from_rd_to_wgs, py_rd_to_wgs), (RDWGSConverter.from_wgs_to_rd, py_wgs_to_rd)])
def test_series_equal_the_formulas_bit_for_bit(convert, reference, caught):
    rng = random.Random(11)
    if convert is RDWGSConverter.from_rd_to_wgs:
        points = [(rng.uniform(-7000, 300000), rng.uniform(289000, 629000)) for _ in range(3000)]
        points += [(rng.randint(-7000, 300000), rng.randint(289000, 629000)) for _ in range(300)]
        points += [(2**60 + 1, 3), (Fraction(100001, 3), 400000.5)]
    else:
        points = [(rng.uniform(50.5, 53.7), rng.uniform(3, 7.6)) for _ in range(3000)]
        points += [(52, 5), (-90, 180), (Fraction(104, 2), 4.5)]
    for p in points:
        assert convert(p) == reference(p), p
    # numpy numbers go through the interpreter's arithmetic and come back as they do there.
    result = convert((np.float64(52), np.float64(5)))
    assert result == reference((np.float64(52), np.float64(5)))
    assert [type(v) for v in result] == [np.float64, np.float64]


def test_inputs_are_read_by_index():
    expected = RDWGSConverter.from_rd_to_wgs((100000, 400000))
    assert RDWGSConverter.from_rd_to_wgs([100000.0, 400000.0, "ignored"]) == expected
    assert RDWGSConverter.from_rd_to_wgs({0: 100000, 1: 400000}) == expected


def test_class_attributes_are_read_at_each_call(monkeypatch):
    class Shifted(RDWGSConverter):
        X0 = 0

    assert Shifted.from_rd_to_wgs((155000, 463000)) == [52.1551744, 5.38720621]
    monkeypatch.setattr(RDWGSConverter, "X0", 156000)
    monkeypatch.setattr(RDWGSConverter, "lam0", 5.0)
    assert RDWGSConverter.from_rd_to_wgs((156000, 463000)) == [52.1551744, 5.0]
    assert RDWGSConverter.from_wgs_to_rd((52.1551744, 5.0)) == [156000.0, 463000.0]
    monkeypatch.setattr(RDWGSConverter, "phi0", "52")
    with pytest.raises(TypeError, match=r"^can only concatenate str \(not \"float\"\) to str$"):
        RDWGSConverter.from_rd_to_wgs((156000, 463000))


def test_the_converter_is_looked_up_by_its_module_name(monkeypatch):
    class Other:
        X0, Y0, phi0, lam0 = 155000, 463000, 1.0, 2.0

    convert = RDWGSConverter.from_rd_to_wgs
    monkeypatch.setattr(g, "RDWGSConverter", Other)
    assert convert((155000, 463000)) == [1.0, 2.0]


RD_FAILURES = [
    (RDWGSConverter.from_rd_to_wgs, 5, TypeError, "'int' object is not subscriptable"),
    (RDWGSConverter.from_rd_to_wgs, (155000,), IndexError, "tuple index out of range"),
    (RDWGSConverter.from_wgs_to_rd, [52], IndexError, "list index out of range"),
    (RDWGSConverter.from_rd_to_wgs, ("1", 2), TypeError,
     "'<' not supported between instances of 'str' and 'int'"),
    (RDWGSConverter.from_wgs_to_rd, (52, None), TypeError,
     "'<' not supported between instances of 'NoneType' and 'float'"),
    (RDWGSConverter.from_rd_to_wgs, (1e300, 463000), OverflowError, OVERFLOW),
]


@pytest.mark.parametrize("convert, coords, error, message", RD_FAILURES)
def test_conversion_failures_rd(convert, coords, error, message):
    with pytest.raises(error) as info, warnings.catch_warnings():
        warnings.simplefilter("ignore")
        convert(coords)
    assert str(info.value) == message


def test_warnings_filtered_as_errors_stop_the_conversion():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning, match=f"^{X_OUT}$"):
            RDWGSConverter.from_rd_to_wgs((400000, 700000))
