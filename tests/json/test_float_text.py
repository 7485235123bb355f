"""The writer's float text equals the interpreter's repr: a compiled loop over the edge doubles and
ten million pseudo-random ones (raw bit patterns, short decimals, values around the switches
between positional and exponent forms)."""

import json
import math
import struct

import pytest

import tarnel._bindtest_json as bt


@pytest.mark.parametrize("seed", [1, 20261218])
def test_float_text_equals_repr(seed, sanitized):
    count = 10**5 if sanitized else 5 * 10**6
    compared, mismatches = bt.float_repr_mismatches(count, seed)
    assert mismatches == [] and compared > count


@pytest.mark.parametrize("bits", [0x0000000000000001, 0x000FFFFFFFFFFFFF, 0x0010000000000000,
                                  0x7FEFFFFFFFFFFFFF, 0x3FB999999999999A, 0x4341C37937E08000,
                                  0x8000000000000000, 0x7FF8000000000000, 0xFFF0000000000000])
def test_float_text_in_documents(bits):
    v = struct.unpack("<d", struct.pack("<Q", bits))[0]
    doc = [v, {"k": v}, -v if not math.isnan(v) else v]
    assert bt.json_dumps(doc) == json.dumps(doc)
