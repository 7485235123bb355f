"""The XML reader library against ElementTree's iterparse: events, errors and stream positions,
over byte and text streams."""

import functools
import io
import xml.etree.ElementTree as ET

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel._bindtest_xml as probe

from tests.iterparse import iterparse
from tests.scale import examples
from tests.streams import ByteChunks, Chunks

PIECE = 16 * 1024  # iterparse's read size


def failure(error):
    if isinstance(error, ET.ParseError):
        return f"ParseError: {error} (code {error.code}, position {tuple(error.position)})"
    return f"{type(error).__name__}: {error}"


def opened(data):
    """A stream of `data`: bytes, text, or a function that makes the stream."""
    if callable(data):
        return data()
    return io.StringIO(data) if isinstance(data, str) else io.BytesIO(data)


def standard(data, limit=-1, parse=ET.iterparse):
    """iterparse's events as the probe gives them, its outcome and where it left the stream. The
    text after an event reaches the tree with the next one, as the probe keeps it; at an error the
    tree may hold part of the text after the last event (comments and processing instructions
    flush it too), which the probe drops."""
    stream = opened(data)
    seen, outcome = [], "document"
    try:
        for event, element in parse(stream, events=("start", "end")):
            seen.append((event, element))
            if len(seen) == limit:
                outcome = "stopped"
                break
    except Exception as error:
        outcome = failure(error)
    events = []
    for event, element in seen:
        if event == "start":
            events.append(("start", element.tag, dict(element.attrib)))
            text = element.text
        else:
            events.append(("end", element.tag))
            text = element.tail
        if text and outcome != "stopped":
            events.append(text)
    if outcome != "document" and events and isinstance(events[-1], str):
        events.pop()
    return events, outcome, stream.tell()


def kit(data, limit=-1):
    stream = opened(data)
    events = []
    try:
        outcome = probe.read_events(stream, events, limit)
    except Exception as error:
        outcome = failure(error)
    if outcome == "stopped":
        events = [event for event in events if isinstance(event, tuple)]
    return events, outcome, stream.tell()


def declared(encoding, body="<R a='\u00e9\u20ac'>\u00e9\u0436\u20ac&#x441;</R>", codec=None):
    text = f'<?xml version="1.0" encoding="{encoding}"?>{body}'
    return text.encode(codec or encoding, "xmlcharrefreplace")


FILLER = b"<e/>" * 5000  # 20,000 bytes of small tokens: what follows is in a later piece
EXTERNAL_SUBSET = b'<!DOCTYPE R SYSTEM "r.dtd">'

