"""The model JSON against the standard writer and reader, and generate_xml_input with the
service stubbed and on devplatform."""

import base64
import binascii
import enum
import gzip
import io
import json
import math

import pytest
from hypothesis import given, strategies as st

import tarnel.external.fennick.fennick as ff
import tarnel.external.fennick.objects as fo
from tarnel.core import File
from tarnel.errors import InternalError

LISTS = ["mat_concrete_list", "mat_reinforcement_list", "cross_section_list",
         "reinforced_cross_section_list", "check_member_list", "check_section_list",
         "attribute_list"]


def reference(model):
    doc = {name: [(type(o).__name__, o) for o in getattr(model, "_" + name)] for name in LISTS}
    doc["project_data"] = model._project_data
    doc["code_settings"] = model._code_settings
    return json.loads(json.dumps(doc, cls=ff._EnumEncoder))


def same(a, b):
    return json.dumps(a) == json.dumps(b) and _types(a) == _types(b)


def _types(value):
    if isinstance(value, dict):
        return [(type(k), _types(v)) for k, v in value.items()]
    if isinstance(value, list):
        return [_types(v) for v in value]
    return type(value)


def model_with(value):
    """An open model whose parameter section carries `value` as a parameter."""
    om = ff.OpenModel()
    concrete = om.create_matconcrete_ec2(ff.ConcreteMaterial.C30_37)
    om.create_cross_section_parameter(ff.CrossSectionType.RECT, concrete, P=value)
    return om


def test_empty_model():
    doc = ff.Model()._serialize()
    assert list(doc) == LISTS + ["project_data", "code_settings"]
    assert all(doc[name] == [] for name in LISTS)
    assert same(doc, reference(ff.Model()))


def test_full_model(beam_model):
    first, second = beam_model._serialize(), beam_model._serialize()
    assert first == second and first is not second
    assert same(first, reference(beam_model))
    first["mat_concrete_list"].clear()
    assert beam_model._serialize() == second
    assert first is not beam_model._serialize()


def test_project_data_change_shows():
    project = ff.ProjectData()
    model = ff.Model(project_data=project)
    project.name = "changed"
    assert model._serialize()["project_data"]["name"] == "changed"


def test_objects_are_left_as_they_were(beam_model):
    # The document is built in place where it can be; nothing of the model's own may change.
    om = model_with({"k": [Own(), Colour.RED], "t": (1, [2.5, (3,)])})
    section = om._cross_section_list[0]
    before, kept = repr(section._parameters), section._parameters["P"]["t"][1]
    for model in (om, beam_model, om):
        first = model._serialize()
        assert same(first, reference(model)) and same(model._serialize(), first)
    assert repr(section._parameters) == before
    assert section._parameters["P"]["t"][1] is kept
    checks = beam_model._check_section_list
    extremes = [(c, list(c._extremes)) for c in checks]
    beam_model._serialize()
    assert all(list(c._extremes) == saved for c, saved in extremes)


def test_object_twice_in_a_list():
    om = ff.OpenModel()
    member = om.create_check_member1d()
    om._check_member_list.append(member)
    assert [pair[1]["id"] for pair in om._serialize()["check_member_list"]] == [1, 1]


class Colour(enum.Enum):
    RED = (1, "red")


class Number(enum.IntEnum):
    ONE = 1


class Text(str):
    pass


class Big(int):
    pass


class Own:
    def _serialize(self):
        return {"own": (1, 2)}


@pytest.mark.parametrize("value", [
    (1, (2.5, "x")), float("nan"), float("inf"), -float("inf"), 10 ** 40, -(10 ** 30),
    Big(7), Text("t"), 1.5, Colour.RED, Number.ONE, ff.ConcreteMaterial.C30_37, Own(),
    {"k": [Own(), Colour.RED]}, {1: "int key", 2.5: "float", None: 0, True: 1}, "\ud83d\ude00",
    "caf\u00e9", [ff.ThermalState()], {"a": 1, "b": [None, False]},
])
def test_values_as_the_standard_writer_gives_them(value):
    model = model_with(value)
    assert same(model._serialize(), reference(model))


def test_circular_reference():
    loop = []
    loop.append(loop)
    with pytest.raises(ValueError, match="Circular reference detected"):
        model_with(loop)._serialize()


def test_value_without_serialize():
    with pytest.raises(AttributeError, match="_serialize") as raised:
        model_with(object())._serialize()
    assert isinstance(raised.value.__context__, TypeError)
    assert "is not JSON serializable" in str(raised.value.__context__)


def test_subclass_serializer_is_used():
    class Member(ff.CheckMember1D):
        def _serialize(self):
            return {"mine": Colour.RED}

    om = ff.OpenModel()
    om._check_member_list.append(Member(1, "x"))
    assert om._serialize()["check_member_list"] == [["Member", {"mine": [1, "red"]}]]


def test_patched_encoder_is_looked_up(monkeypatch):
    class Encoder(json.JSONEncoder):
        def default(self, o):
            return "patched"

    monkeypatch.setattr(ff, "_EnumEncoder", Encoder)
    assert model_with(object())._serialize()["cross_section_list"] == [
        ["CrossSectionParameter", "patched"]]


