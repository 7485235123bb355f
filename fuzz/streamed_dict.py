"""The streamed result dict over arbitrary file bytes: the dict face against json, the value
stream and the value file against the plain steps of the search."""

import base64
import binascii
import json
import zlib

import atheris
from common import run, same_outcome

from tarnel.core import File
from tarnel.external.ostrel import _StreamedDict


def loaded(data):
    value = json.loads(data)
    if value is not None and not isinstance(value, dict):
        raise TypeError(f"Expected dict, got {type(value).__name__}")
    return value


def raw_value(data, key):
    key_text = ('"' + key + '":').encode()
    pos = data.find(key_text)
    if pos < 0:
        raise ValueError(f"Could not find key {key} in file")
    start = data.find(b'"', pos + len(key_text))
    if start < 0:
        raise ValueError("Could not find " + str(b'"') + " in file.")
    end = data.find(b'"', start + 1)
    if end < 0:
        raise ValueError("Could not find " + str(b'"') + " in file.")
    return data[start + 1 : end]


def streamed(data, key, size):
    raw = raw_value(data, key)
    return [raw[i : i + size].decode() for i in range(0, len(raw), size)]


def value_file(data, key, decompress):
    try:
        pending = "".join(streamed(data, key, 65536))
        out, decompressor, fed = b"", zlib.decompressobj(16 + zlib.MAX_WBITS), False
        size = 65536
        while size >= 4:
            while len(pending) >= size:
                piece = base64.b64decode(pending[:size])
                pending = pending[size:]
                fed = fed or bool(piece)
                if decompress and not decompressor.eof:
                    out += decompressor.decompress(piece)
                elif not decompress:
                    out += piece
            size //= 4
        if pending:
            raise ValueError
        # The kit reports a gzip stream that began and did not end as a failed decoding.
        if decompress and fed and not decompressor.eof:
            return None
        return out
    except (ValueError, binascii.Error):
        return None


def test_one_input(data):
    provider = atheris.FuzzedDataProvider(data)
    key = provider.ConsumeUnicodeNoSurrogates(provider.ConsumeIntInRange(0, 8))
    size = provider.ConsumeIntInRange(1, 64)
    decompress = provider.ConsumeBool()
    body = provider.ConsumeBytes(provider.remaining_bytes())
    streamed_dict = _StreamedDict(File.from_data(body))
    same_outcome(lambda: streamed_dict.to_dict(), lambda: loaded(body), compare_messages=False)
    same_outcome(lambda: list(streamed_dict.stream_dict_value(key, buffer_size=size)),
                 lambda: streamed(body, key, size), compare_messages=False)

    def kit_file():
        result = streamed_dict.get_value_as_file(key, decompress=decompress)
        return None if result is None else result.getvalue_binary()

    same_outcome(kit_file, lambda: value_file(body, key, decompress), compare_messages=False)


if __name__ == "__main__":
    run(test_one_input)
