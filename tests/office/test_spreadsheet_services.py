"""Template filling and calculation over devplatform's services and temporary storage."""

import io

import pytest

import tarnel.core
from devplatform import AddonError
from devplatform.office import EVALUATE_PATH, FILL_PATH, Workbook
from tarnel.core import File
from tarnel.errors import InternalError, SpreadsheetError
from tarnel.external import spreadsheet as ss
from tarnel.external.spreadsheet import (
    DirectInputCell,
    DirectOutputCell,
    InputCellRange,
    NamedInputCell,
    NamedOutputCell,
    SpreadsheetCalculation,
    SpreadsheetCalculationInput,
    SpreadsheetResult,
    SpreadsheetTemplate,
)


def addon_bodies(platform, path):
    return [r.json for r in platform.requests if r.method == "POST" and r.path == "/api/" + path]


def uploads(platform):
    return [r for r in platform.requests if r.path.startswith("/presigned/upload/")]


def filled(file):
    return Workbook.from_bytes(file.getvalue_binary())


# --- filling ---


def test_render_spreadsheet_fills_every_kind_of_cell(office_platform, workbook_stream):
    cells = [
        NamedInputCell("x", 1.5),
        DirectInputCell("Sheet1", "C", 4, "text"),
        InputCellRange("Data", "B", 3, [[1, 2, 3], [4, 5, 6], ["a", "b", "c"]]),
        SpreadsheetCalculationInput("y", True),
    ]
    result = ss.render_spreadsheet(workbook_stream, cells)
    assert isinstance(result, File)
    book = filled(result)
    assert book.sheets["Sheet1"] == {"A1": 0, "B1": 1.5, "C4": "text", "B2": True}
    assert book.sheets["Data"]["D5"] == "c" and book.sheets["Data"]["B3"] == 1
    (body,) = addon_bodies(office_platform, FILL_PATH)
    assert body["named_cells"] == {"x": {"value": 1.5}, "y": {"value": True}}
    assert body["direct_cells"] == [{"sheet_name": "Sheet1", "row": 4, "column": "C", "value": "text"}]
    assert result.url == body["result_download_url"]


def test_empty_cell_list_still_uploads_and_fills(office_platform, workbook):
    result = ss.render_spreadsheet(io.BytesIO(workbook), [])
    (body,) = addon_bodies(office_platform, FILL_PATH)
    assert (body["named_cells"], body["direct_cells"], body["cell_ranges"]) == ({}, [], [])
    assert result.getvalue_binary() == Workbook.from_bytes(workbook).to_bytes()
    assert len(uploads(office_platform)) == 1  # the template; the service stores its own result


def test_fill_body_members_and_storage(office_platform, workbook):
    body = ss._create_fill_spreadsheet_request_body(io.BytesIO(workbook), [])
    assert list(body) == ["download_url", "result_upload_url", "result_upload_fields",
                          "result_download_url", "named_cells", "direct_cells", "cell_ranges"]
    assert office_platform.read_file(body["download_url"]) == workbook
    assert isinstance(body["result_upload_fields"], dict)


@pytest.mark.parametrize(
    "cells, error, message",
    [
        ([DirectInputCell("Sheet1", "B", 3, 1), DirectInputCell("Sheet1", "B", 3.0, 2)], SpreadsheetError,
         "There are two equal direct cell addresses for address: ('Sheet1', 3.0, 'B')"),
        ([DirectInputCell("S", "B", 3, 1), NamedInputCell("n", 1), DirectInputCell("S", "B", 3, 1)],
         SpreadsheetError, "There are two equal direct cell addresses for address: ('S', 3, 'B')"),
        ([NamedInputCell("n", 1), SpreadsheetCalculationInput("n", 2)], SpreadsheetError,
         "There are two equal named cells for name: n"),
        ([NamedInputCell("a\udcffb", 1), NamedInputCell("a\udcffb", 2)], SpreadsheetError,
         "There are two equal named cells for name: a\udcffb"),
        ([NamedOutputCell("n")], ValueError, "Undefined cell type"),
        ([DirectOutputCell("S", "A", 1)], ValueError, "Undefined cell type"),
        ([None], ValueError, "Undefined cell type"),
        ([NamedInputCell("n", 1), 5], ValueError, "Undefined cell type"),
    ],
)
def test_refused_cells_before_any_request(office_platform, workbook_stream, cells, error, message):
    with pytest.raises(error) as info:
        ss.render_spreadsheet(workbook_stream, cells)
    assert str(info.value) == message
    assert office_platform.requests == []