CASES = [
    # References that expat leaves to the reader are refused, never read.
    ("undefined, external subset", EXTERNAL_SUBSET + b"<R>&u;</R>",
     "ParseError: undefined entity &u;: line 1, column 30 (code 11, position (1, 30))", 37),
    ("undefined, external subset, later piece", EXTERNAL_SUBSET + b"<R>" + FILLER + b"\n &u;</R>",
     "ParseError: undefined entity &u;: line 2, column 1 (code 11, position (2, 1))", 20039),
    ("declared external", b'<!DOCTYPE R [<!ENTITY e SYSTEM "file:///etc/hostname">]><R>x&e;y</R>',
     "ParseError: undefined entity &e;: line 1, column 60 (code 11, position (1, 60))", 68),
    ("declared external, public id", b'<!DOCTYPE R [<!ENTITY e PUBLIC "-//p" "e">]><R>&e;</R>',
     "ParseError: undefined entity &e;: line 1, column 47 (code 11, position (1, 47))", 54),
    ("declared external, third piece",
     b'<!DOCTYPE R [<!ENTITY e SYSTEM "e">]><R>' + FILLER * 2 + b"<a>&e;</a></R>",
     "ParseError: undefined entity &e;: line 1, column 40043 (code 11, position (1, 40043))", 40054),
    ("external inside an internal entity",
     b'<!DOCTYPE R [<!ENTITY e SYSTEM "e"><!ENTITY i "a&e;b">]><R>&i;</R>',
     "ParseError: undefined entity &e;: line 1, column 59 (code 11, position (1, 59))", 66),
    ("undefined inside an internal entity",
     b'<!DOCTYPE R SYSTEM "r.dtd" [<!ENTITY i "a&u;b">]><R>&i;</R>',
     "ParseError: undefined entity &u;: line 1, column 52 (code 11, position (1, 52))", 59),
    ("parameter entity reference", b'<!DOCTYPE R [<!ENTITY % p SYSTEM "p"> %p;]><R>&u;</R>',
     "ParseError: undefined entity &u;: line 1, column 46 (code 11, position (1, 46))", 53),
    ("long name, cut at 100 bytes", EXTERNAL_SUBSET + b"<R>&" + b"n" * 300 + b";</R>",
     "ParseError: undefined entity &" + "n" * 99 + ": line 1, column 30 (code 11, position (1, 30))",
     336),
    ("long name cut inside a character", EXTERNAL_SUBSET + b"<R>&" + "\u00e9".encode() * 60 + b";</R>",
     "ParseError: undefined entity &" + "\u00e9" * 49 + "\ufffd: line 1, column 30 "
     "(code 11, position (1, 30))", 156),
    ("undefined, latin-1 document", declared("latin1", '<!DOCTYPE R SYSTEM "r"><R>&\u00e9;</R>'),
     "ParseError: undefined entity &\u00e9;: line 1, column 65 (code 11, position (1, 65))", 72),
    ("declared external in an attribute", b'<!DOCTYPE R [<!ENTITY e SYSTEM "e">]><R a="&e;"/>',
     "ParseError: reference to external entity in attribute: line 1, column 43 "
     "(code 16, position (1, 43))", 49),
    ("undefined without a DTD", b"<R>&u;</R>",
     "ParseError: undefined entity: line 1, column 3 (code 11, position (1, 3))", 10),
    ("undefined, standalone", b'<?xml version="1.0" standalone="yes"?>' + EXTERNAL_SUBSET
     + b"<R>&u;</R>", "ParseError: undefined entity: line 1, column 68 (code 11, position (1, 68))",
     75),
    # Encodings expat does not know, taken from the codecs.
    ("windows-1252", declared("windows-1252"), "document", 75),
    ("koi8-r", declared("koi8-r"), "document", 85),
    ("iso-8859-15", declared("iso-8859-15"), "document", 74),
    ("latin1", declared("latin1"), "document", 81),
    ("windows-1252, an undefined byte", declared("windows-1252", "<R>\x81</R>", "latin1"),
     "ParseError: not well-formed (invalid token): line 1, column 48 (code 4, position (1, 48))",
     53),
    ("unknown", declared("x-unknown", codec="latin1"), "LookupError: unknown encoding: x-unknown",
     84),
    ("multi-byte", declared("shift_jis"), "ValueError: multi-byte encodings are not supported",
     89),
    ("utf-32 named", declared("utf-32", codec="utf-8"),
     "ValueError: multi-byte encodings are not supported", 70),
    ("not a text encoding", declared("hex", codec="utf-8"),
     "LookupError: 'hex' is not a text encoding; use codecs.decode() to handle arbitrary codecs",
     67),
    ("not ASCII below 128", declared("cp500", codec="latin1"),
     "ParseError: unknown encoding: line 1, column 30 (code 18, position (1, 30))", 80),
    ("utf-16", declared("utf-16"), "document", 128),
    # Expat's own errors, with the stream where iterparse leaves it.
    ("malformed in the second piece", b"<R>" + FILLER + b"<a b=c/></R>",
     "ParseError: not well-formed (invalid token): line 1, column 20008 "
     "(code 4, position (1, 20008))", 20015),
    ("malformed at a piece's end", b"<R>" + b"<e/>" * 4095 + b"<a\x01", "ParseError: not well-formed "
     "(invalid token): line 1, column 16385 (code 4, position (1, 16385))", 16386),
    ("token across pieces", b"<R>" + b"<e/>" * 4094 + b'<a b="' + b"x" * 100 + b'"/>&u;</R>',
     "ParseError: undefined entity: line 1, column 16488 (code 11, position (1, 16488))", 16495),
    ("truncated in a later piece", b"<R>" + FILLER * 2 + b"<a",
     "ParseError: unclosed token: line 1, column 40003 (code 5, position (1, 40003))", 40005),
    ("empty", b"", "ParseError: no element found: line 1, column 0 (code 3, position (1, 0))", 0),
]


@pytest.mark.parametrize("data, outcome, position",
                         [pytest.param(*row[1:], id=row[0]) for row in CASES])
def test_as_the_standard_reader(data, outcome, position):
    events, got, tell = kit(data)
    assert (got, tell) == (outcome, position)
    assert (events, got, tell) == standard(data)


@pytest.mark.parametrize("encoding", ["windows-1252", "koi8-r", "iso-8859-15", "latin1", "utf-16"])
def test_encodings_read_as_text(encoding):
    assert kit(declared(encoding))[:2] == (
        [("start", "R", {"a": "\u00e9\u20ac"}), "\u00e9\u0436\u20ac\u0441", ("end", "R")], "document")


@pytest.mark.parametrize("limit", [1, 2, 4095, 4096, 5001, 10000])
def test_stopped_by_a_handler(limit):
    data = b"<R>" + FILLER * 2 + b"<bad attr></R>"
    events, outcome, tell = kit(data, limit)
    assert outcome == "stopped" and len(events) == limit
    assert (events, outcome, tell) == standard(data, limit)


