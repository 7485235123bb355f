"""MelvarAnalysis without a worker: options, the job content, the def name, the exit statuses."""

import base64
import inspect
import io
import json
import xml.etree.ElementTree as ET

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel.external.melvar.melvar as mm
from tarnel.core import File
from tarnel.errors import ExecutionError, LicenseError
from tarnel.external.ostrel import ExternalProgram

from tests.iterparse import iterparse
from tests.scale import examples
from tests.streams import Chunks
from tests.interpreter import running

NS = "urn:tarnel:melvar:io"
CalcSetting, ResultType, MelvarAnalysis = mm.CalcSetting, mm.ResultType, mm.MelvarAnalysis


def xml_with_def(uri="model.def", extra=""):
    attribute = "" if uri is None else f' uri="{uri}"'
    return f'<model xmlns:m="{NS}"><m:def{attribute}/>{extra}</model>'.encode()


def analysis(xml=None, definition=b"definition", esa=b"esa model", *args, **kwargs):
    xml = xml_with_def() if xml is None else xml
    return MelvarAnalysis(io.BytesIO(xml), io.BytesIO(definition), io.BytesIO(esa), *args,
                          **kwargs)


def content(a):
    w = io.StringIO()
    assert a._write_job_content(w) is None
    return w.getvalue()


def reference_def_name(stream, parse=ET.iterparse):
    position = stream.tell()
    stream.seek(0)
    name = ""
    for _, element in parse(stream, events=("end",)):
        if element.tag == "{%s}def" % NS:
            name = element.get("uri")
    stream.seek(position)
    return name


def reference_content(a):
    """The job members as the steps lay them down, from whole reads of the inputs."""

    def body(source):
        stream = source.open_binary() if isinstance(source, File) else source
        position = stream.tell()
        stream.seek(0)
        text = base64.b64encode(stream.read()).decode()
        stream.seek(position)
        return text

    stream = a.input_file.open_binary() if isinstance(a.input_file, File) else a.input_file
    name = reference_def_name(stream) or ""
    files = [("melvar_input.xml", "xml", a.input_file),
             (json.dumps(name, ensure_ascii=False)[1:-1], "def", a.xml_def_file),
             ("melvar_model.esa", "esa", a.melvar_model)]
    objects = ", ".join(f'{{"filename": "{n}", "type": "{t}", "body": "{body(s)}"}}'
                        for n, t, s in files)
    extension = {ResultType.MODEL: "esa", ResultType.ENGINEERING_REPORT: "pdf"}.get(
        a._result_type, "xml")
    return (f'"files": [{objects}], '
            f'"calculation_setting": {json.dumps(a.calculation_setting.value)}, '
            f'"xml_doc_name": {json.dumps(a.xml_doc_name)}, '
            f'"result_type": {json.dumps(a._result_type.value)}, '
            f'"result_extension": {json.dumps(extension)}, '
            f'"output_document": {json.dumps(a._output_document)}')


# Enumerations ---------------------------------------------------------------------------------

CALC = ["NONE", "NOC", "LIN", "NEL", "EIG", "STB", "INF", "MOB", "TDA", "SLN", "PHA", "NPH", "CSS",
        "NST", "TID"]


@pytest.mark.parametrize("enum, members, doc", [
    (CalcSetting, [(n, n) for n in CALC], " Enumeration of calculation settings:"),
    (ResultType, [("NONE", "XML"), ("MODEL", "MODEL"),
                  ("ENGINEERING_REPORT", "ENGINEERING_REPORT")], " Enumeration of result types:"),
])
def test_enumerations(enum, members, doc):
    assert [(m.name, m.value) for m in enum] == members
    assert enum.__doc__.startswith(doc)
    assert enum.__module__ == "tarnel.external.melvar.melvar"
    assert issubclass(enum, __import__("enum").Enum) and not issubclass(enum, str)


# Constructor ----------------------------------------------------------------------------------

