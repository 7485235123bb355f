"""OutputFileParser and its subclasses: the class family, the dispatch, the dump block, the
version-19 tables and the version-17 parameters and results, case by case."""

import inspect
import io
import re

import pandas as pd
import pytest

import tarnel.external.brondel as br
from tarnel.errors import ParsingError

from tests.interpreter import too_many

from .reference import (
    assert_same,
    assert_same_outcome,
    kit_dispatch,
    outcome,
    parse_tables,
    ref_dispatch,
    tension_results,
)

NOT_V19 = ("Parser for model type 'Bearing Piles', calculation type 'Preliminary Design' is not "
           "(yet)implemented for version v19.")
NOT_V17 = "Parser for calculation type 'Verification' is not (yet) implemented for version v17."
NO_DUMP = "Could not extract output ([DUMPFILE OUTPUT]) from the output file."
NO_VERSION = "Could not extract version number ([VERSION EXTERNALS]) from the output file."


def fod(version="19.3.1.2", model="1", name="Tension Piles", main="0", dump="data", nl="\n",
        library="PileCalc.dll", opening="[DUMPFILE OUTPUT]", closing="[END OF DUMPFILE OUTPUT]"):
    lines = ["[VERSION EXTERNALS]", f"{library}={version}", "[END OF VERSION EXTERNALS]",
             "[MODEL]", f"{model} : Model = {name}", "[END OF MODEL]", "[CALCULATIONTYPE]",
             f"  {main} : Main calculationtype = ", "  2 : Sub calculationtype",
             "[END OF CALCULATIONTYPE]", "[END OF INPUT DATA]", opening, dump, closing, ""]
    return nl.join(lines)


def parse(text):
    return br.OutputFileParser(io.StringIO(text))


def test_class_family():
    names = ["OutputFileParser", "_ParserV19", "_PreliminaryBearingParserV17",
             "_PreliminaryTensionParserV17", "_VerificationParserV17",
             "_PreliminaryBearingParserV19", "_PreliminaryTensionParserV19",
             "_VerificationParserV19"]
    assert list(vars(br))[-8:] == names
    mro = [c.__name__ for c in br._PreliminaryTensionParserV19.__mro__]
    assert mro == ["_PreliminaryTensionParserV19", "_PreliminaryTensionParserV17",
                   "OutputFileParser", "_ParserV19", "object"]
    assert br._VerificationParserV19.__bases__ == (br.OutputFileParser, br._ParserV19)
    assert type(br.OutputFileParser) is type
    assert isinstance(vars(br.OutputFileParser)["__new__"], staticmethod)
    assert isinstance(vars(br._ParserV19)["_parse_tables"], classmethod)
    assert br.OutputFileParser.results.__isabstractmethod__
    assert br.OutputFileParser.calculation_parameters.__isabstractmethod__
    bare = object.__new__(br.OutputFileParser)
    assert bare.results() is None and bare.calculation_parameters is None
    assert list(inspect.signature(br.OutputFileParser.results).parameters) == ["self",
                                                                                "as_pandas"]


def test_patterns_are_class_attributes():
    lb = r"(?:\r\n|\n|\r)"
    assert br.OutputFileParser._VERSION_PATTERN.pattern == (
        r"\[VERSION EXTERNALS\]" + lb + r"[^=\r\n]+\.(?i:dll)=(?P<version>.*)" + lb +
        r"\[END OF VERSION EXTERNALS\]")
    assert br.OutputFileParser._OUTPUT_PATTERN.flags & re.DOTALL
    table = br._ParserV19._DATAFRAME_PATTERN.pattern
    assert table.startswith(r"\[(?P<name>[^\r\n]*?)\]") and table.endswith(r"(?:\r\n|\n|\r|\Z)")
    data = br._PreliminaryTensionParserV17._DATA_PATTERN
    assert data.flags & re.MULTILINE and "(.+)" not in data.pattern
    assert data.pattern.endswith(r"(^(?P<extra_data>([^\r\n].*))" + lb + "^" + lb + ")?")
    results = br._PreliminaryTensionParserV17._RESULTS_PATTERN.pattern
    assert results == (r"^\[(?P<name>.+)\]" + lb + "(?P<data>(" + data.pattern +
                       r")+)^\[END OF (?P=name)\]")
    assert br._PreliminaryTensionParserV19._RESULTS_PATTERN is (
        br._PreliminaryTensionParserV17._RESULTS_PATTERN)
    assert "EC 7 \\]" in br._PreliminaryBearingParserV17._CALCULATION_PARAMETERS_PATTERN.pattern


