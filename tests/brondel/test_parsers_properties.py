"""The parsers' scanners against `re` with the class patterns, on generated files in the three
line-break styles (quotes, ragged rows, tables ending the dump data) and on mutated files."""

import io
import re
import warnings

import pandas as pd
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel.external.brondel as br
from tests.scale import examples

from .reference import (
    assert_same_outcome,
    bearing_parameters,
    dump,
    kit_dispatch,
    outcome,
    parse_tables,
    ref_dispatch,
    tension_parameters,
    tension_results,
    verification_parameters,
)

pytestmark = pytest.mark.filterwarnings("ignore::UserWarning")

BREAKS = st.sampled_from(["\n", "\r\n", "\r"])
# Texts that pandas before 3.1 reads a unit in the last place away from the nearest double, in a
# column of decimals; the kit reads them as 3.1 does.
ROUNDED_BEFORE_3_1 = ["9223372036854775807", "-9223372036854775808", "0.1234567890123456789",
                      "1e-30"]
PANDAS_READS_EXACTLY = pd.to_numeric(pd.Series(ROUNDED_BEFORE_3_1 + ["0.5"])).tolist()[:-1] == [
    float(t) for t in ROUNDED_BEFORE_3_1]
TOKENS = st.sampled_from([
    "1", "-2", "+3", "007", "-0", "2.5", "-0.125", "1e5", "2.5E-3", ".5", "5.", "inf", "nan", "x",
    "word", "'a b'", '"q r"', "'un", "20000000000000000000", "1e400", "1_0", "١٢", "é", "[m]",
    "a]b", "12345678901234.5", "-0.0", "+0", "-00", "\udcff", "a\ud800",
] + (ROUNDED_BEFORE_3_1 if PANDAS_READS_EXACTLY else []))
NAMES = st.sampled_from(["T", "RESULTS", "A B", "x]y", "[q", "", "é", "\udcff"])


@st.composite
def table(draw, nl):
    name = draw(NAMES)
    width = draw(st.integers(0, 4))
    columns = [draw(st.sampled_from(["Level", "Qc ", " F", "Level", "é", "", "\udce9"]))
               for _ in range(width)]
    rows = []
    for _ in range(draw(st.integers(0, 4))):
        length = draw(st.sampled_from([width, width, width, max(width - 1, 0), width + 1]))
        rows.append(" ".join(draw(TOKENS) for _ in range(length)))
    lines = [f"[{name}]", "[TABLE]", "[COLUMN INDICATION]", *columns,
             "[END OF COLUMN INDICATION]", "[DATA]", *rows, "[END OF DATA]", "[END OF TABLE]",
             f"[END OF {draw(st.sampled_from([name, name, name, 'other']))}]"]
    return nl.join(lines)


@st.composite
def v19_text(draw):
    nl = draw(BREAKS)
    parts = []
    for _ in range(draw(st.integers(0, 4))):
        parts.append(draw(st.one_of(table(nl), st.sampled_from(
            ["[SECTION]", "noise", "", "[CALCULATION PARAMETERS BEARING PILES EC 7]" + nl +
             nl.join(f"K{k} = {v}" for k, v in enumerate(["1.3", "1e2", " 2 ", "x", "1"])) + nl +
             "[END OF CALCULATION PARAMETERS BEARING PILES EC 7]"]))))
    text = nl.join(parts)
    if draw(st.booleans()):
        text += nl
    return text


def mutate(draw, text):
    for _ in range(draw(st.integers(0, 3))):
        kind = draw(st.sampled_from(["cut", "insert", "swap", "truncate"]))
        at = draw(st.integers(0, len(text)))
        if kind == "cut":
            text = text[:at] + text[at + draw(st.integers(0, 20)):]
        elif kind == "insert":
            text = text[:at] + draw(st.sampled_from(
                ["[", "]", "\r", "\n", "\r\n", "[END OF T]", "[TABLE]", "'", " ", "\n\n",
                 "\udcff"])) + text[at:]
        elif kind == "swap":
            text = text.replace(*draw(st.sampled_from([("\r\n", "\n"), ("\n", "\r"),
                                                       ("\r", "\n"), ("\n", "\r\n")])))
        else:
            text = text[:at]
    return text[:4096]


@st.composite
def mutated(draw, base):
    return mutate(draw, draw(base))


