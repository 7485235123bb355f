"""The streamed result dictionary: dictionary face, word search, value streams and decoding."""

import base64
import gzip
import io
import json
import logging
import random

import pytest

from tarnel.core import File
from tarnel.external.ostrel import RESULT_CONTENT_NOT_PRESENT, _StreamedDict


def streamed(text, encoding="utf-8"):
    return _StreamedDict(File.from_data(text.encode(encoding) if isinstance(text, str) else text),
                         encoding)


class CountingFile:
    """A File whose binary opens are counted."""

    def __init__(self, data):
        self.file = File.from_data(data)
        self.opens = 0

    def open_binary(self):
        self.opens += 1
        return self.file.open_binary()


def test_dictionary_face():
    source = CountingFile(b'{"a": 1, "b": [2, 3], "c": null}')
    d = _StreamedDict(source)
    assert d.encoding == "utf-8"
    keys = d.keys()
    assert keys is d.keys() and list(keys) == ["a", "b", "c"]
    assert source.opens == 1
    assert "a" in d and "z" not in d and source.opens == 1
    assert d.get("z", 5) == 5 and source.opens == 1
    assert d["b"] == [2, 3] and source.opens == 2
    assert d.get("c", 5) is None
    with pytest.raises(KeyError) as info:
        d["z"]
    assert info.value.args == ("z",)
    assert dict(d.items()) == {"a": 1, "b": [2, 3], "c": None}
    assert d.to_dict() is not d.to_dict()


def test_to_dict_results():
    assert streamed("null").to_dict() is None
    assert streamed('{"é": 1}', "utf-16").to_dict() == {"é": 1}
    with pytest.raises(TypeError, match="^Expected dict, got list$"):
        streamed("[1]").to_dict()
    with pytest.raises(json.JSONDecodeError):
        streamed("{").keys()


def test_constructors_and_argument_checks(platform):
    d = _StreamedDict.from_dict({"k": "v", "é": "ü"}, "ascii")
    assert d._file.getvalue_binary() == b'{"k": "v", "\\u00e9": "\\u00fc"}'
    assert list(d.stream_dict_value("k")) == ["v"]
    url = platform.store_file(b'{"x": "remote"}')
    remote = _StreamedDict.from_url(url)
    assert remote.to_dict() == {"x": "remote"} and remote.to_dict() == {"x": "remote"}
    assert sum(1 for r in platform.requests if r.method == "GET") == 1
    with pytest.raises(TypeError, match=r"Argument 'd' has incorrect type \(expected dict, got list\)"):
        _StreamedDict.from_dict([])
    with pytest.raises(TypeError, match=r"Argument 'encoding' has incorrect type"):
        _StreamedDict(File.from_data(b"{}"), b"utf-8")
    with pytest.raises(TypeError, match=r"Argument 'key' has incorrect type"):
        d.get_value_as_file(1)


# Word search ------------------------------------------------------------------------------------

@pytest.mark.parametrize(
    "data, word, start, buffer_size, expected",
    [(b"abcdef", b"cd", 0, 65536, 2), (b"abcdef", b"zz", 0, 65536, -1),
     (b"abcdef", b"cd", 6, 65536, -1), (b"abcdef", b"cd", 60, 65536, -1),
     (b"abcdef", b"ef", 0, 2, 4), (b"abcdef", b"cde", 0, 3, 2),
     (b"aaXaa", b"X", 3, 1, -1), (b"x" * 70000 + b"KEY", b"KEY", 0, 65536, 70000),
     (b"x" * 65535 + b"KEY", b"KEY", 0, 65536, 65535), (b"abab", b"ab", 2, 4, 2)],
)
def test_find_word_position(data, word, start, buffer_size, expected):
    assert _StreamedDict._find_word_position(io.BytesIO(data), word, start=start,
                                             buffer_size=buffer_size) == expected


