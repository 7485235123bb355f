"""Fixtures of the office-document tests: devplatform with its office services and Excel worker."""

import io

import pytest

import tarnel.core
import tarnel.external.ostrel
from devplatform import office
from devplatform.office import Workbook


@pytest.fixture
def office_platform(platform, clock):
    """devplatform serving the office services and the "excel" queue, on a virtual clock."""
    clock.install(tarnel.core)
    clock.install(tarnel.external.ostrel)
    platform.excel_worker = office.install(platform)
    return platform


def workbook_bytes(**kwargs):
    return Workbook(**kwargs).to_bytes()


@pytest.fixture
def workbook():
    """A workbook with two sheets, named inputs x and y, the output total = x + y and a macro."""
    return workbook_bytes(
        sheets={"Sheet1": {"A1": 0}, "Data": {}},
        names={"x": ["Sheet1", "B1"], "y": ["Sheet1", "B2"], "z": ["Data", "C3"]},
        outputs={"total": ["x", "y"]},
        macros={"copy": [["Sheet1", "B1", "Data", "A1"]]},
    )


@pytest.fixture
def workbook_stream(workbook):
    return io.BytesIO(workbook)
