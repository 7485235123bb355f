"""_Mesh, _MeshAssembly and the OBJ and MTL readers."""

import io
import re
import tempfile
import typing

import numpy as np
import pytest

import tarnel.geometry as g
from tarnel.core import Color
from tarnel.geometry import Material, _GLTF, _Mesh, _MeshAssembly

from .test_gltf import document, tree

flat = g._parse_vertices_and_faces_from_obj
grouped = g._parse_vertices_and_grouped_faces_from_obj
library = g._parse_obj_material_library

SQUARE = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 2 1e-1\n"


def text(body):
    return io.StringIO(body)


@pytest.mark.parametrize("face, triangles", [
    ("f 1 2 3", [[0, 1, 2]]),
    ("f 1 2 3 4", [[0, 1, 2], [0, 2, 3]]),
    ("f 1 2 3 4 5", [[0, 1, 2], [0, 2, 3], [0, 3, 4]]),
    ("f 1 2", []),
    ("f 1/1/1 2//2 3/4", [[0, 1, 2]]),
    ("f -1 -2 -3", [[4, 3, 2]]),
    ("f -5 2 +3", [[0, 1, 2]]),
    ("\tf  1\t2 3 \r", [[0, 1, 2]]),
])
def test_faces(face, triangles):
    vertices, faces = flat(text(SQUARE + face + "\n"))
    assert faces == triangles
    assert vertices == [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [1.0, 1.0, 0.0], [0.0, 1.0, 0.0], [0.5, 2.0, 0.1]]
    assert all(type(c) is float for v in vertices for c in v) and all(type(i) is int for f in faces for i in f)


def test_relative_references_count_the_vertices_read_so_far():
    vertices, faces = flat(text("v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 1 1 0\nf -3 -2 -1\n"))
    assert faces == [[0, 1, 2], [1, 2, 3]] and len(vertices) == 4


@pytest.mark.parametrize("body, message", [
    ("v 1 2\n", "OBJ line 1: a vertex needs three coordinates"),
    ("# x\nv 1 2 a\n", "OBJ line 2: could not convert string to float: 'a'"),
    ("v 1 2 3\nv 1 2 3\nv 1 2 3\nf 1 2.5 3\n", "OBJ line 4: invalid literal for int() with base 10: '2.5'"),
    ("v 1 2 3\nv 1 2 3\nv 1 2 3\n\nf 1 2 0\n", "OBJ line 5: vertex index 0 is not valid"),
    ("v 1 2 3\nv 1 2 3\nv 1 2 3\nf 1 2 4\n", "OBJ line 4: vertex index 4 is out of range (3 vertices)"),
    ("v 1 2 3\nv 1 2 3\nv 1 2 3\nf 1 2 -4\n", "OBJ line 4: vertex index -4 is out of range (3 vertices)"),
    ("v 1 2 3\nf 1 /2\n", "OBJ line 2: invalid literal for int() with base 10: ''"),
    ("v 1 2 3\nf 1 1 -99999999999999999999/1\n",
     "OBJ line 2: vertex index -99999999999999999999 is out of range (1 vertices)"),
    ("v 1 2 3\nf 1 1 1\nf 1 1 1234567890123456789\n",
     "OBJ line 3: vertex index 1234567890123456789 is out of range (1 vertices)"),
])
def test_malformed_obj_lines(body, message):
    for parse in (flat, grouped):
        with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
            parse(text(body))


def test_usemtl_without_a_name():
    with pytest.raises(ValueError, match="^OBJ line 2: usemtl needs a material name$"):
        grouped(text("v 0 0 0\nusemtl\n"))
    assert flat(text("v 0 0 0\nusemtl\n")) == ([[0.0, 0.0, 0.0]], [])


