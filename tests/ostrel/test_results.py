"""Job content, worker error mapping, result access and the result-body helpers."""

import base64
import binascii
import collections
import io
import logging
import re

import pytest

import tarnel.external.ostrel as ostrel
from tarnel.errors import ExecutionError
from tarnel.external.ostrel import (
    RESULT_CONTENT_NOT_PRESENT, ExternalProgram, _get_file_body, _get_rendal_file_body, _JobContent,
    _StreamedDict)


class Munchy(dict):
    pass


# Job content ------------------------------------------------------------------------------------

def test_job_content_container():
    assert _JobContent()._serialize() == {}
    assert _JobContent(None, body=1)._serialize() == {"body": 1}
    given = {"a": 1}
    content = _JobContent(given, b=2)
    assert content._serialize() is given and given == {"a": 1}
    given["c"] = 3
    assert content._serialize() == {"a": 1, "c": 3}
    assert vars(_JobContent(x=1)) == {"_data": {"x": 1}}


@pytest.mark.parametrize("value", [collections.OrderedDict(), Munchy(), [("a", 1)]])
def test_job_content_refuses_other_types(value):
    with pytest.raises(TypeError, match=r"^Argument '_dict' has incorrect type \(expected dict, got "):
        _JobContent(value)


def test_job_content_serialize_checks_its_result():
    content = _JobContent()
    content._data = [1]
    with pytest.raises(TypeError, match="^Expected dict, got list$"):
        content._serialize()


class Generated(ExternalProgram):
    def __init__(self, serialized, version=2):
        super().__init__("q", version)
        self.serialized = serialized
        self.calls = 0

    def _generate_job_content(self):
        self.calls += 1
        outer = self

        class Content:
            def _serialize(self):
                return outer.serialized

        return Content()


@pytest.mark.parametrize(
    "serialized, expected",
    [({"version": 9, "a": 1}, [("version", 2), ("a", 1)]),
     ({"a": 1}, [("a", 1), ("version", 2)]),
     (collections.OrderedDict(b=2), [("b", 2), ("version", 2)])],
)
def test_job_content_property(serialized, expected):
    analysis = Generated(serialized)
    first = analysis._job_content
    assert list(first.items()) == expected
    first["extra"] = 1
    second = analysis._job_content
    assert "extra" not in second and second is not first and analysis.calls == 2
    assert serialized.get("version", 9) == 9  # the content itself is not changed


def test_whole_upload_copies_job_content(platform, clock):
    import tarnel.external.ostrel as module

    clock.install(module)
    stored = {"a": 1}

    class Stored(ExternalProgram):
        @property
        def _job_content(self):
            return stored

    class Pairs(ExternalProgram):
        @property
        def _job_content(self):
            return [("b", 2)]

    platform.worker("q", lambda content: ("SUCCESS", "", {}))
    Stored("q", 1).execute()
    Pairs("q", 1).execute()
    assert stored == {"a": 1}
    assert platform.jobs[1].content == b'{"a": 1, "execution_timeout": 25}'
    assert platform.jobs[2].content == b'{"b": 2, "execution_timeout": 25}'


def test_job_content_property_failures():
    with pytest.raises(TypeError, match="^argument after \\*\\* must be a mapping, not NoneType$"):
        Generated(None)._job_content
    with pytest.raises(NotImplementedError):
        ExternalProgram("q", 1)._job_content
    assert ExternalProgram("q", 1)._write_job_content(io.StringIO()) is None


# Worker errors ----------------------------------------------------------------------------------

class GenericAnalysis(ExternalProgram):
    pass


GENERIC_ERRORS = [
    ("Error creating directory", "OTHER", "Error creating directory, please check worker permissions"),
    ("Error creating directory", "CONTENT_VERSION_NOT_SUPPORTED_ERROR",
     "Error creating directory, please check worker permissions"),
    ("Remove files error 1", None, "Error removing files, please check worker permissions"),
    ("Remove files error 2", "x", "Error removing files, please check worker permissions"),
    ("Remove files error 3", "x", "Error removing files, please check worker permissions"),
    ("unlisted", "CONTENT_VERSION_NOT_SUPPORTED_ERROR",
     "Current worker version does not support the feature you are requesting on 'GenericAnalysis'. "
     "Please contact TARNEL to receive the latest worker."),
]


