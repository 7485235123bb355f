"""Load guards that every extension module of the kit shares."""

import importlib
import sys

import pytest

try:
    import _interpreters as interpreters
except ImportError:  # before 3.13
    interpreters = pytest.importorskip("_xxsubinterpreters")

MODULES = ["tarnel._bindtest", "tarnel.geometry", "tarnel.external.ostrel", "tarnel.quenlo",
           "tarnel.parametrization",
           "tarnel.external.melvar.object", "tarnel.external.melvar.melvar",
           "tarnel.external.spreadsheet", "tarnel.external.excel", "tarnel.external.word",
           "tarnel.external.dynamo", "tarnel.external.plindor", "tarnel.external.generic",
           "tarnel.external.drumlet", "tarnel.external.caldrine", "tarnel.external.wandrel",
           "tarnel.external.merrowin", "tarnel.external.robot", "tarnel.external.kestrum"]

GUARD = ("Interpreter change detected - this module can only be loaded into one interpreter per "
         "process.")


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
