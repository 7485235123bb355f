"""convert_geometry_to_glb: packed Dynamo geometry as a glTF binary scene."""

import base64
import binascii
import io
import json
import logging
import struct

import pytest

import tarnel.core
import tarnel.external.dynamo as dynamo
from tarnel.external.dynamo import convert_geometry_to_glb

RED, BLUE, SEE_THROUGH = (255, 0, 0, 255), (0, 0, 255, 255), (0, 0, 255, 128)


def b64(data):
    return base64.b64encode(data).decode()


def packed_vectors(*vectors):
    return b64(struct.pack(f"<{3 * len(vectors)}f", *(x for v in vectors for x in v)))


def packed_colours(*colours):
    return b64(bytes(x for c in colours for x in c))


def entry(triangles=(), normals=None, triangle_colours=(), lines=(), line_colours=(),
          points=(), point_colours=()):
    return {
        "TriangleVertices": packed_vectors(*triangles),
        "TriangleNormals": packed_vectors(*(normals if normals is not None
                                            else [(0, 0, 1)] * len(triangles))),
        "TriangleVertexColors": packed_colours(*triangle_colours),
        "LineStripVertices": packed_vectors(*lines),
        "LineStripColors": packed_colours(*line_colours),
        "PointVertices": packed_vectors(*points),
        "PointVertexColors": packed_colours(*point_colours),
    }


def geometry_file(*objects):
    return tarnel.core.File.from_data(json.dumps(list(objects)).encode())


def triangle(shift=0.0):
    return [(shift, 0, 0), (shift + 1, 0, 0), (shift, 1, 0)]


def gltf(file):
    """The glb's JSON chunk."""
    data = file.getvalue_binary()
    assert data[:4] == b"glTF"
    (length,) = struct.unpack_from("<I", data, 12)
    return json.loads(data[20:20 + length])


def primitives(document):
    return [p for mesh in document.get("meshes", []) for p in mesh["primitives"]]


def accessor_count(document, primitive, attribute="POSITION"):
    return document["accessors"][primitive["attributes"][attribute]]["count"]


def test_materials_and_groups():
    red_blue = entry(triangles=triangle(0) + triangle(2) + triangle(4) + triangle(6),
                     triangle_colours=[RED] * 6 + [BLUE] * 6)
    document = gltf(convert_geometry_to_glb(geometry_file({"Id": "a", "GeometryEntries": [red_blue]})))
    meshes = [p for p in primitives(document) if p.get("mode", 4) == 4]
    assert len(meshes) == 2
    assert [accessor_count(document, p) for p in meshes] == [6, 6]
    factors = [document["materials"][p["material"]]["pbrMetallicRoughness"]["baseColorFactor"]
               for p in meshes]
    assert factors == [[0.0, 0.0, 1.0, 1.0], [1.0, 0.0, 0.0, 1.0]]
    assert all(document["materials"][p["material"]]["doubleSided"] for p in meshes)
    assert all("NORMAL" in p["attributes"] for p in meshes)


@pytest.mark.parametrize("colour, mode, factor", [
    (SEE_THROUGH, "BLEND", [0.0, 0.0, 1.0, 128 / 255]),
    (BLUE, "OPAQUE", [0.0, 0.0, 1.0, 1.0]),
])
def test_alpha_mode(colour, mode, factor):
    document = gltf(convert_geometry_to_glb(geometry_file(
        {"Id": "a", "GeometryEntries": [entry(triangles=triangle(), triangle_colours=[colour] * 3)]})))
    (material,) = document["materials"]
    assert material.get("alphaMode", "OPAQUE") == mode
    assert material["pbrMetallicRoughness"]["baseColorFactor"] == pytest.approx(factor)


def test_face_colour_is_the_truncated_mean():
    corners = [(10, 0, 0, 255), (10, 0, 1, 255), (11, 2, 1, 254)]
    document = gltf(convert_geometry_to_glb(geometry_file(
        {"Id": "a", "GeometryEntries": [entry(triangles=triangle(), triangle_colours=corners)]})))
    (material,) = document["materials"]
    assert material["pbrMetallicRoughness"]["baseColorFactor"] == pytest.approx(
        [10 / 255, 0.0, 0.0, 254 / 255])
    assert material["alphaMode"] == "BLEND"


