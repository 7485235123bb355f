"""The streamed result dict over arbitrary file bytes: the dict face against json, the value
stream and the value file against the plain-Python twins of the property tests."""

import json

import atheris
from common import run, same_outcome, twins

from tarnel.core import File
from tarnel.external.ostrel import _StreamedDict

twin = twins("ostrel/test_streamed_properties.py")


def loaded(data):
    value = json.loads(data)
    if value is not None and not isinstance(value, dict):
        raise TypeError(f"Expected dict, got {type(value).__name__}")
    return value


def test_one_input(data):
    provider = atheris.FuzzedDataProvider(data)
    key = provider.ConsumeUnicodeNoSurrogates(provider.ConsumeIntInRange(0, 8))
    size = provider.ConsumeIntInRange(1, 64)
    decode, decompress = provider.ConsumeBool(), provider.ConsumeBool()
    source = File.from_data(provider.ConsumeBytes(provider.remaining_bytes()))
    streamed_dict = _StreamedDict(source)
    same_outcome(lambda: streamed_dict.to_dict(), lambda: loaded(source.getvalue_binary()),
                 compare_messages=False)
    same_outcome(lambda: list(streamed_dict.stream_dict_value(key, buffer_size=size)),
                 lambda: list(twin.stream_dict_value(source, "utf-8", key, size)),
                 compare_messages=False)

    def kit_file():
        result = streamed_dict.get_value_as_file(key, base64_decode=decode, decompress=decompress)
        return None if result is None else result.getvalue_binary()

    same_outcome(kit_file, lambda: twin.value_as_file(source, "utf-8", key, decode, decompress),
                 compare_messages=False)


if __name__ == "__main__":
    run(test_one_input)
