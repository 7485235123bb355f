"""Extrusion, RectangularExtrusion, SquareBeam, ArcExtrusion, CircularExtrusion and CartesianAxes."""

import io
import logging
import math
import re

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.core import Color
from tarnel.geometry import (ArcExtrusion, CartesianAxes, CircularExtrusion, Extrusion, Line, Material, Point,
                             RectangularExtrusion, SquareBeam, _GLTF)

from .test_gltf import document, tree

SQUARE = [(1, 1), (1, 2), (2, 2), (2, 1), (1, 1)]
NON_MATCHING = "An Extrusion is made with non-matching start and end-point. This is not supported."
COUNTER_CLOCKWISE = "An Extrusion is made with a counter-clockwise circumference. This is not supported."


def points(coordinates):
    return [Point(*c) for c in coordinates]


def reference_placement(start, end, profile_rotation=0.0):
    """The placement as the definition writes it, in Python floats and numpy products."""
    s, e = np.array(list(start)), np.array(list(end))
    dx, dy, dz = e - s
    alpha = math.atan2(dx, dz)
    beta = math.atan2(dy, math.sqrt(dx ** 2 + dz ** 2))
    t = (g.rotation_matrix(alpha, (0, 1, 0)) @ g.rotation_matrix(-beta, (1, 0, 0))
         @ g.rotation_matrix(math.radians(profile_rotation), (0, 0, 1)))
    t[:3, 3] = s
    return t


def placed(matrix, point):
    return (matrix @ np.array([point[0], point[1], point[2], 1.0]))[:3]


def bounds(obj):
    scene = g.trimesh.load(io.BytesIO(_GLTF.to_gltf(obj).getvalue_binary()), file_type="glb")
    return np.round(scene.bounds, 9).tolist()


# --- Extrusion ------------------------------------------------------------------------------

@pytest.mark.parametrize("profile, start, end, box", [
    (SQUARE, (4, 1, 0), (4, 1, 1), [[5, 2, 0], [6, 3, 1]]),
    ([(-0.5, -0.5), (-0.5, 0.5), (0.5, 0.5), (0.5, -0.5), (-0.5, -0.5)], (2, 2, 0), (2, 2, 1),
     [[1.5, 1.5, 0], [2.5, 2.5, 1]]),
])
def test_documented_boxes(profile, start, end, box):
    assert bounds(Extrusion(points(profile), Line(Point(*start), Point(*end)))) == box


# (end point from the origin, profile rotation, local x-axis, local y-axis)
AXES = [
    ((0, 0, 1), 0, (1, 0, 0), (0, 1, 0)),
    ((0, 0, 1), 90, (0, 1, 0), (-1, 0, 0)),
    ((0, 0, -1), 0, (-1, 0, 0), (0, 1, 0)),
    ((1, 0, 0), 0, (0, 0, -1), (0, 1, 0)),
    ((0, 1, 0), 0, (1, 0, 0), (0, 0, -1)),
    ((3, -2, 5), 33, None, None),
]


@pytest.mark.parametrize("end, rotation, x_axis, y_axis", AXES)
def test_placement(end, rotation, x_axis, y_axis):
    start = (1, 2, 3)
    line = Line(Point(*start), Point(*(s + d for s, d in zip(start, end))))
    extrusion = Extrusion(points(SQUARE), line, rotation)
    t = extrusion._transformation
    assert t.tolist() == reference_placement(line.start_point, line.end_point, rotation).tolist()
    assert extrusion.transformation is t and extrusion._generate_transformation_matrix().tolist() == t.tolist()
    if x_axis:
        assert np.allclose(t[:3, 0], x_axis) and np.allclose(t[:3, 1], y_axis)
        assert np.allclose(t[:3, 2], np.array(end) / np.linalg.norm(end))


def test_profile_rotation_places_a_profile_point():
    extrusion = Extrusion(points(SQUARE), Line(Point(0, 0, 0), Point(0, 0, 1)), profile_rotation=90)
    assert np.allclose(placed(extrusion._transformation, (1, 0, 0)), (0, 1, 0))