def scene_of(*objects, filter=None):
    import trimesh

    file = convert_geometry_to_glb(geometry_file(*objects), filter)
    return trimesh.load(io.BytesIO(file.getvalue_binary()), file_type="glb")


def kinds(scene):
    return sorted(type(g).__name__ for g in scene.geometry.values())


@pytest.fixture
def built(monkeypatch):
    """The arguments of every Path3D and PointCloud the conversion makes."""
    import trimesh

    calls = []

    def spy(name, real):
        def make(**kwargs):
            calls.append((name, kwargs))
            return real(**kwargs)
        return make

    monkeypatch.setattr(trimesh.path, "Path3D", spy("Path3D", trimesh.path.Path3D))
    monkeypatch.setattr(trimesh.points, "PointCloud", spy("PointCloud", trimesh.points.PointCloud))
    return calls


def test_paths_and_points(built):
    line_entry = entry(lines=[(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0)],
                       line_colours=[RED, BLUE, BLUE, RED], points=[(5, 5, 5), (6, 6, 6)],
                       point_colours=[RED, BLUE])
    convert_geometry_to_glb(geometry_file({"Id": "a", "GeometryEntries": [line_entry]}))
    (path_name, path), (cloud_name, cloud) = built
    assert (path_name, cloud_name) == ("Path3D", "PointCloud")
    assert [list(e.points) for e in path["entities"]] == [[0, 1], [2, 3]]
    assert path["vertices"].tolist() == [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]]
    assert [tuple(c) for c in path["colors"]] == [RED, BLUE]
    assert cloud["vertices"].tolist() == [[5, 5, 5], [6, 6, 6]]
    assert [tuple(c) for c in cloud["colors"]] == [RED, BLUE]


@pytest.mark.parametrize("lines, colours, segments", [
    ([(0, 0, 0), (1, 0, 0), (2, 0, 0)], [RED, BLUE, RED], [[0, 1]]),
    ([(0, 0, 0)], [], None),
    ([(0, 0, 0), (1, 0, 0)], [BLUE, RED, RED], [[0, 1]]),
])
def test_odd_and_short_line_lists(built, lines, colours, segments):
    convert_geometry_to_glb(geometry_file(
        {"Id": "a", "GeometryEntries": [entry(lines=lines, line_colours=colours)]}))
    if segments is None:
        assert built == []
        return
    ((_, path),) = built
    assert [list(e.points) for e in path["entities"]] == segments
    assert len(path["vertices"]) == len(lines) and len(path["colors"]) == len(segments)


def test_too_few_line_colours():
    lines = entry(lines=[(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0)], line_colours=[RED])
    with pytest.raises(ValueError):
        convert_geometry_to_glb(geometry_file({"Id": "a", "GeometryEntries": [lines]}))


EMPTY_GLB_SIZE = 168


@pytest.mark.parametrize("objects, filter", [
    ([], None),
    ([{"Id": "a", "GeometryEntries": []}], None),
    ([{"Id": "a-b", "GeometryEntries": [entry(points=[(1, 2, 3)], point_colours=[RED])]}],
     ["a-b"]),
    ([{"Id": "a", "GeometryEntries": [{"TriangleVertices": b64(b"\0" * 8),
                                       "LineStripVertices": b64(b"\0" * 8),
                                       "PointVertices": b64(b"\0" * 8)}]}], None),
    ([{"Id": "a", "GeometryEntries": [entry(triangles=triangle()[:2],
                                            triangle_colours=[RED] * 2)]}], None),
])
def test_nothing_added(objects, filter):
    file = convert_geometry_to_glb(geometry_file(*objects), filter=filter)
    assert len(file.getvalue_binary()) == EMPTY_GLB_SIZE


@pytest.mark.parametrize("filter, count", [(None, 2), ([], 2), (["ab"], 1), (["ab", "cd"], 2),
                                           (["zz"], 0)])
def test_filter(filter, count):
    objects = [{"Id": "a-b", "GeometryEntries": [entry(points=[(1, 2, 3)], point_colours=[RED])]},
               {"Id": "cd", "GeometryEntries": [entry(points=[(3, 2, 1)], point_colours=[RED])]}]
    assert len(scene_of(*objects, filter=filter).geometry) == count


