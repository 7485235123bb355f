"""The codec library's base64 against binascii, on every instruction set this processor runs."""

import base64
import binascii
import random

import pytest

import tarnel._bindtest_codec as codec

ALPHABET = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
WHITESPACE = b" \t\r\n\x0b\x0c"
# Every byte outside the alphabet but padding: control characters, punctuation, 0x80 to 0xff.
GARBAGE = bytes(sorted(set(range(256)) - set(ALPHABET) - {ord("=")}))
SIZES = range(301)
# The running interpreter's decoder ends the input at a complete padding, or (newer ones) skips
# every "=" that alphabet characters follow.
RUNNING_RULE = "ends input" if binascii.a2b_base64(b"AB==CD") == b"\x00" else "trailing"


@pytest.fixture(params=[None, "scalar", "sse4.1", "avx2"])
def level(request):
    if request.param is not None and request.param not in codec.base64_levels():
        pytest.skip(f"this processor does not run {request.param}")
    return request.param


def outcome(decode, text):
    """The decoded bytes, or the type and text of the error."""
    try:
        return decode(text)
    except Exception as error:
        return type(error), str(error)


def assert_decodes_alike(texts, level):
    for text in texts:
        assert outcome(lambda t: codec.base64_decode(t, level), text) == outcome(
            binascii.a2b_base64, text), text


def encoded(rng, size):
    return binascii.b2a_base64(rng.randbytes(size), newline=False)


def inserted(rng, text, pool, most):
    """`text` with one to `most` bytes of `pool` put in at random places."""
    text = bytearray(text)
    for _ in range(rng.randint(1, most)):
        text.insert(rng.randrange(len(text) + 1), rng.choice(pool))
    return bytes(text)