DISPATCH = [
    # fod() arguments, class name or ParsingError message
    ({}, "_PreliminaryTensionParserV19"),
    ({"main": "1", "model": "0"}, "_VerificationParserV19"),
    ({"main": "1", "model": "7"}, "_VerificationParserV19"),
    ({"model": "0"}, NOT_V19),
    ({"version": "17.1", "model": "0"}, "_PreliminaryBearingParserV17"),
    ({"version": "17", "model": "1"}, "_PreliminaryTensionParserV17"),
    ({"version": "17", "nl": "\r\n"},
     "Parser for model type '1: Tension Piles\r' is not (yet) implemented for version 17\r."),
    ({"version": "17.2", "main": "1"}, NOT_V17),
    ({"version": "17.2", "model": "2", "name": "Other"},
     "Parser for model type '2: Other' is not (yet) implemented for version 17."),
    ({"version": "17.2", "model": "2", "main": "1"}, NOT_V17),
    ({"version": "20.1", "model": "0"},
     "Parser for model type '0: Tension Piles' is not (yet) implemented for version 20."),
    ({"version": "20.1", "main": "1"},
     "Parser for model type '1: Tension Piles' is not (yet) implemented for version 20."),
    ({"version": " 19.1"},
     "Parser for model type '1: Tension Piles' is not (yet) implemented for version  19."),
    ({"version": "19.1", "nl": "\r\n", "model": "3", "name": "X"},
     "Parser for model type '3: X\r' is not (yet) implemented for version 19."),
    ({"library": "PILECALC.DLL"}, "_PreliminaryTensionParserV19"),
    ({"library": "Other Lib.dLl"}, "_PreliminaryTensionParserV19"),
    ({"library": ""}, NO_VERSION),
    ({"library": "PileCalc.dl"}, NO_VERSION),
    ({"library": "a=b.dll"}, NO_VERSION),
    ({"nl": "\r"}, "_PreliminaryTensionParserV19"),
]


@pytest.mark.parametrize("arguments, expected", DISPATCH)
def test_dispatch(arguments, expected):
    text = fod(**arguments)
    if expected.startswith("_"):
        assert type(parse(text)).__name__ == expected
    else:
        with pytest.raises(ParsingError) as raised:
            parse(text)
        assert raised.value.args == (expected,)


@pytest.mark.parametrize("text, message", [
    ("", NO_VERSION),
    ("[DUMPFILE]", NO_VERSION),
    (fod().replace("[MODEL]", "[MODEL ]"),
     "Could not extract model-type ([MODEL]) from the output file."),
    (fod().replace("  0 : Main", "0 : Main"),
     "Could not extract calculation-type ([CALCULATIONTYPE]) from the output file."),
    (fod().replace("[END OF INPUT DATA]\n", "[END OF INPUT DATA]\n\n"), NO_DUMP),
    (fod(closing="[END OF DUMP]"), NO_DUMP),
])
def test_refusals_in_order(text, message):
    with pytest.raises(ParsingError) as raised:
        parse(text)
    assert raised.value.args == (message,)


@pytest.mark.parametrize("opening, closing, dump, data", [
    ("[DUMPFILE]", "[END OF DUMPFILE OUTPUT]", "a\nb", "a\nb"),
    ("[DUMPFILE OUTPUT]", "[END OF DUMPFILE]", "a\n[END OF DUMPFILE]\nb", "a"),
    ("[DUMPFILE]", "[END OF DUMPFILE]", "", ""),
])
def test_dump_block(opening, closing, dump, data):
    for nl in ("\n", "\r\n", "\r"):
        text = fod(opening=opening, closing=closing, dump=dump.replace("\n", nl), nl=nl)
        parser = parse(text)
        assert parser.raw_results == data.replace("\n", nl)
        assert parser._raw_results is parser.raw_results
        assert list(vars(parser)) == ["_raw_results"]


class Recorder(io.StringIO):
    def __init__(self, text):
        super().__init__(text)
        self.calls = 0

    def getvalue(self):
        self.calls += 1
        return super().getvalue()


def test_input_stream_read_twice_and_subclasses_direct():
    stream = Recorder(fod())
    assert type(br.OutputFileParser(stream)).__name__ == "_PreliminaryTensionParserV19"
    assert stream.calls == 2 and stream.tell() == 0
    direct = br._PreliminaryTensionParserV17(io.StringIO("[END OF INPUT DATA]\n[DUMPFILE]\nx\n"
                                                         "[END OF DUMPFILE]"))
    assert direct.raw_results == "x"
    with pytest.raises(AttributeError):
        br.OutputFileParser("text")
    with pytest.raises(TypeError) as raised:
        br.OutputFileParser(io.BytesIO(b"x"))
    assert str(raised.value) == "cannot use a string pattern on a bytes-like object"