class Sink(list):
    """Takes events until it has `room` of them, then fails."""

    def __init__(self, room):
        super().__init__()
        self.room = room

    def append(self, event):
        if len(self) == self.room:
            raise KeyError("full")
        super().append(event)


def test_a_handler_failure_ends_the_reading():
    stream = io.BytesIO(b"<R>" + FILLER * 2 + b"</R>")
    sink = Sink(10000)
    with pytest.raises(KeyError) as raised:
        probe.read_events(stream, sink)
    assert raised.value.args == ("full",) and len(sink) == 10000 and stream.tell() == 2 * PIECE


class Stream(io.BytesIO):
    def __init__(self, data, fail_at=None, piece=bytes):
        super().__init__(data)
        self.fail_at, self.piece = fail_at, piece

    def read(self, size=-1):
        if self.tell() == self.fail_at:
            raise OSError("disk")
        return self.piece(super().read(size))


@pytest.mark.parametrize("make, error, text", [
    (lambda: Stream(b"<R>" + FILLER + b"</R>", fail_at=PIECE), OSError, "disk"),
    (lambda: Stream(b"<R/>", piece=list), TypeError, "a bytes-like object is required, not 'list'"),
    # A lone surrogate has no UTF-8; the codec names its place in the piece read.
    (lambda: io.StringIO("<R>\u00e9\u20ac\udc80</R>"), UnicodeEncodeError,
     "'utf-8' codec can't encode character '\\udc80' in position 5: surrogates not allowed"),
    (lambda: io.StringIO("<R>" + "\u00e9" * PIECE + "\udc80</R>"), UnicodeEncodeError,
     "'utf-8' codec can't encode character '\\udc80' in position 3: surrogates not allowed"),
])
def test_read_failures(make, error, text):
    with pytest.raises(error) as raised:
        probe.read_events(make(), [])
    assert str(raised.value) == text
    assert kit(make) == standard(make)


class Truth(str):
    """A str whose truth is `true`, whatever its length."""

    true = False

    def __bool__(self):
        return self.true


class TrueText(Truth):
    true = True


class TrueBytes(bytes):
    def __bool__(self):
        return True


class Gaps(Stream):
    """Gives `gap`, a true piece with nothing in it, before each read."""

    def __init__(self, data, gap):
        super().__init__(data)
        self.gap, self.gave = gap, False

    def read(self, size=-1):
        self.gave = not self.gave
        return self.gap if self.gave else super().read(size)


LATIN1 = declared("latin1", "<R>\u00e9</R>")


# iterparse ends the document at the first piece that is not true, whatever its type or length.
@pytest.mark.parametrize("make, outcome, position", [
    (lambda: Stream(b"", piece=lambda d: d or None),
     "ParseError: no element found: line 1, column 0 (code 3, position (1, 0))", 0),
    (lambda: Stream(b"<R><a/>", piece=lambda d: d or None),
     "ParseError: no element found: line 1, column 7 (code 3, position (1, 7))", 7),
    (lambda: Stream(b"<R>" + FILLER + b"</R>", piece=lambda d: d or None), "document", 20007),
    (lambda: Stream("<R>\u00e9</R>".encode(), piece=lambda d: d.decode() or None), "document", 9),
    (lambda: Stream(b"<R/>", piece=lambda d: d or []), "document", 4),
    (lambda: Stream(b"<R/>", piece=lambda d: Truth(d.decode())),
     "ParseError: no element found: line 1, column 0 (code 3, position (1, 0))", 4),
    (lambda: Gaps(LATIN1, TrueBytes()), "document", 47),
    # A text piece declares UTF-8 to expat, an empty one too.
    (lambda: Gaps(LATIN1, TrueText()), "ParseError: not well-formed (invalid token): line 1, "
     "column 42 (code 4, position (1, 42))", 47),
], ids=["None at once", "None inside the root", "None after the root", "None from a text stream",
        "an empty list", "a false str", "a true empty bytes", "a true empty str, declared latin1"])
def test_a_piece_that_is_not_true_ends_the_document(make, outcome, position):
    got = kit(make)
    assert got[1:] == (outcome, position)
    assert got == standard(make)


def long_token(size, gap, bad="\udc80", token='<L a="{}"/>', char="v"):
    """A token of `size` characters, then the element T, then `gap` characters of text before
    `bad`."""
    return "<R>" + token.format(char * size) + "<T/>" + "x" * gap + bad + "</R>"


SURROGATE = ("UnicodeEncodeError: 'utf-8' codec can't encode character '\\udc80' in position {}: "
             "surrogates not allowed")

