"""Word components and template filling over devplatform's fill service and storage."""

import base64
import io
import json

import pytest

import tarnel.core
from devplatform import AddonError
from devplatform.office import WORD_PATH, read_word_document, word_document
from tarnel.core import File
from tarnel.errors import InternalError, WordFileError
from tarnel.external import word as wd
from tarnel.external.word import (
    WordFileComponent,
    WordFileImage,
    WordFileResult,
    WordFileTag,
    WordFileTemplate,
)

IMAGE = b"\x89PNG image bytes"


@pytest.fixture
def template():
    return word_document("Dear {{ name }}, see {{fig}}. {{ missing }}end")


def addon_bodies(platform):
    return [r.json for r in platform.requests if r.path == "/api/" + WORD_PATH]


def payloads(platform):
    return [json.loads(platform.read_file(b["download_url"])) for b in addon_bodies(platform)]


# --- components ---


def test_component_base_is_abstract():
    with pytest.raises(TypeError, match="abstract"):
        WordFileComponent("x")

    class Partial(WordFileComponent):
        def __init__(self, identifier):
            super().__init__(identifier)

    with pytest.raises(TypeError, match="abstract"):
        Partial("x")

    class Whole(Partial):
        def _serialize(self):
            return super()._serialize()

    with pytest.raises(NotImplementedError):
        Whole("x")._serialize()
    assert Whole("x").identifier == "x"


@pytest.mark.parametrize(
    "value",
    [1, "text", None, True, [1, "a"], {"k": [1]}],
)
def test_tag_serialisation(value):
    tag = WordFileTag("t", value)
    assert tag._serialize() == {"t": {"value": value}}
    assert tag._serialize()["t"]["value"] is value


def test_image_reads_its_stream_whole_and_keeps_the_position():
    stream = io.BytesIO(IMAGE)
    stream.seek(4)
    image = WordFileImage(stream, "fig_tag", width=300)
    assert stream.tell() == 4
    assert image.file_content == base64.b64encode(IMAGE).decode()
    out = image._serialize()
    assert out == {"fig_tag": {"value": image.file_content, "type": "image", "width": 300, "height": None}}
    assert list(out["fig_tag"]) == ["value", "type", "width", "height"]
    assert list(vars(image)) == ["identifier", "file_content", "width", "height"]
    assert WordFileImage(io.BytesIO(b""), "e").file_content == ""


def test_image_from_path_on_a_subclass(tmp_path):
    path = tmp_path / "img.png"
    path.write_bytes(IMAGE)

    class Mine(WordFileImage):
        pass

    image = Mine.from_path(str(path), "fig", 10, height=20)
    assert type(image) is Mine and (image.width, image.height) == (10, 20)
    assert base64.b64decode(image.file_content) == IMAGE
    with pytest.raises(FileNotFoundError):
        WordFileImage.from_path(tmp_path / "none.png", "fig")


@pytest.mark.parametrize(
    "make",
    [lambda: WordFileTag(5, 1), lambda: WordFileImage(io.BytesIO(), 5),
     lambda: WordFileImage.from_path("unused", 5)],
)
def test_identifier_must_be_text(make):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value) == "Argument 'identifier' has incorrect type (expected str, got int)"


def test_image_without_stream_methods():
    with pytest.raises(AttributeError):
        WordFileImage(b"bytes", "fig")


# --- filling ---


def test_render_word_file_fills_tags_and_images(office_platform, template):
    stream = io.BytesIO(template)
    stream.seek(5)
    components = [WordFileTag("name", "Ann"), WordFileImage(io.BytesIO(IMAGE), "fig", 30)]
    result = wd.render_word_file(stream, components)
    assert stream.tell() == 5
    assert isinstance(result, File)
    (body,) = addon_bodies(office_platform)
    assert list(body) == ["download_url", "result_upload_url", "result_upload_kwargs", "result_download_url"]
    assert result.url == body["result_download_url"]
    text, images = read_word_document(result.getvalue_binary())
    assert text == "Dear Ann, see [image fig]. end"
    assert images == {"fig": (IMAGE, 30, None)}
    (payload,) = payloads(office_platform)
    assert list(payload) == ["file_content", "tags"]
    assert base64.b64decode(payload["file_content"]) == template


