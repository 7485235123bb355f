"""What the platform's server, its workers and its add-on services share: the error that fails an
add-on job, and the frame of a stand-in worker with the base64 of the bodies it reads and writes.
"""

from __future__ import annotations

import base64
import json
import struct
from typing import Any, Callable

# A worker: `fn(content) -> (status, message, result)`, the result JSON-able or raw bytes.
WorkerAnswer = tuple[str, str, Any]
Worker = Callable[[bytes], WorkerAnswer]

INVALID = "Invalid job content"


class AddonError(Exception):
    """Raised by an add-on handler: the add-on job fails with this error name and message."""

    def __init__(self, name: str, message: str) -> None:
        super().__init__(name, message)
        self.name = name
        self.message = message


def b64(data: bytes) -> str:
    return base64.b64encode(data).decode()


def unb64(text: str) -> bytes:
    return base64.b64decode(text.encode(), validate=True)


def job_worker(answer: Callable[[Any], Any], message: str | None = None, status: str = "FAILED") -> Worker:
    """A worker that answers `answer(job)` for the parsed job content: content that `answer`
    cannot read fails the job with INVALID, and a scripted `message` fails it with `status`."""

    def run(content: bytes) -> WorkerAnswer:
        if message is not None:
            return status, message, None
        try:
            job = json.loads(content)
            result = answer(job)
        except (ValueError, KeyError, TypeError, AttributeError, struct.error):
            return "FAILED", INVALID, None
        return "SUCCESS", "", result

    return run