def test_accepted_near_duplicates(office_platform, workbook_stream):
    cells = [
        DirectInputCell("Sheet1", "B", 3, 1),
        DirectInputCell("Sheet1", "b", 3, 2),
        NamedInputCell("x", 3),
        DirectInputCell("Sheet1", "B", 1, 4),  # the cell that x names
        InputCellRange("Sheet1", "A", 1, [[1, 2]]),
        InputCellRange("Sheet1", "A", 1, [[5]]),
    ]
    book = filled(ss.render_spreadsheet(workbook_stream, cells))
    assert book.sheets["Sheet1"]["b3"] == 2 and book.sheets["Sheet1"]["A1"] == 5


def test_subclass_serialisers_are_called(office_platform, workbook_stream):
    class Shifted(DirectInputCell):
        def serialize(self, convert_value_to_str=False):
            return {**super().serialize(), "row": self.row + 1}

    ss.render_spreadsheet(workbook_stream, [Shifted("Sheet1", "A", 1, 9)])
    (body,) = addon_bodies(office_platform, FILL_PATH)
    assert body["direct_cells"] == [{"sheet_name": "Sheet1", "row": 2, "column": "A", "value": 9}]


@pytest.mark.parametrize(
    "cell, name, message",
    [
        (NamedInputCell("unknown", 1), "InvalidInputError", "Unknown name: unknown"),
        (DirectInputCell("Nope", "A", 1, 1), "InvalidInputError", "Unknown sheet: Nope"),
        (DirectInputCell("Sheet1", "A", 1, [1]), "TypeError", "Unsupported value: [1]"),
        (InputCellRange("Data", "A", 1, [[{"a": 1}]]), "TypeError", "Unsupported value: {'a': 1}"),
    ],
)
def test_service_errors_become_spreadsheet_errors(office_platform, workbook_stream, cell, name, message):
    with pytest.raises(SpreadsheetError) as info:
        ss.render_spreadsheet(workbook_stream, [cell])
    assert str(info.value) == message


def test_service_type_error_and_other_failures(office_platform, workbook_stream):
    def failing(body, platform):
        raise AddonError("TypeError", "Unsupported value")

    office_platform.addon(FILL_PATH, failing)
    with pytest.raises(SpreadsheetError, match="Unsupported value"):
        ss.render_spreadsheet(workbook_stream, [])
    office_platform.addon(FILL_PATH, lambda body, platform: (_ for _ in ()).throw(AddonError("Other", "x")))
    with pytest.raises(InternalError):
        ss.render_spreadsheet(workbook_stream, [])


@pytest.mark.parametrize("answer, ok", [(None, True), ("done", True), (5, False), ({"a": 1}, False)])
def test_call_fill_addon_result_type(office_platform, answer, ok):
    office_platform.addon(FILL_PATH, lambda body, platform: answer)
    if ok:
        assert ss._call_fill_spreadsheet_addon({}) == answer
    else:
        with pytest.raises(TypeError) as info:
            ss._call_fill_spreadsheet_addon({})
        assert str(info.value) == f"Expected str, got {type(answer).__name__}"


def test_call_fill_addon_refuses_other_bodies():
    with pytest.raises(TypeError) as info:
        ss._call_fill_spreadsheet_addon([])
    assert str(info.value) == "Argument 'body' has incorrect type (expected dict, got list)"


def test_no_job_token(platform, monkeypatch, workbook_stream):
    monkeypatch.setattr(tarnel.core._Context, "job_token", None)
    with pytest.raises(EnvironmentError, match="Job token is not set"):
        ss.render_spreadsheet(workbook_stream, [])


def test_storage_failure_starts_no_service_job(office_platform, workbook_stream):
    office_platform.fail("temporary_file", 500)
    with pytest.raises(Exception) as info:
        ss.render_spreadsheet(workbook_stream, [])
    assert "500" in str(info.value)
    assert addon_bodies(office_platform, FILL_PATH) == []


def test_caller_stream_at_its_end_arrives_whole(office_platform, workbook):
    stream = io.BytesIO(workbook)
    stream.seek(0, io.SEEK_END)
    body = ss._create_fill_spreadsheet_request_body(stream, [])
    assert office_platform.read_file(body["download_url"]) == workbook


def test_names_are_looked_up_when_called(office_platform, workbook_stream, monkeypatch):
    seen = []
    monkeypatch.setattr(ss, "_post_on_addon_endpoint",
                        lambda path, body, timeout, error_mapping: seen.append((path, timeout, error_mapping)))
    ss.render_spreadsheet(workbook_stream, [])
    assert seen == [(FILL_PATH, 60, {"TypeError": SpreadsheetError, "InvalidInputError": SpreadsheetError})]


