"""The scripts' choice of interpreter, over a pyenv root and a PATH that hold only stand-in
interpreters (files that are never run), so nothing is built."""

import shutil
import subprocess
from pathlib import Path

import pytest

SCRIPTS = Path(__file__).resolve().parent.parent / "scripts"
BASH = shutil.which("bash")


def executable(path):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("#!/bin/sh\nexit 1\n")
    path.chmod(0o755)
    return str(path)


def interpreters(tmp_path, pyenv=(), path=()):
    """Stand-ins of pyenv's interpreters of the versions in `pyenv` and of pythonX.Y on PATH of
    those in `path`; returns the environment that sees them alone, and their paths by place."""
    made = {}
    for version in pyenv:
        made["pyenv", version] = executable(
            tmp_path / "pyenv" / "versions" / f"{version}.4" / "bin" / f"python{version}")
    for version in path:
        made["path", version] = executable(tmp_path / "bin" / f"python{version}")
    (tmp_path / "bin").mkdir(exist_ok=True)
    env = {"PATH": str(tmp_path / "bin"), "HOME": str(tmp_path / "home"),
           "PYENV_ROOT": str(tmp_path / "pyenv")}
    return env, made


def choose(env, wanted=None):
    if wanted is not None:
        env = {**env, "TARNEL_PYTHON": wanted}
    script = f'source "{SCRIPTS}/python.sh"; echo "chose $python_version $python_exe"'
    return subprocess.run([BASH, "-c", script], env=env, capture_output=True, text=True)


@pytest.mark.parametrize("pyenv, path, wanted, chosen", [
    ((), ("3.13",), None, ("path", "3.13")),
    (("3.12",), (), None, ("pyenv", "3.12")),
    (("3.13",), ("3.12",), None, ("path", "3.12")),  # the version order first
    (("3.11",), ("3.11", "3.12"), None, ("pyenv", "3.11")),  # pyenv's first
    (("3.11", "3.13"), ("3.12",), "3.13", ("pyenv", "3.13")),
    ((), ("3.11", "3.12"), "3.12", ("path", "3.12")),
    (("3.15",), ("3.14",), None, ("path", "3.14")),
    ((), ("3.14", "3.15"), "3.15", ("path", "3.15")),
])
def test_the_interpreter_chosen(tmp_path, pyenv, path, wanted, chosen):
    env, made = interpreters(tmp_path, pyenv, path)
    run = choose(env, wanted)
    assert run.returncode == 0, run.stderr
    version = chosen[1]
    lines = run.stdout.splitlines()
    if wanted is None:
        assert lines[0] == (f"Using Python {version} ({made[chosen]}); TARNEL_PYTHON=3.X picks "
                            "another")
        lines = lines[1:]
    assert lines == [f"chose {version} {made[chosen]}"]
    assert run.stderr == ""


@pytest.mark.parametrize("pyenv, path, chosen", [
    (("3.11",), ("3.11",), ("path", "3.11")),
    ((), ("3.11", "3.12"), ("path", "3.12")),
])
def test_a_file_that_is_not_executable_is_passed_over(tmp_path, pyenv, path, chosen):
    env, made = interpreters(tmp_path, pyenv, path)
    Path(made["pyenv" if pyenv else "path", "3.11"]).chmod(0o644)
    assert choose(env).stdout.splitlines()[-1] == f"chose {chosen[1]} {made[chosen]}"


NONE_FOUND = ("no supported Python found: install one of CPython 3.11 to 3.15 (pyenv's or "
              "python3.X on PATH; 3.14 and 3.15 also by scripts/sid.sh make), or name one with "
              "TARNEL_PYTHON\n")


def wanted_missing(version):
    # 3.14 and 3.15 are also looked for in the sid root, which the stand-in home lacks.
    sid = ", nor in the sid root (scripts/sid.sh)" if version in ("3.14", "3.15") else ""
    return (f"no Python {version} found (TARNEL_PYTHON={version}): neither pyenv's nor "
            f"python{version} on PATH{sid}\n")


@pytest.mark.parametrize("script", ["demo.sh", "test.sh", "sanitize.sh"])
@pytest.mark.parametrize("pyenv, path, wanted, message", [
    ((), (), None, NONE_FOUND),
    (("3.10",), ("3.10", "3.16"), None, NONE_FOUND),
    (("3.11",), ("3.13",), "3.12", wanted_missing("3.12")),
    (("3.11",), ("3.14",), "3.15", wanted_missing("3.15")),
])
def test_a_missing_interpreter_stops_the_script_with_one_line(tmp_path, script, pyenv, path,
                                                               wanted, message):
    env, _ = interpreters(tmp_path, pyenv, path)
    # What the scripts call before they look for an interpreter.
    (tmp_path / "bin" / "dirname").symlink_to(shutil.which("dirname"))
    if wanted is not None:
        env["TARNEL_PYTHON"] = wanted
    run = subprocess.run([BASH, str(SCRIPTS / script)], env=env, capture_output=True, text=True,
                         stdin=subprocess.DEVNULL)
    assert (run.returncode, run.stdout, run.stderr) == (1, "", message)


TRACER = "Tracer caught signal 11: addr=0x0 pc=0x0 sp=0x0\n==12==LeakSanitizer has encountered a fatal error.\n"
LEAK = "==12==ERROR: LeakSanitizer: detected memory leaks\n"


@pytest.mark.parametrize("attempts, code, runs, kept", [
    ([(0, None)], 0, 1, None),
    ([(1, None)], 1, 1, None),
    ([(0, TRACER), (0, None)], 0, 2, None),
    ([(1, TRACER), (0, None)], 1, 2, None),  # the failed test stands after a clean rerun
    ([(0, TRACER), (2, TRACER), (0, None)], 2, 3, None),
    ([(0, TRACER), (0, LEAK)], 0, 2, LEAK),  # a leak report stays for the caller
    ([(1, LEAK)], 1, 1, LEAK),
    ([(0, TRACER)] * 3, 0, 3, TRACER),  # three tracer failures: the last one's report stays
])
def test_the_leak_check_runs_again_only_for_the_tracer_and_keeps_the_worst_code(
        tmp_path, attempts, code, runs, kept):
    reports = tmp_path / "reports"
    reports.mkdir()
    # A stand-in leak check: its Nth run writes the Nth report, if any, and exits with the Nth code.
    for index, (exit_code, report) in enumerate(attempts, 1):
        (tmp_path / f"code{index}").write_text(str(exit_code))
        if report is not None:
            (tmp_path / f"report{index}").write_text(report)
    check = tmp_path / "check.sh"
    check.write_text(f"""
        n=$(( $(cat {tmp_path}/runs 2>/dev/null || echo 0) + 1 )); echo $n > {tmp_path}/runs
        [ ! -f {tmp_path}/report$n ] || cp {tmp_path}/report$n {reports}/leaks.$n
        exit $(cat {tmp_path}/code$n)
    """)
    script = (f'set -euo pipefail; source "{SCRIPTS}/leak_retry.sh"; code=0; '
              f'retry_leak_check "{reports}" bash "{check}" || code=$?; echo "code $code"')
    run = subprocess.run([BASH, "-c", script], capture_output=True, text=True)
    assert run.stdout == f"code {code}\n", run.stderr
    assert (tmp_path / "runs").read_text() == f"{runs}\n"
    left = [path.read_text() for path in reports.iterdir()]
    assert left == ([] if kept is None else [kept])
