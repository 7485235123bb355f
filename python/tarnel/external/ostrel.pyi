from abc import ABC
from collections.abc import ItemsView, Iterator, KeysView
from io import BytesIO
from logging import Logger
from typing import Any, AnyStr, BinaryIO, IO, Literal, TextIO, overload
from tarnel.core import _Context as _Context
from tarnel.core import _SerializableObject as _SerializableObject
from tarnel.core import File as File
from tarnel.core import _MultipartEncoder as _MultipartEncoder
from tarnel.core import _get_requests_authorization_header as _get_requests_authorization_header
from tarnel.core import _get_requests_user_agent_header as _get_requests_user_agent_header
from tarnel.core import _get_api_endpoint as _get_api_endpoint
from tarnel.errors import ExecutionError as ExecutionError

SEEK_END: int
logger: Logger
RESULT_CONTENT_NOT_PRESENT: str
_rendal_exception_map: dict[str, tuple[str, type[ExecutionError]]]
_BASE64_MIN_DECODE_CHUNK: int

class _JobContent(_SerializableObject):
    """Container for the input of a job. Instantiate like a dictionary: either from a dict {key1: value1, key2: value2} or from keyword arguments (key1=value1, key2=value2). """
    def __init__(self, _dict: dict[Any, Any] | None = None, **kwargs: Any) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class _StreamedDict:
    """Class used by the execute method of ExternalProgram to hold the result_content, so that it can be handled both as a dict (backward compatibility) and streamed, to cope with large files. """
    def __init__(self, file: File, encoding: str = 'utf-8') -> None: ...
    @classmethod
    def from_url(cls, url: str, encoding: str = 'utf-8') -> _StreamedDict: ...
    @classmethod
    def from_dict(cls, d: dict[Any, Any], encoding: str = 'utf-8') -> _StreamedDict: ...
    @property
    def encoding(self) -> str: ...
    def keys(self) -> KeysView[str]: ...
    def __contains__(self, item: Any) -> bool: ...
    def __getitem__(self, item: str) -> Any: ...
    def get(self, key: str, default: Any = None) -> Any: ...
    def items(self) -> ItemsView[str, Any]: ...
    def to_dict(self) -> dict[str, Any] | None: ...
    def stream_dict_value(self, key: str, *, buffer_size: int = 65536) -> Iterator[str]:
        """Returns the value of the key as an iterator without loading the content in memory. Only works for a key and a string value written in double quotes, with no double-quote character inside the value.

        :param buffer_size: number of characters returned by one step of the iterator.
        """
    def get_value_as_file(self, key: str, *, base64_decode: bool = True, decompress: bool = False) -> File | None:
        """Returns the value of the key as a file without loading the content in memory.

        :param base64_decode: decode the value from base64 first.
        :param decompress: decompress and base64-decode the value.
        """
    @classmethod
    def _stream_between_strings(cls, file: IO, string_from: AnyStr, string_to: AnyStr | None = None, *, start: int = 0, buffer_size: int = 65536) -> Iterator[AnyStr]: ...
    @staticmethod
    def _find_word_position(file: IO, word: AnyStr, *, start: int = 0, buffer_size: int = 65536) -> int:
        """Finds the first occurrence of the literal word within the file and returns its absolute position: the start position is not subtracted from it. """

class ExternalProgram(ABC):
    """Base class for an external analysis.

    .. warning:: Do not use this class directly in an application.
    """
    def __init__(self, queue_name: str, version: int) -> None:
        """:param queue_name: name of the outside integration.
        :param version: version of the interface between the kit and the worker.
        """
    @property
    def _job_content(self) -> dict[str, Any]: ...
    def _generate_job_content(self) -> _JobContent:
        """The specific job content is generated in the class that inherits from this base class. """
    def _write_job_content(self, w: TextIO) -> None:
        """Write without the opening and closing bracket! """
    def _handle_execution_error(self, message: str | None) -> None: ...
    def _handle_generic_error(self, message: str | None, status: str) -> None:
        """Error mapping applicable for all workers. """
    def execute(self, timeout: int = 25) -> None:
        """Runs the external analysis on a worker.

        :param timeout: time limit in seconds.

        :raises TimeoutError: when the time limit is exceeded.
        :raises ConnectionError: when no worker is installed or connected.
        :raises ExecutionError: when the outside program cannot execute with the given inputs.
        """
    def _get_result_content(self) -> dict[str, Any] | _StreamedDict: ...
    @overload
    def _get_result(self, key: str, *, as_file: Literal[False], base64_decode: bool = True) -> BytesIO | None: ...
    @overload
    def _get_result(self, key: str, *, as_file: Literal[True], base64_decode: bool = True) -> File | None: ...
    @overload
    def _get_result(self, key: str, *, as_file: bool, base64_decode: bool = True) -> BytesIO | File | None: ...
    @staticmethod
    def _write_file_content_to_file(file_to: TextIO, file_from: BinaryIO, *, encoding: str = 'utf-8', base64_encoding: bool = False) -> None:
        """Writes the content of file_from to file_to in chunks.

        :param encoding: the encoding from bytes to text.
        :param base64_encoding: whether base64 is applied.
        """

def _get_file_body(file_content: str | None, encoding: str = 'utf-8') -> BytesIO | None:
    """Checks the file content for the null value and returns the corresponding file body; when the content is that null value an error is sent to the logger. """

def _get_rendal_file_body(result_content: dict[Any, Any], extension: str) -> BytesIO | None: ...
