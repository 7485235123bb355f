"""What the harnesses share: the run, and the comparison of a kit call with its oracle."""

import importlib.util
import logging
import sys
from pathlib import Path

import atheris


def same_outcome(kit, oracle, compare_messages=True):
    """Runs both calls; they must give equal results or raise the same exception type (and text,
    when `compare_messages`). A SystemError, or a difference, fails the input."""
    try:
        expected, expected_error = oracle(), None
    except Exception as error:  # noqa: BLE001 - any outcome of the oracle is compared
        expected, expected_error = None, error
    try:
        got, got_error = kit(), None
    except SystemError:
        raise
    except Exception as error:  # noqa: BLE001
        got, got_error = None, error
    if expected_error is None and got_error is None:
        assert got == expected, (got, expected)
        return got
    assert type(got_error) is type(expected_error), (got_error, expected_error)
    if compare_messages:
        assert str(got_error) == str(expected_error), (str(got_error), str(expected_error))
    return None


def twins(path):
    """The plain-Python twins of a property-test file of tests/, loaded as a module."""
    file = Path(__file__).resolve().parent.parent / "tests" / path
    found = importlib.util.spec_from_file_location(file.stem, file)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def run(test_one_input):
    logging.disable(logging.CRITICAL)
    atheris.Setup(sys.argv, test_one_input)
    atheris.Fuzz()