def test_find_word_position_rules():
    with pytest.raises(ValueError, match="^The buffer size must be equal or larger than the string"):
        _StreamedDict._find_word_position(io.BytesIO(b"abc"), b"abc", buffer_size=2)
    # The first read steps back len(word) - 1 bytes from the start: an earlier hit is found.
    assert _StreamedDict._find_word_position(io.BytesIO(b"xabcx"), b"abc", start=2) == 1
    assert _StreamedDict._find_word_position(io.StringIO("text search"), "search") == 5


class OneByteReads(io.RawIOBase):
    """A raw stream that returns one byte per read."""

    def __init__(self, data):
        super().__init__()
        self.data, self.pos, self.reads = data, 0, 0

    def readable(self):
        return True

    def seekable(self):
        return True

    def readinto(self, buffer):
        self.reads += 1
        chunk = self.data[self.pos : self.pos + min(1, len(buffer))]
        buffer[: len(chunk)] = chunk
        self.pos += len(chunk)
        return len(chunk)

    def seek(self, offset, whence=io.SEEK_SET):
        self.pos = offset + (len(self.data) if whence == io.SEEK_END else 0)
        return self.pos

    def tell(self):
        return self.pos


@pytest.mark.parametrize("word, start, buffer_size, expected", [
    (b"KEY", 0, 3, 6), (b"KEY", 0, 65536, 6), (b"KEY", 8, 3, 6), (b"KEY", 9, 3, -1), (b"zz", 0, 2, -1), (b"x", 2, 1, 3),
])  # fmt: skip
def test_find_word_position_reads_on_after_short_reads(word, start, buffer_size, expected):
    # A read no longer than len(word) - 1 bytes would step back to where it began, for ever.
    stream = OneByteReads(b"abcxyxKEYz")
    assert _StreamedDict._find_word_position(stream, word, start=start, buffer_size=buffer_size) == expected
    assert stream.reads < 40


def test_values_stream_from_short_reads():
    class Source:
        def open_binary(self):
            return OneByteReads(b'{"pad": 1, "key": "YWJjZGVm"}')

    d = _StreamedDict(Source())
    assert list(d.stream_dict_value("key", buffer_size=4)) == ["Y", "W", "J", "j", "Z", "G", "V", "m"]
    assert d.get_value_as_file("key").getvalue_binary() == b"abcdef"


class ReadOnlyBytes(io.BytesIO):
    """A subclass: the word search reads it through read, as the plain loop does."""


@pytest.mark.parametrize("start", [0, 1, 2, 7, 99990, 99999, 10**6])
@pytest.mark.parametrize("word, buffer_size", [(b"KEY", 3), (b"KEY", 4096), (b"KEY", 65536),
                                               (b"K", 1), (b"none", 65536)])
def test_find_word_position_reused_buffer_matches_reads(word, buffer_size, start):
    data = (b"xKEYx" + b"y" * 20000) * 5
    fast, plain = io.BytesIO(data), ReadOnlyBytes(data)
    found = [_StreamedDict._find_word_position(f, word, start=start, buffer_size=buffer_size)
             for f in (fast, plain)]
    overlap = len(word) - 1
    first = start - overlap if overlap <= start else start  # the first read steps back
    assert found[0] == found[1] == (data.find(word, first) if start < len(data) else -1)
    assert fast.tell() == plain.tell()


def test_stream_between_strings():
    f = io.BytesIO(b'..."value"...')
    pieces = _StreamedDict._stream_between_strings(f, b'"', b'"', buffer_size=2)
    assert list(pieces) == [b"va", b"lu", b"e"]
    assert b"".join(_StreamedDict._stream_between_strings(io.BytesIO(b"a:rest"), b":")) == b"rest"
    lazy = _StreamedDict._stream_between_strings(io.BytesIO(b"none"), b'"', b'"')
    with pytest.raises(ValueError, match="^Could not find b'\"' in file.$"):
        next(lazy)
    with pytest.raises(ValueError, match="^Could not find b'!' in file.$"):
        list(_StreamedDict._stream_between_strings(io.BytesIO(b'"abc'), b'"', b"!"))


# Value streams ----------------------------------------------------------------------------------

