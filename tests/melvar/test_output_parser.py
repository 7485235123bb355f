"""OutputFileParser against a plain-Python twin on ElementTree's iterparse: results, failures,
stream positions, the elements of the slow path, and hostile documents."""

import io
import subprocess
import sys
import textwrap
import xml.etree.ElementTree as ET

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel.external.melvar.melvar as mm
from tarnel.errors import MelvarParsingError

from tests.iterparse import iterparse
from tests.scale import examples
from tests.streams import Chunks

Parser = mm.OutputFileParser
NS = Parser._NS["melvar"]
PIECE = 16 * 1024  # iterparse's read size


class Twin:
    """The table search as written, with every completed element examined and nothing inside the
    returned table cleared but the tables passed over in it."""

    _NS = {"melvar": NS}
    iterparse = staticmethod(ET.iterparse)

    @classmethod
    def get_result(cls, file, table_name, *, parent=None):
        pos = file.tell()
        file.seek(0)
        result = {}
        table = cls._get_table_element(file, table_name, parent)
        obj = table.find("melvar:obj", cls._NS)
        if obj is None:
            raise MelvarParsingError(f"No results were found in XML table '{table_name}'.")
        for child in obj:
            converted = cls._result_element_to_dict(child)
            try:
                name = child.attrib["h"]
            except KeyError:
                name = cls._tag_without_ns(child)
            result[name] = converted
        if not result:
            raise MelvarParsingError(f"No results were found in XML table '{table_name}'.")
        file.seek(pos)
        return result

    @classmethod
    def _get_table_element(cls, file, table_name, parent=None):
        parent_found = False
        for _, elem in cls.iterparse(file, events=("end",)):
            if cls._tag_without_ns(elem) != "table":
                continue
            name = elem.get("name")
            if parent:
                if name == parent:
                    parent_found = True
                    elem.clear()
                    continue
                if parent_found and name == table_name:
                    return elem
            elif name == table_name:
                return elem
            elem.clear()
        if parent:
            raise MelvarParsingError(
                f"Cannot find table '{table_name}' in output XML for parent '{parent}'")
        raise MelvarParsingError(f"Cannot find table '{table_name}' in output XML")

    @classmethod
    def _result_element_to_dict(cls, element):
        h = element.find("melvar:h", cls._NS)
        if h is None:
            raise MelvarParsingError("No result headers were found in the provided XML table.")
        headers = {}
        for cell in h:
            headers[cls._tag_without_ns(cell).replace("h", "p")] = cell.get("t")
        result = {}
        for cell in h:
            result[cell.get("t")] = []
        for row in element.findall("melvar:row", cls._NS):
            row_dict = {key: None for key in headers}
            for cell in row:
                row_dict[cls._tag_without_ns(cell)] = cell.get("v")
            for key, value in row_dict.items():
                result[headers[key]].append(value)
        return result

    @staticmethod
    def _tag_without_ns(elem):
        return elem.tag.rpartition("}")[2]


class Slow(Parser):
    """The kit's methods met through the class, on real elements."""

    @staticmethod
    def _tag_without_ns(elem):
        return Parser._tag_without_ns(elem)


WAYS = {"fast": Parser, "slow": Slow, "twin": Twin}


def failure(error):
    if isinstance(error, ET.ParseError):
        return ("ParseError", str(error), error.code, tuple(error.position))
    return (type(error).__name__, error.args)


def outcome(cls, data, table_name, parent=None, start=0):
    stream = io.BytesIO(data)
    stream.seek(start)
    try:
        result = cls.get_result(stream, table_name, parent=parent)
    except Exception as error:  # every failure is compared
        result = failure(error)
    return result, stream.tell()


def same_everywhere(data, table_name, parent=None, start=0):
    seen = {way: outcome(cls, data, table_name, parent, start) for way, cls in WAYS.items()}
    assert seen["fast"] == seen["twin"]
    assert seen["slow"] == seen["twin"]
    return seen["twin"]