json_leaves = st.one_of(st.none(), st.booleans(), st.integers(), st.floats(),
                        st.text(max_size=8), st.sampled_from([Colour.RED, Number.ONE, Own()]))
json_values = st.recursive(
    json_leaves, lambda inner: st.one_of(
        st.lists(inner, max_size=4), st.tuples(inner, inner),
        st.dictionaries(st.one_of(st.text(max_size=4), st.integers(), st.floats()), inner,
                        max_size=4)), max_leaves=20)


@given(json_values)
def test_differential(value):
    model = model_with(value)
    assert same(model._serialize(), reference(model))


# --- generate_xml_input ---


@pytest.fixture
def service(monkeypatch):
    calls = []

    def answer(path, body, timeout=None):
        calls.append((path, body, timeout))
        return service.answer

    service.answer = {"input_file": base64.b64encode(gzip.compress(b"<xml/>")).decode()}
    monkeypatch.setattr(ff, "_post_on_addon_endpoint", answer)
    service.calls = calls
    return service


@pytest.mark.parametrize("as_file", [False, True])
def test_generate_xml_input(service, beam_model, as_file):
    result = beam_model.generate_xml_input(as_file=as_file)
    if as_file:
        assert isinstance(result, File) and result.getvalue_binary() == b"<xml/>"
    else:
        assert isinstance(result, io.BytesIO) and result.tell() == 0
        assert result.getvalue() == b"<xml/>"
    [(path, body, timeout)] = service.calls
    assert (path, list(body), timeout) == ("fillfennicktemplate/v3/jobs/", ["input"], 60)
    text = gzip.decompress(base64.b64decode(body["input"], validate=True))
    assert text == json.dumps(beam_model._serialize()).encode()
    with pytest.raises(TypeError):
        beam_model.generate_xml_input(True)


@pytest.mark.parametrize("answer, error", [
    ({}, KeyError),
    ({"input_file": "not base64!"}, binascii.Error),
    ({"input_file": base64.b64encode(b"plain bytes").decode()}, gzip.BadGzipFile),
    ({"input_file": base64.b64encode(gzip.compress(b"<xml/>")[:-6]).decode()}, EOFError),
])
def test_bad_answers(service, answer, error):
    service.answer = answer
    with pytest.raises(error):
        ff.Model().generate_xml_input()


def test_service_failures(monkeypatch):
    def internal(*args, **kwargs):
        raise InternalError("down")

    monkeypatch.setattr(ff, "_post_on_addon_endpoint", internal)
    with pytest.raises(Exception, match="Input file could not be generated, please check your "
                                        "model") as raised:
        ff.Model().generate_xml_input()
    assert type(raised.value) is Exception
    assert isinstance(raised.value.__cause__, InternalError)

    def other(*args, **kwargs):
        raise KeyError("other")

    monkeypatch.setattr(ff, "_post_on_addon_endpoint", other)
    with pytest.raises(KeyError, match="other"):
        ff.Model().generate_xml_input()


def test_model_error_on_devplatform(run):
    run.service.fail("error")
    with pytest.raises(Exception, match="Input file could not be generated"):
        ff.Model().generate_xml_input()


def test_request_decodes_to_serialize(run, beam_model):
    xml = beam_model.generate_xml_input().getvalue()
    assert run.service.documents == [beam_model._serialize()]
    assert xml.startswith(b'<?xml version="1.0" encoding="utf-8"?>\n<FennickInput>')


class _Falsy:
    def __bool__(self):
        return False


class _Refusing:
    def __bool__(self):
        raise ValueError("no truth here")


class _Deleting:
    """True, but takes a later attribute away from the object being written."""

    def __init__(self):
        self.owner = None

    def __bool__(self):
        del self.owner._chlorides
        return True


@pytest.mark.parametrize("value, written", [
    (fo.ExposureClassEc2Carbonation.XC3, True), (None, False), (0, False), (2, True),
    ("", False), ("x", True), ([], False), ([0], True), (0.0, False), (False, False),
    (True, True), (_Falsy(), False)])
def test_keys_written_when_true_follow_the_values_truth(value, written):
    freeze = fo.ExposureClassEc2FreezeAttack.XF1
    data = ff.ExposureClassesDataEc2(carbonation=value, freeze_attack=freeze)
    expected = {"carbonation": value} if written else {}
    assert data._serialize() == {**expected, "freeze_attack": freeze}


def test_truth_that_runs_code_is_followed_through_its_effects():
    with pytest.raises(ValueError, match="no truth here"):
        ff.ExposureClassesDataEc2(carbonation=_Refusing())._serialize()
    deleting = _Deleting()
    data = ff.ExposureClassesDataEc2(carbonation=deleting,
                                     chlorides=fo.ExposureClassEc2Chlorides.XD1)
    deleting.owner = data
    with pytest.raises(AttributeError, match="_chlorides"):
        data._serialize()
    bare = ff.ExposureClassesDataEc2.__new__(ff.ExposureClassesDataEc2)
    with pytest.raises(AttributeError, match="_carbonation"):
        bare._serialize()
