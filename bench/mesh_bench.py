"""Benchmarks of the OBJ import and of the glb export of a pattern.

1. OBJ import: 300,000 vertices and 600,000 faces in 20 groups, read by
   _parse_vertices_and_grouped_faces_from_obj against a pure-Python reader of the same behaviour
   (one pass over the stream's lines, fans, relative references, the line-numbered errors'
   checks), both reading the same stream's lines: a file on disk, then an io.StringIO (whose
   lines come slower than a file's). Each side's peak memory is measured in a child process
   of its own that reads the text from the file (the rise of its peak resident set while
   reading) and set against the size of the lists it returns.
2. glb export of a 30x30 BidirectionalPattern against trimesh's own export of the equivalent
   scene (the base geometry once, one node per element), built with trimesh's own calls. The
   bases are a Torus (a scene of two parts), a CircularExtrusion (a mesh) and an Extrusion (a
   scene of three parts).

Run with the package installed:  python bench/mesh_bench.py
"""

import io
import os
import subprocess
import sys
import tempfile
import uuid

import numpy as np

import tarnel.geometry as kit
from timing import best, compare

VERTICES, FACES, GROUPS = 300_000, 600_000, 20


def obj_text():
    rng = np.random.default_rng(7)
    coordinates = rng.random((VERTICES, 3))
    lines = [f"v {x!r} {y!r} {z!r}\n" for x, y, z in coordinates.tolist()]
    references = rng.integers(1, VERTICES + 1, size=(FACES, 3)).tolist()
    per_group = FACES // GROUPS
    for group in range(GROUPS):
        lines.append(f"g group{group}\nusemtl material{group}\n")
        for a, b, c in references[group * per_group:(group + 1) * per_group]:
            lines.append(f"f {a}/{a} {b}//{b} -{VERTICES - c + 1}\n")
    return "".join(lines)


# --- The reference: the same behaviour written plainly in Python -----------------------------

def fail(number, detail):
    raise ValueError(f"OBJ line {number}: {detail}")


def reference_parse(file):
    vertices, groups, faces, material = [], [], [], None
    for number, line in enumerate(file, 1):
        if not isinstance(line, str):
            continue
        pieces = line.split()
        if not pieces:
            continue
        key = pieces[0]
        if key == "v":
            if len(pieces) < 4:
                fail(number, "a vertex needs three coordinates")
            try:
                vertices.append([float(pieces[1]), float(pieces[2]), float(pieces[3])])
            except ValueError as error:
                fail(number, str(error))
        elif key == "f":
            count = len(vertices)
            indices = []
            for ref in pieces[1:]:
                try:
                    n = int(ref.split("/", 1)[0])
                except ValueError as error:
                    fail(number, str(error))
                i = n - 1 if n > 0 else count + n
                if n == 0:
                    fail(number, "vertex index 0 is not valid")
                if not 0 <= i < count or n > count:
                    fail(number, f"vertex index {n} is out of range ({count} vertices)")
                indices.append(i)
            for i in range(1, len(indices) - 1):
                faces.append([indices[0], indices[i], indices[i + 1]])
        elif key == "g":
            if faces:
                groups.append((faces, material))
                faces, material = [], None
        elif key == "usemtl":
            if len(pieces) < 2:
                fail(number, "usemtl needs a material name")
            material = pieces[1]
    if faces:
        groups.append((faces, material))
    return vertices, groups


def result_size(result):
    """The bytes of every object in the result, each counted once (shared ints once)."""
    seen, size = set(), 0

    def count(obj):
        nonlocal size
        if id(obj) not in seen:
            seen.add(id(obj))
            size += sys.getsizeof(obj)

    vertices, groups = result
    for obj in (result, vertices, groups):
        count(obj)
    for v in vertices:
        count(v)
        for c in v:
            count(c)
    for group in groups:
        count(group)
        faces, name = group
        count(faces)
        count(name)
        for f in faces:
            count(f)
            for i in f:
                count(i)
    return size


def high_water_mark():
    """The process's peak resident set in bytes (VmHWM, which a new program starts afresh)."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    raise RuntimeError("no VmHWM")


def peak_child(which, path):
    """One reader over the file in a child process: (rise of its peak resident set, result size)."""
    code = f"""
