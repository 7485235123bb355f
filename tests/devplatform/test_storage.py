"""Temporary file storage over real HTTP, and the helpers that add-on handlers use."""

import pytest
import requests

TIMEOUT = 10


@pytest.fixture
def reserve(platform):
    def reserve(file_name="", view_type=None):
        url = platform.url + "storage/temporary_file/"
        if view_type is not None:
            url += "?view_type=" + view_type
        answer = requests.post(
            url, json={"file_name": file_name}, headers={"Authorization": f"Bearer {platform.token}"}, timeout=TIMEOUT
        )
        assert answer.status_code == 200
        return answer.json()

    return reserve


def test_reserve_upload_download(platform, reserve):
    answer = reserve()
    assert set(answer) == {"temporary_upload_url", "temporary_upload_kwargs", "temporary_download_url"}
    fields = answer["temporary_upload_kwargs"]["data"]
    assert requests.get(answer["temporary_download_url"], timeout=TIMEOUT).status_code == 404
    uploaded = requests.post(answer["temporary_upload_url"], data=fields, files={"file": b"workbook"}, timeout=TIMEOUT)
    assert uploaded.status_code == 204
    download = requests.get(answer["temporary_download_url"], timeout=TIMEOUT)
    assert (download.status_code, download.content) == (200, b"workbook")
    assert "Authorization" not in platform.requests[-1].headers


def test_put_of_raw_bytes(reserve):
    answer = reserve()
    assert requests.put(answer["temporary_upload_url"], data=b"raw", timeout=TIMEOUT).status_code == 200
    assert requests.get(answer["temporary_download_url"], timeout=TIMEOUT).content == b"raw"


def test_upload_needs_the_upload_data(reserve):
    answer = reserve()
    refused = requests.post(answer["temporary_upload_url"], data={}, files={"file": b"x"}, timeout=TIMEOUT)
    assert refused.status_code == 400
    assert requests.get(answer["temporary_download_url"], timeout=TIMEOUT).status_code == 404


def test_file_name_and_view_type(platform, reserve):
    answer = reserve(file_name="report.html", view_type="web")
    assert platform.requests[-1].query == {"view_type": "web"}
    assert platform.requests[-1].json == {"file_name": "report.html"}
    fields = answer["temporary_upload_kwargs"]["data"]
    requests.post(answer["temporary_upload_url"], data=fields, files={"file": b"<p>"}, timeout=TIMEOUT)
    download = requests.get(answer["temporary_download_url"], timeout=TIMEOUT)
    assert download.headers["Content-Type"].startswith("text/html")
    assert download.headers["Content-Disposition"] == "attachment; filename=report.html"


@pytest.mark.parametrize("step, status", [("temporary_file", 500), ("temporary_upload", 403), ("download", 500)])
def test_scripted_storage_failures(platform, reserve, step, status):
    if step == "temporary_file":
        platform.fail(step, status)
        answer = requests.post(
            platform.url + "storage/temporary_file/",
            json={},
            headers={"Authorization": f"Bearer {platform.token}"},
            timeout=TIMEOUT,
        )
        assert answer.status_code == status
        return
    answer = reserve()
    fields = answer["temporary_upload_kwargs"]["data"]
    platform.fail(step, status)
    upload = requests.post(answer["temporary_upload_url"], data=fields, files={"file": b"x"}, timeout=TIMEOUT)
    download = requests.get(answer["temporary_download_url"], timeout=TIMEOUT)
    assert (upload.status_code, download.status_code) == ((status, 404) if step == "temporary_upload" else (204, status))


def test_helpers_for_add_on_handlers(platform, reserve):
    url = platform.store_file(b"template", file_name="t.xlsx")
    assert requests.get(url, timeout=TIMEOUT).content == b"template"
    assert platform.read_file(url) == b"template"

    answer = reserve()
    fields = answer["temporary_upload_kwargs"]["data"]
    with pytest.raises(ValueError, match="do not match"):
        platform.upload_file(answer["temporary_upload_url"], b"filled", {})
    platform.upload_file(answer["temporary_upload_url"], b"filled", fields)
    assert platform.read_file(answer["temporary_download_url"]) == b"filled"

    with pytest.raises(LookupError):
        platform.read_file(reserve()["temporary_download_url"])
    with pytest.raises(LookupError):
        platform.upload_file(platform.root_url + "presigned/upload/nope/", b"x")
