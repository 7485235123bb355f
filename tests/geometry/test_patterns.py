"""Pattern, LinearPattern and BidirectionalPattern: copies, offsets and the shared-geometry export."""

import copy
import io
import re

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.geometry import (BidirectionalPattern, CircularExtrusion, Group, Line, LinearPattern, Material,
                             Pattern, Point, _GLTF)

from .test_gltf import HEX, document, tree


def cylinder():
    return CircularExtrusion(1, Line(Point(0, 0, 0), Point(0, 0, 2)))


def box():
    profile = [Point(*p) for p in [(0, 0), (0, 1), (1, 1), (1, 0), (0, 0)]]
    return g.Extrusion(profile, Line(Point(0, 0, 0), Point(0, 0, 1)))


def offsets(pattern):
    base = pattern.base_object._transformation
    return [(c._transformation - base)[:3, 3].tolist() for c in pattern.children[1:]]


@pytest.mark.parametrize("make, expected", [
    (lambda o: Pattern(o, []), []),
    (lambda o: Pattern(o, [[1, 0, 0], [0, 2]]), [[1, 0, 0], [0, 2, 0]]),
    (lambda o: Pattern(o, iter([(1, 2, 3)])), [[1, 2, 3]]),
    (lambda o: LinearPattern(o, [1, 0, 0], 3, 2.5), [[2.5, 0, 0], [5.0, 0, 0]]),
    (lambda o: LinearPattern(o, [2, 0, 0], 3, 1), [[2, 0, 0], [4, 0, 0]]),
    (lambda o: LinearPattern(o, [1, 0, 0], 1, 5), []),
    (lambda o: LinearPattern(o, [1, 0, 0], 0, 5), []),
    (lambda o: LinearPattern(o, [1, 0, 0], -2, 5), []),
    (lambda o: BidirectionalPattern(o, [1, 0, 0], [0, 1, 0], 2, 3, 10, 20),
     [[0, 20, 0], [0, 40, 0], [10, 0, 0], [10, 20, 0], [10, 40, 0]]),
    (lambda o: BidirectionalPattern(o, [1, 0, 3], [0, 1], 2, 1, 1, 1), [[1, 0, 0]]),
    (lambda o: BidirectionalPattern(o, [1, 0, 0], [0, 1, 0], 1, 1, 1, 1), []),
    (lambda o: BidirectionalPattern(o, [1, 0, 0], [0, 1, 0], 0, 4, 1, 1), []),
    (lambda o: BidirectionalPattern(o, [1, 0, 0], [0, 1, 0], 4, 0, 1, 1), []),
])
def test_offsets(make, expected):
    base = cylinder()
    pattern = make(base)
    assert pattern.base_object is base and pattern.children[0] is base
    assert offsets(pattern) == expected
    assert all(type(c) is CircularExtrusion and c is not base for c in pattern.children[1:])
    assert all(c.material is not base.material for c in pattern.children[1:])
    assert pattern._name == "pattern" and pattern._transformation.tolist() == np.identity(4).tolist()


def test_linear_translations_are_the_products_in_order():
    pattern = LinearPattern(box(), [0.1, 0.7, 1 / 3], 4, 0.3)
    assert offsets(pattern) == [[0.3 * d * i for d in [0.1, 0.7, 1 / 3]] for i in range(1, 4)]


@pytest.mark.parametrize("make, error, message", [
    (lambda: Pattern(cylinder(), [[1]]), TypeError, None),
    (lambda: LinearPattern(cylinder(), [1, 0, 0], 2.0, 1), TypeError,
     "'float' object cannot be interpreted as an integer"),
    (lambda: LinearPattern(cylinder(), [1, 0, 0], 2, "1"), TypeError, "must be real number, not str"),
    (lambda: BidirectionalPattern(cylinder(), [1, 0, 0], [0, 1, 0], 2, None, 1, 1), TypeError,
     "'NoneType' object cannot be interpreted as an integer"),
])
def test_refused(make, error, message):
    with pytest.raises(error) as info:
        make()
    if message:
        assert str(info.value) == message


def test_copies_of_a_group_share_its_leaves():
    leaf = cylinder()
    inner = Group([leaf])
    base = Group([inner, cylinder(), box()]).translate((0, 0, 5))
    pattern = Pattern(base, [[1, 0, 0]])
    copy = pattern.children[1]
    assert type(copy) is Group and copy.children[0] is not inner and copy.children[0].children[0] is leaf
    assert copy.children[1] is base.children[1] and type(copy.children[2]) is Group
    assert copy._transformation[:3, 3].tolist() == [1, 0, 5] and base._transformation[:3, 3].tolist() == [0, 0, 5]


