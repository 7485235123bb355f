"""Load guards that every extension module of the kit shares: a second import gives the loaded
module, a second module object and a second interpreter are refused."""

import importlib
import importlib.machinery
import importlib.util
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