def doc(body, extra=""):
    return f'<m:out xmlns:m="{NS}" xmlns:x="urn:other"{extra}>{body}</m:out>'.encode()


def table(name, body, attrs=""):
    named = "" if name is None else f' name="{name}"'
    return f"<table{named}{attrs}>{body}</table>"


def obj(*results):
    return "<m:obj>" + "".join(results) + "</m:obj>"


def result(body, tag="r", h=None):
    named = "" if h is None else f' h="{h}"'
    return f"<{tag}{named}>{body}</{tag}>"


def header(*cells):
    return "<m:h>" + "".join(cells) + "</m:h>"


def row(*cells):
    return "<m:row>" + "".join(cells) + "</m:row>"


def cell(tag, attr=None, value=None):
    return f"<{tag}/>" if attr is None else f'<{tag} {attr}="{value}"/>'


def simple(mark):
    """A table body whose one result tells the tables apart."""
    return obj(result(header(cell("h0", "t", "C")) + row(cell("p0", "v", mark)), h="R"))


def found(mark):
    return {"R": {"C": [mark]}}


WORKED = table("Reactions", obj(
    result(header(cell("h0", "t", "Node"), cell("h1", "t", "Rz"))
           + row(cell("p0", "v", "N1"), cell("p1", "v", "12.5")) + row(cell("p0", "v", "N2")),
           h="Supports"),
    result(header(cell("h0", "t", "Case")), tag="b")))

NO_RESULTS = ("MelvarParsingError", ("No results were found in XML table 'T'.",))
NO_HEADERS = ("MelvarParsingError", ("No result headers were found in the provided XML table.",))


def not_found(name, parent=None):
    text = f"Cannot find table '{name}' in output XML"
    if parent is not None:
        text += f" for parent '{parent}'"
    return ("MelvarParsingError", (text,))


def one_result(*body):
    return doc(table("T", obj(result("".join(body)))))