def table_block(name, columns, rows, nl="\n", end=None):
    return nl.join([f"[{name}]", "[TABLE]", "[COLUMN INDICATION]", *columns,
                    "[END OF COLUMN INDICATION]", "[DATA]", *rows, "[END OF DATA]",
                    "[END OF TABLE]", f"[END OF {name if end is None else end}]"])


TABLES = [
    # id, dump text, expected results(False)
    ("no tables", "[SECTION]\nx\n[END OF SECTION]", {}),
    ("quoted name", table_block("T", ["Name", "A", "B"], ["'pile one' 1 2", '"two" 3 4.5']),
     {"T": {"Name": {0: "'pile one'", 1: '"two"'}, "A": {0: 1, 1: 3}, "B": {0: 2.0, 1: 4.5}}}),
    ("text column", table_block("T", ["X"], ["1", "2.5", "word"]),
     {"T": {"X": {0: "1", 1: "2.5", 2: "word"}}}),
    ("two columns", table_block("T", ["A", "B"], ["1 2", "3 4"]),
     {"T": {"A": {0: 1, 1: 3}, "B": {0: 2, 1: 4}}}),
    ("blanks kept in names", table_block("T", ["A ", " B"], ["1 2"]),
     {"T": {"A ": {0: 1}, " B": {0: 2}}}),
    ("ends the dump", "x\n" + table_block("Last", ["A"], ["1"]), {"Last": {"A": {0: 1}}}),
    ("same name twice", table_block("T", ["A"], ["1"]) + "\n" + table_block("U", ["A"], ["2"]) +
     "\n" + table_block("T", ["A"], ["3"]), {"T": {"A": {0: 3}}, "U": {"A": {0: 2}}}),
    ("short rows padded", table_block("T", ["A", "B"], ["1 2", "3"]),
     {"T": {"A": {0: 1, 1: 3}, "B": {0: 2.0, 1: float("nan")}}}),
    ("other closing name", table_block("T", ["A"], ["1"], end="U"), {}),
    ("special numbers", table_block("T", ["A", "B", "C"], ["inf 20000000000000000000 1e5",
                                                           "-1 1 -0"]),
     {"T": {"A": {0: float("inf"), 1: -1.0}, "B": {0: 20000000000000000000, 1: 1},
            "C": {0: 100000.0, 1: -0.0}}}),
    ("signed zeros", table_block("T", ["A", "B", "C", "D"],
                                 ["-0 -0 -0 +0", "-0.01 1 -00 -0.0", "1 2 3.5"]),
     {"T": {"A": {0: -0.0, 1: -0.01, 2: 1.0}, "B": {0: 0, 1: 1, 2: 2},
            "C": {0: -0.0, 1: -0.0, 2: 3.5}, "D": {0: 0.0, 1: -0.0, 2: float("nan")}}}),
    ("lone surrogates", table_block("\udcff", ["A\udcfe", "B"], ["\udcff -0", "x\ud800 1.5"]),
     {"\udcff": {"A\udcfe": {0: "\udcff", 1: "x\ud800"}, "B": {0: -0.0, 1: 1.5}}}),
]


@pytest.mark.parametrize("nl", ["\n", "\r\n", "\r"])
@pytest.mark.parametrize("label, dump, expected", TABLES, ids=[t[0] for t in TABLES])
def test_v19_tables(label, dump, expected, nl):
    dump = dump.replace("\n", nl)
    parser = parse(fod(dump=dump, nl=nl))
    assert_same(parser.results(False), expected)
    frames = parser.results(as_pandas=True)
    assert_same(frames, parse_tables(dump))
    assert_same({k: v.to_dict() for k, v in frames.items()}, expected)


def test_v19_column_types():
    (df,) = br._ParserV19._parse_tables(
        table_block("T", ["I", "F", "S", "M"], ["1 2.5 'a b' 1", "2 3 x 2.5"])).values()
    assert list(df.dtypes.astype(str)) == ["int64", "float64", "str", "float64"]
    assert df.columns.tolist() == ["I", "F", "S", "M"] and df.index.tolist() == [0, 1]


@pytest.mark.parametrize("rows, columns, error", [
    (["'open 1"], ["A"], "No closing quotation"),
    (["1 2"], ["A"], "1 columns passed, passed data had 2 columns"),
    (["1"], ["A", "B"], "2 columns passed, passed data had 1 columns"),
])
def test_v19_table_failures(rows, columns, error):
    with pytest.raises(ValueError) as raised:
        br._ParserV19._parse_tables(table_block("T", columns, rows))
    assert error in str(raised.value)


EC7 = "[CALCULATION PARAMETERS BEARING PILES EC 7]\n{}\n[END OF CALCULATION PARAMETERS BEARING PILES EC 7]"
EC7_LINES = ["Xi3 = 1.39", "Xi4 = 1.3e0", "GammaB = 1.2 ", "GammaS =  2", "Used = 1"]


