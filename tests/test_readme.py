"""The README's quick start runs as written, and so does examples/quickstart.py."""

import contextlib
import io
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
    glb = tmp_path / "scene.glb"
    assert printed.getvalue().splitlines() == [
        f"{glb.resolve()}: {glb.stat().st_size} bytes",
        "length: number field 'Length', default 4",
        "balls: integer field 'Number of balls', default 1",
        "finish: select field 'Finish', default steel",
        "finish options: ['steel', 'concrete']",
    ]
    scene = trimesh.load(glb)
    assert scene.bounds.tolist() == [[0, 0, 0], [4, 2, 2.3]]
    assert {m.name for m in materials(scene)} == {"steel", "rubber"}


def test_quick_start_output_as_the_readme_shows_it(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(quick_start(), str(README), "exec"), {"__name__": "__main__"})
    text = README.read_text(encoding="utf-8")
    shown = text[text.index("It prints the glb file's path and size"):]
    shown = [line[4:] for line in shown.split("\n\n", 2)[1].splitlines()]
    assert shown[1:] == printed.getvalue().splitlines()[1:]
    assert shown[0].endswith(printed.getvalue().split(": ", 1)[1].splitlines()[0])


def materials(scene):
    return [geometry.visual.material for geometry in scene.geometry.values()]


def test_example_prints_what_the_readme_shows():
    example = README.parent / "examples" / "quickstart.py"
    done = subprocess.run([sys.executable, str(example)], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    text = README.read_text(encoding="utf-8")
    shown = text[text.index("`examples/quickstart.py` goes further"):]
    shown = [line[4:] for line in shown.split("\n\n", 2)[1].splitlines()]
    # The upload and object ids are new on every run.
    ids = re.compile(r"/[0-9a-f]{16}\b")
    assert [ids.sub("/<id>", line) for line in done.stdout.splitlines()] == \
        [ids.sub("/<id>", line) for line in shown]


def test_example_names_what_it_misses():
    example = README.parent / "examples" / "quickstart.py"
    hidden = ("import runpy, sys; sys.modules['werkzeug'] = None; "
              f"runpy.run_path({str(example)!r}, run_name='__main__')")
    done = subprocess.run([sys.executable, "-c", hidden], capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 1
    assert done.stderr == ("quickstart.py: werkzeug is missing: pip install werkzeug (or the "
                           "kit's [test] extra)\n")
