"""The stub check itself: a pytest run under --check-stubs over small test files, in a fresh
process, reports what the stubs refuse and fails on it, and lets the known mismatches pass."""

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

from tests.scale import SANITIZED

pytestmark = pytest.mark.skipif(
    SANITIZED, reason="the stub check reads the stubs, not the build: nothing to check here")

ROOT = Path(__file__).resolve().parents[2]

CASES = {
    "passes": """
        from tarnel.geometry import Point, Vector
        def test_it():
            assert Point(0, 0).vector_to(Point(1, 0)) == Vector(1, 0, 0)
    """,
    "argument": """
        from tarnel.geometry import Line, Vector
        def test_it():
            # a Vector where the stub says a Point or a sequence of coordinates
            assert Line((0, 0), (1, 0)).distance_to_point(Vector(0, 1, 0)) == 1.0
    """,
}


def run(tmp_path, source):
    test = tmp_path / "test_case.py"
    test.write_text("\n".join(line[8:] for line in source.splitlines()))
    # the stand-in platform, as the suite's conftest sets it up
    (tmp_path / "conftest.py").write_text("import devplatform\nimport tarnel.core\n")
    report = tmp_path / "report.json"
    # the run of its own is not one of the suite's shards
    env = {k: v for k, v in os.environ.items() if not k.startswith("TARNEL_SHARD")}
    done = subprocess.run(
        [sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-p", "tests.stubcheck", "--check-stubs",
         "--check-stubs-report", str(report), "--rootdir", str(ROOT), "-c",
         str(ROOT / "pyproject.toml"), str(test)],
        cwd=ROOT, env=env, capture_output=True, text=True, timeout=300)
    return done, json.loads(report.read_text())


def test_a_call_the_stubs_admit_passes(tmp_path):
    done, report = run(tmp_path, CASES["passes"])
    assert done.returncode == 0, done.stdout
    assert [m for m in report["mismatches"] if m["what"].startswith(("argument", "result"))] == []
    assert report["wrapped"] > 1000
    assert report["checked_calls"] >= 3 and report["values"] >= 3


def test_an_argument_the_stubs_refuse_fails_the_run(tmp_path):
    done, report = run(tmp_path, CASES["argument"])
    assert done.returncode == 1, done.stdout
    found = [(m["callable"], m["what"], m["count"]) for m in report["mismatches"]]
    assert ("tarnel.geometry.Line.distance_to_point", "argument point", 1) in found
    assert "MISMATCH tarnel.geometry.Line.distance_to_point: argument point" in done.stdout
