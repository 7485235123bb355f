"""The README's quick start runs as written, and so does examples/quickstart.py."""

import contextlib
import io
import json
import re
import subprocess
import sys
from pathlib import Path

import trimesh

README = Path(__file__).resolve().parent.parent / "README.md"


def quick_start():
    text = README.read_text(encoding="utf-8")
    section = text[text.index("## Quick start"):]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


def test_quick_start_runs(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(quick_start(), str(README), "exec"), {"__name__": "__main__"})
    definition = json.loads(printed.getvalue())
    assert [(f["name"], f["type"]) for f in definition] == [
        ("length", "number"), ("balls", "integer"), ("finish", "select")]
    assert definition[0]["suffix"] == "m" and definition[2]["default"] == "steel"
    scene = trimesh.load(tmp_path / "scene.glb")
    assert scene.bounds.tolist() == [[0, 0, 0], [4, 2, 2.3]]
    assert {m.name for m in materials(scene)} == {"steel", "rubber"}


def materials(scene):
    return [geometry.visual.material for geometry in scene.geometry.values()]


def test_example_runs():
    example = README.parent / "examples" / "quickstart.py"
    done = subprocess.run([sys.executable, str(example)], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "Report: 9 words, 43 characters"
    assert "Dynamo output of 'span': 12.5" in lines
    assert "brondel table RESULTS PILE P1: 5 rows of Level, Qc, Force, Label, Row" in lines
    assert any(line.startswith("sedrona vertical 1 at {'x': 0.0, 'z': 0.0}") for line in lines)
    assert lines[-1].startswith(("melvar output XML:", "melvar displacement of K3 in UGT:"))