def test_parts():
    profile = points(SQUARE)
    line = Line(Point(0, 0, 0), Point(0, 0, 3))
    extrusion = Extrusion(profile, line)
    start, sides, end = extrusion._children
    assert type(start) is g.Polygon and type(sides) is g.TriangleAssembly and type(end) is g.Polygon
    assert [(p.x, p.y) for p in start.points] == [(2, 1), (2, 2), (1, 2), (1, 1)]
    assert [(p.x, p.y) for p in end.points] == [(1, 1), (1, 2), (2, 2), (2, 1)]
    assert start._transformation.tolist() == np.identity(4).tolist()
    assert end._transformation[:3, 3].tolist() == [0, 0, 3]
    triangles = sides._triangles
    assert len(triangles) == 8
    assert triangles[0].profile[0] is profile[1] and triangles[0].profile[1] is profile[0]
    assert [(p.x, p.y, p.z) for p in triangles[0].profile] == [(1, 2, 0), (1, 1, 0), (1, 2, 3)]
    assert [(p.x, p.y, p.z) for p in triangles[1].profile] == [(1, 2, 3), (1, 1, 0), (1, 1, 3)]
    assert start.material is sides.material is end.material is extrusion.material
    assert extrusion.profile is profile and extrusion.line is line and extrusion.geometries is line
    assert extrusion.material.name == "default-material"


def test_properties_follow_the_line_and_the_material():
    line = Line(Point(0, 0, 0), Point(0, 0, 2))
    first, second = Extrusion(points(SQUARE), line), Extrusion(points(SQUARE), line)
    assert first.material is not second.material
    assert first.uuid != second.uuid and re.fullmatch(r"[0-9a-f-]{36}", first.uuid)
    line.translate((0, 0, 1))
    assert first.length == 2.0
    material = Material("steel")
    assert Extrusion(points(SQUARE), line, material=material).material is material
    first.material = material
    assert first.material is material and all(child.material is material for child in first._children)
    assert not hasattr(first, "children")


@pytest.mark.parametrize("profile, message", [
    ([(1, 1), (1, 2), (2, 2), (2, 1)], NON_MATCHING),
    ([(1, 1), (2, 1), (2, 2), (1, 2), (1, 1)], COUNTER_CLOCKWISE),
    (SQUARE, None),
])
def test_profile_warnings(caplog, profile, message):
    with caplog.at_level(logging.WARNING, logger="tarnel"):
        Extrusion(points(profile), Line(Point(0, 0, 0), Point(0, 0, 1)))
    assert [r.getMessage() for r in caplog.records] == ([message] if message else [])
    assert all(r.name == "tarnel" for r in caplog.records)


@pytest.mark.parametrize("profile, error, message", [
    ([], IndexError, "list index out of range"),
    ([(0, 0, 1), (1, 0), (1, -1), (0, 0, 1)], ValueError, "Points should line in x,y-plane"),
    ([(0, 0), (1, 1), (0, 0)], ValueError, None),
])
def test_profiles_that_fail(profile, error, message):
    with pytest.raises(error) as info:
        Extrusion(points(profile), Line(Point(0, 0, 0), Point(0, 0, 1)))
    if message:
        assert str(info.value) == message


def test_glb_node_tree_of_an_extrusion():
    extrusion = Extrusion(points(SQUARE), Line(Point(0, 0, 0), Point(1, 0, 0)))
    (node,) = tree(document(_GLTF.to_gltf(extrusion)))
    assert node["extras"] == {"tarnel-name": "extrusion"} and node["matrix"] == extrusion._transformation.tolist()
    assert [c["extras"]["tarnel-name"] for c in node["children"]] == ["polygon", "assembly", "polygon"]
    assert node["children"][2]["matrix"] == np.array(g.translation_matrix((0, 0, 1.0))).tolist()


# --- RectangularExtrusion and SquareBeam ----------------------------------------------------

