"""OutputFileParser against the plain reader with the parser's own patterns (sld_reference):
generated and mutated ".sld" texts up to 4 KB in every line-break style give the same results,
key order included, and the same failures; hostile texts stay linear."""

import io
import re

from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel.external.sedrona as sd
from tests.scale import examples

from . import sld_reference as ref

NUMBERS = ["0", "1", "-1.5", "2.50", "+3", "1e3", "-2E-2", ".5", "-0", "-0.0", "7.", "1_0",
           "inf", "nan", "x", "", "١٢", "1.5.1", "12345678901234567890", "\udcff", "1\ud800"]
BLANKS = [" ", "  ", "\t", " \u00a0", "\u2003"]
NEWLINES = ["\r\n", "\n", "\r"]


@st.composite
def row(draw, width=3):
    fields = draw(st.lists(st.sampled_from(NUMBERS[:8] if draw(st.integers(0, 40)) else NUMBERS),
                           min_size=0 if draw(st.integers(0, 30)) == 0 else width, max_size=width))
    lead = draw(st.sampled_from(["", " ", "   "]))
    return lead + draw(st.sampled_from(BLANKS)).join(fields)


@st.composite
def rows(draw, width=3):
    return draw(st.lists(row(width), max_size=4))


@st.composite
def residual_rows(draw):
    out = []
    for _ in range(draw(st.integers(0, 4))):
        number = draw(st.sampled_from(["1", "2", " 3", "1.0"][:4 if draw(st.integers(0, 20)) == 0
                                                            else 3]))
        out.append(number + " " + draw(row(3)))
    return out


@st.composite
def vertical(draw):
    out = ["[Vertical]"]
    for axis in draw(st.lists(st.sampled_from("XZ|Y"), max_size=3)):
        value = draw(st.sampled_from(["  1.25", "-3", "  0.0 ", "1e1", "", "x"][
            :6 if draw(st.integers(0, 20)) == 0 else 4]))
        eq = draw(st.sampled_from([" =  ", " = ", "\t=\t ", "  =   "]))
        out.append(f"{value}{eq}{axis}{draw(st.sampled_from([' ', chr(9)]))}co-ordinate")
    for name, end in [("Depths", "End of Depths"), ("Leakages", "End of Leakages"),
                      ("Drained Layers", "End of Drained Layers")]:
        if draw(st.booleans()):
            out += [f"[{name}]", "  3 = count", *draw(rows(1)), f"[{end}]"]
    if draw(st.booleans()):
        out += ["[Stresses]", "[Column Indication]",
                *draw(st.lists(st.sampled_from(["Depth", " Stress ", "Depth"]), max_size=3)),
                "[End of Column Indication]", "[Stress Data]",
                draw(st.sampled_from(["  3 = Depth step count", "3 = Depth step count", "x"])),
                *draw(rows()), "[End of Stress Data]", "[End of Stresses]"]
    if draw(st.booleans()):
        out += ["[Time-Settlement per Load]",
                draw(st.sampled_from(["   2 = Time step count", "2\t=  Time step count  ",
                                      "\u0662 = Time step count"])),
                draw(st.sampled_from(["   1 = Load step count", "1 = Load step count \t"])),
                *draw(rows()), "[End of Time-Settlement per Load]"]
    if draw(st.booleans()):
        out += ["[Time-dependent Data]", "[Column Indication]",
                *draw(st.lists(st.sampled_from(["Depth", "Settlement"]), max_size=2)),
                "[End of Column Indication]"]
        for _ in range(draw(st.integers(0, 3))):
            out += ["[Vertical Data at Time]",
                    draw(st.sampled_from(["   0.100 = Time in days", "1.0 = Time in days",
                                          "1 = Time in days", "  0.100 =  Time in days"])),
                    *draw(rows(2)), "[End of Vertical Data at Time]"]
        out.append("[End of Time dependent Data]")
    out.append("[End of Vertical]")
    return out