@pytest.mark.parametrize("lines, expected", [
    (EC7_LINES, {"Xi3": 1.39, "Xi4": 1.3, "GammaB": 1.2, "GammaS": 2.0, "Used": True}),
    (EC7_LINES[:4] + ["Used = 1.0"], {"Xi3": 1.39, "Xi4": 1.3, "GammaB": 1.2, "GammaS": 2.0,
                                      "Used": False}),
    (EC7_LINES[:4], (ValueError, "not enough values to unpack (expected 5, got 4)")),
    (EC7_LINES[:4] + ["Used 1"], (ValueError, "not enough values to unpack (expected 2, got 1)")),
    (EC7_LINES[:4] + ["U = 1 = 2"], (ValueError, too_many("U = 1 = 2".split("="), 2))),
    (["Xi3 = x"] + EC7_LINES[1:], (ValueError, "could not convert string to float: 'x'")),
])
def test_v19_verification_parameters(lines, expected):
    for nl in ("\n", "\r\n"):
        parser = parse(fod(main="1", dump=EC7.format("\n".join(lines)).replace("\n", nl), nl=nl))
        if isinstance(expected, dict):
            assert parser.calculation_parameters == expected
            continue
        with pytest.raises(expected[0]) as raised:
            parser.calculation_parameters
        assert str(raised.value) == expected[1]


def test_v19_refusals_and_tension_parameters():
    with pytest.raises(ParsingError) as raised:
        parse(fod(main="1", dump="x")).calculation_parameters
    assert "([CALCULATION PARAMETERS BEARING PILES EC 7])" in str(raised.value)
    bare = object.__new__(br._PreliminaryBearingParserV19)
    with pytest.raises(ParsingError) as raised:
        bare.calculation_parameters
    assert raised.value.args == (
        "'calculation_parameters' for parser of model type 'Bearing Piles', calculation type "
        "'Preliminary Design' is not (yet) implemented for version v19.",)
    bare._raw_results = table_block("T", ["A"], ["1"])
    assert bare.results(False) == {"T": {"A": {0: 1}}}
    dump = "[CALCULATION PARAMETERS TENSION PILES]\n1.25 : Gamma\n" \
           "[END OF CALCULATION PARAMETERS TENSION PILES]\n" + EC7.format("\n".join(EC7_LINES))
    assert parse(fod(dump=dump)).calculation_parameters == {"Gamma": 1.25}


BEARING17 = ("[CALCULATION PARAMETERS BEARING PILES EC 7 ]\n{}\n"
             "[END OF CALCULATION PARAMETERS BEARING PILES EC 7]")


@pytest.mark.parametrize("dump, expected", [
    (BEARING17.format("1.39\n1.3\n 1.2\n1e0\n1"),
     {"Ksi3Used": 1.39, "Ksi4Used": 1.3, "GammaBUsed": 1.2, "GammaSUsed": 1.0,
      "IsKsi3Used": True}),
    (BEARING17.format("1\n1\n1\n1\n1.0"), {"Ksi3Used": 1.0, "Ksi4Used": 1.0, "GammaBUsed": 1.0,
                                           "GammaSUsed": 1.0, "IsKsi3Used": False}),
    (BEARING17.format("1\n1\n1\n1\n1 "), {"Ksi3Used": 1.0, "Ksi4Used": 1.0, "GammaBUsed": 1.0,
                                          "GammaSUsed": 1.0, "IsKsi3Used": False}),
    (BEARING17.replace("EC 7 ]", "EC 7]").format("1\n1\n1\n1\n1"),
     (ParsingError, "Could not extract calculation parameters ([CALCULATION PARAMETERS BEARING "
                    "PILES EC 7 ]) from the output file.")),
    (BEARING17.format("1\n1\n1\n1"),
     (ValueError, "not enough values to unpack (expected 5, got 4)")),
])
def test_v17_bearing_parameters(dump, expected):
    parser = parse(fod(version="17.0", model="0", dump=dump))
    if isinstance(expected, dict):
        assert parser.calculation_parameters == expected
    else:
        with pytest.raises(expected[0]) as raised:
            parser.calculation_parameters
        assert str(raised.value) == expected[1]
    with pytest.raises(ParsingError) as raised:
        parser.results()
    assert raised.value.args == (
        "'results' for parser of model type 'Bearing Piles', calculation type 'Preliminary "
        "Design'is not (yet) implemented for version v17.",)


TENSION = "[CALCULATION PARAMETERS TENSION PILES]\n{}\n[END OF CALCULATION PARAMETERS TENSION PILES]"


