"""convert_geometry_to_glb against a plain-Python twin that builds the same scene with trimesh."""

import base64
import json
import struct

import numpy as np
import pytest
import trimesh
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel.core
from tarnel.external.dynamo import convert_geometry_to_glb

from tests.scale import examples


def twin_convert(data):
    """The conversion's steps written plainly, with the kit's answers where they leave a choice:
    an entry without a whole triangle adds no mesh, an unpaired last line vertex is dropped with
    its colour, and any surplus segment colours are dropped."""
    scene = trimesh.Scene()

    def unpack_vertices(packed):
        floats = [struct.unpack("<f", packed[i:i + 4])[0] for i in range(0, len(packed), 4)]
        return [floats[i:i + 3] for i in range(0, len(floats) - 2, 3)]

    def unpack_colors(packed):
        values = [struct.unpack("<I", packed[i:i + 4])[0] for i in range(0, len(packed), 4)]
        return [(v & 255, v >> 8 & 255, v >> 16 & 255, v >> 24 & 255) for v in values]

    def add_mesh(entry):
        vertices = unpack_vertices(base64.b64decode(entry["TriangleVertices"]))
        if not vertices:
            return
        normals = unpack_vertices(base64.b64decode(entry["TriangleNormals"]))
        colors = unpack_colors(base64.b64decode(entry["TriangleVertexColors"]))
        faces = [[i, i + 1, i + 2] for i in range(0, len(vertices) - 2, 3)]
        if not faces:
            return
        face_colors = trimesh.visual.color.vertex_to_face_color(colors, np.array(faces))
        groups = {}
        for index, color in enumerate(map(tuple, face_colors.tolist())):
            groups.setdefault(color, []).append(index)
        for color in sorted(groups):
            group_vertices, group_normals, group_faces = [], [], []
            for f in groups[color]:
                group_faces.append([len(group_vertices) + k for k in range(3)])
                for v in faces[f]:
                    group_vertices.append(vertices[v])
                    group_normals.append(normals[v])
            material = trimesh.visual.material.PBRMaterial(
                alphaMode="BLEND" if color[3] < 255 else "OPAQUE", doubleSided=True,
                baseColorFactor=[c / 255 for c in color])
            scene.add_geometry(trimesh.Trimesh(
                vertices=group_vertices, faces=group_faces, vertex_normals=group_normals,
                visual=trimesh.visual.TextureVisuals(material=material)))

    def add_path(entry):
        vertices = unpack_vertices(base64.b64decode(entry["LineStripVertices"]))
        segments = len(vertices) // 2
        if not segments:
            return
        colors = unpack_colors(base64.b64decode(entry["LineStripColors"]))
        lines = [trimesh.path.entities.Line(points=[i, i + 1]) for i in range(0, 2 * segments, 2)]
        scene.add_geometry(trimesh.path.Path3D(entities=lines, vertices=vertices,
                                               colors=colors[::2][:segments]))

    def add_points(entry):
        vertices = unpack_vertices(base64.b64decode(entry["PointVertices"]))
        if not vertices:
            return
        colors = unpack_colors(base64.b64decode(entry["PointVertexColors"]))
        scene.add_geometry(trimesh.points.PointCloud(vertices=vertices, colors=colors))

    for obj in json.loads(data):
        for entry in obj["GeometryEntries"]:
            add_mesh(entry)
            add_path(entry)
            add_points(entry)
    return trimesh.exchange.gltf.export_glb(scene)


def outcome(run):
    try:
        return run()
    except Exception as error:  # noqa: BLE001 - the outcome compared is the exception itself
        return type(error), str(error)


COORDINATES = st.sampled_from([0.0, 1.0, -2.5, 0.125, 3e5, -0.0])
PALETTE = st.sampled_from([(255, 0, 0, 255), (0, 0, 255, 255), (0, 0, 255, 128), (10, 0, 1, 254),
                           (11, 2, 1, 255)])


def packed_floats(count):
    return st.lists(COORDINATES, min_size=count, max_size=count).map(
        lambda xs: base64.b64encode(struct.pack(f"<{len(xs)}f", *xs)).decode())


def packed_colours(count):
    return st.lists(PALETTE, min_size=count, max_size=count).map(
        lambda cs: base64.b64encode(bytes(x for c in cs for x in c)).decode())


def around(count):
    """A length that mostly matches `count` and sometimes falls short or runs over."""
    return st.one_of(st.just(count), st.integers(0, count + 2))


@st.composite
def entries(draw):
    entry = {}
    kinds = [("TriangleVertices", ["TriangleNormals", "TriangleVertexColors"], 8),
             ("LineStripVertices", ["LineStripColors"], 6), ("PointVertices", ["PointVertexColors"], 4)]
    for vertices, members, most in kinds:
        count = draw(st.integers(0, most))
        # Mostly whole vectors; now and then one or two floats over, or a byte over.
        floats = 3 * count + draw(st.sampled_from([0, 0, 0, 1, 2]))
        entry[vertices] = draw(packed_floats(floats))
        if draw(st.sampled_from([False] * 30 + [True])):
            entry[vertices] = base64.b64encode(base64.b64decode(entry[vertices]) + b"\0").decode()
        for member in members:
            if count == 0 and draw(st.booleans()):
                continue
            n = draw(around(count))
            entry[member] = draw(packed_floats(3 * n) if member == "TriangleNormals" else packed_colours(n))
    return entry


@settings(max_examples=examples(50))
@given(st.lists(entries(), min_size=1, max_size=2))
def test_glb_as_the_twin_builds_it(entry_list):
    data = json.dumps([{"Id": "a", "GeometryEntries": entry_list}]).encode()
    kit = outcome(lambda: convert_geometry_to_glb(tarnel.core.File.from_data(data)).getvalue_binary())
    assert kit == outcome(lambda: twin_convert(data))


@pytest.mark.parametrize("member, text", [
    ("TriangleVertices", "AAA"),
    ("TriangleNormals", "AAAAAA=="),
    ("PointVertexColors", "AAAAAA"),
])
def test_broken_members_as_the_twin_reads_them(member, text):
    entry = {"TriangleVertices": base64.b64encode(struct.pack("<9f", *range(9))).decode(),
             "TriangleNormals": base64.b64encode(struct.pack("<9f", *[0, 0, 1] * 3)).decode(),
             "TriangleVertexColors": base64.b64encode(bytes([1, 2, 3, 255] * 3)).decode(),
             "LineStripVertices": "", "PointVertices": base64.b64encode(bytes(12)).decode(),
             "PointVertexColors": base64.b64encode(bytes(4)).decode(), member: text}
    data = json.dumps([{"Id": "a", "GeometryEntries": [entry]}]).encode()
    kit = outcome(lambda: convert_geometry_to_glb(tarnel.core.File.from_data(data)).getvalue_binary())
    assert kit == outcome(lambda: twin_convert(data)) and isinstance(kit, tuple)