def test_stream_dict_value():
    d = streamed('{"nested": {"k": "inner"}, "k": "outer", "n": 5, "e": "", "s": "a\\nb"}')
    assert list(d.stream_dict_value("k")) == ["inner"]
    assert list(d.stream_dict_value("e")) == []
    assert "".join(d.stream_dict_value("s", buffer_size=1)) == "a\\nb"
    assert list(d.stream_dict_value("n")) == ["e"]  # the text between the next two quotes
    lazy = d.stream_dict_value("missing")
    with pytest.raises(ValueError, match="^Could not find key missing in file$"):
        next(lazy)


def test_stream_dict_value_straddling_reads():
    value = "v" * 100000
    d = streamed('{"pad": "' + "p" * 65530 + '", "key": "' + value + '"}')
    pieces = list(d.stream_dict_value("key"))
    assert "".join(pieces) == value and max(map(len, pieces)) == 65536


def test_generators_are_lazy_and_use_overrides():
    calls = []

    class Custom(_StreamedDict):
        @staticmethod
        def _find_word_position(file, word, *, start=0, buffer_size=65536):
            calls.append(word)
            return _StreamedDict._find_word_position(file, word, start=start, buffer_size=buffer_size)

        def stream_dict_value(self, key, *, buffer_size=65536):
            calls.append("stream")
            return super().stream_dict_value(key, buffer_size=buffer_size)

    d = Custom(File.from_data(b'{"k": "YWJj"}'))
    lazy = d.stream_dict_value("k", buffer_size="not a number")
    assert calls == ["stream"]
    with pytest.raises(TypeError):
        next(lazy)
    calls.clear()
    assert d.get_value_as_file("k").getvalue_binary() == b"abc"
    assert calls == ["stream", b'"k":', b'"', b'"']
    d._file = None
    d.stream_dict_value("k")  # attributes are read on the first request only


def test_stream_dict_value_closes_its_stream():
    opened = []

    class Tracking:
        def __init__(self):
            self.file = File.from_data(b'{"k": "abcdef"}')

        def open_binary(self):
            stream = self.file.open_binary()
            opened.append(stream)
            return stream

    d = _StreamedDict(Tracking())
    it = d.stream_dict_value("k", buffer_size=2)
    assert opened == []
    assert next(it) == "ab"
    assert not opened[0].closed
    it.close()
    assert opened[0].closed
    list(d.stream_dict_value("k"))
    assert opened[1].closed


# Values as files --------------------------------------------------------------------------------

def value_file(value, **flags):
    return streamed('{"other": 1, "v": "' + value + '"}').get_value_as_file("v", **flags)


@pytest.mark.parametrize("size", [0, 3, 49152, 49155, 10**5, 3 * 65536 + 1])
def test_get_value_as_file_decodes(size):
    data = random.Random(size).randbytes(size)
    result = value_file(base64.b64encode(data).decode())
    assert result.getvalue_binary() == data