@settings(max_examples=examples(150))
@given(st.one_of(v19_text(), mutated(v19_text())), st.booleans())
def test_tables(text, as_pandas):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        kit = outcome(br._ParserV19._parse_tables, text, as_pandas)
        ref = outcome(parse_tables, text, as_pandas)
    assert_same_outcome(kit, ref)


@settings(max_examples=examples(100))
@given(st.one_of(v19_text(), mutated(v19_text())))
def test_verification_parameters(text):
    parser = br._VerificationParserV19.__new__(br._VerificationParserV19, None)
    parser._raw_results = text
    assert_same_outcome(outcome(lambda: parser.calculation_parameters),
                        outcome(verification_parameters, text))


HEADER_LINES = st.sampled_from([
    "[VERSION EXTERNALS]", "PileCalc.dll=19.3.1.2", "Lib.DLL=17", "x.dll=20.1", "=19", ".dll=19",
    "a.dll= 19", "b.dLl=19.0=1", "[END OF VERSION EXTERNALS]", "[MODEL]", "1 : Model = Tension",
    "0 : Model = Bearing", "2 : Model = Other", "١ : Model = x", "[END OF MODEL]",
    "[CALCULATIONTYPE]", "  0 : Main calculationtype = ", " 1 : Main calculationtype",
    "0 : Main calculationtype", "  2 : Sub calculationtype", " 3 : Sub calculationtype = ", "",
    "  ", "[END OF CALCULATIONTYPE]", "[END OF INPUT DATA]", "[DUMPFILE]", "[DUMPFILE OUTPUT]",
    "data", "[END OF DUMPFILE]", "[END OF DUMPFILE OUTPUT]", "[END OF VERSION EXTERNALS]x",
    "P\udcffile.dll=19.\udcff", "1 : Model = \ud800", "2 : Model = \udcff",
])


@st.composite
def header_text(draw):
    nl = draw(BREAKS)
    lines = draw(st.lists(HEADER_LINES, max_size=30))
    return nl.join(lines) + draw(st.sampled_from(["", nl]))


@settings(max_examples=examples(300))
@given(st.one_of(header_text(), mutated(header_text())))
def test_dispatch_and_dump(text):
    assert_same_outcome(outcome(kit_dispatch, text), outcome(ref_dispatch, text))
    direct = outcome(lambda: br._PreliminaryTensionParserV17(io.StringIO(text)).raw_results)
    assert_same_outcome(direct, outcome(dump, text))


@st.composite
def v17_table(draw, nl):
    lines = []
    if draw(st.booleans()):
        lines.append(draw(st.sampled_from(["CPT 1", "CPT 2", "Type A"])))
    lines.append(draw(st.sampled_from(["Type A", "Type B"])))
    lines.append(f"  PILE GROUP {draw(st.sampled_from(['1', '2', '3', '0', '10001', '١']))}")
    piles = draw(st.lists(st.sampled_from(["  1", "  2", " 17", "", "  x"]), max_size=3))
    lines += [f"  {len(piles)} : Number of piles in group", *piles]
    lines.append("  2 : Number of data rows")
    width = draw(st.integers(1, 3))
    lines.append("  " + "  ".join(["Level", "Qc", "F"][:width]))
    for _ in range(draw(st.integers(1, 4))):
        length = draw(st.sampled_from([width, width, width - 1, width + 1]))
        lines.append("  " + "  ".join(draw(TOKENS).replace(" ", "") for _ in range(length)))
    lines.append("")
    if draw(st.booleans()):
        lines += ["  extra", ""]
    return nl.join(lines)


@st.composite
def v17_text(draw):
    nl = draw(BREAKS)
    parts = []
    for _ in range(draw(st.integers(0, 3))):
        kind = draw(st.sampled_from(["block", "block", "parameters", "noise"]))
        if kind == "block":
            name = draw(st.sampled_from(["RESULTS", "R2", "RESULTS"]))
            tables = [draw(v17_table(nl)) for _ in range(draw(st.integers(1, 3)))]
            end = draw(st.sampled_from([name, name, name, "OTHER"]))
            parts.append(nl.join([f"[{name}]", *tables, f"[END OF {end}]"]))
        elif kind == "parameters":
            values = draw(st.lists(st.sampled_from(["1.25 : Gamma", "2 : Xi3 ", "x : y",
                                                    "1 : a : b"]), max_size=3))
            parts.append(nl.join(["[CALCULATION PARAMETERS TENSION PILES]", *values,
                                  "[END OF CALCULATION PARAMETERS TENSION PILES]"]))
        else:
            parts.append(draw(st.sampled_from(["noise", "", "[X]"])))
    return nl.join(parts) + draw(st.sampled_from(["", nl]))


