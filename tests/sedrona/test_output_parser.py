"""OutputFileParser: its declaration, the results block and its failures, the results per
vertical and the residual settlements, with the failures in the order the reading meets them."""

import inspect
import io
import re

import pytest

import tarnel.external.sedrona as sd
from devplatform import sedrona
from tarnel.errors import ParsingError
from . import sld_reference as ref

P = sd.OutputFileParser


def parser(*lines, nl="\r\n"):
    return P(io.StringIO(nl.join(["[Results]", *lines, "[End of Results]"])))


def test_declaration():
    names = [k for k in vars(P) if not k.startswith("__")]
    assert names == [name for name, _, _ in ref.PATTERNS] + [
        "raw_results", "vertical_results", "residual_times", "_parse_results",
        "_parse_verticals", "_parse_vertical", "_parse_residual_settlements"]
    for name, text, flags in ref.PATTERNS:
        pattern = getattr(P, name)
        assert type(pattern) is re.Pattern
        assert (pattern.pattern, pattern.flags) == (text, re.compile(text, flags).flags), name
    assert P.__bases__ == (object,) and type(P) is type
    assert list(inspect.signature(P).parameters) == ["sld_file"]
    for name in ["raw_results", "vertical_results", "residual_times"]:
        assert isinstance(vars(P)[name], property) and vars(P)[name].fset is None
    for name in ["_parse_results", "_parse_verticals", "_parse_vertical",
                 "_parse_residual_settlements"]:
        assert isinstance(vars(P)[name], classmethod)
    assert P.vertical_results.fget.__annotations__["return"] == sd.Dict[int, sd.Dict[str, sd.Any]]


MISSING = [
    ("FILENAME    : C:\\work\\dir\\model.sld\nno results", "model.sld contains no [Results]"),
    ("FILENAME : model.sld\r\n", "model.sld\r contains no [Results]"),
    ("FILENAME : a\\b\rrest", "b contains no [Results]"),
    ("FILENAME : a\\b", "sld-file contains no [Results]"),
    ("FILENAME: a\n", "sld-file contains no [Results]"),
    ("[Results]\n[End of result]", "sld-file contains no [Results]"),
    ("", "sld-file contains no [Results]"),
]


@pytest.mark.parametrize("text, message", MISSING)
def test_no_results_block(text, message):
    with pytest.raises(ParsingError) as raised:
        P(io.StringIO(text))
    assert raised.value.args == (message,)


@pytest.mark.parametrize("nl", ["\r\n", "\n", "\r"])
def test_raw_results_is_the_first_block_with_its_markers(nl):
    text = nl.join(["head", "[Results]", "a", "[End of Results]", "[Results]", "b",
                    "[End of Results]", ""])
    raw = P(io.StringIO(text)).raw_results
    assert raw == nl.join(["[Results]", "a", "[End of Results]"])
    assert P(io.StringIO("[Results]\r\n[End of Results]")).raw_results == (
        "[Results]\r\n[End of Results]")


@pytest.mark.parametrize("method", ["_parse_results", "_parse_verticals", "_parse_vertical",
                                    "_parse_residual_settlements"])
@pytest.mark.parametrize("value, text", [
    (b"[Results]", "Argument '{}' has incorrect type (expected str, got bytes)"),
    (1, "Argument '{}' has incorrect type (expected str, got int)"),
    (None, "expected string or bytes-like object, got 'NoneType'"),
])
def test_class_methods_take_text(method, value, text):
    name = list(inspect.signature(getattr(P, method)).parameters)[0]
    with pytest.raises(TypeError) as raised:
        getattr(P, method)(value)
    assert str(raised.value) == text.format(name)


def test_constructor_refuses_bytes():
    with pytest.raises(TypeError):
        P(io.BytesIO(b"[Results]\n[End of Results]"))


EMPTY_VERTICAL = {"coordinates": {}, "depths": [], "leakages": [], "drained_layers": [],
                  "stresses": {}, "time_settlement_per_load": {}, "vertical_data": {}}


def test_blocks_absent():
    assert parser().vertical_results == {} and parser().residual_times == {}
    v = parser("[Vertical]", "  1.5 =  X co-ordinate", " -2 =  Z co-ordinate",
               "[End of Vertical]").vertical_results
    assert v == {1: {**EMPTY_VERTICAL, "coordinates": {"x": 1.5, "z": -2.0}}}
    assert list(v[1]) == list(EMPTY_VERTICAL)


