"""Stand-in workers of the program-integration queues.

Each factory returns a worker for `Platform.worker`: `fn(content) -> (status, message, result)`.
A worker parses the job content as the kit writes it (malformed content fails the job with
"Invalid job content"), answers from the input, and can be scripted to fail with any worker
message (`message=...`, with `status`, default "FAILED").
"""

from __future__ import annotations

import io
import json
import struct
import zipfile
from typing import Any, Callable, Iterable, Mapping

from . import brondel as brondel_stand_in
from . import fennick as fennick_stand_in
from . import melvar as melvar_stand_in
from . import sedrona as sedrona_stand_in
from .common import INVALID, Worker, WorkerAnswer, b64, job_worker, unb64


def _check_members(job: Any, names: list[str]) -> None:
    if list(job) != [*names, "version", "execution_timeout"]:
        raise ValueError(f"members {list(job)}")


# --- plindor ---


def plindor(*, all_cases: Iterable[int] = (1,), **script: Any) -> Worker:
    """Applies nothing to the model; logs the actions in results.rfx and writes one summary per
    case of each WriteResultsAction (`all_cases` where it lists none)."""

    def answer(job: Any) -> dict[str, Any]:
        _check_members(job, ["model", "plindor_configs", "actions"])
        model = job["model"]
        if (model["filename"], model["type"]) != ("input.rfx", "rfx"):
            raise ValueError("model")
        rfx = unb64(model["body"])
        actions = job["actions"]
        if (actions["filename"], actions["type"]) != ("actions.json", "json"):
            raise ValueError("actions")
        ids = json.loads(unb64(actions["body"]))
        configs = job["plindor_configs"]
        if len(configs) != len(ids):
            raise ValueError("configs")
        summaries = {}
        for k, (action_id, config) in enumerate(zip(ids, configs), 1):
            if (config["filename"], config["type"]) != (f"config{k}.json", "json"):
                raise ValueError("config")
            settings = json.loads(unb64(config["body"]))
            if action_id == 4:
                for case in settings.get("Loads", all_cases):
                    summaries[case] = {"case": case, "loadingType": settings["LoadingType"],
                                       "X": [0.0], "Y": [0.0], "Z": [-0.001 * case]}
        archive = io.BytesIO()
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("results.rfx", rfx + b"\n; actions " + json.dumps(ids).encode())
            for case, summary in summaries.items():
                z.writestr(f"summary_{case}.json", json.dumps(summary))
        return {"model": {"filename": "results.zip", "body": b64(archive.getvalue())}}

    return job_worker(answer, **script)


# --- generic ---


def _dynamo(files: dict[str, bytes]) -> dict[str, bytes]:
    """Runs input.dyn: every node's output0 is its input value; the geometry holds one coloured
    triangle, one segment and one point per node."""
    document = json.loads(files["input.dyn"])
    nodes = []
    geometry = []
    for index, node in enumerate(document["Nodes"]):
        node_id = node["Id"]
        guid = f"{node_id[:8]}-{node_id[8:12]}-{node_id[12:16]}-{node_id[16:20]}-{node_id[20:]}"
        value = node.get("InputValue", "")
        text = json.dumps(value) if not isinstance(value, str) else value
        text = text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")
        nodes.append(f'  <Node guid="{guid}" name="n{index}">\n'
                     f'    <output0 value="{text}" />\n  </Node>\n')
        shift = float(index)
        triangle = struct.pack("<9f", shift, 0, 0, shift + 1, 0, 0, shift, 1, 0)
        normals = struct.pack("<9f", *([0, 0, 1] * 3))
        colour = struct.pack("<I", 0xFF0000FF | (index & 0xFF) << 8)
        geometry.append({
            "Id": node_id,
            "GeometryEntries": [{
                "TriangleVertices": b64(triangle),
                "TriangleNormals": b64(normals),
                "TriangleVertexColors": b64(colour * 3),
                "LineStripVertices": b64(struct.pack("<6f", shift, 0, 1, shift, 1, 1)),
                "LineStripColors": b64(colour * 2),
                "PointVertices": b64(struct.pack("<3f", shift, 0, 2)),
                "PointVertexColors": b64(colour),
            }],
        })
    xml = '<?xml version="1.0" encoding="utf-8"?>\n<Nodes>\n' + "".join(nodes) + "</Nodes>\n"
    return {"output.xml": xml.encode(), "geometry.json": json.dumps(geometry).encode()}