def test_rectangular_extrusion():
    line = Line(Point(0, 0, 0), Point(0, 0, 5))
    rect = RectangularExtrusion(2, 1, line)
    assert [(p.x, p.y) for p in rect.profile] == [(-1, 0.5), (1, 0.5), (1, -0.5), (-1, -0.5), (-1, 0.5)]
    assert (rect.width, rect.height, rect.cross_sectional_area, rect.inner_volume) == (2.0, 1.0, 2.0, 10.0)
    assert type(rect.width) is float and rect._name == "rectangular-extrusion"
    line.translate((0, 0, 1))
    assert rect.inner_volume == 10.0 and rect._transformation[:3, 3].tolist() == [0, 0, 0]
    assert bounds(RectangularExtrusion(2, 1, Line(Point(0, 0, 0), Point(0, 0, 5)), 90)) == [
        [-0.5, -1, 0], [0.5, 1, 5]]


def test_square_beam():
    beam = SquareBeam(1, 2, 3)
    assert bounds(beam) == [[-0.5, -1, -1.5], [0.5, 1, 1.5]]
    assert (beam.inner_volume, beam.length, beam._name) == (6.0, 3.0, "rectangular-extrusion")
    material = Material("oak")
    assert SquareBeam(1, 1, 1, material=material).material is material


def test_rectangle_turned_inside_out_warns(caplog):
    with caplog.at_level(logging.WARNING, logger="tarnel"):
        rect = RectangularExtrusion(-2, 1, Line(Point(0, 0, 0), Point(0, 0, 1)))
        RectangularExtrusion(-2, -1, Line(Point(0, 0, 0), Point(0, 0, 1)))
    assert [r.getMessage() for r in caplog.records] == [COUNTER_CLOCKWISE]
    assert rect.cross_sectional_area == -2.0


@pytest.mark.parametrize("make, error, message", [
    (lambda: RectangularExtrusion(0, 1, Line(Point(0, 0, 0), Point(0, 0, 1))), ValueError, None),
    (lambda: SquareBeam(1, 1, 0), ValueError, "Start and end point may not coincide"),
    (lambda: SquareBeam(1, 1), TypeError, "__init__() takes exactly 4 positional arguments (3 given)"),
    (lambda: RectangularExtrusion("1", 1, None), TypeError, "must be real number, not str"),
])
def test_rectangles_that_fail(make, error, message):
    with pytest.raises(error) as info:
        make()
    if message:
        assert str(info.value) == message


# --- ArcExtrusion ---------------------------------------------------------------------------

ARC_PROFILE = [(1, 1), (1, 2), (3, 2), (3, 1), (1, 1)]


def quarter_arc():
    return g.Arc(Point(1, 1, 0), Point(3, 1, 0), Point(1, 3, 0))


@pytest.mark.parametrize("n_segments, pieces", [((10,), 10), ((), 50), ((1,), 1)])
def test_arc_extrusion_pieces(n_segments, pieces):
    arc = quarter_arc()
    profile = points(ARC_PROFILE)
    extrusion = ArcExtrusion(profile, arc, 10, *n_segments)
    parts = extrusion._children
    assert len(parts) == pieces and all(type(p) is Extrusion for p in parts)
    chord = arc.discretize(pieces + 1)
    for i, part in enumerate(parts):
        assert part.profile is profile and part._profile_rotation == 10.0
        assert part.line.start_point == chord[i] and part.line.end_point == chord[i + 1]
    assert all(a.line.end_point == b.line.start_point for a, b in zip(parts, parts[1:]))
    assert all(part.material.name == "default-material" for part in parts)
    assert len({id(part.material) for part in parts}) == pieces
    assert extrusion._transformation.tolist() == np.identity(4).tolist()


def test_arc_extrusion_local_axes_and_shared_material():
    material = Material("shared")
    extrusion = ArcExtrusion(points(ARC_PROFILE), quarter_arc(), n_segments=10, material=material)
    assert all(part.material is material for part in extrusion._children)
    # Every chord of the quarter circle runs towards -x, so every local x-axis is +z.
    assert all(np.allclose(p._transformation[:3, 0], (0, 0, 1)) for p in extrusion._children)


# (arc start, end, local x-axis of the one piece): chords towards -x, +x and along y
@pytest.mark.parametrize("start, end, x_axis", [
    ((1, 0, 0), (0, 1, 0), (0, 0, 1)),
    ((0, 1, 0), (1, 0, 0), (0, 0, -1)),
    ((1, -1, 0), (1, 1, 0), (1, 0, 0)),
])
def test_arc_extrusion_piece_axes(start, end, x_axis):
    extrusion = ArcExtrusion(points(ARC_PROFILE), g.Arc(Point(0, 0, 0), Point(*start), Point(*end)),
                             n_segments=1)
    (piece,) = extrusion._children
    assert np.allclose(piece._transformation[:3, 0], x_axis)


