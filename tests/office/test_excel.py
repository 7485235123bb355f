"""Excel: construction, job content in both forms, the run with its old-worker fallback, results."""

import base64
import functools
import io
import json
import warnings
from unittest import mock

import pytest

from devplatform.office import ExcelWorker, Workbook
from tarnel.core import File
from tarnel.errors import ExecutionError, SpreadsheetError, _OldExcelWorkerError
from tarnel.external import excel as xl
from tarnel.external.excel import Excel, Macro
from tarnel.external.ostrel import ExternalProgram, _JobContent
from tarnel.external.spreadsheet import DirectInputCell, DirectOutputCell, NamedInputCell, NamedOutputCell

OLD_WORKER_WARNING = ("You are using an old worker, which should be replaced by a newer version."
                      "Contact TARNEL to get a new worker")


def content_of(excel, old=False):
    return excel._generate_job_content(use_old_worker_interface=old)._serialize()


# --- construction and content ---


def test_class_shape():
    assert issubclass(Excel, ExternalProgram)
    overridden = {k for k in vars(Excel) if k in vars(ExternalProgram) and not k.startswith("_abc")}
    assert overridden == {"__abstractmethods__", "__doc__", "__module__", "__init__",
                          "_generate_job_content", "_handle_execution_error", "execute"}
    assert "_write_job_content" not in vars(Excel)


def test_defaults_and_content():
    excel = Excel(io.BytesIO(b"book"))
    assert excel._version == 1 and excel._queue_name == "excel" and excel._result_content is None
    assert list(vars(excel))[:11] == [
        "template", "_named_input_cells", "_direct_input_cells", "_macros", "_named_output_cells",
        "_direct_output_cells", "_extension", "_typed_results", "_success", "_error_string",
        "_filled_template"]
    content = excel._job_content
    assert content == {
        "template": "Ym9vaw==",
        "input": {"named_cells": [], "direct_cells": []},
        "macros": [],
        "output": {"named_cells": [], "direct_cells": []},
        "command_execution_timeout_seconds": 10,
        "extension": ".xlsm",
        "version": 1,
    }
    assert isinstance(excel._generate_job_content(), _JobContent)


@pytest.mark.parametrize(
    "kwargs, version",
    [
        ({}, 1),
        ({"extension": ".xlsx"}, 2),
        ({"extension": ".XLSM"}, 2),
        ({"extension": None}, 2),
        ({"typed_results": True}, 2),
        ({"typed_results": 1}, 2),
        ({"extension": ".xlsm", "typed_results": 0}, 1),
    ],
)
def test_version(kwargs, version):
    assert Excel(io.BytesIO(), **kwargs)._version == version


def test_argument_types():
    with pytest.raises(TypeError) as info:
        Excel(io.BytesIO(), extension=5)
    assert str(info.value) == "Argument 'extension' has incorrect type (expected str, got int)"
    with pytest.raises(TypeError) as info:
        Macro(b"m")
    assert str(info.value) == "Argument 'command' has incorrect type (expected str, got bytes)"
    assert Macro(None).serialize() == {"name": None}


def test_lists_are_kept_by_reference():
    named = []
    excel = Excel(io.BytesIO(), named)
    named.append(NamedInputCell("x", 1))
    assert excel._named_input_cells is named
    assert content_of(excel)["input"]["named_cells"] == [{"name": "x", "value": 1}]


