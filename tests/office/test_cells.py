"""The spreadsheet cells: construction, serialisation, results, equality and text forms."""

import logging

import pytest

from tarnel.external import spreadsheet as ss
from tarnel.external.spreadsheet import (
    DirectInputCell,
    DirectOutputCell,
    InputCellRange,
    NamedInputCell,
    NamedOutputCell,
    SpreadsheetCalculationInput,
)

LOGGER = "tarnel.external.spreadsheet"


def type_error(name, expected, value):
    return (f"Argument '{name}' has incorrect type (expected {expected}, got "
            f"{type(value).__name__})")


class Text(str):
    pass


class Mapping(dict):
    pass


@pytest.mark.parametrize(
    "make, argument",
    [
        (lambda v: NamedInputCell(v, 1), "name"),
        (lambda v: NamedOutputCell(v), "name"),
        (lambda v: SpreadsheetCalculationInput(name=v, value=1), "name"),
        (lambda v: DirectInputCell(v, "A", 1, 1), "sheet_name"),
        (lambda v: DirectInputCell("S", v, 1, 1), "column"),
        (lambda v: DirectOutputCell("S", v, 1), "column"),
        (lambda v: InputCellRange(v, "A", 1, [[1]]), "sheet_name"),
        (lambda v: InputCellRange("S", v, 1, [[1]]), "left_column"),
    ],
)
@pytest.mark.parametrize("value", [5, Text("x"), b"x"])
def test_text_arguments_refuse_other_types(make, argument, value):
    with pytest.raises(TypeError) as info:
        make(value)
    assert str(info.value) == type_error(argument, "str", value)


def test_none_names_and_unchecked_arguments_are_accepted():
    assert NamedInputCell(None, [1]).name is None
    cell = DirectInputCell("S", "A", "3", object)
    assert cell.row == "3"


@pytest.mark.parametrize("cls", [ss._NamedCellBaseClass, ss._DirectCellBaseClass])
def test_base_classes_are_abstract(cls):
    with pytest.raises(TypeError, match="abstract"):
        cls("a") if cls is ss._NamedCellBaseClass else cls("S", "A", 1)


def test_fields_are_instance_attributes_holding_the_given_objects():
    value = [1]
    cell = NamedInputCell("x", value)
    assert vars(cell) == {"name": "x", "value": value, "_stringified_value": "[1]"}
    assert cell.value is value
    assert vars(DirectOutputCell("S", "B", 3)) == {
        "sheet_name": "S", "column": "B", "row": 3, "_result_value": None}
    data = [[1, 2]]
    cell_range = InputCellRange("S", "B", 3, data)
    assert vars(cell_range) == {"_sheet_name": "S", "_left_column": "B", "_top_row": 3, "_data": data}


def test_named_input_serialisations():
    cell = NamedInputCell("x", 1)
    assert cell.serialize() == {"name": "x", "value": 1}
    assert cell.serialize(convert_value_to_str=True) == {"name": "x", "value": "1"}
    assert cell.serialize_for_fill_spreadsheet() == {"x": {"value": 1}}
    cell.value = 2
    assert cell.serialize(True) == {"name": "x", "value": "1"}
    assert cell.serialize() == {"name": "x", "value": 2}
    assert cell.serialize(convert_value_to_str="yes")["value"] == "1"


def test_direct_input_serialisations():
    cell = DirectInputCell("Sheet1", "A", 1, 5)
    assert list(cell.serialize()) == ["sheet_name", "row", "column", "value"]
    assert cell.serialize() == {"sheet_name": "Sheet1", "row": 1, "column": "A", "value": 5}
    cell.value = 6
    assert cell.serialize(convert_value_to_str=True)["value"] == "6"


def test_output_and_range_serialisations():
    assert NamedOutputCell("n").serialize() == {"name": "n"}
    assert DirectOutputCell("S", "B", 3).serialize() == {"sheet_name": "S", "row": 3, "column": "B"}
    data = [[1, 2, 3], [4, 5, 6], ["a", "b", "c"]]
    out = InputCellRange("Sheet1", "B", 3, data).serialize()
    assert out == {"top_left_cell": {"column": "B", "row": 3, "sheet_name": "Sheet1"}, "data": data}
    assert list(out["top_left_cell"]) == ["column", "row", "sheet_name"]
    assert out["data"] is data


@pytest.mark.parametrize(
    "data, message",
    [
        ([], "data should be non-empty"),
        ([[]], "data should be non-empty"),
        ([[], [1]], "data should be non-empty"),
        ([[1], []], "data should be rectangular"),
        ([[1, 2], [3]], "data should be rectangular"),
    ],
)
def test_range_refuses_empty_or_ragged_data(data, message):
    with pytest.raises(ValueError) as info:
        InputCellRange("S", "A", 1, data)
    assert str(info.value) == message


@pytest.mark.parametrize(
    "data, expected",
    [([], True), ([[1]], True), ([[1, 2], [3, 4]], True), ([[1], [2, 3]], False), (["ab", [1, 2]], True)],
)
def test_list_of_lists_is_rectangular(data, expected):
    assert ss._list_of_lists_is_rectangular(data) is expected