def test_an_extrusion_is_copied_as_a_group():
    pattern = LinearPattern(box(), [1, 0, 0], 2, 3)
    assert type(pattern.children[1]) is Group


def test_export_of_a_mesh_base():
    base = cylinder().translate((0, 0, 1))
    pattern = BidirectionalPattern(base, [1, 0, 0], [0, 1, 0], 2, 3, 10, 20)
    pattern.children[1].material = Material("ignored")
    base.material = Material("drawn")
    base.translate((0, 0, 1))
    scene = pattern._to_trimesh()
    assert len(scene.geometry) == 1
    (name,) = scene.geometry
    (geometry,) = scene.geometry.values()
    assert geometry.visual.material.name == "drawn"
    nodes = tree(document(_GLTF.to_gltf(pattern)))
    (root,) = nodes
    assert root["extras"] == {"tarnel-name": "pattern"}
    labels = [c["extras"]["tarnel-name"] for c in root["children"]]
    assert labels == ["circular-extrusion"] + [f"circular-extrusion-{k}" for k in range(1, 6)]
    assert len({c["mesh"] for c in root["children"]}) == 1
    assert all(HEX.match(c["name"]) for c in root["children"])
    assert [c["matrix"] for c in root["children"]] == [c._transformation.tolist() for c in pattern.children]
    assert root["children"][0]["matrix"][2][3] == 3.0 and root["children"][1]["matrix"][2][3] == 2.0


def test_export_of_a_scene_base_renames_its_nodes_per_copy():
    base = box()
    pattern = LinearPattern(base, [1, 0, 0], 3, 2)
    scene = pattern._to_trimesh()
    assert len(scene.geometry) == 3
    (root,) = tree(document(_GLTF.to_gltf(pattern)))
    labels = [c["extras"]["tarnel-name"] for c in root["children"]]
    assert labels == ["extrusion", "extrusion-1", "extrusion-2"]
    names = [c["name"] for c in root["children"]] + [n["name"] for c in root["children"] for n in c["children"]]
    assert len(set(names)) == len(names) == 12
    for node, copy in zip(root["children"], pattern.children):
        assert node["matrix"] == copy._transformation.tolist()
        assert [n["extras"]["tarnel-name"] for n in node["children"]] == ["polygon", "assembly", "polygon"]
        assert [n["mesh"] is not None for n in node["children"]] == [True] * 3
    meshes = [[n["mesh"] for n in node["children"]] for node in root["children"]]
    assert meshes[0] == meshes[1] == meshes[2]


@pytest.mark.parametrize("make, label, copy_type, leaves", [
    (lambda: g.Sphere(Point(0, 0, 0), 1), "sphere", g.Sphere, []),
    (lambda: g.Torus(0.5, 2), "torus", Group, ["arc-revolve", "arc-revolve"]),
])
def test_patterns_of_round_solids(make, label, copy_type, leaves):
    pattern = LinearPattern(make(), [1, 0, 0], 3, 5)
    assert [type(c) for c in pattern.children[1:]] == [copy_type, copy_type]
    (root,) = tree(document(_GLTF.to_gltf(pattern)))
    assert [c["extras"]["tarnel-name"] for c in root["children"]] == [label, f"{label}-1", f"{label}-2"]
    for node, copy in zip(root["children"], pattern.children):
        assert node["matrix"] == copy._transformation.tolist()
        assert [n["extras"]["tarnel-name"] for n in node.get("children", [])] == leaves
    # The copies share the base's geometry: one mesh for a sphere, the same leaves for a torus.
    meshes = [[node.get("mesh")] + [n["mesh"] for n in node.get("children", [])] for node in root["children"]]
    assert meshes[0] == meshes[1] == meshes[2]


def test_pattern_of_a_pattern():
    inner = LinearPattern(cylinder(), [1, 0, 0], 2, 1)
    outer = LinearPattern(inner, [0, 1, 0], 2, 5)
    (root,) = tree(document(_GLTF.to_gltf(outer)))
    assert [c["extras"]["tarnel-name"] for c in root["children"]] == ["pattern", "pattern-1"]
    assert [[n["extras"]["tarnel-name"] for n in c["children"]] for c in root["children"]] == [
        ["circular-extrusion", "circular-extrusion-1"]] * 2
    assert root["children"][1]["matrix"][1][3] == 5.0


