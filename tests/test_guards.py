"""Load guards that every extension module of the kit shares."""

import importlib

import pytest

MODULES = ["tarnel._bindtest", "tarnel.geometry", "tarnel.external.ostrel", "tarnel.quenlo",
           "tarnel.parametrization",
           "tarnel.external.melvar.object",
           "tarnel.external.spreadsheet", "tarnel.external.excel", "tarnel.external.word",
           "tarnel.external.dynamo", "tarnel.external.plindor", "tarnel.external.generic",
           "tarnel.external.drumlet", "tarnel.external.caldrine", "tarnel.external.wandrel",
           "tarnel.external.merrowin", "tarnel.external.robot"]


@pytest.mark.parametrize("name", MODULES)
def test_second_interpreter_is_refused(name):
    interpreters = pytest.importorskip("_xxsubinterpreters")
    importlib.import_module(name)  # loaded in this interpreter first

    interp = interpreters.create()
    try:
        with pytest.raises(interpreters.RunFailedError) as info:
            interpreters.run_string(interp, f"import {name}")
    finally:
        interpreters.destroy(interp)
    assert "ImportError" in str(info.value)
    assert str(info.value).endswith(
        "Interpreter change detected - this module can only be loaded into one interpreter per "
        "process.")