VERTICALS = [
    # lines of one vertical block, the key, its value
    (["[Depths]", "3 = count", "0.0", "-1.5", " -3.0 ", "[End of Depths]"], "depths",
     [0.0, -1.5, -3.0]),
    (["[Leakages]", "not read", "1e-3", "[End of Leakages]"], "leakages", [0.001]),
    (["[Drained Layers]", "x", "[End of Drained Layers]"], "drained_layers", []),
    (["[Depths]", "1", "2", "[End of Depths] no break"], "depths", []),
    (["1 =  X co-ordinate", "2 =  X co-ordinate", "3 =  | co-ordinate"], "coordinates",
     {"x": 2.0, "|": 3.0}),
    (["[Time-Settlement per Load]", "  9 = Time step count", "  7 = Load step count",
      " 0.1 1 2", " 0.2 3 4", "[End of Time-Settlement per Load]"], "time_settlement_per_load",
     {"load_step_count": 7, "time_step_count": 9, "time": [0.1, 0.2], "load_1": [1.0, 3.0],
      "load_2": [2.0, 4.0]}),
    (["[Time-Settlement per Load]", "1 = Time step count", "1 = Load step count", "1 2 3",
      "4 5", "[End of Time-Settlement per Load]"], "time_settlement_per_load",
     {"load_step_count": 1, "time_step_count": 1, "time": [1.0, 4.0], "load_1": [2.0, 5.0]}),
    (["[Stresses]", "[Column Indication]", "Depth ", "Total", "Depth ",
      "[End of Column Indication]", "[Stress Data]", " 2 = Depth step count", "1 2 3", "4 5 6",
      "[End of Stress Data]", "[End of Stresses]"], "stresses",
     {"Depth ": [3.0, 6.0], "Total": [2.0, 5.0]}),
    (["[Time-dependent Data]", "[Column Indication]", "Depth", "Settlement",
      "[End of Column Indication]", "[Vertical Data at Time]", " 1.50 = Time in days", "0 1",
      "[End of Vertical Data at Time]", "[Vertical Data at Time]", "2.0 = Time in days", "1 2",
      "[End of Vertical Data at Time]", "[Vertical Data at Time]", "1.5 = Time in days", "3 4",
      "[End of Vertical Data at Time]", "[Vertical Data at Time]", "3 = Time in days", "5 6",
      "[End of Vertical Data at Time]", "[End of Time dependent Data]"], "vertical_data",
     {1.5: {"Depth": [3.0], "Settlement": [4.0]}, 2.0: {"Depth": [1.0], "Settlement": [2.0]}}),
]


@pytest.mark.parametrize("nl", ["\r\n", "\n", "\r"])
@pytest.mark.parametrize("lines, key, value", VERTICALS)
def test_vertical_blocks(lines, key, value, nl):
    text = nl.join(["[Vertical]", *lines, "[End of Vertical]"])
    if key == "coordinates" and nl == "\r":
        # "." takes a lone carriage return: the value runs from the block's start
        with pytest.raises(ValueError, match="could not convert string to float: '.Vertical"):
            P._parse_vertical(text)
        return
    result = P._parse_vertical(text)
    assert result[key] == value and list(result) == list(EMPTY_VERTICAL)
    assert repr(result) == repr(ref.parse_vertical(text))
    if isinstance(value, dict):
        assert list(result[key]) == list(value)


def test_verticals_in_file_order_and_fresh_on_each_read():
    p = P(io.StringIO(sedrona.sld_text([3.0, 7.0, 1.0])))
    first = p.vertical_results
    assert list(first) == [1, 2, 3]
    assert [v["coordinates"]["x"] for v in first.values()] == [3.0, 7.0, 1.0]
    again = p.vertical_results
    assert again == first and again is not first and again[1] is not first[1]
    assert again[1]["depths"] is not first[1]["depths"]
    assert p.residual_times == p.residual_times and p.residual_times is not p.residual_times


def residual(*rows, headers=("Vertical", "Time", "Settlement")):
    return parser("[RESIDUAL SETTLEMENTS]", "[Column Indication]", *headers,
                  "[End of Column Indication]", "[DATA COUNT]", "anything", "[END OF DATA COUNT]",
                  "[RESIDUAL SETTLEMENT DATA]", *rows, "[END OF RESIDUAL SETTLEMENT DATA]")


def test_residual_settlements():
    r = residual("2 10 0.5", "1 10 0.25", "2 100 0.75").residual_times
    assert r == {2: {"Time": [10.0, 100.0], "Settlement": [0.5, 0.75]},
                 1: {"Time": [10.0], "Settlement": [0.25]}}
    assert list(r) == [2, 1]
    assert residual("1 5 6", headers=("V", "T", "T")).residual_times == {1: {"T": [5.0, 6.0]}}
    assert residual("1 2", "3", headers=("V",)).residual_times == {1: {}, 3: {}}