def test_numbers_follow_float_rules():
    vertices, _ = flat(text("v +1.5 -2E3 .25\nv inf -nan 1_0\nv 1e400 -0 0.1e-400\nv 1 2 3 4 5 6\n"))
    assert vertices[0] == [1.5, -2000.0, 0.25]
    assert vertices[1][0] == float("inf") and vertices[1][1] != vertices[1][1] and vertices[1][2] == 10.0
    assert vertices[2] == [float("inf"), -0.0, 0.0] and str(vertices[2][1]) == "-0.0"
    assert vertices[3] == [1.0, 2.0, 3.0]
    samples = ["0.1", "2.675", "1e-7", "123456789.123456789", "5e-324", "1.7976931348623157e308"]
    parsed, _ = flat(text("".join(f"v {s} {s} {s}\n" for s in samples)))
    assert [v[0] for v in parsed] == [float(s) for s in samples]


OBJ = """# a model
mtllib model.mtl
o thing
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vn 0 0 1
s off
usemtl red
f 1 2 3
g second
g third
f 1 3 4
usemtl blue
g fourth
f 2 3 4
"""


def test_groups():
    vertices, groups = grouped(text(OBJ))
    assert len(vertices) == 4
    assert groups == [([[0, 1, 2]], "red"), ([[0, 2, 3]], "blue"), ([[1, 2, 3]], None)]
    assert flat(text(OBJ))[1] == [[0, 1, 2], [0, 2, 3], [1, 2, 3]]


def test_lines_read_alike_in_every_form():
    crlf = OBJ.replace("\n", "\r\n").replace(" ", "\t")
    assert grouped(text(crlf)) == grouped(text(OBJ))
    assert grouped(text("v 0 0 0\u00a0\nv\u20031 0 0\no é\nv 0 1 0\nf 1 2 3\n")) == (
        [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]], [([[0, 1, 2]], None)])
    assert grouped(io.BytesIO(b"v 0 0 0\nf 1 1 1\n")) == ([], [])


def test_the_stream_is_read_from_where_it_stands_and_left_open():
    stream = text("v 9 9 9\n" + SQUARE)
    stream.readline()
    vertices, _ = flat(stream)
    assert vertices[0] == [0.0, 0.0, 0.0] and not stream.closed and stream.read() == ""


MTL = """# library
Ka 1 1 1
newmtl red
Ka 0.1 0.2 0.3
Kd 0.5 0.25 1.0
Ks 0 0 0 extra
Ns 10
d 0.5
Tr 0.5
Ni 1.5
illum 2
newmtl textured
map_Kd texture.png
newmtl blue
Kd 0 0 1
"""


def test_material_library():
    materials = library(text(MTL))
    assert list(materials) == ["red", "blue"]
    assert materials["red"] == {"Ka": (0.1, 0.2, 0.3), "Kd": (0.5, 0.25, 1.0), "Ks": (0.0, 0.0, 0.0), "Ns": 10.0,
                                "d": 0.5, "Tr": 0.5, "Ni": 1.5, "illum": 2.0}
    assert library(text("Kd 1 0 0\n")) == {None: {"Kd": (1.0, 0.0, 0.0)}}
    assert library(text("newmtl a\nKd 1 0 0\nnewmtl last\nmap_Kd x.png\n")) == {"a": {"Kd": (1.0, 0.0, 0.0)},
                                                                            "last": {}}
    assert library(text("newmtl a\nKd 1 0 0\nnewmtl a\nKd 0 1 0\n")) == {"a": {"Kd": (0.0, 1.0, 0.0)}}


