"""FennickAnalysis over real HTTP on devplatform: the job content, the worker's messages, the
result getters, and the road from a Model to the parsed results."""

import base64
import io
import json

import pytest

import tarnel.external.fennick.fennick as ff
from devplatform import fennick
from tarnel.core import File
from tarnel.errors import ExecutionError

INPUT = b"<FennickInput>\n</FennickInput>\n"


def sent(platform):
    return json.loads(list(platform.jobs.values())[-1].content)


def data(value):
    return value.getvalue_binary() if isinstance(value, File) else value.getvalue()


@pytest.mark.parametrize("flags, version, result_xml, rcs_file", [
    ({}, 1, True, False),
    ({"return_rcs_file": False}, 2, True, False),
    ({"return_rcs_file": True}, 2, True, True),
    ({"return_result_xml": False}, 1, False, False),
    ({"return_result_xml": True, "return_rcs_file": 1}, 2, True, 1),
])
def test_job_content(run, flags, version, result_xml, rcs_file):
    analysis = ff.FennickAnalysis(io.BytesIO(INPUT), **flags)
    assert (analysis._queue_name, analysis._version) == ("fennick", version)
    analysis.execute(timeout=5)
    job = sent(run)
    assert list(job) == fennick.JOB_MEMBERS
    assert job["body"] == base64.b64encode(INPUT).decode()
    assert (job["return_result_xml"], job["return_rcs_file"], job["version"]) == (
        result_xml, rcs_file, version)
    assert job["execution_timeout"] == 5


def test_input_read_whole_whatever_its_position(run):
    stream = io.BytesIO(INPUT)
    stream.seek(0, 2)
    analysis = ff.FennickAnalysis(stream)
    analysis.execute(timeout=5)
    assert base64.b64decode(sent(run)["body"]) == INPUT
    assert stream.tell() == len(INPUT)
    ff.FennickAnalysis(File.from_data(INPUT)).execute(timeout=5)
    assert base64.b64decode(sent(run)["body"]) == INPUT


def test_empty_input_sends_an_empty_body():
    analysis = ff.FennickAnalysis(io.BytesIO(b""))
    assert analysis._generate_job_content()._serialize()["body"] == ""


def test_wrong_input_type_fails_after_the_job_is_created(run):
    analysis = ff.FennickAnalysis(b"not a stream")
    with pytest.raises(AttributeError, match="getvalue_binary"):
        analysis.execute(timeout=5)
    assert len(run.jobs) == 1


@pytest.mark.parametrize("message, text", [
    ("Tarnel Fennick link not found",
     "Tarnel Fennick Link not found, please check worker installation on server"),
    ("Missing input", "Input is missing, please check input file"),
    ("Failed creating model",
     "Fennick model cannot be generated, please check correctness of input file"),
    ("Failed calculation",
     "Fennick analysis cannot be completed, please check input, license and server"),
    ("missing input", "Something went wrong during the execution."),
    ("", "Something went wrong during the execution."),
])
def test_worker_messages(run, message, text):
    run.stand_in("fennick", message=message)
    analysis = ff.FennickAnalysis(io.BytesIO(INPUT))
    with pytest.raises(ExecutionError) as raised:
        analysis.execute(timeout=5)
    assert str(raised.value) == text


def test_handle_execution_error_direct():
    analysis = ff.FennickAnalysis(io.BytesIO(INPUT))
    assert analysis._handle_execution_error(None) is None
    with pytest.raises(TypeError, match="Argument 'message' has incorrect type"):
        analysis._handle_execution_error(3)


@pytest.mark.parametrize("as_file", [False, True])
def test_getters(run, as_file):
    analysis = ff.FennickAnalysis(io.BytesIO(INPUT), return_rcs_file=True)
    analysis.execute(timeout=5)
    output = analysis.get_output_file(as_file=as_file)
    assert isinstance(output, File if as_file else io.BytesIO)
    assert data(output) == fennick.result_xml([])
    assert data(analysis.get_fennick_file(as_file=as_file)) == b"FENNICK\n" + INPUT
    if as_file:
        assert analysis.get_output_file(as_file=True) is not output


def test_getters_refused_by_flags(run):
    analysis = ff.FennickAnalysis(io.BytesIO(INPUT), return_result_xml=False,
                                  return_rcs_file=False)
    with pytest.raises(ValueError, match="The result file is not available when "
                                         "'return_result_xml' = False"):
        analysis.get_output_file()
    analysis.execute(timeout=5)
    with pytest.raises(ValueError, match="The rcs file is not available when "
                                         "'return_rcs_file' = False"):
        analysis.get_fennick_file()


def test_getters_before_execute_and_without_member(run):
    analysis = ff.FennickAnalysis(io.BytesIO(INPUT))
    with pytest.raises(ValueError, match=r"result_content is None, first call \.execute\(\)"):
        analysis.get_output_file()
    run.worker("fennick", lambda content: ("SUCCESS", "", {"other": ""}))
    analysis.execute(timeout=5)
    assert analysis.get_output_file(as_file=True) is None
    with pytest.raises(KeyError):
        analysis.get_output_file()


def test_road_from_model_to_results(run, beam_model):
    input_file = beam_model.generate_xml_input(as_file=True)
    analysis = ff.FennickAnalysis(input_file)
    analysis.execute(timeout=10)
    assert run.service.documents == [beam_model._serialize()]
    output = analysis.get_output_file(as_file=True)
    with output.open_binary() as stream:
        parser = ff.RcsOutputFileParser(stream)
        sections = [(s.id_, len(s.extremes())) for s in parser.section_results()]
    assert sections == [(1, 2), (2, 2)]
    whole = ff.OutputFileParser(analysis.get_output_file())
    assert whole.section_ids == [1, 2]
    assert whole.shear_results(2)[1]["Result"] == "OK"