def test_both_forms():
    stream = io.BytesIO(b"workbook")
    stream.seek(0, io.SEEK_END)
    excel = Excel(
        stream,
        [NamedInputCell("x", 3.5)],
        [DirectInputCell("S", "A", 1, True)],
        [Macro("m"), Macro("m")],
        [NamedOutputCell("y")],
        [DirectOutputCell("S", "B", 2)],
    )
    current, old = content_of(excel), content_of(excel, True)
    assert current["template"] == base64.b64encode(b"workbook").decode()
    assert current["input"] == {"named_cells": [{"name": "x", "value": 3.5}],
                                "direct_cells": [{"sheet_name": "S", "row": 1, "column": "A", "value": True}]}
    assert old["input"] == {"named_cells": [{"name": "x", "value": "3.5"}],
                            "direct_cells": [{"sheet_name": "S", "row": 1, "column": "A", "value": "True"}]}
    for key in ["template", "macros", "output", "command_execution_timeout_seconds", "extension"]:
        assert current[key] == old[key]
    assert current["macros"] == [{"name": "m"}, {"name": "m"}]
    assert current["output"] == {"named_cells": [{"name": "y"}],
                                 "direct_cells": [{"sheet_name": "S", "row": 2, "column": "B"}]}


def test_subclasses_of_the_cells_and_patched_stringify(monkeypatch):
    class Named(NamedInputCell):
        def serialize(self, convert_value_to_str=False):
            return {"name": self.name, "converted": convert_value_to_str}

    class Out(DirectOutputCell):
        def serialize(self):
            return {"out": self.row}

    excel = Excel(io.BytesIO(), [Named("x", 1)], [DirectInputCell("S", "A", 1, 2)],
                  direct_output_cells=[Out("S", "A", 7)])
    from tarnel.external import spreadsheet

    monkeypatch.setattr(spreadsheet, "stringify_value", lambda value: "patched")
    content = content_of(excel, True)
    assert content["input"]["named_cells"] == [{"name": "x", "converted": True}]
    assert content["input"]["direct_cells"][0]["value"] == "patched"
    assert content["output"]["direct_cells"] == [{"out": 7}]


def test_file_template_and_other_templates(tmp_path):
    excel = Excel(File.from_data(b"from file"))
    assert content_of(excel)["template"] == base64.b64encode(b"from file").decode()
    with pytest.raises(AttributeError):
        content_of(Excel(b"bytes"))


@pytest.mark.parametrize(
    "message, raised",
    [
        ("Filling named cell x failed", True),
        ("Filling direct cell A1 failed", True),
        ("Error running macro m", True),
        ("filling named cell x", False),
        ("Error running macrom", False),
        ("Something else", False),
        (None, False),
    ],
)
def test_handle_execution_error(message, raised):
    excel = Excel(io.BytesIO())
    if raised:
        with pytest.raises(ExecutionError) as info:
            excel._handle_execution_error(message)
        assert str(info.value) == message
    else:
        assert excel._handle_execution_error(message) is None


# --- the run ---


def run_workbook():
    return Workbook(sheets={"Sheet1": {"A1": 7, "A2": "t"}}, names={"x": ["Sheet1", "B1"], "y": ["Sheet1", "B2"]},
                    outputs={"total": ["x", "y"]}, macros={"copy": [["Sheet1", "B1", "Sheet1", "C1"]]}).to_bytes()


def make_excel(**kwargs):
    named_out = [NamedOutputCell("total"), NamedOutputCell("total")]
    direct_out = [DirectOutputCell("Sheet1", "C", 1), DirectOutputCell("Sheet1", "A", 2)]
    return Excel(io.BytesIO(run_workbook()), [NamedInputCell("x", 2), NamedInputCell("y", 3)], [],
                 [Macro("copy")], named_out, direct_out, **kwargs)


def logged(fn):
    @functools.wraps(fn)
    def wrapper(self, *args, **kwargs):
        return fn(self, *args, **kwargs)

    return wrapper


def test_execute_wrapped_runs_the_base_execute(office_platform):
    """Excel.execute calls the base's execute (super()) whether it is wrapped on its class, replaced
    by a decorated one, or wrapped in a subclass."""

    def results(excel):
        return (excel.success, excel.get_named_cell_result("total"),
                excel.get_direct_cell_result("Sheet1", "C", 1))

    plain = make_excel()
    plain.execute(timeout=20)
    expected = results(plain)
    assert expected == (True, "5", "2")
    spied = make_excel()
    with mock.patch.object(Excel, "execute", wraps=Excel.execute) as spy:
        Excel.execute(spied, timeout=20)
    assert spy.call_count == 1 and results(spied) == expected
    decorated = make_excel()
    with mock.patch.object(Excel, "execute", logged(Excel.execute)):
        decorated.execute(timeout=20)
    assert results(decorated) == expected
    sub = make_excel()
    sub.__class__ = type("Excel", (Excel,), {"execute": logged(Excel.execute)})
    sub.execute(timeout=20)
    assert results(sub) == expected