@pytest.mark.parametrize("body, message", [
    ("newmtl\n", "MTL line 1: newmtl needs a material name"),
    ("newmtl a\nKd 1 1\n", "MTL line 2: Kd needs three values"),
    ("newmtl a\n\nNs\n", "MTL line 3: Ns needs a value"),
    ("newmtl a\nKd xyz 0.5 0.5 0.5\n", "MTL line 2: could not convert string to float: 'xyz'"),
    ("Ka 0 1e .\n", "MTL line 1: could not convert string to float: '1e'"),
])
def test_malformed_mtl_lines(body, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        library(text(body))


def test_mesh():
    vertices, faces = [[0.0, 0, 0], [1, 0, 0], [0, 1, 0]], [[0, 1, 2]]
    mesh = _Mesh(vertices, faces)
    assert mesh._vertices is vertices and mesh._faces is faces and mesh.material.name == "default-material"
    assert _Mesh(vertices, faces).material is not mesh.material and mesh._name == "mesh"
    material = Material("given")
    assert _Mesh(vertices, faces, material).material is material
    trimesh = mesh._to_trimesh()
    assert trimesh.vertices.tolist() == [[0, 0, 0], [1, 0, 0], [0, 1, 0]] and trimesh.faces.tolist() == faces
    kept = _Mesh([[0.0, 0, 0], [0, 0, 0], [1, 0, 0], [5, 5, 5]], [[0, 1, 2]])._to_trimesh()
    assert len(kept.vertices) == 4


def test_mesh_from_obj():
    mesh = _Mesh.from_obj(text(OBJ), material=Material("m"))
    assert type(mesh) is _Mesh and mesh._faces == [[0, 1, 2], [0, 2, 3], [1, 2, 3]] and mesh.material.name == "m"
    empty = _Mesh.from_obj(text("v 0 0 0\n"))
    assert empty._faces == [] and empty.material.name == "default-material"


def test_assembly_with_a_library():
    default = Material("fallback")
    obj = OBJ.replace("usemtl blue", "usemtl missing") + "usemtl textured\ng fifth\nf 1 2 3\n"
    assembly = _MeshAssembly.from_obj(text(obj), text(MTL), default)
    meshes = assembly.children
    assert [type(m) for m in meshes] == [_Mesh] * 4 and assembly._name == "group"
    assert [m.material.name for m in meshes] == ["mesh_material"] + ["default-material"] * 3
    assert meshes[0].material.color == Color(127, 63, 255)
    assert all(m._vertices is meshes[0]._vertices for m in meshes) and len(meshes[0]._vertices) == 4
    assert len({id(m.material) for m in meshes}) == 4


def test_assembly_materials_per_group():
    obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\ng b\nusemtl red\nf 1 2 3\n"
    first, second = _MeshAssembly.from_obj(text(obj), text(MTL)).children
    assert first.material is not second.material and first.material.color == second.material.color
    default = Material("shared")
    assert all(m.material is default for m in _MeshAssembly.from_obj(text(obj), None, default).children)
    assert len(_MeshAssembly.from_obj(text(obj)).children) == 2
    assert _MeshAssembly.from_obj(text("v 0 0 0\n")).children == []
    truncated = _MeshAssembly.from_obj(text(obj), text("newmtl red\nKd 0.999 0.001 1\n")).children[0]
    assert truncated.material.color == Color(254, 0, 255)
    # Channels are passed on unclamped, for the colour to judge.
    with pytest.raises(ValueError, match="^Color component 'r' must be between 0 and 255, got 510$"):
        _MeshAssembly.from_obj(text(obj), text("newmtl red\nKd 2 0 0\n"))


def test_a_library_material_without_a_diffuse_colour():
    obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl last\nf 1 2 3\n"
    with pytest.raises(KeyError, match="^'Kd'$"):
        _MeshAssembly.from_obj(text(obj), text("newmtl last\nmap_Kd x.png\n"))


def test_glb_node_trees():
    mesh = _Mesh.from_obj(text(OBJ)).translate((1, 0, 0))
    (node,) = tree(document(_GLTF.to_gltf(mesh)))
    assert node["extras"] == {"tarnel-name": "mesh"} and node["matrix"] == mesh._transformation.tolist()
    assembly = _MeshAssembly.from_obj(text(OBJ), text(MTL))
    (node,) = tree(document(_GLTF.to_gltf(assembly)))
    assert node["extras"] == {"tarnel-name": "group"}
    assert [c["extras"] for c in node["children"]] == [{"tarnel-name": "mesh"}] * 3
    scene = g.trimesh.load(io.BytesIO(_GLTF.to_gltf(assembly).getvalue_binary()), file_type="glb")
    assert sorted(len(m.faces) for m in scene.geometry.values()) == [1, 1, 1]
    colours = sorted(np.round(m.visual.material.baseColorFactor[:3]).tolist() for m in scene.geometry.values())
    assert [127, 63, 255] in colours


def test_streams_without_read_are_iterated():
    lines = ["v 0 0 0\n", b"v 9 9 9\n", "v 1 0 0\n", "v 0 1 0\n", "f 1 2 3\n", "v 1 2\n"]
    with pytest.raises(ValueError, match="^OBJ line 6: a vertex needs three coordinates$"):
        flat(iter(lines))
    assert flat(iter(lines[:5])) == ([[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]], [[0, 1, 2]])


TRIANGLE = [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]]
MIXED = b"v 0 0 0\rv 1 0 0\r\nv 0 1 0\nf 1 2 3\rf 1 2 3 \r\nf 3 2 1\n"


