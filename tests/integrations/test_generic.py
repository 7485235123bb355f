"""GenericAnalysis: streamed input files, the executable key, output files back."""

import base64
import io
import json

import pytest

import tarnel.core
from tarnel.errors import ExecutionError, LicenseError
from tarnel.external.generic import GenericAnalysis

NO_RESULT = "result_content is None, first call .execute() before calling get_output()"


def b64(data):
    return base64.b64encode(data).decode()


CONTENTS = [
    # constructor arguments, the members written before "version"
    ({"executable_key": "someexecutable"},
     '"files": [], "output_filenames": [], "executable_key": "someexecutable"'),
    ({"files": []}, '"files": [], "output_filenames": [], "executable_key": ""'),
    ({"output_filenames": ["out é.txt", 'q"'], "executable_key": ""},
     '"files": [], "output_filenames": ["out \\u00e9.txt", "q\\""], "executable_key": ""'),
    ({"files": [("input1.txt", io.BytesIO(b"one"))], "executable_key": "k",
      "output_filenames": ["output.txt"]},
     f'"files": [{{"filename": "input1.txt", "body": "{b64(b"one")}"}}], '
     '"output_filenames": ["output.txt"], "executable_key": "k"'),
    ({"files": [("a", io.BytesIO(b"1")), ("b", tarnel.core.File.from_data(b"22"))]},
     f'"files": [{{"filename": "a", "body": "{b64(b"1")}"}}, '
     f'{{"filename": "b", "body": "{b64(b"22")}"}}], "output_filenames": [], "executable_key": ""'),
    ({"files": [('q"\\\nb\x01é', io.BytesIO(b""))], "executable_key": "k\t\"é\x1f"},
     '"files": [{"filename": "q\\"\\\\\\nb\\u0001é", "body": ""}], "output_filenames": [], '
     '"executable_key": "k\\t\\"é\\u001f"'),
    ({"files": [(7, io.BytesIO(b"x"))]},
     f'"files": [{{"filename": "7", "body": "{b64(b"x")}"}}], "output_filenames": [], '
     '"executable_key": ""'),
]


@pytest.mark.parametrize("arguments, members", CONTENTS)
def test_job_content(run, sent, arguments, members):
    run.worker("generic", lambda content: ("SUCCESS", "", {"files": []}))
    GenericAnalysis(**arguments).execute(timeout=60)
    text = sent()
    assert text == "{" + members + ', "version": 1, "execution_timeout": 60}'
    json.loads(text)


def test_escaped_names_round_trip(run, sent):
    name = 'we"ird\\name\n\b\f\r\x7f€'
    run.worker("generic", lambda content: ("SUCCESS", "", {"files": []}))
    GenericAnalysis(files=[(name, io.BytesIO(b"x"))], executable_key=name).execute()
    job = json.loads(sent())
    assert job["files"][0]["filename"] == name and job["executable_key"] == name


def test_large_input_streamed_whole(run, sent):
    data = bytes(range(256)) * 1000 + b"end"
    stream = io.BytesIO(data)
    stream.seek(17)
    run.worker("generic", lambda content: ("SUCCESS", "", {"files": []}))
    GenericAnalysis(files=[("big.bin", stream)]).execute()
    assert json.loads(sent())["files"][0]["body"] == b64(data)
    assert stream.tell() == 17 and not stream.closed


class Tracked(tarnel.core.File):
    opened = []

    def open_binary(self):
        stream = super().open_binary()
        Tracked.opened.append(stream)
        return stream


@pytest.mark.parametrize("bad, error", [
    (("c", b"raw"), NotImplementedError),
    (("c", io.BytesIO(b""), "extra"), ValueError),
])
def test_bad_entries_fail_after_job_creation(run, bad, error):
    Tracked.opened = []
    run.stand_in("generic")
    analysis = GenericAnalysis(files=[("a", Tracked.from_data(b"first")), bad])
    with pytest.raises(error) as raised:
        analysis.execute()
    if error is NotImplementedError:
        assert raised.value.args == ()
    assert [s.closed for s in Tracked.opened] == [True]
    (job,) = run.jobs.values()
    assert not job.started and job.content is None


