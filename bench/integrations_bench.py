"""The program integrations' heavy paths against plain-Python versions of the same behaviour.

    python bench/integrations_bench.py [--cases glb glb-stubbed generate result content]

  glb          convert_geometry_to_glb of 500,000 triangles in 16 colours, 200,000 segments and
               100,000 points, end to end
  glb-stubbed  the same with trimesh's constructors and export stubbed on both sides
  generate     DynamoFile.generate of a 20 MB .dyn against json.dumps(indent=2)
  result       get_dynamo_result on a 200 MB .xml matching last, against an iterparse-and-clear
               loop; peak RSS growth of each side in a fresh process
  content      GenericAnalysis and MerrowinAnalysis job contents for two 256 MB inputs; peak RSS
               growth in a fresh process
"""

import argparse
import base64
import io
import json
import logging
import os
import struct
import subprocess
import sys
import tempfile
import time
import types
import xml.etree.ElementTree as ET

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from timing import best, compare  # noqa: E402

MB = 1 << 20


# Plain-Python versions ---------------------------------------------------------------------------

def py_convert_geometry_to_glb(file, filter=None, trimesh=None):
    import trimesh as real

    import tarnel.core

    trimesh = trimesh or real
    logger = logging.getLogger("trimesh")
    previous = logger.disabled
    logger.disabled = True
    try:
        scene = trimesh.Scene()

        def unpack_vertices(data):
            floats = [struct.unpack_from("<f", data, i)[0] for i in range(0, len(data), 4)]
            return [floats[i:i + 3] for i in range(0, len(floats) - 2, 3)]

        def unpack_colors(data):
            return [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]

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
            if len(vertices) < 2:
                return
            colors = unpack_colors(base64.b64decode(entry["LineStripColors"]))
            segments = len(vertices) // 2
            lines = [trimesh.path.entities.Line(points=[2 * j, 2 * j + 1])
                     for j in range(segments)]
            scene.add_geometry(trimesh.path.Path3D(entities=lines, vertices=vertices,
                                                   colors=colors[::2][:segments]))

        def add_points(entry):
            vertices = unpack_vertices(base64.b64decode(entry["PointVertices"]))
            if not vertices:
                return
            colors = unpack_colors(base64.b64decode(entry["PointVertexColors"]))
            scene.add_geometry(trimesh.points.PointCloud(vertices=vertices, colors=colors))

        wanted = set(filter) if filter else None
        for obj in json.loads(file.getvalue_binary()):
            if wanted is not None and obj["Id"].replace("-", "") not in wanted:
                continue
            for entry in obj["GeometryEntries"]:
                add_mesh(entry)
                add_path(entry)
                add_points(entry)
        result = tarnel.core.File()
        with result.open_binary() as w:
            w.write(trimesh.exchange.gltf.export_glb(scene))
    finally:
        logger.disabled = previous
    return result


def py_get_dynamo_result(file, id_):
    position = file.tell()
    file.seek(0)
    for _, element in ET.iterparse(file):
        if element.tag == "Node" and element.get("guid", "").replace("-", "") == id_:
            output = element.find("output0")
            value = None if output is None else output.get("value")
            if value is None:
                break
            file.seek(position)
            return value
        if element.tag == "Node":
            element.clear()
    raise ValueError(f"Could not find output Node with id '{id_}'")


# Inputs ------------------------------------------------------------------------------------------

def geometry_document():
    rng = np.random.default_rng(1)
    triangles = 500_000
    vertices = rng.random((3 * triangles, 3), dtype=np.float32)
    normals = np.tile(np.array([0, 0, 1], np.float32), (3 * triangles, 1))
    palette = rng.integers(0, 256, (16, 4), dtype=np.uint8)
    palette[:, 3] = 255
    colours = np.repeat(palette[rng.integers(0, 16, triangles)], 3, axis=0)
    lines = rng.random((400_000, 3), dtype=np.float32)
    line_colours = palette[rng.integers(0, 16, 400_000)]
    points = rng.random((100_000, 3), dtype=np.float32)
    point_colours = palette[rng.integers(0, 16, 100_000)]

    def b64(a):
        return base64.b64encode(np.ascontiguousarray(a).astype(a.dtype.newbyteorder("<"))
                                .tobytes()).decode()

    entry = {"TriangleVertices": b64(vertices), "TriangleNormals": b64(normals),
             "TriangleVertexColors": b64(colours), "LineStripVertices": b64(lines),
             "LineStripColors": b64(line_colours), "PointVertices": b64(points),
             "PointVertexColors": b64(point_colours)}
    return json.dumps([{"Id": "a", "GeometryEntries": [entry]}]).encode()


class _StubScene(list):
    add_geometry = list.append


class Stub:
    """trimesh's constructors and export, doing next to nothing (dict takes any keywords)."""

    def __init__(self):
        import trimesh

        self.Scene = _StubScene
        self.Trimesh = dict
        self.visual = types.SimpleNamespace(
            material=types.SimpleNamespace(PBRMaterial=dict), TextureVisuals=dict,
            color=trimesh.visual.color)
        self.path = types.SimpleNamespace(entities=types.SimpleNamespace(Line=dict), Path3D=dict)
        self.points = types.SimpleNamespace(PointCloud=dict)
        self.exchange = types.SimpleNamespace(gltf=types.SimpleNamespace(export_glb=lambda s: b""))


def dyn_document(size_mb):
    nodes, views, i = [], [], 0
    while len(nodes) * 230 < size_mb * MB:
        node_id = f"{i:032x}"
        nodes.append({"ConcreteType": "CoreNodeModels.Input.DoubleInput", "Id": node_id,
                      "InputValue": i * 0.1, "Replication": "Disabled", "Inputs": [],
                      "Outputs": [{"Id": f"{i:031x}f", "Name": "n\u00e9", "Level": 2}]})
        views.append({"Name": f"node {i}", "Id": node_id, "X": i * 1.5, "Y": -i / 3})
        i += 1
    return {"Uuid": "3c9d0464", "Nodes": nodes, "View": {"NodeViews": views}}


