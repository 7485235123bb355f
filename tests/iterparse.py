"""ElementTree's iterparse as it reads on 3.11 and 3.12, for the tests of documents with tokens
longer than its 16 KiB pieces. expat from 2.6 on (3.13's) does not parse a long token again until
the bytes it holds have doubled, so there iterparse reports the events after such a token some
pieces later, or not at all when a later piece fails; the kit's reader reports them with the piece
that completes the token, as expat 2.5 does. Where the interpreter's expat defers so, this runs
iterparse's loop with each piece flushed."""

import pyexpat
import xml.etree.ElementTree as ET

PIECE = 16 * 1024  # iterparse's read size


def _flushed(source, events=None):
    parser = ET.XMLPullParser(events)
    while True:
        yield from parser.read_events()
        data = source.read(PIECE)
        if not data:
            break
        parser.feed(data)
        try:
            parser.flush()
        except ET.ParseError as error:
            # What the piece completed before the error comes first, as feed() queues it.
            yield from parser.read_events()
            raise error
    parser.close()
    yield from parser.read_events()


iterparse = _flushed if pyexpat.version_info >= (2, 6) else ET.iterparse
