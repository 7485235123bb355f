"""plindor: the actions' configurations, the job content and the result archive."""

import base64
import io
import json
import zipfile

import pytest

import tarnel.core
from tarnel.errors import ExecutionError
from tarnel.external.plindor import (CopyNodalLoadAction, EnergyOptimizationAction, LoadingType,
                                     PLINDORAnalysis, WriteResultsAction)

from tests.interpreter import too_many

NO_ARCHIVE = ("Zip-file with results not available. Call .execute() before calling .get_model() "
              "or .get_result()")
INPUT_FAILURE = ("Error creating PLINDOR input file, please check worker installation and "
                 "permissions")


def b64(data):
    return base64.b64encode(data).decode()


def unb64_json(text):
    return base64.b64decode(text).decode()


CONFIGS = [
    (lambda: EnergyOptimizationAction([1, 2, 3], goal=10000, accuracy=0.1), 0,
     '{"goal": 10000.0, "accuracy": 0.1, "loads": [1, 2, 3], "loadingType": 1}'),
    (lambda: EnergyOptimizationAction(None, LoadingType.LOAD_COMBINATION, goal=15000,
                                      accuracy=0.1), 0,
     '{"goal": 15000.0, "accuracy": 0.1, "loads": null, "loadingType": 2}'),
    (lambda: CopyNodalLoadAction([(1, 7), (2, 8), [3, 9]], factor=1.5), 5,
     '{"Factor": 1.5, "SlsLoads": [1, 2, 3], "UlsLoads": [7, 8, 9], "loadingType": 1}'),
    (lambda: CopyNodalLoadAction([]), 5,
     '{"Factor": 1.0, "SlsLoads": [], "UlsLoads": [], "loadingType": 1}'),
    (lambda: CopyNodalLoadAction([dict.fromkeys((4, 5))], LoadingType.LOAD_COMBINATION, factor=2), 5,
     '{"Factor": 2.0, "SlsLoads": [4], "UlsLoads": [5], "loadingType": 2}'),
    (lambda: WriteResultsAction(), 4, '{"FilenamePrefix": "summary", "LoadingType": 1}'),
    (lambda: WriteResultsAction([]), 4, '{"FilenamePrefix": "summary", "LoadingType": 1}'),
    (lambda: WriteResultsAction([4, 5], LoadingType.LOAD_COMBINATION), 4,
     '{"FilenamePrefix": "summary", "LoadingType": 2, "Loads": [4, 5]}'),
]


@pytest.mark.parametrize("make, id_, text", CONFIGS)
def test_configurations(make, id_, text):
    action = make()
    assert action._id == id_
    assert json.dumps(action._config) == text
    assert action._config is not action._config


def test_attributes_read_when_asked():
    action = EnergyOptimizationAction(load_cases=[1], goal=1, accuracy=2)
    assert list(vars(action)) == ["_id", "load_cases", "loading_type", "goal", "accuracy"]
    assert type(action.goal) is float
    action.goal = 5
    assert action._config["goal"] == 5
    copy = CopyNodalLoadAction([(1, 2)])
    assert list(vars(copy)) == ["_id", "factor", "copy_from_to", "loading_type"]


@pytest.mark.parametrize("make, error", [
    (lambda: EnergyOptimizationAction(goal=1, accuracy=1), TypeError),
    (lambda: EnergyOptimizationAction([1], accuracy=1), TypeError),
    (lambda: EnergyOptimizationAction([1], goal=1), TypeError),
    (lambda: EnergyOptimizationAction([1], LoadingType.LOAD_CASE, 1, accuracy=1), TypeError),
    (lambda: EnergyOptimizationAction([1], goal="1", accuracy=1), TypeError),
    (lambda: CopyNodalLoadAction([], factor=None), TypeError),
    (lambda: CopyNodalLoadAction(), TypeError),
    (lambda: WriteResultsAction([], LoadingType.LOAD_CASE, 3), TypeError),
    (lambda: CopyNodalLoadAction([(1, 2, 3)])._config, ValueError),
    (lambda: CopyNodalLoadAction([(1,)])._config, ValueError),
    (lambda: WriteResultsAction([1], 1)._config, AttributeError),
])
def test_refusals(make, error):
    with pytest.raises(error):
        make()


def test_unpacking_texts():
    with pytest.raises(ValueError) as raised:
        CopyNodalLoadAction([(1, 2, 3)])._config
    assert str(raised.value) == too_many((1, 2, 3), 2)
    with pytest.raises(AttributeError) as raised:
        EnergyOptimizationAction([1], 1, goal=1, accuracy=1)._config
    assert str(raised.value) == "'int' object has no attribute 'value'"


def documented_actions():
    return [EnergyOptimizationAction([1, 2, 3], goal=10000, accuracy=0.1),
            EnergyOptimizationAction([4, 5, 6], goal=15000, accuracy=0.1),
            CopyNodalLoadAction([(1, 7), (2, 8), (3, 9)], factor=1.5),
            WriteResultsAction(list(range(1, 10)))]


def test_job_content(run, sent):
    run.stand_in("plindor")
    model = io.BytesIO(b"RFX model")
    model.seek(0, io.SEEK_END)
    actions = documented_actions()
    PLINDORAnalysis(model, actions).execute(timeout=30)
    job = json.loads(sent())
    assert list(job) == ["model", "plindor_configs", "actions", "version", "execution_timeout"]
    assert job["model"] == {"filename": "input.rfx", "type": "rfx", "body": b64(b"RFX model")}
    assert [(c["filename"], c["type"]) for c in job["plindor_configs"]] == [
        (f"config{k}.json", "json") for k in range(1, 5)]
    assert [unb64_json(c["body"]) for c in job["plindor_configs"]] == [
        json.dumps(a._config) for a in actions]
    assert job["actions"] == {"filename": "actions.json", "type": "json",
                              "body": b64(b"[0, 0, 5, 4]")}
    assert (job["version"], job["execution_timeout"]) == (1, 30)
    assert sent().startswith('{"model": {"filename": "input.rfx", "type": "rfx", "body": ')


