"""BrondelAnalysis on devplatform's brondel worker: the streamed job content, the input kinds,
a malformed input and the choice of the output file."""

import base64
import inspect
import io
import json
import logging

import pytest

import tarnel.core
import tarnel.external.brondel as br
import tarnel.external.ostrel as ostrel
from devplatform import brondel
from tarnel.errors import ExecutionError

NO_RESULT = "result_content is None, first call .execute() before calling get_output()"


@pytest.fixture
def run(platform, clock):
    clock.install(ostrel)
    return platform


@pytest.fixture
def sent(run):
    return lambda: list(run.jobs.values())[-1].content.decode()


def b64(data):
    return base64.b64encode(data).decode()


def foi(model_type=1, main=0, piles=("1", "2")):
    document = dict.fromkeys(brondel.DOCUMENT_MEMBERS)
    document.update(model_type=model_type, profiles=[{"name": "CPT 1"}],
                    pile_types=[{"name": "Type A"}], piles=[{"name": p} for p in piles],
                    calculation_options={"main_calculation_type": main, "calculation_type": 2})
    return brondel.input_file(document), document


def test_declaration():
    cls = br.BrondelAnalysis
    assert cls.__bases__ == (br.ExternalProgram,)
    assert [k for k in vars(cls) if not k.startswith(("__", "_abc"))] == [
        "_write_job_content", "_handle_execution_error", "get_output_file"]
    assert list(inspect.signature(cls.__init__).parameters) == ["self", "input_file"]
    sig = inspect.signature(cls.get_output_file)
    assert sig.parameters["extension"].default == ".fod"
    assert sig.parameters["as_file"].kind is inspect.Parameter.KEYWORD_ONLY
    analysis = cls(object())
    assert (analysis._queue_name, analysis._version, analysis._result_content) == ("brondel", 1,
                                                                                  None)
    assert list(vars(analysis))[-1] == "input_file"


@pytest.mark.parametrize("size", [0, 5, 59049, 59050, 3 * 59049 + 1])
@pytest.mark.parametrize("as_file", [False, True])
def test_job_content(run, sent, size, as_file):
    run.stand_in("brondel", message="Rendal application is stuck")
    data = bytes(k * 7 % 256 for k in range(size))
    source = tarnel.core.File.from_data(data) if as_file else io.BytesIO(data)
    with pytest.raises(ExecutionError):
        br.BrondelAnalysis(source).execute(timeout=10)
    assert sent() == f'{{"body": "{b64(data)}", "version": 1, "execution_timeout": 10}}'


def test_default_timeout_and_bytesio_position(run, sent):
    run.stand_in("brondel", message="x")
    stream = io.BytesIO(b"abcdef")
    stream.seek(3)
    with pytest.raises(ExecutionError):
        br.BrondelAnalysis(stream).execute()
    assert json.loads(sent()) == {"body": b64(b"abcdef"), "version": 1, "execution_timeout": 25}
    assert stream.tell() == 3 and not stream.closed


class Source:
    """A File whose binary streams are recorded; `fail` makes their reads fail."""

    def __init__(self, data, fail=False, bytesio=False):
        self.file = tarnel.core.File.from_data(data)
        self.streams = []
        self.fail = fail
        self.bytesio = bytesio

    def open_binary(self):
        stream = io.BytesIO(self.file.getvalue_binary()) if self.bytesio else OwnStream(self)
        self.streams.append(stream)
        return stream


class OwnStream(io.RawIOBase):
    def __init__(self, source):
        self.inner = io.BytesIO(source.file.getvalue_binary())
        self.source = source

    def readable(self):
        return True

    def seekable(self):
        return True

    def tell(self):
        return self.inner.tell()

    def seek(self, *args):
        return self.inner.seek(*args)

    def read(self, n=-1):
        if self.source.fail:
            raise OSError("disk gone")
        return self.inner.read(n)


@pytest.mark.parametrize("fail", [False, True])
@pytest.mark.parametrize("bytesio", [False, True])
def test_file_stream_closed_unless_bytesio(run, monkeypatch, fail, bytesio):
    run.stand_in("brondel", message="x")
    source = Source(b"content", fail, bytesio)
    monkeypatch.setattr(br, "File", Source)
    with pytest.raises(OSError if fail and not bytesio else ExecutionError):
        br.BrondelAnalysis(source).execute()
    (stream,) = source.streams
    assert stream.closed is (not bytesio)


@pytest.mark.parametrize("wrong", [b"raw", "text", io.StringIO("x"), None])
def test_wrong_input_fails_after_job_creation(run, wrong):
    run.stand_in("brondel")
    with pytest.raises(NotImplementedError) as raised:
        br.BrondelAnalysis(wrong).execute()
    assert raised.value.args == ()
    (job,) = run.jobs.values()
    assert not job.started and job.content is None


