"""Property tests of the streamed result dictionary: generated JSON documents, read through
streams that return short reads of varying sizes, give the dictionary face that json.loads gives
(values, member order, errors), and the word search, the streams between two strings, the value
streams and the values as files give what their steps, written out in plain Python, give."""

import base64
import gzip
import io
import json
import zlib

from hypothesis import assume, given, settings
from hypothesis import strategies as st

from tarnel.external.ostrel import _StreamedDict

from tests.scale import examples


class ShortReads(io.RawIOBase):
    """Bytes whose reads stop early: a read at offset i returns at most sizes[i % len(sizes)]
    bytes, so the same read gives the same bytes whatever came before it."""

    def __init__(self, data, sizes):
        super().__init__()
        self._data, self._sizes, self._pos = data, sizes, 0

    def readable(self):
        return True

    def seekable(self):
        return True

    def readinto(self, buffer):
        n = min(len(buffer), len(self._data) - self._pos, self._sizes[self._pos % len(self._sizes)])
        n = max(n, 0)
        buffer[:n] = self._data[self._pos : self._pos + n]
        self._pos += n
        return n

    def seek(self, offset, whence=io.SEEK_SET):
        base = {io.SEEK_SET: 0, io.SEEK_CUR: self._pos, io.SEEK_END: len(self._data)}[whence]
        self._pos = max(base + offset, 0)
        return self._pos

    def tell(self):
        return self._pos


class Source:
    """A File stand-in whose binary streams are BytesIO objects or ShortReads."""

    def __init__(self, data, sizes):
        self.data, self.sizes = data, sizes

    def open_binary(self):
        return io.BytesIO(self.data) if self.sizes is None else ShortReads(self.data, self.sizes)


CHUNKINGS = st.none() | st.lists(st.integers(1, 9), min_size=1, max_size=4) | st.lists(
    st.integers(1, 70000), min_size=1, max_size=3)


def failure(call):
    try:
        return call(), None
    except Exception as error:  # noqa: BLE001 (the exception is the outcome compared)
        return None, (type(error), str(error))


# Documents ------------------------------------------------------------------------------------

SCALARS = (st.none() | st.booleans() | st.integers(-10**20, 10**20) | st.floats(allow_nan=True)
           | st.text(st.characters(codec="utf-8", exclude_categories=["Cs"]), max_size=6))
# Objects as member lists, so that a key may come twice.
VALUES = st.recursive(
    SCALARS,
    lambda inner: st.lists(inner, max_size=3).map(lambda items: ("array", items))
    | st.lists(st.tuples(st.sampled_from(["a", "b", "é", "", "a b"]), inner), max_size=3).map(
        lambda members: ("object", members)),
    max_leaves=8,
)
STYLES = st.tuples(st.sampled_from([",", ", ", " ,\n\t"]), st.sampled_from([":", ": ", " :"]),
                   st.booleans())


def text_of(value, style):
    item, key, ascii_only = style
    if isinstance(value, tuple) and value[0] == "array":
        return "[" + item.join(text_of(v, style) for v in value[1]) + "]"
    if isinstance(value, tuple):
        return "{" + item.join(json.dumps(k, ensure_ascii=ascii_only) + key + text_of(v, style)
                               for k, v in value[1]) + "}"
    return json.dumps(value, ensure_ascii=ascii_only)


def broken(data, draw):
    """The document cut short or with one byte replaced."""
    index = draw(st.integers(0, max(len(data) - 1, 0)))
    if draw(st.booleans()):
        return data[:index]
    return data[:index] + bytes([draw(st.sampled_from(b'x"{}[],:\\\xff '))]) + data[index + 1 :]


@st.composite
def documents(draw):
    top = draw(st.lists(st.tuples(st.sampled_from(["a", "b", "é", "k", ""]), VALUES), max_size=4))
    value = ("object", top) if draw(st.integers(0, 5)) else draw(VALUES)
    encoding = draw(st.sampled_from(["utf-8", "utf-8", "utf-16-le", "utf-16", "utf-32-be", "utf-8-sig"]))
    data = text_of(value, draw(STYLES)).encode(encoding)
    if draw(st.integers(0, 4)) == 0:
        data = broken(data, draw)
    return data


