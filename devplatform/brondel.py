"""The brondel stand-in of the platform: the template service "fillbrondeltemplate/v2/jobs/", on
a format of its own.

The request body is {"input_url", "upload_url", "upload_data"}, in that order: the download URL of
the model document as JSON text (an ASCII text; its twelve members in order, "model_type" 0 or 1
first, "metadata" last), and the pre-signed upload of the file it makes. A body or a document that
breaks a rule fails the job with "BodyError" or "ModelError".

The input file is a text of its own: a header line "BRONDEL <model type>", then one line per
member of the document, "<key>=<the member's JSON text>".

    service = brondel.install(platform)
    service.fail("error")      # the job fails: InternalError for the caller
    service.documents          # the model documents received, in order
    service.texts              # their texts, as uploaded
"""

from __future__ import annotations

import json
import os
from typing import TYPE_CHECKING, Any

from .common import AddonError

if TYPE_CHECKING:
    from .server import Platform

FILL_PATH = "fillbrondeltemplate/v2/jobs/"

BODY_MEMBERS = ["input_url", "upload_url", "upload_data"]
DOCUMENT_MEMBERS = ["model_type", "construction_sequence", "calculation_options",
                    "excavation_level", "cone_resistance_reduction_type",
                    "reduction_cone_resistance", "soil_names", "soils", "profiles", "pile_types",
                    "piles", "metadata"]


def input_file(document: dict[str, Any]) -> bytes:
    """The input file the service makes of a model document."""
    lines = [f"BRONDEL {document['model_type']}"]
    lines += [f"{key}={json.dumps(value)}" for key, value in document.items()]
    return ("\n".join(lines) + "\n").encode("ascii")


def check_document(text: bytes) -> dict[str, Any]:
    """The model document of an uploaded text, or AddonError("ModelError")."""
    try:
        document: dict[str, Any] = json.loads(text.decode("ascii"))
    except (UnicodeDecodeError, ValueError) as error:
        raise AddonError("ModelError", f"Not a JSON document: {error}") from None
    if list(document) != DOCUMENT_MEMBERS:
        raise AddonError("ModelError", f"Members {list(document)} differ from {DOCUMENT_MEMBERS}")
    if document["model_type"] not in (0, 1):
        raise AddonError("ModelError", f"Unknown model type {document['model_type']!r}")
    return document


class BrondelService:
    def __init__(self, platform: Platform) -> None:
        self.platform = platform
        self.documents: list[dict[str, Any]] = []
        self.texts: list[bytes] = []
        self._failure: str | None = None

    def fail(self, message: str) -> None:
        """Fail the next job with `message`."""
        self._failure = message

    def __call__(self, body: Any, platform: Platform) -> None:
        if list(body) != BODY_MEMBERS:
            raise AddonError("BodyError", f"Members {list(body)} differ from {BODY_MEMBERS}")
        if self._failure is not None:
            message, self._failure = self._failure, None
            raise AddonError("ModelError", message)
        text = platform.read_file(body["input_url"])
        document = check_document(text)
        self.texts.append(text)
        self.documents.append(document)
        platform.upload_file(body["upload_url"], input_file(document), body["upload_data"])
        return None


def install(platform: Platform) -> BrondelService:
    """Serve the template service on `platform`; returns the service (its documents, failures)."""
    service = BrondelService(platform)
    platform.addon(FILL_PATH, service)
    return service


# --- the worker's output files ---

MODEL_NAMES = {0: "Bearing Piles", 1: "Tension Piles"}
LIBRARY = "PileCalc.dll"
TENSION_PARAMETERS = [("1.25", "Gamma st"), ("1.1", "Gamma gamma"), ("1.4", "Xi3"),
                      ("1.3", "Xi4")]
BEARING_FACTORS = [("Ksi3", "1.39"), ("Ksi4", "1.39"), ("GammaB", "1.2"), ("GammaS", "1.2"),
                   ("IsKsi3Used", "1")]


def decode_input(data: bytes) -> dict[str, Any]:
    """The model document of a ".foi" that `input_file` made; ValueError for anything else."""
    text = data.decode("ascii")
    header, *lines = text.split("\n")
    if not header.startswith("BRONDEL ") or lines[-1] != "":
        raise ValueError("not a brondel input file")
    document: dict[str, Any] = {}
    for line in lines[:-1]:
        key, separator, value = line.partition("=")
        if not separator:
            raise ValueError(f"line {line!r}")
        document[key] = json.loads(value)
    if list(document) != DOCUMENT_MEMBERS or header != f"BRONDEL {document['model_type']}":
        raise ValueError("members")
    return document


def _levels(rows: int) -> list[tuple[float, float, float]]:
    """Rows of a table: values of bounded width, so a file grows with its rows."""
    return [(-0.01 * (k % 10000), 1.5 + k % 97, 0.25 * (k % 1000) ** 2) for k in range(rows)]