def test_constructor():
    with pytest.raises(ValueError) as raised:
        GenericAnalysis()
    assert str(raised.value) == (
        "Invalid call: should define `files`, `executable_key` or `output_filenames`")
    files, names = [("a", io.BytesIO())], ["o"]
    analysis = GenericAnalysis(files, "key", names)
    assert analysis._files is files and analysis._output_filenames is names
    assert (analysis._queue_name, analysis._version, analysis._result_content) == (
        "generic", 1, None)
    empty = GenericAnalysis(files=(), output_filenames=[])
    assert empty._files == [] and empty._executable_key == "" and empty._output_filenames == []
    with pytest.raises(TypeError) as raised:
        GenericAnalysis(executable_key=b"k")
    assert str(raised.value) == (
        "Argument 'executable_key' has incorrect type (expected str, got bytes)")


def test_dynamo_stand_in_and_echo(run):
    run.stand_in("generic")
    analysis = GenericAnalysis(files=[("x.txt", io.BytesIO(b"hello"))], executable_key="echo",
                               output_filenames=["x.txt", "names.txt", "missing.txt"])
    analysis.execute()
    assert analysis.get_output_file("x.txt").getvalue() == b"hello"
    assert analysis.get_output_file("names.txt", as_file=True).getvalue_binary() == b"x.txt"
    assert analysis.get_output_file("missing.txt") is None
    assert analysis.get_output_file("missing.txt", as_file=True) is None


def test_outputs(run, caplog):
    run.worker("generic", lambda content: ("SUCCESS", "", {"files": [
        {"filename": "o.txt", "body": b64(b"first")},
        {"filename": "o.txt", "body": b64(b"second")},
        {"filename": "empty.txt", "body": ""}]}))
    analysis = GenericAnalysis(executable_key="k")
    analysis.execute()
    stream = analysis.get_output_file("o.txt")
    assert isinstance(stream, io.BytesIO) and stream.tell() == 0 and stream.getvalue() == b"first"
    file = analysis.get_output_file("o.txt", as_file=True)
    assert isinstance(file, tarnel.core.File) and file.getvalue_binary() == b"first"
    assert analysis.get_output_file("O.txt") is None
    caplog.clear()
    assert analysis.get_output_file("empty.txt") is None
    assert [r.getMessage() for r in caplog.records] == [NO_RESULT]
    with pytest.raises(TypeError) as raised:
        analysis.get_output_file(1)
    assert str(raised.value) == "Argument 'filename' has incorrect type (expected str, got int)"


def test_output_lookup_failures(run):
    analysis = GenericAnalysis(executable_key="k")
    with pytest.raises(ValueError) as raised:
        analysis.get_output_file("o")
    assert str(raised.value) == NO_RESULT
    run.worker("generic", lambda content: ("SUCCESS", "", {"other": []}))
    analysis.execute()
    with pytest.raises(KeyError):
        analysis.get_output_file("o")


@pytest.mark.parametrize("message, error, text", [
    ("Error converting config.ExecutablePath into absolute path", ExecutionError,
     "Error reading path from configuration file, please check the configuration file"),
    ("Error calling executable", ExecutionError,
     "Cannot complete analysis, please check inputs, configuration file and server"),
    ("DIGW execution error", LicenseError, "DIGW cannot be executed, please check license"),
    ("digw execution error", ExecutionError, "Something went wrong during the execution."),
    (" DIGW execution error", ExecutionError, "Something went wrong during the execution."),
    ("Remove files error 2", ExecutionError,
     "Error removing files, please check worker permissions"),
])
def test_worker_messages(run, message, error, text):
    run.stand_in("generic", message=message)
    with pytest.raises(error) as raised:
        GenericAnalysis(executable_key="k").execute()
    assert type(raised.value) is error and raised.value.args == (text,)


def test_unknown_key_from_the_stand_in(run):
    run.stand_in("generic")
    with pytest.raises(ExecutionError) as raised:
        GenericAnalysis(executable_key="nothing").execute()
    assert str(raised.value) == (
        "Cannot complete analysis, please check inputs, configuration file and server")
