"""Stored files, entity files, upload descriptions and the temporary storage."""

import io

import pytest
import requests

import tarnel.core
from tarnel.errors import InternalError
from tarnel.quenlo import API, FileResource, _FileResource

F, T = "false", "true"


@pytest.fixture
def stored(platform):
    return platform.add_stored_file(b"stored content", "a.txt", entity_id=3)


def test_file_of_a_resource_sends_nothing_until_read(platform, stored, sent):
    file = FileResource(stored).file
    assert isinstance(file, tarnel.core.File) and sent() == []
    assert file.url == f"{platform.url}files/{stored}/download/"
    assert list(file.headers) == ["User-Agent", "Authorization"]
    assert file.getvalue_binary() == b"stored content"


def test_download_redirect_leaves_the_authorization_behind(platform, stored):
    FileResource(stored, API()).file.getvalue_binary()
    first, second = platform.requests
    assert first.path == f"/api/files/{stored}/download/" and first.headers["Authorization"] == f"Bearer {platform.token}"
    assert second.url.startswith(platform.file_host_url)
    assert "Authorization" not in second.headers and second.headers["User-Agent"].startswith("tarnel/")


def test_filename_once_per_job(platform, stored, sent, api):
    resource = FileResource(stored, api)
    assert list(vars(resource)) == ["_api", "_source_id"]
    assert resource.filename == "a.txt" and FileResource(stored).filename == "a.txt"
    assert sent() == [("GET", f"files/{stored}/", [])]
    record = api._get_file_resource(source_id=stored)
    assert type(record) is _FileResource and vars(record) == {"source_id": stored, "scope": "entity", "entity_id": 3, "filename": "a.txt"}


@pytest.mark.parametrize("status", [403, 404, 500])
def test_file_record_failures(platform, stored, status, cache):
    platform.fail("file", status)
    with pytest.raises(FileNotFoundError, match="^Could not retrieve file.$"):
        FileResource(stored).filename
    assert len(cache) == 0


def test_resource_without_client_or_token(monkeypatch):
    monkeypatch.setattr(tarnel.core._Context, "job_token", None)
    for read in (lambda r: r.file, lambda r: r.filename):
        with pytest.raises(EnvironmentError, match="^Job token is not set$"):
            read(FileResource(7))


def test_entity_file(platform, api, sent):
    entity = platform.add_entity("doc", "File", file=b"bytes")
    file = api.get_entity_file(entity, privileged=True)
    assert sent() == [("GET", f"entities/{entity}/download/", [("privileged", T)])]
    assert file.headers is None and file.getvalue_binary() == b"bytes"


def test_entity_without_a_file(platform, api):
    entity = platform.add_entity("doc", "Part")
    with pytest.raises(ValueError, match=f"^Entity with id {entity} does not have a file.$"):
        api.get_entity_file(entity)


def test_generate_upload_url(platform, api, sent):
    type_id = platform.add_entity_type("File")
    answer = api.generate_upload_url("File")
    assert set(answer) == {"url", "fields"}
    assert sent()[1] == ("POST", f"entity_types/{type_id}/upload/", [("privileged", F)])
    platform.fail("type_upload", 201)
    with pytest.raises(InternalError):
        api.generate_upload_url("File")
    platform.fail("type_upload", 200, json=[1])
    with pytest.raises(TypeError, match="^Expected dict, got list$"):
        api.generate_upload_url("File")


def test_temporary_urls(platform, api):
    upload, data, download = api._generate_temporary_file_urls()
    request = platform.requests[-1]
    assert (request.method, request.path, request.raw_query, request.json) == ("POST", "/api/storage/temporary_file/", "", {"file_name": ""})
    assert upload.startswith(platform.root_url) and set(data) == {"key", "policy"} and download.startswith(platform.root_url)
    api._generate_temporary_file_urls(file_name=None, view_type="web")
    assert (platform.requests[-1].raw_query, platform.requests[-1].json) == ("view_type=web", {"file_name": None})


@pytest.mark.parametrize(
    "answer, data",
    [
        ({"temporary_upload_url": "u", "temporary_download_url": "d"}, {}),
        ({"temporary_upload_url": "u", "temporary_upload_kwargs": {}, "temporary_download_url": "d"}, {}),
    ],
)
def test_temporary_urls_without_upload_data(platform, api, answer, data):
    platform.fail("temporary_file", 200, json=answer)
    assert api._generate_temporary_file_urls() == ("u", data, "d")


def test_temporary_storage_failures(platform, api):
    platform.fail("temporary_file", 500)
    with pytest.raises(requests.HTTPError):
        api._generate_temporary_file_urls()
    platform.fail("temporary_file", 200, json={"temporary_download_url": "d"})
    with pytest.raises(KeyError):
        api._generate_temporary_file_urls()
    platform.fail("temporary_upload", 500)
    with pytest.raises(requests.HTTPError):
        api._upload_temporary_file(io.BytesIO(b"x"))


def test_upload_temporary_file(platform, api):
    url = api._upload_temporary_file(io.BytesIO(b"payload"), file_name="r.html", view_type="web")
    assert platform.read_file(url) == b"payload"
    upload = platform.requests[-1]
    assert "Authorization" not in upload.headers and upload.raw_query == ""
    assert upload.headers["Content-Type"].startswith("multipart/form-data; boundary=")
    answer = requests.get(url, timeout=10)
    assert answer.headers["Content-Type"].startswith("text/html")
    assert 'filename="r.html"' in answer.headers["Content-Disposition"] or "r.html" in answer.headers["Content-Disposition"]


@pytest.mark.parametrize("name, value", [("file_name", 1), ("view_type", 2)])
def test_temporary_storage_arguments_are_text(api, sent, name, value):
    with pytest.raises(TypeError, match=f"^Argument '{name}' has incorrect type"):
        api._generate_temporary_file_urls(**{name: value})
    assert sent() == []
