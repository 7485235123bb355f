"""Platform services that the kit's modules rely on: files, colours, HTTP context and helpers."""

from __future__ import annotations

import collections
import functools
import io
import numbers
import os
import random
import shutil
import sys
import tempfile
import time
import uuid
import warnings
import weakref
from importlib import metadata
from typing import TYPE_CHECKING

import requests

from .errors import InternalError

if TYPE_CHECKING:
    import types
    from collections.abc import Callable, Iterator, Mapping
    from typing import IO, Any, ClassVar, ParamSpec, Self, SupportsIndex, TypedDict, TypeVar, Unpack

    _P = ParamSpec("_P")
    _R = TypeVar("_R")
    _OrderedClassT = TypeVar("_OrderedClassT", bound="_OrderedClass")

ISCLOSE_ATOL: float = 1e-4
ISCLOSE_RTOL: float = 1e-9

_REQUEST_TIMEOUT: int = 10
_CHUNK_SIZE: int = 1 << 16


# --- Files ---------------------------------------------------------------------------------------

# Local path -> the storage that owns it, so that File.from_path(f.source) keeps f's content alive.
_storages: weakref.WeakValueDictionary[str, _Storage] = weakref.WeakValueDictionary()


def _remove(path: str) -> None:
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


class _Storage:
    """A temporary file on disk, removed once no File refers to it any more."""

    __slots__ = ("path", "__weakref__")

    path: str

    def __init__(self) -> None:
        fd, self.path = tempfile.mkstemp(prefix="tarnel-")
        os.close(fd)
        weakref.finalize(self, _remove, self.path)
        _storages[self.path] = self


if TYPE_CHECKING:

    class _FileState(TypedDict, total=False):
        storage: _Storage | None
        path: str | None
        url: str | None
        headers: dict[str, str] | None
        writable: bool


class File:
    """A file handle: new and written once, or over bytes, a local path or a URL.

    `File()` is an empty file whose first `open`/`open_binary` gives a writer (which may also
    read); every later one gives a reader positioned at the start. A URL is downloaded into a
    temporary file on first access. Temporary storage is removed when no File uses it.
    """

    def __init__(self) -> None:
        self._init(storage=_Storage(), writable=True)

    def _init(
        self,
        *,
        storage: _Storage | None = None,
        path: str | None = None,
        url: str | None = None,
        headers: dict[str, str] | None = None,
        writable: bool = False,
    ) -> None:
        self._storage: _Storage | None = storage  # keeps the temporary file alive while this File exists
        self._path: str | None = storage.path if storage is not None else path
        self._url: str | None = url
        self._headers: dict[str, str] | None = headers
        self._writable: bool = writable

    @classmethod
    def _make(cls, **kwargs: Unpack[_FileState]) -> Self:
        file = cls.__new__(cls)
        file._init(**kwargs)
        return file

    @classmethod
    def from_data(cls, data: str | bytes | bytearray | memoryview) -> Self:
        """A file holding `data` (bytes, or str written as UTF-8)."""
        if isinstance(data, str):
            data = data.encode("utf-8")
        elif not isinstance(data, (bytes, bytearray, memoryview)):
            raise TypeError(f"File data must be bytes or str, not {type(data).__name__}")
        storage = _Storage()
        with open(storage.path, "wb") as w:
            w.write(data)
        return cls._make(storage=storage)

    @classmethod
    def from_path(cls, path: str | os.PathLike[str]) -> Self:
        """A file over a local path; nothing is read until it is opened."""
        path = os.fspath(path)
        return cls._make(storage=_storages.get(path), path=path)

    @classmethod
    def from_url(cls, url: str, headers: Mapping[str, str] | None = None) -> Self:
        """A file over a URL, downloaded with `headers` on first access."""
        return cls._make(url=url, headers=dict(headers) if headers else None)

    @property
    def url(self) -> str | None:
        """The URL the content comes from, or None for a local file."""
        return self._url

    @property
    def headers(self) -> dict[str, str] | None:
        """The request headers of a URL file (a copy), or None."""
        return dict(self._headers) if self._headers else None

    @property
    def source(self) -> str:
        """The local path of the content (a URL file is downloaded first)."""
        return self._local_path()

    def _local_path(self) -> str:
        if self._path is None:
            storage = _Storage()
            with _Context.session.get(
                self._url,  # type: ignore[arg-type]  # a File without a path has a URL
                headers=self._headers, stream=True, timeout=_REQUEST_TIMEOUT
            ) as response:
                response.raise_for_status()
                with open(storage.path, "wb") as w:
                    for chunk in response.iter_content(_CHUNK_SIZE):
                        w.write(chunk)
            self._storage, self._path = storage, storage.path
        return self._path

    def open_binary(self) -> io.BufferedRandom | io.BufferedReader:
        """A binary stream at the start of the file: a writer on a new file, else a reader."""
        path = self._local_path()
        if self._writable:
            self._writable = False
            return open(path, "r+b")
        return open(path, "rb")

    def open(self, encoding: str = "utf-8") -> io.TextIOWrapper:
        """A text stream at the start of the file: a writer on a new file, else a reader."""
        return io.TextIOWrapper(self.open_binary(), encoding=encoding)

    def getvalue_binary(self) -> bytes:
        with open(self._local_path(), "rb") as r:
            return r.read()

    def getvalue(self, encoding: str = "utf-8") -> str:
        return self.getvalue_binary().decode(encoding)

    def copy(self) -> Self:
        """A local file with the same content."""
        storage = _Storage()
        shutil.copyfile(self._local_path(), storage.path)
        return self._make(storage=storage)


