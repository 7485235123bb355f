"""The office modules against straightforward pure-Python implementations of the same behaviour.

Storage is stubbed (the API client is replaced by an object that answers fixed URLs). Timed:
the fill body for 100,000 cells (60,000 direct, 40,000 named, 20 ranges of 100x50); the Excel
job content in both forms for 100,000 input cells and a 5 MB template; and the result processing
for 5,000 named and 5,000 direct output cells against the nested loop, with its growth over
1,000 to 20,000 cells of each kind. Each case first checks that both sides give the same result. The collector is off while timing, as with timeit, and the
bodies and contents are dropped after their times are taken.

    .venv-3.11/bin/python bench/office_bench.py
"""

import base64
import gc
import io
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from tarnel.external import excel as xl  # noqa: E402
from tarnel.external import spreadsheet as ss  # noqa: E402
from timing import best, compare  # noqa: E402


class StubAPI:
    def _upload_temporary_file(self, stream, file_name="", view_type=None):
        return "https://storage.invalid/template"

    def _generate_temporary_file_urls(self, file_name="", view_type=None):
        return "https://storage.invalid/upload", {"key": "k"}, "https://storage.invalid/result"


# --- the pure-Python twins ---


def py_stringify(value):
    if type(value) not in (str, int, bool, float):
        pass  # the warning would be logged here
    return str(value)


class PyNamedInput:
    def __init__(self, name, value):
        self.name = name
        self.value = value
        self._stringified_value = py_stringify(value)

    def serialize(self, convert_value_to_str=False):
        return {"name": self.name, "value": self._stringified_value if convert_value_to_str else self.value}

    def serialize_for_fill_spreadsheet(self):
        return {self.name: {"value": self.value}}


class PyDirectInput:
    def __init__(self, sheet_name, column, row, value):
        self.sheet_name, self.column, self.row, self.value = sheet_name, column, row, value

    def serialize(self, convert_value_to_str=False):
        return {"sheet_name": self.sheet_name, "row": self.row, "column": self.column,
                "value": py_stringify(self.value) if convert_value_to_str else self.value}


class PyRange:
    def __init__(self, sheet_name, left_column, top_row, data):
        self._sheet_name, self._left_column, self._top_row, self._data = sheet_name, left_column, top_row, data

    def serialize(self):
        return {"top_left_cell": {"column": self._left_column, "row": self._top_row,
                                  "sheet_name": self._sheet_name}, "data": self._data}


class PyOutput:
    def __init__(self):
        self._result_value = None

    @property
    def result(self):
        if self._result_value is None:
            raise RuntimeError("not yet available")
        return self._result_value

    @result.setter
    def result(self, value):
        if self._result_value is not None:
            raise AttributeError("Result value should only be set once")
        self._result_value = value


class PyNamedOutput(PyOutput):
    def __init__(self, name):
        super().__init__()
        self.name = name

    def serialize(self):
        return {"name": self.name}

    def equals(self, named_cell_result):
        return self.name == named_cell_result["name"]


class PyDirectOutput(PyOutput):
    def __init__(self, sheet_name, column, row):
        super().__init__()
        self.sheet_name, self.column, self.row = sheet_name, column, row

    def serialize(self):
        return {"sheet_name": self.sheet_name, "row": self.row, "column": self.column}

    def equals(self, direct_cell_result):
        return (self.sheet_name == direct_cell_result["sheet_name"] and self.row == direct_cell_result["row"]
                and self.column == direct_cell_result["column"])


def py_fill_body(template, cells):
    direct, addresses, named, ranges = [], set(), {}, []
    for cell in cells:
        if isinstance(cell, PyDirectInput):
            address = (cell.sheet_name, cell.row, cell.column)
            serialized = cell.serialize()
            if address in addresses:
                raise ValueError(f"There are two equal direct cell addresses for address: {address}")
            addresses.add(address)
            direct.append(serialized)
        elif isinstance(cell, PyNamedInput):
            serialized = cell.serialize_for_fill_spreadsheet()
            if cell.name in named:
                raise ValueError(f"There are two equal named cells for name: {cell.name}")
            named.update(serialized)
        elif isinstance(cell, PyRange):
            ranges.append(cell.serialize())
        else:
            raise ValueError("Undefined cell type")
    api = StubAPI()
    download_url = api._upload_temporary_file(template)
    upload_url, fields, result_url = api._generate_temporary_file_urls()
    return {"download_url": download_url, "result_upload_url": upload_url, "result_upload_fields": fields,
            "result_download_url": result_url, "named_cells": named, "direct_cells": direct,
            "cell_ranges": ranges}


class PyJobContent:
    def __init__(self, _dict=None, **kwargs):
        self._dict = _dict if _dict is not None else dict(kwargs)

    def _serialize(self):
        return self._dict


def py_job_content(template, named_inputs, direct_inputs, named_outputs, direct_outputs, old):
    return PyJobContent({
        "template": base64.b64encode(template.getvalue()).decode("utf-8"),
        "input": {"named_cells": [c.serialize(convert_value_to_str=old) for c in named_inputs],
                  "direct_cells": [c.serialize(convert_value_to_str=old) for c in direct_inputs]},
        "macros": [],
        "output": {"named_cells": [c.serialize() for c in named_outputs],
                   "direct_cells": [c.serialize() for c in direct_outputs]},
        "command_execution_timeout_seconds": 10,
        "extension": ".xlsm",
    })


