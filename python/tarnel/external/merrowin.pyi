from tarnel.errors import ExecutionError
from typing import Any, TextIO
from tarnel.core import File as File
from tarnel.external.ostrel import ExternalProgram as ExternalProgram
from tarnel.external.ostrel import _get_rendal_file_body as _get_rendal_file_body

_rendal_exception_map: dict[str, tuple[str, type[ExecutionError]]]

class MerrowinAnalysis(ExternalProgram):
    """MERROWIN analysis of a File with the body of the .stix input file.

    :param input_file: a File with the body of the .stix input file.

    :raises ExecutionError: when the calculation fails; its message tells more.
    """
    input_file: File
    def __init__(self, input_file: File) -> None: ...
    def _write_job_content(self, w: TextIO) -> None: ...
    def _handle_execution_error(self, message: str | None) -> None: ...
    def get_output_file(self, extension: str = '.stix') -> File | None:
        """The output file of the analysis; None when the worker sent none.

        :param extension: '.stix'.
        """