def dumped(value):
    """The value as text that tells member order, int from float and true from 1."""
    return json.dumps(value)


@settings(max_examples=examples(200))
@given(documents(), CHUNKINGS, st.sampled_from(["a", "é", "zz", ""]))
def test_the_dictionary_face_reads_as_json_loads_reads(data, sizes, key):
    expected, error = failure(lambda: json.loads(data))
    fresh = lambda: _StreamedDict(Source(data, sizes))  # noqa: E731
    if error is None and not isinstance(expected, dict):
        if expected is None:
            assert fresh().to_dict() is None
            error = (AttributeError, "'NoneType' object has no attribute 'keys'")
        else:
            error = (TypeError, f"Expected dict, got {type(expected).__name__}")
            assert failure(lambda: fresh().to_dict()) == (None, error)
    if error is not None:
        for read in (lambda d: d.keys(), lambda d: key in d, lambda d: d[key], lambda d: d.get(key)):
            assert failure(lambda: read(fresh())) == (None, error)
        if expected is None and error[0] is AttributeError:
            error = (AttributeError, "'NoneType' object has no attribute 'items'")
        assert failure(lambda: fresh().items()) == (None, error)
        return
    d = fresh()
    assert dumped(d.to_dict()) == dumped(expected)
    assert list(d.keys()) == list(expected) and d.keys() is d.keys()
    assert dumped(dict(d.items())) == dumped(expected)
    assert (key in d) == (key in expected)
    if key in expected:
        assert dumped(d[key]) == dumped(d.get(key)) == dumped(expected[key])
    else:
        assert failure(lambda: d[key]) == (None, (KeyError, repr(key)))
        assert d.get(key, "default") == "default"


# The steps of the streaming operations ----------------------------------------------------------


def read_buffer(file, size):
    """Up to `size` bytes: a short read is read on until the buffer is full or the stream ends,
    as reads no longer than the search's overlap would never pass it."""
    buffer = file.read(size)
    while buffer and len(buffer) < size:
        more = file.read(size - len(buffer))
        if not more:
            break
        buffer += more
    return buffer


def find_word_position(file, word, start=0, buffer_size=65536):
    if buffer_size < len(word):
        raise ValueError("The buffer size must be equal or larger than the string being searched for.")
    file.seek(0, io.SEEK_END)
    file_size = file.tell()
    file.seek(start)
    overlap = len(word) - 1
    while True:
        position = file.tell()
        if overlap <= position < file_size:
            file.seek(position - overlap)
        buffer = read_buffer(file, buffer_size)
        if not buffer:
            return -1
        index = buffer.find(word)
        if index != -1:
            return file.tell() - (len(buffer) - index)


def stream_between_strings(file, string_from, string_to=None, start=0, buffer_size=65536):
    pos_start = find_word_position(file, string_from, start=start, buffer_size=buffer_size)
    if pos_start == -1:
        raise ValueError("Could not find " + str(string_from) + " in file.")
    pos_start += len(string_from)
    if string_to:
        pos_end = find_word_position(file, string_to, start=pos_start, buffer_size=buffer_size)
        if pos_end == -1:
            raise ValueError("Could not find " + str(string_to) + " in file.")
    else:
        file.seek(0, io.SEEK_END)
        pos_end = file.tell()
    file.seek(pos_start)
    while True:
        size = min(pos_end - file.tell(), buffer_size)
        if size <= 0:  # an end string found before the start ends the stream at once
            return
        yield file.read(size)


def stream_dict_value(source, encoding, key, buffer_size=65536):
    key_string = ('"' + str(key) + '":').encode(encoding)
    quotes = '"'.encode(encoding)
    with source.open_binary() as file:
        pos = find_word_position(file, key_string)
        if pos == -1:
            raise ValueError("Could not find key " + str(key) + " in file")
        start = pos + len(key_string)
        for piece in stream_between_strings(file, quotes, quotes, start=start, buffer_size=buffer_size):
            yield piece.decode(encoding)