def test_pattern_of_an_empty_group():
    assert len(Pattern(Group([]), [])._to_trimesh().geometry) == 0
    with pytest.raises(ValueError, match=f"^{re.escape('A pattern of an empty group cannot be exported')}$"):
        _GLTF.to_gltf(Pattern(Group([]), [[1, 0, 0]]))


def test_added_objects_export_as_copies():
    pattern = Pattern(cylinder(), [])
    extra = cylinder().translate((0, 3, 0))
    pattern.add(extra)
    scene = pattern._to_trimesh()
    labels = sorted(scene.graph.transforms.edge_data[e].get("metadata", {}).get("tarnel-name", "")
                    for e in scene.graph.transforms.edge_data)
    assert labels == ["circular-extrusion", "circular-extrusion-1"]


# Every placeable object of these families deep-copies into an independent object.
DEEP_COPIED = [
    lambda: cylinder(),
    lambda: box(),
    lambda: g.RectangularExtrusion(2, 1, Line(Point(0, 0, 0), Point(0, 0, 1))),
    lambda: g.SquareBeam(1, 2, 3),
    lambda: g.ArcExtrusion([Point(*p) for p in [(0, 0), (0, 1), (1, 1), (1, 0), (0, 0)]],
                           g.Arc(Point(0, 0, 0), Point(3, 0, 0), Point(0, 3, 0)), n_segments=2),
    lambda: g.CartesianAxes(),
    lambda: LinearPattern(cylinder(), [1, 0, 0], 3, 2),
    lambda: g._Mesh([[0.0, 0, 0], [1, 0, 0], [0, 1, 0]], [[0, 1, 2]]),
    lambda: g._MeshAssembly([g._Mesh([[0.0, 0, 0], [1, 0, 0], [0, 1, 0]], [[0, 1, 2]])]),
]


@pytest.mark.parametrize("make", DEEP_COPIED)
def test_deep_copies(make):
    original = make()
    clone = copy.deepcopy(original)
    assert type(clone) is type(original) and clone is not original
    assert clone._transformation is not original._transformation
    clone.translate((1, 2, 3))
    assert original._transformation[:3, 3].tolist() != clone._transformation[:3, 3].tolist()
    original_doc, clone_doc = document(_GLTF.to_gltf(original)), document(_GLTF.to_gltf(clone))
    assert len(original_doc["nodes"]) == len(clone_doc["nodes"])
    assert [n["extras"] for n in tree(original_doc)] == [n["extras"] for n in tree(clone_doc)]


def shape(nodes):
    """A node tree without its random names: labels, matrices, children, and which nodes share a mesh."""
    meshes = {}

    def strip(node):
        mesh = None if node["mesh"] is None else meshes.setdefault(node["mesh"], len(meshes))
        return (node["extras"]["tarnel-name"], node["matrix"], mesh, [strip(c) for c in node["children"]])

    return [strip(n) for n in nodes]


@pytest.mark.parametrize("make", [
    lambda: LinearPattern(box(), [1, 0, 0], 3, 2),
    lambda: BidirectionalPattern(Group([cylinder(), box()]), [1, 0, 0], [0, 1, 0], 2, 2, 3, 4),
])
def test_a_patched_scene_merge_takes_part_and_gives_the_same_tree(monkeypatch, make):
    pattern = make()
    expected = shape(tree(document(_GLTF.to_gltf(pattern))))
    calls = []
    original = _GLTF.add_geometry_to_scene

    def add_geometry_to_scene(scene, geometry, *, name, transform=None):
        calls.append(name)
        return original(scene, geometry, name=name, transform=transform)

    monkeypatch.setattr(_GLTF, "add_geometry_to_scene", staticmethod(add_geometry_to_scene))
    assert shape(tree(document(_GLTF.to_gltf(pattern)))) == expected
    assert {"extrusion-1", "group-1"} & set(calls)


@pytest.mark.parametrize("make, bounds", [
    (lambda: LinearPattern(box(), [1, 0, 0], 3, 2), [[0, 0, 0], [5, 1, 1]]),
    (lambda: BidirectionalPattern(cylinder(), [1, 0, 0], [0, 1, 0], 2, 2, 3, 4), [[-0.5, -0.5, 0], [3.5, 4.5, 2]]),
])
def test_glb_of_a_pattern_loads_back(make, bounds):
    scene = g.trimesh.load(io.BytesIO(_GLTF.to_gltf(make()).getvalue_binary()), file_type="glb")
    assert np.round(scene.bounds, 9).tolist() == bounds