def _echo(files: dict[str, bytes]) -> dict[str, bytes]:
    """Gives every input back under its own name, and "names.txt" listing them."""
    return {**files, "names.txt": "\n".join(files).encode()}


# An in-memory program of the generic worker: input files by name -> output files by name.
Program = Callable[[dict[str, bytes]], Mapping[str, bytes]]

GENERIC_PROGRAMS: dict[str, Program] = {"dynamo": _dynamo, "echo": _echo}


def generic(*, programs: Mapping[str, Program] | None = None, message: str | None = None,
            status: str = "FAILED") -> Worker:
    """Runs the in-memory program under "executable_key" on the input files; unknown keys fail
    with "Error calling executable"."""
    table = GENERIC_PROGRAMS if programs is None else programs

    def run(content: bytes) -> WorkerAnswer:
        if message is not None:
            return status, message, None
        try:
            job = json.loads(content)
            _check_members(job, ["files", "output_filenames", "executable_key"])
            files = {entry["filename"]: unb64(entry["body"]) for entry in job["files"]}
            program = table.get(job["executable_key"])
            wanted = job["output_filenames"]
        except (ValueError, KeyError, TypeError):
            return "FAILED", INVALID, None
        if program is None:
            return "FAILED", "Error calling executable", None
        produced = program(files)
        return "SUCCESS", "", {"files": [{"filename": name, "body": b64(produced[name])}
                                         for name in wanted if name in produced]}

    return run


# --- robot ---

ROBOT_COMPONENTS = {
    "bar_forces": ["FX", "FY", "FZ"],
    "bar_displacements": ["RX", "UX"],
    "bar_stresses": ["FXSX", "SMAX"],
    "bar_deflections": ["PosUX", "UZ"],
    "node_reactions": ["FX", "FZ"],
    "node_displacements": ["RX", "UZ"],
}


def _robot_results(requested: Mapping[str, list[str]] | None) -> dict[str, Any]:
    members = ROBOT_COMPONENTS if requested is None else requested
    results: dict[str, Any] = {}
    for member, components in members.items():
        values = {name: float(i) for i, name in enumerate(components)}
        if member.startswith("bar_"):
            results[member] = {"1": {"1": {"0.000000": values, "1.000000": dict(values)}}}
        else:
            results[member] = {"1": {"1": values}}
    return results


def robot(**script: Any) -> Worker:
    """Answers the three commands: the model file is the STR text behind a header line."""

    def answer(job: Any) -> dict[str, Any]:
        _check_members(job, ["str_file", "command", "requested_results"])
        source = unb64(job["str_file"])
        command = job["command"]
        if command not in ("run_return_model", "run", "create_model"):
            raise ValueError(command)
        result: dict[str, Any] = {}
        if command != "run":
            result["model_file"] = b64(b"RTD\n" + source)
        if command != "create_model":
            result["results"] = _robot_results(job["requested_results"])
        return result

    return job_worker(answer, **script)


# --- drumlet and the rendal programs ---

RENDAL_EXTENSIONS = {
    "caldrine": (".sto", ".err", ".error.log"),
    "wandrel": (".shd", ".shs", ".shl", ".err", ".error.log"),
    "merrowin": (".stix",),
}


def _single_input(job: Any) -> bytes:
    _check_members(job, ["body"])
    return unb64(job["body"]) if job["body"] else b""


def drumlet(*, empty: bool = False, **script: Any) -> Worker:
    """The output is the input behind "OUT "; `empty` answers an empty body."""
    return job_worker(lambda job: {"body": "" if empty else b64(b"OUT " + _single_input(job))},
                   **script)


def rendal(queue: str, *, single_body: bool = False, extensions: Iterable[str] | None = None,
           **script: Any) -> Worker:
    """One file per extension of the queue (`extensions` to choose), or one "body"."""
    chosen = RENDAL_EXTENSIONS[queue] if extensions is None else extensions

    def answer(job: Any) -> dict[str, Any]:
        data = _single_input(job)
        if single_body:
            return {"body": b64(b"BODY " + data)}
        return {"files": [{"extension": ext, "body": b64(ext.encode() + b" " + data)}
                          for ext in chosen]}

    return job_worker(answer, **script)


