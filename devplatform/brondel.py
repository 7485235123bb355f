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

import json

from .server import AddonError

FILL_PATH = "fillbrondeltemplate/v2/jobs/"

BODY_MEMBERS = ["input_url", "upload_url", "upload_data"]
DOCUMENT_MEMBERS = ["model_type", "construction_sequence", "calculation_options",
                    "excavation_level", "cone_resistance_reduction_type",
                    "reduction_cone_resistance", "soil_names", "soils", "profiles", "pile_types",
                    "piles", "metadata"]


def input_file(document):
    """The input file the service makes of a model document."""
    lines = [f"BRONDEL {document['model_type']}"]
    lines += [f"{key}={json.dumps(value)}" for key, value in document.items()]
    return ("\n".join(lines) + "\n").encode("ascii")


def check_document(text):
    """The model document of an uploaded text, or AddonError("ModelError")."""
    try:
        document = json.loads(text.decode("ascii"))
    except (UnicodeDecodeError, ValueError) as error:
        raise AddonError("ModelError", f"Not a JSON document: {error}") from None
    if list(document) != DOCUMENT_MEMBERS:
        raise AddonError("ModelError", f"Members {list(document)} differ from {DOCUMENT_MEMBERS}")
    if document["model_type"] not in (0, 1):
        raise AddonError("ModelError", f"Unknown model type {document['model_type']!r}")
    return document


class BrondelService:
    def __init__(self, platform):
        self.platform = platform
        self.documents = []
        self.texts = []
        self._failure = None

    def fail(self, message):
        """Fail the next job with `message`."""
        self._failure = message

    def __call__(self, body, platform):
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


def install(platform):
    """Serve the template service on `platform`; returns the service (its documents, failures)."""
    service = BrondelService(platform)
    platform.addon(FILL_PATH, service)
    return service
