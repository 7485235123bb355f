"""Model.generate_xml_input over real HTTP on devplatform's melvar template service: both forms
of the answer, and every failure of the service's call and of its answer."""

import base64
import binascii
import gzip
import io
import zlib

import pytest

import tarnel.core
import tarnel.external.melvar.melvar as mm
import tarnel.external.melvar.object as mo
from devplatform import melvar
from tarnel.core import File
from tarnel.errors import InternalError


@pytest.fixture
def service(platform):
    return melvar.install(platform)


@pytest.fixture
def model():
    m = mm.Model()
    n1, n2 = m.create_node("K1", 0, 0, 0), m.create_node("K2", 5, 0, 0)
    section = m.create_circular_cross_section("C", mo.Material(1, "C30/37"), 0.3)
    m.create_beam(n1, n2, section)
    return m


def expected_files(model):
    """The input XML and .def bytes that the service makes of the model's document."""
    doc = model._serialize()
    return melvar.input_xml(melvar.check_document(doc)), melvar.def_text(doc)


def posted(platform):
    return [r.json for r in platform.requests
            if r.method == "POST" and r.path == "/api/" + melvar.FILL_PATH]


def test_streams(platform, service, model):
    input_file, def_file = model.generate_xml_input()
    assert type(input_file) is io.BytesIO and type(def_file) is io.BytesIO
    assert (input_file.tell(), def_file.tell()) == (0, 0)
    assert (input_file.read(), def_file.read()) == expected_files(model)
    assert posted(platform) == [{"input": model._serialize()}]
    assert service.documents == [model._serialize()]


def test_files(platform, service, model):
    input_file, def_file = model.generate_xml_input(as_file=True)
    assert type(input_file) is File and type(def_file) is File
    assert (input_file.getvalue_binary(), def_file.getvalue_binary()) == expected_files(model)
    assert posted(platform) == [{"input": model._serialize()}]
    # New files each time, by the truth value of the argument.
    again = model.generate_xml_input(as_file=[1])
    assert type(again[0]) is File and again[0] is not input_file


def test_service_failure_becomes_exception(service, model):
    document = model._serialize()
    service.fail("error")
    with pytest.raises(Exception) as raised:
        model.generate_xml_input()
    assert type(raised.value) is Exception
    assert str(raised.value) == "Input file could not be generated, please check your model"
    assert type(raised.value.__cause__) is InternalError
    assert str(raised.value.__cause__) == "Template could not be filled"
    assert model._serialize() == document


def test_other_failures_pass(platform, service, model, monkeypatch):
    monkeypatch.setattr(tarnel.core._Context, "job_token", None)
    with pytest.raises(EnvironmentError, match="^Job token is not initialized$"):
        model.generate_xml_input(as_file=True)
    assert posted(platform) == []


def test_value_without_serialize_is_not_posted(platform, service):
    with pytest.raises(AttributeError, match="'object' object has no attribute '_serialize'"):
        mm.Model(project_data=object()).generate_xml_input()
    assert posted(platform) == []


class Recorded:
    """Records the members that the streamed dictionary is asked to decode into files."""

    def __init__(self, monkeypatch):
        self.keys = []
        real = mm._StreamedDict
        record = self.keys

        class Streamed:
            @staticmethod
            def from_dict(answer):
                streamed = real.from_dict(answer)

                class View:
                    def get_value_as_file(self, key, **options):
                        record.append(key)
                        return streamed.get_value_as_file(key, **options)

                    def __getitem__(self, key):
                        return streamed[key]

                return View()

        monkeypatch.setattr(mm, "_StreamedDict", Streamed)


AS_FILE_REFUSED = [("missing", "input_file", "Could not generate xml input file"),
                   ("bad base64", "input_file", "Could not generate xml input file"),
                   ("truncated", "input_file", "Could not generate xml input file"),
                   ("missing", "def_file", "Could not generate def-file"),
                   ("bad base64", "def_file", "Could not generate def-file"),
                   ("truncated", "def_file", "Could not generate def-file")]


@pytest.mark.parametrize("kind, member, message", AS_FILE_REFUSED)
def test_as_file_refusals_after_both_members(service, model, monkeypatch, kind, member, message):
    recorded = Recorded(monkeypatch)
    service.fail(kind, member=member)
    with pytest.raises(ValueError, match=f"^{message}$"):
        model.generate_xml_input(as_file=True)
    assert recorded.keys == ["input_file", "def_file"]


@pytest.mark.parametrize("member", melvar.ANSWER_MEMBERS)
@pytest.mark.parametrize("kind, error", [("missing", KeyError), ("bad base64", binascii.Error),
                                         ("truncated", EOFError)])
def test_stream_refusals(service, model, member, kind, error):
    service.fail(kind, member=member)
    with pytest.raises(error) as raised:
        model.generate_xml_input()
    if kind == "missing":
        assert raised.value.args == (member,)


@pytest.mark.parametrize("as_file", [False, True])
@pytest.mark.parametrize("member", melvar.ANSWER_MEMBERS)
def test_corrupt_gzip_passes(service, model, member, as_file):
    service.fail("corrupt", member=member)
    with pytest.raises(zlib.error):
        model.generate_xml_input(as_file=as_file)