def brondel(*, version: int = 19, rows: int = 5, single_body: bool = False, **script: Any) -> Worker:
    """Runs a ".foi" of the brondel template service: ".fod" (version 17 or 19, CR LF, tables
    filled from the piles of the input), ".fos", ".err" and ".error.log"; `single_body` answers
    the ".fod" as one body."""

    def answer(job: Any) -> dict[str, Any]:
        document = brondel_stand_in.decode_input(_single_input(job))
        fod = brondel_stand_in.fod_text(document, version, rows).encode()
        if single_body:
            return {"body": b64(fod)}
        names = ", ".join(p["name"] for p in document["piles"])
        files = {".fos": f"Summary of piles {names}\r\n".encode(), ".fod": fod, ".err": b"",
                 ".error.log": b"No errors\r\n"}
        return {"files": [{"extension": ext, "body": b64(body)} for ext, body in files.items()]}

    return job_worker(answer, **script)


def sedrona(*, single_body: bool = False, sld: bytes | None = None, **script: Any) -> Worker:
    """Runs a ".sli" of the sedrona template service: ".sld" (one vertical block per vertical of
    the input, CR LF; `sld` gives other bytes), ".slo", ".err" and ".error.log"; `single_body`
    answers the ".sld" as one body."""

    def answer(job: Any) -> dict[str, Any]:
        model = sedrona_stand_in.decode_input(_single_input(job))
        data = sedrona_stand_in.sld_text(model["verticals"]).encode() if sld is None else sld
        if single_body:
            return {"body": b64(data)}
        layers = ", ".join(model["layers"])
        files = {".sld": data, ".slo": f"Layers {layers}\r\n".encode(), ".err": b"",
                 ".error.log": b"No errors\r\n"}
        return {"files": [{"extension": ext, "body": b64(body)} for ext, body in files.items()]}

    return job_worker(answer, **script)


# --- kestrum ---

KESTRUM_MODEL_KEYS = ["References", "Materials", "Nodes", "CrossSections", "Lines", "Domains",
                      "NodesSupports", "LineSupports", "LoadCases", "Loads", "LoadCombinations",
                      "Calculation"]
KESTRUM_COMMANDS = ("Run", "CreateModel", "RunReturnModel")

# The calls that create an object, by list: the list whose ids they count.
_KESTRUM_CREATES = {
    "References": {"Add"},
    "Materials": {"AddConcrete_EuroCode", "AddFromCatalog"},
    "Nodes": {"Add"},
    "CrossSections": {"AddCircle", "AddRectangular"},
    "Lines": {"Add"},
    "Domains": {"Add"},
    "NodesSupports": {"AddNodalBeamRelative"},
    "LineSupports": {"AddBeamElasticFoundation"},
    "LoadCases": {"Add"},
    "Loads": {"AddDomainLinear", "AddDomainConstant", "AddDomainSelfWeight",
              "AddBeamSelfWeight"},
    "LoadCombinations": {"Add"},
    "Sections": {"Add"},
}
# The parameters that refer to an object: (name, key) -> the list (or "Members") it names.
_KESTRUM_REFERS = {
    "MaterialIndex": "Materials", "StartCrossSectionIndex": "CrossSections",
    "EndCrossSectionIndex": "CrossSections", "LineIndex": "Lines", "ReferenceIndex": "References",
    "StartNode": "Nodes", "EndNode": "Nodes", "NodeId": "Nodes", "BeamId": "Members",
    "LineId": "Members", "LoadCaseId": "LoadCases", "DomainId": "Domains", "Index": None,
    "NodalSupportId": "NodesSupports", "LoadCombinationId": "LoadCombinations",
}
_KESTRUM_REQUESTS = {
    "Forces": ("NodalSupportForceByLoadCaseId", "NodalSupportForceByLoadCombinationId",
               "LineForcesByLoadCaseId", "LineForcesByLoadCombinationId"),
    "Displacements": ("NodalDisplacementByLoadCaseId", "NodalDisplacementByLoadCombinationId"),
    "Sections": ("GetSegmentChainSurfaceForcesByLoadCombinationId",
                 "GetSegmentChainSurfaceStressesByLoadCombinationId"),
}


class KestrumReplayError(Exception):
    """A recorded call that the in-memory model cannot carry out."""


def _instructions(value: Any) -> Any:
    if not isinstance(value, dict) or list(value) != ["Functions", "Properties"]:
        raise ValueError("instruction list")
    for pair in value["Functions"] + value["Properties"]:
        if not (isinstance(pair, list) and len(pair) == 2 and isinstance(pair[0], str)):
            raise ValueError("instruction")
    for _, parameters in value["Functions"]:
        if not isinstance(parameters, dict):
            raise ValueError("parameters")
    return value