def value_as_file(source, encoding, key, base64_decode, decompress):
    """The value's bytes, or None. A gzip stream that was fed and did not end is, as for the
    kit's own reader, a failure too."""
    piece = 4**8
    base64_decode = base64_decode or decompress
    decompressor = zlib.decompressobj(16 + zlib.MAX_WBITS)
    out, fed = bytearray(), False

    def handle(text):
        nonlocal fed
        data = base64.b64decode(text)
        fed = fed or bool(data)
        out.extend(decompressor.decompress(data) if decompress else data)

    try:
        pending = ""
        for chunk in stream_dict_value(source, encoding, key):
            if not base64_decode:
                out.extend(chunk.encode(encoding))
                continue
            pending += chunk
            while len(pending) >= piece:
                handle(pending[:piece])
                pending = pending[piece:]
        if base64_decode:
            size = piece
            while size >= 4:
                while len(pending) >= size:
                    handle(pending[:size])
                    pending = pending[size:]
                size //= 4
            if pending:
                raise ValueError("Value could not be decoded with base64 properly")
    except ValueError:
        return None
    if decompress and fed and not decompressor.eof:
        return None
    return bytes(out)


def pieces_until_failure(iterator):
    pieces = []
    try:
        for piece in iterator:
            pieces.append(piece)
    except Exception as error:  # noqa: BLE001 (the exception is the outcome compared)
        return pieces, (type(error), str(error))
    return pieces, None


class ReadBytes(io.BytesIO):
    """A BytesIO subclass: read through read, as a stream of unknown kind."""


def stream_of(data, sizes, kind):
    if kind == "short":
        return ShortReads(data, sizes or [1])
    return (io.BytesIO if kind == "bytes" else ReadBytes)(data)


DATA = st.binary(max_size=40) | st.lists(st.sampled_from([b"ab", b'"', b"a", b"\x00", b"b" * 9]),
                                         max_size=12).map(b"".join)
KINDS = st.sampled_from(["bytes", "read", "short"])


@settings(max_examples=examples(300))
@given(DATA, st.data(), st.integers(-1, 45), st.integers(0, 12), KINDS, CHUNKINGS)
def test_word_search_finds_what_its_loop_finds(data, draw, start, buffer_size, kind, sizes):
    word = draw.draw(st.sampled_from([data[i : i + n] for i in range(len(data)) for n in (1, 2, 3)] or [b"a"])
                     | st.binary(min_size=0, max_size=3))
    start = max(start, 0)
    expected = failure(lambda: find_word_position(stream_of(data, sizes, kind), word, start, buffer_size))
    ours = stream_of(data, sizes, kind)
    kit = failure(lambda: _StreamedDict._find_word_position(ours, word, start=start, buffer_size=buffer_size))
    assert kit == expected
    if kit[1] is None and kind != "short":
        reference = stream_of(data, sizes, kind)
        find_word_position(reference, word, start, buffer_size)
        assert ours.tell() == reference.tell()


@settings(max_examples=examples(300))
@given(DATA, st.sampled_from([b'"', b"a", b"ab", b"b\x00"]), st.sampled_from([None, b"", b'"', b"b", b"ba"]),
       st.integers(0, 30), st.integers(1, 12), KINDS, CHUNKINGS)
def test_streams_between_strings_give_what_their_steps_give(data, string_from, string_to, start,
                                                             buffer_size, kind, sizes):
    expected = pieces_until_failure(
        stream_between_strings(stream_of(data, sizes, kind), string_from, string_to, start, buffer_size))
    kit = _StreamedDict._stream_between_strings(stream_of(data, sizes, kind), string_from, string_to,
                                                start=start, buffer_size=buffer_size)
    assert pieces_until_failure(kit) == expected


