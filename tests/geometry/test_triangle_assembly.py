"""TriangleAssembly: the indexed mesh of a list of triangles; get_vertices_faces and add_point."""

import io
import math
import random
import re

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.geometry import Material, Point, Triangle, TriangleAssembly

from .test_gltf import document, tree


class MyPoint(Point):
    """Compared through its own equality: the fast route is for the module's own Point."""


class MyAssembly(TriangleAssembly):
    """Takes the objects' route: the fast route is for the module's own TriangleAssembly."""


ROUTES = [(TriangleAssembly, Point), (MyAssembly, Point), (TriangleAssembly, MyPoint)]


def triangles(rows, point=Point):
    return [Triangle(*(point(*c) for c in row)) for row in rows]


SQUARE = [[(0, 0, 0), (1, 0, 0), (0, 1, 0)], [(1, 0, 0), (1, 1, 0), (0, 1, 0)]]

COLLECTIONS = [
    # triangles, skip, vertices, faces
    ([], False, [], []),
    (SQUARE, False, [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [1.0, 1.0, 0.0]],
     [[0, 1, 2], [1, 3, 2]]),
    (SQUARE, True, [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [1.0, 0.0, 0.0],
                    [1.0, 1.0, 0.0], [0.0, 1.0, 0.0]], [[0, 1, 2], [3, 4, 5]]),
    # Within the tolerances a point reuses the vertex, which keeps its first coordinates.
    ([SQUARE[0], [(1 + 1e-6, 0, 0), (1, 1, 0), (0, 1e-6, 1)]], False,
     [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [1.0, 1.0, 0.0], [0.0, 1e-6, 1.0]],
     [[0, 1, 2], [1, 3, 4]]),
    # The points of one triangle are not merged with one another.
    ([[(0, 0, 0), (0, 0, 0), (0, 1, 0)]], False,
     [[0.0, 0.0, 0.0], [0.0, 0.0, 0.0], [0.0, 1.0, 0.0]], [[0, 1, 2]]),
    # Two collected vertices equal the new point: the later one wins.
    ([[(0, 0, 0), (5e-5, 0, 0), (0, 1, 0)], [(2.5e-5, 0, 0), (3, 0, 0), (0, 3, 0)]], False,
     [[0.0, 0.0, 0.0], [5e-5, 0.0, 0.0], [0.0, 1.0, 0.0], [3.0, 0.0, 0.0], [0.0, 3.0, 0.0]],
     [[0, 1, 2], [1, 3, 4]]),
    # A vertex equal to the first point is not tested against the second.
    ([SQUARE[0], [(0, 0, 0), (1e-5, 0, 0), (5, 5, 0)]], False,
     [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [1e-5, 0.0, 0.0], [5.0, 5.0, 0.0]],
     [[0, 1, 2], [0, 3, 4]]),
]


@pytest.mark.parametrize("cls, point", ROUTES)
@pytest.mark.parametrize("rows, skip, vertices, faces", COLLECTIONS)
def test_vertices_and_faces(rows, skip, vertices, faces, cls, point):
    assembly = cls(triangles(rows, point), skip_duplicate_vertices_check=skip)
    found = assembly._get_vertices_and_faces()
    assert found == (vertices, faces)
    assert all(type(value) is float for row in found[0] for value in row)
    mesh = assembly._to_trimesh()
    assert isinstance(mesh, g.trimesh.Trimesh)
    assert mesh.vertices.tolist() == vertices and len(mesh.faces) == len(faces)
    assert mesh.faces.tolist() == faces or not faces


def test_both_routes_agree_on_random_meshes():
    rng = random.Random(5)
    for _ in range(20):
        corners = [(rng.randint(0, 3), rng.randint(0, 3), rng.choice([0, 1e-5, 1]))
                   for _ in range(3 * rng.randint(1, 12))]
        rows = [corners[i:i + 3] for i in range(0, len(corners), 3)]
        expected = TriangleAssembly(triangles(rows))._get_vertices_and_faces()
        assert MyAssembly(triangles(rows))._get_vertices_and_faces() == expected
        assert TriangleAssembly(triangles(rows, MyPoint))._get_vertices_and_faces() == expected
        assert TriangleAssembly(tuple(triangles(rows)))._get_vertices_and_faces() == expected


