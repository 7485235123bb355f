"""The sedrona stand-in of the platform: the template service "fillsedronatemplate/v1/jobs/", on a
format of its own.

The request body is {"input": document}: the model document with the eighteen base members, the
members of its model ("model_type" 0 with "geometry", or 1 with the two-dimensional members), the
eight metadata members and "dissipation_calculation", in that order. A body or a document that
breaks a rule fails the job with "BodyError" or "ModelError".

The answer is {"input_file": text}, a ".sli" text of its own: a header line "SEDRONA <model
type>", the metadata lines, then one line per material, per layer and per vertical.

    service = sedrona.install(platform)
    service.fail("error")      # the job fails: InternalError for the caller
    service.documents          # the model documents received, in order

The worker of the "sedrona" queue (devplatform.workers.sedrona) reads that ".sli" back with
`decode_input` and answers a ".sld" of `sld_text`: a results block with one [Vertical] block per
vertical of the input and every sub-block, and the residual settlements, CR LF.
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Sequence, cast

from .common import AddonError

if TYPE_CHECKING:
    from .server import Platform

FILL_PATH = "fillsedronatemplate/v1/jobs/"

BASE_MEMBERS = ["calculation_model", "consolidation_model", "strain_type", "maintain_profile",
                "profile_time", "profile_unit_weight_above_phreatic_level",
                "profile_unit_weight_below_phreatic_level", "end_of_settlement_calculation",
                "verticals_discretization", "verticals_z_coordinate", "stress_distribution_loads",
                "has_vertical_drains", "soils", "verticals", "non_uniform_loads", "other_loads",
                "residual_times", "vertical_drain"]
MODEL_MEMBERS = {0: ["model_type", "geometry"],
                 1: ["model_type", "points", "curves", "boundaries", "pl_lines", "layers",
                     "phreatic_line"]}
METADATA_MEMBERS = ["date", "time", "file_name", "company", "created_by", "title_1", "title_2",
                    "title_3"]


def check_document(document: Any) -> int:
    """The model type of a document, or AddonError("ModelError")."""
    if not isinstance(document, dict):
        raise AddonError("ModelError", f"Not a model document: {document!r}")
    keys = list(document)
    model_type = document.get("model_type")
    if model_type not in MODEL_MEMBERS:
        raise AddonError("ModelError", f"Unknown model type {model_type!r}")
    expected = BASE_MEMBERS + MODEL_MEMBERS[model_type] + METADATA_MEMBERS + [
        "dissipation_calculation"]
    if keys != expected:
        raise AddonError("ModelError", f"Members {keys} differ from {expected}")
    return cast(int, model_type)


def input_file(document: dict[str, Any]) -> str:
    """The ".sli" text the service makes of a model document."""
    model_type = document["model_type"]
    lines = [f"SEDRONA {model_type}"]
    lines += [f"{key}={document[key]}" for key in METADATA_MEMBERS]
    lines += [f"SOIL {soil['name']} {soil['gam_dry']!r} {soil['gam_wet']!r} {soil['color']}"
              for soil in document["soils"]]
    if model_type == 0:
        geometry = document["geometry"]
        lines += [f"LAYER {top!r} {material}" for top, material in geometry["layers"]]
        lines.append(f"BOTTOM {geometry['bottom_level']!r}")
    else:
        lines += [f"LAYER {layer['material']}" for layer in document["layers"]]
    lines += [f"VERTICAL {vertical['x']!r}" for vertical in document["verticals"]]
    lines.append(f"DISSIPATION {document['dissipation_calculation']!r}")
    return "\n".join(lines) + "\n"


class SedronaService:
    def __init__(self) -> None:
        self.documents: list[dict[str, Any]] = []
        self._failure: str | None = None

    def fail(self, message: str) -> None:
        """Fail the next job with `message`."""
        self._failure = message

    def __call__(self, body: Any, platform: Platform) -> dict[str, str]:
        if not isinstance(body, dict) or list(body) != ["input"]:
            raise AddonError("BodyError", f"Members {list(body)} differ from ['input']")
        if self._failure is not None:
            message, self._failure = self._failure, None
            raise AddonError("ModelError", message)
        document = body["input"]
        check_document(document)
        self.documents.append(document)
        return {"input_file": input_file(document)}


def install(platform: Platform) -> SedronaService:
    """Serve the template service on `platform`; returns the service (its documents, failures)."""
    service = SedronaService()
    platform.addon(FILL_PATH, service)
    return service


def decode_input(data: bytes) -> dict[str, Any]:
    """The model type, soils, layers and vertical x coordinates of a ".sli" of `input_file`;
    ValueError for any other text."""
    lines = data.decode("utf-8").split("\n")
    head = lines[0].split(" ")
    if len(head) != 2 or head[0] != "SEDRONA" or lines[-1] != "":
        raise ValueError("not a sedrona input file")
    model: dict[str, Any] = {"model_type": int(head[1]), "soils": [], "layers": [], "verticals": []}
    for line in lines[1 + len(METADATA_MEMBERS):-1]:
        kind, _, rest = line.partition(" ")
        if kind == "SOIL":
            model["soils"].append(rest.rsplit(" ", 3)[0])
        elif kind == "LAYER":
            model["layers"].append(rest)
        elif kind == "VERTICAL":
            model["verticals"].append(float(rest))
        elif kind not in ("BOTTOM", "DISSIPATION"):
            raise ValueError(f"line {line!r}")
    return model


def _number(value: float) -> str:
    return f"{value:12.4f}"


def vertical_block(x: float, z: float = 0.0, *, depths: int = 4, times: int = 3, loads: int = 2,
                   number: int = 1) -> list[str]:
    """One [Vertical] block with every sub-block; its numbers follow from its arguments."""
    levels = [z - 0.5 * k for k in range(depths)]
    out = ["[Vertical]", f"{_number(x)} =  X co-ordinate", f"{_number(z)} =  Z co-ordinate",
           "[Depths]", f"{depths:6d} = Depth count"]
    out += [_number(d) for d in levels]
    out += ["[End of Depths]", "[Leakages]", f"{depths:6d} = Leakage count"]
    out += [_number(0.001 * k) for k in range(depths)]
    out += ["[End of Leakages]", "[Drained Layers]", "     1 = Drained layer count",
            _number(1.0), "[End of Drained Layers]",
            "[Stresses]", "[Column Indication]", "Depth", "Initial total stress",
            "Initial effective stress", "[End of Column Indication]", "[Stress Data]",
            f"{depths:6d} = Depth step count"]
    out += [f"{_number(d)}{_number(-18 * d)}{_number(-8 * d)}" for d in levels]
    out += ["[End of Stress Data]", "[End of Stresses]", "[Time-Settlement per Load]",
            f"{times:6d} = Time step count", f"{loads:6d} = Load step count"]
    time_values = [0.1 * (k + 1) * number for k in range(times)]
    out += ["".join([_number(t)] + [_number(0.01 * t * (j + 1)) for j in range(loads)])
            for t in time_values]
    out += ["[End of Time-Settlement per Load]", "[Time-dependent Data]", "[Column Indication]",
            "Depth", "Settlement", "Pore pressure", "[End of Column Indication]"]
    for t in time_values:
        out += ["[Vertical Data at Time]", f"{_number(t)} = Time in days"]
        out += [f"{_number(d)}{_number(0.001 * t * k)}{_number(10.0 - t)}"
                for k, d in enumerate(levels)]
        out.append("[End of Vertical Data at Time]")
    out += ["[End of Time dependent Data]", "[End of Vertical]"]
    return out


def sld_text(verticals: Sequence[float], *, depths: int = 4, times: int = 3, loads: int = 2,
             residual_times: Sequence[float] = (10.0, 100.0), newline: str = "\r\n",
             file_name: str = "C:\\work\\model.sld") -> str:
    """The ".sld" text of a run: one [Vertical] block per x of `verticals`."""
    out = ["[VERSION]", "Sedrona stand-in", "[END OF VERSION]", f"FILENAME    : {file_name}",
           "[Results]"]
    for number, x in enumerate(verticals, 1):
        out += vertical_block(x, depths=depths, times=times, loads=loads, number=number)
    out += ["[RESIDUAL SETTLEMENTS]", "[Column Indication]", "Vertical", "Time", "Settlement",
            "[End of Column Indication]", "[DATA COUNT]",
            f"{len(verticals) * len(residual_times):6d} = Data count", "[END OF DATA COUNT]",
            "[RESIDUAL SETTLEMENT DATA]"]
    out += [f"{number:6d}{_number(t)}{_number(0.001 * t * number)}"
            for number in range(1, len(verticals) + 1) for t in residual_times]
    out += ["[END OF RESIDUAL SETTLEMENT DATA]", "[End of Results]", ""]
    return newline.join(out)


def benchmark_text(mb: float = 100.0, verticals: int = 200, times: int = 100) -> str:
    """A ".sld" text of about `mb` megabytes: `verticals` verticals of `times` time blocks, the
    depth count chosen for the size."""
    per_row = 3 * 12 + 2
    depths = max(2, int(mb * 1_000_000 / (verticals * times * per_row)))
    return sld_text([float(k) for k in range(verticals)], depths=depths, times=times)
