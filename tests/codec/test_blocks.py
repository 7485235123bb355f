"""The codec library's lazy block finder against re.finditer with the pattern it stands for:
every match, its extent and its data, in every line-break style and with broken markers."""

import re

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel._bindtest_codec as codec
from tests.scale import examples

LB = r"(?:\r\n|\n|\r)"


def reference(text, open_, close, break_after):
    pattern = re.escape(open_) + LB + "(?P<data>.*?)" + LB + re.escape(close) + (
        LB if break_after else "")
    return [(m.start(), m.end(), m.start("data"), m.end("data"))
            for m in re.finditer(pattern, text, re.DOTALL)]


MARKERS = [("[A]", "[END A]"), ("[Depths]", "[End of Depths]"), ("[X]", "[X]")]


@pytest.mark.parametrize("text, open_, close, break_after", [
    ("[A]\r\n\r\n[END A]", "[A]", "[END A]", False),
    ("[A]\r\r\n[END A]", "[A]", "[END A]", False),
    ("[A]\n[END A]", "[A]", "[END A]", False),
    ("[A]\r\n[END A]\n[A]\n1\n[END A]", "[A]", "[END A]", False),
    ("[A]\n1\n[END A]x\n[END A]\r\n", "[A]", "[END A]", True),
    ("[A]\n1\n[END A]\r\n", "[A]", "[END A]", True),
    ("[X]\n[X]\n[X]\n[X]", "[X]", "[X]", False),
    ("[A][A]\n1\n[END A]", "[A]", "[END A]", False),
    ("[A]\n[A]\n\n[END A]", "[A]", "[END A]", False),
])
def test_cases(text, open_, close, break_after):
    assert codec.find_blocks(text, open_, close, break_after) == reference(
        text, open_, close, break_after)


@st.composite
def block_texts(draw):
    open_, close = draw(st.sampled_from(MARKERS))
    pieces = [open_, close, "\r\n", "\n", "\r", "1", " ", open_[:-1], close[1:]]
    return draw(st.lists(st.sampled_from(pieces), max_size=16).map("".join)), open_, close


@settings(max_examples=examples(500))
@given(block_texts(), st.booleans())
def test_against_the_pattern(case, break_after):
    text, open_, close = case
    assert codec.find_blocks(text, open_, close, break_after) == reference(
        text, open_, close, break_after)
