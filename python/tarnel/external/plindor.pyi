from abc import ABC, abstractmethod
from enum import Enum
from io import BytesIO
from typing import Any, Literal, overload
from tarnel.core import File as File
from tarnel.errors import ExecutionError as ExecutionError
from tarnel.external.ostrel import ExternalProgram as ExternalProgram
from tarnel.external.ostrel import _JobContent as _JobContent
from tarnel.external.ostrel import _get_file_body as _get_file_body

class LoadingType(Enum):
    """How the worker reads the integers of an action. """
    LOAD_CASE = 1
    LOAD_COMBINATION = 2

class PLINDORAction(ABC):
    """Base class of the actions. """
    def __init__(self, id_: int) -> None: ...
    @property
    @abstractmethod
    def _config(self) -> dict[str, Any]: ...

class EnergyOptimizationAction(PLINDORAction):
    """An iterative series of plindor analyses that solves for the magnitude of the first nodal load of
    each listed load case (or combination) such that the energy at that node approximately equals
    `goal`; the iteration ends once the change in displacement of that node is lower than `accuracy`.

    :param load_cases: load case (or combination) numbers; None for all.
    :param loading_type: how the numbers are read.
    :param goal: energy level in Nm.
    :param accuracy: change in displacement in m.
    """
    load_cases: list[int] | None
    loading_type: LoadingType
    goal: float
    accuracy: float
    def __init__(self, load_cases: list[int] | None, loading_type: LoadingType = LoadingType.LOAD_CASE, *, goal: float, accuracy: float) -> None: ...
    @property
    def _config(self) -> dict[str, Any]: ...

class CopyNodalLoadAction(PLINDORAction):
    """Copies the first nodal load of one load case (or combination) to another, multiplying its
    magnitude by `factor`.

    :param copy_from_to: pairs of (copy-from case, copy-to case).
    :param loading_type: how the numbers are read.
    :param factor: factor on the load magnitude.
    """
    copy_from_to: list[tuple[int, int]]
    loading_type: LoadingType
    factor: float
    def __init__(self, copy_from_to: list[tuple[int, int]], loading_type: LoadingType = LoadingType.LOAD_CASE, *, factor: float = 1.0) -> None: ...
    @property
    def _config(self) -> dict[str, Any]: ...

class WriteResultsAction(PLINDORAction):
    """Writes all nodal deformations and member internal forces of each listed load case (or
    combination) for the model in its state at this point of the action list.

    :param load_cases: load case (or combination) numbers; None for all.
    :param loading_type: how the numbers are read.
    """
    load_cases: list[int] | None
    loading_type: LoadingType
    def __init__(self, load_cases: list[int] | None = None, loading_type: LoadingType = LoadingType.LOAD_CASE) -> None: ...
    @property
    def _config(self) -> dict[str, Any]: ...

class PLINDORAnalysis(ExternalProgram):
    """Runs a plindor model on a worker with an ordered list of actions.

    :param rfx_file: the plindor input model.
    :param actions: the actions, performed one after the other; a WriteResultsAction is needed
        before get_result can return anything.

    :raises ExecutionError: when the run fails; its message says more.
    """
    def __init__(self, rfx_file: BytesIO | File, actions: list[PLINDORAction]) -> None: ...
    def _generate_job_content(self) -> _JobContent: ...
    def _handle_execution_error(self, message: str | None) -> None: ...
    @overload
    def get_model(self, *, as_file: Literal[False] = False) -> BytesIO:
        """The model returned after the analysis.

        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_model(self, *, as_file: Literal[True]) -> File:
        """The model returned after the analysis.

        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_model(self, *, as_file: bool = False) -> BytesIO | File:
        """The model returned after the analysis.

        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_result(self, load_case: int, *, as_file: Literal[False] = False) -> BytesIO:
        """The result summary of one load case or combination, written by a WriteResultsAction.

        :param load_case: number of the load case or combination.
        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_result(self, load_case: int, *, as_file: Literal[True]) -> File:
        """The result summary of one load case or combination, written by a WriteResultsAction.

        :param load_case: number of the load case or combination.
        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_result(self, load_case: int, *, as_file: bool = False) -> BytesIO | File:
        """The result summary of one load case or combination, written by a WriteResultsAction.

        :param load_case: number of the load case or combination.
        :param as_file: return as BytesIO (default) or File.
        """
    def _get_plindor_result_content(self) -> BytesIO: ...
    @overload
    def _get_file_from_zip(self, file_name: str, *, as_file: Literal[False]) -> BytesIO: ...
    @overload
    def _get_file_from_zip(self, file_name: str, *, as_file: Literal[True]) -> File: ...
    @overload
    def _get_file_from_zip(self, file_name: str, *, as_file: bool) -> BytesIO | File: ...