import sys
sys.path.insert(0, {str(__file__.rsplit('/', 1)[0])!r})
import mesh_bench as b
reader = b.kit._parse_vertices_and_grouped_faces_from_obj if {which!r} == "kit" else b.reference_parse
before = b.high_water_mark()
with open({str(path)!r}) as stream:
    result = reader(stream)
after = b.high_water_mark()
print(after - before, b.result_size(result))
"""
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    rise, size = map(int, out.split())
    return rise, size


def obj_benchmark():
    text = obj_text()
    assert kit._parse_vertices_and_grouped_faces_from_obj(io.StringIO(text)) == reference_parse(io.StringIO(text))
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "model.obj")
        with open(path, "w") as file:
            file.write(text)
        print(f"OBJ text: {os.path.getsize(path) / 2**20:.1f} MiB")

        def from_file(reader):
            with open(path) as stream:
                return reader(stream)

        compare("OBJ import from a file",
                lambda: from_file(kit._parse_vertices_and_grouped_faces_from_obj),
                lambda: from_file(reference_parse), repeat=3, goal=20)
        compare("OBJ import from an io.StringIO",
                lambda: kit._parse_vertices_and_grouped_faces_from_obj(io.StringIO(text)),
                lambda: reference_parse(io.StringIO(text)), repeat=3, goal=20)
        for which in ("kit", "reference"):
            rise, size = peak_child(which, path)
            print(f"  {which:9s} peak rise {rise / 2**20:7.1f} MiB, returned lists {size / 2**20:7.1f} MiB, "
                  f"ratio {rise / size:4.2f} (goal: under 3)")


# --- glb export of a 30x30 pattern -----------------------------------------------------------

def torus_base():
    return kit.Torus(1, 3)


def circular_base():
    return kit.CircularExtrusion(1, kit.Line(kit.Point(0, 0, 0), kit.Point(0, 0, 2)))


def extrusion_base():
    profile = [kit.Point(*p) for p in [(0, 0), (0, 1), (1, 1), (1, 0), (0, 0)]]
    return kit.Extrusion(profile, kit.Line(kit.Point(0, 0, 0), kit.Point(0, 0, 1)))


def fresh():
    return uuid.uuid4().hex


def trimesh_scene(p):
    """The equivalent scene built with trimesh's own calls: the base geometry once, one node per
    element (for a base that is a scene, its nodes under new names per element)."""
    trimesh = kit.trimesh
    scene = trimesh.Scene(base_frame=fresh())
    root = fresh()
    scene.graph.update(frame_to=root, matrix=p._transformation, metadata={"tarnel-name": "pattern"})
    base = p.base_object
    geometry = base._to_trimesh()
    if isinstance(geometry, trimesh.Scene):
        scene.geometry.update(geometry.geometry)
        edges = geometry.graph.to_edgelist()
    else:
        name = fresh()
        scene.geometry[name] = geometry
    for k, child in enumerate(p.children):
        label = base._name if k == 0 else f"{base._name}-{k}"
        if isinstance(geometry, trimesh.Scene):
            names = {}
            renamed = [(names.setdefault(a, fresh()), names.setdefault(b, fresh()), attr) for a, b, attr in edges]
            scene.graph.from_edgelist(renamed)
            frame_to = names[geometry.graph.base_frame]
            scene.graph.update(frame_from=root, frame_to=frame_to, matrix=child._transformation,
                               metadata={"tarnel-name": label})
        else:
            scene.graph.update(frame_from=root, frame_to=name if k == 0 else fresh(), geometry=name,
                               matrix=child._transformation, metadata={"tarnel-name": label})
    return scene


def export_benchmark():
    export = kit.trimesh.exchange.gltf.export_glb
    bases = [("Torus (a scene)", torus_base()), ("CircularExtrusion (a mesh)", circular_base()),
             ("Extrusion (a scene)", extrusion_base())]
    for title, base in bases:
        p = kit.BidirectionalPattern(base, [1, 0, 0], [0, 1, 0], 30, 30, 2, 2)
        t_kit = best(lambda: kit._GLTF.to_gltf(p), 5)
        t_trimesh = best(lambda: export(trimesh_scene(p)), 5)
        print(f"glb export, 30x30 pattern of a {title:28s} kit {t_kit * 1e3:7.1f} ms   "
              f"trimesh {t_trimesh * 1e3:7.1f} ms   ratio {t_kit / t_trimesh:5.2f} (goal: at most 1.5)")


if __name__ == "__main__":
    obj_benchmark()
    export_benchmark()
