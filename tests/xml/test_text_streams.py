"""The output-file readers over text streams, as iterparse reads them: a text gives the results
of its bytes in the encoding it declares (UTF-8 without a declaration), and its failures are
iterparse's on the same text."""

import functools
import io
import xml.etree.ElementTree as ET

import pytest

import tarnel.external.dynamo as dynamo
import tarnel.external.fennick.fennick as ff
import tarnel.external.melvar.melvar as mm
from devplatform import fennick

from tests.iterparse import iterparse
from tests.streams import Chunks

NS = mm.OutputFileParser._NS["melvar"]


class Slow(mm.OutputFileParser):
    """The table search through the class's own methods, on real elements."""

    @staticmethod
    def _tag_without_ns(elem):
        return mm.OutputFileParser._tag_without_ns(elem)


def melvar_output(mark, extra=""):
    return (f'<m:out xmlns:m="{NS}"><table name="P"/><table name="T \u00e9"><m:obj>'
            f'<r h="R\u20ac"><m:h><h0 t="C\u0436"/><h1 t="D"/></m:h>'
            f'<m:row><p0 v="{mark}"/><p1 v="&#233;\U0001F600"/></m:row><m:row><p1 v="2"/></m:row>'
            f"</r></m:obj></table>{extra}</m:out>")


def melvar_model(uri):
    return f'<model xmlns:m="{NS}"><m:def uri="a.def"/><m:def uri="{uri}"/></model>'


def dynamo_output(value):
    return (f'<Results><Node guid="aa-bb"><output0 value="x"/></Node>'
            f'<Node guid="\u00e9-1"><output0 value="{value}"/></Node></Results>')


def sections(stream):
    return [(s.id_, s.extremes()) for s in ff.RcsOutputFileParser(stream).section_results()]


def fennick_output():
    return fennick.result_xml([(1, 2), (4, 1)]).decode("utf-16")


# (id, reader, text, codec of the equal bytes)
READERS = [
    ("melvar get_result", lambda f: mm.OutputFileParser.get_result(f, "T \u00e9"),
     melvar_output("1.5 \u00e9"), "utf-8"),
    ("melvar get_result after a parent", lambda f: mm.OutputFileParser.get_result(
        f, "T \u00e9", parent="P"), melvar_output("x"), "utf-8"),
    ("melvar get_result, a subclass's path", lambda f: Slow.get_result(f, "T \u00e9"),
     melvar_output("\u20ac"), "utf-8"),
    ("melvar get_xml_def_name", mm.MelvarAnalysis.get_xml_def_name,
     melvar_model("\u00e9\u0436.def"), "utf-8"),
    ("melvar get_xml_def_name, declared latin-1", mm.MelvarAnalysis.get_xml_def_name,
     '<?xml version="1.0" encoding="iso-8859-1"?>' + melvar_model("\u00e9.def"), "latin-1"),
    ("fennick section results, declared utf-16", sections, fennick_output(), "utf-16"),
    ("fennick section results, no declaration", sections,
     fennick_output().split("?>", 1)[1], "utf-8"),
    ("dynamo result", lambda f: dynamo.get_dynamo_result(f, "\u00e91"),
     dynamo_output("\u00e9&amp;\U0001F600"), "utf-8"),
]


def outcome(reader, stream):
    stream.seek(2)
    try:
        result = reader(stream)
    except Exception as error:  # every failure is compared
        result = (type(error).__name__, str(error), getattr(error, "position", None))
    return repr(result), stream.tell()


@pytest.mark.parametrize("reader, text, codec", [pytest.param(*row[1:], id=row[0])
                                                 for row in READERS])
def test_a_text_reads_as_its_bytes(reader, text, codec):
    data = text.encode(codec)
    got = outcome(reader, io.StringIO(text))
    assert got == outcome(reader, io.BytesIO(data))
    assert not got[0].startswith("(")


class NoneAtTheEnd(io.StringIO):
    """Gives None where a text stream gives an empty piece."""

    def read(self, size=-1):
        return super().read(size) or None


@pytest.mark.parametrize("reader, text", [pytest.param(*row[1:3], id=row[0]) for row in READERS])
def test_a_read_of_none_ends_the_document(reader, text):
    assert outcome(reader, NoneAtTheEnd(text)) == outcome(reader, io.StringIO(text))


def iterparse_failure(text, stream=io.StringIO, parse=ET.iterparse):
    try:
        for _ in parse(stream(text)):
            pass
    except Exception as error:
        return type(error).__name__, str(error), getattr(error, "position", None)
    raise AssertionError("read to the end")


FAILING = [
    ("malformed after wide text", melvar_output("\u00e9\U0001F600", "<a></b>")),
    ("truncated", melvar_model("\u00e9")[:-3]),
    ("lone surrogate", melvar_output("\udc80")),
    ("empty", ""),
]


