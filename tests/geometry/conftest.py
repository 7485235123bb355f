"""Reference formulas shared by the triangle and polygon tests."""

import math
import types

import pytest


def polygon_moments(corners):
    """Centroidal second moments (Ix, Iy) of a closed ring by the standard polygon formulas."""
    ring = [(x, y) for x, y, *_ in corners]
    area = centre_x = centre_y = about_x = about_y = 0.0
    for (x0, y0), (x1, y1) in zip(ring, ring[1:] + ring[:1]):
        cross = x0 * y1 - x1 * y0
        area += cross / 2
        centre_x += (x0 + x1) * cross
        centre_y += (y0 + y1) * cross
        about_x += (y0 * y0 + y0 * y1 + y1 * y1) * cross
        about_y += (x0 * x0 + x0 * x1 + x1 * x1) * cross
    centre_x /= 6 * area
    centre_y /= 6 * area
    sign = math.copysign(1.0, area)
    return (sign * (about_x / 12 - area * centre_y**2), sign * (about_y / 12 - area * centre_x**2))


# The triangle measures written as Python float arithmetic, in the order the class evaluates them.
def triangle_area(corners):
    (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = corners
    u = (x1 - x0, y1 - y0, z1 - z0)
    v = (x2 - x0, y2 - y0, z2 - z0)
    product = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    return math.sqrt(product[0] ** 2 + product[1] ** 2 + product[2] ** 2) / 2


def triangle_centroid(corners):
    """Each axis added left to right: since 3.12 `sum` of floats rounds differently."""
    return tuple((a + b + c) / 3.0 for a, b, c in zip(*corners))


def triangle_moments(corners, area):
    def about(values):
        centre = (values[0] + values[1] + values[2]) / 3.0
        offsets = [value - centre for value in values]
        first, second, third = offsets
        return area * (first * first + second * second + third * third) / 12.0

    return about([c[1] for c in corners]), about([c[0] for c in corners])


@pytest.fixture
def shapes():
    """The reference formulas: polygon_moments, area, centroid and moments of a triangle."""
    return types.SimpleNamespace(
        polygon_moments=polygon_moments, area=triangle_area, centroid=triangle_centroid,
        moments=triangle_moments
    )


def glb_tree(file):
    """The node tree of an exported glb, from its roots: (extras label, matrix, has mesh, children)."""
    import json
    import struct

    import numpy as np

    data = file.getvalue_binary()
    size = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + size])
    nodes = doc["nodes"]

    def node(i):
        n = nodes[i]
        matrix = np.array(n.get("matrix", np.identity(4).T.ravel())).reshape(4, 4).T
        return {"label": (n.get("extras") or {}).get("tarnel-name"), "matrix": matrix,
                "mesh": "mesh" in n, "children": [node(c) for c in n.get("children", [])]}

    return [node(i) for i in doc["scenes"][doc.get("scene", 0)]["nodes"]]


@pytest.fixture
def exported():
    """Exports objects as glb: the node tree and the scene trimesh loads back from it."""
    import io

    import tarnel.geometry as g

    def export(*objects):
        file = g._GLTF.to_gltf(*objects)
        return glb_tree(file), g.trimesh.load(io.BytesIO(file.getvalue_binary()), file_type="glb")

    return export
