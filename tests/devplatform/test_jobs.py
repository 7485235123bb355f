"""The job endpoints over real HTTP: create, upload, start, poll, result."""

import json

import pytest
import requests

from tarnel.core import (
    File,
    _Context,
    _get_api_endpoint,
    _get_requests_headers,
    _get_requests_user_agent_header,
    _MultipartEncoder,
)

TIMEOUT = 10


@pytest.fixture
def auth(platform):
    return {"Authorization": f"Bearer {platform.token}"}


@pytest.fixture
def echo(platform):
    platform.worker("sedrona", lambda content: ("SUCCESS", "done", {"echo": json.loads(content)}), polls=2)


def create(platform, auth, queue="sedrona"):
    return requests.post(f"{platform.url}jobs/{queue}/", json={}, headers=auth, timeout=TIMEOUT)


def upload(job, content=b'{"a": 1}', fields=None):
    fields = job["upload_data"] if fields is None else fields
    return requests.post(job["upload_url"], data=fields, files={"file": content}, timeout=TIMEOUT)


def start(platform, auth, job_id, queue="sedrona"):
    return requests.post(f"{platform.url}jobs/{queue}/{job_id}/start/", headers=auth, timeout=TIMEOUT)


def poll(platform, auth, job_id, queue="sedrona"):
    return requests.get(f"{platform.url}jobs/{queue}/{job_id}", headers=auth, timeout=TIMEOUT)


def test_happy_path(platform, auth, echo):
    answer = create(platform, auth)
    assert answer.status_code == 200
    job = answer.json()
    assert set(job) == {"id", "upload_url", "upload_data"}
    assert isinstance(job["id"], int) and job["upload_url"].startswith("http://127.0.0.1:")
    assert {"key", "policy"} <= set(job["upload_data"])

    assert upload(job).status_code == 204
    assert platform.jobs[job["id"]].content == b'{"a": 1}'
    assert platform.jobs[job["id"]].upload_fields == job["upload_data"]
    assert start(platform, auth, job["id"]).status_code == 200

    assert [poll(platform, auth, job["id"]).status_code for _ in range(2)] == [404, 404]
    finished = poll(platform, auth, job["id"])
    assert finished.status_code == 200
    result = finished.json()
    assert (result["status"], result["message"]) == ("SUCCESS", "done")
    assert poll(platform, auth, job["id"]).json() == result  # stays finished

    fetched = requests.get(result["result_url"], timeout=TIMEOUT)
    assert fetched.status_code == 200
    assert fetched.json() == {"echo": {"a": 1}}


def test_raw_bytes_result_is_served_verbatim(platform, auth):
    platform.worker("generic", lambda content: ("FAILED", "Error creating directory", b"\x00not json"))
    job = create(platform, auth, "generic").json()
    upload(job)
    start(platform, auth, job["id"], "generic")
    result = poll(platform, auth, job["id"], "generic").json()
    assert (result["status"], result["message"]) == ("FAILED", "Error creating directory")
    assert requests.get(result["result_url"], timeout=TIMEOUT).content == b"\x00not json"


def test_job_does_not_finish_before_it_is_started(platform, auth, echo):
    job = create(platform, auth).json()
    upload(job)
    assert [poll(platform, auth, job["id"]).status_code for _ in range(4)] == [404] * 4
    start(platform, auth, job["id"])
    assert [poll(platform, auth, job["id"]).status_code for _ in range(3)] == [404, 404, 200]


@pytest.mark.parametrize(
    "path",
    ["jobs/other/{id}", "jobs/sedrona/{id}/", "jobs/sedrona/999"],
    ids=["wrong-queue", "trailing-slash", "unknown-id"],
)
def test_poll_of_another_url_is_not_the_job(platform, auth, echo, path):
    job = create(platform, auth).json()
    start(platform, auth, job["id"])
    answer = requests.get(platform.url + path.format(id=job["id"]), headers=auth, timeout=TIMEOUT)
    assert answer.status_code in (404, 405)


def test_queue_without_worker(platform, auth):
    answer = create(platform, auth, "nosuchqueue")
    assert answer.status_code == 404
    assert answer.json() == {"detail": "No worker is available for queue 'nosuchqueue'."}


