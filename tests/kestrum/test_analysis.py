"""KestrumAnalysis: the job content, the three commands on devplatform and the results read
back."""

import base64
import inspect
import io
import json
import logging
import pathlib

import pytest

import tarnel.core
import tarnel.external.kestrum as ks
from tarnel.errors import ExecutionError
from tests.interpreter import running

FULL_JOB = pathlib.Path(__file__).with_name("full_job.json")
NO_FLAGS = "At least one of 'return_results' or 'return_model' should be True."


def b64(data):
    return base64.b64encode(data).decode()


def test_declarations():
    assert ks.KestrumAnalysis.__bases__ == (ks.ExternalProgram,)
    assert [k for k in vars(ks.KestrumAnalysis) if not k.startswith("_") or k[1] != "_"
            and k != "_abc_impl"] == [
        "_generate_job_content", "get_results", "get_model_file", "get_result_file"]
    assert str(inspect.signature(ks.KestrumAnalysis.__init__)) == running(
        "(self, model: 'Model', *, return_results: bool = True, return_model: bool = False, "
        "report_template: Union[_io.BytesIO, tarnel.core.File] = None)")
    assert ks.KestrumAnalysis.get_result_file.__annotations__ == {
        "as_file": bool, "return": ks.Optional[ks.Union[io.BytesIO, tarnel.core.File]]}
    model = ks.Model()
    analysis = ks.KestrumAnalysis(model)
    assert vars(analysis) == {"_queue_name": "kestrum", "_result_content": None, "_version": 1,
                              "_model": model, "_return_results": True, "_return_model": False,
                              "_report_template": None}
    with pytest.raises(TypeError):
        ks.KestrumAnalysis(model, True)
    with pytest.raises(TypeError):
        analysis.get_model_file(True)


def test_base_constructor_by_keyword(monkeypatch):
    seen = []
    monkeypatch.setattr(ks.ExternalProgram, "__init__",
                        lambda self, *args, **kwargs: seen.append((args, kwargs)))
    ks.KestrumAnalysis(ks.Model())
    assert seen == [((), {"queue_name": "kestrum", "version": 1})]


@pytest.mark.parametrize("flags, command", [
    ({}, "Run"), ({"return_model": True}, "RunReturnModel"),
    ({"return_results": False, "return_model": True}, "CreateModel"),
    ({"return_results": 0, "return_model": "yes"}, "CreateModel"),
])
def test_commands(flags, command):
    content = ks.KestrumAnalysis(ks.Model(), **flags)._generate_job_content()
    assert type(content) is ks._JobContent
    job = content._serialize()
    assert list(job) == ["Model", "Results", "command"] and job["command"] == command
    assert job["Results"] == {"LoadCombinations": [], "LoadCases": [],
                              **ks.Model().results._serialize()}


def test_both_flags_false():
    analysis = ks.KestrumAnalysis(ks.Model(), return_results=False)
    with pytest.raises(ValueError) as info:
        analysis._generate_job_content()
    assert str(info.value) == NO_FLAGS


@pytest.mark.parametrize("template", ["bytes", "read", "file"])
def test_report_template(template):
    data = b"\x00template\xff" * 5
    given = {"bytes": io.BytesIO(data), "file": tarnel.core.File.from_data(data)}.get(template)
    if template == "read":
        given = io.BytesIO(data)
        given.read()
    job = ks.KestrumAnalysis(ks.Model(), report_template=given)._generate_job_content()._serialize()
    assert list(job) == ["Model", "Results", "command", "report_template"]
    assert job["report_template"] == b64(data)
    # an empty buffer is a true object, so it is sent
    empty = ks.KestrumAnalysis(ks.Model(), report_template=io.BytesIO(b""))
    assert empty._generate_job_content()._serialize()["report_template"] == ""


def test_job_content_order_of_work():
    order = []

    class Model(ks.Model):
        def _serialize(self):
            order.append("model")
            return super()._serialize()

    class Template(io.BytesIO):
        def getvalue(self):
            order.append("template")
            return super().getvalue()

    model = Model()
    model.results.__class__ = type("R", (ks.ResultInterface,), {
        "_serialize": lambda self: order.append("results") or ks.ResultInterface._serialize(self)})
    ks.KestrumAnalysis(model, report_template=Template(b"t"))._generate_job_content()
    assert order == ["results", "template", "model"]


# On devplatform -------------------------------------------------------------------------------