def test_class_and_signature():
    assert MelvarAnalysis.__bases__ == (ExternalProgram,)
    assert MelvarAnalysis.__doc__.startswith(" Performs an analysis with MELVAR on a worker.")
    text = str(inspect.signature(MelvarAnalysis.__init__))
    assert text.startswith(running("(self, input_file: Union[_io.BytesIO, tarnel.core.File], "))
    assert ("calculation_setting: tarnel.external.melvar.melvar.CalcSetting = "
            "<CalcSetting.LIN: 'LIN'>, xml_doc_name: 'unicode' = 'output', *, result_type: "
            "tarnel.external.melvar.melvar.ResultType = <ResultType.MODEL: 'MODEL'>, "
            "output_document: 'unicode' = '')") in text
    doc = MelvarAnalysis.__init__.__doc__
    for line in (":param input_file: MELVAR input XML file.",
                 ":param calculation_setting: Available calculation settings according to the "
                 "documentation of ESA_XML.exe", "- TID: Test of input data - solver link only",
                 ":param xml_doc_name: Name of XML IO document for export."):
        assert line in doc
    for name in ("get_xml_output_file", "get_updated_esa_model", "get_engineering_report",
                 "get_xml_def_name"):
        assert getattr(MelvarAnalysis, name).__doc__
    assert isinstance(inspect.getattr_static(MelvarAnalysis, "get_xml_def_name"), staticmethod)
    assert "execute" not in vars(MelvarAnalysis)


def test_attributes_in_order():
    files = [io.BytesIO(b"a"), io.BytesIO(b"b"), File.from_data(b"c")]
    a = MelvarAnalysis(*files, CalcSetting.EIG, None, result_type=ResultType.ENGINEERING_REPORT,
                       output_document="report")
    items = list(vars(a).items())
    assert sorted(items[:3]) == [("_queue_name", "melvar"), ("_result_content", None),
                                 ("_version", 2)]  # the base's, first
    assert items[3:] == [
        ("input_file", files[0]), ("xml_def_file", files[1]), ("melvar_model", files[2]),
        ("calculation_setting", CalcSetting.EIG), ("xml_doc_name", None),
        ("_result_type", ResultType.ENGINEERING_REPORT), ("_output_document", "report")]
    # Nothing is read or sent while constructing.
    assert all(f.tell() == 0 for f in files[:2])


def test_base_constructor_runs_first():
    calls = []

    class Recorder(ExternalProgram):
        def __init__(self, queue_name, version):
            calls.append((queue_name, version))
            super().__init__(queue_name, version)

    class Spy(MelvarAnalysis, Recorder):
        pass

    with pytest.raises(ValueError):
        Spy(io.BytesIO(), io.BytesIO(), io.BytesIO(), result_type=ResultType.ENGINEERING_REPORT)
    assert calls == [("melvar", 2)]


REPORT = "Engineering Report is selected as result type, but no output document is specified."


@pytest.mark.parametrize("kwargs, error, message", [
    ({"result_type": ResultType.ENGINEERING_REPORT}, ValueError, REPORT),
    ({"result_type": ResultType.ENGINEERING_REPORT, "output_document": None}, ValueError, REPORT),
    ({"xml_doc_name": 3, "output_document": 4}, TypeError,
     "Argument 'xml_doc_name' has incorrect type (expected str, got int)"),
    ({"output_document": b"x"}, TypeError,
     "Argument 'output_document' has incorrect type (expected str, got bytes)"),
    ({"xml_doc_name": type("S", (str,), {})("x")}, TypeError,
     "Argument 'xml_doc_name' has incorrect type (expected str, got S)"),
])
def test_constructor_refusals(kwargs, error, message):
    with pytest.raises(error) as caught:
        analysis(**kwargs)
    assert str(caught.value) == message


def test_report_name_and_untested_options_accepted():
    assert analysis(result_type=ResultType.ENGINEERING_REPORT, output_document="r")
    # Only the text parameters are tested; the others are taken as given.
    a = MelvarAnalysis(1, 2, 3, "LIN", result_type="ENGINEERING_REPORT")
    assert (a.input_file, a.calculation_setting, a._result_type) == (1, "LIN",
                                                                      "ENGINEERING_REPORT")


# Job content ----------------------------------------------------------------------------------

def test_default_content_character_for_character():
    a = analysis(xml=b'<m xmlns="urn:tarnel:melvar:io"><def uri="a.def"/></m>', definition=b"d",
                 esa=b"e")
    xml_body = base64.b64encode(b'<m xmlns="urn:tarnel:melvar:io"><def uri="a.def"/></m>').decode()
    assert content(a) == (
        '"files": [{"filename": "melvar_input.xml", "type": "xml", "body": "' + xml_body + '"}, '
        '{"filename": "a.def", "type": "def", "body": "ZA=="}, '
        '{"filename": "melvar_model.esa", "type": "esa", "body": "ZQ=="}], '
        '"calculation_setting": "LIN", "xml_doc_name": "output", "result_type": "MODEL", '
        '"result_extension": "esa", "output_document": ""')


