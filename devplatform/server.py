"""The platform stand-in: a WSGI application served by werkzeug on 127.0.0.1."""

from __future__ import annotations

import dataclasses
import hmac
import itertools
import json as jsonlib
import secrets
import threading
import traceback
from typing import TYPE_CHECKING, Any, Callable, Iterable, Iterator, Mapping, cast

from werkzeug.exceptions import HTTPException, NotFound
from werkzeug.routing import Map, RequestRedirect, Rule
from werkzeug.serving import BaseWSGIServer, WSGIRequestHandler, make_server
from werkzeug.wrappers import Request, Response

from .common import AddonError, Worker

if TYPE_CHECKING:
    from _typeshed.wsgi import StartResponse, WSGIEnvironment
from .rest import REST_ROUTES, REST_STEPS, RestStore
from .workers import WORKERS

# An add-on handler: `handler(body, platform)` -> the job's result; AddonError fails the job.
AddonHandler = Callable[[Any, "Platform"], object]

API_PREFIX = "/api/"

# Steps whose answers `Platform.fail` can script.
STEPS: tuple[str, ...] = (
    "create",  # POST jobs/<queue>/
    "upload",  # job content upload (pre-signed)
    "start",  # POST jobs/<queue>/<id>/start/
    "poll",  # GET jobs/<queue>/<id>
    "result",  # job result download (pre-signed)
    "temporary_file",  # POST storage/temporary_file/
    "temporary_upload",  # temporary file upload (pre-signed)
    "download",  # temporary file download (pre-signed)
    "addon",  # POST of an add-on job
    "addon_poll",  # GET of an add-on job
) + REST_STEPS

# A scripted failure answered with its status alone, without a body.
NO_BODY: object = object()

_NOT_AUTHENTICATED = {"detail": "Authentication credentials were not provided."}
_NOT_FOUND = {"detail": "Not found."}


@dataclasses.dataclass(repr=False)
class RecordedRequest:
    """One request as the platform received it."""

    method: str
    url: str  # without the query string
    path: str  # the URL's path, e.g. "/api/jobs/melvar/"
    query: dict[str, str]
    headers: dict[str, str]
    body: bytes
    json: Any  # the parsed body of a JSON request, else None
    # (key, value) in order, repeats kept
    query_pairs: list[tuple[str, str]] = dataclasses.field(default_factory=list)
    raw_query: str = ""  # the query string as sent

    def __repr__(self) -> str:
        # The authorization header carries the job token: never shown.
        return f"<RecordedRequest {self.method} {self.path} ({len(self.body)} bytes)>"


@dataclasses.dataclass(repr=False)
class Job:
    """A worker job: created, uploaded, started, then finished after `polls_left` polls."""

    id: int
    queue: str
    worker: Worker
    polls_left: int
    upload_fields: dict[str, str] | None = None  # the form fields sent with the content
    content: bytes | None = None  # the uploaded file part
    started: bool = False
    answer: dict[str, Any] | None = None  # the finished answer, once the worker has run


@dataclasses.dataclass(repr=False)
class AddonJob:
    id: int
    path: str
    body: Any
    handler: AddonHandler
    polls_left: int
    answer: dict[str, Any] | None = None


@dataclasses.dataclass(repr=False)
class StoredObject:
    content: bytes | None  # None until uploaded
    kind: str  # "result" or "temporary"
    file_name: str = ""
    view_type: str | None = None


@dataclasses.dataclass(repr=False)
class _UploadSlot:
    fields: dict[str, str]
    target: Job | str  # a Job, or the key of a StoredObject


@dataclasses.dataclass
class _Failure:
    status: int
    json: Any
    times: int | None  # None: every time


