"""RobotAnalysis: the command from the two flags, results and the model file."""

import base64
import json

import pytest

import tarnel.core
from tarnel.errors import ExecutionError
from tarnel.external.robot import RobotAnalysis

STR = b"ROBOT97\nNODES\n1 0 0 0\nEND\n"


def b64(data):
    return base64.b64encode(data).decode()


@pytest.fixture
def str_file():
    return tarnel.core.File.from_data(STR)


@pytest.mark.parametrize("flags, command", [
    ({}, "run_return_model"),
    ({"return_model": False}, "run"),
    ({"return_results": False}, "create_model"),
    ({"return_model": 1, "return_results": ""}, "create_model"),
    ({"return_model": 0, "return_results": 1}, "run"),
])
def test_commands(run, sent, str_file, flags, command):
    run.stand_in("robot")
    analysis = RobotAnalysis(str_file, **flags)
    analysis.execute(timeout=10)
    assert sent() == (f'{{"str_file": "{b64(STR)}", "command": "{command}", '
                      '"requested_results": null, "version": 1, "execution_timeout": 10}')
    model = analysis.get_model_file() if command != "run" else None
    results = analysis.get_results() if command != "create_model" else None
    if command != "run":
        assert model.getvalue_binary() == b"RTD\n" + STR
        assert analysis.get_model_file() is not model
    if command != "create_model":
        assert set(results) == {"bar_forces", "bar_displacements", "bar_stresses",
                                "bar_deflections", "node_reactions", "node_displacements"}
        assert results["bar_forces"]["1"]["1"]["0.000000"]["FX"] == 0.0
        assert analysis.get_results() is analysis._result_content["results"]


def test_requested_results_filter_and_sent_without_results(run, sent, str_file):
    run.stand_in("robot")
    requested = {"node_reactions": ["FZ"], "bar_stresses": ["FXSX"]}
    analysis = RobotAnalysis(str_file, requested_results=requested)
    analysis.execute()
    assert analysis.get_results() == {"node_reactions": {"1": {"1": {"FZ": 0.0}}},
                                      "bar_stresses": {"1": {"1": {"0.000000": {"FXSX": 0.0},
                                                                   "1.000000": {"FXSX": 0.0}}}}}
    RobotAnalysis(str_file, return_results=False, requested_results=requested).execute()
    assert json.loads(sent())["requested_results"] == requested


def test_both_flags_off_fail_after_job_creation(run, str_file):
    run.stand_in("robot")
    analysis = RobotAnalysis(str_file, return_model=False, return_results=False)
    with pytest.raises(ValueError) as raised:
        analysis.execute()
    assert str(raised.value) == "At least one of 'return_results' or 'return_model' should be True."
    (job,) = run.jobs.values()
    assert not job.started


@pytest.mark.parametrize("flags, getter, text", [
    ({"return_model": False}, "get_model_file", "Model not available when 'return_model' is False."),
    ({"return_results": False}, "get_results",
     "Results not available when 'return_results' is False."),
])
def test_getters_with_flag_off(str_file, flags, getter, text):
    analysis = RobotAnalysis(str_file, **flags)
    with pytest.raises(ValueError) as raised:
        getattr(analysis, getter)()
    assert str(raised.value) == text


def test_getters_before_a_run(str_file):
    analysis = RobotAnalysis(str_file)
    assert analysis.get_model_file() is None and analysis.get_results() is None


def test_constructor(str_file):
    analysis = RobotAnalysis(input_file=str_file, return_model=0)
    assert list(vars(analysis)) == ["_input_file", "_return_model", "_return_results",
                                    "_requested_results", "_queue_name", "_result_content",
                                    "_version"]
    assert analysis._return_model == 0 and analysis._queue_name == "robot"

    class Results(dict):
        pass

    with pytest.raises(TypeError) as raised:
        RobotAnalysis(str_file, requested_results=Results())
    assert str(raised.value) == (
        "Argument 'requested_results' has incorrect type (expected dict, got Results)")
    with pytest.raises(TypeError):
        RobotAnalysis(str_file, True)
    with pytest.raises(TypeError):
        RobotAnalysis()


def test_results_missing_members(run, str_file):
    run.worker("robot", lambda content: ("SUCCESS", "", {}))
    analysis = RobotAnalysis(str_file)
    analysis.execute()
    for getter, key in (("get_model_file", "model_file"), ("get_results", "results")):
        with pytest.raises(KeyError) as raised:
            getattr(analysis, getter)()
        assert raised.value.args == (key,)


def test_input_without_getvalue_binary(run):
    run.stand_in("robot")
    with pytest.raises(AttributeError):
        RobotAnalysis(b"raw").execute()


def test_worker_failure_is_generic(run, str_file):
    run.stand_in("robot", message="Robot crashed")
    with pytest.raises(ExecutionError) as raised:
        RobotAnalysis(str_file).execute()
    assert str(raised.value) == "Something went wrong during the execution."
