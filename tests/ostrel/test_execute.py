"""A worker job end to end against the local platform: requests, uploads, polling, failures."""

import json
import logging

import pytest

import tarnel.core
import tarnel.external.ostrel as ostrel
from tarnel.errors import ExecutionError
from tarnel.external.ostrel import ExternalProgram, _JobContent, _StreamedDict


class WholeAnalysis(ExternalProgram):
    def __init__(self, queue="sedrona", version=1, content=None):
        super().__init__(queue, version)
        self.content = {"input": "abc", "n": 1} if content is None else content

    def _generate_job_content(self):
        return _JobContent(self.content)


class StreamedAnalysis(ExternalProgram):
    def __init__(self, queue="generic", version=3, payload=b"payload"):
        super().__init__(queue, version)
        self.payload = payload

    def _write_job_content(self, w):
        import io

        w.write('"input_file": "')
        self._write_file_content_to_file(w, io.BytesIO(self.payload), base64_encoding=True)
        w.write('"')


class MappedAnalysis(WholeAnalysis):
    def _handle_execution_error(self, message):
        if message == "licence":
            raise ValueError("mapped licence")


def ok_worker(result):
    return lambda content: ("SUCCESS", "done", result)


@pytest.fixture
def fast(clock):
    return clock.install(ostrel)


def api_paths(platform):
    return [(r.method, r.path) for r in platform.requests if r.path.startswith("/api/")]


def test_whole_upload_run(platform, fast, caplog):
    platform.worker("sedrona", ok_worker({"answer": 42}), polls=2)
    analysis = WholeAnalysis()
    with caplog.at_level(logging.INFO, logger="tarnel.external.ostrel"):
        assert analysis.execute() is None
    assert analysis._result_content == {"answer": 42}
    assert [(r.method, r.path) for r in platform.requests] == [
        ("POST", "/api/jobs/sedrona/"),
        ("POST", "/presigned/upload/" + platform.requests[1].path.split("/")[3] + "/"),
        ("POST", "/api/jobs/sedrona/1/start/"),
        ("GET", "/api/jobs/sedrona/1"),
        ("GET", "/api/jobs/sedrona/1"),
        ("GET", "/api/jobs/sedrona/1"),
        ("GET", platform.requests[6].path),
    ]
    create, upload, start, poll, result = (platform.requests[i] for i in (0, 1, 2, 3, 6))
    assert create.json == {}
    token = f"Bearer {platform.token}"
    for request in (create, start, poll):
        assert request.headers["Authorization"] == token
        assert request.headers["User-Agent"].startswith("tarnel/")
    for request in (upload, result):
        assert "Authorization" not in request.headers
    assert platform.jobs[1].content == b'{"input": "abc", "n": 1, "version": 1, "execution_timeout": 25}'
    assert fast.sleeps == [1, 2]
    assert [r.getMessage() for r in caplog.records] == [
        "External analysis not yet finished, waiting 1 seconds to retry...",
        "External analysis not yet finished, waiting 2 seconds to retry...",
        "External analysis completed successfully, returning results",
    ]


def test_whole_upload_content_rules(platform, fast):
    platform.worker("sedrona", ok_worker({}))
    WholeAnalysis(version=2, content={"version": 9, "execution_timeout": 1, "é": "ü"}).execute(25.5)
    assert platform.jobs[1].content == (
        b'{"version": 2, "execution_timeout": 25.5, "\\u00e9": "\\u00fc"}')


@pytest.mark.parametrize("queue", ["melvar", "merrowin", "brondel", "generic"])
def test_streamed_upload(platform, fast, queue):
    platform.worker(queue, ok_worker({"x": 1}) if queue != "melvar" else ok_worker({"x": "1"}))
    analysis = StreamedAnalysis(queue=queue, payload=bytes(range(256)) * 500)
    analysis.execute(timeout=7.5)
    import base64

    expected = ('{"input_file": "' + base64.b64encode(analysis.payload).decode()
                + '", "version": 3, "execution_timeout": 7.5}').encode()
    assert platform.jobs[1].content == expected
    upload = platform.requests[1]
    assert upload.headers["Content-Type"].startswith("multipart/form-data; boundary=")
    assert "Authorization" not in upload.headers


@pytest.mark.parametrize("queue", ["melvar", "fennick"])
def test_streamed_result(platform, fast, queue):
    platform.worker(queue, ok_worker({"output": "aGVsbG8="}))
    analysis = StreamedAnalysis(queue) if queue == "melvar" else WholeAnalysis(queue)
    analysis.execute()
    result = analysis._result_content
    assert isinstance(result, _StreamedDict)
    assert result.to_dict() == {"output": "aGVsbG8="}
    assert analysis._get_result("output", as_file=True).getvalue_binary() == b"hello"
    assert analysis._get_result("output", as_file=False).getvalue() == b"hello"
    # The result file was fetched once, by the streamed dictionary's download.
    assert [r.path for r in platform.requests].count(platform.requests[-1].path) == 1


def test_result_json_null_is_a_finished_job(platform, fast):
    platform.worker("sedrona", ok_worker(None))
    analysis = WholeAnalysis()
    analysis.execute()
    assert analysis._result_content is None


FAILURES = [
    ("create", 404, {"detail": "No worker here"}, ConnectionError, "No worker here"),
    ("create", 500, None, ConnectionError, "External program is not accessible"),
    ("create", 401, None, ConnectionError, "External program is not accessible"),
    ("upload", 400, None, ValueError, "Sending job to external program has failed."),
    ("upload", 200, None, ValueError, "Sending job to external program has failed."),
    ("poll", 500, None, ValueError, "Unexpected error"),
    ("result", 500, None, ValueError, "Result can not be obtained"),
]


