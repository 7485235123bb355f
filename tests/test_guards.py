"""Load guards that every extension module of the kit shares: a second import gives the loaded
module, a second module object and a second interpreter are refused."""

import importlib
import importlib.machinery
import importlib.util
import inspect
import subprocess
import sys
from pathlib import Path

import pytest

import tarnel

try:
    import _interpreters as interpreters
except ImportError:  # before 3.13
    interpreters = pytest.importorskip("_xxsubinterpreters")

# Every product module, and the binding layer's own test module.
MODULES = ["tarnel._bindtest", "tarnel.geometry", "tarnel.external.ostrel", "tarnel.quenlo",
           "tarnel.parametrization",
           "tarnel.external.melvar.object", "tarnel.external.melvar.melvar",
           "tarnel.external.spreadsheet", "tarnel.external.excel", "tarnel.external.word",
           "tarnel.external.dynamo", "tarnel.external.plindor", "tarnel.external.generic",
           "tarnel.external.drumlet", "tarnel.external.caldrine", "tarnel.external.wandrel",
           "tarnel.external.merrowin", "tarnel.external.robot", "tarnel.external.kestrum",
           "tarnel.external.brondel", "tarnel.external.sedrona",
           "tarnel.external.fennick.objects", "tarnel.external.fennick.fennick"]

# The attributes that the import system sets again on a reload.
IMPORT_ATTRIBUTES = ("__package__", "__loader__", "__spec__", "__file__")

# Calls that read a module's state, made again after its refused second load.
STILL_SERVED = {
    "tarnel.external.kestrum": (lambda m: m.Node(1, 2, 3, 4).z, 4.0),
    "tarnel.external.fennick.objects": (lambda m: m.ProjectData()._serialize(),
                                        {"fatigue_check": False}),
}

GUARD = ("Interpreter change detected - this module can only be loaded into one interpreter per "
         "process.")


def installed_modules():
    """The dotted names of the extension files installed in the package."""
    root = Path(tarnel.__file__).parent
    suffixes = sorted(importlib.machinery.EXTENSION_SUFFIXES, key=len, reverse=True)
    names = set()
    for path in root.rglob("*"):
        suffix = next((s for s in suffixes if path.name.endswith(s)), None)
        if suffix is not None:
            parts = path.relative_to(root.parent).parts
            names.add(".".join(parts[:-1] + (parts[-1][:-len(suffix)],)))
    return names


def test_the_table_holds_every_installed_module():
    # The other _bindtest modules are the binding layer's test tables and failing loads; the table
    # holds the binding layer's own whether or not the test modules are installed.
    tested = {name for name in installed_modules() if not name.startswith("tarnel._bindtest")}
    assert tested | {"tarnel._bindtest"} == set(MODULES)


@pytest.mark.parametrize("name", MODULES)
def test_import_twice_gives_the_same_module(name):
    module = importlib.import_module(name)
    assert importlib.import_module(name) is module
    before = dict(vars(module))
    importlib.reload(module)  # initialising the same module object again does nothing
    after = vars(module)
    assert list(after) == list(before)
    assert [key for key, value in before.items()
            if after[key] is not value and key not in IMPORT_ATTRIBUTES] == []
    assert after["__spec__"].name == name and after["__file__"] == before["__file__"]


@pytest.mark.parametrize("name", MODULES)
def test_second_module_object_is_refused(name):
    module = importlib.import_module(name)
    before = dict(vars(module))
    found = importlib.util.find_spec(name)
    second = importlib.util.module_from_spec(found)
    assert second is not module
    with pytest.raises(RuntimeError) as info:
        found.loader.exec_module(second)
    assert str(info.value) == (f"Module '{name.rpartition('.')[2]}' has already been imported. "
                               "Re-initialisation is not supported.")
    assert sys.modules[name] is module
    after = vars(module)
    assert list(after) == list(before)
    assert all(after[key] is value for key, value in before.items())
    if name in STILL_SERVED:
        call, expected = STILL_SERVED[name]
        assert call(module) == expected


def import_refusal(name, isolated):
    """The ImportError text of `import name` in a new interpreter, isolated or legacy."""
    if hasattr(interpreters, "new_config"):
        interp = interpreters.create("isolated" if isolated else "legacy")
        try:
            failure = interpreters.run_string(interp, f"import {name}")
        finally:
            interpreters.destroy(interp)
        assert failure.type.__name__ == "ImportError"
        return failure.msg
    interp = interpreters.create(isolated=isolated)
    try:
        with pytest.raises(interpreters.RunFailedError) as info:
            interpreters.run_string(interp, f"import {name}")
    finally:
        interpreters.destroy(interp)
    kind, _, message = str(info.value).partition(": ")
    assert kind == "<class 'ImportError'>"
    return message