@pytest.mark.parametrize("args, kwargs, members", [
    ((), {"result_type": ResultType.NONE}, ("LIN", "output", "XML", "xml", "")),
    ((CalcSetting.TID, None), {"result_type": ResultType.ENGINEERING_REPORT,
                               "output_document": "Report 1"},
     ("TID", None, "ENGINEERING_REPORT", "pdf", "Report 1")),
    ((CalcSetting.NONE, "r\u00e9sultat \"1\""), {"output_document": None},
     ("NONE", "r\u00e9sultat \"1\"", "MODEL", "esa", None)),
])
def test_options_written(args, kwargs, members):
    text = content(analysis(None, b"d", b"e", *args, **kwargs))
    job = json.loads("{" + text + ', "version": 2, "execution_timeout": 25}')
    assert list(job) == ["files", "calculation_setting", "xml_doc_name", "result_type",
                         "result_extension", "output_document", "version", "execution_timeout"]
    assert tuple(job[k] for k in list(job)[1:6]) == members
    assert text.isascii()  # the standard encoding escapes non-ASCII text
    assert text == reference_content(analysis(None, b"d", b"e", *args, **kwargs))


@pytest.mark.parametrize("uri, written", [
    ("plain.def", "plain.def"),
    ('q&quot;uo\\te.def', 'q\\"uo\\\\te.def'),
    ("tab&#9;nl&#10;.def", "tab\\tnl\\n.def"),
    ("cr&#13;.def", "cr\\r.def"),
    ("\u00e9t\u00e9 \u4e2d.def", "\u00e9t\u00e9 \u4e2d.def"),  # kept, as without ensure_ascii
    ("", ""),
])
def test_def_name_written_as_json_string_content(uri, written):
    text = content(analysis(xml_with_def(uri)))
    assert '{"filename": "' + written + '", "type": "def"' in text
    job = json.loads("{" + text + "}")
    assert job["files"][1]["filename"] == ET.fromstring(xml_with_def(uri))[0].get("uri")


@pytest.mark.parametrize("xml", [
    b"<model/>",                                                    # no def element: ""
    xml_with_def("first.def", f'<m:def xmlns:m="{NS}"/>'),           # last one has no uri
    b'<model><def uri="x.def"/><n:def xmlns:n="other" uri="y"/></model>',  # other namespaces
])
def test_def_file_named_empty(xml):
    job = json.loads("{" + content(analysis(xml)) + "}")
    assert job["files"][1]["filename"] == ""


def test_bodies_are_the_exact_bytes_of_large_files():
    big = bytes(range(256)) * 1000 + b"tail"  # longer than several copy pieces, not a multiple of 3
    xml = xml_with_def(extra="<pad>" + "x" * 200_000 + "</pad>")
    a = analysis(xml, big, big[::-1])
    job = json.loads("{" + content(a) + "}")
    assert [base64.b64decode(f["body"], validate=True) for f in job["files"]] == [xml, big,
                                                                                  big[::-1]]


def test_streams_positions_kept_and_files_closed():
    xml, definition = io.BytesIO(xml_with_def()), io.BytesIO(b"0123456789abcdef")
    xml.seek(7)
    definition.seek(10)
    opened = []
    esa = File.from_data(b"model")
    real = esa.open_binary

    def open_binary():
        stream = real()
        opened.append(stream)
        return stream

    esa.open_binary = open_binary
    a = MelvarAnalysis(xml, definition, esa)
    first = content(a)
    assert (xml.tell(), definition.tell(), xml.closed, definition.closed) == (7, 10, False, False)
    assert len(opened) == 1 and opened[0].closed
    # Written afresh on every call.
    assert content(a) == first == reference_content(MelvarAnalysis(xml, definition,
                                                                   File.from_data(b"model")))
    assert len(opened) == 2 and opened[1].closed


def spied_file(data, opened):
    f = File.from_data(data)
    real = f.open_binary

    def open_binary():
        stream = real()
        opened.append(stream)
        return stream

    f.open_binary = open_binary
    return f


@pytest.mark.parametrize("bad_at", [0, 1, 2])
def test_bad_input_type_opens_nothing(bad_at):
    opened = []
    inputs = [spied_file(xml_with_def(), opened), spied_file(b"d", opened),
              spied_file(b"e", opened)]
    inputs[bad_at] = b"raw bytes"
    w = io.StringIO()
    with pytest.raises(NotImplementedError) as caught:
        MelvarAnalysis(*inputs)._write_job_content(w)
    assert caught.value.args == ()
    assert opened == [] and w.getvalue() == ""


