"""mypy --strict and basedpyright (strict) over the example, the README's quick start and the
typed uses (uses.py): no errors, the types each shows at the uses' reveal_type lines, and wrong
calls that mypy refuses. One run of each checker over the clean files, one of mypy over the wrong
calls."""

import io
import json
import re
import subprocess
import sys
from datetime import date
from pathlib import Path

import numpy as np
import pytest

from tarnel.core import Color, File
from tarnel.external.melvar.object import Node
from tarnel.geometry import Extrusion, Point, Vector
from tests.scale import SANITIZED
from tests.typing import uses

pytestmark = pytest.mark.skipif(
    SANITIZED,
    reason="the type checkers read the stubs, not the build: nothing to check under the sanitizers")

ROOT = Path(__file__).resolve().parents[2]
USES = Path(__file__).resolve().with_name("uses.py")

# marker of the reveal_type line in uses.py, the type as mypy and as basedpyright show it, and the
# run-time class of the value (with that of a list's items or a dict's keys)
REVEALED = [
    ("Point.vector_to", "tarnel.geometry.Vector", "Vector", (Vector, None)),
    ("Vector.magnitude", "float", "float", (float, None)),
    ("Vector.x", "float", "float", (float, None)),
    ("points_are_coplanar", "bool | numpy.bool[bool]",
     "builtins.bool | numpy.bool[builtins.bool]", ((bool, np.bool_), None)),
    ("Line.length", "float", "float", (float, None)),
    ("Polyline.points", "list[tarnel.geometry.Point]", "list[Point]", (list, Point)),
    ("Polygon.extrude", "tarnel.geometry.Extrusion", "Extrusion", (Extrusion, None)),
    ("_GLTF.to_gltf", "tarnel.core.File", "File", (File, None)),
    ("Model.create_node", "tarnel.external.melvar.object.Node", "Node", (Node, None)),
    ("Parametrization._generate", "dict[str, list[dict[str, Any]]]",
     "dict[str, list[dict[str, Any]]]", (dict, str)),
    ("OutputFileParser.get_result", "dict[str, dict[str | None, list[str | None]]]",
     "dict[str, dict[str | None, list[str | None]]]", (dict, str)),
]

WRONG_PREAMBLE = """\
from tarnel.core import Color
from tarnel.external.melvar import melvar
from tarnel.geometry import Line, Material, Point, Polygon, Polyline, Sphere, _GLTF
from tarnel.parametrization import NumberField

model = melvar.Model()
node = model.create_node("K1", 0, 0, 0)
section = model.create_rectangular_cross_section("R", melvar.Material(1, "C30/37"), 0.3, 0.5)
"""

# what is wrong, the call, the error code mypy gives it
WRONG = [
    ("a str for a float coordinate", 'Point("1", 2)', "arg-type"),
    ("a number for a Point", "Point(0, 0).vector_to(1.0)", "arg-type"),
    ("a Point for a transformable object", "_GLTF.to_gltf(Point(0, 0))", "arg-type"),
    ("a name for a Node", 'model.create_beam(node, "K2", section)', "arg-type"),
    ("a path for a stream", 'melvar.OutputFileParser.get_result("out.xml", "Nodes")', "arg-type"),
    ("a str for a number field's default", 'NumberField("Span", default="4")', "arg-type"),
    ("an unknown keyword", 'Material("steel", colour=Color(0, 0, 0))', "call-arg"),
    ("a missing argument", "Point(1)", "call-arg"),
    ("a missing colour component", "Color(1, 2)", "call-arg"),
    ("an unknown member", "Point(0, 0).w", "attr-defined"),
    ("an unknown property", "Sphere(Point(0, 0), 1.0).centre", "attr-defined"),
    ("an int appended to a list of Points", "Polyline([Point(0, 0), Point(1, 1)]).points.append(1)",
     "arg-type"),
    ("an int among the Points", "Polygon([Point(0, 0), 1, Point(1, 1)])", "list-item"),
    ("a float property as an int", "n: int = Line(Point(0, 0), Point(1, 1)).length", "assignment"),
]

MELVAR_OUTPUT = (
    f'<m:out xmlns:m="{uses.melvar.OutputFileParser._NS["melvar"]}">'
    '<table name="Result classes - UGT"/><table name="Nodes"><m:obj><r h="Displacements">'
    '<m:h><h0 t="Node"/><h1 t="Uz"/></m:h><m:row><p0 v="K1"/><p1 v="-0.25"/></m:row>'
    "</r></m:obj></table></m:out>").encode()


def reveal_lines():
    """The line (1-based) of each reveal marker in uses.py."""
    lines = USES.read_text(encoding="utf-8").splitlines()
    return {m.group(1): number for number, line in enumerate(lines, 1)
            if (m := re.search(r"reveal_type\(.*# reveal: (\S+)$", line))}


def mypy(cache, *files):
    """mypy's errors and revealed types: [(path, line, code, text)], {(path, line): type}."""
    done = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--config-file", "pyproject.toml",
         "--cache-dir", str(cache), "--show-absolute-path", "--hide-error-context",
         "--no-pretty", *map(str, files)],
        cwd=ROOT, capture_output=True, text=True, timeout=600)
    assert done.returncode in (0, 1), done.stdout + done.stderr
    errors, revealed = [], {}
    for line in done.stdout.splitlines():
        if m := re.match(r"(.+?):(\d+): error: .*?(?:  \[([a-z-]+)\])?$", line):
            errors.append((Path(m.group(1)), int(m.group(2)), m.group(3), line))
        elif m := re.match(r'(.+?):(\d+): note: Revealed type is "(.*)"$', line):
            revealed[Path(m.group(1)), int(m.group(2))] = m.group(3)
    assert errors or done.returncode == 0, done.stdout + done.stderr
    return errors, revealed


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    quick_start = tmp_path_factory.mktemp("readme") / "readme_quick_start.py"
    quick_start.write_text(re.search(r"```python\n(.*?)```", readme, re.S).group(1))
    return [ROOT / "examples" / "quickstart.py", quick_start, USES]


