"""Transformation matrices, unit vectors, mirrored copies, coplanarity and distance vectors."""

import math
import random
import re
import warnings

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.geometry import Line, Point, Vector


def translation(t):
    m = np.identity(4)
    m[:3, 3] = t
    return m


@pytest.mark.parametrize("direction", [Vector(1, 2, 3), [1, 2, 3], (1.0, 2.0, 3.0), np.array([1, 2, 3])])
def test_translation_matrix(direction):
    m = g.translation_matrix(direction)
    assert m.dtype == np.float64 and m.shape == (4, 4)
    assert m.tolist() == translation((1, 2, 3)).tolist()


def test_translation_matrix_forms():
    assert g.translation_matrix((0, 0, 0)).tolist() == np.identity(4).tolist()
    assert g.translation_matrix((0, 0, 0)) is not g.translation_matrix((0, 0, 0))
    assert g.translation_matrix(5)[:3, 3].tolist() == [5.0, 5.0, 5.0]
    with pytest.raises(ValueError):
        g.translation_matrix((1, 2))


@pytest.mark.parametrize("factors", [(2, 3, 4), (2, 3, 4, 5), Vector(2, 3, 4), np.array([2.0, 3.0, 4.0]),
                                     [np.float32(2), 3, 4.0]])
def test_scaling_matrix(factors):
    assert g.scaling_matrix(factors).tolist() == np.diag([2.0, 3.0, 4.0, 1.0]).tolist()


def test_scaling_matrix_errors():
    with pytest.raises(IndexError):
        g.scaling_matrix((2, 3))
    with pytest.raises(ValueError):
        g.scaling_matrix((2, "three", 4))


def reference_rotation(angle, direction, point=None):
    """The rotation as the formula is written with numpy."""
    sina, cosa = math.sin(angle), math.cos(angle)
    u = np.array(direction[:3], dtype=np.float64)
    u /= math.sqrt(np.dot(u, u))
    r = np.diag([cosa, cosa, cosa])
    r += np.outer(u, u) * (1.0 - cosa)
    u *= sina
    r += np.array([[0.0, -u[2], u[1]], [u[2], 0.0, -u[0]], [-u[1], u[0], 0.0]])
    m = np.identity(4)
    m[:3, :3] = r
    if point is not None:
        p = np.array(tuple(point), dtype=np.float64)
        m[:3, 3] = p - np.dot(r, p)
    return m


def test_rotation_matrix_quarter_turn():
    m = g.rotation_matrix(math.pi / 2, [0, 0, 1], [1, 0, 0])
    c = 6.123233995736766e-17
    assert m.tolist() == [[c, -1.0, 0.0, 0.9999999999999999], [1.0, c, 0.0, -1.0],
                          [0.0, 0.0, 1.0, 0.0], [0.0, 0.0, 0.0, 1.0]]
    origin = m @ [0, 0, 0, 1]
    assert np.allclose(origin, [1, -1, 0, 1])


def test_rotation_matrix_normalises_and_cuts_the_direction():
    a = 0.7
    assert g.rotation_matrix(a, [0, 0, 5]).tolist() == g.rotation_matrix(a, [0, 0, 1]).tolist()
    assert g.rotation_matrix(a, (0, 0, 1, 0)).tolist() == g.rotation_matrix(a, Vector(0, 0, 1)).tolist()
    assert g.rotation_matrix(a, [0, 0, 1])[:, 3].tolist() == [0.0, 0.0, 0.0, 1.0]


def test_rotation_matrix_follows_the_formula():
    rng = random.Random(11)
    for _ in range(300):
        angle = rng.uniform(-7, 7)
        direction = [rng.uniform(-3, 3) for _ in range(3)]
        point = [rng.uniform(-9, 9) for _ in range(3)]
        assert g.rotation_matrix(angle, direction).tolist() == reference_rotation(angle, direction).tolist()
        assert g.rotation_matrix(angle, direction, Point(*point)).tolist() == reference_rotation(
            angle, direction, point).tolist()