# Documents for the value streams: string members whose text holds no double quote.
TEXTS = st.text(st.sampled_from("abz09+/=\\ \né€\u0101"), max_size=40)


def base64_values(draw):
    data = draw(st.binary(max_size=300))
    if draw(st.booleans()):
        data = gzip.compress(data)
        if draw(st.integers(0, 3)) == 0:
            data = data[: draw(st.integers(0, len(data)))]  # truncated
    text = base64.b64encode(data).decode()
    if draw(st.integers(0, 4)) == 0:
        index = draw(st.integers(0, len(text)))
        text = text[:index] + draw(st.sampled_from(["=", "!", "\\n", "ab", "é", "=="])) + text[index:]
    return text


@st.composite
def value_documents(draw):
    members = []
    for _ in range(draw(st.integers(1, 4))):
        key = draw(st.sampled_from(["v", "w", "v ", "é"]))
        kind = draw(st.sampled_from(["text", "base64", "base64", "number", "nested"]))
        if kind == "text":
            members.append((key, draw(TEXTS)))
        elif kind == "base64":
            members.append((key, base64_values(draw)))
        elif kind == "number":
            members.append((key, draw(st.integers(-5, 5))))
        else:
            members.append((key, {draw(st.sampled_from(["v", "x"])): draw(TEXTS)}))
    # Mostly as the standard writer writes (no space before the colon, which the search needs).
    style = (draw(st.sampled_from([", ", ",", ",\n"])), draw(st.sampled_from([": ", ":", ": ", " :"])),
             draw(st.booleans()))
    encoding = draw(st.sampled_from(["utf-8", "utf-8", "latin-1", "utf-16-le", "ascii"]))
    text = "{" + style[0].join(json.dumps(k, ensure_ascii=style[2]) + style[1] + json.dumps(v, ensure_ascii=style[2])
                               for k, v in members) + "}"
    try:
        data = text.encode(encoding)
    except UnicodeEncodeError:
        assume(False)
    keys = st.sampled_from([k for k, _ in members])
    key = draw(st.one_of(keys, keys, keys, st.sampled_from(["v", "missing"])))
    return data, encoding, key


@settings(max_examples=examples(300))
@given(value_documents(), st.integers(1, 70) | st.just(65536), CHUNKINGS)
def test_value_streams_give_what_their_steps_give(document, buffer_size, sizes):
    data, encoding, key = document
    source = Source(data, sizes)
    expected = pieces_until_failure(stream_dict_value(source, encoding, key, buffer_size))
    kit = _StreamedDict(source, encoding).stream_dict_value(key, buffer_size=buffer_size)
    assert pieces_until_failure(kit) == expected


@settings(max_examples=examples(300))
@given(value_documents(), st.booleans(), st.booleans(), CHUNKINGS)
def test_values_as_files_give_what_their_steps_give(document, base64_decode, decompress, sizes):
    data, encoding, key = document
    source = Source(data, sizes)
    expected = failure(lambda: value_as_file(source, encoding, key, base64_decode, decompress))
    kit = failure(lambda: _StreamedDict(source, encoding).get_value_as_file(
        key, base64_decode=base64_decode, decompress=decompress))
    if kit[0] is not None:
        kit = kit[0].getvalue_binary(), None
    assert kit == expected


@settings(max_examples=examples(10))
@given(st.integers(49000, 200000), st.booleans(), st.sampled_from([None, [65536], [4096, 70000, 777]]))
def test_long_values_as_files_give_what_their_steps_give(size, decompress, sizes):
    data = bytes(range(256)) * (size // 256)
    packed = gzip.compress(data) if decompress else data
    text = '{"pad": "' + "p" * 70000 + '", "v": "' + base64.b64encode(packed).decode() + '"}'
    source = Source(text.encode(), sizes)
    expected = value_as_file(source, "utf-8", "v", True, decompress)
    assert expected == data
    assert _StreamedDict(source).get_value_as_file("v", decompress=decompress).getvalue_binary() == expected
