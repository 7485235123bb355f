"""The byte search of the codec library against bytes.find, on every instruction set."""

import random

import pytest

import tarnel._bindtest_codec as codec

LEVELS = codec.base64_levels()


def cases():
    rng = random.Random(11)
    yield b"", b"", "empty"
    yield b"abc", b"", "empty word"
    yield b"ab", b"abc", "word longer than data"
    yield b"x" * 100 + b'"output":', b'"output":', "at the end"
    yield b'"output":' + b"x" * 100, b'"output":', "at the start"
    yield b"a" * 1000 + b"ab", b"ab", "late in a run of first bytes"
    yield b"ab" * 500, b"ba", "every position a candidate"
    yield b"abcabd" * 200 + b"abcabe", b"abcabe", "first and last bytes match often"
    yield b"q" * 4096, b"qqqqq", "word of repeated bytes"
    yield b"z" * 1000, b'"absent":', "absent"
    yield b"xy" * 40, b"y", "one byte"
    for size in (31, 32, 33, 63, 64, 65, 95, 1000, 70_000):
        data = bytes(rng.choice(b"abc\"") for _ in range(size))
        for k in (2, 3, 9, 40, 64, 65, 100):
            start = rng.randrange(max(1, size - k))
            yield data, data[start:start + k], f"random {size} {k} present"
            yield data, bytes(rng.choice(b"abc") for _ in range(k)), f"random {size} {k}"
    for at in range(0, 70):
        yield b"\0" * at + b"key" + b"\0" * 5, b"key", f"at {at}"
        yield b"\0" * at + b"ke", b"key", f"cut at {at}"


@pytest.mark.parametrize("level", LEVELS)
def test_find_bytes_matches_bytes_find(level):
    for data, word, what in cases():
        assert codec.find_bytes(data, word, level) == data.find(word), what
