from io import BytesIO
from typing import Any
from tarnel.external.ostrel import ExternalProgram as ExternalProgram
from tarnel.external.ostrel import _JobContent as _JobContent
from tarnel.external.spreadsheet import NamedInputCell as NamedInputCell
from tarnel.external.spreadsheet import DirectInputCell as DirectInputCell
from tarnel.external.spreadsheet import NamedOutputCell as NamedOutputCell
from tarnel.external.spreadsheet import DirectOutputCell as DirectOutputCell
from tarnel.core import File as File
from tarnel.errors import ExecutionError as ExecutionError
from tarnel.errors import SpreadsheetError as SpreadsheetError
from tarnel.errors import _OldExcelWorkerError as _OldExcelWorkerError

class Macro:
    """A macro of the workbook, run by name."""
    command: str
    def __init__(self, command: str) -> None: ...
    def serialize(self) -> dict[str, Any]:
        """The macro as {'name': command}."""

class Excel(ExternalProgram):
    """Run an Excel workbook with input cells and macros on a worker."""
    template: BytesIO | File
    def __init__(self, template: BytesIO | File, named_input_cells: list[NamedInputCell] | None = None, direct_input_cells: list[DirectInputCell] | None = None, macros: list[Macro] | None = None, named_output_cells: list[NamedOutputCell] | None = None, direct_output_cells: list[DirectOutputCell] | None = None, extension: str = '.xlsm', typed_results: bool = False) -> None: ...
    def execute(self, timeout: int = 30) -> None:
        """Runs the workbook on a worker and processes the result.

        :param timeout: seconds to wait for the worker.
        """
    def _process_result(self, use_old_worker_interface: bool = False) -> None: ...
    @staticmethod
    def _create_error_string(result_content: dict[Any, Any]) -> str: ...
    def _fill_output_cells(self, named_cell_results: list[dict[Any, Any]] | None = None, direct_cell_results: list[dict[Any, Any]] | None = None) -> None: ...
    def result_available(self) -> bool:
        """True if a result was received from the worker, successful or not."""
    @property
    def success(self) -> bool | int | str | None:
        """Whether the worker reported success; None before a result or when the worker gave no verdict."""
    @property
    def error_message(self) -> str | None:
        """The warnings and errors the worker reported; None before a result."""
    @property
    def filled_template(self) -> BytesIO:
        """The filled workbook; SpreadsheetError before it exists."""
    def get_filled_template(self) -> File:
        """The filled workbook as a new File."""
    def get_named_cell_result(self, name: str) -> Any:
        """The value of the named output cell.

        :raises RuntimeError: before a result, or when no output cell has the name.
        """
    def get_direct_cell_result(self, sheet_name: str, column: str, row: int) -> Any:
        """The value of the output cell at sheet, column and row.

        :raises RuntimeError: before a result, or when no output cell has that address.
        """
    def _generate_job_content(self, use_old_worker_interface: bool = False) -> _JobContent: ...
    def _handle_execution_error(self, message: str | None) -> None: ...
