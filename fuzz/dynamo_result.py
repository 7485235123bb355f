"""The output-file reader over arbitrary bytes, against iterparse: the value found, or the same
parse error (text, code, position), and where the stream is left."""

import io
import xml.etree.ElementTree as ET

import atheris
from common import run

from tarnel.external.dynamo import get_dynamo_result


def oracle(data, id_):
    stream = io.BytesIO(data)
    for _, element in ET.iterparse(stream):
        if element.tag == "Node" and element.get("guid") is not None:
            if element.get("guid").replace("-", "") == id_:
                output = element.find("output0")
                if output is not None and output.get("value") is not None:
                    return output.get("value")
                break
            element.clear()
    raise ValueError(f"Could not find output Node with id '{id_}'")


def outcome(call):
    try:
        return ("value", call())
    except ET.ParseError as error:
        return ("ParseError", str(error), error.code, error.position)
    except ValueError as error:
        return ("ValueError", str(error))


def test_one_input(data):
    provider = atheris.FuzzedDataProvider(data)
    id_ = provider.ConsumeUnicodeNoSurrogates(provider.ConsumeIntInRange(0, 3))
    document = provider.ConsumeBytes(provider.remaining_bytes())
    if id_ and document.startswith(b"<"):
        # Give the search a Node to find now and then.
        document = document.replace(b"<N", f'<Node guid="{id_}"'.encode(), 1)
    stream = io.BytesIO(document)
    stream.seek(len(document) // 2)
    got = outcome(lambda: get_dynamo_result(stream, id_))
    expected = outcome(lambda: oracle(document, id_))
    if got[0] == "ParseError" and got[1].startswith("undefined entity") != expected[1].startswith(
        "undefined entity"
    ):
        raise AssertionError((got, expected))
    assert got == expected, (got, expected)
    if got[0] == "value":
        assert stream.tell() == len(document) // 2


if __name__ == "__main__":
    run(test_one_input)