@pytest.mark.parametrize("n_segments, error, message", [
    (0, ValueError, "Provides at least two points (start and end)"),
    (-2, ValueError, "Provides at least two points (start and end)"),
])
def test_arc_extrusion_refused_counts(n_segments, error, message):
    with pytest.raises(error, match=f"^{re.escape(message)}$"):
        ArcExtrusion(points(ARC_PROFILE), quarter_arc(), n_segments=n_segments)


def test_glb_node_tree_of_an_arc_extrusion():
    extrusion = ArcExtrusion(points(ARC_PROFILE), quarter_arc(), n_segments=3)
    (node,) = tree(document(_GLTF.to_gltf(extrusion)))
    assert node["extras"] == {"tarnel-name": "arc-extrusion"}
    assert [c["extras"]["tarnel-name"] for c in node["children"]] == ["extrusion"] * 3
    assert [c["matrix"] for c in node["children"]] == [p._transformation.tolist() for p in extrusion._children]
    with pytest.raises(AttributeError, match="^'ArcExtrusion' has no attribute 'children'$"):
        extrusion.children


def test_glb_of_an_arc_extrusion_loads_back():
    extrusion = ArcExtrusion(points(ARC_PROFILE), quarter_arc(), n_segments=3)
    scene = g.trimesh.load(io.BytesIO(_GLTF.to_gltf(extrusion).getvalue_binary()), file_type="glb")
    assert len(scene.geometry) == 9  # three pieces of two end faces and a side each
    assert np.allclose(scene.bounds, extrusion._to_trimesh().bounds)


# --- CircularExtrusion ----------------------------------------------------------------------

def reference_circular_placement(start, end):
    d = start.vector_to(end)
    alpha = math.atan2(d.x, d.z)
    beta = math.atan2(d.y, math.sqrt(d.x ** 2 + d.z ** 2))
    t = (g.rotation_matrix(alpha, (0, 1, 0)) @ g.rotation_matrix(-beta, (1, 0, 0))
         @ g.rotation_matrix(math.pi / 2, (1, 0, 0)))
    t[:3, 3] = list(g.Vector(start.x, start.y, start.z) + 0.5 * d)
    return t


@pytest.mark.parametrize("end, centre, axis", [
    ((0, 0, 2), (0, 0, 1), (0, 0, 1)),
    ((2, 0, 0), (1, 0, 0), (1, 0, 0)),
    ((1, -3, 2), (0.5, -1.5, 1), None),
])
def test_circular_placement(end, centre, axis):
    line = Line(Point(0, 0, 0), Point(*end))
    cylinder = CircularExtrusion(1, line)
    t = cylinder._transformation
    assert t.tolist() == reference_circular_placement(line.start_point, line.end_point).tolist()
    assert np.allclose(t[:3, 3], centre)
    if axis:
        assert np.allclose(t[:3, 1], axis)


def test_solid_cylinder():
    line = Line(Point(0, 0, 0), Point(0, 0, 2))
    cylinder = CircularExtrusion(1, line)
    assert (cylinder.radius, cylinder.length, cylinder.diameter) == (0.5, 2.0, 1.0)
    assert cylinder.cross_sectional_area == math.pi * 0.5 ** 2 and cylinder.shell_thickness is None
    assert cylinder.line is line and cylinder.material.name == "default-material"
    assert bounds(cylinder) == [[-0.5, -0.5, 0], [0.5, 0.5, 2]]
    mesh = cylinder._to_trimesh()
    assert np.allclose(mesh.bounds, [[-0.5, -1, -0.5], [0.5, 1, 0.5]])
    assert mesh.visual.material.name == "default-material"


