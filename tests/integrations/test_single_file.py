"""drumlet, caldrine, wandrel and merrowin: one input file as "body", one output file back."""

import base64
import importlib
import io
import logging

import pytest

import tarnel.core

FAMILY = {
    "drumlet": "DrumletAnalysis",
    "caldrine": "CaldrineAnalysis",
    "wandrel": "WandrelAnalysis",
    "merrowin": "MerrowinAnalysis",
}
NO_RESULT = "result_content is None, first call .execute() before calling get_output()"


def analysis_class(queue):
    return getattr(importlib.import_module(f"tarnel.external.{queue}"), FAMILY[queue])


def b64(data):
    return base64.b64encode(data).decode()


def input_of(queue, data):
    # merrowin takes a File only; the others a BytesIO or a File.
    return tarnel.core.File.from_data(data) if queue == "merrowin" else io.BytesIO(data)


@pytest.mark.parametrize("queue", FAMILY)
@pytest.mark.parametrize("data", [b"", b"input \x00\xff text", bytes(range(256)) * 700])
def test_job_content_text(run, sent, queue, data):
    run.stand_in(queue)
    analysis = analysis_class(queue)(input_of(queue, data))
    assert analysis.input_file is not None
    analysis.execute(timeout=10)
    assert sent() == f'{{"body": "{b64(data)}", "version": 1, "execution_timeout": 10}}'


def test_streamed_and_dictionary_forms_equal(run, sent):
    import tarnel.external.caldrine as caldrine
    import tarnel.external.merrowin as merrowin

    data = bytes(range(256)) * 300 + b"tail"
    run.stand_in("caldrine")
    run.stand_in("merrowin")
    caldrine.CaldrineAnalysis(io.BytesIO(data)).execute(7)
    whole = sent()
    merrowin.MerrowinAnalysis(tarnel.core.File.from_data(data)).execute(7)
    assert sent() == whole


@pytest.mark.parametrize("queue", ["drumlet", "caldrine", "wandrel"])
def test_bytesio_at_its_end_sent_whole_and_left_there(run, sent, queue):
    run.stand_in(queue)
    stream = io.BytesIO(b"abcdef")
    stream.seek(0, io.SEEK_END)
    analysis = analysis_class(queue)(stream)
    analysis.execute()
    assert f'"body": "{b64(b"abcdef")}"' in sent()
    assert stream.tell() == 6 and not stream.closed


@pytest.mark.parametrize("queue", FAMILY)
def test_content_read_at_each_execute(run, sent, queue, tmp_path):
    run.stand_in(queue)
    path = tmp_path / "model.in"
    path.write_bytes(b"first")
    analysis = analysis_class(queue)(tarnel.core.File.from_path(path))
    path.write_bytes(b"changed")
    analysis.execute()
    assert b64(b"changed") in sent()
    path.write_bytes(b"second")
    analysis.execute()
    assert b64(b"second") in sent()


OUTPUTS = [
    # queue, arguments, worker options, expected bytes (None: no output file)
    ("drumlet", {}, {}, b"OUT in"),
    ("drumlet", {}, {"empty": True}, None),
    ("caldrine", {}, {}, b".sto in"),
    ("caldrine", {"extension": ".err"}, {}, b".err in"),
    ("caldrine", {"extension": ".sho"}, {}, None),
    ("caldrine", {"extension": None}, {}, None),
    ("caldrine", {"extension": None}, {"single_body": True}, b"BODY in"),
    ("caldrine", {"extension": ".xyz"}, {"single_body": True}, b"BODY in"),
    ("wandrel", {}, {}, b".shd in"),
    ("wandrel", {"extension": ".shl"}, {}, b".shl in"),
    ("wandrel", {"extension": ".sho"}, {}, None),
    ("merrowin", {}, {}, b".stix in"),
    ("merrowin", {"extension": ".sto"}, {}, None),
]


