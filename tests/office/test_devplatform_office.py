"""devplatform's office formats: workbooks, column arithmetic and Word documents."""

import pytest

from devplatform import AddonError
from devplatform.office import Workbook, column_offset, read_word_document, word_document


@pytest.mark.parametrize(
    "column, offset, expected",
    [("A", 0, "A"), ("B", 2, "D"), ("Z", 1, "AA"), ("az", 1, "BA"), ("ZZ", 1, "AAA")],
)
def test_column_offset(column, offset, expected):
    assert column_offset(column, offset) == expected


def test_workbook_round_trip_outputs_and_macros():
    book = Workbook(sheets={"S": {"A1": 1}, "T": {}}, names={"x": ["S", "A1"], "y": ["S", "A2"]},
                    outputs={"sum": ["x", "y"]}, macros={"m": [["S", "A1", "T", "B2"]]})
    book.set_named("y", "2")
    book.run_macro("m")
    again = Workbook.from_bytes(book.to_bytes())
    assert again.sheets == {"S": {"A1": 1, "A2": "2"}, "T": {"B2": 1}}
    assert again.get_named("sum") == 3


@pytest.mark.parametrize(
    "action, name, message",
    [
        (lambda b: b.set_named("nope", 1), "InvalidInputError", "Unknown name: nope"),
        (lambda b: b.set("Nope", "A1", 1), "InvalidInputError", "Unknown sheet: Nope"),
        (lambda b: b.set("Sheet1", "A1", [1]), "TypeError", "Unsupported value: [1]"),
    ],
)
def test_workbook_failures(action, name, message):
    with pytest.raises(AddonError) as info:
        action(Workbook())
    assert (info.value.name, info.value.message) == (name, message)


def test_word_document_round_trip():
    data = word_document("Hi {{ a }}", {"img": (b"png", 10, None)})
    assert read_word_document(data) == ("Hi {{ a }}", {"img": (b"png", 10, None)})