def test_rotation_matrix_of_unusual_arguments_goes_through_numpy():
    # numpy arrays, integer directions and arrays as points give the same matrix
    expected = g.rotation_matrix(1.0, [1.0, 2.0, 2.0], [1.0, 2.0, 3.0])
    unusual = g.rotation_matrix(1, np.array([1, 2, 2]), np.array([1, 2, 3]))
    assert unusual.tolist() == expected.tolist()
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        m = g.rotation_matrix(1.0, (0, 0, 0))
    assert np.isnan(m[:3, :3]).all() and caught and caught[0].category is RuntimeWarning
    with pytest.raises(ValueError, match="math domain error"):
        g.rotation_matrix(math.inf, (0, 0, 1))
    with pytest.raises(ValueError):
        g.rotation_matrix(1.0, (0, 0, 1), (1, 2))
    with pytest.raises(TypeError, match="must be real number"):
        g.rotation_matrix("1", (0, 0, 1))


# A dict refuses the slice as a key: unhashable before 3.12, missing since slices hash.
@pytest.mark.parametrize("direction", [None, 5, {"x": 1}])
def test_rotation_matrix_cuts_the_direction_as_the_interpreter_does(direction):
    with pytest.raises((TypeError, KeyError)) as interpreter:
        direction[:3]
    expected = type(interpreter.value)
    with pytest.raises(expected, match=f"^{re.escape(str(interpreter.value))}$") as kit:
        g.rotation_matrix(0.5, direction)
    assert type(kit.value) is expected


def test_rotation_matrix_uses_the_module_unit_vector(monkeypatch):
    seen = []
    original = g.unit_vector
    monkeypatch.setattr(g, "unit_vector", lambda data: seen.append(data) or original(data))
    g.rotation_matrix(1.0, (0, 0, 2, 9))
    g.reflection_matrix((0, 0, 0), [0, 3, 0])
    assert seen == [(0, 0, 2), [0, 3, 0]]


def test_reflection_matrix():
    m = g.reflection_matrix([1, 0, 0], [2, 0, 0])
    assert m.tolist() == [[-1.0, 0.0, 0.0, 2.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0],
                          [0.0, 0.0, 0.0, 1.0]]
    assert (m @ [3, 0, 0, 1]).tolist() == [-1.0, 0.0, 0.0, 1.0]
    assert (m @ m).tolist() == np.identity(4).tolist()
    assert g.reflection_matrix(Point(1, 0, 0), Vector(2, 0, 0)).tolist() == m.tolist()


def test_reflection_matrix_follows_the_formula():
    rng = random.Random(12)
    for _ in range(300):
        point = [rng.uniform(-9, 9) for _ in range(3)]
        normal = [rng.uniform(-3, 3) for _ in range(3)]
        n = np.array(normal, dtype=np.float64)
        n /= math.sqrt(np.dot(n, n))
        expected = np.identity(4)
        expected[:3, :3] -= 2.0 * np.outer(n, n)
        expected[:3, 3] = (2.0 * np.dot(tuple(point), n)) * n
        assert g.reflection_matrix(point, normal).tolist() == expected.tolist()


def test_unit_vector():
    assert g.unit_vector([3, 4]).tolist() == [0.6, 0.8]
    assert g.unit_vector((1.0, 2.0, 2.0)).tolist() == (np.array([1.0, 2.0, 2.0]) / 3.0).tolist()
    assert g.unit_vector([[3, 4], [6, 8]], axis=1).tolist() == [[0.6, 0.8], [0.6, 0.8]]
    whole = g.unit_vector([[3, 4], [6, 8]])
    assert whole.tolist() == (np.array([[3.0, 4.0], [6.0, 8.0]]) / math.sqrt(125)).tolist()
    data = [1.0, 2.0, 2.0]
    assert g.unit_vector(data) is not data and data == [1.0, 2.0, 2.0]


def test_unit_vector_into_an_output_array():
    buffer = np.empty(2)
    assert g.unit_vector([3, 4], out=buffer) is None
    assert buffer.tolist() == [0.6, 0.8]
    same = np.array([[3.0, 4.0], [0.0, 5.0]])
    assert g.unit_vector(same, axis=1, out=same) is None
    assert same.tolist() == [[0.6, 0.8], [0.0, 1.0]]