def test_stored_attributes():
    given = triangles(SQUARE)
    material = Material("steel")
    assembly = TriangleAssembly(given, material=material, skip_duplicate_vertices_check=1)
    assert list(vars(assembly)) == ["_triangles", "material", "_skip_duplicate_vertices_check",
                                    "_transformation"]
    assert assembly._triangles is given and assembly.material is material
    assert assembly._skip_duplicate_vertices_check == 1
    assert np.array_equal(assembly._transformation, np.identity(4))
    assert assembly._name == "assembly"
    # Nothing is kept: a change of the triangles shows in the next collection.
    given.pop()
    assert assembly._get_vertices_and_faces()[1] == [[0, 1, 2]]


@pytest.mark.parametrize("make", [lambda: TriangleAssembly([]),
                                  lambda: TriangleAssembly([], material=None),
                                  lambda: TriangleAssembly([], material=0)])
def test_missing_material_gives_each_assembly_its_own(make):
    a, b = make(), make()
    assert isinstance(a.material, Material) and a.material.name == "default-material"
    assert a.material is not b.material


FAILURES = [
    (lambda: TriangleAssembly(t for t in triangles(SQUARE))._get_vertices_and_faces(), TypeError,
     "object of type 'generator' has no len()"),
    (lambda: TriangleAssembly([short_profile()])._get_vertices_and_faces(), ValueError,
     "not enough values to unpack (expected 3, got 2)"),
    (lambda: TriangleAssembly([lacking_z()])._get_vertices_and_faces(), AttributeError,
     "'Flat' object has no attribute 'z'"),
    (lambda: TriangleAssembly([], material="steel")._to_trimesh(), AttributeError,
     "'str' object has no attribute '_to_trimesh'"),
]


def short_profile():
    triangle = triangles(SQUARE)[0]
    triangle.profile = triangle.profile[:2]
    return triangle


def lacking_z():
    class Flat(tuple):
        x = property(lambda self: self[0])
        y = property(lambda self: self[1])

    triangle = triangles(SQUARE)[0]
    triangle.profile = [Flat((0, 0)), Flat((1, 0)), Flat((0, 1))]
    return triangle


@pytest.mark.parametrize("call, error, message", FAILURES)
def test_failures(call, error, message):
    with pytest.raises(error, match=f"^{re.escape(message)}$"):
        call()


def test_to_trimesh_goes_through_self():
    class Fixed(TriangleAssembly):
        def _get_vertices_and_faces(self):
            return [[0, 0, 0], [1, 0, 0], [0, 1, 0]], [[0, 2, 1]]

    mesh = Fixed([]).translate((1, 0, 0))._to_trimesh()
    assert mesh.faces.tolist() == [[0, 2, 1]] and mesh.vertices.tolist()[1] == [1.0, 0.0, 0.0]


def test_glb_export_loads_back():
    assembly = TriangleAssembly(triangles(SQUARE)).translate((0, 0, 2))
    file = g._GLTF.to_gltf(assembly)
    scene = g.trimesh.load(io.BytesIO(file.getvalue_binary()), file_type="glb")
    [mesh] = scene.geometry.values()
    assert len(mesh.vertices) == 4 and len(mesh.faces) == 2
    (node,) = tree(document(file))
    assert node["extras"] == {"tarnel-name": "assembly"} and node["children"] == []
    assert node["matrix"] == assembly._transformation.tolist()


# --- The module functions -------------------------------------------------------------------


def test_get_vertices_faces_always_merges(monkeypatch):
    rows = SQUARE
    assert g.get_vertices_faces(triangles(rows)) == (
        [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [1.0, 1.0, 0.0]],
        [[0, 1, 2], [1, 3, 2]])
    made = []

    class Recording(TriangleAssembly):
        def __init__(self, *args, **kwargs):
            made.append(kwargs)
            super().__init__(*args, **kwargs)

    monkeypatch.setattr(g, "TriangleAssembly", Recording)
    g.get_vertices_faces(triangles(rows))
    assert made == [{"skip_duplicate_vertices_check": False}]


A, B = Point(0, 0), Point(1, 0)

ADDITIONS = [
    # unique points, point, expected list, index
    ([A, B], Point(1, 0), [A, B], 1),
    ([A, B], Point(1 + 1e-6, 0), [A, B], 1),
    ([A, B], Point(2, 0), [A, B, "point"], 2),
    ([A, Point(1e-5, 0)], Point(0, 0), [A, Point(1e-5, 0)], 0),  # the first equal entry wins
    ((), Point(2, 0), ["point"], 0),
]