def isolated_refusal(name):
    """Since 3.12 an isolated interpreter has a GIL of its own, and the interpreter refuses a
    module that does not declare support for one before the module's guard runs."""
    if sys.version_info < (3, 12):
        return GUARD
    return f"module {name} does not support loading in subinterpreters"


@pytest.mark.parametrize("isolated", [True, False])
@pytest.mark.parametrize("name", MODULES)
def test_second_interpreter_is_refused(name, isolated):
    importlib.import_module(name)  # loaded in this interpreter first
    assert import_refusal(name, isolated) == (isolated_refusal(name) if isolated else GUARD)


# A load in a new interpreter, made to fail there by an import that the interpreter refuses, then
# the module imported in the main interpreter and called; in a process of its own, where nothing
# of the kit has loaded yet.
ELSEWHERE = '''
import inspect
import sys
try:
    import _interpreters as interpreters
except ImportError:  # before 3.13
    import _xxsubinterpreters as interpreters

name, blocked, keep, call = sys.argv[1:]


def run(interp, code):
    if hasattr(interpreters, "new_config"):
        failure = interpreters.run_string(interp, code)
        return None if failure is None else failure.type.__name__
    try:
        interpreters.run_string(interp, code)
    except interpreters.RunFailedError as error:
        return str(error).partition(":")[0]


interp = interpreters.create("legacy") if hasattr(interpreters, "new_config") else \\
    interpreters.create(isolated=False)
blocking = "".join(f"sys.modules[{each!r}] = None; " for each in blocked.split()) if blocked \
    else ""
blocking = "import sys; " + blocking
print(run(interp, blocking + "import " + name))
if keep == "ended":
    interpreters.destroy(interp)
try:
    import importlib
    m = importlib.import_module(name)
except ImportError as error:
    print("refused:", error)
else:
    print(repr(eval(call)))
'''

# What each module is asked once loaded, and the imports that fail its load in the new interpreter:
# pandas as brondel's last, where the kit modules it imports before (ostrel, quenlo) have loaded
# there and hold the process while that interpreter lives; the platform's core as the first.
# Modules of others that keep to the first interpreter that loads them stay out of the new one:
# charset_normalizer, which requests takes where it is installed, and isal while that interpreter
# lives (3.12 frees a single-phase module such as isal's twice at exit once two living
# interpreters have imported it).
CALLS = {
    "tarnel.external.brondel": "m._Material(m.SoilType.SAND, 18, 20, cohesion=2).serialize()",
    "tarnel.external.kestrum": "m.Node(1, 2, 3, 4).z",
    "tarnel.external.sedrona": "repr(m._Curve(m._Point(10, 1), m._Point(0, 0)))",
    "tarnel.quenlo": "[p.name for p in inspect.signature(m.API).parameters]",
}
FAILED_ELSEWHERE = [("tarnel.external.brondel", "pandas charset_normalizer", "ended")] + [
    (name, "tarnel.core isal" if keep == "alive" else "tarnel.core", keep)
    for name in CALLS for keep in ("alive", "ended")]


def elsewhere_first(name, blocked, keep, call):
    done = subprocess.run([sys.executable, "-c", ELSEWHERE, name, blocked, keep, call],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


@pytest.mark.parametrize("name, blocked, keep", FAILED_ELSEWHERE)
def test_a_load_that_failed_elsewhere_leaves_the_process_free(name, blocked, keep):
    expected = eval(CALLS[name], {"m": importlib.import_module(name), "inspect": inspect})
    failed, result = elsewhere_first(name, blocked, keep, CALLS[name])
    assert failed in {"ModuleNotFoundError", "<class 'ModuleNotFoundError'>"}
    assert result == repr(expected)


@pytest.mark.parametrize("keep, outcome", [("alive", f"refused: {GUARD}"), ("ended", "True")])
def test_a_load_elsewhere_holds_the_process_while_its_interpreter_lives(keep, outcome):
    # The binding layer's test module, which imports the standard library alone.
    importlib.import_module("tarnel._bindtest")
    loaded, result = elsewhere_first("tarnel._bindtest", "", keep, "inspect.isclass(m.Record)")
    assert (loaded, result) == ("None", outcome)