@pytest.mark.parametrize("thickness, area, inner", [
    (0.5, math.pi * 0.25, None),
    (0.1, math.pi * (0.5 ** 2 - 0.4 ** 2), 0.4),
    (0, math.pi * (0.5 ** 2 - 0.5 ** 2), 0.5),
])
def test_tubes(thickness, area, inner):
    tube = CircularExtrusion(1, Line(Point(0, 0, 0), Point(0, 0, 2)), shell_thickness=thickness)
    assert tube.shell_thickness == thickness and tube.cross_sectional_area == area
    mesh = tube._to_trimesh()
    radii = np.round(np.hypot(mesh.vertices[:, 0], mesh.vertices[:, 2]), 9)
    assert radii.max() == 0.5
    if inner is not None:
        assert radii.min() == inner


@pytest.mark.parametrize("thickness, message", [
    (0.6, "'shell_thickness' of CircularExtrusion cannot be larger than its radius (0.6/0.5)"),
    (-0.1, "'shell_thickness' of CircularExtrusion cannot be smaller than 0"),
])
def test_refused_shell_thickness(thickness, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        CircularExtrusion(1, Line(Point(0, 0, 0), Point(0, 0, 2)), shell_thickness=thickness)


def test_circular_height_follows_the_line_and_the_node():
    line = Line(Point(0, 0, 0), Point(0, 0, 2))
    cylinder = CircularExtrusion(1, line, material=Material("pile"))
    (node,) = tree(document(_GLTF.to_gltf(cylinder)))
    assert node["extras"] == {"tarnel-name": "circular-extrusion"}
    assert node["matrix"] == cylinder._transformation.tolist() and node["mesh"] == node["name"]
    line._orig_end_point = Point(0, 0, 4)
    assert np.allclose(cylinder._to_trimesh().bounds[:, 1], [-2, 2])
    assert cylinder.material.name == "pile"


# --- CartesianAxes --------------------------------------------------------------------------

def test_default_axes():
    axes = CartesianAxes()
    x, y, z = axes.children
    assert all(type(a) is CircularExtrusion for a in axes.children)
    assert [a._transformation[:3, 3].tolist() for a in axes.children] == [[0.5, 0, 0], [0, 0.5, 0], [0, 0, 0.5]]
    assert [(a.diameter, a.length) for a in axes.children] == [(0.05, 1.0)] * 3
    assert [a.material.color for a in axes.children] == [Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255)]
    assert [a.material.name for a in axes.children] == ["line"] * 3
    assert len({id(a.material) for a in axes.children}) == 3
    assert axes._name == "group" and axes._transformation.tolist() == np.identity(4).tolist()


def test_axes_from_a_given_origin():
    origin = Point(1, 2, 3)
    axes = CartesianAxes(origin, 2, 0.1)
    z = axes.children[2]
    assert (z.line.start_point, z.line.end_point) == (Point(1, 2, 3), Point(1, 2, 5))
    assert z.diameter == 0.1
    backwards = CartesianAxes(axis_length=-1)
    assert backwards.children[0].line.end_point == Point(-1, 0, 0)
    with pytest.raises(ValueError, match="^Start and end point may not coincide$"):
        CartesianAxes(axis_length=0)


def test_glb_node_tree_of_the_axes():
    axes = CartesianAxes()
    (node,) = tree(document(_GLTF.to_gltf(axes)))
    assert node["extras"] == {"tarnel-name": "group"}
    assert [c["extras"]["tarnel-name"] for c in node["children"]] == ["circular-extrusion"] * 3
    assert [c["matrix"] for c in node["children"]] == [a._transformation.tolist() for a in axes.children]


@pytest.mark.parametrize("make", [
    lambda: RectangularExtrusion(2, 1, Line(Point(0, 0, 0), Point(0, 3, 0)), 30),
    lambda: SquareBeam(1, 2, 3),
])
def test_glb_node_tree_of_the_rectangular_forms(make):
    body = make()
    (node,) = tree(document(_GLTF.to_gltf(body)))
    assert node["extras"] == {"tarnel-name": "rectangular-extrusion"}
    assert node["matrix"] == body._transformation.tolist()
    assert [c["extras"]["tarnel-name"] for c in node["children"]] == ["polygon", "assembly", "polygon"]


def test_glb_of_the_axes_loads_back():
    assert np.allclose(bounds(CartesianAxes(Point(1, 2, 3), 2, 0.1)), [[0.95, 1.95, 2.95], [3, 4, 5]])