def _table_v19(name: str, columns: list[str], rows: list[str], nl: str) -> str:
    lines = [f"[{name}]", "[TABLE]", "[COLUMN INDICATION]", *columns,
             "[END OF COLUMN INDICATION]", "[DATA]", *rows, "[END OF DATA]", "[END OF TABLE]",
             f"[END OF {name}]"]
    return nl.join(lines)


def _rows_v19(pile: str, rows: int) -> list[str]:
    return [f"{level:.2f} {qc:.3f} {force:.6g} '{pile} pile' {k}"
            for k, (level, qc, force) in enumerate(_levels(rows))]


def _tension_v17(document: dict[str, Any], rows: int, nl: str) -> list[str]:
    """One result block: a table per pile type, one pile group each."""
    piles = document["piles"]
    profiles = [p["name"] for p in document["profiles"]] or [None]
    lines = ["[RESULTS TENSION]"]
    for group, pile_type in enumerate(document["pile_types"], 1):
        for cpt in profiles:
            if cpt is not None:
                lines.append(cpt)
            lines += [pile_type["name"], f"  PILE GROUP {group}",
                      f"  {len(piles)} : Number of piles in group"]
            lines += [f"  {k}" for k in range(1, len(piles) + 1)]
            lines += [f"  {rows} : Number of data rows", "  Level  Qc  Force"]
            lines += [f"  {level:.2f}  {qc:.3f}  {force:.6g}"
                      for level, qc, force in _levels(rows)]
            lines += ["", "  Extra data of the table", ""]
    lines.append("[END OF RESULTS TENSION]")
    return lines


def dump_data(document: dict[str, Any], version: int, rows: int, nl: str = "\r\n") -> str:
    """The dump data of a ".fod" for `document` (tables of `rows` rows, filled from its piles)."""
    model_type = document["model_type"]
    main = document["calculation_options"]["main_calculation_type"]
    lines = []
    if model_type == 1 and main == 0:
        lines += ["[CALCULATION PARAMETERS TENSION PILES]",
                  *[f"{value} : {name}" for value, name in TENSION_PARAMETERS],
                  "[END OF CALCULATION PARAMETERS TENSION PILES]"]
    elif version == 17:
        lines += ["[CALCULATION PARAMETERS BEARING PILES EC 7 ]",
                  *[value for _, value in BEARING_FACTORS],
                  "[END OF CALCULATION PARAMETERS BEARING PILES EC 7]"]
    else:
        lines += ["[CALCULATION PARAMETERS BEARING PILES EC 7]",
                  *[f"{key} = {value}" for key, value in BEARING_FACTORS],
                  "[END OF CALCULATION PARAMETERS BEARING PILES EC 7]"]
    if version == 17:
        if model_type == 1:
            lines += _tension_v17(document, rows, nl)
    else:
        for pile in document["piles"]:
            lines.append(_table_v19(f"RESULTS PILE {pile['name']}",
                                    ["Level", "Qc", "Force", "Label", "Row"],
                                    _rows_v19(pile["name"], rows), nl))
    return nl.join(lines)


def fod_text(document: dict[str, Any], version: int = 19, rows: int = 5, nl: str = "\r\n",
             dump: str | None = None) -> str:
    """The ".fod" text of a run of `document`: header sections, input data, dump block."""
    model_type = document["model_type"]
    main = document["calculation_options"]["main_calculation_type"]
    sub = document["calculation_options"]["calculation_type"]
    data = dump_data(document, version, rows, nl) if dump is None else dump
    lines = ["[VERSION EXTERNALS]", f"{LIBRARY}={version}.3.1.2", "[END OF VERSION EXTERNALS]",
             "[MODEL]", f"{model_type} : Model = {MODEL_NAMES.get(model_type, 'Other')}",
             "[END OF MODEL]", "[CALCULATIONTYPE]", f"  {main} : Main calculationtype = ",
             f"  {sub} : Sub calculationtype", "[END OF CALCULATIONTYPE]",
             "[INPUT DATA]", f"Piles: {len(document['piles'])}", "[END OF INPUT DATA]",
             "[DUMPFILE OUTPUT]", data, "[END OF DUMPFILE OUTPUT]", ""]
    return nl.join(lines)


def write_fod(path: str | os.PathLike[str], document: dict[str, Any], version: int = 19, rows: int = 5,
              nl: str = "\r\n", target: int | None = None) -> int:
    """Writes a ".fod" to `path`; with `target` (bytes) its tables grow until the file holds
    about that many bytes."""
    if target is not None:
        small = len(fod_text(document, version, rows, nl).encode())
        large = len(fod_text(document, version, 2 * rows, nl).encode())
        rows = max(rows, rows + (target - small) * rows // max(large - small, 1))
    text = fod_text(document, version, rows, nl)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return len(text)