@pytest.mark.parametrize("xml", [b"", b"<model><def", b"<a></b>", b"<a>&undefined;</a>",
                                 b"\xff\xfe<", b'<!DOCTYPE a SYSTEM "x.dtd"><a>&e;</a>'])
def test_malformed_input_xml_fails_as_the_standard_reader(xml):
    opened = []
    inputs = [spied_file(xml, opened), spied_file(b"d", opened), spied_file(b"e", opened)]
    with pytest.raises(ET.ParseError) as ours:
        MelvarAnalysis(*inputs)._write_job_content(io.StringIO())
    with pytest.raises(ET.ParseError) as theirs:
        reference_def_name(io.BytesIO(xml))
    assert (str(ours.value), ours.value.code, ours.value.position) == (
        str(theirs.value), theirs.value.code, theirs.value.position)
    assert len(opened) == 3 and all(s.closed for s in opened)


def test_failure_after_opening_closes_every_file():
    opened = []
    a = MelvarAnalysis(spied_file(xml_with_def(), opened), spied_file(b"d", opened),
                       spied_file(b"e", opened), "LIN")  # a text has no .value
    w = io.StringIO()
    with pytest.raises(AttributeError):
        a._write_job_content(w)
    assert len(opened) == 3 and all(s.closed for s in opened)
    assert w.getvalue().endswith('"}]')  # the files were written, then the option failed


def test_bytes_io_failure_position_left_where_the_parse_stopped():
    xml = io.BytesIO(b"<a>" + b"x" * 40_000 + b"</b>")
    xml.seek(5)
    with pytest.raises(ET.ParseError):
        analysis().__class__(xml, io.BytesIO(), io.BytesIO())._write_job_content(io.StringIO())
    reference = io.BytesIO(xml.getvalue())
    with pytest.raises(ET.ParseError):
        for _ in ET.iterparse(reference, events=("end",)):
            pass
    assert xml.tell() == reference.tell() and not xml.closed


def test_content_goes_through_the_framework_hooks():
    calls = []

    class Traced(MelvarAnalysis):
        @staticmethod
        def _write_file_content_to_file(file_to, file_from, *, encoding="utf-8",
                                        base64_encoding=False):
            calls.append(base64_encoding)
            file_to.write("B")

    text = content(Traced(io.BytesIO(xml_with_def()), io.BytesIO(b"d"), io.BytesIO(b"e")))
    assert calls == [True, True, True]
    assert text.startswith('"files": [{"filename": "melvar_input.xml", "type": "xml", "body": "B"}')


# The def name ---------------------------------------------------------------------------------

@pytest.mark.parametrize("xml, name", [
    (xml_with_def("a.def", f'<m:def uri="b.def"/>'), "b.def"),
    (b"<model><def uri='plain'/></model>", ""),
    (xml_with_def(None), None),
    (f'<m:def xmlns:m="{NS}" uri="outer"><m:def uri="inner"/></m:def>'.encode(), "outer"),
    (f'<d xmlns="{NS}"><def uri="default ns"/></d>'.encode(), "default ns"),
    (f'<?xml version="1.0" encoding="iso-8859-1"?><def xmlns="{NS}" uri="\xe9"/>'.encode(
        "latin-1"), "\u00e9"),
])
def test_get_xml_def_name(xml, name):
    stream = io.BytesIO(xml)
    stream.seek(3)
    assert MelvarAnalysis.get_xml_def_name(stream) == name == reference_def_name(io.BytesIO(xml))
    assert MelvarAnalysis.get_xml_def_name(input_file=stream) == name
    assert stream.tell() == 3


xml_names = st.sampled_from(["def", "{%s}def" % NS, "{other}def", "table", "{%s}row" % NS])


@st.composite
def documents(draw):
    def element(depth):
        tag = draw(xml_names)
        attrib = {"uri": draw(st.text("ab&<\"' \u00e9", max_size=4))} if draw(
            st.booleans()) else {}
        node = ET.Element(tag, attrib)
        if depth < 3:
            for _ in range(draw(st.integers(0, 3))):
                node.append(element(depth + 1))
        return node

    data = ET.tostring(element(0), encoding="utf-8")
    cut = draw(st.integers(0, len(data)))
    return data if draw(st.booleans()) else data[:cut]


@settings(max_examples=examples(300), derandomize=True, deadline=None)
@given(documents())
def test_def_name_against_the_standard_reader(data):
    def outcome(fn):
        stream = io.BytesIO(data)
        try:
            return fn(stream), stream.tell()
        except ET.ParseError as error:
            return (str(error), error.code, error.position), stream.tell()

    assert outcome(MelvarAnalysis.get_xml_def_name) == outcome(reference_def_name)