class _KestrumModel:
    """Ids counted per list, as kestrum gives them on replay; members by the id of their line."""

    def __init__(self) -> None:
        self.count = {name: 0 for name in _KESTRUM_CREATES}
        self.members: set[Any] = set()

    def _check(self, where: str, name: str, parameters: dict[str, Any]) -> None:
        for key, target in _KESTRUM_REFERS.items():
            if key not in parameters or target is None:
                continue
            ids = parameters[key]
            for id_ in ids if isinstance(ids, list) else [ids]:
                known = id_ in self.members if target == "Members" \
                    else isinstance(id_, int) and 1 <= id_ <= self.count[target]
                if not known:
                    raise KestrumReplayError(
                        f"{where}: {name} refers to {target} id {id_}, which does not exist")

    def replay(self, where: str, functions: list[Any]) -> None:
        for name, parameters in functions:
            flat = dict(parameters)
            for nested in ("Data", "Item"):
                flat.update(parameters.get(nested) or {})
            if where == "LoadCombinations":
                flat["LoadCaseId"] = parameters.get("LoadCaseIds", [])
            if where == "Domains":
                flat["LineIndex"] = parameters.get("LineIds", [])
            if where == "Sections" and name != "Add":
                if not 1 <= parameters["Index"] <= self.count["Sections"]:
                    raise KestrumReplayError(f"Sections: {name} refers to section "
                                             f"{parameters['Index']}, which does not exist")
            self._check(where, name, flat)
            if name == "DefineAsBeam":
                self.members.add(parameters["LineIndex"])
            if name in _KESTRUM_CREATES.get(where, ()):
                self.count[where] += 1


def kestrum(**script: Any) -> Worker:
    """Replays the model and the requests against an in-memory model; one result entry per
    request, the files as base64 (the report template inside the model file)."""

    def answer(job: Any) -> dict[str, Any]:
        template = "report_template" in job
        _check_members(job, ["Model", "Results", "command"] + (["report_template"] * template))
        model, results, command = job["Model"], job["Results"], job["command"]
        if list(model) != KESTRUM_MODEL_KEYS or command not in KESTRUM_COMMANDS:
            raise ValueError("model or command")
        if list(results) != ["LoadCombinations", "LoadCases", "Forces", "Displacements",
                             "Sections"]:
            raise ValueError("results")
        for key in KESTRUM_MODEL_KEYS:
            _instructions(model[key])
        for key in ("Forces", "Displacements", "Sections"):
            _instructions(results[key])
        replayed = _KestrumModel()
        for key in KESTRUM_MODEL_KEYS[:-1]:
            replayed.replay(key, model[key]["Functions"])
        for key in ("Forces", "Displacements"):
            for name, _ in results[key]["Functions"]:
                if name not in _KESTRUM_REQUESTS[key]:
                    raise ValueError(name)
            replayed.replay(key, results[key]["Functions"])
        replayed.replay("Sections", results["Sections"]["Functions"])
        analyses = [name for name, _ in model["Calculation"]["Functions"]]
        result: dict[str, Any] = {}
        if command != "CreateModel":
            for key, names in _KESTRUM_REQUESTS.items():
                requests = [(name, p) for name, p in results[key]["Functions"] if name in names]
                result[key] = {str(i): {"Function": name, "Parameters": p, "Value": float(i)}
                               for i, (name, p) in enumerate(requests, 1)}
            result["ResultFile"] = b64(
                f"KESTRUM RESULTS {len(analyses)} {replayed.count['Nodes']}".encode())
        if command != "Run":
            body = b"KESTRUM MODEL " + json.dumps(model).encode()
            if template:
                body += b"\nREPORT " + unb64(job["report_template"])
            result["ModelFile"] = b64(body)
        return result

    worker = job_worker(answer, **script)

    def run(content: bytes) -> WorkerAnswer:
        # A call the model cannot carry out fails the job with its own message.
        try:
            return worker(content)
        except KestrumReplayError as refused:
            return "FAILED", str(refused), None

    return run


# The stand-in worker factories by queue: `WORKERS[queue](**options)` makes a worker.
WORKERS: dict[str, Callable[..., Worker]] = {
    "plindor": plindor,
    "generic": generic,
    "robot": robot,
    "drumlet": drumlet,
    "caldrine": lambda **options: rendal("caldrine", **options),
    "wandrel": lambda **options: rendal("wandrel", **options),
    "merrowin": lambda **options: rendal("merrowin", **options),
    "melvar": melvar_stand_in.worker,
    "brondel": brondel,
    "sedrona": sedrona,
    "kestrum": kestrum,
    "fennick": fennick_stand_in.worker,
}
