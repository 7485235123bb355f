from io import BytesIO
from tarnel.errors import ExecutionError
from typing import Any, Literal, overload
from tarnel.core import File as File
from tarnel.external.ostrel import ExternalProgram as ExternalProgram
from tarnel.external.ostrel import _JobContent as _JobContent
from tarnel.external.ostrel import _get_rendal_file_body as _get_rendal_file_body

_rendal_exception_map: dict[str, tuple[str, type[ExecutionError]]]

class WandrelAnalysis(ExternalProgram):
    """WANDREL analysis of a .shi input file.

    :param input_file: a .shi input file.

    :raises ExecutionError: when the calculation fails; its message tells more.
    """
    input_file: BytesIO | File
    def __init__(self, input_file: BytesIO | File) -> None: ...
    def _generate_job_content(self) -> _JobContent: ...
    def _handle_execution_error(self, message: str | None) -> None: ...
    @overload
    def get_output_file(self, extension: str = '.shd', *, as_file: Literal[False] = False) -> BytesIO | None:
        """The output file of the analysis; None when the worker sent none.

        :param extension: '.shd', '.shs', '.shl', '.sho', '.error.log' or '.err'.
        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_output_file(self, extension: str = '.shd', *, as_file: Literal[True]) -> File | None:
        """The output file of the analysis; None when the worker sent none.

        :param extension: '.shd', '.shs', '.shl', '.sho', '.error.log' or '.err'.
        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_output_file(self, extension: str = '.shd', *, as_file: bool = False) -> BytesIO | File | None:
        """The output file of the analysis; None when the worker sent none.

        :param extension: '.shd', '.shs', '.shl', '.sho', '.error.log' or '.err'.
        :param as_file: return as BytesIO (default) or File.
        """