@pytest.mark.parametrize("unique, point, expected, index", ADDITIONS)
def test_add_point(unique, point, expected, index):
    before = list(unique)
    found, found_index = g.add_point(unique, point)
    assert found_index == index and type(found) is list and found is not unique
    assert found == [point if e == "point" else e for e in expected]
    assert list(unique) == before
    if "point" in expected:
        assert found[-1] is point


def test_add_point_takes_exactly_two_positional_arguments():
    with pytest.raises(TypeError, match=r"^add_point\(\) takes exactly 2 positional arguments "
                                        r"\(1 given\)$"):
        g.add_point([A])


# --- The vertex index against the scan ------------------------------------------------------


def scanned(rows, rtol, atol):
    """The definition's scan over the collected vertices, on plain floats."""

    def same(p, q):
        return all(math.isclose(a, b, rel_tol=rtol, abs_tol=atol) for a, b in zip(p, q))

    slots, faces = [], []
    for row in rows:
        face = [None, None, None]
        for k, v in enumerate(slots):
            if same(v, row[0]):
                face[0] = k
            elif same(v, row[1]):
                face[1] = k
            elif same(v, row[2]):
                face[2] = k
        for j in range(3):
            if face[j] is None:
                face[j] = len(slots)
                slots.append(row[j])
        faces.append(face)
    return [[float(c) for c in v] for v in slots], faces


def near_duplicates(rng, rtol, atol, count, specials=()):
    """Triangles of points on a few values per axis, each moved to just inside, onto or just
    outside the reach of the closeness test, so that the index's cells are tested at their
    bounds."""
    bases = [0.0, 1.0, -1.0, 123.456, 1e6, -3e7, 2.5e12] + list(specials)

    def moved(x):
        if not math.isfinite(x):
            return x
        reach = max(rtol * abs(x), atol)
        step = rng.choice([0.0, reach, -reach, reach / 2, 2 * reach, -2 * reach])
        y = x + step
        for _ in range(rng.choice([0, 0, 1, 2])):
            y = math.nextafter(y, rng.choice([math.inf, -math.inf]))
        return y

    corners = [tuple(moved(rng.choice(bases[:3 + rng.randint(0, len(bases) - 3)])) for _ in range(3))
               for _ in range(3 * count)]
    return [corners[i:i + 3] for i in range(0, len(corners), 3)]


TOLERANCES = [
    (1e-9, 1e-4), (1e-9, 0.0), (0.0, 1e-4), (0.0, 0.0), (1e-3, 10.0), (0.3, 0.0), (5.0, 1e-4),
    (1e-12, 1e-300), (0.0, 5e-324), (1e300, 0.0), (0.0, 1e308),
]


@pytest.mark.parametrize("rtol, atol", TOLERANCES)
def test_index_finds_the_vertex_the_scan_finds(monkeypatch, sanitized, rtol, atol):
    monkeypatch.setattr(g, "ISCLOSE_RTOL", rtol)
    monkeypatch.setattr(g, "ISCLOSE_ATOL", atol)
    rng = random.Random(hash((rtol, atol)))
    for _ in range(2 if sanitized else 6):
        rows = near_duplicates(rng, rtol, atol, rng.randint(1, 150))
        assert TriangleAssembly(triangles(rows))._get_vertices_and_faces() == scanned(rows, rtol, atol)


@pytest.mark.parametrize("special", [math.inf, -math.inf, math.nan, 1e308, 5e-324])
def test_index_with_values_at_the_ends_of_the_floats(special):
    rng = random.Random(3)
    rows = near_duplicates(rng, 1e-9, 1e-4, 100, specials=[special] * 4)
    found = TriangleAssembly(triangles(rows))._get_vertices_and_faces()
    expected = scanned(rows, 1e-9, 1e-4)
    assert found[1] == expected[1]
    assert np.array_equal(np.array(found[0]), np.array(expected[0]), equal_nan=True)


def test_index_on_a_grid_with_jitter_keeps_the_last_match():
    # Every grid point appears several times within the tolerance, so the scan's choice of the
    # last collected equal vertex decides every face.
    rng = random.Random(8)
    rows = []
    for _ in range(400):
        x, y = rng.randint(0, 6), rng.randint(0, 6)
        rows.append([(x + rng.uniform(-6e-5, 6e-5), y + rng.uniform(-6e-5, 6e-5), 0.0),
                     (x + 1.0, y, rng.choice([0.0, 9.9e-5, 1.01e-4])), (x, y + 1.0, 0.0)])
    assert TriangleAssembly(triangles(rows))._get_vertices_and_faces() == scanned(rows, 1e-9, 1e-4)
