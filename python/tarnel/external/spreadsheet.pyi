from abc import ABC, abstractmethod
from collections.abc import Sequence
from io import BytesIO
from logging import Logger
from os import PathLike
from typing import Any, BinaryIO
from tarnel.quenlo import API as API
from tarnel.core import _post_on_addon_endpoint as _post_on_addon_endpoint
from tarnel.core import File as File
from tarnel.errors import SpreadsheetError as SpreadsheetError

logger: Logger

class _NamedCellBaseClass(ABC):
    name: str
    def __init__(self, name: str) -> None: ...
    @abstractmethod
    def serialize(self) -> dict[str, Any]: ...

class NamedInputCell(_NamedCellBaseClass):
    """A cell, given by its name in the workbook, into which a value is written."""
    value: bool | int | str | float
    def __init__(self, name: str, value: bool | int | str | float) -> None: ...
    def serialize(self, convert_value_to_str: bool = False) -> dict[str, Any]:
        """The cell as {'name': ..., 'value': ...}.

        :param convert_value_to_str: True to give the value as the text made when the cell was created.
        """
    def serialize_for_fill_spreadsheet(self) -> dict[str, Any]:
        """The cell as {name: {'value': ...}}, the form the template filling takes."""
    def __repr__(self) -> str: ...

class SpreadsheetCalculationInput(NamedInputCell):
    """Input of a spreadsheet calculation. It subclasses NamedInputCell because the same functionality is needed."""

class NamedOutputCell(_NamedCellBaseClass):
    """A cell, given by its name in the workbook, whose value is read back after an Excel run."""
    def __init__(self, name: str) -> None: ...
    def serialize(self) -> dict[str, Any]:
        """The cell as {'name': ...}."""
    @property
    def result(self) -> Any:
        """The value read back; RuntimeError until it is set. It can be set only once."""
    @result.setter
    def result(self, value: Any) -> None: ...
    def equals(self, named_cell_result: dict[Any, Any]) -> bool:
        """True if the result entry's 'name' is the name of this cell."""
    def __repr__(self) -> str: ...

class _DirectCellBaseClass(ABC):
    sheet_name: str
    column: str
    row: int
    def __init__(self, sheet_name: str, column: str, row: int) -> None: ...
    @abstractmethod
    def serialize(self) -> dict[str, Any]: ...

class DirectInputCell(_DirectCellBaseClass):
    """A cell, given by sheet name, column letters and row number, into which a value is written."""
    value: bool | int | str | float
    def __init__(self, sheet_name: str, column: str, row: int, value: bool | int | str | float) -> None: ...
    def serialize(self, convert_value_to_str: bool = False) -> dict[str, Any]:
        """The cell as {'sheet_name': ..., 'row': ..., 'column': ..., 'value': ...}.

        :param convert_value_to_str: True to give the current value as text.
        """
    def __repr__(self) -> str: ...

class DirectOutputCell(_DirectCellBaseClass):
    """A cell, given by sheet name, column letters and row number, whose value is read back after an Excel run."""
    def __init__(self, sheet_name: str, column: str, row: int) -> None: ...
    def serialize(self) -> dict[str, Any]:
        """The cell as {'sheet_name': ..., 'row': ..., 'column': ...}."""
    @property
    def result(self) -> Any:
        """The value read back; RuntimeError until it is set. It can be set only once."""
    @result.setter
    def result(self, value: Any) -> None: ...
    def equals(self, direct_cell_result: dict[Any, Any]) -> bool:
        """True if the result entry's sheet name, row and column are those of this cell."""
    def __repr__(self) -> str: ...

class InputCellRange:
    """A rectangular block of input values, written row by row from its top-left cell."""
    def __init__(self, sheet_name: str, left_column: str, top_row: int, data: list[list[float | str]]) -> None: ...
    def serialize(self) -> dict[str, Any]:
        """The range as {'top_left_cell': {'column': ..., 'row': ..., 'sheet_name': ...}, 'data': ...}."""
    def __repr__(self) -> str: ...

def stringify_value(value: bool | int | str | float) -> str:
    """The value as text (str); a type other than bool, int, str or float is reported with a warning in the log."""

def _list_of_lists_is_rectangular(data: list[list[Any]]) -> bool: ...

class SpreadsheetResult:
    """Wrapper around results obtained from spreadsheet services."""
    def __init__(self, *, values: dict[Any, Any] | None = None, file_content: bytes | None = None) -> None: ...
    @property
    def values(self) -> dict[str, Any]:
        """The output values by name; ValueError when the result holds none."""
    @property
    def file_content(self) -> bytes:
        """The bytes of the filled workbook; ValueError when the result holds none."""
    def get_value(self, name: str) -> Any:
        """The output value stored under `name`.

        :raises SpreadsheetError: when the result holds no values or none under `name`.
        """

class SpreadsheetTemplate:
    """Fill a spreadsheet template with cells. Prefer render_spreadsheet."""
    def __init__(self, file: BytesIO, input_cells: list[DirectInputCell | NamedInputCell | InputCellRange]) -> None: ...
    @classmethod
    def from_path(cls, file_path: str | PathLike[str], input_cells: list[DirectInputCell | NamedInputCell | InputCellRange]) -> SpreadsheetTemplate:
        """A template read from the workbook at `file_path` (the complete path, extension included)."""
    def render(self) -> SpreadsheetResult:
        """Fills the template with the input cells; the result holds the filled workbook as file_content."""
    @property
    def result(self) -> SpreadsheetResult:
        """The result of the last successful render; SpreadsheetError before one."""

def render_spreadsheet(template: BinaryIO, cells: list[DirectInputCell | NamedInputCell | InputCellRange]) -> File:
    """Fills a spreadsheet template with the cells and gives the filled workbook.

    :param template: readable binary stream of the template workbook, for example a file opened in binary mode.
    :param cells: the direct and named input cells and the input cell ranges.
    """

def _create_fill_spreadsheet_request_body(template: BinaryIO, cells: Sequence[DirectInputCell | NamedInputCell | InputCellRange]) -> dict[str, Any]: ...

def _call_fill_spreadsheet_addon(body: dict[Any, Any]) -> str | None: ...

class SpreadsheetCalculation:
    """Evaluate a spreadsheet with named inputs. Workbooks with macros go to the Excel worker instead."""
    def __init__(self, file: BytesIO | File, inputs: list[SpreadsheetCalculationInput]) -> None: ...
    @classmethod
    def from_path(cls, file_path: str | PathLike[str], inputs: list[SpreadsheetCalculationInput]) -> SpreadsheetCalculation:
        """A calculation of the workbook at `file_path` (the complete path, extension included)."""
    def evaluate(self, include_filled_file: bool = False) -> SpreadsheetResult:
        """Enters the inputs into the workbook, lets it calculate and gives its output values.

        :param include_filled_file: True to include the filled workbook as file_content.
        """
    @property
    def result(self) -> SpreadsheetResult:
        """The result of the last successful evaluate; SpreadsheetError before one."""
    def _create_request_body(self, inputs: list[Any], include_filled_file: bool) -> dict[str, Any]: ...
