"""The melvar template service of the platform stand-in, "fillmelvartemplate/v8/jobs/", on formats
of its own.

The request body is {"input": model document}: the 49 members of a model document in order, each
list member a list of object entries ({class name: {"object_id", "name", ...}}) of the member's
classes, and the three settings members one entry each. Within each list member that numbers its
objects the ids run 1..n; the two cross-section members number their objects together; the
concrete members hold the caller's ids. A document that breaks a rule fails the job with
"ModelError".

The answer holds "input_file" and "def_file", each the base64 text of a gzip stream. The input
file is an XML document in NAMESPACE: a root `model` with one `object` element per entry (its
member, class, id and name as attributes, one `value` element per further value, holding the
value's JSON text) and a `def` element whose `uri` names the .def file. The .def file is a text
of its own: its name, then one line per member with the member's number of objects.

    service = melvar.install(platform)
    service.fail("error")                           # the job fails: AddonError
    service.fail("missing", member="def_file")      # the member is left out of the answer
    service.fail("bad base64", member="input_file")  # the member's text is not base64
    service.fail("truncated", member="input_file")  # a gzip stream without its end
    service.fail("corrupt", member="def_file")      # a gzip stream with invalid deflate data
    service.documents                               # the model documents received, in order
"""

import base64
import gzip
import json
import xml.etree.ElementTree as ET

from .server import AddonError

FILL_PATH = "fillmelvartemplate/v8/jobs/"

# The namespace of the input XML, shared with the readers of melvar's files.
NAMESPACE = "urn:tarnel:devplatform:melvar:input:8"

DEF_NAME = "melvar_model.def"

_CROSS_SECTIONS = ("RectangularCrossSection", "CircularCrossSection", "CircularHollowCrossSection",
                   "CircularComposedCrossSection", "LibraryCrossSection")

# The members of a model document in order, with the classes of their entries.
MEMBERS = [
    ("concrete_en1992_1_1", ("Concrete",)),
    ("concrete_en1992_2", ("Concrete",)),
    ("layers", ("Layer",)),
    ("nonlinear_functions", ("NonLinearFunction",)),
    ("subsoils", ("Subsoil",)),
    ("orthotropy_objects", ("Orthotropy",)),
    ("selections", ("Selection",)),
    ("cross_sections", _CROSS_SECTIONS),
    ("numerical_cross_sections", ("NumericalCrossSection",)),
    ("nodes", ("Node",)),
    ("beams", ("Beam",)),
    ("cross_links", ("CrossLink",)),
    ("arbitrary_profiles", ("ArbitraryProfile",)),
    ("hinges_on_beam", ("HingeOnBeam",)),
    ("sections_on_beam", ("SectionOnBeam",)),
    ("planes", ("Plane",)),
    ("open_slabs", ("OpenSlab",)),
    ("internal_edges", ("InternalEdge",)),
    ("rigid_arms", ("RigidArm",)),
    ("point_supports", ("PointSupport",)),
    ("point_supports_line", ("PointSupportLine",)),
    ("line_supports_line", ("LineSupportLine",)),
    ("line_supports_surface", ("LineSupportSurface",)),
    ("surface_supports", ("SurfaceSupportSurface",)),
    ("hinges_on_plane", ("HingeOnPlane",)),
    ("load_cases", ("PermanentLoadCase", "VariableLoadCase")),
    ("load_groups", ("LoadGroup",)),
    ("load_combinations", ("LoadCombination",)),
    ("nonlinear_load_combinations", ("NonLinearLoadCombination",)),
    ("result_classes", ("ResultClass",)),
    ("point_loads_node", ("PointLoadNode",)),
    ("point_loads", ("PointLoad",)),
    ("point_moments_node", ("PointMomentNode",)),
    ("line_loads", ("LineLoad",)),
    ("line_moments_on_beam", ("LineMomentOnBeam",)),
    ("line_moments_on_plane", ("LineMomentOnPlane",)),
    ("line_force_surface_list", ("LineForceSurface",)),
    ("surface_loads", ("SurfaceLoad",)),
    ("thermal_loads", ("ThermalLoad",)),
    ("thermal_surface_loads", ("ThermalSurfaceLoad",)),
    ("free_surface_loads", ("FreeSurfaceLoad",)),
    ("free_line_loads", ("FreeLineLoad",)),
    ("free_point_loads", ("FreePointLoad",)),
    ("integration_strips", ("IntegrationStrip",)),
    ("averaging_strips", ("AveragingStrip",)),
    ("sections_on_plane", ("SectionOnPlane",)),
    ("mesh_setup", ("MeshSetup",)),
    ("solver_setup", ("SolverSetup",)),
    ("project_data", ("ProjectData",)),
]
MEMBER_NAMES = [name for name, _ in MEMBERS]
SETTINGS = ("mesh_setup", "solver_setup", "project_data")
# Lists whose ids are the caller's.
_OWN_IDS = ("concrete_en1992_1_1", "concrete_en1992_2")
# Lists that number their objects together.
_NUMBERED_TOGETHER = ("cross_sections", "numerical_cross_sections")

FAILURES = ("error", "missing", "bad base64", "truncated", "corrupt")
ANSWER_MEMBERS = ("input_file", "def_file")


def _refuse(message):
    raise AddonError("ModelError", message)