@pytest.mark.parametrize("lines, expected", [
    ("1.25 : Gamma st  \n2 : Xi3\n3 : Xi3", {"Gamma st  ": 1.25, "Xi3": 3.0}),
    ("1.25 Gamma", (ValueError, "not enough values to unpack (expected 2, got 1)")),
    ("x : y", (ValueError, "could not convert string to float: 'x'")),
])
def test_v17_tension_parameters(lines, expected):
    parser = parse(fod(version="17", dump=TENSION.format(lines)))
    if isinstance(expected, dict):
        assert parser.calculation_parameters == expected
        assert list(parser.calculation_parameters) == list(expected)
    else:
        with pytest.raises(expected[0]) as raised:
            parser.calculation_parameters
        assert str(raised.value) == expected[1]


def v17_table(group, piles=(1,), cpt=None, pile_type="Type A", rows=("1.0 2", "2.0 3"),
              extra=True):
    lines = [] if cpt is None else [cpt]
    lines += [pile_type, f"  PILE GROUP {group}", f"  {len(piles)} : Number of piles in group"]
    lines += [f"  {p}" for p in piles]
    lines += [f"  {len(rows)} : Number of data rows", "  Level  Force", *rows, ""]
    if extra:
        lines += ["  extra", ""]
    return "\n".join(lines)


def v17_block(*tables, name="RESULTS"):
    return "\n".join([f"[{name}]", *tables, f"[END OF {name}]"])


def frame(rows):
    return pd.DataFrame({"Level": [float(r.split()[0]) for r in rows],
                         "Force": [int(r.split()[1]) for r in rows]})


V17_RESULTS = [
    # id, dump, expected pile groups, expected layout {block: {cpt: {type: count}} or {type: count}}
    ("no blocks", "noise", [], {}),
    ("groups in order", v17_block(v17_table(1, (1,)), v17_table(2, (2,)), v17_table(3, (3, 4))),
     [[1], [2], [3, 4]], {"RESULTS": {"Type A": 3}}),
    ("later group 1 replaces", v17_block(v17_table(1, (1,)), v17_table(2, (2,))) + "\n" +
     v17_block(v17_table(1, (9,)), name="R2"), [[9], [2]],
     {"RESULTS": {"Type A": 2}, "R2": {"Type A": 1}}),
    ("groups backwards", v17_block(v17_table(3, (3,)), v17_table(2, (2,)), v17_table(1, (1,))),
     [[1], [2], [3]], {"RESULTS": {"Type A": 3}}),
    ("cpt and pile type", v17_block(v17_table(1, cpt="CPT 1"), v17_table(1, cpt="CPT 1"),
                                    v17_table(1, pile_type="Type B")),
     [[1]], {"RESULTS": {"CPT 1": {"Type A": 2}, "Type B": 1}}),
    ("parameters removed", TENSION.format("1 : a") + "\n" + v17_block(v17_table(1)), [[1]],
     {"RESULTS": {"Type A": 1}}),
    ("wrong closing", v17_block(v17_table(1)).replace("[END OF RESULTS]", "[END OF OTHER]"), [],
     {}),
]


def layout(data):
    def count(place):
        return {k: len(v) if isinstance(v, list) else count(v) for k, v in place.items()}

    return {name: count(tables) for name, tables in data.items()}


@pytest.mark.parametrize("label, dump, groups, expected", V17_RESULTS,
                         ids=[c[0] for c in V17_RESULTS])
def test_v17_tension_results(label, dump, groups, expected):
    parser = parse(fod(version="17.0", dump=dump))
    results = parser.results()
    assert list(results) == ["pile_groups", "data"]
    assert results["pile_groups"] == groups
    assert layout(results["data"]) == expected
    assert_same(results, tension_results(dump))
    for tables in results["data"].values():
        for table in tables.get("Type A", []):
            pd.testing.assert_frame_equal(table, frame(["1.0 2", "2.0 3"]), check_exact=True)
    plain = parser.results(False)
    assert_same(plain, tension_results(dump, False))


def test_v17_crlf_keeps_cr_in_names_only():
    dump = v17_block(v17_table(1, (1, 2), cpt="CPT 1"), v17_table(2, (3,), cpt="CPT 1"),
                     v17_table(1, (4,)))
    lf = parse(fod(version="17.0", dump=dump)).results(False)
    crlf = parse(fod(version="17.0", dump=dump.replace("\n", "\r\n"), nl="\r\n")).results(False)
    assert crlf["pile_groups"] == lf["pile_groups"] == [[4], [3]]
    tables = crlf["data"]["RESULTS"]
    assert list(tables) == ["CPT 1\r", "Type A\r"] and list(tables["CPT 1\r"]) == ["Type A\r"]
    assert tables["CPT 1\r"]["Type A\r"] == lf["data"]["RESULTS"]["CPT 1"]["Type A"]