def test_unit_vector_of_zero_gives_nan_with_a_warning():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = g.unit_vector([0, 0, 0])
    assert np.isnan(result).all() and caught[0].category is RuntimeWarning


def test_mirror_object_copies_and_mirrors():
    line = Line((1, 0, 0), (2, 1, 0))
    copy = g.mirror_object(line, (0, 0, 0), (1, 0, 0))
    assert type(copy) is Line and copy is not line
    assert tuple(copy.start_point) == (-1.0, 0.0, 0.0) and tuple(copy.end_point) == (-2.0, 1.0, 0.0)
    assert copy._uuid.version == 1 and not hasattr(line, "_uuid")
    assert line._transformation.tolist() == np.identity(4).tolist()
    revolved = Line((1, 1), (3, 2)).revolve()
    assert g.mirror_object(revolved, (0, 0, 0), (0, 1, 0))._uuid != revolved._uuid


@pytest.mark.parametrize("obj, message", [(Point(1, 2), "Target object has no mirror method"), (5, None)])
def test_mirror_object_refuses_objects_without_mirror(obj, message):
    with pytest.raises(AttributeError) as info:
        g.mirror_object(obj, (0, 0, 0), (1, 0, 0))
    if message:
        assert str(info.value) == message


@pytest.mark.parametrize(
    "points, expected",
    [([(0, 3, 1), (0, 5, 1), (2, 3, 4), (2, 5, 4)], True),
     ([Point(0, 3, 1), Point(0, 5, 1), Point(2, 3, 4), Point(2, 5, 4)], True),
     ([(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)], False),
     ((np.zeros(3), np.array([1, 0, 0]), np.array([0, 1, 0]), np.array([0, 0, 1])), False),
     ([(0.1, 0.2, 0.3), (1.1, 0.2, 0.3), (0.1, 1.2, 0.3), (5.1, 7.2, 0.3), (2, 2, 0.1 + 0.2)], True),
     ([(0, 0), (1, 0), (0, 1), (5, 7), (3, 1)], True)],
)
def test_points_are_coplanar(points, expected):
    assert bool(g.points_are_coplanar(points)) is expected
    assert type(g.points_are_coplanar(points)) is np.bool_


def test_points_are_coplanar_edges():
    assert g.points_are_coplanar([None, None, None]) is True
    for points in ([(0, 0, 0), (1, 1, 1)], [[(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]]):
        with pytest.raises(ValueError, match="^Need at least 3 points$"):
            g.points_are_coplanar(points)
    with pytest.raises(TypeError):
        g.points_are_coplanar(p for p in [(0, 0, 0)] * 4)

    class Sized:
        def __len__(self):
            return 4

    with pytest.raises(TypeError, match="^'Sized' object is unsliceable$"):
        g.points_are_coplanar(Sized())
    with pytest.raises(ValueError):
        g.points_are_coplanar([(0, 0, 0), (1, 0), (0, 1, 0), (0, 0, 1)])


def test_lines_in_same_plane():
    assert not g.lines_in_same_plane(Line((0, 0, 0), (1, 0, 0)), Line((0, 1, 1), (0, 2, 1)))
    assert g.lines_in_same_plane(Line((0, 0, 0), (1, 0, 0)), Line((0, 1, 5), (1, 1, 5)))
    assert g.lines_in_same_plane(Line((0, 0, 0), (1, 1, 0)), Line((0, 1, 0), (1, 0, 0)))


def test_calculate_distance_vector():
    v = g.calculate_distance_vector(Point(1, 2, 3), Point(4, 6, 8))
    assert v.dtype == np.float64 and v.tolist() == [3.0, 4.0, 5.0]
    w = g.calculate_distance_vector((0, 0), (1, 2))
    assert w.dtype.kind == "i" and w.tolist() == [1, 2]
    with pytest.raises(ValueError):
        g.calculate_distance_vector((0, 0), (1, 2, 3))