# --- the template class and results ---


def test_template_from_path_renders_twice(office_platform, workbook, tmp_path):
    path = tmp_path / "book.xlsx"
    path.write_bytes(workbook)

    class Template(SpreadsheetTemplate):
        pass

    template = Template.from_path(path, [NamedInputCell("x", 1)])
    assert type(template) is Template
    assert template._file.tell() == len(workbook)
    with pytest.raises(SpreadsheetError) as info:
        template.result
    assert str(info.value) == "Render template first before trying to get results"
    first = template.render()
    template._input_cells[0].value = 2
    second = template.render()
    assert template.result is second and first is not second
    assert Workbook.from_bytes(second.file_content).sheets["Sheet1"]["B1"] == 2
    assert len(addon_bodies(office_platform, FILL_PATH)) == 2
    with pytest.raises(ValueError) as info:
        second.values
    assert str(info.value) == "This result does not contain values"
    with pytest.raises(SpreadsheetError) as info:
        second.get_value("x")
    assert str(info.value) == "Run evaluate spreadsheet first before trying to get results."


def test_failed_render_keeps_the_result(office_platform, workbook_stream):
    template = SpreadsheetTemplate(workbook_stream, [NamedInputCell("unknown", 1)])
    with pytest.raises(SpreadsheetError):
        template.render()
    assert template._result is None


def test_from_path_open_failure(tmp_path):
    with pytest.raises(FileNotFoundError):
        SpreadsheetTemplate.from_path(tmp_path / "missing.xlsx", [])


@pytest.mark.parametrize(
    "kwargs, argument, expected",
    [({"values": [1]}, "values", "dict"), ({"file_content": "x"}, "file_content", "bytes"),
     ({"file_content": bytearray(b"x")}, "file_content", "bytes")],
)
def test_result_argument_types(kwargs, argument, expected):
    with pytest.raises(TypeError) as info:
        SpreadsheetResult(**kwargs)
    value = next(iter(kwargs.values()))
    assert str(info.value) == (f"Argument '{argument}' has incorrect type (expected {expected}, "
                               f"got {type(value).__name__})")


def test_empty_result_and_get_value():
    empty = SpreadsheetResult()
    for prop, message in [("values", "This result does not contain values"),
                          ("file_content", "This result does not have file_content")]:
        with pytest.raises(ValueError) as info:
            getattr(empty, prop)
        assert str(info.value) == message
    result = SpreadsheetResult(values={"a": 1, "b": 2}, file_content=b"x")
    assert result.get_value("b") == 2 and result.file_content == b"x"
    for name, text in [(None, "Unknown cell: None"), ("c", "Unknown cell: c")]:
        with pytest.raises(SpreadsheetError) as info:
            result.get_value(name)
        assert str(info.value) == text
    with pytest.raises(TypeError):
        result.get_value(1)
    with pytest.raises(TypeError):
        SpreadsheetResult({})


# --- calculation ---


def test_evaluate_reads_outputs(office_platform, workbook_stream):
    calculation = SpreadsheetCalculation(workbook_stream, [SpreadsheetCalculationInput("x", 1),
                                                           SpreadsheetCalculationInput("y", 2)])
    with pytest.raises(SpreadsheetError) as info:
        calculation.result
    assert str(info.value) == "Run evaluate spreadsheet first before trying to get results."
    result = calculation.evaluate()
    assert result.values == {"total": 3} and calculation.result is result
    assert result.get_value("total") == 3
    with pytest.raises(SpreadsheetError) as info:
        result.get_value("x")
    assert str(info.value) == "Unknown cell: x"
    with pytest.raises(ValueError):
        result.file_content
    (body,) = addon_bodies(office_platform, EVALUATE_PATH)
    assert list(body) == ["download_url", "result_upload_url", "result_upload_fields",
                          "result_download_url", "input", "include_filled_file"]
    assert body["input"] == {"x": 1, "y": 2} and body["include_filled_file"] is False
    assert not any(r.path.startswith("/presigned/objects/") and r.url == body["result_download_url"]
                   for r in office_platform.requests)


