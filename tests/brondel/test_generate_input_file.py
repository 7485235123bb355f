"""generate_input_file over real HTTP on devplatform's brondel template service: the document
text, both forms of the answer, the request order, and the failures before and after sending."""

import inspect
import io
import json
import math

import pytest

import tarnel.core
import tarnel.external.brondel as br
from devplatform import brondel
from tarnel.core import File
from tarnel.errors import InternalError, ModelError


@pytest.fixture
def service(platform):
    return brondel.install(platform)


def bearing(**kwargs):
    opts = br.BearingPilesCalculationOptions(br.CalculationType.COMPLETE_CALCULATION, True, 120,
                                             cpt_test_level=-1.0)
    m = br.BearingPilesModel(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, opts, -2, **kwargs)
    m.create_material("Zand é", br.SoilType.SAND, 18, 20, 30)
    layers = [br.ProfileLayer(0, "Zand é"), br.ProfileLayer(-5, "Undetermined")]
    m.create_profile("P", layers, 0, 0, [(0.5, 1.25), (-1.0, 3.4)], -1, -10, 1, 0, -3, 0.1)
    m.create_pile_type("T", br.RoundPile(0.4), br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE)
    m.create_pile("1", 1, 2, 0, 0, 100, 80)
    return m


def tension():
    opts = br.TensionPilesCalculationOptions(br.CalculationType.INDICATION_BEARING_CAPACITY, False,
                                             10, trajectory_begin_end_interval=(0, -20, -0.5))
    m = br.TensionPilesModel(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, opts, 0, 1.5)
    layers = [br.ProfileLayer(0, "BSand, clean, loose")]
    m.create_profile("P", layers, 0, 0, [(0.0, 1.0)], -1, -10, -4)
    m.create_pile_type("T", br.RoundPile(0.4), br.PileType.SCREW_WITH_GROUT,
                       br.PileTypeClayLoamPeat.ACCORDING_TO_STANDARD, br.PileMaterial.CONCRETE)
    m.create_pile("1", 1, 2, -3, (10.0, -5.0))
    return m


def posted(platform):
    return [r.json for r in platform.requests
            if r.method == "POST" and r.path == "/api/" + brondel.FILL_PATH]


def test_declaration():
    sig = inspect.signature(br._Model.generate_input_file)
    assert list(sig.parameters) == ["self", "metadata", "as_file"]
    assert sig.parameters["as_file"].kind is inspect.Parameter.KEYWORD_ONLY
    assert br._Model.generate_input_file.__annotations__ == {
        "metadata": br.Metadata, "as_file": bool, "return": br.Union[File, io.BytesIO]}
    members = list(vars(br._Model))
    assert members.index("generate_input_file") == members.index(
        "_cone_resistance_reduction_type") + 1


@pytest.mark.parametrize("make", [bearing, tension])
def test_stream(platform, service, make):
    m = make()
    answer = m.generate_input_file()
    assert type(answer) is io.BytesIO and answer.tell() == 0
    document = m._generate_input()
    assert answer.read() == brondel.input_file(document)
    assert service.texts == [json.dumps(document).encode()]
    body = posted(platform)[0]
    assert list(body) == ["input_url", "upload_url", "upload_data"]
    assert service.documents == [json.loads(json.dumps(document))]


def test_document_text(platform, service):
    m = bearing()
    m.generate_input_file(br.Metadata(title_1="Título"))
    text = service.texts[0]
    assert text.startswith(b'{"model_type": 0, "construction_sequence": 1, ')
    assert b"\\u00e9" in text and text.isascii()
    assert json.loads(text)["metadata"]["title_1"] == "Título"


def test_file(platform, service):
    m = bearing()
    answer = m.generate_input_file(as_file=True)
    assert type(answer) is File
    assert answer.getvalue_binary() == brondel.input_file(m._generate_input())
    with pytest.raises(TypeError):
        m.generate_input_file(None, True)


def test_request_order(platform, service):
    bearing().generate_input_file()
    steps = [(r.method, r.path) for r in platform.requests]
    fill = steps.index(("POST", "/api/" + brondel.FILL_PATH))
    assert fill > 0 and steps[-1][0] == "GET"