@pytest.mark.parametrize("group", ["0", "10001", "99999999999999999999"])
def test_v17_pile_group_out_of_range(group):
    parser = parse(fod(version="17", dump=v17_block(v17_table(group))))
    with pytest.raises(ParsingError) as raised:
        parser.results()
    assert raised.value.args == (f"Pile group number {int(group)} is out of range (1-10000)",)


def test_v17_verification_refused():
    with pytest.raises(ParsingError) as raised:
        parse(fod(version="17", main="1"))
    assert raised.value.args == (NOT_V17,)
    bare = object.__new__(br._VerificationParserV17)
    assert bare.calculation_parameters == {} and bare.results() == {}


def atomic_results_pattern():
    """The block pattern with each data row atomic: the same matches, without the two ways of
    reading every CR LF row."""
    row = r"(^([^\r\n].*)(?:\r\n|\n|\r))+"
    text = br._PreliminaryTensionParserV17._RESULTS_PATTERN.pattern
    assert row in text
    return re.compile(text.replace(row, "(?>^([^\r\n].*)(?:\r\n|\n|\r))+"), re.MULTILINE)


def v17_results(text):
    """The results of a version-17 tension parser over `text`, made without a file."""
    parser = object.__new__(br._PreliminaryTensionParserV17)
    parser._raw_results = text
    return parser.results()


@pytest.mark.parametrize("closing", ["RESULTS", "OTHER"])
def test_crlf_blocks_against_atomic_rows(closing):
    rows = [f"  {k}.0  {k}" for k in range(300)]
    dump = v17_block(v17_table(1, rows=rows), v17_table(2, cpt="CPT", rows=rows[:50]))
    dump = dump.replace("[END OF RESULTS]", f"[END OF {closing}]").replace("\n", "\r\n")
    assert_same(v17_results(dump), tension_results(dump, True, atomic_results_pattern()))


def section_tables(n, name="C{}"):
    """Tables whose CPT lines read as section openings."""
    return [v17_table(1, cpt=f"[{name.format(k)}]", rows=("1.0 2",), extra=False)
            for k in range(n)]


def v19_opening(name):
    return "\n".join([f"[{name}]", "[TABLE]", "[COLUMN INDICATION]", "A",
                      "[END OF COLUMN INDICATION]", "[DATA]", "1"])


def nested_headers(n):
    """One table whose rows each begin a table of their own, all ending at its empty line."""
    rows = ["  1.0 2"]
    for k in range(n):
        rows += [f"[C{k}]", "Type A", "  PILE GROUP 1", "  1 : Number of piles in group", "  1",
                 "  1 : Number of data rows", "  Level  Force"]
    return v17_block(v17_table(1, rows=rows), name="RESULTS").replace("[END OF RESULTS]",
                                                                         "[END OF OTHER]")