def test_payload_is_the_standard_json_text(office_platform, template):
    components = [WordFileTag("name", "é ✓"), WordFileTag("n", [1.5, None])]
    body = wd._create_fill_word_file_request_body(io.BytesIO(template), components)
    raw = office_platform.read_file(body["download_url"])
    expected = json.dumps({"file_content": base64.b64encode(template).decode(),
                           "tags": {"name": {"value": "é ✓"}, "n": {"value": [1.5, None]}}})
    assert raw == expected.encode("ascii")


def test_empty_components_and_two_renders(office_platform, template, tmp_path):
    path = tmp_path / "t.docx"
    path.write_bytes(template)

    class Mine(WordFileTemplate):
        pass

    tpl = Mine.from_path(path, [])
    assert type(tpl) is Mine and tpl._file.tell() == len(template)
    with pytest.raises(WordFileError) as info:
        tpl.result
    assert str(info.value) == "Render template first before trying to get results"
    first = tpl.render()
    tpl._components.append(WordFileTag("name", "Bo"))
    second = tpl.render()
    assert tpl.result is second and first is not second
    assert read_word_document(second.file_content)[0].startswith("Dear Bo,")
    assert [p["tags"] for p in payloads(office_platform)] == [{}, {"name": {"value": "Bo"}}]


def test_duplicate_identifiers_send_nothing(office_platform, template):
    components = [WordFileTag("fig", 1), WordFileTag("other", 2), WordFileImage(io.BytesIO(IMAGE), "fig")]
    with pytest.raises(WordFileError) as info:
        wd.render_word_file(io.BytesIO(template), components)
    assert str(info.value) == "There are two equal tags: fig"
    assert office_platform.requests == []


def test_unwritable_values_fail_before_upload(office_platform, template):
    with pytest.raises(TypeError):
        wd.render_word_file(io.BytesIO(template), [WordFileTag("name", object())])
    assert office_platform.requests == []


def test_template_syntax_error_and_other_failures(office_platform):
    tpl = WordFileTemplate(io.BytesIO(word_document("broken {{ name")), [])
    with pytest.raises(WordFileError) as info:
        tpl.render()
    assert str(info.value) == "unexpected end of template, expected '}}'."
    with pytest.raises(WordFileError) as info:
        tpl.result
    assert str(info.value) == "Render template first before trying to get results"
    office_platform.addon(WORD_PATH, lambda body, p: (_ for _ in ()).throw(AddonError("Other", "m")))
    with pytest.raises(InternalError):
        tpl.render()


def test_no_job_token_after_reading_the_template(platform, monkeypatch, template):
    monkeypatch.setattr(tarnel.core._Context, "job_token", None)
    with pytest.raises(EnvironmentError, match="Job token is not set"):
        wd.render_word_file(io.BytesIO(template), [])
    assert platform.requests == []


def test_result_class():
    with pytest.raises(ValueError) as info:
        WordFileResult().file_content
    assert str(info.value) == "This result does not have file_content"
    assert WordFileResult(file_content=b"x").file_content == b"x"
    with pytest.raises(TypeError) as info:
        WordFileResult(file_content="x")
    assert str(info.value) == "Argument 'file_content' has incorrect type (expected bytes, got str)"
    with pytest.raises(TypeError):
        WordFileResult(b"x")


def test_call_addon(office_platform, monkeypatch):
    with pytest.raises(TypeError) as info:
        wd._call_fill_word_file_addon([])
    assert str(info.value) == "Argument 'body' has incorrect type (expected dict, got list)"
    seen = []
    monkeypatch.setattr(wd, "_post_on_addon_endpoint", lambda *a, **k: seen.append((a, k)) or "ignored")
    assert wd._call_fill_word_file_addon({"a": 1}) is None
    assert seen == [((WORD_PATH, {"a": 1}), {"timeout": 60, "error_mapping": {"TemplateSyntaxError": WordFileError}})]


def test_storage_failure_starts_no_job(office_platform, template):
    office_platform.fail("temporary_file", 500)
    with pytest.raises(Exception, match="500"):
        wd.render_word_file(io.BytesIO(template), [])
    assert addon_bodies(office_platform) == []