# --- Colours -------------------------------------------------------------------------------------


def _check_int(name: str, value: object, high: int) -> int:
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    value = int(value)
    if not 0 <= value <= high:
        raise ValueError(f"{name} must be between 0 and {high}, got {value}")
    return value


class Color:
    """An RGB colour with integer components 0-255."""

    __slots__ = ("_r", "_g", "_b")

    def __init__(self, r: SupportsIndex, g: SupportsIndex, b: SupportsIndex) -> None:
        self._r: int = _check_int("Color component 'r'", r, 255)
        self._g: int = _check_int("Color component 'g'", g, 255)
        self._b: int = _check_int("Color component 'b'", b, 255)

    @classmethod
    def black(cls) -> Self:
        return cls(0, 0, 0)

    @classmethod
    def white(cls) -> Self:
        return cls(255, 255, 255)

    @classmethod
    def random(cls) -> Self:
        return cls(random.randint(0, 255), random.randint(0, 255), random.randint(0, 255))

    @classmethod
    def from_hollant(cls, code: SupportsIndex) -> Self:
        """The colour of a rendal colour code: r + 256 * g + 65536 * b."""
        code = _check_int("Colour code", code, 0xFFFFFF)
        return cls(code & 0xFF, (code >> 8) & 0xFF, code >> 16)

    @property
    def r(self) -> int:
        return self._r

    @property
    def g(self) -> int:
        return self._g

    @property
    def b(self) -> int:
        return self._b

    @property
    def rgb(self) -> tuple[int, int, int]:
        return self._r, self._g, self._b

    @property
    def hollant(self) -> int:
        """The rendal programs' integer colour code."""
        return self._r + (self._g << 8) + (self._b << 16)

    def __iter__(self) -> Iterator[int]:
        return iter(self.rgb)

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Color):
            return NotImplemented
        return self.rgb == other.rgb

    def __hash__(self) -> int:
        return hash(self.rgb)

    def __repr__(self) -> str:
        return f"Color(r={self._r}, g={self._g}, b={self._b})"


# --- Platform context and HTTP helpers -----------------------------------------------------------


class _Context:
    """State of the running job; tests set these attributes directly."""

    job_token: ClassVar[str | None] = os.environ.get("TARNEL_JOB_TOKEN")
    session: ClassVar[requests.Session] = requests.Session()
    api_local_cache: ClassVar[collections.OrderedDict[str, Any]] = collections.OrderedDict()


def _get_api_endpoint() -> str:
    endpoint = os.environ.get("TARNEL_API_ENDPOINT")
    if not endpoint:
        raise EnvironmentError("The platform API endpoint is not set (environment variable TARNEL_API_ENDPOINT)")
    return endpoint if endpoint.endswith("/") else endpoint + "/"


def _get_requests_authorization_header(token: str) -> dict[str, str]:
    return {"Authorization": "Bearer " + token}


def _get_requests_user_agent_header() -> dict[str, str]:
    try:
        version = metadata.version("tarnel")
    except metadata.PackageNotFoundError:
        version = "0.1.0"
    return {"User-Agent": f"tarnel/{version}"}