# (id, document, table_name, parent, expected result or failure)
CASES = [
    ("worked example", doc(WORKED), "Reactions", None,
     {"Supports": {"Node": ["N1", "N2"], "Rz": ["12.5", None]}, "b": {"Case": []}}),
    # The first completed element lies in the table sought: its attributes stay.
    ("first table sought, first leaf kept", doc(WORKED + table("Other", simple("x"))), "Reactions",
     None, {"Supports": {"Node": ["N1", "N2"], "Rz": ["12.5", None]}, "b": {"Case": []}}),
    ("first leaf is the first cell's header", doc(table("T", obj(result(
        header(cell("h0", "t", "Node")) + row(cell("p0", "v", "N1")))))), "T", None,
     {"r": {"Node": ["N1"]}}),
    ("leaf parent table first", doc(table("P", "") + table("T", simple("1"))), "T", "P",
     found("1")),
    ("leaf parent as the root", f'<table name="P" xmlns:m="{NS}"/>'.encode(), "T", "P",
     not_found("T", "P")),
    ("table as the root", f'<table name="T" xmlns:m="{NS}">{simple("1")}</table>'.encode(), "T",
     None, found("1")),
    ("missing table", doc(table("A", simple("1"))), "T", None, not_found("T")),
    ("first of two", doc(table("T", simple("1")) + table("T", simple("2"))), "T", None, found("1")),
    ("names exact", doc(table("t", simple("1")) + table(" T", simple("2"))), "T", None,
     not_found("T")),
    ("empty name", doc(table("", simple("1"))), "", None, found("1")),
    ("lone surrogate matches nothing", doc(table("T", simple("1"))), "\ud800", "\udfff",
     not_found("\ud800", "\udfff")),
    ("name in a namespace is no name", doc(table(None, simple("1"), ' m:name="T"')), "T", None,
     not_found("T")),
    ("table in any namespace", doc(f'<x:table name="T">{simple("1")}</x:table>'), "T", None,
     found("1")),
    ("table before the parent passed over", doc(table("T", simple("1")) + table("P", "")), "T",
     "P", not_found("T", "P")),
    ("after the parent", doc(table("T", simple("1")) + table("P", "") + table("T", simple("2"))),
     "T", "P", found("2")),
    ("nested in the parent ends before it", doc(table("P", table("T", simple("1")))), "T", "P",
     not_found("T", "P")),
    ("nested in the parent, a later one", doc(table("P", table("T", simple("1")))
                                             + table("T", simple("2"))), "T", "P", found("2")),
    ("tables between", doc(table("P", "") + table("A", simple("a")) + table("P", "")
                           + table("T", simple("1"))), "T", "P", found("1")),
    ("parent inside the candidate", doc(table("T", obj(result(
        header(cell("h0", "t", "C")) + row(cell("p0", "v", "1", ) + "") + table("P", ""),
        h="R")))), "T", "P", found("1")),
    ("table name equals parent", doc(table("T", simple("1")) + table("T", simple("2"))), "T", "T",
     not_found("T", "T")),
    ("empty parent is no parent", doc(table("T", simple("1"))), "T", "", found("1")),
    ("empty parent, plain message", doc(table("A", simple("1"))), "T", "", not_found("T")),
    ("None selects an unnamed table", doc(table("A", simple("1")) + table(None, simple("2"))),
     None, None, found("2")),
    ("None, none unnamed", doc(table("A", simple("1"))), None, None, not_found("None")),
    ("None after a parent", doc(table("P", "") + table(None, simple("2"))), None, "P", found("2")),
    ("parent missing, message names it", doc(table("T", simple("1"))), "T", "P",
     not_found("T", "P")),
    ("no obj", doc(table("T", "<x:obj>" + result(header()) + "</x:obj>")), "T", None, NO_RESULTS),
    ("empty first obj", doc(table("T", obj() + simple("1"))), "T", None, NO_RESULTS),
    ("obj not a direct child", doc(table("T", "<a>" + simple("1") + "</a>")), "T", None,
     NO_RESULTS),
    ("text only obj", doc(table("T", "<m:obj>text</m:obj>")), "T", None, NO_RESULTS),
    ("one result without h", doc(table("T", obj(result(header(cell("h0", "t", "C"))),
                                                result(row(cell("p0", "v", "1")))))), "T", None,
     NO_HEADERS),
    ("h in another namespace", one_result("<x:h><h0 t='C'/></x:h>"), "T", None, NO_HEADERS),
    ("only the first h", one_result(header(cell("h0", "t", "A")), header(cell("h0", "t", "B")),
                                    row(cell("p0", "v", "1"))), "T", None, {"r": {"A": ["1"]}}),
    ("no rows", one_result(header(cell("h0", "t", "A"), cell("h1", "t", "B"))), "T", None,
     {"r": {"A": [], "B": []}}),
    ("missing cell and missing v", one_result(
        header(cell("h0", "t", "A"), cell("h1", "t", "B")),
        row(cell("p1", "v", "1")), row(cell("p0"), cell("p1", "v", "2"))), "T", None,
     {"r": {"A": [None, None], "B": ["1", "2"]}}),
    ("cell naming no column", one_result(header(cell("h0", "t", "A"), cell("h1", "t", "B"),
                                                cell("h2", "t", "C")),
                                         row(cell("p0", "v", "1"), cell("p3", "v", "4"))),
     "T", None, ("KeyError", ("p3",))),
    ("first stray cell named", one_result(header(cell("h0", "t", "A")),
                                          row(cell("q", "v", "1"), cell("p3"), cell("p0"))),
     "T", None, ("KeyError", ("q",))),
    ("equal titles share a list", one_result(
        header(cell("h0", "t", "A"), cell("h1", "t", "B"), cell("h2", "t", "A")),
        row(cell("p0", "v", "1"), cell("p1", "v", "2"), cell("p2", "v", "3")),
        row(cell("p2", "v", "6"))), "T", None,
     {"r": {"A": ["1", "3", None, "6"], "B": ["2", None]}}),
    ("a key given twice keeps its first place", one_result(
        header(cell("h0", "t", "A"), cell("h1", "t", "B"), cell("h0", "t", "C")),
        row(cell("p0", "v", "1"), cell("p1", "v", "2"))), "T", None,
     {"r": {"A": [], "B": ["2"], "C": ["1"]}}),
    ("title None", one_result(header(cell("h0")), row(cell("p0", "v", "1"))), "T", None,
     {"r": {None: ["1"]}}),
    ("every h becomes p", one_result(header(cell("hh1", "t", "A"), cell("x:h0", "t", "B")),
                                     row(cell("pp1", "v", "1"), cell("m:p0", "v", "2"))), "T", None,
     {"r": {"A": ["1"], "B": ["2"]}}),
    ("later cell of a name wins", one_result(header(cell("h0", "t", "A")),
                                             row(cell("p0", "v", "1"), cell("p0", "v", "2"))),
     "T", None, {"r": {"A": ["2"]}}),
    ("rows in another namespace ignored", one_result(header(cell("h0", "t", "A")),
                                                     "<x:row><p0 v='1'/></x:row>",
                                                     row(cell("p0", "v", "2"))), "T", None,
     {"r": {"A": ["2"]}}),
    ("values as written", one_result(header(cell("h0", "t", " A ")), row(cell("p0", "v", " 12.5 ")),
                                     row(cell("p0", "v", "&lt;&#65;&amp;"))), "T", None,
     {"r": {" A ": [" 12.5 ", "<A&"]}}),
    ("nested below cells ignored", one_result(header("<h0 t='A'><h9 t='Z'/></h0>"),
                                              row("<p0 v='1'><p0 v='2'/></p0>")), "T", None,
     {"r": {"A": ["1"]}}),
    ("same result name twice", doc(table("T", obj(
        result(header(cell("h0", "t", "A")), h="S"), result(header(cell("h0", "t", "B")), tag="o"),
        result(header(cell("h0", "t", "C")), tag="S")))), "T", None,
     {"S": {"C": []}, "o": {"B": []}}),
    ("result name without its namespace", doc(table("T", obj(result(header(), tag="x:res")))), "T",
     None, {"res": {}}),
    ("a table passed over inside it is cleared", doc(table("T", obj(
        result(header("<table t='A' name='Q'/>") + row("<table v='1'/>"))))), "T", None,
     {"r": {None: [None]}}),
    ("a cleared result has no h", doc(table("T", obj(table("Q", header(cell("h0", "t", "A")),
                                                           ' h="S"')))), "T", None, NO_HEADERS),
    ("inner candidate wins", doc(table("T", obj(result(header(cell("h0", "t", "A"))))
                                       + table("T", simple("1")))), "T", None, found("1")),
    ("outer candidate after a parent inside it", doc(table("T", obj(result(
        header(cell("h0", "t", "A")) + row(cell("p0", "v", "1")))) + table("T", simple("2"))
        + table("P", ""))), "T", "P", {"r": {"A": ["1"]}}),
    ("empty stream", b"", "T", None,
     ("ParseError", "no element found: line 1, column 0", 3, (1, 0))),
    ("malformed", doc("<table name='T'>"), "T", None,
     ("ParseError", "mismatched tag: line 1, column 76", 7, (1, 76))),
    ("malformed after the match", doc(table("T", simple("1")) + "<a></b>"), "T", None, found("1")),
]