@st.composite
def sld_text(draw):
    nl = draw(st.sampled_from(NEWLINES))
    out = [draw(st.sampled_from(["FILENAME    : C:\\a\\b.sld", "FILENAME: x", "", "FILENAME \t: d",
                                 "FILENAME : C:\\\udcff\\b\udcfe.sld"]))]
    out.append("[Results]")
    for _ in range(draw(st.integers(0, 3))):
        out += draw(vertical())
    if draw(st.booleans()):
        out += ["[RESIDUAL SETTLEMENTS]", "[Column Indication]",
                *draw(st.lists(st.sampled_from(["Vertical", "Time", "Settlement", " Time "]),
                               min_size=1, max_size=4)),
                "[End of Column Indication]", "[DATA COUNT]", "  2 = Data count",
                "[END OF DATA COUNT]", "[RESIDUAL SETTLEMENT DATA]", *draw(residual_rows()),
                "[END OF RESIDUAL SETTLEMENT DATA]"]
    out.append("[End of Results]")
    return nl.join(out) + draw(st.sampled_from(["", nl]))


MARKERS = ["[Vertical]", "[End of Vertical]", "[Depths]", "[End of Depths]",
           "[End of Column Indication]", "[Vertical Data at Time]",
           "[End of Vertical Data at Time]", "[Results]", "[End of Results]", "[Stress Data]",
           "= X co-ordinate", "\r", "\n", "\r\n", " ", "=", "\udcff", "\ud800"]


def mutate(draw, text):
    for _ in range(draw(st.integers(1, 4))):
        kind = draw(st.sampled_from(["cut", "insert", "swap", "truncate"]))
        at = draw(st.integers(0, len(text)))
        if kind == "cut":
            text = text[:at] + text[at + draw(st.integers(0, 30)):]
        elif kind == "insert":
            text = text[:at] + draw(st.sampled_from(MARKERS)) + text[at:]
        elif kind == "swap":
            text = text.replace(*draw(st.sampled_from([("\r\n", "\n"), ("\n", "\r"),
                                                       ("\r", "\n"), ("\n", "\r\n")])))
        else:
            text = text[:at]
    return text[:4096]


@st.composite
def mutated(draw):
    return mutate(draw, draw(sld_text()))


def outcome(f, *args):
    try:
        return "ok", repr(f(*args))
    except Exception as error:  # the failure is part of the result
        return type(error).__name__, str(error)


TEXTS = st.one_of(sld_text(), mutated())


@settings(max_examples=examples(300))
@given(TEXTS)
def test_same_results_and_failures(text):
    parser = sd.OutputFileParser
    assert outcome(parser._parse_results, text) == outcome(ref.parse_results, text)
    assert outcome(parser._parse_verticals, text) == outcome(ref.parse_verticals, text)
    assert outcome(parser._parse_residual_settlements, text) == outcome(ref.parse_residual, text)
    for match in ref.Own._VERTICAL_PATTERN.finditer(text):
        block = match.group(0)
        assert outcome(parser._parse_vertical, block) == outcome(ref.parse_vertical, block)


@settings(max_examples=examples(100))
@given(TEXTS)
def test_whole_text_as_one_vertical(text):
    # every sub-block searched over the whole text, markers of other blocks in between
    assert outcome(sd.OutputFileParser._parse_vertical, text) == outcome(ref.parse_vertical, text)