# Readers that read to the end.
MISSING = pytest.mark.parametrize("reader", [
    lambda f: mm.OutputFileParser.get_result(f, "missing"),
    lambda f: Slow.get_result(f, "missing"),
    mm.MelvarAnalysis.get_xml_def_name,
    sections,
    lambda f: dynamo.get_dynamo_result(f, "missing"),
], ids=["melvar get_result", "melvar subclass", "melvar get_xml_def_name", "fennick sections",
        "dynamo result"])


def failure(reader, stream):
    try:
        reader(stream)
    except Exception as error:
        return type(error).__name__, str(error), getattr(error, "position", None)
    raise AssertionError("read to the end")


@MISSING
@pytest.mark.parametrize("text", [pytest.param(row[1], id=row[0]) for row in FAILING])
@pytest.mark.parametrize("stream", [io.StringIO, NoneAtTheEnd], ids=["text stream", "None at the end"])
def test_failures_are_iterparse_s(reader, text, stream):
    assert failure(reader, stream(text)) == iterparse_failure(text, stream)


# A document around a token longer than iterparse's pieces: the element sought ends some 40,000
# characters in, in the third piece; BAD stands where a character without UTF-8 goes, after a run
# of text.
LONG = "v" * 40000
BAD = "@"
MELVAR_LONG = melvar_output("1", f"<z>{BAD}</z>").replace('name="P"', f'name="P" x="{LONG}"')
AFTER_A_LONG_TOKEN = [
    ("melvar get_result", lambda f: mm.OutputFileParser.get_result(f, "T \u00e9"), MELVAR_LONG),
    ("melvar get_result, a subclass's path", lambda f: Slow.get_result(f, "T \u00e9"),
     MELVAR_LONG),
    ("fennick section_result", lambda f: ff.RcsOutputFileParser(f).section_result(1).extremes(),
     fennick_output().replace("<ResultsOfCheck>", f"<ResultsOfCheck><!--{LONG[:34000]}-->")
     .replace("</SectionConcreteCheckResult>", f"</SectionConcreteCheckResult>{BAD}", 1)),
    ("dynamo result", lambda f: dynamo.get_dynamo_result(f, "\u00e91"),
     dynamo_output("1").replace('value="x"', f'value="{LONG}"')
     .replace("</Results>", f"<z>{BAD}</z></Results>")),
]


PIECE = 16 * 1024  # iterparse's read size
# Streams whose reads give fewer characters than asked: iterparse's pieces are still 16 KiB from
# those that give more than one, and what a read gives from those that give less.
SHORT_READS = [functools.partial(Chunks, size=size) for size in (10000, PIECE + 1, 20000)]
SHORT_READ_IDS = ["reads below a piece", "reads of a piece and one", "reads of 20,000"]


@pytest.mark.parametrize("reader, text", [pytest.param(*row[1:], id=row[0])
                                          for row in AFTER_A_LONG_TOKEN])
@pytest.mark.parametrize("stream", [io.StringIO] + SHORT_READS[1:],
                         ids=["text stream"] + SHORT_READ_IDS[1:])
def test_a_bad_character_past_the_element_sought(reader, text, stream):
    # In a later piece of iterparse's than the element's end, but in the kit's read that ends the
    # token: the element is found.
    clean = outcome(reader, stream(text.replace(BAD, "x" * 15000)))
    assert not clean[0].startswith("(")
    assert outcome(reader, stream(text.replace(BAD, "x" * 15000 + "\udc80"))) == clean
    # In the element's piece, iterparse fails before it reports the element.
    text = text.replace(BAD, "x" * 100 + "\udc80")
    assert failure(reader, stream(text)) == iterparse_failure(text, stream, iterparse)


FAILING_AFTER_A_LONG_TOKEN = [
    ("a bad character in the read that ends the token",
     f'<R><a b="{LONG}"/>{"x" * 15000}\udc80</R>'),
    ("a bad character in a later read", f'<R><a b="{LONG}"/>{"x" * 30000}\udc80</R>'),
    ("malformed, then a bad character", f'<R><a b="{LONG}"/><a></b>{"x" * 15000}\udc80</R>'),
    ("truncated", f'<R><a b="{LONG}"/><a'),
]


@MISSING
@pytest.mark.parametrize("text", [pytest.param(row[1], id=row[0])
                                  for row in FAILING_AFTER_A_LONG_TOKEN])
@pytest.mark.parametrize("stream", [io.StringIO, NoneAtTheEnd] + SHORT_READS,
                         ids=["text stream", "None at the end"] + SHORT_READ_IDS)
def test_failures_after_a_long_token_are_iterparse_s(reader, text, stream):
    assert failure(reader, stream(text)) == iterparse_failure(text, stream, iterparse)