@pytest.mark.parametrize("step, status, body, error, message", FAILURES)
def test_failures(platform, fast, step, status, body, error, message):
    platform.worker("sedrona", ok_worker({"a": 1}))
    platform.fail(step, status, json=body)
    analysis = WholeAnalysis()
    with pytest.raises(error) as info:
        analysis.execute()
    assert str(info.value) == message
    assert type(info.value) is error
    assert analysis._result_content is None


def test_missing_token(platform, monkeypatch):
    monkeypatch.setattr(tarnel.core._Context, "job_token", None)
    with pytest.raises(OSError, match="^Job token is not initialized$"):
        WholeAnalysis().execute()
    assert platform.requests == []


def test_empty_token_passes_the_check(platform, fast, monkeypatch):
    monkeypatch.setattr(tarnel.core._Context, "job_token", "")
    with pytest.raises(ConnectionError, match="External program is not accessible"):
        WholeAnalysis().execute()
    assert platform.requests[0].headers["Authorization"] == "Bearer "


@pytest.mark.parametrize(
    "analysis, status, message, error, text",
    [
        (WholeAnalysis(), "FAILED", "anything", ExecutionError, "Something went wrong during the execution."),
        (WholeAnalysis(), "success", "", ExecutionError, "Something went wrong during the execution."),
        (WholeAnalysis(), "FAILED", "Error creating directory", ExecutionError,
         "Error creating directory, please check worker permissions"),
        (MappedAnalysis(), "FAILED", "licence", ValueError, "mapped licence"),
        (MappedAnalysis(), "CONTENT_VERSION_NOT_SUPPORTED_ERROR", "licence", ExecutionError,
         "Current worker version does not support the feature you are requesting on "
         "'MappedAnalysis'. Please contact TARNEL to receive the latest worker."),
    ],
)
def test_failed_jobs(platform, fast, analysis, status, message, error, text):
    platform.worker("sedrona", lambda content: (status, message, {"x": 1}))
    with pytest.raises(error) as info:
        analysis.execute()
    assert str(info.value) == text


def test_default_timeout_poll_schedule(platform, fast):
    platform.worker("sedrona", ok_worker({}), polls=10**6)
    start = fast.now
    with pytest.raises(TimeoutError) as info:
        WholeAnalysis().execute()
    assert str(info.value) == "Timeout: external analysis has taken longer than 25 seconds"
    polls = [r for r in platform.requests if r.method == "GET"]
    assert len(polls) == 7
    assert fast.sleeps == [1, 2, 3, 4, 5, 5, 5]
    assert fast.now - start == 25


@pytest.mark.parametrize("timeout, text", [(0, "0"), (-3, "-3")])
def test_zero_timeout_makes_no_poll(platform, fast, timeout, text):
    platform.worker("sedrona", ok_worker({}))
    with pytest.raises(TimeoutError, match=f"longer than {text} seconds$"):
        WholeAnalysis().execute(timeout=timeout)
    assert api_paths(platform) == [("POST", "/api/jobs/sedrona/"), ("POST", "/api/jobs/sedrona/1/start/")]


def test_failed_run_keeps_earlier_result(platform, fast):
    platform.worker("sedrona", ok_worker({"first": True}))
    analysis = WholeAnalysis()
    analysis.execute()
    platform.fail("poll", 503)
    with pytest.raises(ValueError):
        analysis.execute()
    assert analysis._result_content == {"first": True}


def test_patched_time_module_is_used(platform, monkeypatch):
    calls = []

    class Clock:
        now = 0.0

        @classmethod
        def time(cls):
            calls.append("time")
            return cls.now

        @classmethod
        def sleep(cls, s):
            calls.append(s)
            cls.now += s

    monkeypatch.setattr(ostrel, "time", Clock)
    platform.worker("sedrona", ok_worker({}), polls=1)
    WholeAnalysis().execute(timeout=3)
    assert 1 in calls


def test_constructor():
    analysis = ExternalProgram("q", 4)
    assert vars(analysis) == {"_queue_name": "q", "_result_content": None, "_version": 4}
    assert vars(ExternalProgram(None, "v"))["_queue_name"] is None

    class Name(str):
        pass

    with pytest.raises(TypeError, match=r"^Argument 'queue_name' has incorrect type \(expected str, got Name\)$"):
        ExternalProgram(Name("q"), 1)
    with pytest.raises(TypeError, match=r"__init__\(\) takes exactly 3 positional arguments \(2 given\)"):
        ExternalProgram("q")


def test_job_content_json(platform, fast):
    platform.worker("plain", ok_worker([1, 2]))
    analysis = WholeAnalysis("plain", content={"list": [1, {"a": None}], "f": 1.5, "b": True})
    analysis.execute()
    assert json.loads(platform.jobs[1].content) == {
        "list": [1, {"a": None}], "f": 1.5, "b": True, "version": 1, "execution_timeout": 25}
    assert analysis._result_content == [1, 2]


@pytest.mark.parametrize(
    "step, answer, missing",
    [("create", {"upload_url": "x", "id": 1}, "upload_data"),
     # All three members are read before the status is judged.
     ("poll", {"status": "FAILED", "message": "Error creating directory"}, "result_url")],
)
def test_missing_answer_members(platform, fast, step, answer, missing):
    platform.worker("sedrona", ok_worker({}))
    platform.fail(step, 200, json=answer)
    with pytest.raises(KeyError) as info:
        WholeAnalysis().execute()
    assert info.value.args == (missing,)