class Loose(sd.OutputFileParser):
    """Replaces half of the patterns, the others kept."""

    _FILE_NAME_PATTERN = re.compile(r"FILENAME\s*:\s*(?P<path>\S*)")
    _VERTICAL_PATTERN = re.compile(r"\[Vertical\](?P<results>.*?)\[End of Vertical\]",
                                   re.DOTALL | re.IGNORECASE)
    _COORDINATE_PATTERN = re.compile(r"(?P<coordinate>\S+)\s*=\s*(?P<axes>[XYZ|])\s*co-ordinate")
    _DEPTHS_PATTERN = re.compile(r"\[Depths\]\s*(?P<data>.*?)\s*\[End of Depths\]", re.DOTALL)
    _STRESSES_PATTERN = re.compile(
        r"\[Stresses\]\s*\[Column Indication\]\s*(?P<headers>.*?)\s*"
        r"\[End of Column Indication\]\s*\[Stress Data\][^\n]*\n[^\n]*\n(?P<data>.*?)\s*"
        r"\[End of Stress Data\]", re.DOTALL)
    _VERTICAL_DATA_AT_TIME = re.compile(
        r"\[Vertical Data at Time\]\s*(?P<time>\S+)\s*=\s*Time in days\s*(?P<data>.*?)\s*"
        r"\[End of Vertical Data at Time\]", re.DOTALL)
    _RESIDUAL_SETTLEMENTS_PATTERN = re.compile(
        r"\[RESIDUAL SETTLEMENTS\]\s*\[Column Indication\](?P<headers>.*?)"
        r"\[End of Column Indication\].*?\[RESIDUAL SETTLEMENT DATA\]\s*(?P<data>.*?)\s*"
        r"\[END OF RESIDUAL SETTLEMENT DATA\]", re.DOTALL)


class Results(sd.OutputFileParser):
    _RESULTS_PATTERN = re.compile(r"\[Results\](?P<results>.*)", re.DOTALL)
    _TIME_SETTLEMENT_PER_LOAD_PATTERN = re.compile(
        r"\[Time-Settlement per Load\]\s*(?P<time_step_count>\d+)\D*(?P<load_step_count>\d+)"
        r"[^\n]*\n(?P<data>.*?)\s*\[End", re.DOTALL)
    _LEAKAGES_PATTERN = re.compile(r"\[(?:Leakages|Depths)\](?P<data>.*?)\[End of", re.DOTALL)


@settings(max_examples=examples(150))
@given(TEXTS)
def test_subclass_patterns(text):
    for cls in (Loose, Results):
        assert outcome(cls._parse_results, text) == outcome(ref.parse_results, text, cls)
        assert outcome(cls._parse_verticals, text) == outcome(ref.parse_verticals, text, cls)
        assert (outcome(cls._parse_residual_settlements, text)
                == outcome(ref.parse_residual, text, cls))
        assert outcome(cls._parse_vertical, text) == outcome(ref.parse_vertical, text, cls)
        expected = outcome(lambda: ref.parse_verticals(ref.parse_results(text, cls), cls))
        assert outcome(lambda: cls(io.StringIO(text)).vertical_results) == expected


HOSTILE = [
    "[Vertical]\r\n" + "1 =  X co-ordinate\r\n[Depths]\r\n",
    "[Results]\n[Vertical]\n",
    "[Stresses]\n[Column Indication]\nh\n[End of Column Indication]\n[Stress Data]\n",
    "[Time-dependent Data]\r[Column Indication]\r[End of Column Indication]\r"
    "[Vertical Data at Time]\r1.0 = Time in days\r",
    "[RESIDUAL SETTLEMENTS]\n[Column Indication]\n\n[End of Column Indication]\n[DATA COUNT]\n",
    "[Time-Settlement per Load]\n 1 = Time step count" + " \n" * 20 + "1 = Load step count\n",
    "FILENAME : " + " " * 30,
    "FILENAME  " * 3,
    "[Time-Settlement per Load]\n 1 = Time step count" + " \n" * 50_000,
    "[Time-Settlement per Load]\n 1 = Time step count \n 1 = Load step count" + " \n" * 50_000,
    "[Vertical Data at Time]\n" + " " * 100_000,
    " " * 40 + "=" + " " * 40,
]


def test_hostile_texts_stay_linear(sanitized, grows_as):
    def parse(text):
        parser = sd.OutputFileParser
        for method in (parser._parse_verticals, parser._parse_vertical,
                       parser._parse_residual_settlements, parser._parse_results):
            outcome(method, text)

    size = 50_000 if sanitized else 250_000
    for unit in HOSTILE:
        grows_as(parse, lambda n: unit * max(n // len(unit), 1), size)
