"""The worker's message of a failed job, mapped by the analyses' hooks: brondel, sedrona,
caldrine, wandrel and merrowin through ostrel's Rendal table, drumlet through a table of its own,
every one after the messages that every analysis maps."""

import importlib
import io

import pytest

import tarnel.core
from tarnel.errors import ExecutionError

ANALYSES = {
    "brondel": "BrondelAnalysis",
    "sedrona": "SedronaAnalysis",
    "caldrine": "CaldrineAnalysis",
    "wandrel": "WandrelAnalysis",
    "merrowin": "MerrowinAnalysis",
    "drumlet": "DrumletAnalysis",
}
RENDAL = ["brondel", "sedrona", "caldrine", "wandrel", "merrowin"]
GENERIC_FAILURE = "Something went wrong during the execution."
STUCK = "Cannot complete Rendal analysis, please check program on external calculation server"
START = "Cannot start program, please check external calculation server and input file"
REMOVED = "Unable to read output file, please check external program and worker installation"
DIRECTORY = "Error creating directory, please check worker permissions"

RENDAL_MESSAGES = [
    ("Something went wrong in killing Rendal after it got stuck", STUCK),
    ("An error occured when running Rendal", STUCK),
    ("Rendal got stuck after access violation error", STUCK),
    ("Rendal did not start properly. Check correctness of input file and installation", START),
    ("Rendal output file was removed unexpectedly", REMOVED),
    ("Rendal application is stuck", STUCK),
    ("rendal application is stuck", GENERIC_FAILURE),
    ("Rendal application is stuck ", GENERIC_FAILURE),
    ("DRUMLET analysis error", GENERIC_FAILURE),
    ("other", GENERIC_FAILURE),
    ("Error creating directory", DIRECTORY),
]
DRUMLET_MESSAGES = [
    ("DRUMLET analysis error",
     "Cannot complete DRUMLET analysis, please check generated input file"),
    ("drumlet analysis error", GENERIC_FAILURE),
    ("DRUMLET analysis error ", GENERIC_FAILURE),
    ("Rendal application is stuck", GENERIC_FAILURE),
    ("Error creating directory", DIRECTORY),
]
CASES = [(queue, message, text) for queue in RENDAL for message, text in RENDAL_MESSAGES] + [
    ("drumlet", message, text) for message, text in DRUMLET_MESSAGES]


def analysis_of(queue, data):
    cls = getattr(importlib.import_module(f"tarnel.external.{queue}"), ANALYSES[queue])
    # merrowin takes a File only; the others a BytesIO or a File.
    return cls(tarnel.core.File.from_data(data) if queue == "merrowin" else io.BytesIO(data))


@pytest.mark.parametrize("queue, message, text", CASES)
def test_worker_messages(run, queue, message, text):
    run.stand_in(queue, message=message)
    analysis = analysis_of(queue, b"in")
    with pytest.raises(ExecutionError) as raised:
        analysis.execute()
    assert raised.value.args == (text,)
    assert analysis._result_content is None


@pytest.mark.parametrize("queue", ANALYSES)
def test_hook_argument_types(queue):
    analysis = analysis_of(queue, b"")
    assert analysis._handle_execution_error(None) is None
    assert analysis._handle_execution_error("other") is None
    with pytest.raises(TypeError) as raised:
        analysis._handle_execution_error(1)
    assert str(raised.value) == "Argument 'message' has incorrect type (expected str, got int)"