def test_malformed_input_fails_the_job(run):
    run.stand_in("brondel")
    with pytest.raises(ExecutionError) as raised:
        br.BrondelAnalysis(io.BytesIO(b"not an input file")).execute()
    assert raised.value.args == ("Something went wrong during the execution.",)


def test_extension_type_checked():
    analysis = br.BrondelAnalysis(io.BytesIO())
    with pytest.raises(TypeError) as raised:
        analysis.get_output_file(b".fod")
    assert str(raised.value) == "Argument 'extension' has incorrect type (expected str, got bytes)"


def test_output_before_execute(caplog):
    with caplog.at_level(logging.ERROR, logger="tarnel.external.ostrel"):
        with pytest.raises(ValueError) as raised:
            br.BrondelAnalysis(io.BytesIO()).get_output_file()
    assert str(raised.value) == NO_RESULT
    assert [r.getMessage() for r in caplog.records] == [NO_RESULT]


OUTPUTS = [
    # worker options, arguments, expected start of the bytes (None: no file), logged line
    ({}, {}, b"[VERSION EXTERNALS]\r\n", None),
    ({}, {"extension": ".fos"}, b"Summary of piles 1, 2", None),
    ({}, {"extension": ".error.log"}, b"No errors", None),
    ({}, {"extension": ".err"}, None, NO_RESULT),
    ({}, {"extension": ".FOD"}, None, "No file with extension '.FOD' returned by analysis"),
    ({}, {"extension": None}, None, "No file with extension 'None' returned by analysis"),
    ({"single_body": True}, {"extension": ".fos"}, b"[VERSION EXTERNALS]", None),
    ({"single_body": True}, {"extension": None}, b"[VERSION EXTERNALS]", None),
]


@pytest.mark.parametrize("options, arguments, expected, line", OUTPUTS)
def test_output_file(run, caplog, options, arguments, expected, line):
    run.stand_in("brondel", **options)
    analysis = br.BrondelAnalysis(io.BytesIO(foi()[0]))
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


def test_duplicate_extension_gives_first(run):
    run.worker("brondel", lambda content: ("SUCCESS", "", {"files": [
        {"extension": ".fod", "body": b64(b"one")}, {"extension": ".fod", "body": b64(b"two")}]}))
    analysis = br.BrondelAnalysis(io.BytesIO(b"in"))
    analysis.execute()
    assert analysis.get_output_file().getvalue() == b"one"


@pytest.mark.parametrize("version, model_type, main, parser, parameters", [
    (19, 1, 0, "_PreliminaryTensionParserV19", {"Gamma st": 1.25, "Gamma gamma": 1.1,
                                                "Xi3": 1.4, "Xi4": 1.3}),
    (19, 0, 1, "_VerificationParserV19", {"Ksi3": 1.39, "Ksi4": 1.39, "GammaB": 1.2,
                                          "GammaS": 1.2, "IsKsi3Used": True}),
    (17, 1, 0, "_PreliminaryTensionParserV17", {"Gamma st": 1.25, "Gamma gamma": 1.1,
                                                "Xi3": 1.4, "Xi4": 1.3}),
    (17, 0, 0, "_PreliminaryBearingParserV17", {"Ksi3Used": 1.39, "Ksi4Used": 1.39,
                                                "GammaBUsed": 1.2, "GammaSUsed": 1.2,
                                                "IsKsi3Used": True}),
])
def test_road_to_the_parser(run, version, model_type, main, parser, parameters):
    run.stand_in("brondel", version=version, rows=3)
    data, document = foi(model_type, main)
    analysis = br.BrondelAnalysis(tarnel.core.File.from_data(data))
    analysis.execute()
    text = analysis.get_output_file().getvalue().decode()
    assert text == brondel.fod_text(document, version, 3)
    parsed = br.OutputFileParser(io.StringIO(text))
    assert type(parsed).__name__ == parser
    assert parsed.calculation_parameters == parameters
    if parser.endswith("V19"):
        tables = parsed.results(False)
        assert list(tables) == ["RESULTS PILE 1", "RESULTS PILE 2"]
        assert tables["RESULTS PILE 2"]["Label"] == {0: "'2 pile'", 1: "'2 pile'", 2: "'2 pile'"}
        assert tables["RESULTS PILE 1"]["Row"] == {0: 0, 1: 1, 2: 2}
    elif model_type == 1:
        results = parsed.results()
        assert results["pile_groups"] == [[1, 2]]
        (table,) = results["data"]["RESULTS TENSION"]["CPT 1\r"]["Type A\r"]
        assert list(table.columns) == ["Level", "Qc", "Force"] and len(table) == 3
