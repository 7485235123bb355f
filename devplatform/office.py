"""The office services and the Excel worker of the platform stand-in, on formats of its own.

A workbook is a zip of JSON members: "sheets/<name>.json" ({cell reference: value}),
"names.json" ({defined name: [sheet, cell reference]}), "outputs.json" ({output name: [named
inputs whose values are summed]}) and "macros.json" ({macro: [[from sheet, from cell, to sheet,
to cell], ...]}, each pair a cell copy). A Word document is a zip of "body.txt", a text with
`{{ identifier }}` markers, plus "images/<identifier>" with the image bytes and a line in
"images.json" giving each image's width and height.

    office.install(platform)                     # the three services and the "excel" worker
    office.install(platform, old_excel_worker=True)  # a worker of the older interface
"""

from __future__ import annotations

import base64
import io
import json
import re
import zipfile
from typing import TYPE_CHECKING, Any, Mapping

from .common import AddonError, WorkerAnswer

if TYPE_CHECKING:
    from .server import Platform

FILL_PATH = "fillspreadsheet/v2/jobs/"
EVALUATE_PATH = "evaluatespreadsheet/v3/jobs/"
WORD_PATH = "fillwordfile/v3/jobs/"

FILL_MEMBERS = ["download_url", "result_upload_url", "result_upload_fields", "result_download_url",
                "named_cells", "direct_cells", "cell_ranges"]
EVALUATE_MEMBERS = ["download_url", "result_upload_url", "result_upload_fields",
                    "result_download_url", "input", "include_filled_file"]
WORD_MEMBERS = ["download_url", "result_upload_url", "result_upload_kwargs", "result_download_url"]
EXCEL_MEMBERS = ["template", "input", "macros", "output", "command_execution_timeout_seconds",
                 "extension", "version", "execution_timeout"]

_SCALARS = (bool, int, float, str, type(None))


# --- workbooks ---

_EPOCH = (1980, 1, 1, 0, 0, 0)


def _store(archive: zipfile.ZipFile, name: str, data: str | bytes) -> None:
    """Writes a member with a fixed time stamp: equal contents give equal bytes."""
    info = zipfile.ZipInfo(name, date_time=_EPOCH)
    info.external_attr = 0o600 << 16
    archive.writestr(info, data)


class Workbook:
    """A workbook of devplatform's format, read from and written to its zip bytes."""

    def __init__(self, sheets: dict[str, dict[str, Any]] | None = None,
                 names: dict[str, list[str]] | None = None, outputs: dict[str, list[str]] | None = None,
                 macros: dict[str, list[list[str]]] | None = None) -> None:
        self.sheets: dict[str, dict[str, Any]] = sheets or {"Sheet1": {}}  # {cell reference: value}
        self.names: dict[str, list[str]] = names or {}  # [sheet, cell reference]
        self.outputs: dict[str, list[str]] = outputs or {}
        self.macros: dict[str, list[list[str]]] = macros or {}

    @classmethod
    def from_bytes(cls, data: bytes) -> Workbook:
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            members = archive.namelist()
            sheets = {m[len("sheets/"):-len(".json")]: json.loads(archive.read(m))
                      for m in members if m.startswith("sheets/")}

            def read(name: str) -> Any:
                return json.loads(archive.read(name)) if name in members else {}

            return cls(sheets, read("names.json"), read("outputs.json"), read("macros.json"))

    def to_bytes(self) -> bytes:
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w") as archive:
            for name, cells in self.sheets.items():
                _store(archive, f"sheets/{name}.json", json.dumps(cells))
            _store(archive, "names.json", json.dumps(self.names))
            _store(archive, "outputs.json", json.dumps(self.outputs))
            _store(archive, "macros.json", json.dumps(self.macros))
        return buffer.getvalue()

    def _sheet(self, sheet: str) -> dict[str, Any]:
        if sheet not in self.sheets:
            raise AddonError("InvalidInputError", f"Unknown sheet: {sheet}")
        return self.sheets[sheet]

    def _named(self, name: str) -> list[str]:  # [sheet, cell reference]
        if name not in self.names:
            raise AddonError("InvalidInputError", f"Unknown name: {name}")
        return self.names[name]

    def set(self, sheet: str, reference: str, value: object) -> None:
        if not isinstance(value, _SCALARS):
            raise AddonError("TypeError", f"Unsupported value: {value!r}")
        self._sheet(sheet)[reference] = value

    def get(self, sheet: str, reference: str) -> Any:
        return self._sheet(sheet).get(reference)

    def set_named(self, name: str, value: object) -> None:
        # mypy takes the unpacked list for all three parameters
        self.set(*self._named(name), value)  # type: ignore[call-arg]

    def get_named(self, name: str) -> Any:
        if name in self.outputs:
            return sum(_number(self.get_named(n)) for n in self.outputs[name])
        return self.get(*self._named(name))

    def run_macro(self, macro: str) -> None:
        for from_sheet, from_cell, to_sheet, to_cell in self.macros[macro]:
            self.set(to_sheet, to_cell, self.get(from_sheet, from_cell))


