"""Smoke test of an installed wheel, run by scripts/wheels.sh (scripts/wheel_smoke.sh) in a fresh
virtual environment with no compiler on the path: every module imports from the environment, the
libraries the wheel carries are the ones loaded, and a few short paths run end to end."""

import datetime
import importlib
import io
import json
import pkgutil
import shutil
import sys
from pathlib import Path

import munch
import trimesh

import tarnel

for compiler in ("cc", "c++", "gcc", "g++", "clang", "clang++"):
    assert shutil.which(compiler) is None, f"a compiler is on the path: {shutil.which(compiler)}"

# Every module, from the environment's site-packages; no test-only module is shipped.
names = [info.name for info in pkgutil.walk_packages(tarnel.__path__, "tarnel.")]
for name in names:
    module = importlib.import_module(name)
    assert Path(module.__file__).resolve().is_relative_to(Path(sys.prefix).resolve()), module
assert not [name for name in names if name.startswith("tarnel._bindtest")], names
compiled = [name for name in names if not sys.modules[name].__file__.endswith(".py")]
assert {"tarnel.geometry", "tarnel.parametrization", "tarnel.quenlo",
        "tarnel.external.ostrel"} <= set(compiled), compiled

# A glb export, loaded back with trimesh.
from tarnel.core import Color  # noqa: E402
from tarnel.geometry import Group, Line, Material, Point, Polygon, Sphere, _GLTF  # noqa: E402

steel = Material("steel", color=Color(70, 90, 120))
slab = Polygon([Point(0, 0), Point(0, 2), Point(4, 2), Point(4, 0)]).extrude(
    Line(Point(0, 0, 0), Point(0, 0, 0.3)), material=steel)
scene = Group([slab, Sphere(Point(2, 1, 1.3), 1.0)])
loaded = trimesh.load(io.BytesIO(_GLTF.to_gltf(scene).getvalue_binary()), file_type="glb")
assert loaded.bounds.tolist() == [[0, 0, 0], [4, 2, 2.3]], loaded.bounds

# A form definition and a parameter set round trip.
import tarnel.parametrization as p  # noqa: E402


class Form(p.Parametrization):
    length = p.NumberField("Length", min=1, default=4)
    made = p.DateField("Made")
    colour = p.ColorField("Colour", default=Color(1, 2, 3))


definition = Form()._generate_entity_type()
assert [field["type"] for field in definition] == ["number", "date", "color"], definition
params = {"length": 5.5, "made": datetime.date(2024, 1, 2), "colour": Color(4, 5, 6)}
wire = json.loads(json.dumps(p._serialize_params(params)))
types = {"made": {"type": "date"}, "colour": {"type": "color"}}
back = p._deserialize_params(types, wire)
assert isinstance(back, munch.Munch) and back == params, back

# A melvar model's objects serialised.
import tarnel.external.melvar.object as mo  # noqa: E402

material = mo.Material(1, "C30/37")
section = mo.CircularCrossSection(1, "c", material, 0.5)
assert section._serialize()["CircularCrossSection"]["diameter"] == 0.5

print(f"wheel smoke test passed: {len(names)} modules ({len(compiled)} compiled) on Python "
      f"{sys.version.split()[0]}")