# The dispatch table: rule, methods, handler name, authorised, scripted-failure step.
_ROUTES: list[tuple[str, list[str], str, bool, str | None]] = [
    ("/api/jobs/<queue>/", ["POST"], "_job_create", True, "create"),
    ("/api/jobs/<queue>/<int:job_id>/start/", ["POST"], "_job_start", True, "start"),
    ("/api/jobs/<queue>/<int:job_id>", ["GET"], "_job_poll", True, "poll"),
    ("/api/storage/temporary_file/", ["POST"], "_temporary_file_create", True, "temporary_file"),
    ("/api/addon_jobs/<int:job_id>/", ["GET"], "_addon_poll", True, "addon_poll"),
    *REST_ROUTES,
    # Add-on services: any other POST under the API, looked up among the registered add-ons.
    ("/api/<path:addon_path>", ["POST"], "_addon_post", True, "addon"),
    # Pre-signed URLs, outside the API: no authorization.
    ("/presigned/upload/<slot>/", ["POST", "PUT"], "_upload", False, None),
    ("/presigned/objects/<key>", ["GET"], "_download", False, None),
]


class _QuietHandler(WSGIRequestHandler):
    def log_request(self, *args: Any, **kwargs: Any) -> None:
        pass


class Platform(RestStore):
    """The platform's web services on a free port of 127.0.0.1.

    `url` is the API base URL (ends in "/"), `token` the job token it accepts. Every request is
    recorded in `requests`. Workers, add-ons, the REST API's store and failures are scripted per
    test; `reset()` clears all of that state. Stored files of the file manager are served by a
    second server on another port (`file_host_url`), to which their downloads redirect.
    """

    def __init__(self, token: str | None = None) -> None:
        self.token: str = token or secrets.token_urlsafe(16)
        self.root_url: str | None = None  # the servers' URLs, once started
        self.url: str | None = None
        self._server: BaseWSGIServer | None = None
        self._thread: threading.Thread | None = None
        self.file_host_url: str | None = None
        self._file_host: BaseWSGIServer | None = None
        self._file_thread: threading.Thread | None = None
        self._lock = threading.RLock()
        self._routes = Map(
            [Rule(rule, methods=methods, endpoint=(handler, auth, step)) for rule, methods, handler, auth, step in _ROUTES]
        )
        self.reset()

    def __repr__(self) -> str:
        return f"<Platform {self.url or 'stopped'}>"

    # --- lifecycle ---

    def start(self) -> Platform:
        if self._server is None:
            self._server = make_server("127.0.0.1", 0, self, threaded=True, request_handler=_QuietHandler)
            self.root_url = f"http://127.0.0.1:{self._server.server_port}/"
            self.url = self.root_url + API_PREFIX.lstrip("/")
            self._thread = threading.Thread(
                target=self._server.serve_forever, kwargs={"poll_interval": 0.05}, name="devplatform", daemon=True
            )
            self._thread.start()
            self._file_host = make_server("127.0.0.1", 0, self._serve_file_host, threaded=True,
                                          request_handler=_QuietHandler)
            self.file_host_url = f"http://127.0.0.1:{self._file_host.server_port}/"
            self._file_thread = threading.Thread(
                target=self._file_host.serve_forever, kwargs={"poll_interval": 0.05}, name="devplatform-files",
                daemon=True
            )
            self._file_thread.start()
        return self

    def stop(self) -> None:
        if self._server is not None:
            # started together with the server
            assert self._thread is not None and self._file_host is not None and self._file_thread is not None
            self._server.shutdown()
            self._server.server_close()
            self._thread.join()
            self._server = self._thread = None
            self._file_host.shutdown()
            self._file_host.server_close()
            self._file_thread.join()
            self._file_host = self._file_thread = None

    def __enter__(self) -> Platform:
        return self.start()

    def __exit__(self, *exc_info: object) -> None:
        self.stop()

    def reset(self) -> None:
        """Forget every request, job, stored file, worker, add-on and scripted failure."""
        with self._lock:
            self.requests: list[RecordedRequest] = []
            self.errors: list[Exception] = []  # exceptions raised inside the platform (handler bugs)
            self.jobs: dict[int, Job] = {}
            self.addon_jobs: dict[int, AddonJob] = {}
            self.objects: dict[str, StoredObject] = {}
            self._workers: dict[str, tuple[Worker, int]] = {}
            self._addons: dict[str, tuple[AddonHandler, int]] = {}
            self._failures: dict[str, list[_Failure]] = {}
            self._slots: dict[str, _UploadSlot] = {}
            self._ids: Iterator[int] = itertools.count(1)
            self._reset_rest()

    # --- scripting ---

    def worker(self, queue: str, fn: Worker, polls: int = 0) -> None:
        """Serve `queue` with `fn(content) -> (status, message, result)`.

        `content` is the uploaded file part (bytes); `result` is JSON-able or raw bytes. A job
        finishes after `polls` not-finished (404) poll answers.
        """
        with self._lock:
            self._workers[queue] = (fn, polls)

    def stand_in(self, queue: str, polls: int = 0, **options: Any) -> None:
        """Serve `queue` with its stand-in worker of devplatform.workers, made with `options`."""
        self.worker(queue, WORKERS[queue](**options), polls)

    def addon(self, path: str, handler: AddonHandler, polls: int = 0) -> None:
        """Serve the add-on `path` (e.g. "fillspreadsheet/v2/jobs/") with `handler(body, platform)`.

        The handler's return value is the job's result; `AddonError(name, message)` fails the
        job. The job reports "running" `polls` times first.
        """
        with self._lock:
            self._addons[path.lstrip("/")] = (handler, polls)

    def fail(self, step: str, status: int, json: Any = None, times: int | None = 1) -> None:
        """Answer the next `times` requests of `step` (None: all) with `status` and `json`.

        `json=NO_BODY` answers with the status alone.
        """
        if step not in STEPS:
            raise ValueError(f"Unknown step {step!r}; steps are {', '.join(STEPS)}")
        body = {"detail": f"Scripted failure of {step}."} if json is None else json
        with self._lock:
            self._failures.setdefault(step, []).append(_Failure(status, body, times))

    # --- storage helpers, for tests and add-on handlers ---

    def store_file(self, content: bytes, *, file_name: str = "", view_type: str | None = None) -> str:
        """Store `content` in temporary storage; returns its download URL."""
        with self._lock:
            key = self._new_key()
            self.objects[key] = StoredObject(bytes(content), "temporary", file_name or "", view_type)
            return self._object_url(key)

    def read_file(self, url: str) -> bytes:
        """The stored content behind a download URL (LookupError when there is none)."""
        with self._lock:
            stored = self.objects.get(self._key_of(url, "presigned/objects/"))
            if stored is None or stored.content is None:
                raise LookupError("Nothing is stored at this URL")
            return stored.content

    def upload_file(self, url: str, content: bytes, fields: Mapping[str, str] | None = None) -> None:
        """Upload `content` to a pre-signed upload URL with its form `fields`, as a service would."""
        with self._lock:
            slot = self._slots.get(self._key_of(url, "presigned/upload/").rstrip("/"))
            if slot is None:
                raise LookupError("No upload slot at this URL")
            if not _fields_match(slot.fields, fields or {}):
                raise ValueError("The upload fields do not match the slot's upload data")
            self._store_upload(slot, bytes(content), dict(fields or {}))

    # --- WSGI ---

    def __call__(self, environ: WSGIEnvironment, start_response: StartResponse) -> Iterable[bytes]:
        request = Request(environ)
        with self._lock:
            try:
                response = self._dispatch(request)
            except Exception as error:  # a bug in the platform or in a scripted handler
                self.errors.append(error)
                detail = "".join(traceback.format_exception_only(error)).strip()
                response = _json(500, {"detail": f"devplatform error: {detail}"})
            finally:
                request.close()  # the parsed form's spooled files
        return response(environ, start_response)

    def _record(self, request: Request) -> None:
        body = request.get_data()
        self.requests.append(
            RecordedRequest(
                method=request.method,
                url=request.base_url,
                path=request.path,
                query=request.args.to_dict(),
                headers=dict(request.headers),
                body=body,
                json=_parse_json(body) if request.mimetype == "application/json" else None,
                query_pairs=list(request.args.items(multi=True)),
                raw_query=request.query_string.decode("latin-1"),
            )
        )

    def _dispatch(self, request: Request) -> Response:
        self._record(request)
        try:
            (handler, auth, step), args = self._routes.bind_to_environ(request.environ).match()
        except RequestRedirect:  # a missing or extra slash is a different URL
            return _json(404, _NOT_FOUND)
        except NotFound:
            return _json(404, _NOT_FOUND)
        except HTTPException as error:
            return _json(error.code, {"detail": error.description})
        if auth and not self._authorised(request):
            return _json(401, _NOT_AUTHENTICATED)
        if step is not None and (failure := self._take_failure(step)) is not None:
            return failure
        response: Response = getattr(self, handler)(request, **args)
        return response

    def _authorised(self, request: Request) -> bool:
        expected = f"Bearer {self.token}".encode()
        return hmac.compare_digest(request.headers.get("Authorization", "").encode(), expected)

    def _take_failure(self, step: str) -> Response | None:
        failures = self._failures.get(step)
        if not failures:
            return None
        failure = failures[0]
        if failure.times is not None:
            failure.times -= 1
            if failure.times <= 0:
                failures.pop(0)
        if failure.json is NO_BODY:
            return Response(status=failure.status)
        return _json(failure.status, failure.json)

    # --- job endpoints ---

    def _job_create(self, request: Request, queue: str) -> Response:
        if queue not in self._workers:
            return _json(404, {"detail": f"No worker is available for queue '{queue}'."})
        fn, polls = self._workers[queue]
        job = Job(id=next(self._ids), queue=queue, worker=fn, polls_left=polls)
        self.jobs[job.id] = job
        upload_url, fields = self._new_slot(job, f"jobs/{job.id}/content")
        return _json(200, {"id": job.id, "upload_url": upload_url, "upload_data": fields})

    def _job_start(self, request: Request, queue: str, job_id: int) -> Response:
        job = self._job(queue, job_id)
        if job is None:
            return _json(404, _NOT_FOUND)
        job.started = True
        return _json(200, {})

    def _job_poll(self, request: Request, queue: str, job_id: int) -> Response:
        job = self._job(queue, job_id)
        if job is None or not job.started:
            return _json(404, _NOT_FOUND)
        if job.answer is None:
            if job.polls_left > 0:
                job.polls_left -= 1
                return _json(404, _NOT_FOUND)
            # None when the job was started without an upload
            status, message, result = job.worker(cast(bytes, job.content))
            key = self._new_key()
            content = result if isinstance(result, bytes) else jsonlib.dumps(result).encode()
            self.objects[key] = StoredObject(content, "result")
            job.answer = {"status": status, "message": message, "result_url": self._object_url(key)}
        return _json(200, job.answer)

    def _job(self, queue: str, job_id: int) -> Job | None:
        job = self.jobs.get(job_id)
        return job if job is not None and job.queue == queue else None

    # --- temporary storage ---

    def _temporary_file_create(self, request: Request) -> Response:
        payload: Any = _parse_json(request.get_data()) or {}
        key = self._new_key()
        self.objects[key] = StoredObject(
            None, "temporary", payload.get("file_name") or "", request.args.get("view_type")
        )
        upload_url, fields = self._new_slot(key, key)
        return _json(
            200,
            {
                "temporary_upload_url": upload_url,
                "temporary_upload_kwargs": {"data": fields},
                "temporary_download_url": self._object_url(key),
            },
        )

    # --- add-on services ---

    def _addon_post(self, request: Request, addon_path: str) -> Response:
        if addon_path not in self._addons:
            return _json(404, _NOT_FOUND)
        handler, polls = self._addons[addon_path]
        job = AddonJob(next(self._ids), addon_path, _parse_json(request.get_data()), handler, polls)
        self.addon_jobs[job.id] = job
        return _json(201, {"url": f"{self.url}addon_jobs/{job.id}/"})

    def _addon_poll(self, request: Request, job_id: int) -> Response:
        job = self.addon_jobs.get(job_id)
        if job is None:
            return _json(404, _NOT_FOUND)
        if job.answer is None:
            if job.polls_left > 0:
                job.polls_left -= 1
                return _json(200, {"status": "running"})
            try:
                job.answer = {"status": "success", "result": job.handler(job.body, self)}
            except AddonError as error:
                job.answer = {"status": "failed", "error": {"name": error.name, "message": error.message}}
        return _json(200, job.answer)

    # --- pre-signed URLs ---

    def _upload(self, request: Request, slot: str) -> Response:
        upload = self._slots.get(slot)
        is_job = upload is not None and isinstance(upload.target, Job)
        failure = self._take_failure("upload" if is_job else "temporary_upload")
        if failure is not None:
            return failure
        if upload is None:
            return _json(404, _NOT_FOUND)
        if request.method == "PUT":
            self._store_upload(upload, request.get_data(), {})
            return Response(status=200)
        fields = request.form.to_dict()
        if not _fields_match(upload.fields, fields):
            return _json(400, {"detail": "The form fields do not match the upload data."})
        file = request.files.get("file")
        if file is None:
            return _json(400, {"detail": "The form has no file part 'file'."})
        self._store_upload(upload, file.read(), fields)
        return Response(status=204)

    def _serve_file_host(self, environ: WSGIEnvironment, start_response: StartResponse) -> Iterable[bytes]:
        """The file host: serves stored objects under objects/<key>, with no authorization."""
        request = Request(environ)
        with self._lock:
            self._record(request)
            key = request.path.removeprefix("/objects/")
            stored = self.objects.get(key)
            if stored is None or stored.content is None:
                response = _json(404, _NOT_FOUND)
            else:
                response = Response(stored.content, 200)
            request.close()
        return response(environ, start_response)

    def _stored_object(self, content: bytes | None, kind: str, file_name: str = "") -> StoredObject:
        return StoredObject(content, kind, file_name)

    def _download(self, request: Request, key: str) -> Response:
        stored = self.objects.get(key)
        failure = self._take_failure("result" if stored is not None and stored.kind == "result" else "download")
        if failure is not None:
            return failure
        if stored is None or stored.content is None:
            return _json(404, _NOT_FOUND)
        if stored.kind == "result":
            return Response(stored.content, 200, mimetype="application/json")
        response = Response(stored.content, 200, mimetype="text/html" if stored.view_type == "web" else None)
        if stored.file_name:
            response.headers.set("Content-Disposition", "attachment", filename=stored.file_name)
        return response

    # --- internals ---

    def _new_key(self) -> str:
        return secrets.token_hex(8)

    def _object_url(self, key: str) -> str:
        return f"{self.root_url}presigned/objects/{key}"

    def _new_slot(self, target: Job | str, key: str) -> tuple[str, dict[str, str]]:
        slot = secrets.token_hex(8)
        fields = {"key": key, "policy": secrets.token_hex(8)}
        self._slots[slot] = _UploadSlot(fields, target)
        return f"{self.root_url}presigned/upload/{slot}/", dict(fields)

    def _store_upload(self, slot: _UploadSlot, content: bytes, fields: dict[str, str]) -> None:
        if isinstance(slot.target, Job):
            slot.target.content, slot.target.upload_fields = content, fields
        else:
            self.objects[slot.target].content = content

    def _key_of(self, url: object, prefix: str) -> str:
        start = f"{self.root_url}{prefix}"
        return url[len(start) :] if isinstance(url, str) and url.startswith(start) else ""


def _fields_match(expected: Mapping[str, str], given: Mapping[str, Any]) -> bool:
    return all(given.get(name) == value for name, value in expected.items())


def _parse_json(body: bytes) -> Any:
    try:
        return jsonlib.loads(body) if body else None
    except ValueError:
        return None


def _json(status: int | None, payload: Any) -> Response:
    return Response(jsonlib.dumps(payload), status, mimetype="application/json")
