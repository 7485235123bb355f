from abc import ABC, abstractmethod
from io import BytesIO
from os import PathLike
from typing import Any, BinaryIO
from tarnel.quenlo import API as API
from tarnel.core import File as File
from tarnel.core import _post_on_addon_endpoint as _post_on_addon_endpoint
from tarnel.errors import WordFileError as WordFileError

class WordFileComponent(ABC):
    """Abstract base class for specific word file components, such as tags, images..."""
    identifier: str
    @abstractmethod
    def __init__(self, identifier: str) -> None:
        """:param identifier: used to find the location in the template"""
    @abstractmethod
    def _serialize(self) -> dict[str, Any]: ...

class WordFileTag(WordFileComponent):
    """Add a value in a Word file template by tag."""
    value: Any
    def __init__(self, identifier: str, value: Any) -> None:
        """:param identifier: used to find the location in the template
        :param value: what needs to be placed at tag location
        """
    def _serialize(self) -> dict[str, Any]: ...

class WordFileImage(WordFileComponent):
    """Add an image in a Word file template.

    With neither width nor height the image keeps its own size; with one of them the other is scaled to match; with both the aspect ratio may change.
    """
    file_content: str
    width: float | None
    height: float | None
    def __init__(self, file: BinaryIO, identifier: str, width: float | None = None, height: float | None = None) -> None:
        """:param file: image to be placed at the tag location
        :param identifier: used to find the location in the template
        :param width: optional parameter for sizing. in Pt
        :param height: optional parameter for sizing. in Pt
        """
    @classmethod
    def from_path(cls, file_path: str | PathLike[str], identifier: str, width: float | None = None, height: float | None = None) -> WordFileImage:
        """Create a WordFileImage from an image defined by its file path."""
    def _serialize(self) -> dict[str, Any]: ...
    @staticmethod
    def _get_file_content(file: BinaryIO) -> str:
        """Get the file content, base64 encode it and decode it as a string to make the content JSON serializable."""

class WordFileResult:
    """The result of filling a Word template."""
    def __init__(self, *, file_content: bytes | None = None) -> None: ...
    @property
    def file_content(self) -> bytes:
        """The bytes of the filled document; ValueError when the result holds none."""

class WordFileTemplate:
    """Fill wordfile template with components (e.g. text, image).

    Note that the template file should be a BytesIO object of a .docx file (not .doc). Prefer render_word_file.
    """
    def __init__(self, file: BytesIO, components: list[WordFileComponent]) -> None:
        """:param file: BytesIO object of the Word template
        :param components: items that need to be inserted in the template
        """
    @classmethod
    def from_path(cls, file_path: str | PathLike[str], components: list[WordFileComponent]) -> WordFileTemplate:
        """:param file_path: Complete path including extension"""
    def render(self) -> WordFileResult:
        """This function renders the docx template and returns the resulting file."""
    @property
    def result(self) -> WordFileResult:
        """The result of the last successful render; WordFileError before one."""

def _create_fill_word_file_request_body(template: BinaryIO, components: list[WordFileComponent]) -> dict[str, Any]:
    """Create the body for the request which is sent to the add-on."""

def _call_fill_word_file_addon(body: dict[Any, Any]) -> None: ...

def render_word_file(template: BinaryIO, components: list[WordFileComponent]) -> File:
    """Fill Word file with components (e.g. text, image)."""