@pytest.mark.parametrize(
    "fields, files, detail",
    [
        ({"key": "wrong"}, {"file": b"x"}, "The form fields do not match the upload data."),
        (None, None, "The form has no file part 'file'."),
    ],
)
def test_upload_is_checked(platform, auth, echo, fields, files, detail):
    job = create(platform, auth).json()
    data = {**job["upload_data"], **(fields or {})}
    answer = requests.post(job["upload_url"], data=data, files=files, timeout=TIMEOUT)
    assert (answer.status_code, answer.json()) == (400, {"detail": detail})
    assert platform.jobs[job["id"]].content is None


@pytest.mark.parametrize(
    "step, status, json_body",
    [
        ("create", 404, {"detail": "Integration not found"}),
        ("create", 500, None),
        ("upload", 400, None),
        ("start", 500, None),
        ("poll", 500, None),
        ("result", 500, None),
    ],
)
def test_scripted_failure_is_consumed_once(platform, auth, step, status, json_body):
    platform.worker("sedrona", lambda content: ("SUCCESS", "", {}))
    platform.fail(step, status, json_body)

    def run():
        answers = {"create": create(platform, auth)}
        if answers["create"].status_code == 200:
            job = answers["create"].json()
            answers["upload"] = upload(job)
            answers["start"] = start(platform, auth, job["id"])
            answers["poll"] = poll(platform, auth, job["id"])
            if answers["poll"].status_code == 200:
                answers["result"] = requests.get(answers["poll"].json()["result_url"], timeout=TIMEOUT)
        return answers

    failed = run()[step]
    assert (failed.status_code, failed.json()) == (status, json_body or {"detail": f"Scripted failure of {step}."})
    answers = run()
    assert [answers[s].status_code for s in ("create", "upload", "start", "poll", "result")] == [200, 204, 200, 200, 200]


def test_persistent_and_counted_failures(platform, auth, echo):
    platform.fail("create", 503, times=2)
    assert [create(platform, auth).status_code for _ in range(3)] == [503, 503, 200]
    platform.fail("create", 500, times=None)
    assert [create(platform, auth).status_code for _ in range(4)] == [500] * 4


def test_unknown_failure_step(platform):
    with pytest.raises(ValueError, match="Unknown step 'creat'"):
        platform.fail("creat", 500)


def test_streamed_job_run_with_core_helpers(platform):
    """The road of a streamed queue, built from the tarnel.core pieces that the job run uses."""
    platform.worker("melvar", lambda content: ("SUCCESS", "", {"size": len(content), "body": "QUJD"}))
    session, headers = _Context.session, _get_requests_headers(_Context.job_token)
    endpoint = _get_api_endpoint()
    job = session.post(f"{endpoint}jobs/melvar/", json={}, headers=headers, timeout=TIMEOUT).json()

    content = File()
    with content.open(encoding="utf-8") as w:
        w.write('{"input": "' + "A" * 300_000 + '", "version": 1, "execution_timeout": 25}')
    with content.open_binary() as r:
        body = _MultipartEncoder(job["upload_data"], r)
        uploaded = session.post(
            job["upload_url"],
            data=body,
            headers={"Content-Type": body.content_type, **_get_requests_user_agent_header()},
            timeout=TIMEOUT,
        )
    assert uploaded.status_code == 204
    assert platform.jobs[job["id"]].content == content.getvalue_binary()

    session.post(f"{endpoint}jobs/melvar/{job['id']}/start/", headers=headers, timeout=TIMEOUT)
    finished = session.get(f"{endpoint}jobs/melvar/{job['id']}", headers=headers, timeout=TIMEOUT).json()
    result = File.from_url(finished["result_url"]).copy()
    assert json.loads(result.getvalue()) == {"size": len(content.getvalue_binary()), "body": "QUJD"}


def test_worker_exception_is_reported_as_500_and_kept(platform, auth):
    def broken(content):
        raise RuntimeError("worker bug")

    platform.worker("sedrona", broken)
    job = create(platform, auth).json()
    upload(job)
    start(platform, auth, job["id"])
    answer = poll(platform, auth, job["id"])
    assert answer.status_code == 500
    assert "worker bug" in answer.json()["detail"]
    assert [str(e) for e in platform.errors] == ["worker bug"]
    platform.errors.clear()
