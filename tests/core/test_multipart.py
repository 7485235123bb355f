import io
import os

import pytest
import requests
from werkzeug.formparser import parse_form_data

from tarnel.core import _get_requests_user_agent_header, _MultipartEncoder


def _boundary(encoder):
    prefix = "multipart/form-data; boundary="
    assert encoder.content_type.startswith(prefix)
    return encoder.content_type[len(prefix) :]


def _parse(encoder, body):
    environ = {
        "REQUEST_METHOD": "POST",
        "CONTENT_TYPE": encoder.content_type,
        "CONTENT_LENGTH": str(len(body)),
        "wsgi.input": io.BytesIO(body),
    }
    _, form, files = parse_form_data(environ)
    parts = {}
    for name, part in files.items():
        parts[name] = (part.filename, part.read())
        part.close()
    return form.to_dict(), parts


class _RecordingStream(io.BytesIO):
    def __init__(self, data):
        super().__init__(data)
        self.reads = []

    def read(self, size=-1):
        self.reads.append(size)
        return super().read(size)


def test_byte_exact_body():
    encoder = _MultipartEncoder({"key": "a/b", "policy": "p=1"}, io.BytesIO(b"{}"))
    b = _boundary(encoder)
    expected = (
        f'--{b}\r\nContent-Disposition: form-data; name="key"\r\n\r\na/b\r\n'
        f'--{b}\r\nContent-Disposition: form-data; name="policy"\r\n\r\np=1\r\n'
        f'--{b}\r\nContent-Disposition: form-data; name="file"; filename="file"\r\n'
        "Content-Type: application/octet-stream\r\n\r\n{}"
        f"\r\n--{b}--\r\n"
    ).encode()
    body = encoder.read()
    assert body == expected
    assert len(encoder) == len(expected)
    assert encoder.read() == b""


@pytest.mark.parametrize(
    "fields, content",
    [
        ({}, b""),
        ({"n": 5, "text": "ünï", "raw": b"raw \xc3\xa9"}, os.urandom(200_001)),
        ({"key": "x"}, b"\r\n--not-a-boundary\r\n" * 3),
    ],
    ids=["empty", "mixed-values", "boundary-like-content"],
)
def test_parsed_back_in_pieces(fields, content):
    encoder = _MultipartEncoder(fields, io.BytesIO(content))
    pieces = []
    while piece := encoder.read(7919):
        assert len(piece) <= 7919
        pieces.append(piece)
    body = b"".join(pieces)
    assert len(body) == len(encoder)
    form, files = _parse(encoder, body)
    assert form == {k: v.decode() if isinstance(v, bytes) else str(v) for k, v in fields.items()}
    assert files["file"] == ("file", content)


def test_stream_is_sent_from_its_start():
    stream = io.BytesIO(b"whole content")
    stream.seek(0, io.SEEK_END)
    encoder = _MultipartEncoder({}, stream)
    assert _parse(encoder, encoder.read())[1]["file"] == ("file", b"whole content")


def test_unseekable_stream_is_spooled():
    raw = io.BufferedReader(io.BytesIO(b"x" * 100_000))
    raw.seekable = lambda: False
    encoder = _MultipartEncoder({"a": "1"}, raw)
    assert _parse(encoder, b"".join(encoder))[1]["file"] == ("file", b"x" * 100_000)


def test_stream_read_in_bounded_pieces_as_the_body_is_read():
    stream = _RecordingStream(b"y" * 1_000_000)
    encoder = _MultipartEncoder({"a": "1"}, stream)
    assert stream.reads == []
    encoder.read(10)
    assert stream.reads == []  # still in the form fields
    body = b"".join(iter(encoder))
    assert max(stream.reads) <= 1 << 16
    assert len(body) + 10 == len(encoder)


def test_shrunk_stream_is_an_error():
    stream = io.BytesIO(b"abc")
    encoder = _MultipartEncoder({}, stream)
    stream.truncate(1)
    with pytest.raises(IOError, match="ended before its size"):
        encoder.read()


def test_streamed_upload_through_requests(platform):
    upload_url, fields, download_url = _temporary_location(platform)
    content = os.urandom(5 * 1024 * 1024)
    encoder = _MultipartEncoder(fields, io.BytesIO(content))
    response = requests.post(
        upload_url,
        data=encoder,
        headers={"Content-Type": encoder.content_type, **_get_requests_user_agent_header()},
        timeout=10,
    )
    assert response.status_code == 204
    upload = platform.requests[-1]
    assert upload.headers["Content-Length"] == str(len(encoder))
    assert "Transfer-Encoding" not in upload.headers
    assert requests.get(download_url, timeout=10).content == content


def _temporary_location(platform):
    answer = requests.post(
        platform.url + "storage/temporary_file/",
        json={"file_name": ""},
        headers={"Authorization": f"Bearer {platform.token}"},
        timeout=10,
    ).json()
    return answer["temporary_upload_url"], answer["temporary_upload_kwargs"]["data"], answer["temporary_download_url"]
