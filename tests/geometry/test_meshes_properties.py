"""The OBJ and MTL readers and the mesh classes reading them, against a plain-Python twin."""

import io

from hypothesis import given
from hypothesis import strategies as st

import tarnel.geometry as g
from tarnel.core import Color
from tarnel.geometry import Material, _Mesh, _MeshAssembly


# The twin: readlines(), str.split(), float() and int(), with the kit's line-numbered errors.

def fail(kind, number, detail):
    raise ValueError(f"{kind} line {number}: {detail}")


def pieces_of(lines):
    for number, line in enumerate(lines, 1):
        if isinstance(line, str) and line.split():
            yield number, line.split()


def number(kind, line, text):
    try:
        return float(text)
    except ValueError as error:
        fail(kind, line, str(error))


def twin_obj(file, grouped):
    vertices, groups, faces, material = [], [], [], None
    for line, pieces in pieces_of(file.readlines()):
        key = pieces[0]
        if key == "v":
            if len(pieces) < 4:
                fail("OBJ", line, "a vertex needs three coordinates")
            vertices.append([number("OBJ", line, p) for p in pieces[1:4]])
        elif key == "f":
            count, indices = len(vertices), []
            for ref in pieces[1:]:
                try:
                    n = int(ref.split("/", 1)[0])
                except ValueError as error:
                    fail("OBJ", line, str(error))
                if n == 0:
                    fail("OBJ", line, "vertex index 0 is not valid")
                i = n - 1 if n > 0 else count + n
                if not 0 <= i < count:
                    fail("OBJ", line, f"vertex index {n} is out of range ({count} vertices)")
                indices.append(i)
            faces.extend([indices[0], indices[i], indices[i + 1]] for i in range(1, len(indices) - 1))
        elif grouped and key == "g":
            if faces:
                groups.append((faces, material))
                faces, material = [], None
        elif grouped and key == "usemtl":
            if len(pieces) < 2:
                fail("OBJ", line, "usemtl needs a material name")
            material = pieces[1]
    if not grouped:
        return vertices, faces
    if faces:
        groups.append((faces, material))
    return vertices, groups


def twin_library(file):
    materials, properties, name = {}, {}, None
    for line, pieces in pieces_of(file.readlines()):
        key = pieces[0]
        if key == "newmtl":
            if len(pieces) < 2:
                fail("MTL", line, "newmtl needs a material name")
            if name and properties:
                materials[name] = properties
            name, properties = pieces[1], {}
        elif key in ("Ka", "Kd", "Ks"):
            if len(pieces) < 4:
                fail("MTL", line, f"{key} needs three values")
            properties[key] = tuple(number("MTL", line, p) for p in pieces[1:4])
        elif key in ("Ns", "d", "Tr", "Ni", "illum"):
            if len(pieces) < 2:
                fail("MTL", line, f"{key} needs a value")
            properties[key] = number("MTL", line, pieces[1])
    materials[name] = properties
    return materials


def twin_assembly(file, library=None, default_material=None):
    vertices, groups = twin_obj(file, grouped=True)
    meshes = []
    materials = twin_library(library) if library else None
    for faces, name in groups:
        if materials is None:
            material = default_material
        elif name is not None and name in materials:
            kd = materials[name]["Kd"]
            material = Material("mesh_material", color=Color(*(int(k * 255) for k in kd)))
        else:
            material = None
        meshes.append((vertices, faces, material))
    return meshes


def outcome(run, describe=repr):
    """repr of the result (exact for floats, nan and -0.0 included), or the exception's type and
    text."""
    try:
        return describe(run())
    except Exception as error:  # noqa: BLE001 - the outcome compared is the exception itself
        return type(error), str(error)


def meshes_of(assembly):
    return [(repr(m._vertices), repr(m._faces), m.material.name, m.material.color) for m in assembly.children]


def twin_meshes(meshes):
    return [(repr(v), repr(f), m.name if m else "default-material", m.color if m else Material("default-material").color)
            for v, f, m in meshes]


# Texts: sound lines and lines of keywords and pieces in odd whitespace, ending in any line end.

SPACES = st.sampled_from([" ", " ", "\t", "  ", "\x0b", "\x0c", "\x1c", "\x1f", "\x85", "\xa0", "\u2028",
                          "\u3000", " \t "])
NUMBERS = st.sampled_from(["0", "1", "-2.5", "+.5", "5.", "1e3", "1E-2", "0.1", "1_0", "inf", "-nan", "1e400",
                           "-0", "\u0661.\u0665", "1e", ".", "x", "1\udc80", "\udc80", "1,5", "0x1"])
REFERENCES = st.sampled_from(["1", "2", "3", "4", "-1", "-2", "1/1/1", "2//2", "3/4", "+2", "0", "9", "-9",
                              "1.5", "/1", "\u0662", "1\udc80/2", "99999999999999999999", "x"])