@pytest.mark.parametrize("data, table_name, parent, expected",
                         [pytest.param(*row_[1:], id=row_[0]) for row_ in CASES])
def test_cases(data, table_name, parent, expected):
    got, position = same_everywhere(data, table_name, parent, start=min(3, len(data)))
    assert got == expected
    if isinstance(expected, dict):
        assert position == min(3, len(data))


@pytest.mark.parametrize("start", [0, 17, "end"])
def test_two_tables_from_one_stream(start):
    data = doc(WORKED + table("2D internal forces", simple("f")))
    stream = io.BytesIO(data)
    stream.seek(len(data) if start == "end" else start)
    before = stream.tell()
    assert Parser.get_result(stream, "Reactions")["b"] == {"Case": []}
    assert Parser.get_result(stream, "2D internal forces") == found("f")
    assert stream.tell() == before


FILLER = "<f/>" * 5000  # 20,000 bytes: what follows lies in a later piece


@pytest.mark.parametrize("data, table_name, position", [
    (doc(FILLER + FILLER), "T", "end"),
    (doc(table("T", "") + FILLER + FILLER), "T", PIECE),
    (doc(FILLER + table("T", obj()) + FILLER), "T", 2 * PIECE),
    (doc(FILLER + FILLER + "<a></b>" + FILLER), "T", 3 * PIECE),
])
def test_stream_left_where_the_parse_stopped(data, table_name, position):
    got, at = same_everywhere(data, table_name, start=5)
    assert isinstance(got, tuple)
    assert at == (len(data) if position == "end" else position)


