"""The binary glTF export: node tree, placements, labels, sub-scenes, the trimesh logger."""

import io
import json
import logging
import re
import struct

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.core import File
from tarnel.geometry import Group, Line, _GLTF

HEX = re.compile(r"^[0-9a-f]{32}$")


def document(file):
    data = file.getvalue_binary()
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    assert (magic, version, length) == (b"glTF", 2, len(data))
    size, kind = struct.unpack_from("<I4s", data, 12)
    assert kind == b"JSON"
    return json.loads(data[20:20 + size])


def tree(doc):
    """The scene's nodes: (name, matrix, extras, mesh name, children) from the roots down."""
    nodes = doc["nodes"]

    def node(i):
        n = nodes[i]
        matrix = np.array(n.get("matrix", np.identity(4).T.ravel())).reshape(4, 4).T
        mesh = doc["meshes"][n["mesh"]]["name"] if "mesh" in n else None
        return {"name": n["name"], "matrix": matrix.tolist(), "extras": n.get("extras"), "mesh": mesh,
                "children": [node(c) for c in n.get("children", [])]}

    return [node(i) for i in doc["scenes"][doc.get("scene", 0)]["nodes"]]


def reload(file):
    return g.trimesh.load(io.BytesIO(file.getvalue_binary()), file_type="glb")


def test_two_objects_become_two_labelled_nodes():
    a = Line((0, 0), (1, 0)).translate((1, 2, 3))
    b = Line((0, 0), (0, 1)).rotate(0.5, (0, 0, 1))
    file = _GLTF.to_gltf(a, b)
    assert type(file) is File
    nodes = tree(document(file))
    assert [n["extras"] for n in nodes] == [{"tarnel-name": "line"}] * 2
    assert [n["matrix"] for n in nodes] == [a._transformation.tolist(), b._transformation.tolist()]
    assert all(HEX.match(n["name"]) and n["mesh"] == n["name"] and not n["children"] for n in nodes)
    assert nodes[0]["name"] != nodes[1]["name"]
    scene = reload(file)
    assert len(scene.geometry) == 2
    assert sorted(np.round(p.vertices, 12).tolist() for p in scene.geometry.values()) == [
        [[0.0, 0.0, 0.0], [0.0, 1.0, 0.0]], [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0]]]


def test_group_node_holds_the_children():
    a, b = Line((0, 0), (1, 0)), Line((0, 0), (0, 1)).translate((0, 0, 2))
    group = Group([a, b]).translate((5, 0, 0))
    (node,) = tree(document(_GLTF.to_gltf(group)))
    assert node["extras"] == {"tarnel-name": "group"} and node["mesh"] is None
    assert node["matrix"] == group._transformation.tolist()
    assert [c["matrix"] for c in node["children"]] == [a._transformation.tolist(), b._transformation.tolist()]
    assert [c["extras"] for c in node["children"]] == [{"tarnel-name": "line"}] * 2
    assert a._transformation.tolist() == np.identity(4).tolist()
    scene = reload(_GLTF.to_gltf(Group([Group([a])]).translate((0, 1, 0))))
    (path,) = scene.dump()
    assert np.allclose(path.vertices, [[0, 1, 0], [1, 1, 0]])


def test_same_object_twice_gives_distinct_nodes():
    line = Line((0, 0), (1, 0))
    doc = document(_GLTF.to_gltf(line, line))
    names = [n["name"] for n in tree(doc)]
    assert len(set(names)) == 2
    again = [n["name"] for n in tree(document(_GLTF.to_gltf(line, line)))]
    assert not set(again) & set(names)


def test_export_of_nothing():
    file = _GLTF.to_gltf()
    assert document(file)["asset"]["version"] == "2.0"


def test_add_geometry_to_scene():
    scene = g.trimesh.Scene(base_frame="root")
    path = Line((0, 0), (1, 0))._to_trimesh()
    name = _GLTF.add_geometry_to_scene(scene, path, name="line")
    assert HEX.match(name) and scene.geometry[name] is path
    matrix, geometry = scene.graph.get(name)
    assert matrix.tolist() == np.identity(4).tolist() and geometry == name
    assert scene.graph.transforms.edge_data[("root", name)]["metadata"] == {"tarnel-name": "line"}

    sub = Group([Line((0, 0), (0, 1))])._to_trimesh()
    placement = g.translation_matrix((1, 2, 3))
    frame = _GLTF.add_geometry_to_scene(scene, sub, name="group", transform=placement)
    assert frame == sub.graph.base_frame
    assert set(sub.geometry) <= set(scene.geometry)
    assert scene.graph.get(frame)[0].tolist() == placement.tolist()


def test_add_geometry_to_scene_refuses_a_name_that_is_not_text():
    scene = g.trimesh.Scene()
    with pytest.raises(TypeError, match="Argument 'name' has incorrect type"):
        _GLTF.add_geometry_to_scene(scene, Line((0, 0), (1, 0))._to_trimesh(), name=3)
    assert len(scene.geometry) == 0


def test_sub_scene_with_a_frame_that_is_not_text():
    sub = g.trimesh.Scene(base_frame=7)
    scene = g.trimesh.Scene()
    with pytest.raises(TypeError, match="^Expected str, got int$"):
        _GLTF.add_geometry_to_scene(scene, sub, name="group")


def test_subclass_hook_takes_part():
    seen = []

    class Recording(_GLTF):
        @staticmethod
        def add_geometry_to_scene(scene, geometry, *, name, transform=None):
            seen.append(name)
            return _GLTF.add_geometry_to_scene(scene, geometry, name=name, transform=transform)

    Recording.to_gltf(Line((0, 0), (1, 0)), Group([]))
    assert seen == ["line", "group"]


class Failing(g.TransformableObject):
    _name = "failing"

    def _to_trimesh(self):
        raise RuntimeError("no geometry")


class Watching(g.TransformableObject):
    _name = "watching"
    seen = None

    def _to_trimesh(self):
        Watching.seen = logging.getLogger("trimesh").disabled
        return Line((0, 0), (1, 0))._to_trimesh()


@pytest.mark.parametrize("before", [False, True])
def test_trimesh_logger_is_off_during_the_export_and_restored(before, monkeypatch):
    logger = logging.getLogger("trimesh")
    monkeypatch.setattr(logger, "disabled", before)
    _GLTF.to_gltf(Watching())
    assert Watching.seen is True and logger.disabled is before
    with pytest.raises(RuntimeError, match="no geometry"):
        _GLTF.to_gltf(Watching(), Failing())
    assert logger.disabled is before


def test_export_uses_the_module_names_when_it_runs(monkeypatch):
    logger = logging.getLogger("tarnel.test.export")
    monkeypatch.setattr(g, "trimesh_logger", logger)
    exported = []
    original = g.trimesh.exchange.gltf.export_glb
    monkeypatch.setattr(g.trimesh.exchange.gltf, "export_glb",
                        lambda scene: exported.append(logger.disabled) or original(scene))
    _GLTF.to_gltf(Line((0, 0), (1, 0)))
    assert exported == [True] and logger.disabled is False
