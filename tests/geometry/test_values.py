"""Vector and Point: construction, arithmetic, indexing, equality within tolerances."""

import math

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.geometry import Point, Vector


def components(v):
    return (v.x, v.y, v.z)


class MyVector(Vector):
    pass


class MyPoint(Point):
    pass


def test_vector_construction_and_text():
    v = Vector(1, 2)
    assert components(v) == (1.0, 2.0, 0.0) and all(type(c) is float for c in components(v))
    assert v.coordinates == (1.0, 2.0, 0.0)
    assert repr(v) == "Vector(1.0, 2.0, 0.0)"
    assert repr(Vector(1e20, -0.5, math.inf)) == "Vector(1e+20, -0.5, inf)"
    assert vars(Vector(np.float32(1.5), True, np.int64(3))) == {"x": 1.5, "y": 1.0, "z": 3.0}
    with pytest.raises(OverflowError):
        Vector(10**400, 0)


@pytest.mark.parametrize(
    "result, expected",
    [
        (lambda: -Vector(1, 2, 3), (-1.0, -2.0, -3.0)),
        (lambda: Vector(1, 2, 3) + Vector(1, 2, 3), (2.0, 4.0, 6.0)),
        (lambda: Vector(1, 2, 3) - Vector(3, 2, 1), (-2.0, 0.0, 2.0)),
        (lambda: Vector(1, 2, 3) * 3, (3.0, 6.0, 9.0)),
        (lambda: 3 * Vector(1, 2, 3), (3.0, 6.0, 9.0)),
        (lambda: Vector(1, 0, 0).cross(Vector(0, 1, 0)), (0.0, 0.0, 1.0)),
        (lambda: Vector(3, 4, 0).normalize(), (0.6, 0.8, 0.0)),
        (lambda: Vector(1, 2, 3) + Point(1, 1, 1), (2.0, 3.0, 4.0)),
    ],
)
def test_vector_arithmetic(result, expected):
    v = result()
    assert type(v) is Vector and components(v) == expected


def test_vector_products_and_magnitudes():
    assert Vector(1, 2, 3).dot(Vector(1, 2, 3)) == 14.0
    v = Vector(3, 4, 0)
    assert (v.squared_magnitude, v.magnitude) == (25.0, 5.0)
    x, y, z = 0.1, 0.7, 1.3
    assert Vector(x, y, z).magnitude == math.sqrt(x**2 + y**2 + z**2)
    assert Vector(x, y, z).dot(Vector(z, x, y)) == x * z + y * x + z * y


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: Vector(0, 0, 0).normalize(), ValueError, "Null vector can't be normalized"),
        (lambda: Vector(1e-200, 0, 0).normalize(), ValueError, "Null vector can't be normalized"),
        (lambda: Vector(1e200, 0, 0).magnitude, OverflowError, None),
        (lambda: Vector(1, 0, 0) * Vector(1, 0, 0), TypeError, "must be real number, not Vector"),
        (lambda: Vector(1, 2, 3) + 1, AttributeError, None),
        (lambda: 1 + Vector(1, 2, 3), TypeError, None),
        (lambda: Vector(1, 2, 3)[-1], IndexError, "list index out of range"),
        (lambda: Vector(1, 2, 3)[3], IndexError, "list index out of range"),
        (lambda: Vector(1, 2, 3)[2**70], IndexError, "list index out of range"),
        (lambda: Vector(1, 2, 3)[1.0], TypeError, "list indices must be integers, not float"),
        (lambda: Point(1, 2, 3)[3], IndexError, "list index out of range"),
        (lambda: Point(1, 2, 3)[-1], IndexError, "list index out of range"),
        (lambda: Point(1, 2, 3)["x"], TypeError, "list indices must be integers, not str"),
        (lambda: hash(Vector(1, 2, 3)), TypeError, None),
        (lambda: hash(Point(0, 0)), TypeError, None),
    ],
)
def test_vector_and_point_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    if message is not None:
        assert str(info.value) == message


def test_null_vector_error_comes_from_the_division():
    with pytest.raises(ValueError) as info:
        Vector(0, 0, 0).normalize()
    assert isinstance(info.value.__context__, ZeroDivisionError)


@pytest.mark.parametrize("cls", [Vector, Point])
def test_indexing_and_lazy_iteration(cls):
    item = cls(1, 2, 3)
    assert (item[0], item[1], item[2], item[True]) == (1.0, 2.0, 3.0, 2.0)
    assert list(item) == [1.0, 2.0, 3.0]
    if cls is Vector:
        it = iter(item)
        item.x = 5.0  # read when the first item is requested
        assert list(it) == [5.0, 2.0, 3.0]


def test_results_keep_the_subclass():
    v, w = MyVector(1, 2, 3), MyVector(0, 1, 0)
    for r in (-v, v + w, v - w, v * 2, 2 * v, v.normalize(), v.cross(w)):
        assert type(r) is MyVector
    assert type(MyPoint(1, 2).copy()) is MyPoint


def test_reflected_product_goes_through_mul():
    class Doubling(Vector):
        def __mul__(self, other):
            return "mul %r" % other

    assert 3 * Doubling(1, 2, 3) == "mul 3.0"