FAILURES = [
    # vertical lines, error, message: the first failure in reading order
    (["[Depths]", "n", "1 2", "[End of Depths]", "x =  X co-ordinate"], ValueError,
     "could not convert string to float: 'x'"),
    (["[Depths]", "n", "1 2", "[End of Depths]"], ValueError,
     "could not convert string to float: '1 2'"),
    (["[Depths]", "n", "", "1", "[End of Depths]"], ValueError,
     "could not convert string to float: ''"),
    (["[Leakages]", "n", "1", "[End of Leakages]", "[Depths]", "n", "y", "[End of Depths]"],
     ValueError, "could not convert string to float: 'y'"),
    (["[Stresses]", "[Column Indication]", "a", "b", "[End of Column Indication]",
      "[Stress Data]", "1 = Depth step count", "1 q", "z", "[End of Stress Data]",
      "[End of Stresses]", "[Depths]", "n", "d", "[End of Depths]"], ValueError,
     "could not convert string to float: 'z'"),
    (["[Stresses]", "[Column Indication]", "a", "b", "[End of Column Indication]",
      "[Stress Data]", "1 = Depth step count", "1 2", "3", "[End of Stress Data]",
      "[End of Stresses]"], IndexError, "list index out of range"),
    (["[Time-Settlement per Load]", "1 = Time step count", "1 = Load step count", "1 2", "w",
      "[End of Time-Settlement per Load]", "[Stresses]", "[Column Indication]", "a",
      "[End of Column Indication]", "[Stress Data]", "1 = Depth step count", "1",
      "[End of Stress Data]", "[End of Stresses]"], ValueError,
     "could not convert string to float: 'w'"),
    (["[Time-Settlement per Load]", "1 = Time step count", "1 = Load step count", "",
      "[End of Time-Settlement per Load]"], IndexError, "list index out of range"),
    (["[Time-dependent Data]", "[Column Indication]", "a", "[End of Column Indication]",
      "[Vertical Data at Time]", "1.0 = Time in days", "v", "[End of Vertical Data at Time]",
      "[End of Time dependent Data]", "[Depths]", "n", "d", "[End of Depths]"], ValueError,
     "could not convert string to float: 'v'"),
]


@pytest.mark.parametrize("lines, error, message", FAILURES)
def test_failures_in_reading_order(lines, error, message):
    text = "\r\n".join(["[Vertical]", *lines, "[End of Vertical]"])
    with pytest.raises(error) as raised:
        P._parse_vertical(text)
    assert str(raised.value) == message
    with pytest.raises(error) as expected:
        ref.parse_vertical(text)
    assert str(expected.value) == message


@pytest.mark.parametrize("rows, error, message", [
    (["1.0 2 3"], ValueError, "invalid literal for int() with base 10: '1.0'"),
    (["1 2"], IndexError, "list index out of range"),
    (["1 2 3", "", "2 3 4"], IndexError, "list index out of range"),
    (["1 2 s"], ValueError, "could not convert string to float: 's'"),
])
def test_residual_failures(rows, error, message):
    p = residual(*rows)
    with pytest.raises(error) as raised:
        p.residual_times
    assert str(raised.value) == message
    assert p.vertical_results == {}


NUMBERS = [" 1_000.5 ", "inf", "-nan", "1E+2", "+.5", "7.", "١٢", "\u20031.5\u2003",
           "123456789012345678901234", "0x10", "1e500", "-0", "2.5\x1f", "\x1f2.5"]


@pytest.mark.parametrize("token", NUMBERS)
def test_numbers_read_as_float_reads_them(token):
    text = "\n".join(["[Vertical]", "[Depths]", "n", token, "[End of Depths]", "",
                      "[End of Vertical]"])
    try:
        expected = ("ok", repr([float(token)]))
    except ValueError as error:
        expected = ("ValueError", str(error))
    try:
        got = ("ok", repr(P._parse_vertical(text)["depths"]))
    except ValueError as error:
        got = ("ValueError", str(error))
    assert got == expected


def test_non_ascii_text():
    text = "\n".join(["[Vertical]", "[Stresses]", "[Column Indication]", "Spannung σ",
                      "[End of Column Indication]", "[Stress Data]", "1 = Depth step count",
                      "\u00a01.5\u2003", "2", "[End of Stress Data]", "[End of Stresses]",
                      "[End of Vertical]"])
    assert repr(P._parse_vertical(text)) == repr(ref.parse_vertical(text))
    assert P._parse_vertical(text)["stresses"] == {"Spannung σ": [1.5, 2.0]}