@pytest.fixture(scope="module")
def mypy_cache(tmp_path_factory):
    return tmp_path_factory.mktemp("mypy-cache")


@pytest.fixture(scope="module")
def by_mypy(files, mypy_cache):
    return mypy(mypy_cache, *files)


@pytest.fixture(scope="module")
def by_basedpyright(files):
    done = subprocess.run(
        [str(Path(sys.executable).parent / "basedpyright"), "--outputjson",
         "--pythonpath", sys.executable, "--project", "pyproject.toml", *map(str, files)],
        cwd=ROOT, capture_output=True, text=True, timeout=600)
    assert done.returncode in (0, 1), done.stdout + done.stderr
    report = json.loads(done.stdout)
    assert report["summary"]["filesAnalyzed"] == len(files), done.stdout
    return report["generalDiagnostics"]


def test_mypy_strict_finds_no_error(by_mypy):
    errors, _ = by_mypy
    assert [line for *_, line in errors] == []


def test_basedpyright_finds_no_error(by_basedpyright):
    errors = [f"{d['file']}:{d['range']['start']['line'] + 1}: {d['message']}"
              for d in by_basedpyright if d["severity"] == "error"]
    assert errors == []


def test_each_reveal_marker_has_its_row():
    assert sorted(reveal_lines()) == sorted(marker for marker, *_ in REVEALED)


def plain_scalars(text):
    """The type as shown, numpy's bool without the parameter that its stubs give it from 2.2 on."""
    return text and re.sub(r"numpy\.bool\[[\w.]+\]", "numpy.bool", text)


def test_mypy_reveals_the_types(by_mypy):
    _, revealed = by_mypy
    lines = reveal_lines()
    shown = {marker: plain_scalars(revealed.get((USES, lines[marker]))) for marker, *_ in REVEALED}
    assert shown == {marker: plain_scalars(expected) for marker, expected, *_ in REVEALED}


def test_basedpyright_reveals_the_types(by_basedpyright):
    revealed = {d["range"]["start"]["line"] + 1: re.search(r' is "(.*)"$', d["message"]).group(1)
                for d in by_basedpyright
                if d["severity"] == "information" and Path(d["file"]) == USES
                and d["message"].startswith("Type of ")}
    lines = reveal_lines()
    shown = {marker: plain_scalars(revealed.get(lines[marker])) for marker, *_ in REVEALED}
    assert shown == {marker: plain_scalars(expected) for marker, _, expected, _ in REVEALED}


def test_the_uses_run_and_their_values_are_of_the_revealed_types(monkeypatch):
    values = {}

    def record(value):
        values[sys._getframe(1).f_lineno] = value
        return value

    monkeypatch.setattr(uses, "reveal_type", record)
    slab, points, size = uses.slab_on_a_path()
    assert (points[-1], size) == (Point(3, 4), 10.0)
    assert uses.scene(slab).getvalue_binary()[:4] == b"glTF"
    names, generated = uses.beam_form()
    assert names == ["span", "supports", "profile", "label"]
    assert uses.stored_params(Color(1, 2, 3), date(2024, 3, 5)) == {
        "colour": Color(1, 2, 3), "day": date(2024, 3, 5), "span": 6.0}
    _, beams = uses.frame()
    assert len(beams) == 2
    assert uses.displacements(io.BytesIO(MELVAR_OUTPUT)) == {"Node": ["K1"], "Uz": ["-0.25"]}
    assert uses.WordCount("a b")._generate_job_content()._serialize() == {"input_file": "a b"}
    for build in (uses.pile_model, uses.settlement_model, uses.cantilever, uses.reinforced_beam):
        build()
    held = uses.held_and_taken()
    assert held[:3] == ["steel", 7850.0, Color(70, 90, 120)]
    assert held[-3:-1] == [(1.0, 2.0, 3.0), (0.3, 0.5)]

    lines = reveal_lines()
    for marker, *_, (kind, inner) in REVEALED:
        value = values[lines[marker]]
        assert isinstance(value, kind), marker
        if inner is not None:
            assert value and all(isinstance(item, inner) for item in value), marker


def test_mypy_refuses_the_wrong_calls(tmp_path, mypy_cache):
    source, lines = WRONG_PREAMBLE, {}
    for number, (what, call, _) in enumerate(WRONG):
        source += f"\n\ndef case_{number}() -> None:  # {what}\n    {call}\n"
        lines[what] = source.count("\n")
    wrong = tmp_path / "wrong_calls.py"
    wrong.write_text(source)
    errors, _ = mypy(mypy_cache, wrong)
    codes = {}
    for _, line, code, _ in errors:
        codes.setdefault(line, set()).add(code)
    missed = {what: sorted(codes.get(lines[what], ())) for what, _, code in WRONG
              if code not in codes.get(lines[what], ())}
    assert missed == {}
    # nothing else is refused: the preamble is right
    assert set(codes) == set(lines.values())