PIECE = 16 * 1024  # iterparse's read size


@st.composite
def texts_past_long_tokens(draw):
    """A document as above, as text (a character cut short read as a lone surrogate, as
    errors="surrogateescape" reads it), after a comment longer than a piece and up to two pieces
    of white space, damaged past the comment's start by a lone surrogate or markup."""
    text = draw(documents()).decode("utf-8", "surrogateescape")
    declaration, _, body = text.partition("\n")
    comment = "c" * (PIECE + draw(st.integers(0, 32)) * PIECE // 16)
    space = " " * (draw(st.integers(0, 32)) * PIECE // 16)
    text = f"{declaration}\n<!--{comment}-->{space}{body}"
    at = len(declaration) + 5 + (len(text) - len(declaration) - 5) * draw(st.integers(0, 64)) // 64
    return text[:at] + draw(st.sampled_from(["\udc80", "\udc80\udc80", "<", "&"])) + text[at:]


@settings(max_examples=examples(100))
@given(texts_past_long_tokens(), st.one_of(st.none(), st.integers(1000, 3 * PIECE)))
def test_def_name_past_a_long_token_against_the_standard_reader(text, size):
    # The kit reads more than iterparse at once here, so the stream stands elsewhere after a
    # failure. A read gives all asked for, or at most `size` characters.
    def outcome(fn):
        try:
            return fn(Chunks(text, size))
        except Exception as error:  # every failure is compared
            return type(error).__name__, str(error), getattr(error, "position", None)

    assert outcome(MelvarAnalysis.get_xml_def_name) == outcome(
        lambda stream: reference_def_name(stream, iterparse))


# Exit statuses and results --------------------------------------------------------------------

RUNNING = "Error running MELVAR analysis"
EXIT_STATUSES = [
    (1, ExecutionError, RUNNING + ", unable to initialize MFC"),
    (2, ExecutionError, RUNNING),
    (3, ExecutionError, RUNNING),
    (4, ExecutionError, RUNNING + ", cannot open project file"),
    (5, ExecutionError, RUNNING + ", cannot perform calculation with current settings and input"),
    (6, LicenseError, RUNNING + ", no license available"),
    (7, ExecutionError, RUNNING + ", cannot update the project file with the given input XML file"),
    (8, ExecutionError, RUNNING + ", cannot generate exports"),
    (9, ExecutionError, RUNNING + ", cannot create output XML file"),
]


@pytest.mark.parametrize("status, error, message", EXIT_STATUSES)
def test_exit_statuses(status, error, message):
    with pytest.raises(error) as caught:
        analysis()._handle_execution_error(f"Melvar execution error: exit status {status}")
    assert type(caught.value) is error and str(caught.value) == message


@pytest.mark.parametrize("message", [
    "Melvar execution error: exit status 10", "Melvar execution error: exit status 1 ",
    "melvar execution error: exit status 1", "", None])
def test_other_messages_pass(message):
    assert analysis()._handle_execution_error(message) is None


def test_message_type_tested():
    with pytest.raises(TypeError, match="Argument 'message' has incorrect type"):
        analysis()._handle_execution_error(6)


@pytest.mark.parametrize("getter", ["get_xml_output_file", "get_updated_esa_model",
                                    "get_engineering_report"])
@pytest.mark.parametrize("as_file", [False, True])
def test_results_before_execute(getter, as_file):
    with pytest.raises(ValueError, match="first call .execute"):
        getattr(analysis(), getter)(as_file)


LAUGHS = (b'<?xml version="1.0"?><!DOCTYPE l [<!ENTITY a "' + b"ha" * 50 + b'">'
          + b"".join(b'<!ENTITY %c "%s">' % (ord("b") + i, (b"&%c;" % (ord("a") + i)) * 10)
                     for i in range(9))
          + b']><l>&j;</l>')


@pytest.mark.parametrize("xml", [
    LAUGHS,
    b'<!DOCTYPE a [<!ENTITY e SYSTEM "file:///etc/hostname">]><a>&e;</a>',
    f'<x xmlns="{NS}">'.encode() + b'<def uri="d">' * 100_000 + b"</def>" * 100_000 + b"</x>",
])
def test_hostile_input_xml(xml):
    def outcome(fn):
        try:
            return fn(io.BytesIO(xml))
        except ET.ParseError as error:
            return str(error), error.code, error.position

    assert outcome(MelvarAnalysis.get_xml_def_name) == outcome(reference_def_name)