def test_run_with_typed_results(office_platform):
    excel = make_excel(typed_results=True)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert excel.execute() is None
    assert excel.success is True and excel.error_message == "unknown errors"
    assert excel.get_named_cell_result("total") == 5
    assert excel._named_output_cells[1].result == 5
    assert excel.get_direct_cell_result("Sheet1", "C", 1) == 2
    assert excel.get_direct_cell_result("Sheet1", "A", 2) == "t"
    assert Workbook.from_bytes(excel.filled_template.getvalue()).sheets["Sheet1"]["C1"] == 2
    first, second = excel.get_filled_template(), excel.get_filled_template()
    assert first is not second and first.getvalue_binary() == second.getvalue_binary()
    (job,) = office_platform.excel_worker.contents
    assert job["version"] == 2 and job["execution_timeout"] == 30
    assert job["command_execution_timeout_seconds"] == 10


def test_run_text_values_and_timeout(office_platform):
    excel = make_excel()
    excel.execute(timeout=12)
    assert excel.get_named_cell_result("total") == "5"
    assert office_platform.excel_worker.contents[0]["execution_timeout"] == 12


def test_old_worker_runs_twice_in_the_old_form(office_platform):
    worker = ExcelWorker(old=True)
    office_platform.worker("excel", worker)
    excel = make_excel()
    excel.template.seek(3)
    with pytest.warns(UserWarning) as record:
        excel.execute()
    assert [str(w.message) for w in record] == [OLD_WORKER_WARNING]
    first, second = worker.contents
    assert first["input"]["named_cells"][0]["value"] == 2
    assert second["input"]["named_cells"][0]["value"] == "2"
    assert "_generate_job_content" not in vars(excel)
    assert excel.get_named_cell_result("total") == "5"


def test_old_worker_with_typed_results(office_platform):
    office_platform.worker("excel", ExcelWorker(old=True))
    excel = make_excel(typed_results=True)
    with pytest.raises(ExecutionError) as info:
        excel.execute()  # version 2 is refused on the first run already
    assert "Current worker version does not support the feature you are requesting on 'Excel'" in str(info.value)
    assert "_generate_job_content" not in vars(excel)


def test_old_worker_typed_results_on_a_version_1_worker(office_platform):
    worker = ExcelWorker(old=True)
    office_platform.worker("excel", lambda content: worker(content.replace(b'"version": 2', b'"version": 1')))
    excel = make_excel(typed_results=True)
    with pytest.warns(UserWarning):
        with pytest.raises(ValueError) as info:
            excel.execute()
    assert str(info.value) == ("It is not possible to use  typed_results=True together with an old worker. "
                               "Contact TARNEL to get a new worker")
    assert len(worker.contents) == 2
    assert (excel.result_available(), excel.success, excel.error_message) == (True, None, None)
    with pytest.raises(SpreadsheetError):
        excel.filled_template


def test_override_of_the_hook_holds_in_the_second_run(office_platform):
    office_platform.worker("excel", ExcelWorker(old=True))
    calls = []

    class Mine(Excel):
        def _generate_job_content(self, use_old_worker_interface=False):
            calls.append(use_old_worker_interface)
            return super()._generate_job_content(use_old_worker_interface)

    excel = Mine(io.BytesIO(run_workbook()))
    with pytest.warns(UserWarning):
        excel.execute()
    assert calls == [False, True]


