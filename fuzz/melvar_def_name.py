"""The def-name reader of melvar's input XML over arbitrary bytes, against iterparse: the name
found, or the same parse error (text, code, position) or other exception (an encoding no codec
knows), and where the stream is left."""

import io
import xml.etree.ElementTree as ET

import atheris
from common import run

from tarnel.external.melvar.melvar import MelvarAnalysis

DEF = "{urn:tarnel:melvar:io}def"


def oracle(stream):
    position = stream.tell()
    stream.seek(0)
    name = ""
    for _, element in ET.iterparse(stream, events=("end",)):
        if element.tag == DEF:
            name = element.get("uri")
    stream.seek(position)
    return name


def outcome(call, document):
    stream = io.BytesIO(document)
    stream.seek(len(document) // 3)
    try:
        return ("name", call(stream)), stream.tell()
    except ET.ParseError as error:
        return ("ParseError", str(error), error.code, error.position), stream.tell()
    except (LookupError, ValueError) as error:
        return (type(error).__name__, str(error)), stream.tell()


def test_one_input(data):
    provider = atheris.FuzzedDataProvider(data)
    document = provider.ConsumeBytes(provider.remaining_bytes())
    if document.startswith(b"<") and b"<d" in document:
        # Put a def element of melvar's namespace in now and then.
        document = document.replace(b"<d", b'<m:def xmlns:m="urn:tarnel:melvar:io" uri="x"', 1)
    got = outcome(MelvarAnalysis.get_xml_def_name, document)
    expected = outcome(oracle, document)
    assert got == expected, (got, expected)


if __name__ == "__main__":
    run(test_one_input)