# Cases -------------------------------------------------------------------------------------------

def case_glb(stubbed):
    import tarnel.core
    import tarnel.external.dynamo as dynamo

    file = tarnel.core.File.from_data(geometry_document())
    if stubbed:
        stub = Stub()
        real = dynamo.trimesh
        try:
            dynamo.trimesh = stub
            compare("convert_geometry_to_glb, trimesh stubbed",
                    lambda: dynamo.convert_geometry_to_glb(file),
                    lambda: py_convert_geometry_to_glb(file, trimesh=stub), repeat=3, goal=20)
        finally:
            dynamo.trimesh = real
    else:
        compare("convert_geometry_to_glb, end to end",
                lambda: dynamo.convert_geometry_to_glb(file),
                lambda: py_convert_geometry_to_glb(file), repeat=3, goal=2)


def case_generate():
    import tarnel.core
    from tarnel.external.dynamo import DynamoFile

    document = dyn_document(20)
    dyn = DynamoFile(tarnel.core.File.from_data(json.dumps(document).encode()))
    text = json.dumps(dyn._data, indent=2).encode()
    assert dyn.generate().getvalue_binary() == text
    print(f"  .dyn written: {len(text) / MB:.1f} MB")
    compare("DynamoFile.generate against json.dumps(indent=2)", dyn.generate,
            lambda: tarnel.core.File.from_data(json.dumps(dyn._data, indent=2).encode()),
            repeat=3, goal=3)


def memory_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(field)


def measured(run):
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")
    before = memory_kb("VmRSS")
    start = time.perf_counter()
    run()
    seconds = time.perf_counter() - start
    return {"seconds": seconds, "rss_growth_mb": (memory_kb("VmHWM") - before) / 1024}


def child(name, impl, path):
    import tarnel.core
    import tarnel.external.dynamo as dynamo
    import tarnel.external.generic as generic
    import tarnel.external.merrowin as merrowin

    if name == "result":
        find = dynamo.get_dynamo_result if impl == "kit" else py_get_dynamo_result

        def run():
            with open(path, "rb") as f:
                assert find(f, "last") == "found"
    else:
        inputs = path.split(os.pathsep)
        if impl == "generic":
            analysis = generic.GenericAnalysis(
                files=[(f"in{i}", tarnel.core.File.from_path(p)) for i, p in enumerate(inputs)],
                executable_key="k")
        else:
            analysis = merrowin.MerrowinAnalysis(tarnel.core.File.from_path(inputs[0]))

        def run():
            with open(out_path(), "w", encoding="utf-8") as w:
                w.write("{")
                analysis._write_job_content(w)
                w.write("}")
    print(json.dumps(measured(run)))


def out_path():
    return os.path.join(tempfile.gettempdir(), "tarnel_integrations_bench_content.json")


def in_child(name, impl, path):
    out = subprocess.run([sys.executable, __file__, "--child", name, impl, path],
                         capture_output=True, text=True, check=True)
    return json.loads(out.stdout.strip().splitlines()[-1])


def write_output_xml(path, size_mb):
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<Nodes>\n')
        block = "".join(f'  <Node guid="{i:08x}-aaaa-bbbb-cccc-{i:012x}" name="n{i}">'
                        f'<output0 value="{i * 0.5}"/><output1 value="x"/></Node>\n'
                        for i in range(1000))
        for _ in range(size_mb * MB // len(block)):
            f.write(block)
        f.write('  <Node guid="la-st"><output0 value="found"/></Node>\n</Nodes>\n')


def case_result(directory):
    path = os.path.join(directory, "output.xml")
    write_output_xml(path, 200)
    kit = in_child("result", "kit", path)
    reference = in_child("result", "python", path)
    print(f"{'get_dynamo_result, 200 MB, match last':58s} kit {kit['seconds'] * 1e3:9.1f} ms   "
          f"reference {reference['seconds'] * 1e3:9.1f} ms   speed-up "
          f"{reference['seconds'] / kit['seconds']:5.2f}x (goal: at least 2.0x)")
    print(f"  peak RSS growth: kit {kit['rss_growth_mb']:.1f} MB (goal: under 32 MB), "
          f"iterparse {reference['rss_growth_mb']:.1f} MB")


def case_content(directory):
    paths = []
    for i in range(2):
        path = os.path.join(directory, f"input{i}.bin")
        with open(path, "wb") as f:
            for _ in range(256):
                f.write(os.urandom(MB))
        paths.append(path)
    for impl in ("generic", "merrowin"):
        result = in_child("content", impl, os.pathsep.join(paths))
        inputs = "two 256 MB inputs" if impl == "generic" else "one 256 MB input"
        print(f"{impl} job content, {inputs}: {result['seconds'] * 1e3:.0f} ms, peak RSS growth "
              f"{result['rss_growth_mb']:.1f} MB (goal: under 32 MB)")
    os.remove(out_path())


def main():
    if sys.argv[1:2] == ["--child"]:
        child(*sys.argv[2:5])
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--cases", nargs="*",
                        default=["glb", "glb-stubbed", "generate", "result", "content"])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as directory:
        for case in args.cases:
            if case == "glb":
                case_glb(False)
            elif case == "glb-stubbed":
                case_glb(True)
            elif case == "generate":
                case_generate()
            elif case == "result":
                case_result(directory)
            elif case == "content":
                case_content(directory)


if __name__ == "__main__":
    main()
