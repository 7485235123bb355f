"""The output-table reader of melvar's output XML over arbitrary bytes: the compact path, the
element path and the plain twin of tests/melvar/test_output_parser.py must give the same result
or failure, and leave the stream at the same place."""

import atheris
from common import run, twins

parser_tests = twins("melvar/test_output_parser.py")
NAMES = [None, "", "T", "P", "Reactions"]


def test_one_input(data):
    provider = atheris.FuzzedDataProvider(data)
    table_name = NAMES[provider.ConsumeIntInRange(0, len(NAMES) - 1)]
    parent = NAMES[provider.ConsumeIntInRange(0, len(NAMES) - 1)]
    document = provider.ConsumeBytes(provider.remaining_bytes())
    if document.startswith(b"<"):
        # Make tables and the output namespace's parts likely.
        document = (document.replace(b"<t", b'<table name="T"', 1)
                    .replace(b"<P", b'<table name="P"', 1)
                    .replace(b"<o", b'<m:obj xmlns:m="urn:tarnel:melvar:io"', 1))
    parser_tests.same_everywhere(document, table_name, parent, start=len(document) // 2)


if __name__ == "__main__":
    run(test_one_input)
