"""The three modules' namespaces, classes and signatures."""

import abc
import inspect
import logging

import pytest

from tarnel.external import excel, spreadsheet, word
from tests.interpreter import running


@pytest.mark.parametrize(
    "module, names",
    [
        (spreadsheet, ["API", "_post_on_addon_endpoint", "File", "SpreadsheetError", "logger",
                       "_NamedCellBaseClass", "NamedInputCell", "SpreadsheetCalculationInput",
                       "NamedOutputCell", "_DirectCellBaseClass", "DirectInputCell", "DirectOutputCell",
                       "InputCellRange", "stringify_value", "_list_of_lists_is_rectangular",
                       "SpreadsheetResult", "SpreadsheetTemplate", "render_spreadsheet",
                       "_create_fill_spreadsheet_request_body", "_call_fill_spreadsheet_addon",
                       "SpreadsheetCalculation"]),
        (excel, ["ExternalProgram", "_JobContent", "NamedInputCell", "DirectInputCell", "NamedOutputCell",
                 "DirectOutputCell", "File", "ExecutionError", "SpreadsheetError", "_OldExcelWorkerError",
                 "Macro", "Excel"]),
        (word, ["API", "File", "_post_on_addon_endpoint", "WordFileError", "WordFileComponent",
                "WordFileTag", "WordFileImage", "WordFileResult", "WordFileTemplate",
                "_create_fill_word_file_request_body", "_call_fill_word_file_addon", "render_word_file"]),
    ],
)
def test_namespace_order(module, names):
    bound = [n for n in vars(module) if n in names]
    assert bound == names


def test_imported_objects():
    import tarnel.quenlo
    from tarnel.external import ostrel

    assert spreadsheet.API is tarnel.quenlo.API and word.API is tarnel.quenlo.API
    assert excel.ExternalProgram is ostrel.ExternalProgram
    assert excel.NamedOutputCell is spreadsheet.NamedOutputCell
    assert spreadsheet.logger is logging.getLogger("tarnel.external.spreadsheet")
    assert not hasattr(excel, "logger")


@pytest.mark.parametrize(
    "cls, meta",
    [(spreadsheet._NamedCellBaseClass, abc.ABCMeta), (word.WordFileComponent, abc.ABCMeta),
     (excel.Excel, abc.ABCMeta), (spreadsheet.InputCellRange, type), (excel.Macro, type)],
)
def test_metaclasses(cls, meta):
    assert type(cls) is meta
    assert cls.__module__ in {"tarnel.external.spreadsheet", "tarnel.external.word", "tarnel.external.excel"}


@pytest.mark.parametrize(
    "function, text",
    [
        (spreadsheet.NamedInputCell.serialize, "(self, convert_value_to_str: bool = False) -> dict"),
        (spreadsheet.DirectOutputCell.equals, "(self, direct_cell_result: dict) -> bool"),
        (spreadsheet.SpreadsheetResult.__init__, "(self, *, values: dict = None, file_content: bytes = None)"),
        (excel.Excel.execute, "(self, timeout: int = 30) -> None"),
        (excel.Excel._generate_job_content,
         "(self, use_old_worker_interface: bool = False) -> tarnel.external.ostrel._JobContent"),
        (excel.Excel.get_direct_cell_result, "(self, sheet_name: str, column: str, row: int) -> Any"),
        (word.WordFileImage.__init__,
         "(self, file: <class 'BinaryIO'>, identifier: str, width: Optional[float] = None, "
         "height: Optional[float] = None)"),
    ],
)
def test_signatures(function, text):
    assert str(inspect.signature(function)) == running(text)


def test_excel_constructor_signature():
    parameters = list(inspect.signature(excel.Excel).parameters.values())
    assert [p.name for p in parameters] == [
        "template", "named_input_cells", "direct_input_cells", "macros", "named_output_cells",
        "direct_output_cells", "extension", "typed_results"]
    assert [p.default for p in parameters[1:]] == [None] * 5 + [".xlsm", False]
    with pytest.raises(TypeError):
        excel.Excel(*range(9))
