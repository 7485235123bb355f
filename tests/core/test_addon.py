import pytest

import tarnel.core
from devplatform import AddonError
from tarnel.core import _Context, _post_on_addon_endpoint
from tarnel.errors import InternalError, SpreadsheetError, WordFileError

PATH = "fillspreadsheet/v2/jobs/"
MAPPING = {"TypeError": SpreadsheetError, "TemplateSyntaxError": WordFileError}


@pytest.fixture
def clock(clock):
    return clock.install(tarnel.core)


def _fail(name, message):
    def handler(body, platform):
        raise AddonError(name, message)

    return handler


@pytest.mark.parametrize("result", [{"output": {"A1": 3}}, "SGVsbG8=", None], ids=["dict", "str", "null"])
def test_success_after_running_polls(platform, clock, result):
    platform.addon(PATH, lambda body, p: result, polls=3)
    assert _post_on_addon_endpoint(PATH, {"cells": [1]}, timeout=60, error_mapping=MAPPING) == result
    assert clock.sleeps == [1, 1, 1]
    post, *polls = platform.requests
    assert (post.method, post.url, post.json) == ("POST", platform.url + PATH, {"cells": [1]})
    assert [r.method for r in polls] == ["GET"] * 4
    for request in platform.requests:
        assert request.headers["Authorization"] == f"Bearer {platform.token}"
        assert request.headers["User-Agent"].startswith("tarnel/")


def test_handler_sees_body_and_stored_files(platform, clock):
    url = platform.store_file(b"template")
    platform.addon(PATH, lambda body, p: {"size": len(p.read_file(body["download_url"]))})
    assert _post_on_addon_endpoint(PATH, {"download_url": url}) == {"size": 8}


@pytest.mark.parametrize(
    "name, error_mapping, raised",
    [
        ("TypeError", MAPPING, SpreadsheetError),
        ("TemplateSyntaxError", MAPPING, WordFileError),
        ("InvalidInputError", MAPPING, InternalError),
        ("TypeError", None, InternalError),
    ],
)
def test_failed_job_raises_mapped_or_internal_error(platform, clock, name, error_mapping, raised):
    platform.addon(PATH, _fail(name, "Cell B2 is not a number"), polls=1)
    with pytest.raises(raised) as info:
        _post_on_addon_endpoint(PATH, {}, error_mapping=error_mapping)
    assert type(info.value) is raised
    assert str(info.value) == "Cell B2 is not a number"


def test_timeout(platform, clock):
    platform.addon(PATH, lambda body, p: "never", polls=1000)
    with pytest.raises(InternalError, match="^Add-on job timed out$"):
        _post_on_addon_endpoint(PATH, {}, timeout=5)
    assert clock.sleeps == [1] * 5
    assert len(platform.requests) == 1 + 5


@pytest.mark.parametrize(
    "script, status",
    [(("addon", 500), 500), (("addon_poll", 503), 503), (None, 404)],
    ids=["post", "poll", "unknown-service"],
)
def test_http_error_answers(platform, clock, script, status):
    platform.addon(PATH, lambda body, p: "ok")
    if script:
        platform.fail(*script)
    path = PATH if script else "nosuchservice/v1/jobs/"
    with pytest.raises(InternalError, match=f"answered with HTTP status {status}$"):
        _post_on_addon_endpoint(path, {})


def test_missing_job_token(platform, monkeypatch):
    monkeypatch.setattr(_Context, "job_token", None)
    with pytest.raises(EnvironmentError, match="Job token is not initialized"):
        _post_on_addon_endpoint(PATH, {})
    assert platform.requests == []


def test_job_url_outside_the_api_is_refused(platform, clock):
    platform.fail("addon", 201, json={"url": "http://127.0.0.2:1/elsewhere/"})
    with pytest.raises(InternalError, match="job URL outside the platform's API"):
        _post_on_addon_endpoint(PATH, {})
    assert len(platform.requests) == 1