@pytest.mark.parametrize("keywords, message", [
    ({"table_name": 1}, "Argument 'table_name' has incorrect type (expected str, got int)"),
    ({"table_name": "T", "parent": b"P"},
     "Argument 'parent' has incorrect type (expected str, got bytes)"),
])
def test_argument_types_leave_the_stream(keywords, message):
    stream = io.BytesIO(doc(table("T", simple("1"))))
    stream.seek(4)
    with pytest.raises(TypeError) as raised:
        Parser.get_result(stream, **keywords)
    assert str(raised.value) == message
    assert stream.tell() == 4


def test_class_shape():
    assert Parser.__bases__ == (object,) and "__init__" not in vars(Parser)
    assert Parser._NS == {"melvar": "urn:tarnel:melvar:io"}
    members = vars(Parser)
    assert [type(members[name]) for name in ("get_result", "_get_table_element",
                                              "_result_element_to_dict", "_tag_without_ns")] == [
        classmethod, classmethod, classmethod, staticmethod]
    with pytest.raises(TypeError, match="positional argument"):
        Parser.get_result(io.BytesIO(b"<a/>"), "T", "P")
    assert "table_name" in Parser.get_result.__doc__
    assert Parser._tag_without_ns(elem=ET.Element("{a}b}c")) == "c"
    assert Parser._tag_without_ns(ET.Element("plain")) == "plain"


class Recording(Parser):
    calls = []

    @classmethod
    def _get_table_element(cls, file, table_name, parent=None):
        cls.calls.append(("table", table_name, parent))
        return super()._get_table_element(file, table_name, parent)

    @classmethod
    def _result_element_to_dict(cls, element):
        cls.calls.append(("result", cls._tag_without_ns(element)))
        return {"n": len(element)}


def test_overrides_are_called_through_the_class():
    Recording.calls = []
    data = doc(WORKED)
    assert Recording.get_result(io.BytesIO(data), "Reactions") == {"Supports": {"n": 3},
                                                                  "b": {"n": 1}}
    assert Recording.calls == [("table", "Reactions", None), ("result", "r"), ("result", "b")]


def test_a_subclass_namespace_is_read():
    class Other(Parser):
        _NS = {"melvar": "urn:elsewhere"}

    data = doc(table("T", simple("1"))).replace(NS.encode(), b"urn:elsewhere")
    assert Other.get_result(io.BytesIO(data), "T") == found("1")
    assert outcome(Parser, data, "T")[0] == NO_RESULTS