def test_full_job_sent_exactly_and_retried_the_same(run, sent, full):
    run.stand_in("kestrum")
    analysis = ks.KestrumAnalysis(full())
    analysis.execute(timeout=30)
    analysis.execute(timeout=30)
    first, second = sent()
    assert first == FULL_JOB.read_text().rstrip("\n")
    assert second == first
    results = analysis.get_results()
    assert list(results) == ["Forces", "Displacements", "Sections"]
    assert [len(results[k]) for k in results] == [3, 5, 2]
    assert results["Sections"]["2"]["Function"] == (
        "GetSegmentChainSurfaceStressesByLoadCombinationId")
    assert analysis.get_result_file().getvalue() == b"KESTRUM RESULTS 1 4"


@pytest.mark.parametrize("flags, files", [
    ({}, ["ResultFile"]), ({"return_model": True}, ["ResultFile", "ModelFile"]),
    ({"return_results": False, "return_model": True}, ["ModelFile"]),
])
def test_three_commands_on_the_platform(run, full, flags, files):
    run.stand_in("kestrum")
    model = full()
    template = io.BytesIO(b"REPORT TEMPLATE")
    analysis = ks.KestrumAnalysis(model, report_template=template, **flags)
    analysis.execute(timeout=10)
    assert [k for k in analysis._result_content if k.endswith("File")] == files
    if "ModelFile" in files:
        body = analysis.get_model_file()
        assert body.getvalue().startswith(b"KESTRUM MODEL {\"References\"")
        assert body.getvalue().endswith(b"\nREPORT REPORT TEMPLATE")
        as_file = analysis.get_model_file(as_file=True)
        assert type(as_file) is tarnel.core.File and as_file.getvalue_binary() == body.getvalue()
        assert analysis.get_model_file() is not body
    if "ResultFile" in files:
        assert analysis.get_result_file(as_file=True).getvalue_binary() == b"KESTRUM RESULTS 1 4"
        assert set(analysis.get_results()) == {"Forces", "Displacements", "Sections"}
    else:
        with pytest.raises(ValueError) as info:
            analysis.get_result_file()
        assert str(info.value) == "The result file is not available when return_results = False"
        assert analysis.get_results() == {}


def test_both_flags_false_on_the_platform(run):
    run.stand_in("kestrum")
    with pytest.raises(ValueError) as info:
        ks.KestrumAnalysis(ks.Model(), return_results=False).execute()
    assert str(info.value) == NO_FLAGS
    (job,) = run.jobs.values()
    assert not job.started and job.content is None


@pytest.mark.parametrize("script", [
    {"message": "kestrum crashed"}, {"message": "license", "status": "ERROR"}, {}])
def test_worker_failures(run, script):
    run.stand_in("kestrum", **script)
    model = ks.Model()
    if not script:
        # a load on a load case of another model: refused on replay
        other = ks.Model().load_cases.create()
        model.load_cases.create()
        model.loads.create_domain_self_weight(other, ks.Domain(3, None))
    with pytest.raises(ExecutionError) as info:
        ks.KestrumAnalysis(model).execute()
    assert str(info.value) == "Something went wrong during the execution."
    if not script:
        (job,) = run.jobs.values()
        assert job.answer["message"] == "Loads: AddDomainSelfWeight refers to Domains id 3, which does not exist"


def test_worker_refuses_malformed_content(run):
    run.stand_in("kestrum")
    analysis = ks.KestrumAnalysis(ks.Model())
    analysis._generate_job_content = lambda: ks._JobContent(Model={}, Results={}, command="Run")
    with pytest.raises(ExecutionError):
        analysis.execute()
    (job,) = run.jobs.values()
    assert job.answer["message"] == "Invalid job content"


# The getters ----------------------------------------------------------------------------------


def stored(result, **flags):
    analysis = ks.KestrumAnalysis(ks.Model(), **flags)
    analysis._result_content = result
    return analysis


def test_getters_on_stored_results(caplog):
    analysis = stored({"ModelFile": "", "Forces": {}, "ResultFile": b64(b"R"), "Other": 1},
                      return_model=True)
    assert analysis.get_results() == {"Forces": {}, "Other": 1}
    assert analysis.get_results() is not analysis.get_results()
    with caplog.at_level(logging.ERROR):
        assert analysis.get_model_file(as_file=True) is None
    assert "result_content is None" in caplog.text
    assert analysis.get_result_file().getvalue() == b"R"
    with pytest.raises(KeyError):
        stored({}).get_result_file()
    with pytest.raises(ValueError) as info:
        stored({}).get_model_file()
    assert str(info.value) == "The model is not available when return_model = False"
    with pytest.raises(ValueError) as info:
        stored(None).get_results()
    assert str(info.value).startswith("result_content is None")
    assert stored({"ModelFile": "x"}, return_results=False).get_results() == {}