# (id, text, starts and ends to stop after, outcome): iterparse stops at T when the character
# without UTF-8 lies in a later one of its pieces than T's end, and fails there otherwise.
LONG_TOKEN_CASES = [
    ("in a later piece", long_token(40000, 20000), 4, "stopped"),
    ("in the element's piece", long_token(40000, 100), 4, SURROGATE.format(7348)),
    ("last character of the element's piece", long_token(40000, 9135), 4,
     SURROGATE.format(16383)),
    ("first character of the next piece", long_token(40000, 9136), 4, "stopped"),
    ("in the token, in the first piece of the read",
     long_token(33000, 0, bad="", token='<L a="{}\udc80' + "v" * 7000 + '"/>'), 4,
     SURROGATE.format(241)),
    ("a comment", long_token(40000, 20000, token="<!--{}-->"), 2, "stopped"),
    ("wide characters", long_token(20000, 15000, char="\u00e9\U0001F600"), 4, "stopped"),
    ("wide characters, the element's piece", long_token(20000, 100, char="\u00e9\U0001F600"), 4,
     SURROGATE.format(7348)),
    ("after two long tokens", long_token(40000, 5000, token='<L a="{0}"/><M a="{0}"/>'), 6,
     "stopped"),
    ("not sought", long_token(40000, 20000), 100, SURROGATE.format(10864)),
    # The codec names the run of such characters in iterparse's piece, cut where the piece ends.
    ("a run across pieces", long_token(40000, 9134, bad="\udc80\udc81\udc82\udc83"), 100,
     "UnicodeEncodeError: 'utf-8' codec can't encode characters in position 16382-16383: "
     "surrogates not allowed"),
    # An error in a piece before the character's comes first.
    ("a malformed tag before", long_token(40000, 20000).replace("<T/>", "<T></U>"), 100,
     "ParseError: mismatched tag: line 1, column 40017 (code 7, position (1, 40017))"),
    ("a malformed tag in the same piece", long_token(40000, 9000).replace("<T/>", "<T></U>"), 100,
     SURROGATE.format(16251)),
]


@pytest.mark.parametrize("text, limit, outcome",
                         [pytest.param(*row[1:], id=row[0]) for row in LONG_TOKEN_CASES])
def test_a_bad_character_past_a_long_token(text, limit, outcome):
    # The kit reads more than iterparse at once here, so the stream stands elsewhere.
    events, got, _ = kit(text, limit)
    assert got == outcome
    assert (events, got) == standard(text, limit, iterparse)[:2]


# (id, text, most characters a read gives, starts and ends to stop after, outcome): iterparse's
# pieces are 16 KiB from a stream that gives more a read, what a read gives from one that gives
# less; the kit counts them across its own reads.
SHORT_READ_CASES = [
    ("a long attribute, a bad character after it", long_token(67000, 3000), 20000, 100,
     SURROGATE.format(4480)),
    ("a malformed tag in the bad character's piece",
     long_token(67000, 3000).replace("<T/>", "<T></U>"), 20000, 100, SURROGATE.format(4483)),
    ("last character of the element's piece", long_token(40000, 9135), 20000, 4,
     SURROGATE.format(16383)),
    ("first character of the next piece", long_token(40000, 9136), 20000, 4, "stopped"),
    ("a run across two reads", long_token(40000, 12750, bad="\udc80\udc81\udc82\udc83"), 20000,
     100, "UnicodeEncodeError: 'utf-8' codec can't encode characters in position 3614-3617: "
     "surrogates not allowed"),
    ("just above a piece", long_token(40000, 9136), PIECE + 1, 4, "stopped"),
    ("a piece less one", long_token(40000, 100), PIECE - 1, 4, SURROGATE.format(7350)),
    ("below a piece", long_token(40000, 3000), 10000, 4, SURROGATE.format(3016)),
    ("wide characters", long_token(20000, 3000, char="\u00e9\U0001F600"), 20000, 100,
     SURROGATE.format(10248)),
    ("no bad character", long_token(67000, 3000, bad=""), 20000, -1, "document"),
]


@pytest.mark.parametrize("text, size, limit, outcome",
                         [pytest.param(*row[1:], id=row[0]) for row in SHORT_READ_CASES])
@pytest.mark.parametrize("encoded", [False, True], ids=["text", "UTF-8"])
def test_short_reads_past_a_long_token(text, size, limit, outcome, encoded):
    def make():
        if encoded:
            return ByteChunks(text.encode("utf-8", "surrogatepass"), size)
        return Chunks(text, size)

    events, got, tell = kit(make, limit)
    if not encoded:  # in UTF-8 a surrogate is malformed
        assert got == outcome
    expected = standard(make, limit, iterparse)
    assert (events, got) == expected[:2]
    if got == "document":
        assert tell == expected[2]