@pytest.mark.parametrize("cls", [Vector, Point])
def test_equality_within_tolerances(cls, monkeypatch):
    a = cls(1, 2, 3)
    assert a == cls(1, 2, 3) and not a != cls(1, 2, 3)
    assert a == cls(1 + 5e-5, 2, 3 - 5e-5)
    assert a != cls(1, 2.001, 3)
    assert (a == (1, 2, 3)) is False
    other = Point(1, 2, 3) if cls is Vector else Vector(1, 2, 3)
    assert (a == other) is False
    # The tolerances are read from the module namespace when the comparison runs.
    monkeypatch.setattr(g, "ISCLOSE_ATOL", 0.0)
    assert a != cls(1 + 5e-5, 2, 3)


def test_point_construction_and_text():
    p = Point(1, 2)
    assert (p.x, p.y, p.z) == (1.0, 2.0, 0.0)
    assert vars(p) == {"_x": 1.0, "_y": 2.0, "_z": 0.0}
    assert repr(p) == "Point(1.000e+00, 2.000e+00, 0.000e+00)"
    assert repr(Point(-12345.678, 1e-7, math.nan)) == "Point(-1.235e+04, 1.000e-07, nan)"
    coordinates = p.coordinates
    assert coordinates.dtype == np.float64 and coordinates.tolist() == [1.0, 2.0, 0.0]
    coordinates[0] = 9
    assert p.x == 1.0 and p.coordinates[0] == 1.0
    with pytest.raises(AttributeError):
        p.x = 3


@pytest.mark.parametrize(
    "args, error, message",
    [
        ((None, 1), TypeError, "Cannot instantiate a Point with None."),
        ((1, None), TypeError, "Cannot instantiate a Point with None."),
        (("a", None), TypeError, "Cannot instantiate a Point with None."),
        ((1, 2, None), TypeError, "Cannot instantiate a Point with None."),
        (("a", 2), TypeError, "must be real number, not str"),
        ((1, 2, 3, 4), TypeError, "__init__() takes at most 4 positional arguments (5 given)"),
        ((1,), TypeError, "__init__() takes at least 3 positional arguments (2 given)"),
        ((10**400, 0), OverflowError, None),
    ],
)
def test_point_construction_errors(args, error, message):
    with pytest.raises(error) as info:
        Point(*args)
    if message is not None:
        assert str(info.value) == message


def test_point_vector_to():
    expected = (-1.0, -2.0, -3.0)
    for target in (Point(0, 0, 0), (0, 0, 0), [0, 0, 0], np.zeros(3)):
        v = Point(1, 2, 3).vector_to(target)
        assert type(v) is Vector and components(v) == expected
    assert type(MyPoint(1, 2, 3).vector_to(MyPoint(0, 0, 0))) is Vector
    with pytest.raises(IndexError):
        Point(1, 2, 3).vector_to((0, 0))


def test_point_copy_and_coincidence():
    p = MyPoint(1, 2, 3)
    q = p.copy()
    assert q == p and q is not p
    assert p.coincides_with(Point(1, 2, 3 + 1e-5))
    assert not Point(1, 2, 3).coincides_with(Vector(1, 2, 3))


def test_point_local_coordinates(monkeypatch):
    local = Point(1, 2, 3).get_local_coordinates(Point(1, 1, 1))
    assert local.dtype == np.float64 and local.tolist() == [0.0, 1.0, 2.0]
    assert Point(1, 2, 3).get_local_coordinates((1, 1, 1)).tolist() == [0.0, 1.0, 2.0]
    with pytest.raises(ValueError):
        Point(1, 2, 3).get_local_coordinates((1, 1))
    seen = []
    monkeypatch.setattr(g, "cartesian_to_spherical", lambda c: seen.append(c.tolist()) or "spherical")
    assert Point(0, 0, 5).get_local_coordinates((0, 0, 0), spherical=True) == "spherical"
    assert seen == [[0.0, 0.0, 5.0]]


def test_null_vector_error_chains_like_an_except_block():
    from tarnel.geometry import Line

    for raise_null in (lambda: Vector(0, 0, 0).normalize(),
                       lambda: Line((0, 0, 0), (1, 0, 0)).scale((0, 1, 1)).direction()):
        try:
            raise KeyError("outer")
        except KeyError:
            with pytest.raises(ValueError, match="^Null vector can't be normalized$") as info:
                raise_null()
        division = info.value.__context__
        assert isinstance(division, ZeroDivisionError)
        assert isinstance(division.__context__, KeyError)


@pytest.mark.parametrize(
    "components", [(3.878684761437256, -1.4724871478896535, 0.5), (0.1, 0.2, 0.3), (1e154, 1e-154, 7.0)])
def test_magnitudes_use_the_float_power(components):
    from tarnel.geometry import Line

    x, y, z = components
    expected = math.sqrt(x ** 2 + y ** 2 + z ** 2)
    assert Vector(*components).magnitude == expected
    assert Line((0, 0, 0), components).length == expected


def test_local_coordinates_propagate_iteration_errors():
    class Broken(Point):
        def __iter__(self):
            raise RuntimeError("no coordinates")

    with pytest.raises(RuntimeError, match="no coordinates"):
        Broken(1, 2).get_local_coordinates((0, 0, 0))