def py_fill_output_cells(named_cells, direct_cells, named_results, direct_results):
    for entry in named_results:
        for cell in named_cells:
            if cell.equals(entry):
                cell.result = entry["value"]
    for entry in direct_results:
        for cell in direct_cells:
            if cell.equals(entry):
                cell.result = entry["value"]


# --- the cases ---


def column(i):
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[i % 26] + "ABCDEFGHIJ"[i // 26 % 10]


def bench_fill():
    ss.API = StubAPI
    data = [[float(i * 50 + j) for j in range(50)] for i in range(100)]

    def cells(named, direct, cell_range):
        out = [direct("Sheet1", column(i), i // 260 + 1, i * 0.5) for i in range(60_000)]
        out += [named(f"name{i}", i) for i in range(40_000)]
        out += [cell_range("Sheet2", "B", 100 * k + 1, data) for k in range(20)]
        return out

    kit = cells(ss.NamedInputCell, ss.DirectInputCell, ss.InputCellRange)
    ref = cells(PyNamedInput, PyDirectInput, PyRange)
    template = io.BytesIO(b"workbook")
    assert ss._create_fill_spreadsheet_request_body(template, kit) == py_fill_body(template, ref)
    compare("fill body, 100,000 cells and 20 ranges",
            lambda: ss._create_fill_spreadsheet_request_body(template, kit),
            lambda: py_fill_body(template, ref), goal=3, keep=True)


def bench_job_content():
    template = io.BytesIO(bytes(range(256)) * (5 * 1024 * 1024 // 256))
    kit_named = [ss.NamedInputCell(f"n{i}", i * 0.25) for i in range(50_000)]
    kit_direct = [ss.DirectInputCell("S", column(i), i // 260 + 1, i) for i in range(50_000)]
    ref_named = [PyNamedInput(f"n{i}", i * 0.25) for i in range(50_000)]
    ref_direct = [PyDirectInput("S", column(i), i // 260 + 1, i) for i in range(50_000)]
    excel = xl.Excel(template, kit_named, kit_direct)
    for old in (False, True):
        assert (excel._generate_job_content(old)._serialize()
                == py_job_content(template, ref_named, ref_direct, [], [], old)._serialize())
        compare(f"Excel job content, {'old-worker' if old else 'current'} form",
                lambda: excel._generate_job_content(old),
                lambda: py_job_content(template, ref_named, ref_direct, [], [], old), goal=3,
                keep=True)


def results(n):
    named = [{"name": f"out{i}", "value": i} for i in reversed(range(n))]
    direct = [{"sheet_name": "S", "column": column(i), "row": i // 260 + 1, "value": i} for i in reversed(range(n))]
    return named, direct


def kit_excel(n):
    return xl.Excel(io.BytesIO(), named_output_cells=[ss.NamedOutputCell(f"out{i}") for i in range(n)],
                    direct_output_cells=[ss.DirectOutputCell("S", column(i), i // 260 + 1) for i in range(n)])


def reset(cells):
    for cell in cells:
        cell._result_value = None


def bench_results():
    n = 5_000
    named, direct = results(n)
    excel = kit_excel(n)
    ref_named = [PyNamedOutput(f"out{i}") for i in range(n)]
    ref_direct = [PyDirectOutput("S", column(i), i // 260 + 1) for i in range(n)]

    def kit_run():
        reset(excel._named_output_cells)
        reset(excel._direct_output_cells)
        excel._fill_output_cells(named, direct)

    def ref_run():
        reset(ref_named)
        reset(ref_direct)
        py_fill_output_cells(ref_named, ref_direct, named, direct)

    compare("Excel output cells, 5,000 named and 5,000 direct", kit_run, ref_run, repeat=1, goal=10)
    for kit_cells, ref_cells in ((excel._named_output_cells, ref_named),
                                 (excel._direct_output_cells, ref_direct)):
        assert [c.result for c in kit_cells] == [c.result for c in ref_cells]
    previous = None
    for size in (1_000, 5_000, 20_000):
        named, direct = results(size)
        excel = kit_excel(size)

        def run():
            reset(excel._named_output_cells)
            reset(excel._direct_output_cells)
            excel._fill_output_cells(named, direct)

        t = best(run, 5)
        growth = "" if previous is None else f"   x{t / previous[1]:.1f} for x{size / previous[0]:.0f} cells"
        print(f"  kit output cells, {size:6d} of each kind: {t * 1e3:8.2f} ms{growth}")
        previous = (size, t)


if __name__ == "__main__":
    # As timeit does: the collector's passes over the benchmark's own 10^5 live cells would land
    # on whichever side happens to cross a threshold.
    gc.disable()
    start = time.perf_counter()
    bench_fill()
    bench_job_content()
    bench_results()
    print(f"total {time.perf_counter() - start:.1f} s")