def _number(value: Any) -> Any:
    """A cell's value as a number for a sum: text cells read as the number they spell."""
    if isinstance(value, str):
        try:
            return int(value)
        except ValueError:
            return float(value)
    return value or 0


def column_offset(column: str, offset: int) -> str:
    """The column letters `offset` columns to the right of `column`."""
    number = 0
    for letter in column.upper():
        number = number * 26 + ord(letter) - ord("A") + 1
    number += offset
    letters = ""
    while number:
        number, rest = divmod(number - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters


def _check_members(body: Any, expected: list[str]) -> None:
    if list(body) != expected:
        raise AddonError("BodyError", f"Members {list(body)} differ from {expected}")


def fill_spreadsheet(body: Any, platform: Platform) -> None:
    _check_members(body, FILL_MEMBERS)
    workbook = Workbook.from_bytes(platform.read_file(body["download_url"]))
    for name, entry in body["named_cells"].items():
        workbook.set_named(name, entry["value"])
    for cell in body["direct_cells"]:
        workbook.set(cell["sheet_name"], f"{cell['column']}{cell['row']}", cell["value"])
    for cell_range in body["cell_ranges"]:
        corner = cell_range["top_left_cell"]
        for i, row in enumerate(cell_range["data"]):
            for j, value in enumerate(row):
                reference = f"{column_offset(corner['column'], j)}{corner['row'] + i}"
                workbook.set(corner["sheet_name"], reference, value)
    platform.upload_file(body["result_upload_url"], workbook.to_bytes(), body["result_upload_fields"])
    return None


def evaluate_spreadsheet(body: Any, platform: Platform) -> dict[str, Any]:
    _check_members(body, EVALUATE_MEMBERS)
    workbook = Workbook.from_bytes(platform.read_file(body["download_url"]))
    for name, value in body["input"].items():
        workbook.set_named(name, value)
    output = {name: workbook.get_named(name) for name in workbook.outputs}
    if body["include_filled_file"]:
        platform.upload_file(body["result_upload_url"], workbook.to_bytes(), body["result_upload_fields"])
    return {"output": output}


# --- Word documents ---


def word_document(body_text: str, images: Mapping[str, tuple[bytes, int, int]] | None = None) -> bytes:
    """A Word document of devplatform's format."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        _store(archive, "body.txt", body_text)
        sizes: dict[str, list[int]] = {}
        for identifier, (content, width, height) in (images or {}).items():
            _store(archive, f"images/{identifier}", content)
            sizes[identifier] = [width, height]
        _store(archive, "images.json", json.dumps(sizes))
    return buffer.getvalue()


def read_word_document(data: bytes) -> tuple[str, dict[str, tuple[bytes, int, int]]]:
    """(body text, {identifier: (image bytes, width, height)}) of a Word document."""
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        sizes = json.loads(archive.read("images.json"))
        images = {i: (archive.read(f"images/{i}"), w, h) for i, (w, h) in sizes.items()}
        return archive.read("body.txt").decode(), images


_MARKER = re.compile(r"\{\{\s*(\w+)\s*\}\}")


def fill_word_file(body: Any, platform: Platform) -> None:
    _check_members(body, WORD_MEMBERS)
    payload = json.loads(platform.read_file(body["download_url"]))
    if list(payload) != ["file_content", "tags"]:
        raise AddonError("BodyError", f"Payload members {list(payload)}")
    text, images = read_word_document(base64.b64decode(payload["file_content"]))
    tags = payload["tags"]
    if text.count("{{") != len(_MARKER.findall(text)):
        raise AddonError("TemplateSyntaxError", "unexpected end of template, expected '}}'.")

    def replace(match: re.Match[str]) -> str:
        tag = tags.get(match.group(1))
        if tag is None:
            return ""
        if tag.get("type") == "image":
            images[match.group(1)] = (base64.b64decode(tag["value"]), tag["width"], tag["height"])
            return f"[image {match.group(1)}]"
        return str(tag["value"])

    filled = word_document(_MARKER.sub(replace, text), images)
    platform.upload_file(body["result_upload_url"], filled, body["result_upload_kwargs"])
    return None


# --- the Excel worker ---


def _text(value: object) -> str:
    return "" if value is None else str(value)


class ExcelWorker:
    """The worker of the queue "excel": runs a job content on its workbook format.

    `old` acts as a worker of the older interface: it answers "result" with text values and
    refuses version 2. `contents` keeps every job content received.
    """

    def __init__(self, old: bool = False) -> None:
        self.old = old
        self.contents: list[Any] = []

    def __call__(self, content: bytes) -> WorkerAnswer:
        job = json.loads(content)
        self.contents.append(job)
        if list(job) != EXCEL_MEMBERS:
            return "FAILED", f"Members {list(job)}", {}
        if self.old and job["version"] != 1:
            return "CONTENT_VERSION_NOT_SUPPORTED_ERROR", "Version not supported", {}
        workbook = Workbook.from_bytes(base64.b64decode(job["template"]))
        for cell in job["input"]["named_cells"]:
            try:
                workbook.set_named(cell["name"], cell["value"])
            except AddonError as error:
                return "FAILED", f"Filling named cell {cell['name']} failed: {error.message}", {}
        for cell in job["input"]["direct_cells"]:
            try:
                workbook.set(cell["sheet_name"], f"{cell['column']}{cell['row']}", cell["value"])
            except AddonError as error:
                return "FAILED", f"Filling direct cell {cell['column']}{cell['row']} failed: {error.message}", {}
        for macro in job["macros"]:
            if macro["name"] not in workbook.macros:
                return "FAILED", f"Error running macro {macro['name']}", {}
            workbook.run_macro(macro["name"])
        typed = job["version"] == 2 and not self.old
        convert = (lambda v: v) if typed else _text
        named: list[dict[str, Any]] = []
        direct: list[dict[str, Any]] = []
        names: set[str] = set()
        for cell in job["output"]["named_cells"]:
            if cell["name"] not in names:
                names.add(cell["name"])
                named.append({"name": cell["name"], "value": convert(workbook.get_named(cell["name"]))})
        seen: set[tuple[str, str, int]] = set()
        for cell in job["output"]["direct_cells"]:
            address = (cell["sheet_name"], cell["column"], cell["row"])
            if address in seen:
                continue
            seen.add(address)
            value = workbook.get(cell["sheet_name"], f"{cell['column']}{cell['row']}")
            direct.append({**cell, "value": convert(value)})
        cells = {"filled_template": base64.b64encode(workbook.to_bytes()).decode(),
                 "named_cells": named, "direct_cells": direct}
        result = {"result" if self.old else "result_v2": cells, "success": True,
                  "warning_message": "", "error_message": ""}
        return "SUCCESS", "", result


def install(platform: Platform, old_excel_worker: bool = False) -> ExcelWorker:
    """Serve the three office services and the "excel" queue; returns the Excel worker."""
    platform.addon(FILL_PATH, fill_spreadsheet)
    platform.addon(EVALUATE_PATH, evaluate_spreadsheet)
    platform.addon(WORD_PATH, fill_word_file)
    worker = ExcelWorker(old=old_excel_worker)
    platform.worker("excel", worker)
    return worker