@pytest.mark.parametrize(
    "cell, message",
    [
        (NamedInputCell("missing", 1), "Filling named cell missing failed: Unknown name: missing"),
        (DirectInputCell("Nope", "A", 1, 1), "Filling direct cell A1 failed: Unknown sheet: Nope"),
    ],
)
def test_worker_failures(office_platform, cell, message):
    named, direct = ([cell], []) if isinstance(cell, NamedInputCell) else ([], [cell])
    excel = Excel(io.BytesIO(run_workbook()), named, direct)
    with pytest.raises(ExecutionError) as info:
        excel.execute()
    assert str(info.value) == message
    assert excel.result_available() is False


def test_macro_failure(office_platform):
    with pytest.raises(ExecutionError) as info:
        Excel(io.BytesIO(run_workbook()), macros=[Macro("nope")]).execute()
    assert str(info.value) == "Error running macro nope"


# --- result processing ---


def result_of(cells=None, **top):
    workbook = {"filled_template": base64.b64encode(b"filled").decode(), **(cells or {})}
    return {"result_v2": workbook, **top}


@pytest.mark.parametrize(
    "top, text",
    [
        ({}, "unknown errors"),
        ({"warning_message": "", "error_message": ""}, "unknown errors"),
        ({"warning_message": "w"}, "Warning: w \n"),
        ({"error_message": "e"}, "Error: e"),
        ({"warning_message": "w", "error_message": "e"}, "Warning: w \nError: e"),
        ({"warning_message": 5}, "Warning: 5 \n"),
    ],
)
def test_create_error_string(top, text):
    assert Excel._create_error_string(top) == text


def test_create_error_string_refuses_other_types():
    with pytest.raises(TypeError) as info:
        Excel._create_error_string([])
    assert str(info.value) == "Argument 'result_content' has incorrect type (expected dict, got list)"


def processed(content, old=False, **kwargs):
    excel = Excel(io.BytesIO(), **kwargs)
    excel._result_content = content
    excel._process_result(old)
    return excel


def test_process_before_a_result():
    with pytest.raises(RuntimeError) as info:
        Excel(io.BytesIO())._process_result()
    assert str(info.value) == "[Excel] Run execute first"
    for getter in [lambda e: e.get_named_cell_result("x"), lambda e: e.get_direct_cell_result("S", "A", 1)]:
        with pytest.raises(RuntimeError) as info:
            getter(Excel(io.BytesIO()))
        assert str(info.value) == "[Excel] Execute first before trying to get results"
    excel = Excel(io.BytesIO())
    assert (excel.result_available(), excel.success, excel.error_message) == (False, None, None)
    for read in [lambda: excel.filled_template, excel.get_filled_template]:
        with pytest.raises(SpreadsheetError) as info:
            read()
        assert str(info.value) == "Execute calculation first before trying to get the filled template"


def test_success_and_forms():
    excel = processed(result_of(success=True))
    assert (excel.success, excel.error_message, excel.filled_template.getvalue()) == (True, "unknown errors", b"filled")
    assert processed(result_of()).success is None
    both = {"result_v2": {"filled_template": "djI="}, "result": {"filled_template": "djE="}}
    assert processed(both).filled_template.getvalue() == b"v2"
    assert processed({"result": {"filled_template": "djE="}}, True).filled_template.getvalue() == b"v1"
    with pytest.raises(_OldExcelWorkerError) as info:
        processed({"result": {}})
    assert info.value.args == ()
    with pytest.raises(KeyError):
        processed({"result_v2": {}})
    with pytest.raises(KeyError):
        processed({}, True)


@pytest.mark.parametrize(
    "top, message",
    [
        ({"error_message": "bad"}, "External Excel run failed: Error: bad"),
        ({}, "External Excel run failed: unknown errors"),
    ],
)
def test_failed_run(top, message):
    excel = Excel(io.BytesIO(), named_output_cells=[NamedOutputCell("x")])
    excel._result_content = result_of({"named_cells": [{"name": "x", "value": 1}]}, success=False, **top)
    with pytest.raises(RuntimeError) as info:
        excel._process_result()
    assert str(info.value) == message
    assert excel.success is False and excel.error_message == message[len("External Excel run failed: "):]
    assert excel._filled_template is None
    with pytest.raises(RuntimeError):
        excel._named_output_cells[0].result


