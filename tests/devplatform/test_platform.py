"""Authorization, the request log and the server's lifecycle."""

import pytest
import requests

import devplatform

TIMEOUT = 10
NOT_AUTHENTICATED = {"detail": "Authentication credentials were not provided."}


@pytest.mark.parametrize(
    "method, path",
    [
        ("POST", "jobs/sedrona/"),
        ("POST", "jobs/sedrona/1/start/"),
        ("GET", "jobs/sedrona/1"),
        ("POST", "storage/temporary_file/"),
        ("POST", "fillspreadsheet/v2/jobs/"),
        ("GET", "addon_jobs/1/"),
    ],
)
@pytest.mark.parametrize("authorization", [None, "Bearer wrong", "Token {token}", "{token}"])
def test_authorised_endpoints_refuse_missing_or_wrong_token(platform, method, path, authorization):
    platform.worker("sedrona", lambda content: ("SUCCESS", "", {}))
    platform.addon("fillspreadsheet/v2/jobs/", lambda body, p: {})
    headers = {} if authorization is None else {"Authorization": authorization.format(token=platform.token)}
    answer = requests.request(method, platform.url + path, json={}, headers=headers, timeout=TIMEOUT)
    assert (answer.status_code, answer.json()) == (401, NOT_AUTHENTICATED)
    assert platform.jobs == {} and platform.addon_jobs == {}


def test_request_log(platform):
    headers = {"Authorization": f"Bearer {platform.token}", "X-Test": "1"}
    requests.post(platform.url + "storage/temporary_file/?view_type=web", json={"file_name": "a"}, headers=headers)
    requests.get(platform.root_url + "presigned/objects/none?x=1&y=2")
    post, get = platform.requests
    assert (post.method, post.path, post.url) == ("POST", "/api/storage/temporary_file/", platform.url + "storage/temporary_file/")
    assert post.query == {"view_type": "web"}
    assert post.headers["X-Test"] == "1"
    assert (post.body, post.json) == (b'{"file_name": "a"}', {"file_name": "a"})
    assert (get.method, get.query, get.body, get.json) == ("GET", {"x": "1", "y": "2"}, b"", None)
    assert platform.token not in repr(post) + repr(platform.requests) + repr(platform)


def test_reset_forgets_everything(platform):
    platform.worker("q", lambda content: ("SUCCESS", "", {}))
    platform.fail("create", 500, times=None)
    url = platform.store_file(b"x")
    requests.post(platform.url + "jobs/q/", json={}, headers={"Authorization": f"Bearer {platform.token}"})
    platform.reset()
    assert (platform.requests, platform.jobs, platform.objects) == ([], {}, {})
    with pytest.raises(LookupError):
        platform.read_file(url)
    answer = requests.post(platform.url + "jobs/q/", json={}, headers={"Authorization": f"Bearer {platform.token}"})
    assert answer.status_code == 404  # no worker any more, and no scripted failure


def test_start_and_stop():
    server = devplatform.Platform(token="t")
    assert server.url is None
    with server:
        assert server.url.startswith("http://127.0.0.1:") and server.url.endswith("/api/")
        assert server.root_url + "api/" == server.url
        assert requests.get(server.url + "jobs/q/1", headers={"Authorization": "Bearer t"}).status_code == 404
    with pytest.raises(requests.ConnectionError):
        requests.get(server.url + "jobs/q/1", timeout=TIMEOUT)
