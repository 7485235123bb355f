"""Benchmark of TriangleAssembly's vertex collection against a pure-Python implementation.

The mesh is a 100 x 100 quad grid, two triangles per quad (20,000 triangles, 60,000 points,
10,201 distinct vertices). Both sides collect the vertices and faces of the same Triangle
objects with the same "last equal vertex wins" rule and Point equality (math.isclose per
coordinate with ISCLOSE_RTOL and ISCLOSE_ATOL). The scan over every collected vertex would take
minutes in Python, so the Python twin uses a dictionary index: cells sized by the largest
tolerance a coordinate can have, each point looked up in its own and the neighbouring cells, as
the kit does in C++.

Run with the package installed:  python bench/solids_bench.py
"""

import math

import tarnel.geometry as kit
from tarnel.core import ISCLOSE_ATOL, ISCLOSE_RTOL
from timing import compare

NEIGHBOURS = [(dx, dy, dz) for dx in (-1, 0, 1) for dy in (-1, 0, 1) for dz in (-1, 0, 1)]


def quad_grid(n):
    point = [[kit.Point(i * 0.1, j * 0.1, 0.0) for j in range(n + 1)] for i in range(n + 1)]
    triangles = []
    for i in range(n):
        for j in range(n):
            a, b, c, d = point[i][j], point[i + 1][j], point[i + 1][j + 1], point[i][j + 1]
            triangles.append(kit.Triangle(a, b, c))
            triangles.append(kit.Triangle(a, c, d))
    return triangles


def same(p, q):
    return all(math.isclose(a, b, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL) for a, b in zip(p, q))


def python_vertices_and_faces(triangles):
    points = [(float(p.x), float(p.y), float(p.z)) for t in triangles for p in t.profile]
    sizes = [2 * max(ISCLOSE_RTOL * max((abs(p[a]) for p in points), default=0.0), ISCLOSE_ATOL)
             for a in range(3)]

    def cell(p):
        return (math.floor(p[0] / sizes[0]), math.floor(p[1] / sizes[1]), math.floor(p[2] / sizes[2]))

    cells, vertices, faces = {}, [], []
    for t in range(0, len(points), 3):
        corners = points[t:t + 3]
        face = []
        for j, p in enumerate(corners):
            found = -1
            x, y, z = cell(p)
            for dx, dy, dz in NEIGHBOURS:
                for k in reversed(cells.get((x + dx, y + dy, z + dz), ())):
                    if k <= found:
                        break
                    v = vertices[k]
                    if not any(same(v, q) for q in corners[:j]) and same(v, p):
                        found = k
                        break
            face.append(found)
        for j, p in enumerate(corners):
            if face[j] < 0:
                face[j] = len(vertices)
                cells.setdefault(cell(p), []).append(face[j])
                vertices.append(p)
        faces.append(face)
    return [list(v) for v in vertices], faces


def main():
    triangles = quad_grid(100)
    assembly = kit.TriangleAssembly(triangles)
    kit_result = assembly._get_vertices_and_faces()
    assert kit_result == python_vertices_and_faces(triangles)
    assert len(kit_result[0]) == 101 * 101 and len(kit_result[1]) == 20_000
    compare("TriangleAssembly of a 100x100 quad grid (20,000 triangles)",
            assembly._get_vertices_and_faces, lambda: python_vertices_and_faces(triangles),
            repeat=3, goal=20, width=62)


if __name__ == "__main__":
    main()