@pytest.mark.parametrize("queue, arguments, options, expected", OUTPUTS)
def test_output_file(run, queue, arguments, options, expected):
    run.stand_in(queue, **options)
    analysis = analysis_class(queue)(input_of(queue, b"in"))
    analysis.execute()
    value = analysis.get_output_file(**arguments)
    if expected is None:
        assert value is None
        if queue != "merrowin":
            assert analysis.get_output_file(**arguments, as_file=True) is None
        return
    if queue == "merrowin":
        assert isinstance(value, tarnel.core.File)
        assert value.getvalue_binary() == expected
        return
    assert isinstance(value, io.BytesIO) and value.tell() == 0
    assert value.getvalue() == expected
    first, second = (analysis.get_output_file(**arguments, as_file=True) for _ in range(2))
    assert isinstance(first, tarnel.core.File) and first is not second
    assert first.getvalue_binary() == second.getvalue_binary() == expected


@pytest.mark.parametrize("queue, extension, line", [
    ("drumlet", None, NO_RESULT),
    ("caldrine", ".sho", "No file with extension '.sho' returned by analysis"),
])
def test_missing_output_logged(run, caplog, queue, extension, line):
    run.stand_in(queue, empty=True) if queue == "drumlet" else run.stand_in(queue)
    analysis = analysis_class(queue)(io.BytesIO(b"in"))
    analysis.execute()
    with caplog.at_level(logging.ERROR, logger="tarnel.external.ostrel"):
        assert (analysis.get_output_file() if extension is None
                else analysis.get_output_file(extension)) is None
    assert [r.getMessage() for r in caplog.records] == [line]


def test_rendal_result_without_files_or_body(run):
    import tarnel.external.wandrel as wandrel

    run.worker("wandrel", lambda content: ("SUCCESS", "", {"other": 1}))
    analysis = wandrel.WandrelAnalysis(io.BytesIO(b"in"))
    analysis.execute()
    assert analysis.get_output_file() is None


def test_rendal_duplicate_extension_gives_first(run):
    import tarnel.external.caldrine as caldrine

    run.stand_in("caldrine", extensions=(".sto", ".sto"))
    run.worker("caldrine", lambda content: ("SUCCESS", "", {"files": [
        {"extension": ".sto", "body": b64(b"one")}, {"extension": ".sto", "body": b64(b"two")}]}))
    analysis = caldrine.CaldrineAnalysis(io.BytesIO(b"in"))
    analysis.execute()
    assert analysis.get_output_file().getvalue() == b"one"


def test_drumlet_result_without_body(run):
    import tarnel.external.drumlet as drumlet

    run.worker("drumlet", lambda content: ("SUCCESS", "", {"files": []}))
    analysis = drumlet.DrumletAnalysis(io.BytesIO(b"in"))
    analysis.execute()
    with pytest.raises(KeyError) as raised:
        analysis.get_output_file()
    assert raised.value.args == ("body",)


@pytest.mark.parametrize("queue", ["caldrine", "wandrel", "merrowin"])
def test_extension_type_checked(queue):
    analysis = analysis_class(queue)(input_of(queue, b""))
    with pytest.raises(TypeError) as raised:
        analysis.get_output_file(b".sto")
    assert str(raised.value) == "Argument 'extension' has incorrect type (expected str, got bytes)"


@pytest.mark.parametrize("queue", FAMILY)
def test_output_before_execute(queue, caplog):
    analysis = analysis_class(queue)(input_of(queue, b""))
    with pytest.raises(ValueError) as raised:
        analysis.get_output_file()
    assert str(raised.value) == NO_RESULT


@pytest.mark.parametrize("queue, wrong, error", [
    ("drumlet", b"raw", "'bytes' object has no attribute 'getvalue_binary'"),
    ("caldrine", "text", "'str' object has no attribute 'getvalue_binary'"),
    ("merrowin", io.BytesIO(b"x"), "'_io.BytesIO' object has no attribute 'open_binary'"),
])
def test_wrong_input_fails_after_job_creation(run, queue, wrong, error):
    run.stand_in(queue)
    with pytest.raises(AttributeError) as raised:
        analysis_class(queue)(wrong).execute()
    assert str(raised.value) == error
    (job,) = run.jobs.values()
    assert not job.started and job.content is None


@pytest.mark.parametrize("queue, call", [
    ("drumlet", lambda a: a.get_output_file(True)),
    ("merrowin", lambda a: a.get_output_file(as_file=True)),
])
def test_getter_arguments(queue, call):
    analysis = analysis_class(queue)(input_of(queue, b""))
    with pytest.raises(TypeError):
        call(analysis)
