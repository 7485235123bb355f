import pickle

import pytest

import tarnel.errors
from tarnel.errors import _ParamNotFoundError
from tarnel.geo import GEFData

ERROR_NAMES = [
    "ExecutionError",
    "LicenseError",
    "ModelError",
    "ParsingError",
    "InternalError",
    "UserError",
    "_ParamNotFoundError",
    "SpreadsheetError",
    "WordFileError",
    "_OldExcelWorkerError",
    "MelvarParsingError",
    "EntityNotFoundError",
    "EntityCreateError",
    "EntityDeleteError",
    "EntityReviseError",
]


@pytest.mark.parametrize("name", ERROR_NAMES)
def test_error_classes_raised_bare_or_with_a_message(name):
    cls = getattr(tarnel.errors, name)
    assert issubclass(cls, Exception)
    with pytest.raises(cls) as info:
        raise cls
    assert str(info.value) == ""
    with pytest.raises(cls) as info:
        raise cls("went wrong")
    assert str(info.value) == "went wrong"
    assert str(pickle.loads(pickle.dumps(info.value))) == "went wrong"


def test_error_classes_are_distinct():
    classes = [getattr(tarnel.errors, name) for name in ERROR_NAMES]
    assert not any(issubclass(a, b) for a in classes for b in classes if a is not b)


def test_param_not_found_keeps_the_key():
    error = _ParamNotFoundError("section.field")
    assert error._key == "section.field"
    assert str(error) == "section.field"
    assert _ParamNotFoundError()._key is None


def test_gef_data_attributes():
    data = GEFData({"name": "CPT-1", "elevation": [-500], "qc": [1.2]}, qc=[3.4], Rf=[0.01])
    assert (data.name, data.elevation, data.qc, data.Rf) == ("CPT-1", [-500], [3.4], [0.01])
    assert not hasattr(data, "fs")
    assert GEFData(name="x").name == "x"


def test_vendor_exposes_trimesh():
    import trimesh

    import tarnel._vendor

    assert tarnel._vendor.trimesh is trimesh
