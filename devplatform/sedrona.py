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
"""

from .server import AddonError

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


def check_document(document):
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
    return model_type


def input_file(document):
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
    def __init__(self):
        self.documents = []
        self._failure = None

    def fail(self, message):
        """Fail the next job with `message`."""
        self._failure = message

    def __call__(self, body, platform):
        if not isinstance(body, dict) or list(body) != ["input"]:
            raise AddonError("BodyError", f"Members {list(body)} differ from ['input']")
        if self._failure is not None:
            message, self._failure = self._failure, None
            raise AddonError("ModelError", message)
        document = body["input"]
        check_document(document)
        self.documents.append(document)
        return {"input_file": input_file(document)}


def install(platform):
    """Serve the template service on `platform`; returns the service (its documents, failures)."""
    service = SedronaService()
    platform.addon(FILL_PATH, service)
    return service