def test_evaluate_with_filled_file_and_values_unchanged(office_platform, workbook_stream):
    inputs = [SpreadsheetCalculationInput("x", True), NamedInputCell("X", 1)]
    office_platform.addon(EVALUATE_PATH, lambda body, p: {"output": {"seen": body["input"]}})
    result = SpreadsheetCalculation(workbook_stream, inputs[:1]).evaluate()
    assert result.values == {"seen": {"x": True}}
    from devplatform.office import evaluate_spreadsheet

    office_platform.addon(EVALUATE_PATH, evaluate_spreadsheet)
    result = SpreadsheetCalculation(workbook_stream, [SpreadsheetCalculationInput("x", 4)]).evaluate(1)
    assert addon_bodies(office_platform, EVALUATE_PATH)[-1]["include_filled_file"] == 1
    assert Workbook.from_bytes(result.file_content).sheets["Sheet1"]["B1"] == 4


def test_evaluate_from_path_opens_its_file_each_time(office_platform, workbook, tmp_path, monkeypatch):
    path = tmp_path / "book.xlsx"
    path.write_bytes(workbook)

    class Calculation(SpreadsheetCalculation):
        pass

    calculation = Calculation.from_path(str(path), [])
    assert type(calculation) is Calculation and isinstance(calculation._file, File)
    opened = []
    original = File.open_binary
    monkeypatch.setattr(File, "open_binary", lambda self: opened.append(1) or original(self))
    first = calculation.evaluate()
    second = calculation.evaluate()
    assert len(opened) == 2 and calculation.result is second and first is not second


@pytest.mark.parametrize(
    "inputs, message",
    [
        ([SpreadsheetCalculationInput("x", 1), SpreadsheetCalculationInput("x", 2)],
         "There are two equal named cell input names for name: x"),
    ],
)
def test_duplicate_inputs_before_network(office_platform, workbook_stream, inputs, message):
    with pytest.raises(SpreadsheetError) as info:
        SpreadsheetCalculation(workbook_stream, inputs).evaluate()
    assert str(info.value) == message
    assert office_platform.requests == []


def test_workbook_of_another_kind(office_platform, workbook, tmp_path, monkeypatch):
    path = tmp_path / "book.xlsx"
    path.write_bytes(workbook)
    with open(path, "rb") as f:
        with pytest.raises(NotImplementedError) as info:
            SpreadsheetCalculation(f, []).evaluate()
    assert str(info.value) == ""
    monkeypatch.setattr(tarnel.core._Context, "job_token", None)
    with pytest.raises(EnvironmentError):
        SpreadsheetCalculation(b"bytes", []).evaluate()


@pytest.mark.parametrize(
    "answer, error",
    [({}, KeyError), ({"output": [1]}, TypeError)],
)
def test_evaluate_answer_failures(office_platform, workbook_stream, answer, error):
    office_platform.addon(EVALUATE_PATH, lambda body, p: answer)
    with pytest.raises(error):
        SpreadsheetCalculation(workbook_stream, []).evaluate()


def test_evaluate_null_output_and_error_mapping(office_platform, workbook_stream):
    office_platform.addon(EVALUATE_PATH, lambda body, p: {"output": None})
    result = SpreadsheetCalculation(workbook_stream, []).evaluate()
    with pytest.raises(ValueError, match="This result does not contain values"):
        result.values
    with pytest.raises(SpreadsheetError, match="Run evaluate spreadsheet first"):
        result.get_value("x")
    for name, error in [("InvalidInputError", SpreadsheetError), ("TypeError", InternalError)]:
        office_platform.addon(EVALUATE_PATH, lambda body, p, n=name: (_ for _ in ()).throw(AddonError(n, "m")))
        with pytest.raises(error):
            SpreadsheetCalculation(workbook_stream, []).evaluate()


class StubAPI:
    def _upload_temporary_file(self, stream):
        return "https://storage.invalid/template"

    def _generate_temporary_file_urls(self):
        return "https://storage.invalid/upload", {}, "https://storage.invalid/result"


class StubFile:
    @staticmethod
    def from_url(url):
        return ("file at", url)


def test_module_names_are_looked_up_at_call_time(monkeypatch, workbook_stream):
    monkeypatch.setattr(ss, "API", StubAPI)
    monkeypatch.setattr(ss, "File", StubFile)
    monkeypatch.setattr(ss, "_call_fill_spreadsheet_addon", lambda body: None)
    assert ss.render_spreadsheet(workbook_stream, []) == ("file at", "https://storage.invalid/result")
    monkeypatch.setattr(ss, "render_spreadsheet",
                        lambda template, cells: File.from_data(b"rendered"))
    assert SpreadsheetTemplate(workbook_stream, []).render().file_content == b"rendered"