def _get_requests_headers(token: str) -> dict[str, str]:
    return {**_get_requests_authorization_header(token), **_get_requests_user_agent_header()}


class _MultipartEncoder:
    """A multipart/form-data body streamed from form fields and one file part.

    Passed to requests as `data`: it reports its length and is read piece by piece, so the file
    stream is never read whole. The file part (field "file", filename "file") is the stream's
    whole content from its start; a stream that cannot seek is spooled to disk first.
    """

    _stream: IO[bytes]
    _stream_size: int

    def __init__(self, fields: Mapping[str, object] | None, stream: IO[bytes]) -> None:
        boundary = uuid.uuid4().hex
        self.content_type: str = f"multipart/form-data; boundary={boundary}"
        head = b"".join(_form_part(boundary, name, value) for name, value in (fields or {}).items())
        head += (
            f'--{boundary}\r\nContent-Disposition: form-data; name="file"; filename="file"\r\n'
            "Content-Type: application/octet-stream\r\n\r\n"
        ).encode()
        self._head: bytes = head
        self._tail: bytes = f"\r\n--{boundary}--\r\n".encode()
        self._stream, self._stream_size = _from_start(stream)
        self._spooled: bool = self._stream is not stream
        self._length: int = len(self._head) + self._stream_size + len(self._tail)
        self._sent: int = 0

    def __len__(self) -> int:
        return self._length

    def read(self, size: int | None = -1) -> bytes:
        remaining = self._length - self._sent
        size = remaining if size is None or size < 0 else min(size, remaining)
        out = bytearray()
        while len(out) < size:
            pos = self._sent + len(out)
            want = size - len(out)
            stream_start = len(self._head)
            stream_end = stream_start + self._stream_size
            if pos < stream_start:
                out += self._head[pos : pos + want]
            elif pos < stream_end:
                data = self._stream.read(min(want, stream_end - pos))
                if not data:
                    raise IOError("File stream ended before its size was sent")
                out += data
            else:
                offset = pos - stream_end
                out += self._tail[offset : offset + want]
        self._sent += len(out)
        if self._spooled and self._sent == self._length:
            self._stream.close()
        return bytes(out)

    def __iter__(self) -> Iterator[bytes]:
        while chunk := self.read(_CHUNK_SIZE):
            yield chunk


def _form_part(boundary: str, name: str, value: object) -> bytes:
    if isinstance(value, str):
        value = value.encode("utf-8")
    elif not isinstance(value, bytes):
        value = str(value).encode("utf-8")
    name = str(name).replace('"', "%22")
    return f'--{boundary}\r\nContent-Disposition: form-data; name="{name}"\r\n\r\n'.encode() + value + b"\r\n"


def _from_start(stream: IO[bytes]) -> tuple[IO[bytes], int]:
    """The stream positioned at its start, with its size."""
    if getattr(stream, "seekable", lambda: False)():
        stream.seek(0, io.SEEK_END)
        size = stream.tell()
        stream.seek(0)
        return stream, size
    spool = tempfile.TemporaryFile()
    shutil.copyfileobj(stream, spool, _CHUNK_SIZE)
    size = spool.tell()
    spool.seek(0)
    return spool, size


def _check_addon_answer(response: requests.Response, path: str) -> None:
    if not 200 <= response.status_code < 300:
        raise InternalError(f"Add-on service '{path}' answered with HTTP status {response.status_code}")


def _post_on_addon_endpoint(
    path: str,
    body: Mapping[str, Any],
    timeout: float = 60,
    error_mapping: Mapping[str, type[Exception]] | None = None,
) -> Any:
    """Run a job of the add-on service at `path` with the JSON `body` and return its result.

    The service answers the post with {"url": poll URL}; the poll answers {"status": "running"},
    {"status": "success", "result": ...} or {"status": "failed", "error": {"name", "message"}}.
    A failure raises `error_mapping[name](message)`, else InternalError; so does a job that has
    not ended after `timeout` seconds.
    """
    if _Context.job_token is None:
        raise EnvironmentError("Job token is not initialized")
    headers = _get_requests_headers(_Context.job_token)
    response = _Context.session.post(_get_api_endpoint() + path, json=body, headers=headers, timeout=_REQUEST_TIMEOUT)
    _check_addon_answer(response, path)
    poll_url = response.json().get("url")
    if not poll_url:
        raise InternalError(f"Add-on service '{path}' gave no job URL")
    # The job token goes only to the platform's own API.
    if not str(poll_url).startswith(_get_api_endpoint()):
        raise InternalError(f"Add-on service '{path}' gave a job URL outside the platform's API")
    start = time.time()
    while time.time() - start < timeout:
        response = _Context.session.get(poll_url, headers=headers, timeout=_REQUEST_TIMEOUT)
        _check_addon_answer(response, path)
        job = response.json()
        status = job.get("status")
        if status == "success":
            return job.get("result")
        if status == "failed":
            error: Any = job.get("error") or {}  # JSON content
            exception = (error_mapping or {}).get(error.get("name"), InternalError)
            message = error.get("message")
            raise exception() if message is None else exception(message)
        if status != "running":
            raise InternalError(f"Add-on service '{path}' reported unknown job status {status!r}")
        time.sleep(1)
    raise InternalError("Add-on job timed out")