def test_empty_actions_and_file_model(run, sent):
    run.stand_in("plindor")
    PLINDORAnalysis(tarnel.core.File.from_data(b"M"), []).execute()
    job = json.loads(sent())
    assert job["plindor_configs"] == []
    assert unb64_json(job["actions"]["body"]) == "[]"
    assert job["model"]["body"] == b64(b"M")


def test_failing_configuration_leaves_job_unstarted(run):
    run.stand_in("plindor")
    analysis = PLINDORAnalysis(io.BytesIO(b"M"), [CopyNodalLoadAction([(1, 2, 3)])])
    with pytest.raises(ValueError):
        analysis.execute()
    (job,) = run.jobs.values()
    assert not job.started


def test_model_and_results(run):
    run.stand_in("plindor")
    analysis = PLINDORAnalysis(io.BytesIO(b"RFX"), [
        EnergyOptimizationAction([1], goal=1, accuracy=1), WriteResultsAction([3, 4])])
    analysis.execute()
    model = analysis.get_model()
    assert isinstance(model, io.BytesIO) and model.tell() == 0
    assert model.getvalue() == b"RFX\n; actions [0, 4]"
    again = analysis.get_model(as_file=True)
    assert isinstance(again, tarnel.core.File) and again.getvalue_binary() == model.getvalue()
    assert analysis.get_model() is not analysis.get_model()
    summary = analysis.get_result(3)
    assert json.loads(summary.getvalue())["case"] == 3
    assert analysis.get_result(3, as_file=True).getvalue_binary() == summary.getvalue()
    with pytest.raises(ValueError) as raised:
        analysis.get_result(7)
    assert str(raised.value) == (
        "Could not find results for load case/combination 7. Perform a 'WriteResultsAction' on "
        "the desired load cases to make it available here.")
    assert raised.value.__context__ is None and raised.value.__cause__ is None


def archive(**members):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as z:
        for name, content in members.items():
            z.writestr(name, content)
    return b64(data.getvalue())


@pytest.mark.parametrize("result, getter, error, text", [
    ({}, "get_model", ExecutionError, NO_ARCHIVE),
    ({"model": {}}, "get_result", ExecutionError, NO_ARCHIVE),
    ({"model": {"body": ""}}, "get_model", ExecutionError, NO_ARCHIVE),
    ({"model": {"body": archive(other=b"x")}}, "get_model", ExecutionError,
     "Could not find model within the result file"),
])
def test_archive_failures(run, result, getter, error, text):
    run.worker("plindor", lambda content: ("SUCCESS", "", result))
    analysis = PLINDORAnalysis(io.BytesIO(b""), [])
    analysis.execute()
    with pytest.raises(error) as raised:
        getattr(analysis, getter)(*([1] if getter == "get_result" else []))
    assert raised.value.args == (text,)
    assert raised.value.__context__ is None


def test_getters_before_execute():
    analysis = PLINDORAnalysis(io.BytesIO(b""), [])
    for call in (analysis.get_model, lambda: analysis.get_result(1)):
        with pytest.raises(ValueError) as raised:
            call()
        assert str(raised.value) == (
            "result_content is None, first call .execute() before calling get_output()")


def test_not_an_archive(run):
    run.worker("plindor", lambda content: ("SUCCESS", "", {"model": {"body": b64(b"no zip")}}))
    analysis = PLINDORAnalysis(io.BytesIO(b""), [])
    analysis.execute()
    with pytest.raises(zipfile.BadZipFile):
        analysis.get_model()


@pytest.mark.parametrize("message, text", [
    ("Error creating PLINDOR input", INPUT_FAILURE),
    ("Error creating signature file", INPUT_FAILURE),
    ("Error hashing file", INPUT_FAILURE),
    ("Error signing hash", INPUT_FAILURE),
    ("Error running PLINDOR analysis",
     "Error running PLINDOR analysis, please check all inputs, license and server"),
    ("error signing hash", "Something went wrong during the execution."),
    ("Error signing hash ", "Something went wrong during the execution."),
])
def test_worker_messages(run, message, text):
    run.stand_in("plindor", message=message)
    with pytest.raises(ExecutionError) as raised:
        PLINDORAnalysis(io.BytesIO(b""), []).execute()
    assert raised.value.args == (text,)


def test_constructor():
    actions = []
    analysis = PLINDORAnalysis(rfx_file=io.BytesIO(), actions=actions)
    assert analysis._actions is actions
    assert list(vars(analysis)) == ["_queue_name", "_result_content", "_version", "_rfx_file",
                                    "_actions"]
    with pytest.raises(TypeError):
        PLINDORAnalysis(io.BytesIO())
    with pytest.raises(TypeError) as raised:
        analysis._get_file_from_zip(1, as_file=False)
    assert str(raised.value) == "Argument 'file_name' has incorrect type (expected str, got int)"


def test_plain_int_loading_type_fails_after_job_creation(run):
    run.stand_in("plindor")
    analysis = PLINDORAnalysis(io.BytesIO(b"M"), [WriteResultsAction([1], 1)])
    with pytest.raises(AttributeError) as raised:
        analysis.execute()
    assert str(raised.value) == "'int' object has no attribute 'value'"
    (job,) = run.jobs.values()
    assert not job.started and job.content is None
