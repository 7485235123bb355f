"""Sphere, Cone and Torus: construction, measures, parts, meshes and export."""

import math

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.geometry import ArcRevolve, Cone, Line, LineRevolve, Material, Point, Sphere, Torus, Vector

PI = math.pi


def place(matrix, point):
    return (np.asarray(matrix) @ np.array([*point, 1.0]))[:3]


# --- Sphere ----------------------------------------------------------------------------------


def test_sphere_is_placed_at_its_centre():
    centre = Point(1, 2, 3)
    sphere = Sphere(centre, 2)
    assert sphere.centre_point is centre
    assert sphere._transformation.tolist() == g.translation_matrix((1, 2, 3)).tolist()
    mesh = sphere._to_trimesh()
    assert np.allclose(mesh.vertices.mean(axis=0), 0) and np.allclose(np.linalg.norm(mesh.vertices, axis=1), 2)
    sphere.translate((1, 0, 0))
    assert sphere.centre_point is centre and sphere._transformation[0, 3] == 2.0


@pytest.mark.parametrize("measure, expected", [
    ("diameter", 4.0), ("circumference", 4 * PI), ("surface_area", 16 * PI),
    ("volume", 1.3333333333333333 * PI * 8),
])
def test_sphere_measures(measure, expected):
    sphere = Sphere(Point(0, 0), 2)
    assert getattr(sphere, measure)() == expected
    sphere.scale((3, 3, 3))
    assert getattr(sphere, measure)() == expected


@pytest.mark.parametrize("args, stored", [
    ((2,), (2.0, 30.0, 30.0)), ((2, 5), (2.0, 5.0, 30.0)), ((0.5, 8, 6), (0.5, 8.0, 6.0)),
    ((-1, 0, -3), (-1.0, 0.0, -3.0)),
])
def test_sphere_stores_floats(args, stored):
    sphere = Sphere(Point(0, 0), *args)
    values = (sphere.radius, sphere.width_segments, sphere.height_segments)
    assert values == stored and all(type(v) is float for v in values)


def test_sphere_mesh_is_trimesh_uv_sphere(monkeypatch):
    calls = []
    original = g.trimesh.creation.uv_sphere
    monkeypatch.setattr(g.trimesh.creation, "uv_sphere", lambda *a, **k: calls.append((a, k)) or original(*a, **k))
    sphere = Sphere(Point(0, 0), 1.5, width_segments=5, material=Material("glass"))
    mesh = sphere._to_trimesh()
    assert calls == [((1.5, (5.0, 30.0)), {})]
    expected = original(1.5, (5, 30))
    assert mesh.faces.tolist() == expected.faces.tolist() and mesh.visual.material.name == "glass"
    sphere.radius = 3
    assert np.allclose(np.linalg.norm(sphere._to_trimesh().vertices, axis=1), 3)


def test_sphere_materials():
    a, b, glass = Sphere(Point(0, 0), 1), Sphere(Point(0, 0), 1, material=None), Material("glass")
    assert a.material is not b.material and a.material.name == b.material.name == "default-material"
    assert Sphere(Point(0, 0), 1, 30, 30, glass).material is glass


@pytest.mark.parametrize("call, error, message", [
    (lambda: Sphere(Point(0, 0), "2"), TypeError, "must be real number, not str"),
    (lambda: Sphere(Point(0, 0), 2, height_segments=[]), TypeError, "must be real number, not list"),
    (lambda: Sphere((1, 2), 2), IndexError, "tuple index out of range"),
])
def test_sphere_failures(call, error, message):
    with pytest.raises(error) as info:
        call()
    if message:
        assert str(info.value) == message


# --- Cone ------------------------------------------------------------------------------------


def tip_and_base(cone):
    """The placed tip and base centre of the cone's parts, and the plane normal of the base."""
    parts = cone._create_cone()
    tip = place(parts["cone"]._transformation, (0, cone._height, 0))
    centre = place(parts["base"]._transformation, (0, 0, 0))
    rim = place(parts["base"]._transformation, (cone._diameter / 2, 0, 0))
    return tip, centre, rim


@pytest.mark.parametrize("kwargs, tip", [
    ({}, (0, 0, 3)),
    ({"orientation": Vector(0, 5, 0)}, (0, 3, 0)),
    ({"orientation": Vector(0, -1, 0)}, (0, -3, 0)),
    ({"orientation": Vector(1, 0, 0), "origin": Point(1, 2, 3)}, (4, 2, 3)),
    ({"orientation": Vector(1, 1, 1)}, (math.sqrt(3), math.sqrt(3), math.sqrt(3))),
    ({"orientation": Vector(1e-6, 1, 0)}, (0, 3, 0)),
    ({"orientation": Vector(0, -1, 1e-6)}, (0, -3, 0)),
])
def test_cone_parts_point_to_the_orientation(kwargs, tip):
    cone = Cone(2, 3, **kwargs)
    found_tip, centre, rim = tip_and_base(cone)
    origin = kwargs.get("origin", Point(0, 0, 0))
    assert np.allclose(found_tip, tip if "origin" in kwargs else tip, atol=1e-5)
    assert np.allclose(centre, tuple(origin)) and math.isclose(np.linalg.norm(rim - centre), 1.0)