def test_result_element_an_application_built():
    element = ET.Element("res")
    h = ET.SubElement(element, f"{{{NS}}}h")
    ET.SubElement(h, "h0", t="A")
    ET.SubElement(h, "h1", t="B")
    r = ET.SubElement(element, f"{{{NS}}}row")
    ET.SubElement(r, "p1", v="2")
    expected = {"A": [None], "B": ["2"]}
    assert Parser._result_element_to_dict(element) == expected
    assert Twin._result_element_to_dict(element) == expected

    class Duck:
        def __init__(self, tag, attrib=None, children=()):
            self.tag, self.attrib, self.children = tag, attrib or {}, list(children)

        def get(self, key):
            return self.attrib.get(key)

        def __iter__(self):
            return iter(self.children)

        def find(self, path, namespaces):
            return next(iter(self.findall(path, namespaces)), None)

        def findall(self, path, namespaces):
            prefix, local = path.split(":")
            return [c for c in self.children if c.tag == f"{{{namespaces[prefix]}}}{local}"]

    duck = Duck("res", children=[Duck(f"{{{NS}}}h", children=[Duck("h0", {"t": "A"})]),
                                 Duck(f"{{{NS}}}row", children=[Duck("p0", {"v": 1.5})])])
    assert Parser._result_element_to_dict(duck) == {"A": [1.5]}
    with pytest.raises(MelvarParsingError, match="No result headers"):
        Parser._result_element_to_dict(ET.Element("empty"))


# ---- The elements of the slow path ----------------------------------------------------------


def dump(element):
    out, stack = [], [(element, 0)]
    while stack:
        e, depth = stack.pop()
        out.append((depth, e.tag, dict(e.attrib), e.text, e.tail))
        stack.extend((c, depth + 1) for c in reversed(list(e)))
    return out


def element_outcome(cls, data, table_name, parent):
    stream = io.BytesIO(data)
    try:
        got = dump(cls._get_table_element(stream, table_name, parent))
    except Exception as error:
        got = failure(error)
    return got, stream.tell()


def test_elements_with_texts_and_tails():
    body = table("T", "a<m:obj>b<r h='S'>c" + header("<h0 t='A'/>d") + "e<!--x-->f</r>g</m:obj>h"
                 + table("Q", "<q/>", ' z="1"') + "i<!--y-->j") + "tail<k/>"
    data = doc(body)
    got = element_outcome(Parser, data, "T", None)
    assert got == element_outcome(Twin, data, "T", None)
    assert got[0][0] == (0, "table", {"name": "T"}, "a", "tail")
    assert (1, "table", {}, None, None) in got[0]