@pytest.mark.parametrize("success", [0, "", None])
def test_only_false_fails(success):
    assert processed(result_of(success=success)).success == success


def test_output_cells_matching():
    named = [NamedOutputCell("a"), NamedOutputCell("b"), NamedOutputCell("a")]
    direct = [DirectOutputCell("S", "B", 3), DirectOutputCell("S", "C", 3)]
    excel = Excel(io.BytesIO(), named_output_cells=named, direct_output_cells=direct)
    excel._result_content = result_of({
        "named_cells": [{"name": "a", "value": 1}, {"name": "zzz", "value": 2}, {"name": "b", "value": None}],
        "direct_cells": [{"sheet_name": "S", "column": "B", "row": 3.0, "value": "v"},
                         {"sheet_name": "S", "column": "C", "row": "3", "value": "w"}],
    })
    excel._process_result()
    assert [named[0].result, named[2].result] == [1, 1]
    assert excel.get_named_cell_result("a") == 1
    assert excel.get_direct_cell_result("S", "B", 3) == "v"
    with pytest.raises(RuntimeError) as info:
        excel.get_named_cell_result("b")
    assert str(info.value) == "Result for named output cell is not yet available, execute first."
    with pytest.raises(RuntimeError) as info:
        excel.get_direct_cell_result("S", "C", 3)
    assert str(info.value) == "Result for direct output cell is not yet available, execute first."
    for call, text in [
        (lambda: excel.get_named_cell_result("zzz"), "[Excel] Cell with name zzz could not be found in output"),
        (lambda: excel.get_named_cell_result(None), "[Excel] Cell with name None could not be found in output"),
        (lambda: excel.get_direct_cell_result("S", "B", "3"),
         "[Excel] Cell with signature (S, B, 3) could not be found in output"),
        (lambda: excel.get_direct_cell_result(None, None, None),
         "[Excel] Cell with signature (None, None, None) could not be found in output"),
    ]:
        with pytest.raises(RuntimeError) as info:
            call()
        assert str(info.value) == text


def test_second_entry_for_a_cell_raises_after_the_earlier_sets():
    named = [NamedOutputCell("a"), NamedOutputCell("b"), NamedOutputCell("c")]
    excel = Excel(io.BytesIO(), named_output_cells=named)
    with pytest.raises(AttributeError) as info:
        excel._fill_output_cells([{"name": "a", "value": None}, {"name": "b", "value": 1},
                                  {"name": "a", "value": 2}, {"name": "b", "value": 3},
                                  {"name": "c", "value": 4}])
    assert str(info.value) == "Result value should only be set once"
    assert (named[0].result, named[1].result) == (2, 1)
    with pytest.raises(RuntimeError):
        named[2].result


def test_second_execute_refuses_new_values(office_platform):
    excel = make_excel()
    excel.execute()
    with pytest.raises(AttributeError, match="Result value should only be set once"):
        excel.execute()


class Loose(NamedOutputCell):
    def equals(self, named_cell_result):
        return named_cell_result["name"].lower() == self.name


@pytest.mark.parametrize(
    "cells, entries, expected",
    [
        # a subclass's equals is called, in constructor order among the indexed cells
        ([Loose("a"), NamedOutputCell("A")], [{"name": "A", "value": 1}], [1, 1]),
        # names that are no text are compared through the cells' equals
        ([NamedOutputCell("a")], [{"name": 5, "value": 1}], [None]),
        ([NamedOutputCell("a")], [], [None]),
    ],
)
def test_fill_matches_the_nested_loop(cells, entries, expected):
    Excel(io.BytesIO(), named_output_cells=cells)._fill_output_cells(entries)
    assert [c._result_value for c in cells] == expected