def soup(rng, size):
    """Mostly alphabet characters, with padding, line breaks, URL-safe and high bytes among them."""
    odd = b"==\n -_\x80\xff"
    return bytes(rng.choice(odd) if rng.random() < 0.05 else rng.choice(ALPHABET)
                 for _ in range(size * 4 // 3))


def dense_then_clean(rng, size):
    """Whitespace between most characters of the first third, then a clean run."""
    text = encoded(rng, size)
    return inserted(rng, text[:size // 3], WHITESPACE, size // 3 + 1) + text[size // 3:]


# Each maker turns a seeded generator and a data size into one text to decode.
TEXTS = {
    "clean": encoded,
    "unpadded": lambda rng, size: encoded(rng, size).rstrip(b"="),
    "whitespace": lambda rng, size: inserted(rng, encoded(rng, size), WHITESPACE, 8),
    "line breaks": lambda rng, size: base64.encodebytes(rng.randbytes(size)),
    "crlf line breaks": lambda rng, size: base64.encodebytes(rng.randbytes(size)).replace(
        b"\n", b"\r\n"),
    "garbage": lambda rng, size: inserted(rng, encoded(rng, size), GARBAGE, 4),
    "url-safe": lambda rng, size: encoded(rng, size).translate(bytes.maketrans(b"+/", b"-_")),
    "padding inside": lambda rng, size: inserted(rng, encoded(rng, size), b"=", 3),
    "truncated": lambda rng, size: encoded(rng, size)[:rng.randint(0, size * 4 // 3 + 3)],
    "one extra character": lambda rng, size: encoded(rng, size).rstrip(b"=") + b"Q",
    "excess after padding": lambda rng, size: encoded(rng, size) + encoded(rng, rng.randint(0, 40)),
    "padding and whitespace": lambda rng, size: inserted(rng, b"=" * (size % 7), b"= \n", 6),
    "soup": soup,
    "dense then clean": dense_then_clean,
}


@pytest.mark.parametrize("kind", TEXTS)
def test_decoding_matches_binascii(kind, level):
    rng = random.Random(f"decode {kind}")
    assert_decodes_alike([TEXTS[kind](rng, size) for size in SIZES], level)


@pytest.mark.parametrize("text, expected", [
    (b"", b""),
    (b"=", b""),
    (b"====", b""),
    (b"AB==", b"\x00"),
    (b"AB==CD", {"ends input": b"\x00", "trailing": b"\x00\x10\x83"}),
    (b"AB==CD==", {"ends input": b"\x00", "trailing": b"\x00\x10\x83"}),
    (b"ABC=D", {"ends input": b"\x00\x10", "trailing": b"\x00\x10\x83"}),
    (b"AB==C", {"ends input": b"\x00", "trailing": (binascii.Error, "Incorrect padding")}),
    (b"AB==CDE", {"ends input": b"\x00", "trailing": (
        binascii.Error, "Invalid base64-encoded string: number of data characters (5) cannot be "
                        "1 more than a multiple of 4")}),
    (b"ABC=", b"\x00\x10"),
    (b"AB=\n=", b"\x00"),
    (b"A", (binascii.Error, "Invalid base64-encoded string: number of data characters (1) "
                            "cannot be 1 more than a multiple of 4")),
    (b"QUJD" * 10 + b"Q===", (binascii.Error, "Invalid base64-encoded string: number of data "
                                              "characters (41) cannot be 1 more than a multiple "
                                              "of 4")),
    (b"AB", (binascii.Error, "Incorrect padding")),
    (b"AB=C", (binascii.Error, "Incorrect padding")),
    (b"QUJD" * 16 + b"AB=", (binascii.Error, "Incorrect padding")),
])
def test_decoding_edges(text, expected, level):
    by_rule = expected if isinstance(expected, dict) else dict.fromkeys(
        ("ends input", "trailing"), expected)
    for rule, wanted in by_rule.items():
        assert outcome(lambda t: codec.base64_decode(t, level, rule), text) == wanted, rule
    assert outcome(lambda t: codec.base64_decode(t, level), text) == by_rule[RUNNING_RULE]
    assert outcome(binascii.a2b_base64, text) == by_rule[RUNNING_RULE]


def without_inner_padding(text):
    """`text` less every "=" that an alphabet character follows: what either decoder reads alike."""
    last = max((i for i, ch in enumerate(text) if ch in ALPHABET), default=-1)
    return bytes(ch for i, ch in enumerate(text) if ch != ord("=") or i > last)


@pytest.mark.parametrize("kind", ["padding inside", "excess after padding", "soup"])
def test_the_trailing_rule_is_the_standard_decoder_on_trailing_padding_alone(kind, level):
    # On any interpreter: with the inner padding gone, both rules and both decoders agree.
    rng = random.Random(f"trailing {kind}")
    for text in [TEXTS[kind](rng, size) for size in SIZES]:
        assert outcome(lambda t: codec.base64_decode(t, level, "trailing"), text) == outcome(
            binascii.a2b_base64, without_inner_padding(text)), text


def test_every_byte_at_every_place_of_a_block(level):
    # 64 characters span two blocks of the wider kernel and four of the narrower one.
    clean = encoded(random.Random("blocks"), 96)[:64]
    texts = [clean[:place] + bytes([byte]) + clean[place + 1:]
             for byte in range(256) for place in range(64)]
    assert_decodes_alike(texts, level)


@pytest.mark.parametrize("kind", [
    "clean", "line breaks", "crlf line breaks", "whitespace", "garbage", "padding inside"])
@pytest.mark.parametrize("size", [1 << 16, (1 << 20) + 1])
def test_decoding_large_texts(kind, size, level):
    assert_decodes_alike([TEXTS[kind](random.Random(f"large {kind}"), size)], level)


ENCODED_DATA = [
    *(random.Random(f"encode {size}").randbytes(size) for size in SIZES),
    bytes(range(256)) * 3,
    b"\x00" * 100,
    b"\xff" * 100,
    random.Random("encode large").randbytes((1 << 20) + 2),
]


def test_encoding_matches_binascii(level):
    for data in ENCODED_DATA:
        text = codec.base64_encode(data, level)
        assert text == binascii.b2a_base64(data, newline=False), data
        assert codec.base64_decode(text, level) == data