@pytest.mark.parametrize("gap", [0, 1, 30, 60, 90])
def test_cleared_tails_across_pieces(gap):
    """A table passed over is cleared when its piece has been read: a tail arriving in a later
    piece stays, one in the same piece goes."""
    for shift in range(0, 120, 7):
        inner = table("Q", "<q/>") + "t<!--c-->u" + " " * gap + "<k/>"
        data = doc(table("T", "<f/>" * ((PIECE - 150 + shift) // 4) + inner))
        assert element_outcome(Parser, data, "T", None) == element_outcome(Twin, data, "T", None)


# ---- Generated documents --------------------------------------------------------------------

TEXTS = st.sampled_from(["", "", "", "x", " y ", "&amp;", "<!--c-->", "a<!--c-->b", "<?p i?>"])
NAMES = st.sampled_from([None, "T", "P", "Q"])


def element(tag, attrs, text, children, tail):
    attributes = "".join(f' {k}="{v}"' for k, v in attrs if v is not None)
    return f"<{tag}{attributes}>{text}{''.join(children)}</{tag}>{tail}"


def cells(tags, attribute):
    return st.builds(element, st.sampled_from(tags),
                     st.tuples(st.tuples(st.just(attribute),
                                         st.sampled_from([None, "A", "B", "A", "1", ""])),
                               st.tuples(st.just("name"), NAMES)),
                     TEXTS, st.just([]), TEXTS)


def containers(tags, children, size=4, least=0):
    return st.builds(element, st.sampled_from(tags), st.just([]), TEXTS,
                     st.lists(children, min_size=least, max_size=size), TEXTS)


HEADERS = containers(["m:h"] * 8 + ["x:h"],
                     cells(["h0", "h1", "h0", "h1", "hh", "x:h1", "table"], "t"))
ROWS = containers(["m:row"] * 8 + ["row"],
                  cells(["p0", "p1", "p0", "p1", "pp", "x:p1", "table"] * 4 + ["p2"], "v"), 3)


def tables(inner):
    results = st.builds(element, st.sampled_from(["r", "r", "x:res", "m:obj", "table"]),
                        st.lists(st.tuples(st.sampled_from(["h", "h", "name"]),
                                           st.sampled_from(["S", "b", "T", "P"])), max_size=1),
                        TEXTS,
                        st.tuples(HEADERS, st.lists(st.one_of(ROWS, ROWS, HEADERS, inner),
                                                    max_size=3)).map(lambda p: [p[0], *p[1]]),
                        TEXTS)
    objs = st.one_of(containers(["m:obj"] * 6 + ["x:obj"], results, 3, 1),
                     containers(["m:obj"], results, 1))
    return st.builds(element, st.sampled_from(["table", "table", "x:table"]),
                     st.tuples(st.tuples(st.just("name"),
                                         st.sampled_from(["T", "T", "P", "Q", None]))),
                     TEXTS,
                     st.tuples(objs, st.lists(st.one_of(objs, inner), max_size=2))
                     .map(lambda p: [p[0], *p[1]]), TEXTS)


LEAVES = st.builds(element, st.sampled_from(["e", "e", "table"]),
                   st.tuples(st.tuples(st.just("name"),
                                       st.sampled_from([None, "Q", "Q", "P", "T"]))),
                   TEXTS, st.just([]), TEXTS)
TABLES = tables(st.recursive(LEAVES, tables, max_leaves=6))


@st.composite
def documents(draw):
    parts = draw(st.lists(st.one_of(TABLES, TABLES, st.integers(0, 4500).map(lambda n: "<f/>" * n)),
                          max_size=5))
    data = doc("".join(parts))
    damage = draw(st.sampled_from(["none"] * 5 + ["truncate", "replace", "insert"]))
    if damage != "none":
        at = draw(st.integers(0, len(data)))
        byte = bytes([draw(st.sampled_from(b"<>/&\"' x\x00\xff"))])
        rest = data[at + (damage == "replace"):]
        data = data[:at] + (b"" if damage == "truncate" else byte) + rest
    return data


@settings(max_examples=examples(400))
@given(documents(), st.sampled_from(["T", "P", None]), st.sampled_from([None, "", "P", "T"]),
       st.integers(0, 40))
def test_generated_documents_as_the_twin(data, table_name, parent, start):
    same_everywhere(data, table_name, parent, min(start, len(data)))


@given(documents(), st.sampled_from(["T", None]), st.sampled_from([None, "P"]))
def test_generated_elements_as_the_twin(data, table_name, parent):
    assert (element_outcome(Parser, data, table_name, parent)
            == element_outcome(Twin, data, table_name, parent))


class LongTokenTwin(Twin):
    """The twin on iterparse as it reads a token longer than its pieces on 3.11 and 3.12."""

    iterparse = staticmethod(iterparse)


LONG_TOKENS = st.tuples(st.sampled_from(['<e k="{}"/>', "<!--{}-->"]), st.integers(0, 32)).map(
    lambda p: p[0].format("v" * (PIECE + 1 + p[1] * PIECE // 16)))


# The most characters a read gives: all asked for, or fewer than a piece, or more.
READ_SIZES = st.one_of(st.none(), st.integers(1000, 3 * PIECE))


@st.composite
def texts_past_long_tokens(draw):
    """A document of tables, fillers and tokens longer than a piece, as text, with a lone
    surrogate (what a file read with errors="surrogateescape" holds for a byte it cannot decode)
    past the start of a long token: between two parts or anywhere."""
    fillers = st.integers(0, 32).map(lambda k: "<f/>" * (k * 500))
    parts = draw(st.lists(st.one_of(TABLES, TABLES, LONG_TOKENS, fillers), max_size=5))
    long = draw(st.integers(0, len(parts)))
    parts.insert(long, draw(LONG_TOKENS))
    bad = draw(st.sampled_from(["\udc80", "\ud800\udfff"]))
    if draw(st.booleans()):
        parts.insert(draw(st.integers(long + 1, len(parts))), "@")
        return doc("".join(parts)).decode().replace("@", bad)
    text = doc("".join(parts)).decode()
    first = text.index("v" * PIECE)
    at = first + (len(text) - first) * draw(st.integers(0, 64)) // 64
    return text[:at] + bad + text[at:]


@settings(max_examples=examples(100))
@given(texts_past_long_tokens(), st.sampled_from(["T", "P", None]),
       st.sampled_from([None, "P"]), READ_SIZES)
def test_generated_texts_past_long_tokens_as_the_twin(text, table_name, parent, size):
    # The kit reads more than iterparse at once here, so the stream stands elsewhere after a
    # failure.
    def result(cls):
        try:
            return cls.get_result(Chunks(text, size), table_name, parent=parent)
        except Exception as error:  # every failure is compared
            return failure(error)

    expected = result(LongTokenTwin)
    assert result(Parser) == expected
    assert result(Slow) == expected


# ---- Hostile documents ----------------------------------------------------------------------

LAUGHS = (b'<?xml version="1.0"?><!DOCTYPE r [<!ENTITY a "aaaaaaaaaa">'
          + b"".join(b'<!ENTITY %c "%s">' % (ord("b") + i, b"&%c;" % (ord("a") + i) * 10)
                     for i in range(8))
          + b']><r><table name="T" x="&i;"/></r>')


@pytest.mark.parametrize("data, name", [
    (LAUGHS, "billion laughs"),
    (b'<!DOCTYPE r [<!ENTITY e SYSTEM "file:///etc/hostname">]><r><table name="T">&e;</table></r>',
     "external entity"),
    (b'<!DOCTYPE r SYSTEM "file:///etc/hostname"><r><table name="T">&u;</table></r>',
     "external subset"),
    (b'<!DOCTYPE r [<!ENTITY % p SYSTEM "file:///etc/hostname"> %p;]><r>&u;</r>',
     "parameter entity"),
])
def test_hostile_entities_refused(data, name):
    got, _ = same_everywhere(data, "T")
    assert got[0] == "ParseError"


DEPTH = 200_000


@pytest.mark.parametrize("opening, closing, table_name, parent", [
    ("<d>", "</d>", "T", None),
    ('<table name="T">', "</table>", "T", "P"),
    ('<table name="P">', "</table>", "T", "P"),
])
def test_deep_nesting(opening, closing, table_name, parent):
    data = doc(opening * DEPTH + table("T", simple("1")) + closing * DEPTH)
    for cls in (Parser, Slow):
        assert outcome(cls, data, table_name, parent) == outcome(Twin, data, table_name, parent)
    cut = data[:len(data) // 4]
    got = outcome(Parser, cut, table_name, parent)
    assert got[0][0] == "ParseError"
    assert outcome(Slow, cut, table_name, parent) == got == outcome(Twin, cut, table_name, parent)


def test_memory_bounded_by_one_table(tmp_path, sanitized):
    """Peak memory stays far below the document: tables passed over are released, and the nesting
    of a deep document costs heap, not stack."""
    if sanitized:
        pytest.skip("the sanitizer's allocator keeps freed memory")
    path = tmp_path / "out.xml"
    t = table("Q", simple("1") * 200)
    with open(path, "wb") as out:
        out.write(doc(t * 2800 + table("T", simple("2"))))
    script = textwrap.dedent(f"""
        import resource
        from tarnel.external.melvar.melvar import OutputFileParser
        with open({str(path)!r}, "rb") as f:
            before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
            assert OutputFileParser.get_result(f, "T") == {found("2")!r}
            print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)
    """)
    growth_kib = int(subprocess.run([sys.executable, "-c", script], check=True,
                                    capture_output=True, text=True).stdout)
    assert path.stat().st_size > 40_000_000
    assert growth_kib < 8 * 1024, growth_kib