def test_undecodable_bytes_read_with_surrogateescape():
    lines = ["FILENAME : C:\\x\\b\xff.sld", "[Results]", "[Vertical]", " 1.5 =  X co-ordinate",
             "[Stresses]", "[Column Indication]", "Spannung \xfe", "[End of Column Indication]",
             "[Stress Data]", "1 = Depth step count", "-0", "[End of Stress Data]",
             "[End of Stresses]", "[End of Vertical]", "[End of Results]"]
    text = "\r\n".join(lines).encode("latin-1").decode("utf-8", errors="surrogateescape")
    parser = P(io.StringIO(text))
    assert parser.raw_results == ref.parse_results(text)
    assert repr(parser.vertical_results) == repr(ref.parse_verticals(parser.raw_results))
    assert parser.vertical_results[1]["stresses"] == {"Spannung \udcfe": [-0.0]}
    with pytest.raises(ParsingError) as raised:
        P(io.StringIO(text.replace("[Results]", "")))
    assert str(raised.value) == "b\udcff.sld\r contains no [Results]"
    with pytest.raises(ValueError) as raised:
        P._parse_vertical("[Depths]\n\n\udcff\n[End of Depths]\n")
    assert str(raised.value) == "could not convert string to float: '\\udcff'"


class OwnCoordinates(sd.OutputFileParser):
    _COORDINATE_PATTERN = re.compile(r"(?P<axes>[xyz]):(?P<coordinate>\S+)")
    _DEPTHS_PATTERN = re.compile(r"<(?P<data>[^>]*)>")
    _FILE_NAME_PATTERN = re.compile(r"name=(?P<path>\S+)")


class OwnResults(sd.OutputFileParser):
    _RESULTS_PATTERN = re.compile(r"\[Results\]")
    _VERTICAL_PATTERN = re.compile(r"V\((?P<results>[^)]*)\)")
    _RESIDUAL_SETTLEMENTS_PATTERN = re.compile(r"R(?P<headers>[^|]*)\|(?P<data>[^|]*)\|")
    _TIME_SETTLEMENT_PER_LOAD_PATTERN = re.compile(
        r"TS(?P<time_step_count>\d+)?:(?P<load_step_count>\d+)\|(?P<data>[^|]*)\|")


@pytest.mark.parametrize("read, expected", [
    (lambda: OwnCoordinates._parse_vertical("x:1.5 z:-2 y:3 1 = X co-ordinate")["coordinates"],
     {"x": 1.5, "z": -2.0, "y": 3.0}),
    (lambda: OwnCoordinates._parse_vertical("<h\n1\n-0>")["depths"], [1.0, -0.0]),
    (lambda: OwnCoordinates._parse_vertical("[Depths]\n\n1\n[End of Depths]\n")["depths"], []),
    (lambda: OwnCoordinates._parse_vertical("\udcff x:\udcff"), ValueError),
    (lambda: OwnCoordinates._parse_results("FILENAME : a\nname=C:\\d\\e.sld"),
     ParsingError("e.sld contains no [Results]")),
    (lambda: OwnResults(io.StringIO("x[Results]y")).raw_results, "[Results]"),
    (lambda: list(OwnResults._parse_verticals("V(a)V(b)V(")), [1, 2]),
    (lambda: OwnResults._parse_residual_settlements("R h\nT|1 2\n1 3\n|"), {1: {"T": [2.0, 3.0]}}),
    (lambda: OwnResults._parse_vertical("TS2:1|0 -0\n1 2|")["time_settlement_per_load"],
     {"load_step_count": 1, "time_step_count": 2, "time": [0.0, 1.0], "load_1": [-0.0, 2.0]}),
    (lambda: OwnResults._parse_vertical("TS:1|0 1|"),
     TypeError("int() argument must be a string, a bytes-like object or a real number, not "
               "'NoneType'")),
], ids=["coordinates", "depths", "own depths not found", "surrogate", "file name", "results",
        "verticals", "residual", "time settlement", "group without part"])
def test_subclass_patterns(read, expected):
    if isinstance(expected, type) or isinstance(expected, Exception):
        kind = expected if isinstance(expected, type) else type(expected)
        with pytest.raises(kind) as raised:
            read()
        if isinstance(expected, Exception):
            assert str(raised.value) == str(expected)
    else:
        assert repr(read()) == repr(expected)