def test_cone_rotation_axis_and_angle():
    parts = Cone(2, 3)._create_cone()
    assert list(parts) == ["base", "cone"]
    assert all(type(p) is LineRevolve for p in parts.values())
    rotation = g.rotation_matrix(PI / 2, Vector(1, 0, 0))
    assert parts["base"]._transformation.tolist() == rotation.tolist()
    # A tiny x component next to y counts as parallel: the x-axis, with the arc cosine's angle.
    parts = Cone(2, 3, orientation=Vector(1e-6, 1, 0))._create_cone()
    angle = np.arccos(np.clip(Vector(0, 1, 0).dot(Vector(1e-6, 1, 0).normalize()), -1.0, 1.0))
    assert parts["cone"]._transformation.tolist() == g.rotation_matrix(angle, Vector(1, 0, 0)).tolist()


def test_cone_parts_are_the_base_disc_and_the_side():
    parts = Cone(4, 3)._create_cone()
    assert parts["base"]._trimesh_linestring == [(0.0, 0.0), (2.0, 0.0)]
    assert parts["cone"]._trimesh_linestring == [(2.0, 0.0), (0.0, 3.0)]
    assert parts["cone"].surface_area == g.surface_cone_without_base(2, 3)


def test_cone_stores_its_arguments():
    cone = Cone(1, 2)
    assert (cone._diameter, cone._height) == (1.0, 2.0) and type(cone._diameter) is float
    assert tuple(cone._origin) == (0.0, 0.0, 0.0) and cone._orientation == Vector(0, 0, 1)
    assert cone.material.name == "default-material" and cone.material is not Cone(1, 2).material
    assert cone._name == "cone"


def test_cone_from_line():
    line = Line(Point(1, 2, 3), Point(1, 2, 13))
    cone = Cone.from_line(2, line)
    assert (cone._diameter, cone._height) == (2.0, 10.0)
    assert tuple(cone._origin) == (1.0, 2.0, 3.0) and tuple(cone._orientation) == (0.0, 0.0, 1.0)

    class MyCone(Cone):
        pass

    steel = Material("steel")
    moved = MyCone.from_line(1, Line(Point(0, 0), Point(0, 2)).translate((0, 0, 5)), material=steel)
    assert type(moved) is MyCone and moved.material is steel and tuple(moved._origin) == (0.0, 0.0, 5.0)


@pytest.mark.parametrize("call, error, message", [
    (lambda: Cone(0, 1), ValueError, "Cone diameter should be larger than 0"),
    (lambda: Cone(-1, -1), ValueError, "Cone diameter should be larger than 0"),
    (lambda: Cone(1, 0), ValueError, "Cone height should be larger than 0"),
    (lambda: Cone("1", 1), TypeError, "must be real number, not str"),
    (lambda: Cone(1, 2, orientation=Vector(0, 0, 0))._to_trimesh(), ValueError, "Null vector can't be normalized"),
    (lambda: Cone.from_line(1, object()), AttributeError, None),
])
def test_cone_failures(call, error, message):
    with pytest.raises(error) as info:
        call()
    if message:
        assert str(info.value) == message


def test_cone_scene_labels_its_parts():
    cone = Cone(2, 3)
    cone.material = Material("red")
    scene = cone._to_trimesh()
    assert scene.metadata == {"tarnel_name": "cone"}
    edges = scene.graph.to_edgelist()
    assert [e[2]["metadata"] for e in edges] == [{"tarnel-name": "cone-base"}, {"tarnel-name": "cone-cone"}]
    assert all(m.visual.material.name == "red" for m in scene.geometry.values())
    assert scene.graph.base_frame != cone._to_trimesh().graph.base_frame


# --- Torus -----------------------------------------------------------------------------------


def test_torus_surfaces():
    torus = Torus(1, 3)
    assert torus._rotation_angle == 2 * PI
    first, second = torus._children
    assert type(first) is ArcRevolve and type(second) is ArcRevolve
    assert (first.arc.short_arc, second.arc.short_arc) == (False, True)
    assert [tuple(first.arc.start_point), tuple(first.arc.end_point)] == [(3.0, -1.0, 0.0), (4.0, 0.0, 0.0)]
    assert [tuple(second.arc.start_point), tuple(second.arc.end_point)] == [(4.0, 0.0, 0.0), (3.0, -1.0, 0.0)]
    assert first.material is second.material is torus.material
    assert torus.material.name == "default-material"