@pytest.mark.parametrize("newline, faces", [
    (None, [[0, 1, 2], [0, 1, 2], [2, 1, 0]]),
    ("", [[0, 1, 2], [0, 1, 2], [2, 1, 0]]),
    ("\r", [[0, 1, 2], [2, 1, 0]]),
    ("\n", "OBJ line 3: vertex index 3 is out of range (2 vertices)"),
    ("\r\n", "OBJ line 3: vertex index 3 is out of range (2 vertices)"),
])
def test_the_lines_of_a_file_in_each_newline_mode(tmp_path, newline, faces):
    path = tmp_path / "model.obj"
    path.write_bytes(MIXED)
    with open(path, newline=newline) as stream:
        if isinstance(faces, str):
            with pytest.raises(ValueError, match=f"^{re.escape(faces)}$"):
                flat(stream)
        else:
            assert flat(stream) == (TRIANGLE, faces)


class Shouting(io.StringIO):
    """Lines as its readline gives them, which iteration and readlines() both call."""

    def readline(self, size=-1):
        return super().readline(size).lower()


class Headless(io.StringIO):
    def readlines(self, hint=-1):
        return super().readlines(hint)[1:]


class Listed(typing.TextIO):
    def __init__(self, lines):
        self.lines = lines

    def readlines(self, hint=-1):
        return self.lines


def spooled(text):
    file = tempfile.SpooledTemporaryFile(mode="w+", newline="")
    file.write(text)
    file.seek(0)
    return file


@pytest.mark.parametrize("stream, faces", [
    (io.StringIO("v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r", newline=""), [[0, 1, 2]]),
    (io.StringIO("v 0 0 0\rv 1 0 0\r\nv 0 1 0\nf 1 2 3\r", newline="\r"), [[0, 1, 2]]),
    (Shouting("V 0 0 0\nV 1 0 0\nV 0 1 0\nF 1 2 3\n"), [[0, 1, 2]]),
    (Headless("v 9 9 9 \nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"), [[0, 1, 2]]),
    (Listed(["v 0 0 0\n", "v 1 0 0", b"v 5 5 5\n", "v 0 1 0\r", "f 1 2 3 4\r\n"]), "OBJ line 5: vertex index 4 "
     "is out of range (3 vertices)"),
    (spooled("v 0 0 0\rv 1 0 0\rv 0 1 0\rf -3 -2 -1"), [[0, 1, 2]]),
])
def test_the_lines_that_readlines_gives(stream, faces):
    if isinstance(faces, str):
        with pytest.raises(ValueError, match=f"^{re.escape(faces)}$"):
            flat(stream)
    else:
        assert flat(stream) == (TRIANGLE, faces)