# --- Class helpers -------------------------------------------------------------------------------


class _SerializableObject:
    """Base of the kit's objects that serialise themselves."""


class _OrderedClass(type):
    """Metaclass recording the names bound in each class body, in order, as `__fields__`."""

    if TYPE_CHECKING:
        # A type comment, not an annotation: any annotation in this body would give the metaclass
        # an __annotations__ that each of its classes without annotations reads as its own.
        __fields__ = []  # type: list[str]

    @classmethod
    def __prepare__(  # type: ignore[override]  # name and bases come by position
        mcs, name: str, bases: tuple[type, ...], **kwargs: Any
    ) -> dict[str, object]:
        return {}

    def __new__(
        mcs: type[_OrderedClassT], name: str, bases: tuple[type, ...], namespace: dict[str, Any], **kwargs: Any
    ) -> _OrderedClassT:
        cls = super().__new__(mcs, name, bases, namespace, **kwargs)
        cls.__fields__ = [key for key in namespace if not (key.startswith("__") and key.endswith("__"))]
        return cls


# --- Argument deprecations -----------------------------------------------------------------------

# Code objects of the wrappers below, so that a warning skips nested wrappers' frames.
_deprecation_wrappers: set[types.CodeType] = set()


def _warn_deprecated(message: str) -> None:
    # Attribute the warning to the caller of the outermost deprecation wrapper.
    frame, level = sys._getframe(1), 2
    while frame.f_back is not None and frame.f_back.f_code in _deprecation_wrappers:
        frame, level = frame.f_back, level + 1
    warnings.warn(message, DeprecationWarning, stacklevel=level + 1)


def _renamed_argument_deprecation(
    old_name: str, new_name: str, version: int
) -> Callable[[Callable[_P, _R]], Callable[_P, _R]]:
    """Decorator: keyword `old_name` warns and is passed on as `new_name`."""

    def decorator(func: Callable[_P, _R]) -> Callable[_P, _R]:
        @functools.wraps(func)
        def wrapper(*args: Any, **kwargs: Any) -> _R:
            if old_name in kwargs:
                _warn_deprecated(
                    f"Argument '{old_name}' is renamed to '{new_name}' and will be removed in version {version}"
                )
                if new_name in kwargs:
                    raise TypeError(f"{wrapper.__name__}() got values for both '{old_name}' and '{new_name}'")
                kwargs[new_name] = kwargs.pop(old_name)
            return func(*args, **kwargs)

        _deprecation_wrappers.add(wrapper.__code__)  # type: ignore[attr-defined]  # wraps() is typed without __code__
        return wrapper

    return decorator


def _removed_argument_deprecation(
    name: str, position: int, version: int
) -> Callable[[Callable[_P, _R]], Callable[_P, _R]]:
    """Decorator: argument `name` warns; given by position (index `position`, `self` counted) it is dropped."""

    def decorator(func: Callable[_P, _R]) -> Callable[_P, _R]:
        @functools.wraps(func)
        def wrapper(*args: Any, **kwargs: Any) -> _R:
            if len(args) > position:
                _warn_deprecated(
                    f"Argument '{name}' is deprecated and will be removed in version {version};"
                    " its positional value is ignored"
                )
                args = args[:position] + args[position + 1 :]
            elif name in kwargs:
                _warn_deprecated(f"Argument '{name}' is deprecated and will be removed in version {version}")
            return func(*args, **kwargs)

        _deprecation_wrappers.add(wrapper.__code__)  # type: ignore[attr-defined]  # wraps() is typed without __code__
        return wrapper

    return decorator