@pytest.mark.parametrize("args, volume", [
    ((1, 3), 2 * PI ** 2 * 1 * 3), ((1, 3, PI), 3 * PI ** 2), ((0.5, 2), PI ** 2),
    ((1, -2), -4 * PI ** 2), ((1, 3, -PI), -3 * PI ** 2),
])
def test_torus_inner_volume(args, volume):
    torus = Torus(*args)
    r, R = args[0], args[1]
    angle = args[2] if len(args) > 2 else 2 * PI
    assert torus.inner_volume == angle / (2 * PI) * (2 * (PI * r) ** 2 * R) == pytest.approx(volume)


def test_torus_stores_its_arguments():
    torus = Torus(1, 3, 2)
    assert (torus._radius_cross_section, torus._radius_rotation_axis) == (1.0, 3.0)
    assert type(torus._radius_cross_section) is float and type(torus._rotation_angle) is int
    assert all(s._rotation_angle == 2 for s in torus._children)
    # R smaller than r is accepted.
    assert len(Torus(2, 1)._children) == 2


def test_torus_material_goes_to_every_surface():
    steel = Material("steel")
    torus = Torus(1, 3, material=steel)
    assert torus.material is steel and all(s.material is steel for s in torus._children)
    glass = Material("glass")
    torus.material = glass
    assert torus._material is glass and all(s.material is glass for s in torus._children)
    torus.material = None
    assert torus._material is None and all(s.material is None for s in torus._children)


@pytest.mark.parametrize("call, error, message", [
    (lambda: Torus(1, 3).children, AttributeError, "'Torus' has no attribute 'children'"),
    (lambda: type("Ring", (Torus,), {})(1, 3).children, AttributeError, "'Ring' has no attribute 'children'"),
    (lambda: Torus(1, -0.5), ValueError, "Arc cannot be revolved when it intersects the y-axis"),
    (lambda: Torus("1", 3), TypeError, "must be real number, not str"),
    (lambda: Torus(1, 3, None).inner_volume, TypeError,
     "unsupported operand type(s) for /: 'NoneType' and 'float'"),
])
def test_torus_failures(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


def test_torus_of_no_angle_makes_full_turns():
    assert all(s._rotation_angle == 2 * PI for s in Torus(1, 3, None)._children)


# --- Export ----------------------------------------------------------------------------------


def test_round_solids_export(exported):
    sphere = Sphere(Point(1, 2, 3), 2, 8, 8)
    cone = Cone(2, 3, origin=Point(0, 1, 0)).translate((5, 0, 0))
    torus = Torus(1, 3, PI).rotate(0.5, (0, 1, 0))
    nodes, scene = exported(sphere, cone, torus)
    assert [n["label"] for n in nodes] == ["sphere", "cone", "torus"]
    assert [n["matrix"].tolist() for n in nodes] == [o._transformation.tolist() for o in (sphere, cone, torus)]
    assert nodes[0]["mesh"] and not nodes[0]["children"]
    for node, labels in ((nodes[1], ["cone-base", "cone-cone"]), (nodes[2], ["arc-revolve", "arc-revolve"])):
        assert not node["mesh"] and [c["label"] for c in node["children"]] == labels
        assert all(c["mesh"] and not c["children"] for c in node["children"])
    parts = cone._create_cone()
    assert [c["matrix"].tolist() for c in nodes[1]["children"]] == [
        parts["base"]._transformation.tolist(), parts["cone"]._transformation.tolist()]
    assert len(scene.geometry) == 5


@pytest.mark.parametrize("make", [
    lambda: Line(Point(1, 0), Point(2, 3)).revolve(),
    lambda: g.Arc(Point(2, 0), Point(2, 1), Point(3, 0)).revolve(rotation_angle=PI),
    lambda: Sphere(Point(1, 2, 3), 2, 6, 6), lambda: Cone(2, 3), lambda: Torus(1, 3),
])
def test_deep_copies_are_independent(make, exported):
    import copy

    original = make()
    duplicate = copy.deepcopy(original).translate((1, 0, 0))
    assert duplicate.material is not original.material
    assert original._transformation.tolist() == g.translation_matrix(
        (1, 2, 3) if type(original) is Sphere else (0, 0, 0)).tolist()
    nodes, _ = exported(duplicate)
    assert nodes[0]["label"] == original._name and nodes[0]["matrix"].tolist() == duplicate._transformation.tolist()