@pytest.mark.parametrize("message, status, text", GENERIC_ERRORS)
def test_generic_error_mapping(message, status, text):
    with pytest.raises(ExecutionError) as info:
        GenericAnalysis("generic", 1)._handle_generic_error(message, status)
    assert str(info.value) == text


@pytest.mark.parametrize(
    "message, status",
    [("Error creating directory now", "FAILED"), ("", ""), (None, None),
     ("x", "content_version_not_supported_error")],
)
def test_generic_error_mapping_passes(message, status):
    assert GenericAnalysis("generic", 1)._handle_generic_error(message, status) is None
    assert GenericAnalysis("generic", 1)._handle_execution_error(message) is None


def test_rendal_exception_map():
    table = ostrel._rendal_exception_map
    assert len(table) == 6
    assert list(table)[3] == ("Rendal did not start properly. Check correctness of input file and "
                              "installation")
    assert table["Rendal application is stuck"] == (
        "Cannot complete Rendal analysis, please check program on external calculation server",
        ExecutionError)
    assert table["Rendal output file was removed unexpectedly"][0] == (
        "Unable to read output file, please check external program and worker installation")


# Result access ----------------------------------------------------------------------------------

def test_result_before_execute(caplog):
    with pytest.raises(ValueError, match=f"^{re.escape(RESULT_CONTENT_NOT_PRESENT)}$"):
        ExternalProgram("q", 1)._get_result_content()
    assert [r.levelname for r in caplog.records] == ["ERROR"]


def b64(data):
    return base64.b64encode(data).decode()


def test_get_result_paths(caplog):
    analysis = ExternalProgram("q", 1)
    analysis._result_content = {"out": b64(b"abc"), "empty": ""}
    for as_file in (True, False):
        body = analysis._get_result("out", as_file=as_file)
        assert isinstance(body, io.BytesIO) and body.getvalue() == b"abc"
    assert analysis._get_result("empty", as_file=False) is None
    assert caplog.records[-1].getMessage() == RESULT_CONTENT_NOT_PRESENT
    with pytest.raises(KeyError):
        analysis._get_result("missing", as_file=False)
    with pytest.raises(TypeError, match="needs keyword-only argument as_file"):
        analysis._get_result("out")

    analysis._result_content = _StreamedDict.from_dict({"out": b64(b"xyz"), "text": "raw"})
    assert analysis._get_result("out", as_file=True).getvalue_binary() == b"xyz"
    assert analysis._get_result("text", as_file=True, base64_decode=False).getvalue_binary() == b"raw"
    assert analysis._get_result("missing", as_file=True) is None
    assert analysis._get_result("out", as_file=False).getvalue() == b"xyz"


@pytest.mark.parametrize(
    "text",
    ["", "YQ==", "YWJj", "YW\nJj", "YWJj====", "YQ==YWJj", "Y=Q=", "!YW-Jj!", "YWI", "YWJjZ",
     "Y", "=", "YQ", "YQ=", "YW=J", "Zm9vYmFy" * 100 + "x"],
)
def test_file_body_matches_standard_decoder(text, caplog):
    if text == "":
        assert _get_file_body(text) is None
        return
    try:
        expected = base64.b64decode(text)
    except binascii.Error as error:
        with pytest.raises(binascii.Error) as info:
            _get_file_body(text)
        assert str(info.value) == str(error)
    else:
        assert _get_file_body(text).getvalue() == expected


def test_file_body_none_is_an_empty_body(caplog):
    assert _get_file_body(None) is None
    assert caplog.records[-1].getMessage() == RESULT_CONTENT_NOT_PRESENT
    assert _get_file_body("YWJj", "ascii").read() == b"abc"
    with pytest.raises(TypeError, match="must be str, not None"):
        _get_file_body("YWJj", None)
    with pytest.raises(TypeError, match="must be str, not None"):
        ExternalProgram._write_file_content_to_file(io.StringIO(), io.BytesIO(b"x"), encoding=None)


RENDAL = [
    ({"files": [{"extension": ".sto", "body": b64(b"one")}, {"extension": ".sto", "body": b64(b"two")}]},
     ".sto", b"one", None),
    ({"files": [{"extension": ".sto", "body": b64(b"one")}]}, ".STO", None,
     "No file with extension '.STO' returned by analysis"),
    ({"files": [], "body": b64(b"b")}, ".sto", None, "No file with extension '.sto' returned by analysis"),
    ({"files": []}, None, None, "No file with extension 'None' returned by analysis"),
    ({"body": b64(b"only")}, ".sto", b"only", None),
    ({}, ".sto", None, RESULT_CONTENT_NOT_PRESENT),
    ({"files": [{"extension": ".out", "body": ""}]}, ".out", None, RESULT_CONTENT_NOT_PRESENT),
]