@pytest.mark.parametrize("parse, data, expected", [
    (flat, b"# caf\xe9 \xff\nv 0 0 0\n", ([[0.0, 0.0, 0.0]], [])),
    (flat, b"v 0 0 0\nv 1 0 \xff1\n", "OBJ line 2: could not convert string to float: '\\udcff1'"),
    (flat, b"v 0 0 0\nf 1 1 1\xff/2\n", "OBJ line 2: invalid literal for int() with base 10: '1\\udcff'"),
    (flat, b"v 0 0 0\nf 1 1 1/\xff\n", ([[0.0, 0.0, 0.0]], [[0, 0, 0]])),
    (grouped, b"v 0 0 0\nusemtl a\xffb\nf 1 1 1\n", ([[0.0, 0.0, 0.0]], [([[0, 0, 0]], "a\udcffb")])),
    (grouped, b"\xff 1\nv\x1c1\xc3\xa9 2 3\n", "OBJ line 2: could not convert string to float: '1\xe9'"),
    (library, b"newmtl \xfe\xff\nKd 1 0 \xff\n", "MTL line 2: could not convert string to float: '\\udcff'"),
    (library, b"newmtl \xfe\xff x\nKd 1 0 0\n# \xff\n", {"\udcfe\udcff": {"Kd": (1.0, 0.0, 0.0)}}),
])
def test_lines_with_lone_surrogates(tmp_path, parse, data, expected):
    path = tmp_path / "model.obj"
    path.write_bytes(data)
    with open(path, encoding="utf-8", errors="surrogateescape") as stream:
        if isinstance(expected, str):
            with pytest.raises(ValueError, match=f"^{re.escape(expected)}$"):
                parse(stream)
        else:
            assert parse(stream) == expected


@pytest.mark.parametrize("line, vertex", [
    ("v\x1c1\x1d2\x1e3\x1f", [1.0, 2.0, 3.0]),
    ("v\x851\xa02\u20283\u3000", [1.0, 2.0, 3.0]),
    ("v\u20091\u2029-2\u205f3e0\x0b\x0c", [1.0, -2.0, 3.0]),
    ("v 1_000 -1_0.5 0_0e1_0", [1000.0, -10.5, 0.0]),
    ("v \u0661\u0662 \u0663.\u0665 \uff11", [12.0, 3.5, 1.0]),
    ("v INF -Infinity +1e-400", [float("inf"), float("-inf"), 0.0]),
    ("v 1\u200b2 3 4", "OBJ line 1: could not convert string to float: '1\\u200b2'"),
    ("v 1__0 3 4", "OBJ line 1: could not convert string to float: '1__0'"),
])
def test_pieces_and_numbers_as_python_reads_them(line, vertex):
    if isinstance(vertex, str):
        with pytest.raises(ValueError, match=f"^{re.escape(vertex)}$"):
            flat(text(line))
        return
    assert flat(text(line + "\nv 0 0 0\nv 0 0 0\nf \u0661 \u0662/1 +\u0663//\n")) == (
        [vertex, [0.0, 0.0, 0.0], [0.0, 0.0, 0.0]], [[0, 1, 2]])


@pytest.mark.parametrize("source", ["model.obj", b"v 0 0 0\n", bytearray(b"v 0 0 0\n")])
def test_a_path_or_text_is_not_a_stream(source):
    name = type(source).__name__
    with pytest.raises(AttributeError, match=f"^'{name}' object has no attribute 'readlines'$"):
        flat(source)
    with pytest.raises(AttributeError, match=f"^'{name}' object has no attribute 'readlines'$"):
        _MeshAssembly.from_obj(io.StringIO("v 0 0 0\n"), source)


def test_lines_across_and_beyond_blocks(tmp_path):
    padding = "# " + "x" * 70_000 + "\n"
    body = padding + "v 1 2 3\n" * 9000 + "v" + " 1" * 40_000 + "\nf 1 2 -1\nv 1 2"
    path = tmp_path / "model.obj"
    path.write_text(body)
    with open(path) as stream, pytest.raises(ValueError, match="^OBJ line 9004: a vertex needs three coordinates$"):
        flat(stream)
    with open(path) as stream:
        vertices, faces = flat(io.StringIO(stream.read()[:-6]))
    assert len(vertices) == 9001 and faces == [[0, 1, 9000]]