def test_incomplete_model_sends_nothing(platform, service):
    m = bearing(create_default_materials=True)
    m._piles.clear()
    with pytest.raises(ModelError, match=r"^Invalid model: create at least 1 pile\.$"):
        m.generate_input_file()
    assert platform.requests == []


def test_no_job_token(platform, service, monkeypatch):
    monkeypatch.setattr(tarnel.core._Context, "job_token", None)
    with pytest.raises(EnvironmentError):
        bearing().generate_input_file()
    assert platform.requests == []


def test_unwritable_document_sends_nothing(platform, service):
    m = bearing()
    m._excavation_level = object()
    with pytest.raises(TypeError):
        m.generate_input_file()
    assert posted(platform) == []


def test_non_finite_float_is_written_bare(platform, service):
    m = bearing()
    m._excavation_level = math.inf
    m.generate_input_file()
    assert b'"excavation_level": Infinity' in service.texts[0]


def test_service_failure_becomes_exception(platform, service):
    service.fail("error")
    with pytest.raises(Exception) as raised:
        bearing().generate_input_file()
    assert type(raised.value) is Exception
    assert str(raised.value) == "Input file could not be generated, please check your model"
    assert type(raised.value.__cause__) is InternalError


def test_no_job_token_after_validation_and_serialisation(platform, service, monkeypatch):
    monkeypatch.setattr(tarnel.core._Context, "job_token", None)
    with pytest.raises(EnvironmentError, match="^Job token is not set$"):
        bearing().generate_input_file()
    incomplete = bearing()
    incomplete._piles.clear()
    with pytest.raises(ModelError, match=r"^Invalid model: create at least 1 pile\.$"):
        incomplete.generate_input_file()
    unbuilt = bearing()
    unbuilt._construction_sequence = 1  # step 2, the document, comes before the client
    with pytest.raises(AttributeError):
        unbuilt.generate_input_file()
    unwritable = bearing()
    unwritable._excavation_level = object()  # step 4, the text, comes after it
    with pytest.raises(EnvironmentError, match="^Job token is not set$"):
        unwritable.generate_input_file()
    assert platform.requests == []


class StubAPI:
    """A platform client that records what it is given and returns its own objects."""

    calls = []
    upload_data = {}

    def _upload_temporary_file(self, stream):
        self.calls.append(("upload", stream.getvalue()))
        return "input-url"

    def _generate_temporary_file_urls(self):
        self.calls.append(("urls",))
        return "upload-url", StubAPI.upload_data, "download-url"


@pytest.fixture
def stubbed(monkeypatch):
    StubAPI.calls = []
    posts = []

    def post(path, body, timeout=None):
        posts.append((path, body, timeout))

    class Downloaded:
        @staticmethod
        def from_url(url):
            return Downloaded(url)

        def __init__(self, url):
            self.url = url

        def getvalue_binary(self):
            return b"filled " + self.url.encode()

    monkeypatch.setattr(br, "API", StubAPI)
    monkeypatch.setattr(br, "_post_on_addon_endpoint", post)
    monkeypatch.setattr(br, "File", Downloaded)
    return posts


def test_request_body_holds_what_the_client_returned(stubbed):
    m = bearing()
    answer = m.generate_input_file()
    assert answer.read() == b"filled download-url"
    assert StubAPI.calls == [("upload", json.dumps(m._generate_input()).encode()), ("urls",)]
    [(path, body, timeout)] = stubbed
    assert (path, timeout) == ("fillbrondeltemplate/v2/jobs/", 60)
    assert body == {"input_url": "input-url", "upload_url": "upload-url", "upload_data": {}}
    assert body["upload_data"] is StubAPI.upload_data  # an empty mapping, passed on as it is
    assert list(json.loads(StubAPI.calls[0][1]))[-1] == "metadata"
    assert m.generate_input_file(as_file=True).url == "download-url"


@pytest.mark.parametrize("raised", [TypeError("bad body"), ValueError("bad value")])
def test_other_service_errors_reach_the_caller_unchanged(stubbed, monkeypatch, raised):
    def post(path, body, timeout=None):
        raise raised

    monkeypatch.setattr(br, "_post_on_addon_endpoint", post)
    with pytest.raises(type(raised)) as info:
        bearing().generate_input_file()
    assert info.value is raised and info.value.__cause__ is None