NAMES = st.sampled_from(["red", "blue", "a", "a\udc80", "\xe9", "textured", "missing"])
KEYWORDS = ["v", "f", "g", "usemtl", "newmtl", "Ka", "Kd", "Ks", "Ns", "d", "Tr", "Ni", "illum",
            "#", "vt", "vn", "o", "s", "mtllib", "map_Kd", "V", "\udc80", "\xe9"]


@st.composite
def lines(draw):
    key = draw(st.sampled_from(KEYWORDS))
    pieces = {"f": REFERENCES, "g": NAMES, "usemtl": NAMES, "newmtl": NAMES, "o": NAMES}.get(key, NUMBERS)
    words = [key] + draw(st.lists(pieces, max_size=5))
    text = draw(st.sampled_from(["", " ", "\t"]))
    for word in words:
        text += word + draw(SPACES)
    return text + draw(st.sampled_from(["\n", "\n", "\r", "\r\n", ""]))


SOUND = st.sampled_from(["v 0 0 0\n", "v 1 0 0\r", "g part\n", "g\n", "usemtl red\n", "usemtl blue\r",
                         "usemtl missing\n", "usemtl textured\n", "newmtl red\n", "newmtl blue\r\n",
                         "newmtl textured\n", "Kd 0.5 0.25 1.0\n", "Kd 0 0 1\r", "Ka 1 1 1\n", "d 0.5\n",
                         "map_Kd x.png\n", "# note\n", "\n"])
FACES = st.sampled_from(["f 1 2 3\n", "f 1/1 2//2 3 4\n", "f -1 -2 -3\r\n", "f 3 2 1 4 2\r", "f 4 1 2\n",
                         "g part\nusemtl red\nf 1 2 3\n", "g\r\nf 2 3 4\r\n", "usemtl blue\ng b\nf 1 3 4\n"])
HEAD = "v 0 0 0\nv 1 0 0\nv 0 1 0\r\nv 1 1 1\r"
MATERIALS = st.sampled_from(["newmtl red\nKd 0.5 0.25 1.0\n", "newmtl blue\rKd 0 0 1 1\r", "newmtl blue\nKd 1 1 1\n",
                             "newmtl textured\nmap_Kd x\n", "newmtl red\nKa 1 0 0\nNs 10\nillum 2\n",
                             "newmtl missing\r\nKd 2 0 0\r\n", "Kd 0.999 0.001 1\n"])


def texts():
    """Mostly four sound vertices first, so that faces have something to refer to, then sound,
    face and generated lines."""
    start = st.sampled_from([HEAD, HEAD, HEAD, HEAD[:16], ""])
    body = st.lists(st.one_of(SOUND, FACES, FACES, lines()), min_size=2, max_size=16)
    return st.tuples(start, body).map(lambda p: p[0] + "".join(p[1]))


def libraries():
    return st.lists(st.one_of(MATERIALS, MATERIALS, SOUND, lines()), max_size=8).map("".join)


NEWLINES = st.sampled_from([None, "", "\n", "\r", "\r\n"])


def stream(text, newline):
    return lambda: io.StringIO(text, newline=newline)


@given(texts(), NEWLINES)
def test_obj_readers(text, newline):
    file = stream(text, newline)
    assert outcome(lambda: g._parse_vertices_and_faces_from_obj(file())) == outcome(
        lambda: twin_obj(file(), grouped=False))
    assert outcome(lambda: g._parse_vertices_and_grouped_faces_from_obj(file())) == outcome(
        lambda: twin_obj(file(), grouped=True))


@given(libraries(), NEWLINES)
def test_material_library(text, newline):
    file = stream(text, newline)
    assert outcome(lambda: g._parse_obj_material_library(file())) == outcome(lambda: twin_library(file()))


@given(texts(), libraries(), NEWLINES, st.sampled_from(["library", "default", "none"]))
def test_meshes_from_obj(text, library_text, newline, materials):
    file, library = stream(text, newline), stream(library_text, newline)
    given_material = Material("given")
    mesh = outcome(lambda: _Mesh.from_obj(file(), material=given_material),
                   lambda m: (repr(m._vertices), repr(m._faces), m.material is given_material))
    assert mesh == outcome(lambda: twin_obj(file(), grouped=False),
                           lambda r: (repr(r[0]), repr(r[1]), True))
    arguments = {"library": lambda: (file(), library()), "default": lambda: (file(), None, given_material),
                 "none": lambda: (file(),)}[materials]
    assert outcome(lambda: _MeshAssembly.from_obj(*arguments()), meshes_of) == outcome(
        lambda: twin_assembly(*arguments()), twin_meshes)
