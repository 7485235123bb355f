"""SedronaAnalysis on devplatform's sedrona worker: the job content, a malformed input, the output
files and the road from a model to the parsed results."""

import base64
import inspect
import io
import json
import logging

import pytest

import tarnel.core
import tarnel.external.ostrel as ostrel
import tarnel.external.sedrona as sd
from devplatform import sedrona
from tarnel.errors import ExecutionError
from tests.interpreter import running

NO_RESULT = "result_content is None, first call .execute() before calling get_output()"
SLI = b"SEDRONA 0\n" + b"".join(f"{k}=x\n".encode() for k in sedrona.METADATA_MEMBERS) + (
    b"LAYER 1.0 Sand\nVERTICAL 0.0\nVERTICAL 5.0\n")


@pytest.fixture
def run(platform, clock):
    clock.install(ostrel)
    return platform


@pytest.fixture
def sent(run):
    return lambda: list(run.jobs.values())[-1].content.decode()


def b64(data):
    return base64.b64encode(data).decode()


def test_declaration():
    cls = sd.SedronaAnalysis
    assert cls.__bases__ == (sd.ExternalProgram,)
    assert [k for k in vars(cls) if not k.startswith(("__", "_abc"))] == [
        "_handle_execution_error", "_generate_job_content", "get_output_file", "get_sld_file"]
    assert list(vars(cls))[list(vars(cls)).index("__init__") + 1] == "_handle_execution_error"
    assert list(inspect.signature(cls.__init__).parameters) == ["self", "input_file"]
    sig = inspect.signature(cls.get_output_file)
    assert sig.parameters["extension"].default == ".sld"
    assert sig.parameters["as_file"].kind is inspect.Parameter.KEYWORD_ONLY
    assert str(inspect.signature(cls.get_sld_file)) == running(
        "(self, *, as_file: bool = False) -> Union[_io.StringIO, tarnel.core.File]")
    source = object()
    analysis = cls(input_file=source)
    assert analysis.input_file is source
    assert (analysis._queue_name, analysis._version, analysis._result_content) == ("sedrona", 1,
                                                                                  None)
    assert list(vars(analysis)) == ["input_file", "_queue_name", "_result_content", "_version"]
    for args in [(), (1, 2)]:
        with pytest.raises(TypeError):
            cls(*args)


@pytest.mark.parametrize("size", [0, 1, 2, 3, 59049, 3 * 59049 + 1])
@pytest.mark.parametrize("as_file", [False, True])
def test_job_content(run, sent, size, as_file):
    run.stand_in("sedrona", message="Rendal application is stuck")
    data = bytes(k * 7 % 256 for k in range(size))
    source = tarnel.core.File.from_data(data) if as_file else io.BytesIO(data)
    with pytest.raises(ExecutionError):
        sd.SedronaAnalysis(source).execute(timeout=10)
    assert sent() == f'{{"body": "{b64(data)}", "version": 1, "execution_timeout": 10}}'
    assert list(run.jobs.values())[-1].queue == "sedrona"


def test_generated_content_and_bytesio_position(run, sent):
    stream = io.BytesIO(b"abcdef")
    stream.seek(6)
    content = sd.SedronaAnalysis(stream)._generate_job_content()
    assert type(content) is sd._JobContent and content._serialize() == {"body": b64(b"abcdef")}
    assert type(content._serialize()["body"]) is str and stream.tell() == 6
    run.stand_in("sedrona", message="x")
    with pytest.raises(ExecutionError):
        sd.SedronaAnalysis(stream).execute()
    assert json.loads(sent()) == {"body": b64(b"abcdef"), "version": 1, "execution_timeout": 25}


@pytest.mark.parametrize("wrong", [b"raw", "text", io.StringIO("x"), None])
def test_wrong_input_fails_after_job_creation(run, wrong):
    run.stand_in("sedrona")
    with pytest.raises(AttributeError, match="getvalue_binary"):
        sd.SedronaAnalysis(wrong).execute()
    (job,) = run.jobs.values()
    assert not job.started and job.content is None


def test_malformed_input_fails_the_job(run):
    run.stand_in("sedrona")
    with pytest.raises(ExecutionError) as raised:
        sd.SedronaAnalysis(io.BytesIO(b"not an input file")).execute()
    assert raised.value.args == ("Something went wrong during the execution.",)


def test_extension_type_checked():
    analysis = sd.SedronaAnalysis(io.BytesIO())
    with pytest.raises(TypeError) as raised:
        analysis.get_output_file(b".sld")
    assert str(raised.value) == "Argument 'extension' has incorrect type (expected str, got bytes)"
    with pytest.raises(TypeError):
        analysis.get_output_file(".sld", True)


@pytest.mark.parametrize("getter", ["get_output_file", "get_sld_file"])
def test_output_before_execute(caplog, getter):
    with caplog.at_level(logging.ERROR, logger="tarnel.external.ostrel"):
        with pytest.raises(ValueError) as raised:
            getattr(sd.SedronaAnalysis(io.BytesIO()), getter)()
    assert str(raised.value) == NO_RESULT
    assert [r.getMessage() for r in caplog.records] == [NO_RESULT]


OUTPUTS = [
    # worker options, arguments, expected start of the bytes (None: no file), logged line
    ({}, {}, b"[VERSION]\r\n", None),
    ({}, {"extension": ".slo"}, b"Layers 1.0 Sand", None),
    ({}, {"extension": ".error.log"}, b"No errors", None),
    ({}, {"extension": ".err"}, None, NO_RESULT),
    ({}, {"extension": ".SLD"}, None, "No file with extension '.SLD' returned by analysis"),
    ({}, {"extension": None}, None, "No file with extension 'None' returned by analysis"),
    ({"single_body": True}, {"extension": ".slo"}, b"[VERSION]", None),
    ({"single_body": True}, {}, b"[VERSION]", None),
]


