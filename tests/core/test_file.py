import gc
import io
import os

import pytest
import requests

from tarnel.core import File


def test_new_file_is_written_once_then_read_by_several_readers():
    file = File()
    with file.open(encoding="utf-8") as w:
        w.write("héllo wörld")
    with file.open_binary() as a, file.open_binary() as b:
        assert a.read(3) == "hé".encode()
        assert b.read() == "héllo wörld".encode()
        a.seek(1)
        assert a.tell() == 1
        with pytest.raises(io.UnsupportedOperation):
            a.write(b"x")
    with file.open() as r:
        assert r.read() == "héllo wörld"
    assert file.getvalue() == "héllo wörld"


def test_new_file_written_through_its_source_path():
    # An outside library may write the new file's local path instead of a stream.
    file = File()
    assert os.path.getsize(file.source) == 0
    with open(file.source, "wb") as w:
        w.write(b"model")
    with file.open_binary() as r:
        assert r.read() == b"model"


def test_binary_writer_of_new_file():
    file = File()
    with file.open_binary() as w:
        w.write(b"\x00\x01" * 100_000)
    assert file.getvalue_binary() == b"\x00\x01" * 100_000


@pytest.mark.parametrize("data, expected", [(b"\xff\x00", b"\xff\x00"), ("π", "π".encode()), (b"", b"")])
def test_from_data(data, expected):
    file = File.from_data(data)
    assert file.getvalue_binary() == expected
    with file.open_binary() as r:
        assert r.read() == expected


@pytest.mark.parametrize("data", [None, 5, ["a"]])
def test_from_data_refuses_other_types(data):
    with pytest.raises(TypeError):
        File.from_data(data)


def test_from_path_reads_only_when_opened(tmp_path):
    path = tmp_path / "later.txt"
    file = File.from_path(path)
    path.write_bytes(b"written after from_path")
    assert file.source == str(path)
    assert file.getvalue_binary() == b"written after from_path"


def test_from_path_of_a_temporary_file_keeps_it_alive():
    written = File()
    with written.open_binary() as w:
        w.write(b"kept")
    view = File.from_path(written.source)
    path = written.source
    del written
    gc.collect()
    assert view.getvalue_binary() == b"kept"
    del view
    gc.collect()
    assert not os.path.exists(path)


@pytest.mark.parametrize("make", [File, lambda: File.from_data(b"x")], ids=["new", "from_data"])
def test_temporary_storage_removed_with_the_file(make):
    file = make()
    path = file.source
    assert os.path.exists(path)
    del file
    gc.collect()
    assert not os.path.exists(path)


def test_from_path_file_is_not_removed(tmp_path):
    path = tmp_path / "own.bin"
    path.write_bytes(b"mine")
    File.from_path(path).getvalue_binary()
    gc.collect()
    assert path.read_bytes() == b"mine"


def test_copy_is_local_and_independent(tmp_path):
    path = tmp_path / "a.bin"
    path.write_bytes(b"first")
    copy = File.from_path(path).copy()
    path.write_bytes(b"second")
    assert copy.getvalue_binary() == b"first"
    assert copy.source != str(path)


class TestFromUrl:
    @pytest.fixture
    def stored(self, platform):
        content = os.urandom(3 * 1024 * 1024 + 17)
        return platform.store_file(content), content

    def test_downloads_lazily_once_with_headers(self, platform, stored):
        url, content = stored
        file = File.from_url(url, headers={"User-Agent": "test-agent", "X-Extra": "1"})
        assert platform.requests == []
        assert file.url == url
        assert file.headers == {"User-Agent": "test-agent", "X-Extra": "1"}
        assert file.getvalue_binary() == content
        with file.open_binary() as r:
            r.seek(-17, io.SEEK_END)
            assert r.read() == content[-17:]
        assert os.path.getsize(file.source) == len(content)
        (request,) = platform.requests
        assert (request.method, request.url) == ("GET", url)
        assert request.headers["User-Agent"] == "test-agent"
        assert request.headers["X-Extra"] == "1"

    def test_copy_is_a_local_file(self, platform, stored):
        url, content = stored
        copy = File.from_url(url).copy()
        assert copy.url is None
        assert copy.getvalue_binary() == content
        assert len(platform.requests) == 1

    def test_failed_download_raises_http_error(self, platform):
        file = File.from_url(platform.root_url + "presigned/objects/missing")
        with pytest.raises(requests.HTTPError, match="404"):
            file.getvalue_binary()
