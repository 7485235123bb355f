"""Namespaces, classes and signatures of the program-integration modules."""

import enum
import importlib
import inspect

import pytest

import tarnel.core
import tarnel.errors
import tarnel.external.ostrel as ostrel
from tests.interpreter import running

NAMESPACES = {
    "dynamo": ["json", "BinaryIO", "List", "File", "trimesh",
               "trimesh_logger", "DynamoFile", "get_dynamo_result", "convert_geometry_to_glb"],
    "plindor": ["base64", "json", "zipfile", "ABC", "abstractmethod", "Enum", "BytesIO", "List",
                "Optional", "Tuple", "Union", "File", "ExecutionError", "ExternalProgram",
                "_JobContent", "_get_file_body", "LoadingType", "PLINDORAction",
                "EnergyOptimizationAction", "CopyNodalLoadAction", "WriteResultsAction",
                "PLINDORAnalysis"],
    "generic": ["json", "BytesIO", "List", "Optional", "TextIO", "Tuple", "Union", "File",
                "ExternalProgram", "_get_file_body", "ExecutionError", "LicenseError",
                "GenericAnalysis"],
    "drumlet": ["BytesIO", "Optional", "Union", "File", "ExecutionError", "ExternalProgram",
                "_JobContent", "_get_file_body", "DrumletAnalysis"],
    "caldrine": ["BytesIO", "Optional", "Union", "File", "ExternalProgram", "_JobContent",
                 "_get_rendal_file_body", "_rendal_exception_map", "CaldrineAnalysis"],
    "wandrel": ["BytesIO", "Optional", "Union", "File", "ExternalProgram", "_JobContent",
                "_get_rendal_file_body", "_rendal_exception_map", "WandrelAnalysis"],
    "merrowin": ["Optional", "File", "ExternalProgram", "_get_rendal_file_body",
                 "_rendal_exception_map", "MerrowinAnalysis"],
    "robot": ["base64", "Optional", "File", "ExternalProgram", "_JobContent", "RobotAnalysis"],
}


@pytest.mark.parametrize("name", NAMESPACES)
def test_namespace_in_binding_order(name):
    module = importlib.import_module(f"tarnel.external.{name}")
    names = [n for n in vars(module) if not (n.startswith("__") and n.endswith("__"))]
    assert names == NAMESPACES[name]
    assert module.File is tarnel.core.File
    if "ExternalProgram" in names:
        assert module.ExternalProgram is ostrel.ExternalProgram


ANALYSES = [
    ("plindor", "PLINDORAnalysis", "plindor"),
    ("generic", "GenericAnalysis", "generic"),
    ("drumlet", "DrumletAnalysis", "drumlet"),
    ("caldrine", "CaldrineAnalysis", "caldrine"),
    ("wandrel", "WandrelAnalysis", "wandrel"),
    ("merrowin", "MerrowinAnalysis", "merrowin"),
    ("robot", "RobotAnalysis", "robot"),
]


@pytest.mark.parametrize("module_name, class_name, queue", ANALYSES)
def test_analysis_classes(module_name, class_name, queue):
    module = importlib.import_module(f"tarnel.external.{module_name}")
    cls = getattr(module, class_name)
    assert cls.__bases__ == (ostrel.ExternalProgram,)
    assert cls.__module__ == f"tarnel.external.{module_name}"
    assert cls.__qualname__ == class_name
    assert "execute" not in vars(cls)
    assert not inspect.isabstract(cls)


SIGNATURES = [
    ("drumlet", "DrumletAnalysis", "__init__", "(self, input_file: Union[_io.BytesIO, tarnel.core.File])"),
    ("drumlet", "DrumletAnalysis", "get_output_file",
     "(self, *, as_file: bool = False) -> Union[_io.BytesIO, tarnel.core.File, NoneType]"),
    ("caldrine", "CaldrineAnalysis", "get_output_file",
     "(self, extension: str = '.sto', *, as_file: bool = False) -> "
     "Union[_io.BytesIO, tarnel.core.File, NoneType]"),
    ("wandrel", "WandrelAnalysis", "get_output_file",
     "(self, extension: str = '.shd', *, as_file: bool = False) -> "
     "Union[_io.BytesIO, tarnel.core.File, NoneType]"),
    ("merrowin", "MerrowinAnalysis", "get_output_file",
     "(self, extension: str = '.stix') -> Optional[tarnel.core.File]"),
    ("merrowin", "MerrowinAnalysis", "_write_job_content", "(self, w) -> None"),
    ("generic", "GenericAnalysis", "__init__",
     "(self, files: List[Tuple[str, Union[_io.BytesIO, tarnel.core.File]]] = None, "
     "executable_key: str = None, output_filenames: List[str] = None)"),
    ("generic", "GenericAnalysis", "get_output_file",
     "(self, filename: str, *, as_file: bool = False) -> "
     "Union[_io.BytesIO, tarnel.core.File, NoneType]"),
    ("robot", "RobotAnalysis", "__init__",
     "(self, input_file: tarnel.core.File, *, return_model: bool = True, "
     "return_results: bool = True, requested_results: dict = None)"),
    ("plindor", "EnergyOptimizationAction", "__init__",
     "(self, load_cases: Optional[List[int]], loading_type: "
     "tarnel.external.plindor.LoadingType = <LoadingType.LOAD_CASE: 1>, *, goal: float, "
     "accuracy: float)"),
    ("plindor", "CopyNodalLoadAction", "__init__",
     "(self, copy_from_to: List[Tuple[int, int]], loading_type: "
     "tarnel.external.plindor.LoadingType = <LoadingType.LOAD_CASE: 1>, *, factor: float = 1.0)"),
    ("plindor", "PLINDORAnalysis", "get_result",
     "(self, load_case: int, *, as_file: bool = False) -> "
     "Union[_io.BytesIO, tarnel.core.File]"),
    ("plindor", "PLINDORAnalysis", "_get_file_from_zip",
     "(self, file_name: str, *, as_file: bool) -> Union[_io.BytesIO, tarnel.core.File]"),
]


@pytest.mark.parametrize("module_name, class_name, member, text", SIGNATURES)
def test_signatures(module_name, class_name, member, text):
    module = importlib.import_module(f"tarnel.external.{module_name}")
    assert str(inspect.signature(getattr(getattr(module, class_name), member))) == running(text)


def test_plindor_enum_and_abstract_base():
    import tarnel.external.plindor as plindor

    assert issubclass(plindor.LoadingType, enum.Enum)
    assert [(m.name, m.value) for m in plindor.LoadingType] == [("LOAD_CASE", 1),
                                                               ("LOAD_COMBINATION", 2)]
    assert plindor.PLINDORAction.__bases__ == (plindor.ABC,)
    assert plindor.PLINDORAction.__abstractmethods__ == frozenset({"_config"})
    with pytest.raises(TypeError):
        plindor.PLINDORAction(1)
    with pytest.raises(NotImplementedError) as raised:
        plindor.PLINDORAction._config.fget(None)
    assert raised.value.args == ()
    for name in ("EnergyOptimizationAction", "CopyNodalLoadAction", "WriteResultsAction"):
        assert getattr(plindor, name).__bases__ == (plindor.PLINDORAction,)


def test_dynamo_logger_and_pending_members():
    import tarnel.external.dynamo as dynamo

    assert dynamo.trimesh_logger.name == "trimesh"
    assert dynamo.DynamoFile.__bases__ == (object,)
    assert dynamo.DynamoFile.__doc__ == " Dynamo file instantiated from an existing input .dyn file. "