@pytest.mark.parametrize(
    "value, text, warned",
    [
        (True, "True", None),
        (3, "3", None),
        (0.1, "0.1", None),
        (1e-05, "1e-05", None),
        (float("inf"), "inf", None),
        ("é", "é", None),
        ([1], "[1]", "<class 'list'>"),
        (None, "None", "<class 'NoneType'>"),
        (Text("t"), "t", repr(Text)),
    ],
)
def test_stringify_value(value, text, warned, caplog):
    with caplog.at_level(logging.WARNING, logger=LOGGER):
        assert ss.stringify_value(value) == text
    expected = [] if warned is None else [
        (LOGGER, logging.WARNING,
         f"[EXCEL] WARNING: Type {warned} probably not supported for excel insertion.")]
    assert caplog.record_tuples == expected


def test_warnings_of_unsupported_values(caplog):
    with caplog.at_level(logging.WARNING, logger=LOGGER):
        named = NamedInputCell("x", [1])
        named.serialize(convert_value_to_str=True)
        assert len(caplog.records) == 1
        direct = DirectInputCell("S", "A", 1, [1])
        assert len(caplog.records) == 2
        direct.serialize(convert_value_to_str=True)
        direct.serialize()
        assert len(caplog.records) == 3


def test_stringify_is_looked_up_when_a_cell_is_made(monkeypatch):
    monkeypatch.setattr(ss, "stringify_value", lambda value: "patched")
    assert NamedInputCell("x", 1).serialize(True)["value"] == "patched"
    assert DirectInputCell("S", "A", 1, 1).serialize(True)["value"] == "patched"


@pytest.mark.parametrize(
    "cell, missing",
    [
        (lambda: NamedOutputCell("n"), "Result for named output cell is not yet available, execute first."),
        (lambda: DirectOutputCell("S", "B", 3),
         "Result for direct output cell is not yet available, execute first."),
    ],
)
def test_output_cell_result_is_set_once(cell, missing):
    fresh = cell()
    with pytest.raises(RuntimeError) as info:
        fresh.result
    assert str(info.value) == missing
    fresh.result = None
    with pytest.raises(RuntimeError):
        fresh.result
    fresh.result = 0
    assert fresh.result == 0
    with pytest.raises(AttributeError) as info:
        fresh.result = 1
    assert str(info.value) == "Result value should only be set once"
    assert fresh.result == 0


@pytest.mark.parametrize(
    "result, expected",
    [
        ({"sheet_name": "T"}, False),
        ({"sheet_name": "S", "row": 3, "column": "B"}, True),
        ({"sheet_name": "S", "row": 3.0, "column": "B", "value": 1}, True),
        ({"sheet_name": "S", "row": "3", "column": "B"}, False),
        ({"sheet_name": "S", "row": 4}, False),
    ],
)
def test_direct_equals(result, expected):
    assert DirectOutputCell("S", "B", 3).equals(result) is expected


@pytest.mark.parametrize(
    "cell, result, error",
    [
        (DirectOutputCell("S", "B", 3), {"sheet_name": "S"}, KeyError),
        (DirectOutputCell("S", "B", 3), None, TypeError),
        (NamedOutputCell("n"), {}, KeyError),
        (NamedOutputCell("n"), None, TypeError),
    ],
)
def test_equals_failures(cell, result, error):
    with pytest.raises(error):
        cell.equals(result)


def test_named_equals_and_argument_type():
    cell = NamedOutputCell("n")
    assert cell.equals({"name": "n", "value": 7}) is True
    assert cell.equals({"name": "m"}) is False
    with pytest.raises(TypeError) as info:
        cell.equals(Mapping(name="n"))
    assert str(info.value) == type_error("named_cell_result", "dict", Mapping())
    with pytest.raises(TypeError) as info:
        DirectOutputCell("S", "B", 3).equals([])
    assert str(info.value) == type_error("direct_cell_result", "dict", [])


@pytest.mark.parametrize(
    "cell, text",
    [
        (NamedInputCell("x", 1), "NamedInputCell(name='x', value=1)"),
        (SpreadsheetCalculationInput("x", 1), "NamedInputCell(name='x', value=1)"),
        (NamedOutputCell("n"), "NamedOutputCell(name='n')"),
        (DirectInputCell("S", "A", 1, "v"), "DirectInputCell(sheet_name='S', column='A', row=1, value='v')"),
        (DirectOutputCell("S", "A", 1), "DirectOutputCell(sheet_name='S', column='A', row=1)"),
        (InputCellRange("Sheet1", "B", 3, [[1]]),
         "InputCellRange(sheet_name='Sheet1', left_column='B', top_row=3, data=...)"),
    ],
)
def test_repr(cell, text):
    assert repr(cell) == text


def test_subclass_overrides_hold():
    class Upper(NamedInputCell):
        def serialize(self, convert_value_to_str=False):
            return {"upper": self.name.upper()}

    cell = Upper("x", 1)
    assert isinstance(cell, ss._NamedCellBaseClass)
    assert cell.serialize() == {"upper": "X"}
    assert issubclass(SpreadsheetCalculationInput, NamedInputCell)