@settings(max_examples=examples(150))
@given(st.one_of(v17_text(), mutated(v17_text())), st.booleans())
def test_tension_results_and_parameters(text, as_pandas):
    parser = br._PreliminaryTensionParserV17.__new__(br._PreliminaryTensionParserV17, None)
    parser._raw_results = text
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        assert_same_outcome(outcome(parser.results, as_pandas),
                            outcome(tension_results, text, as_pandas))
    assert_same_outcome(outcome(lambda: parser.calculation_parameters),
                        outcome(tension_parameters, text))
    bearing = br._PreliminaryBearingParserV17.__new__(br._PreliminaryBearingParserV17, None)
    bearing._raw_results = text.replace("TENSION PILES", "BEARING PILES EC 7 ", 1)
    assert_same_outcome(outcome(lambda: bearing.calculation_parameters),
                        outcome(bearing_parameters, bearing._raw_results))


# Subclasses that replace the class patterns: the parsers search with what the class gives.
class LooseV19(br._VerificationParserV19):
    _OUTPUT_PATTERN = re.compile(r"\[DUMPFILE( OUTPUT)?\]\s*(?P<data>.*?)\s*\[END OF DUMP",
                                 re.DOTALL)
    _DATAFRAME_PATTERN = re.compile(
        r"\[(?P<name>[^\]\n]*)\]\s*\[TABLE\]\s*\[COLUMN INDICATION\]\s*(?P<columns>.*?)\s*"
        r"\[END OF COLUMN INDICATION\]\s*\[DATA\]\s*(?P<data>.*?)\s*\[END OF DATA\]", re.DOTALL)
    _CALCULATION_PARAMETERS_PATTERN = re.compile(
        r"\[CALCULATION PARAMETERS BEARING PILES EC 7\]\s*(?P<data>.*?)\s*\[END", re.DOTALL)


class CaselessV19(br._PreliminaryTensionParserV19):
    _DATAFRAME_PATTERN = re.compile(br._ParserV19._DATAFRAME_PATTERN.pattern,
                                    re.DOTALL | re.IGNORECASE)


class LooseTension(br._PreliminaryTensionParserV17):
    _CALCULATION_PARAMETERS_PATTERN = re.compile(
        r"\[CALCULATION PARAMETERS TENSION PILES\]\s*(?P<data>.*?)\s*"
        r"\[END OF CALCULATION PARAMETERS TENSION PILES\]", re.DOTALL)
    _DATA_PATTERN = re.compile(
        br._PreliminaryTensionParserV17._DATA_PATTERN.pattern.replace("PILE GROUP",
                                                                      "PILE  ?GROUP"),
        re.MULTILINE)
    _RESULTS_PATTERN = re.compile(
        r"^\[(?P<name>.+)\](?:\r\n|\n|\r)(?P<data>(" + _DATA_PATTERN.pattern
        + r")+)^\[END OF (?P=name)\]", re.MULTILINE)


@settings(max_examples=examples(100))
@given(st.one_of(v19_text(), mutated(v19_text())), st.booleans())
def test_subclass_patterns_v19(text, as_pandas):
    for cls in (LooseV19, CaselessV19):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            assert_same_outcome(outcome(cls._parse_tables, text, as_pandas),
                                outcome(parse_tables, text, as_pandas, cls))
    parser = LooseV19.__new__(LooseV19, None)
    parser._raw_results = text
    assert_same_outcome(outcome(lambda: parser.calculation_parameters),
                        outcome(verification_parameters, text, LooseV19))
    assert_same_outcome(outcome(lambda: LooseV19(io.StringIO(text)).raw_results),
                        outcome(dump, text, LooseV19))


@settings(max_examples=examples(100))
@given(st.one_of(v17_text(), mutated(v17_text())), st.booleans())
def test_subclass_patterns_tension(text, as_pandas):
    parser = LooseTension.__new__(LooseTension, None)
    parser._raw_results = text.replace("PILE GROUP", "PILE  GROUP", 1)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        assert_same_outcome(outcome(parser.results, as_pandas),
                            outcome(tension_results, parser._raw_results, as_pandas, None,
                                    LooseTension))
    assert_same_outcome(outcome(lambda: parser.calculation_parameters),
                        outcome(tension_parameters, parser._raw_results, LooseTension))