def _entry(member, entry, classes):
    """(class name, values) of one object entry."""
    if not isinstance(entry, dict) or len(entry) != 1:
        _refuse(f"{member}: an entry is not an object of one member: {entry!r}")
    ((name, values),) = entry.items()
    if name not in classes:
        _refuse(f"{member}: {name!r} is not one of {', '.join(classes)}")
    if not isinstance(values, dict) or list(values)[:2] != ["object_id", "name"]:
        _refuse(f"{member}: the {name} entry does not begin with object_id and name")
    object_id = values["object_id"]
    if type(object_id) is not int:
        _refuse(f"{member}: the {name} entry's object_id {object_id!r} is not an integer")
    return name, values


def check_document(document):
    """The entries of a model document as (member, class name, values), in document order."""
    if not isinstance(document, dict):
        _refuse("The input is not an object")
    if list(document) != MEMBER_NAMES:
        missing = [m for m in MEMBER_NAMES if m not in document]
        extra = [m for m in document if m not in MEMBER_NAMES]
        _refuse(f"The input's members differ from the model document's: missing {missing}, "
                f"unknown {extra}" if missing or extra else "The input's members are out of order")
    entries = []
    together = []
    for member, classes in MEMBERS:
        value = document[member]
        if member in SETTINGS:
            entries.append((member, *_entry(member, value, classes)))
            continue
        if not isinstance(value, list):
            _refuse(f"{member}: not a list")
        ids = []
        for entry in value:
            name, values = _entry(member, entry, classes)
            entries.append((member, name, values))
            ids.append(values["object_id"])
        if member in _OWN_IDS:
            continue
        if member in _NUMBERED_TOGETHER:
            if ids != sorted(ids):
                _refuse(f"{member}: ids {ids} are not in creation order")
            together.extend(ids)
        elif ids != list(range(1, len(ids) + 1)):
            _refuse(f"{member}: ids {ids} do not run 1..{len(ids)}")
    if sorted(together) != list(range(1, len(together) + 1)):
        _refuse(f"cross sections: ids {sorted(together)} do not run 1..{len(together)}")
    return entries


def input_xml(entries):
    """The input file of the entries: UTF-8 XML bytes."""
    # Unprefixed names under a default namespace, declared on the root.
    root = ET.Element("model", {"xmlns": NAMESPACE, "version": "8"})
    for member, name, values in entries:
        attributes = {"member": member, "class": name, "id": str(values["object_id"])}
        if values["name"] is not None:
            attributes["name"] = str(values["name"])
        element = ET.SubElement(root, "object", attributes)
        for key, value in list(values.items())[2:]:
            ET.SubElement(element, "value", {"name": key}).text = json.dumps(value)
    ET.SubElement(root, "def", {"uri": DEF_NAME})
    return ET.tostring(root, encoding="utf-8", xml_declaration=True)


def def_text(document):
    """The .def file of a document: UTF-8 text bytes."""
    lines = [DEF_NAME]
    for member in MEMBER_NAMES:
        value = document[member]
        lines.append(f"{member} {len(value) if isinstance(value, list) else 1}")
    return ("\n".join(lines) + "\n").encode()


def encode(data):
    """The base64 text of a gzip stream of `data` (fixed time stamp: equal data, equal text)."""
    return base64.b64encode(gzip.compress(data, mtime=0)).decode("ascii")


def _damaged(data, kind):
    stream = gzip.compress(data, mtime=0)
    if kind == "bad base64":
        # Five characters of the alphabet: refused by strict and lenient decoders alike.
        return "QUJDR"
    if kind == "truncated":
        return base64.b64encode(stream[:len(stream) // 2]).decode("ascii")
    # A first deflate block of the reserved type.
    return base64.b64encode(stream[:10] + b"\xff" + stream[11:]).decode("ascii")


class FillService:
    """The service's handler, with its scripted failure and the documents it received."""

    def __init__(self):
        self.documents = []
        self._failure = None

    def fail(self, kind, member=None, name="ModelError", message="Template could not be filled"):
        """Script the answers from now on: `kind` one of FAILURES; `member` for all but "error"."""
        if kind not in FAILURES:
            raise ValueError(f"Unknown failure {kind!r}; failures are {', '.join(FAILURES)}")
        if (kind == "error") != (member is None) or member not in (None, *ANSWER_MEMBERS):
            raise ValueError(f"Failure {kind!r} needs a member of {ANSWER_MEMBERS}, not {member!r}"
                             if kind != "error" else "Failure 'error' takes no member")
        self._failure = (kind, member, name, message)

    def __call__(self, body, platform):
        if not isinstance(body, dict) or list(body) != ["input"]:
            _refuse(f"Body members {list(body) if isinstance(body, dict) else body!r} "
                    f"differ from ['input']")
        document = body["input"]
        self.documents.append(document)
        entries = check_document(document)
        if self._failure and self._failure[0] == "error":
            raise AddonError(self._failure[2], self._failure[3])
        files = {"input_file": input_xml(entries), "def_file": def_text(document)}
        answer = {}
        for member, data in files.items():
            kind = self._failure[0] if self._failure and self._failure[1] == member else None
            if kind == "missing":
                continue
            answer[member] = encode(data) if kind is None else _damaged(data, kind)
        return answer


def install(platform):
    """Serve "fillmelvartemplate/v8/jobs/"; returns the service, to script and inspect."""
    service = FillService()
    platform.addon(FILL_PATH, service)
    return service