@pytest.mark.parametrize("options, arguments, expected, line", OUTPUTS)
def test_output_file(run, caplog, options, arguments, expected, line):
    run.stand_in("sedrona", **options)
    analysis = sd.SedronaAnalysis(io.BytesIO(SLI))
    analysis.execute()
    with caplog.at_level(logging.ERROR, logger="tarnel.external.ostrel"):
        value = analysis.get_output_file(**arguments)
        as_file = analysis.get_output_file(**arguments, as_file=True)
    if expected is None:
        assert value is None and as_file is None
        assert [r.getMessage() for r in caplog.records] == [line, line]
        return
    assert isinstance(value, io.BytesIO) and value.tell() == 0
    assert value.getvalue().startswith(expected)
    assert isinstance(as_file, tarnel.core.File)
    assert as_file.getvalue_binary() == value.getvalue()
    assert analysis.get_output_file(**arguments) is not value
    assert analysis.get_output_file(**arguments, as_file=True) is not as_file


def result(files):
    return lambda content: ("SUCCESS", "", files)


SLD_FAILURES = [
    ({"files": [{"extension": ".slo", "body": b64(b"x")}]}, ValueError,
     "sld file could not be obtained."),
    ({"files": [{"extension": ".sld", "body": ""}]}, ValueError,
     "sld file could not be obtained."),
    ({"files": []}, ValueError, "sld file could not be obtained."),
    ({"other": 1}, ValueError, "sld file could not be obtained."),
    ({"files": [{"extension": ".sld", "body": b64(b"\xff\xfe")}]}, UnicodeDecodeError, None),
]


@pytest.mark.parametrize("answer, error, text", SLD_FAILURES)
def test_sld_file_failures(run, answer, error, text):
    run.worker("sedrona", result(answer))
    analysis = sd.SedronaAnalysis(io.BytesIO(b"in"))
    analysis.execute()
    with pytest.raises(error) as raised:
        analysis.get_sld_file()
    if text is not None:
        assert raised.type is ValueError and raised.value.args == (text,)


def test_sld_file_forms(run):
    run.worker("sedrona", result({"files": [
        {"extension": ".slo", "body": b64(b"slo")},
        {"extension": ".sld", "body": b64("a\r\nb é\rc\n".encode())},
        {"extension": ".sld", "body": b64(b"second")}]}))
    analysis = sd.SedronaAnalysis(io.BytesIO(b"in"))
    analysis.execute()
    text = analysis.get_sld_file()
    assert type(text) is io.StringIO and text.tell() == 0
    assert text.getvalue() == "a\r\nb é\rc\n"
    file = analysis.get_sld_file(as_file=True)
    assert isinstance(file, tarnel.core.File)
    assert file.getvalue_binary() == "a\r\nb é\rc\n".encode()
    assert analysis.get_sld_file(as_file=True) is not file


def test_sld_file_calls_get_output_file_by_keyword(monkeypatch):
    calls = []

    def get_output_file(self, *args, **kwargs):
        calls.append((args, kwargs))
        return io.BytesIO(b"text")

    monkeypatch.setattr(sd.SedronaAnalysis, "get_output_file", get_output_file)
    assert sd.SedronaAnalysis(None).get_sld_file().getvalue() == "text"
    assert calls == [((), {"extension": ".sld", "as_file": False})]


def model_1d():
    m = sd.Model1D(sd.CalculationModel.NEN_KOPPEJAN, sd.ConsolidationModel.TERZAGHI)
    m.update_geometry(-1.0, [(1.0, "Loam"), (0.0, "Sand")], phreatic_level=-3.0)
    m.create_uniform_load("load 1", 0, 18, 1.5, 1.0)
    return m


def model_2d():
    m = sd.Model2D(sd.CalculationModel.NEN_BJERRUM, sd.ConsolidationModel.DARCY,
                   [(0, -10), (100, -10)])
    pl = m.create_pl_line([m.create_point(0, -2), m.create_point(100, -2)], is_phreatic=True)
    m.create_layer([m.create_point(0, 0), m.create_point(100, 0)], "Sand", pl, pl)
    m.create_vertical(25)
    m.create_vertical(50)
    return m


@pytest.mark.parametrize("make, xs", [(model_1d, [0.0]), (model_2d, [25.0, 50.0])])
def test_model_to_parsed_results(run, make, xs):
    sedrona.install(run)
    run.stand_in("sedrona")
    analysis = sd.SedronaAnalysis(input_file=make().generate_input_file(as_file=True))
    analysis.execute(timeout=10)
    sld = analysis.get_sld_file()
    assert sld.getvalue() == sedrona.sld_text(xs)
    parser = sd.OutputFileParser(sld)
    results = parser.vertical_results
    assert list(results) == list(range(1, len(xs) + 1))
    assert [v["coordinates"] for v in results.values()] == [{"x": x, "z": 0.0} for x in xs]
    first = results[1]
    assert first["depths"] == [0.0, -0.5, -1.0, -1.5]
    assert list(first["time_settlement_per_load"]) == [
        "load_step_count", "time_step_count", "time", "load_1", "load_2"]
    assert list(first["vertical_data"]) == [0.1, 0.2, 0.3]
    residual = parser.residual_times
    assert list(residual) == list(range(1, len(xs) + 1))
    assert residual[1] == {"Time": [10.0, 100.0], "Settlement": [0.01, 0.1]}