@pytest.mark.parametrize("size", [0, 10, 200000])
def test_get_value_as_file_decompresses(size):
    data = random.Random(size).randbytes(size // 2) * 2
    packed = base64.b64encode(gzip.compress(data)).decode()
    assert value_file(packed, decompress=True).getvalue_binary() == data
    assert value_file(packed, base64_decode=False, decompress=True).getvalue_binary() == data


def test_get_value_as_file_raw_text():
    assert value_file("a\\u00e9", base64_decode=False).getvalue_binary() == b"a\\u00e9"
    assert value_file("", base64_decode=False).getvalue_binary() == b""
    for flags in ({}, {"decompress": True}, {"base64_decode": False, "decompress": True}):
        assert value_file("", **flags).getvalue_binary() == b""


@pytest.mark.parametrize(
    "text",
    ["QUJDREVGR0hJ", "QUJD" + "\\n" + "REVG", "QUJDRE", "x" * 65538, "QUJD!é!REVG"],
)
def test_get_value_as_file_failures_return_none(text, caplog):
    with caplog.at_level(logging.ERROR, logger="tarnel.external.ostrel"):
        result = value_file(text)
    # In the file, "\\n" is a backslash and an "n": the second quantum lacks a character.
    if text == "QUJDREVGR0hJ":
        assert result is not None
    else:
        assert result is None
        assert [r.getMessage() for r in caplog.records] == [RESULT_CONTENT_NOT_PRESENT]


def test_get_value_as_file_missing_key_and_not_gzip(caplog):
    assert streamed('{"a": "b"}').get_value_as_file("zz") is None
    assert caplog.records[-1].getMessage() == RESULT_CONTENT_NOT_PRESENT
    import zlib

    with pytest.raises(zlib.error, match="^Error -3 while decompressing data: incorrect header check$"):
        value_file(base64.b64encode(b"not gzip data").decode(), decompress=True)


def test_not_gzip_refused_at_its_first_piece():
    # The first piece of 16 characters decodes to bytes that are not gzip; the rest would fail
    # base64 later on. The inflater's refusal comes first, as it does piece by piece.
    import zlib

    text = "::\x001\x08\x00\x19:\x19HHHHHHHHHH\x08HHNHHHH\x03\x00\x00\x00HHHHHH\x14aAA\x00\x19:"
    with pytest.raises(zlib.error, match="^Error -3 while decompressing data: incorrect header check$"):
        streamed('{"":"' + text + '"}').get_value_as_file("", decompress=True)


def test_truncated_gzip_is_a_decoding_failure(caplog):
    packed = gzip.compress(random.Random(1).randbytes(5000))
    truncated = base64.b64encode(packed[: len(packed) // 2 // 3 * 3]).decode()
    with caplog.at_level(logging.ERROR, logger="tarnel.external.ostrel"):
        assert value_file(truncated, decompress=True) is None
    assert caplog.records[-1].getMessage() == (
        "Value of key v could not be decompressed: the gzip stream is truncated")
    # Data after the end of the first gzip member is ignored.
    extra = base64.b64encode(gzip.compress(b"one") + b"trailing junk!").decode()
    assert value_file(extra, decompress=True).getvalue_binary() == b"one"


def test_get_value_as_file_result_is_a_readable_file():
    result = value_file(base64.b64encode(b"content").decode())
    assert isinstance(result, File)
    with open(result.source, "rb") as f:
        assert f.read() == b"content"


# The one-pass route of get_value_as_file against the general one --------------------------------

class GeneralRoute(_StreamedDict):
    """Overrides the word search with itself, which keeps get_value_as_file on the general route."""

    @staticmethod
    def _find_word_position(file, word, *, start=0, buffer_size=65536):
        return _StreamedDict._find_word_position(file, word, start=start, buffer_size=buffer_size)


def value_outcome(cls, data, encoding, flags):
    d = cls(File.from_data(data), encoding)
    try:
        result = d.get_value_as_file("v", **flags)
    except Exception as error:  # noqa: BLE001 (the exception is the outcome compared)
        return type(error), str(error)
    return None if result is None else result.getvalue_binary()


def encoded(size, seed=0):
    return base64.b64encode(random.Random(seed).randbytes(size))


BLOCK = 1 << 20
CORRUPT_GZIP = base64.b64encode(b"\x1f\x8b\x08\x00" + b"\xff" * 200)


@pytest.mark.parametrize(
    "value, tail, encoding, flags, outcome",
    [
        (encoded(49152), b'"}', "utf-8", {}, "data"),  # one whole piece
        (encoded(BLOCK // 4 * 3 - 3), b'"}', "utf-8", {}, "data"),  # closing quote ends a block
        (encoded(BLOCK // 4 * 3), b'"}', "utf-8", {}, "data"),  # closing quote starts a block
        (encoded(BLOCK // 4 * 3 + 3), b'"}', "latin-1", {}, "data"),
        (encoded(3 * BLOCK // 2) + b"\\n" + encoded(30), b'"}', "UTF-8", {}, None),
        (encoded(200000)[:-1], b'"}', "utf-8", {}, None),  # not a whole base64 quantum
        (encoded(200000), b"", "utf-8", {}, None),  # no closing quote: runs to the end of file
        (CORRUPT_GZIP, b"", "utf-8", {"decompress": True}, None),  # a zlib error, then no end
        (CORRUPT_GZIP, b'"}', "utf-8", {"decompress": True}, "zlib.error"),
        (encoded(70000) + "é".encode() + encoded(90), b'"}', "utf-8", {}, None),
        (encoded(65535 // 4 * 3) + b"A" + "é".encode() + encoded(9), b'"}', "utf-8", {}, None),
        (encoded(100) + b"\xff", b'"}', "utf-8", {}, None),  # does not decode
        (encoded(100) + "é".encode(), b'"}', "ascii", {}, None),
        (base64.b64encode(gzip.compress(encoded(300000))), b'"}', "utf-8", {"decompress": True},
         "data"),
        (encoded(1000), b'"}', "utf-16-le", {}, "data"),
    ],
)
def test_one_pass_route_matches_general_route(value, tail, encoding, flags, outcome):
    data = ('{"log": "' + "x" * 70000 + '", "v": "').encode(encoding)
    rest = value + tail
    data += rest.decode("latin-1").encode(encoding) if encoding == "utf-16-le" else rest
    one_pass = value_outcome(_StreamedDict, data, encoding, flags)
    assert one_pass == value_outcome(GeneralRoute, data, encoding, flags)
    if outcome == "data":
        data = base64.b64decode(value)
        assert one_pass == (gzip.decompress(data) if flags else data)
    elif outcome:
        assert one_pass[0].__module__ + "." + one_pass[0].__name__ == outcome
    else:
        assert one_pass is None


def test_one_pass_route_only_for_own_methods():
    calls = []

    class Custom(_StreamedDict):
        @classmethod
        def _stream_between_strings(cls, file, string_from, string_to=None, *, start=0,
                                    buffer_size=65536):
            calls.append(start)
            return super()._stream_between_strings(file, string_from, string_to, start=start,
                                                   buffer_size=buffer_size)

    data = b'{"v": "YWJj"}'
    assert Custom(File.from_data(data)).get_value_as_file("v").getvalue_binary() == b"abc"
    assert calls == [5]
    d = _StreamedDict(File.from_data(data))
    d.stream_dict_value = lambda key: iter(["ZGVm"])
    assert d.get_value_as_file("v").getvalue_binary() == b"def"


def altered(data, index, mask):
    return data[:index] + bytes([data[index] ^ mask]) + data[index + 1:]


GZIP_VALUE = gzip.compress(random.Random(2).randbytes(200000) + b"a" * 70000)


@pytest.mark.parametrize(
    "packed",
    [GZIP_VALUE, GZIP_VALUE + b"junk", altered(GZIP_VALUE, -8, 1), altered(GZIP_VALUE, -1, 1),
     altered(GZIP_VALUE, 3, 0x20), altered(GZIP_VALUE, 3, 0x02), altered(GZIP_VALUE, 2, 1),
     altered(GZIP_VALUE, 100000, 0xff)],
    ids=["whole", "trailing", "data check", "length check", "reserved flag", "header check",
         "method", "corrupt data"],
)
def test_gzip_values_inflate_as_zlib_does(packed):
    import zlib

    try:
        expected = zlib.decompressobj(16 + zlib.MAX_WBITS).decompress(packed)
    except zlib.error as error:
        with pytest.raises(zlib.error) as info:
            value_file(base64.b64encode(packed).decode(), decompress=True)
        assert str(info.value) == str(error)
    else:
        result = value_file(base64.b64encode(packed).decode(), decompress=True)
        assert result.getvalue_binary() == expected


def test_gzip_values_without_isal():
    import subprocess
    import sys

    script = """
import sys
sys.modules["isal"] = None
import base64, gzip, zlib
from tarnel.core import File
from tarnel.external.ostrel import _StreamedDict
def value(packed):
    text = '{"v": "' + base64.b64encode(packed).decode() + '"}'
    return _StreamedDict(File.from_data(text.encode())).get_value_as_file("v", decompress=True)
assert value(gzip.compress(b"abc" * 100000)).getvalue_binary() == b"abc" * 100000
try:
    value(b"not gzip data")
except zlib.error as error:
    print(error)
"""
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert out.stdout == "Error -3 while decompressing data: incorrect header check\n"