@pytest.mark.parametrize("result, extension, expected, logged", RENDAL)
def test_rendal_file_body(result, extension, expected, logged, caplog):
    with caplog.at_level(logging.ERROR, logger="tarnel.external.ostrel"):
        body = _get_rendal_file_body(result, extension)
    assert (body.getvalue() if body is not None else None) == expected
    assert [r.getMessage() for r in caplog.records] == ([logged] if logged else [])


def test_rendal_file_body_errors():
    with pytest.raises(KeyError):
        _get_rendal_file_body({"files": [{"body": ""}]}, ".sto")
    with pytest.raises(TypeError, match="expected dict, got _StreamedDict"):
        _get_rendal_file_body(_StreamedDict.from_dict({}), ".sto")


# Copy into a text stream ------------------------------------------------------------------------

@pytest.mark.parametrize("size", [0, 1, 59049, 59050, 3 * 59049 + 2])
def test_write_file_content_to_file_base64(size):
    data = bytes(i % 251 for i in range(size))
    source = io.BytesIO(data)
    source.seek(min(10, size))
    target = io.StringIO()
    ExternalProgram._write_file_content_to_file(target, source, base64_encoding=True)
    assert target.getvalue() == base64.b64encode(data).decode()
    assert source.tell() == min(10, size)


def test_write_file_content_to_file_chunks_and_plain_copy():
    class Recording(io.BytesIO):
        sizes = []

        def read(self, n=-1):
            chunk = super().read(n)
            self.sizes.append(len(chunk))
            return chunk

    target = io.StringIO()
    ExternalProgram._write_file_content_to_file(target, Recording(b"x" * 59050), base64_encoding=1)
    assert Recording.sizes == [59049, 1, 0] and len(target.getvalue()) == 78736
    target = io.StringIO()
    ExternalProgram._write_file_content_to_file(target, io.BytesIO("héllo".encode("latin-1")),
                                                encoding="latin-1")
    assert target.getvalue() == "héllo"


@pytest.mark.parametrize("seed", range(40))
def test_file_body_random_texts_match_standard_decoder(seed):
    import random

    rng = random.Random(seed)
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    noise = alphabet * 3 + "==\n -_!"
    text = "".join(rng.choice(noise) for _ in range(rng.randrange(1, 60)))
    try:
        expected = base64.b64decode(text)
    except binascii.Error as error:
        with pytest.raises(binascii.Error, match=re.escape(str(error))):
            _get_file_body(text)
    else:
        assert _get_file_body(text).getvalue() == expected


# Missing attributes -----------------------------------------------------------------------------

class BareContent(ExternalProgram):
    def __init__(self, content):
        super().__init__("q", 1)
        self.content = content

    def _generate_job_content(self):
        return self.content


def _missing_attribute_cases():
    bare = object()
    streamed = _StreamedDict.__new__(_StreamedDict)
    content = _JobContent.__new__(_JobContent)
    program = BareContent.__new__(BareContent)
    return [
        ("encoding", lambda: streamed.encoding, streamed, "_encoding"),
        ("keys", streamed.keys, streamed, "_keys"),
        ("serialize", content._serialize, content, "_data"),
        ("result content", program._get_result_content, program, "_result_content"),
        ("job content", lambda: BareContent(bare)._job_content, bare, "_serialize"),
        ("write target",
         lambda: ExternalProgram._write_file_content_to_file(bare, io.BytesIO(b"x")), bare, "write"),
        ("read source",
         lambda: ExternalProgram._write_file_content_to_file(io.StringIO(), bare), bare, "tell"),
        ("search stream", lambda: _StreamedDict._find_word_position(bare, b"x"), bare, "seek"),
    ]


@pytest.mark.parametrize("case", _missing_attribute_cases(), ids=lambda case: case[0])
def test_missing_attribute_raises_what_getattr_raises(case):
    _, trigger, obj, name = case
    with pytest.raises(AttributeError) as expected:
        getattr(obj, name)
    with pytest.raises(AttributeError) as raised:
        trigger()
    assert str(raised.value) == str(expected.value)
    assert raised.value.name == name
    assert raised.value.obj is obj