def test_point_vertex_sizes():
    twelve = {"Id": "a", "GeometryEntries": [{**entry(), "PointVertices": b64(b"\0" * 12),
                                              "PointVertexColors": packed_colours(RED)}]}
    assert kinds(scene_of(twelve)) == ["PointCloud"]
    thirteen = {"Id": "a", "GeometryEntries": [{**entry(), "PointVertices": b64(b"\0" * 13)}]}
    with pytest.raises(struct.error):
        convert_geometry_to_glb(geometry_file(thirteen))


@pytest.mark.parametrize("document, error, text", [
    ({"not": "a list"}, TypeError, "Expected list, got dict"),
    ([{"Id": "a"}], KeyError, "'GeometryEntries'"),
    ([{"GeometryEntries": []}], KeyError, "'Id'"),
    ([{"Id": "a", "GeometryEntries": [[]]}], TypeError,
     "Argument 'mesh_' has incorrect type (expected dict, got list)"),
    ([{"Id": "a", "GeometryEntries": [{"TriangleVertices": ""}]}], KeyError,
     "'LineStripVertices'"),
    ([{"Id": "a", "GeometryEntries": [{**entry(), "TriangleVertices": "AAA"}]}], binascii.Error,
     "Incorrect padding"),
    ([{"Id": "a", "GeometryEntries": [entry(triangles=triangle(), normals=[(0, 0, 1)] * 2,
                                            triangle_colours=[RED] * 3)]}], IndexError,
     "list index out of range"),
    ([{"Id": "a", "GeometryEntries": [entry(triangles=triangle(), triangle_colours=[RED] * 2)]}],
     IndexError, "index 2 is out of bounds for axis 0 with size 2"),
    ([{"Id": "a", "GeometryEntries": [entry(triangles=triangle())]}], ValueError,
     "Colors not of appropriate shape!"),
    ([{"Id": "a", "GeometryEntries": [entry(triangles=triangle(), normals=[])]}], ValueError,
     "Colors not of appropriate shape!"),
    ([{"Id": "a", "GeometryEntries": [entry(triangles=triangle(), normals=[],
                                            triangle_colours=[RED] * 3)]}], IndexError,
     "list index out of range"),
    ([{"Id": "a", "GeometryEntries": [entry(lines=triangle()[:2])]}], ValueError,
     "Colors not of appropriate shape!"),
    ([{"Id": "a", "GeometryEntries": [entry(lines=triangle() + triangle(), line_colours=[RED] * 2)]}],
     ValueError, "colors must be per-entity!"),
    ([{"Id": "a", "GeometryEntries": [entry(points=triangle())]}], ValueError,
     "Colors not of appropriate shape!"),
])
def test_failures(document, error, text):
    file = tarnel.core.File.from_data(json.dumps(document).encode())
    with pytest.raises(error) as raised:
        convert_geometry_to_glb(file, filter=["a"] if document == [{"GeometryEntries": []}] else None)
    assert str(raised.value) == text


@pytest.mark.parametrize("disabled", [False, True])
def test_logger_state_restored(disabled):
    logger = logging.getLogger("trimesh")
    assert dynamo.trimesh_logger is logger
    logger.disabled = disabled
    try:
        with pytest.raises(KeyError):
            convert_geometry_to_glb(geometry_file({"Id": "a"}))
        assert logger.disabled is disabled
        convert_geometry_to_glb(geometry_file())
        assert logger.disabled is disabled
    finally:
        logger.disabled = False


def test_deterministic_and_file_unchanged():
    source = geometry_file({"Id": "a", "GeometryEntries": [
        entry(triangles=triangle() * 3, triangle_colours=[BLUE] * 3 + [RED] * 3 + [SEE_THROUGH] * 3,
              lines=triangle()[:2], line_colours=[RED, RED])]})
    before = source.getvalue_binary()
    first = convert_geometry_to_glb(source).getvalue_binary()
    assert convert_geometry_to_glb(file=source).getvalue_binary() == first
    assert source.getvalue_binary() == before