PATHOLOGICAL = [
    # id, text of about `size` characters, parsers
    # One section before many tables: cubic for the plain name group.
    ("section before tables", lambda size: "[SECTION]\n" + "\n".join(
        table_block(f"T{k}", ["A", "B"], [f"{j} {j}.5" for j in range(max(size // 1000, 1))])
        for k in range(100)), "v19"),
    # A CR LF result block whose closing line does not match: exponential for `re`.
    ("unclosed CR LF block", lambda size: v17_block(
        v17_table(1, rows=[f"  {k}.0  {k}" for k in range(size // 14)])).replace(
        "[END OF RESULTS]", "[END OF OTHER]").replace("\n", "\r\n"), "v17"),
    ("brackets everywhere", lambda size: "[" * size + "]\r\n" + "[]\n" * (size // 4),
     "v17 v19"),
    # Section lines inside a block that fails: each one opens a block of its own.
    ("sections in an unclosed block", lambda size: v17_block(*section_tables(size // 100)).replace(
        "[END OF RESULTS]", "[END OF OTHER]").replace("\n", "\r\n"), "v17"),
    ("same sections in an unclosed block", lambda size: v17_block(
        *section_tables(size // 100, "C")).replace("[END OF RESULTS]", "[END OF OTHER]"), "v17"),
    ("their closing lines out of reach", lambda size: v17_block(
        *section_tables(size // 200)).replace("[END OF RESULTS]", "[END OF OTHER]\nnoise") +
     "".join(f"\n\n[END OF C{k}]" for k in range(size // 200)), "v17"),
    ("table headers in one frame", lambda size: nested_headers(size // 120), "v17"),
    # Openings whose closing lines all name other tables of the same length.
    ("closing names of one length", lambda size: "\n".join(
        [v19_opening(f"A{k:07}") for k in range(size // 40)] +
        [f"[END OF DATA]\n[END OF TABLE]\n[END OF B{k:07}]" for k in range(size // 40)]), "v19"),
    # Header sections that never close, each line searched for its closing line.
    ("version openings", lambda size: "[VERSION EXTERNALS]\nA.dll=1\nnoise\n" * (size // 30),
     "dispatch"),
    ("model openings", lambda size: fod(dump="").split("[MODEL]")[0] +
     "[MODEL]\n1 : Model = x\nnoise\n" * (size // 30), "dispatch"),
    # Openings, then column closing lines that no line break precedes.
    ("column closings inside lines", lambda size: "\n".join(
        ["[T]\n[TABLE]\n[COLUMN INDICATION]\nA"] * (size // 25) +
        ["x[END OF COLUMN INDICATION]\n[DATA]"] * (size // 25)), "v19"),
]


@pytest.mark.parametrize("make, parsers", [row[1:] for row in PATHOLOGICAL],
                         ids=[row[0] for row in PATHOLOGICAL])
def test_pathological_files_stay_linear(make, parsers, sanitized, grows_as):
    size = 50_000 if sanitized else 250_000
    if "v17" in parsers:
        grows_as(v17_results, make, size)
    if "v19" in parsers:
        grows_as(lambda text: br._ParserV19._parse_tables(text, False), make, size)
    if "dispatch" in parsers:
        grows_as(lambda text: outcome(kit_dispatch, text), make, size)


# Shapes near the hostile ones whose blocks and tables do close.
CLOSING = [
    ("blocks closed by their extra data", lambda size: "\n".join(
        v17_table(1, cpt=f"[A{k}]", rows=("1.0 2",), extra=False) + f"\n[END OF A{k}]\n"
        for k in range(size // 150)), "v17"),
    ("sections closed after the tables", lambda size: v17_block(
        *section_tables(size // 100, "C")) + "\n\n[END OF C]\n", "v17"),
    ("table headers in one closed frame", lambda size: nested_headers(size // 120).replace(
        "[END OF OTHER]", "[END OF RESULTS]"), "v17"),
    ("header openings, the last closed", lambda size: "".join(
        f"[VERSION EXTERNALS]\nA.dll=1\r[END OF MODEL]\n[MODEL]\n1 : Model = x\n"
        for _ in range(size // 60)) + fod(), "dispatch"),
    ("closing names of one length, every other matching", lambda size: "\n".join(
        v19_opening(f"A{k:03}") + f"\n[END OF DATA]\n[END OF TABLE]\n[END OF {'AB'[k % 2]}{k:03}]"
        for k in range(size // 100)), "v19"),
]


@pytest.mark.parametrize("make, parsers", [row[1:] for row in PATHOLOGICAL + CLOSING],
                         ids=[row[0] for row in PATHOLOGICAL + CLOSING])
@pytest.mark.parametrize("size, lf", [(300, False), (2000, True)])
def test_pathological_files_read_as_re(make, parsers, size, lf):
    # `re` backtracks over every CR LF line of a block that fails: larger files as LF twins.
    text = make(size)
    text = text.replace("\r\n", "\n") if lf else text
    if "v17" in parsers:
        assert_same_outcome(outcome(v17_results, text),
                            outcome(tension_results, text, True, atomic_results_pattern()))
    if "v19" in parsers:
        assert_same_outcome(outcome(br._ParserV19._parse_tables, text), outcome(parse_tables, text))
    if "dispatch" in parsers:
        assert_same_outcome(outcome(kit_dispatch, text), outcome(ref_dispatch, text))


def fuzzed(text, seed):
    """Deterministic damage: truncation, swapped line breaks, injected brackets."""
    step = 997 + seed * 101
    kind = seed % 4
    if kind == 0:
        return text[: len(text) * (seed + 1) // 9]
    if kind == 1:
        return text.replace("\r\n", "\n\r")
    if kind == 2:
        return "".join(text[k:k + step] + "[" * (seed % 3 + 1) for k in range(0, len(text), step))
    return "".join(text[k:k + step] + "]\r[" for k in range(0, len(text), step))


def test_fuzzed_files_stay_linear(sanitized, grows_as):
    from devplatform import brondel

    document = {"model_type": 1, "profiles": [{"name": "CPT 1"}],
                "pile_types": [{"name": "Type A"}], "piles": [{"name": "1"}, {"name": "2"}],
                "calculation_options": {"main_calculation_type": 0, "calculation_type": 2}}

    def refused_or_read(run):
        def read(text):
            try:
                run(text)
            except (ValueError, ParsingError):
                pass
        return read

    rows = 125 if sanitized else 1000
    for version in (17, 19):
        for seed in range(4 if sanitized else 8):
            def make(count):
                return fuzzed(brondel.dump_data(document, version, count), seed)
            for run in (v17_results, br._ParserV19._parse_tables):
                grows_as(refused_or_read(run), make, rows)


def test_undecodable_bytes_read_with_surrogateescape():
    dump = "\n".join([table_block("T\xff", ["A", "B\xfe"], ["\xff 1", "2 -0"]),
                      "[CALCULATION PARAMETERS TENSION PILES]", "1.5 : G\xff",
                      "[END OF CALCULATION PARAMETERS TENSION PILES]"])
    raw = fod(dump=dump, name="Tension \xff").encode("latin-1")
    text = raw.decode("utf-8", errors="surrogateescape")
    parser = parse(text)
    assert type(parser) is br._PreliminaryTensionParserV19
    assert parser.raw_results == dump.encode("latin-1").decode("utf-8", "surrogateescape")
    assert_same(parser.results(), parse_tables(parser.raw_results))
    assert parser.calculation_parameters == {"G\udcff": 1.5}
    with pytest.raises(ParsingError) as raised:
        parse(fod(model="2", name="\udcff"))
    assert str(raised.value) == ("Parser for model type '2: \udcff' is not (yet) implemented for "
                                 "version 19.")


class OwnTablesV19(br._VerificationParserV19):
    _DATAFRAME_PATTERN = re.compile(r"<(?P<name>\w+)>(?P<columns>[^|]*)\|(?P<data>[^>]*)>",
                                    re.DOTALL)
    _CALCULATION_PARAMETERS_PATTERN = re.compile(r"EC7:(?P<data>[^;]*);", re.DOTALL)
    _OUTPUT_PATTERN = re.compile(r"\[DUMPFILE\](?P<data>.*?)\[END", re.DOTALL)


def raw(cls, text):
    parser = cls.__new__(cls, None)
    parser._raw_results = text
    return parser


class OwnTension(br._PreliminaryTensionParserV17):
    _CALCULATION_PARAMETERS_PATTERN = re.compile(r"TP:(?P<data>[^;]*);")
    _DATA_PATTERN = re.compile(r"(?P<cpt_name>)(?P<pile_type>T\w*) g(?P<pile_group>\d+) "
                               r"p(?P<piles>[\d\n]*)c(?P<columns>[^|]*)\|(?P<frame>[^#]*)#")
    _RESULTS_PATTERN = re.compile(r"\{(?P<name>\w+):(?P<data>[^}]*)\}")


@pytest.mark.parametrize("read, expected", [
    (lambda: OwnTablesV19._parse_tables("<T>A\nB|1 -0\n2 2.5><U>C|x>", False),
     {"T": {"A": {0: 1, 1: 2}, "B": {0: -0.0, 1: 2.5}}, "U": {"C": {0: "x"}}}),
    (lambda: OwnTablesV19._parse_tables(table_block("T", ["A"], ["1"])), {}),
    (lambda: OwnTablesV19(io.StringIO("[DUMPFILE]EC7:a = 1\nb = 2\nc = 3\nd = 4\ne = 1;[END"))
     .calculation_parameters,
     {"a": 1.0, "b": 2.0, "c": 3.0, "d": 4.0, "e": True}),
    (lambda: OwnTablesV19(io.StringIO("[DUMPFILE]\udcff[END")).raw_results, "\udcff"),
    (lambda: raw(OwnTension, "TP:2 : k;").calculation_parameters, {"k": 2.0}),
    (lambda: raw(OwnTension, "{R:Ta g2 p1\n3cA B|1 -0\n2 0.5#}TP:;").results(False),
     {"pile_groups": [[], [1, 3]],
      "data": {"R": {"": {"Ta": [{"A": {0: 1, 1: 2}, "B": {0: -0.0, 1: 0.5}}]}}}}),
], ids=["tables", "own tables not found", "parameters", "dump", "tension parameters",
        "tension results"])
def test_subclass_patterns(read, expected):
    assert_same(read(), expected)


def test_patched_class_patterns_read_at_each_call(monkeypatch):
    text = table_block("T", ["A"], ["1"])
    assert list(br._ParserV19._parse_tables(text)) == ["T"]
    monkeypatch.setattr(br._ParserV19, "_DATAFRAME_PATTERN", re.compile(r"(?P<name>x)"))
    with pytest.raises(IndexError, match="no such group"):
        br._ParserV19._parse_tables("x")
    assert br._ParserV19._parse_tables(text) == {}
    monkeypatch.setattr(br.OutputFileParser, "_VERSION_PATTERN",
                        re.compile(r"Lib(?P<version>\d+)"))
    assert type(parse(fod(library="Lib17.dll"))).__name__ == "_PreliminaryTensionParserV17"