def test_fill_entry_failures():
    excel = Excel(io.BytesIO(), named_output_cells=[NamedOutputCell("a")],
                  direct_output_cells=[DirectOutputCell("S", "A", 1)])
    with pytest.raises(KeyError):
        excel._fill_output_cells([{"value": 1}])
    with pytest.raises(KeyError):
        excel._fill_output_cells([{"name": "a"}])
    with pytest.raises(TypeError):
        excel._fill_output_cells([["a"]])
    excel._fill_output_cells(None, [{"sheet_name": "T"}])  # no further key looked up
    with pytest.raises(KeyError):
        excel._fill_output_cells(None, [{"sheet_name": "S"}])
    assert Excel(io.BytesIO())._fill_output_cells([{"bad": 1}], [[1]]) is None


def test_names_are_looked_up_at_call_time(monkeypatch):
    class Marker(Exception):
        pass

    monkeypatch.setattr(xl, "ExecutionError", Marker)
    with pytest.raises(Marker):
        Excel(io.BytesIO())._handle_execution_error("Error running macro m")


def test_hook_override_is_removed_when_the_second_run_fails(office_platform):
    worker = ExcelWorker(old=True)
    answers = iter([None, ("FAILED", "Error running macro m", {})])

    def serve(content):
        answer = next(answers)
        return worker(content) if answer is None else answer

    office_platform.worker("excel", serve)
    excel = Excel(io.BytesIO(run_workbook()))
    with pytest.warns(UserWarning):
        with pytest.raises(ExecutionError, match="Error running macro m"):
            excel.execute()
    assert "_generate_job_content" not in vars(excel)


def test_a_failed_later_run_keeps_the_earlier_workbook(office_platform):
    excel = Excel(io.BytesIO(run_workbook()))
    excel.execute()
    workbook = excel.filled_template
    office_platform.worker("excel", lambda content: ("SUCCESS", "", result_of(success=False, error_message="e")))
    with pytest.raises(RuntimeError, match="External Excel run failed: Error: e"):
        excel.execute()
    assert excel.filled_template is workbook and excel.success is False


class Sloppy(DirectOutputCell):
    def equals(self, direct_cell_result):
        return direct_cell_result["column"] == self.column.lower()


@pytest.mark.parametrize(
    "cells, entries, expected, error",
    [
        # rows compare as numbers (3.0 and True) and never with text
        ([DirectOutputCell("S", "B", 3), DirectOutputCell("S", "B", 1)],
         [{"sheet_name": "S", "column": "B", "row": 3.0, "value": 1},
          {"sheet_name": "S", "column": "B", "row": True, "value": 2},
          {"sheet_name": "S", "column": "B", "row": "3", "value": 3}], [1, 2], None),
        # a subclass's equals is called in constructor order among the indexed cells
        ([DirectOutputCell("S", "B", 3), Sloppy("T", "B", 9), DirectOutputCell("S", "B", 3)],
         [{"sheet_name": "S", "column": "b", "row": 3, "value": 1},
          {"sheet_name": "S", "column": "B", "row": 3, "value": 2}], [2, 1, 2], None),
        # a second entry for a cell raises after the cells set before it
        ([DirectOutputCell("S", "A", 1), DirectOutputCell("S", "A", 2)],
         [{"sheet_name": "S", "column": "A", "row": 2, "value": 1},
          {"sheet_name": "S", "column": "A", "row": 1, "value": 2},
          {"sheet_name": "S", "column": "A", "row": 2, "value": 3}], [2, 1], AttributeError),
        # a row that is no plain number goes through the cells' equals
        ([DirectOutputCell("S", "A", 1)], [{"sheet_name": "S", "column": "A", "row": [1], "value": 1}],
         [None], None),
    ],
)
def test_direct_fill_matches_the_nested_loop(cells, entries, expected, error):
    excel = Excel(io.BytesIO(), direct_output_cells=cells)
    if error is None:
        excel._fill_output_cells(None, entries)
    else:
        with pytest.raises(error):
            excel._fill_output_cells(None, entries)
    assert [c._result_value for c in cells] == expected
