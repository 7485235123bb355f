from typing import Any
from tarnel.core import File as File
from tarnel.external.ostrel import ExternalProgram as ExternalProgram
from tarnel.external.ostrel import _JobContent as _JobContent

class RobotAnalysis(ExternalProgram):
    """Robot analysis of an input file in STR format.

    Start the analysis with 'execute' and an appropriate timeout (in seconds).

    :raises ExecutionError: generic error. Error message provides more information.
    """
    def __init__(self, input_file: File, *, return_model: bool = True, return_results: bool = True, requested_results: dict[Any, Any] | None = None) -> None:
        """:param input_file: Robot input file in STR format.
        :param return_model: If True, the model file (.rtd) is returned.
        :param return_results: If True, an analysis will be run and the result file is returned.
        :param requested_results: (optional) Dictionary containing the requested results.
        """
    def _generate_job_content(self) -> _JobContent: ...
    def get_model_file(self) -> File | None:
        """Retrieve the model file (only if return_model = True) in .rtd format.
        Call method 'execute' first.
        """
    def get_results(self) -> dict[str, Any] | None:
        """Retrieve the results (only if return_results = True).
        Call method 'execute' first.
        """