class FailsOnRead(io.StringIO):
    """Raises on its `count`th read."""

    def __init__(self, text, count):
        super().__init__(text)
        self.count = count

    def read(self, size=-1):
        self.count -= 1
        if self.count == 0:
            raise OSError("disk gone")
        return super().read(size)


def test_a_long_token_takes_fewer_reads_than_iterparse_s():
    # Five reads reach the end of the document, iterparse's reads of 16 KiB six: a stream failing
    # on its sixth gives the kit the whole document.
    text = long_token(67000, 3000, bad="")
    assert kit(lambda: FailsOnRead(text, 6))[1:] == ("document", len(text))
    assert standard(lambda: FailsOnRead(text, 6), parse=ET.iterparse)[1] == "OSError: disk gone"


class Mixed(io.BytesIO):
    """Gives its first piece as bytes and the rest as text."""

    def __init__(self, data):
        super().__init__(data)
        self.first = True

    def read(self, size=-1):
        data = super().read(size)
        if self.first:
            self.first = False
            return data
        return data.decode("utf-8")


TEXT_BODY = "<R a='\u00e9\u20ac'>\u00e9\u0436\u20ac&#x441;\U0001F600</R>"
TEXT_EVENTS = [("start", "R", {"a": "\u00e9\u20ac"}), "\u00e9\u0436\u20ac\u0441\U0001F600", ("end", "R")]
WIDE_FILLER = "<\u00e9/>" * 5000  # 20,000 characters, 25,000 bytes of UTF-8

TEXT_CASES = [
    # A text stream is UTF-8 to expat, whatever the document declares.
    ("no declaration", TEXT_BODY, "document", 25),
    ("declared utf-8", '<?xml version="1.0" encoding="utf-8"?>' + TEXT_BODY, "document", 63),
    ("declared utf-16", '<?xml version="1.0" encoding="utf-16"?>' + TEXT_BODY, "document", 64),
    ("declared latin1", '<?xml version="1.0" encoding="latin1"?>' + TEXT_BODY, "document", 64),
    ("declared unknown", '<?xml version="1.0" encoding="x-unknown"?>' + TEXT_BODY, "document",
     67),
    ("declared multi-byte", '<?xml version="1.0" encoding="shift_jis"?>' + TEXT_BODY,
     "document", 67),
    ("byte order mark", "\ufeff" + TEXT_BODY, "document", 26),
    ("names and values", "<\u00e9l \u0436='\u20ac'><x:b xmlns:x='urn:\u00e9'/>\u00e9</\u00e9l>",
     "document", 38),
    ("piece boundary inside a name", "<R>" + "x" * (PIECE - 5) + "<\u00e9\u00e9\u00e9/></R>",
     "document", PIECE + 8),
    # Positions count characters, as expat counts them in its UTF-8.
    ("malformed after wide text", "<R>\u00e9\u20ac\U0001F600<a b=c/></R>",
     "ParseError: not well-formed (invalid token): line 1, column 11 "
     "(code 4, position (1, 11))", 18),
    ("malformed in a later piece", "<R>" + WIDE_FILLER + "\n<a\x01/></R>",
     "ParseError: not well-formed (invalid token): line 2, column 2 (code 4, position (2, 2))",
     20013),
    ("not a character", "<R>\ufffe</R>",
     "ParseError: not well-formed (invalid token): line 1, column 3 (code 4, position (1, 3))", 8),
    ("undefined, external subset", EXTERNAL_SUBSET.decode() + "<R>\u00e9&\u00e9;</R>",
     "ParseError: undefined entity &\u00e9;: line 1, column 31 (code 11, position (1, 31))", 38),
    ("long name cut inside a character",
     EXTERNAL_SUBSET.decode() + "<R>&" + "\u00e9" * 60 + ";</R>",
     "ParseError: undefined entity &" + "\u00e9" * 49 + "\ufffd: line 1, column 30 "
     "(code 11, position (1, 30))", 96),
    ("truncated", "<R>" + WIDE_FILLER + "<\u00e9",
     "ParseError: unclosed token: line 1, column 20003 (code 5, position (1, 20003))", 20005),
    ("empty", "", "ParseError: no element found: line 1, column 0 (code 3, position (1, 0))", 0),
    ("bytes, then text", lambda: Mixed(b"<R>" + b"<e/>" * 5000 + "<\u00e9/></R>".encode()),
     "document", 20012),
    ("bytes declaring latin1, then text",
     lambda: Mixed(declared("latin1", "<R>" + "<e/>" * 5000 + "\u00e9</R>", "utf-8")),
     "document", 20048),
]


