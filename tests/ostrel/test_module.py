"""The module's namespace and classes."""

import inspect

import tarnel.core
import tarnel.external.ostrel as ostrel
from tests.interpreter import running

NAMES = [
    "base64", "logging", "json", "time", "warnings", "zlib", "ABC", "BytesIO", "SEEK_END", "Any",
    "Optional", "Union", "Iterator", "IO", "cast", "AnyStr", "ItemsView", "KeysView", "TextIO",
    "BinaryIO", "_Context", "_SerializableObject", "File", "_MultipartEncoder",
    "_get_requests_authorization_header", "_get_requests_user_agent_header", "_get_api_endpoint",
    "ExecutionError", "logger", "RESULT_CONTENT_NOT_PRESENT", "_rendal_exception_map",
    "_BASE64_MIN_DECODE_CHUNK", "_JobContent", "_StreamedDict", "ExternalProgram", "_get_file_body",
    "_get_rendal_file_body",
]


def test_namespace_in_binding_order():
    names = [n for n in vars(ostrel) if not (n.startswith("__") and n.endswith("__"))]
    assert names == NAMES
    assert ostrel.File is tarnel.core.File
    assert ostrel.logger.name == "tarnel.external.ostrel"
    assert ostrel.RESULT_CONTENT_NOT_PRESENT == (
        "result_content is None, first call .execute() before calling get_output()")
    assert ostrel._BASE64_MIN_DECODE_CHUNK == 4


def test_classes():
    assert ostrel.ExternalProgram.__bases__ == (ostrel.ABC,)
    assert ostrel._JobContent.__bases__ == (tarnel.core._SerializableObject,)
    assert ostrel._StreamedDict.__bases__ == (object,)
    assert ostrel.ExternalProgram.__module__ == "tarnel.external.ostrel"
    analysis = ostrel.ExternalProgram("q", 1)
    assert analysis._result_content is None
    assert str(inspect.signature(ostrel.ExternalProgram._get_result)) == running(
        "(self, key: str, *, as_file: bool, base64_decode: bool = True) -> "
        "Union[_io.BytesIO, tarnel.core.File, NoneType]")
    assert isinstance(ostrel._StreamedDict.__dict__["_find_word_position"], staticmethod)
    assert isinstance(ostrel._StreamedDict.__dict__["from_url"], classmethod)

