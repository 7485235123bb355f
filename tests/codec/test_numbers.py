"""The codec library's number readers against float(), int() and pandas' column conversion: a
reader that takes a text gives exactly what they give (sign of zero included), and it takes every
text of the plain grammar within the range it promises."""

import math
import re
import sys

import pandas as pd
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel._bindtest_codec as codec
from tests.scale import examples

ASCII_BLANKS = " \t\n\x0b\x0c\r"
PLAIN = re.compile(r"([+-]?)([0-9]*)(?:(\.)([0-9]*))?(?:[eE]([+-]?[0-9]+))?")
INT64 = range(-(2**63), 2**63)
# pandas before 3.1 reads a few long texts a unit in the last place away from float(); the column
# reader gives float()'s value, as later pandas does. pandas is the reference where it is exact.
PANDAS_EXACT = pd.to_numeric(pd.Series(["9223372036854775807", "1e-30", "0.5"])).tolist()[:2] == [
    float("9223372036854775807"), 1e-30]


def plain_parts(text):
    """(digits, fraction, exponent or None) of a text of the plain grammar, else None."""
    m = PLAIN.fullmatch(text)
    if m is None or not (m[2] or m[4]):
        return None
    return m[2] + (m[4] or ""), m[4] or "", m[5], m[3] is not None


def outcome(convert, text):
    try:
        return convert(text)
    except (ValueError, OverflowError):
        return None


def same_float(a, b):
    return a.hex() == b.hex()


def check_python_float(text):
    got = codec.python_float(text)
    expected = outcome(float, text)
    if got is not None:
        assert expected is not None and same_float(got, expected), text
        return
    parts = plain_parts(text.strip(ASCII_BLANKS))
    if parts is None or expected is None:
        return
    # Declined: only a value that leaves the normal range.
    nonzero = parts[0].strip("0") != ""
    assert not (0 < abs(expected) < math.inf and abs(expected) >= sys.float_info.min) and (
        expected != 0 or nonzero), text


def check_python_int(text):
    got = codec.python_int(text)
    expected = outcome(int, text)
    if got is not None:
        assert got == expected, text
        return
    parts = plain_parts(text.strip(ASCII_BLANKS))
    if parts is not None and not parts[3] and parts[2] is None and len(parts[0]) <= 18:
        pytest.fail(f"{text!r} declined")


def check_column_number(text):
    got = codec.column_number(text)
    parts = plain_parts(text)
    if isinstance(got, tuple):
        integer, number = got
        assert parts is not None and not parts[3] and parts[2] is None, text
        column = pd.to_numeric(pd.Series([text]))
        assert column.dtype == "int64" and column[0] == integer == int(text), text
        assert same_float(float(text), number), text
        if PANDAS_EXACT:
            decimal = pd.to_numeric(pd.Series([text, "0.5"]))
            assert same_float(float(decimal[0]), number), text
        return
    if isinstance(got, float):
        column = pd.to_numeric(pd.Series([text]))
        assert column.dtype == "float64", text
        assert same_float(float(text), got), text
        assert not PANDAS_EXACT or same_float(float(column[0]), got), text
        return
    assert got is None
    if parts is None:
        return
    digits, fraction, exponent, point = parts
    if not point and exponent is None:
        assert int(text) not in INT64, text
        return
    scale = int(exponent or 0) - len(fraction)
    assert len(digits.lstrip("0")) > 15 or not -22 <= scale <= 22, text


CASES = [
    "0", "-0", "+0", "-0.0", "+0.0", "007", "-007.50", ".5", "5.", "-.5", "+5.", ".", "-", "+",
    "", "e5", "1e", "1e+", "1e-", "1E5", "1e+05", "-2E-2", "1e22", "1e23", "1e-22", "1e-23",
    "123456789012345", "123456789012345.0", "1234567890123456.0", "0.000000000000000000001",
    "9223372036854775807", "-9223372036854775808", "9223372036854775808",
    "-9223372036854775809", "999999999999999999", "1000000000000000000", "1e400", "-1e400",
    "1e-400", "4.9e-324", "2.2250738585072014e-308", "1.7976931348623157e308", "1_0", "1__0",
    "inf", "-inf", "nan", "infinity", "0x10", "1.5.1", "--1", "+-1", "1e5.0", "١٢", "1١",
    "\u00a01", "1\u2003", " 1 ", "\t-2.5\r\n", "\x1c3\x1f", "\udcff", "1\ud800", "12e",
    "0e999999", "1e-0", "00000000000000000000001",
]


@pytest.mark.parametrize("check", [check_python_float, check_python_int, check_column_number])
@pytest.mark.parametrize("text", CASES)
def test_edge_cases(check, text):
    check(text)


@pytest.mark.parametrize("text, expected", [("-0", -0.0), ("+0", 0.0), ("0", 0.0)])
def test_negative_zero_in_a_decimal_column(text, expected):
    integer, number = codec.column_number(text)
    assert integer == 0 and same_float(number, expected)
    assert same_float(codec.python_float(text), expected)


DIGITS = st.text("0123456789", max_size=20)
ODD = ["_", "١", "\u00a0", "\u2003", "inf", "nan", "x", "\udcff", ".", "e", "+", "-", " "]


@st.composite
def number_texts(draw):
    text = draw(st.sampled_from(["", "+", "-"])) + draw(st.text("0", max_size=3)) + draw(DIGITS)
    if draw(st.booleans()):
        text += "." + draw(DIGITS)
    if draw(st.booleans()):
        text += (draw(st.sampled_from("eE")) + draw(st.sampled_from(["", "+", "-"]))
                 + draw(st.text("0123456789", max_size=4)))
    if draw(st.integers(0, 7)) == 0:
        at = draw(st.integers(0, len(text)))
        text = text[:at] + draw(st.sampled_from(ODD)) + text[at:]
    return text


@st.composite
def padded(draw):
    blank = st.text(ASCII_BLANKS + "\x1c\x1f\u00a0", max_size=2)
    return draw(blank) + draw(number_texts()) + draw(blank)


@settings(max_examples=examples(600))
@given(padded())
def test_python_conversions(text):
    check_python_float(text)
    check_python_int(text)


@settings(max_examples=examples(300))
@given(number_texts())
def test_column_conversion(text):
    check_column_number(text)