@pytest.mark.parametrize("data, outcome, position",
                         [pytest.param(*row[1:], id=row[0]) for row in TEXT_CASES])
def test_text_streams_as_the_standard_reader(data, outcome, position):
    events, got, tell = kit(data)
    assert (got, tell) == (outcome, position)
    assert (events, got, tell) == standard(data)


@pytest.mark.parametrize("encoding", [None, "utf-8", "utf-16", "latin1", "x-unknown", "shift_jis"])
def test_a_text_stream_passes_over_the_declared_encoding(encoding):
    head = "" if encoding is None else f'<?xml version="1.0" encoding="{encoding}"?>'
    assert kit(head + TEXT_BODY)[:2] == (TEXT_EVENTS, "document")


LONG = 4 << 20


# Each a document around one token of n characters, and the events of its LONG form.
@pytest.mark.parametrize("make, events", [
    (lambda n: b'<R a="' + b"v" * n + b'"/>', [("start", "R", {"a": "v" * LONG}), ("end", "R")]),
    (lambda n: b"<R><!--" + b"c" * n + b"--><?pi " + b"p" * n + b"?>t</R>",
     [("start", "R", {}), "t", ("end", "R")]),
    (lambda n: b'<!DOCTYPE R [<!ENTITY e "' + b"e" * n + b'">]><R>&e;</R>',
     [("start", "R", {}), "e" * LONG, ("end", "R")]),
    (lambda n: b"<" + b"n" * n + b"/>", [("start", "n" * LONG, {}), ("end", "n" * LONG)]),
], ids=["attribute", "comment and instruction", "entity", "tag"])
def test_long_tokens_in_linear_time(make, events, grows_as):
    # Rescanning the token on every read took seconds here (about 3 s at 4 MiB).
    data = make(LONG)
    assert kit(data) == (events, "document", len(data))
    grows_as(kit, make, LONG // 4)


def test_a_long_wide_token_of_a_text_stream_in_linear_time(grows_as):
    # Reads are counted in characters, what expat holds in bytes.
    def make(n):
        return '<R a="' + "\u00e9\U0001F600" * (n // 2) + '"/>'

    assert kit(make(LONG)) == ([("start", "R", {"a": "\u00e9\U0001F600" * (LONG // 2)}),
                                ("end", "R")], "document", LONG + 9)
    grows_as(kit, make, LONG // 4)


# Generated documents ---------------------------------------------------------------------------

NAMES = ["a", "Node", "x:b", "y:c", "\u00e9l", "\u0436"]
ATTRIBUTES = [' k="v"', " guid='a&amp;b'", ' x:k="&#233;&#x20AC;"', ' y:k="\t\n\u00e9\u20ac"',
              ' k="&e;"', ' k="&u;"', ' k="&x;"', " \u00e9='\"'", ' k=">"', ' xmlns="urn:d"',
              ' xmlns:y="urn:y"']
TEXTS = ["t", " ", "\n", "\r\n", "&amp;", "&gt;", "&#233;", "&#x441;", "&e;", "&u;", "&x;",
         "<![CDATA[<&>]]>", "<!-- c -->", "<?pi d?>", "\u00e9", "\u0436", "\u20ac", "]]"]
CLOSE = None
DOCTYPES = [
    "",
    '<!DOCTYPE R [<!ENTITY e "d&#233;f<i k=\'1\'/>">]>',
    '<!DOCTYPE R [<!ENTITY e "d"><!ENTITY x SYSTEM "file:///etc/hostname">]>',
    '<!DOCTYPE R SYSTEM "r.dtd" [<!ENTITY e "d">]>',
    '<!DOCTYPE R SYSTEM "r.dtd" [<!ENTITY e "d"><!ENTITY x PUBLIC "-//x" "x">]>',
    '<!DOCTYPE R [<!ATTLIST a k CDATA "default">]>',
]
ENCODINGS = [None, "utf-8", "utf-16", "latin1", "windows-1252", "koi8-r", "iso-8859-15",
             "x-unknown"]
# A start tag, a text piece or the innermost element's end, in document order.
PARTS = st.lists(st.one_of(st.tuples(st.sampled_from(NAMES),
                                     st.lists(st.sampled_from(ATTRIBUTES), max_size=3)),
                           st.sampled_from(TEXTS), st.just(CLOSE)), max_size=40)


def write(parts, out):
    open_names = []
    for part in parts:
        if isinstance(part, tuple):
            out.append(f"<{part[0]}{''.join(part[1])}>")
            open_names.append(part[0])
        elif part is CLOSE:
            if open_names:
                out.append(f"</{open_names.pop()}>")
        else:
            out.append(part)
    out.extend(f"</{name}>" for name in reversed(open_names))


@st.composite
def documents(draw):
    encoding = draw(st.sampled_from(ENCODINGS))
    out = [] if encoding is None else [f'<?xml version="1.0" encoding="{encoding}"?>\n']
    out.append(draw(st.sampled_from(DOCTYPES)))
    out.append('<R xmlns:x="urn:x">')
    # Small elements in spaces, so that what follows may lie in a later piece.
    out.append(("<f/>" + " " * 60) * draw(st.integers(0, 400)))
    codec = "latin1" if encoding == "x-unknown" or encoding is None and draw(st.booleans()) else encoding
    filled = len("".join(out).encode(codec or "utf-8", "xmlcharrefreplace"))
    write(draw(PARTS), out)
    out.append("</R>")
    data = "".join(out).encode(codec or "utf-8", "xmlcharrefreplace")
    damage = draw(st.sampled_from(["none", "truncate", "replace", "insert"]))
    if damage != "none":
        # A changed byte after the filler cannot open a token longer than a piece.
        at = draw(st.integers(0 if damage == "truncate" else filled, len(data)))
        byte = bytes([draw(st.integers(0, 255))])
        data = {"truncate": data[:at], "replace": data[:at] + byte + data[at + 1:],
                "insert": data[:at] + byte + data[at:]}[damage]
    return data


@settings(max_examples=examples(400))
@given(documents())
def test_generated_documents_as_the_standard_reader(data):
    assert kit(data) == standard(data)


# Characters that damage a text: markup, ones XML refuses, wide ones and a lone surrogate (what a
# file read with errors="surrogateescape" holds for an undecodable byte).
DAMAGE = ["<", ">", "&", "'", '"', "]", "/", "\x00", "\x01", "\ufffe", "\udc80", "\ud800",
          "\u00e9", "\u20ac", "\U0001F600"]


@st.composite
def text_documents(draw):
    """A text document, or a function that makes a stream of it whose reads give fewer
    characters than asked, splitting names, references and wide text between pieces. A read
    shorter than the token it ends in is left out: expat from 2.6 on does not try such a token
    again until the bytes it holds have doubled, so where it is fed depends on the release. A read
    gives at least 300 characters, and no fewer than the bytes after the filler, where damage may
    open a long token."""
    encoding = draw(st.sampled_from(ENCODINGS))
    out = [] if encoding is None else [f'<?xml version="1.0" encoding="{encoding}"?>\n']
    out.append(draw(st.sampled_from(["", "\ufeff"])) if encoding is None else "")
    out.append(draw(st.sampled_from(DOCTYPES)))
    out.append('<R xmlns:x="urn:x">')
    chunked = draw(st.booleans())
    filler = draw(st.sampled_from(["<f/>", "<\u00e9/>", "<f>\u20ac\U0001F600</f>"]))
    out.append((filler + " " * 60) * draw(st.integers(0, 400)))
    filled = len("".join(out))
    write(draw(PARTS), out)
    out.append("</R>")
    text = "".join(out)
    damage = draw(st.sampled_from(["none", "truncate", "replace", "insert"]))
    if damage != "none":
        # A changed character after the filler cannot open a token longer than a piece.
        at = draw(st.integers(0 if damage == "truncate" else filled, len(text)))
        char = draw(st.sampled_from(DAMAGE))
        text = {"truncate": text[:at], "replace": text[:at] + char + text[at + 1:],
                "insert": text[:at] + char + text[at:]}[damage]
    if not chunked:
        return text
    tail = len(text[filled:].encode("utf-8", "surrogatepass"))
    size = max(300, tail) + draw(st.integers(0, 1000))
    return lambda: Chunks(text, size)


@settings(max_examples=examples(400))
@given(text_documents())
def test_generated_text_documents_as_the_standard_reader(data):
    assert kit(data) == standard(data)


LONG_TOKENS = ['<L a="{}"/>', "<!--{}-->", "<?pi {}?>"]


def spread(low, high, draw):
    """A number from low to a little past high, spread over the range (hypothesis draws small
    integers most often)."""
    return low + (high - low) * draw(st.integers(0, 32)) // 32 + draw(st.integers(0, 100))


@st.composite
def long_token_documents(draw):
    """A document with a token longer than a piece (an attribute value, comment or instruction of
    narrow or wide characters) after some small elements, then parts, a run of text of up to two
    pieces and parts again; damaged past the token's start, half the time by a lone surrogate
    near the end of a run longer than a piece; as its UTF-8 (where a surrogate is malformed) or
    as text, half of these in reads that give fewer characters than asked (fewer than a piece,
    about one, or more); and the starts and ends to stop after, the token's own on."""
    out = [draw(st.sampled_from(DOCTYPES)), '<R xmlns:x="urn:x">']
    small = draw(st.integers(0, 300))
    out.append(("<f/>" + " " * 60) * small)
    start = len("".join(out))
    char = draw(st.sampled_from(["v", "\u00e9", "\u00e9\U0001F600"]))
    size = spread(PIECE + 1, 3 * PIECE, draw)
    out.append(draw(st.sampled_from(LONG_TOKENS)).format(char * (size // len(char))))
    write(draw(PARTS), out)
    aimed = draw(st.booleans())
    out.append("x" * (spread(PIECE, 2 * PIECE, draw) if aimed else spread(0, 2 * PIECE, draw)))
    run_end = len("".join(out))
    write(draw(PARTS), out)
    out.append("</R>")
    text = "".join(out)
    if aimed:
        at = run_end - spread(0, PIECE // 2, draw)
        text = text[:at] + draw(st.sampled_from(["\udc80", "\ud800\udc00\udfff"])) + text[at:]
    else:
        damage = draw(st.sampled_from(["insert", "replace", "truncate", "none"]))
        if damage != "none":
            at = spread(start, len(text), draw)
            char = draw(st.sampled_from(DAMAGE))
            text = {"truncate": text[:at], "replace": text[:at] + char + text[at + 1:],
                    "insert": text[:at] + char + text[at:]}[damage]
    sought = draw(st.one_of(st.integers(1, 6), st.integers(0, 40)))
    limit = 1 + 2 * small + sought if sought else -1
    if draw(st.booleans()):
        return text.encode("utf-8", "surrogatepass"), limit
    if draw(st.booleans()):
        size = draw(st.one_of(st.integers(1000, PIECE - 1), st.integers(PIECE - 2, PIECE + 2),
                              st.integers(PIECE + 1, 3 * PIECE)))
        return functools.partial(Chunks, text, size), limit
    return text, limit


@settings(max_examples=examples(200))
@given(long_token_documents())
def test_generated_long_tokens_as_the_standard_reader(case):
    # The kit reads more than iterparse at once here, so the stream stands elsewhere but at the end.
    data, limit = case
    events, outcome, position = kit(data, limit)
    expected = standard(data, limit, iterparse)
    assert (events, outcome) == expected[:2]
    if outcome == "document":
        assert position == expected[2]


class Pieces(io.BytesIO):
    """A stream that marks each read in the events, as iterparse reads a piece before handing its
    loop that piece's events."""

    def __init__(self, data, events):
        super().__init__(data)
        self.events = events

    def read(self, size=-1):
        self.events.append("read")
        return super().read(size)


def standard_pieces(data, finish_after=-1):
    """iterparse's starts, ends and comments, "fed" once a piece's events are handed over; with
    `finish_after`, its loop ends at that event, when the tree builder has seen its whole piece (a
    parse error later in the piece reaches the loop only after the piece's events)."""
    stream = data() if callable(data) else Pieces(data, [])
    parser = ET.XMLPullParser(events=("start", "end", "comment"))
    events, seen = [], 0
    try:
        while True:
            chunk = stream.read(PIECE)
            if chunk:
                parser.feed(chunk)
            else:
                parser.close()
            try:
                for event, element in parser.read_events():
                    events.append("comment" if event == "comment" else (event, element.tag))
                    seen += event != "comment"
            except ET.ParseError:
                if not 0 <= finish_after <= seen:
                    raise
            events.append("fed")
            if 0 <= finish_after <= seen:
                return events, "stopped", stream.tell()
            if not chunk:
                return events, "document", stream.tell()
    except Exception as error:
        return events, failure(error), stream.tell()


def kit_pieces(data, finish_after=-1):
    stream = opened(data)
    events = []
    try:
        outcome = probe.read_pieces(stream, events, finish_after)
    except Exception as error:
        outcome = failure(error)
    return events, outcome, stream.tell()


@settings(max_examples=examples(300))
@given(documents(), st.integers(-1, 40))
def test_pieces_comments_and_finishing_as_iterparse(data, finish_after):
    data = data.replace(b"<f/>", b"<f/><!--c-->", 50)
    assert kit_pieces(data, finish_after) == standard_pieces(data, finish_after)


@pytest.mark.parametrize("gap", [TrueBytes(), TrueText()], ids=["bytes", "str"])
def test_a_true_empty_piece_is_a_piece(gap):
    # It reports nothing, but iterparse's loop goes round once for it.
    def make():
        return Gaps(b"<R>" + FILLER + b"</R>", gap)

    events, outcome, _ = kit_pieces(make)
    assert outcome == "document" and events.count("fed") == 6
    assert kit_pieces(make) == standard_pieces(make)
