"""The melvar stand-ins of the platform: the template service "fillmelvartemplate/v8/jobs/" and
the worker of the queue "melvar", on formats of their own.

Template service. The request body is {"input": model document}: the 49 members of a model
document in order, each list member a list of object entries ({class name: {"object_id", "name",
...}}) of the member's classes, and the three settings members one entry each. Within each list
member that numbers its objects the ids run 1..n; the two cross-section members number their
objects together; the concrete members hold the caller's ids. A document that breaks a rule fails
the job with "ModelError".

The answer holds "input_file" and "def_file", each the base64 text of a gzip stream. The input
file is an XML document in melvar's namespace (`namespace()`): a root `model` with one `object`
element per entry (its member, class, id and name as attributes, one `value` element per further
value, holding the value's JSON text) and a `def` element whose `uri` names the .def file. The
.def file is a text of its own: its name, then one line per member with the member's number of
objects.

    service = melvar.install(platform)
    service.fail("error")                           # the job fails: AddonError
    service.fail("missing", member="def_file")      # the member is left out of the answer
    service.fail("bad base64", member="input_file")  # the member's text is not base64
    service.fail("truncated", member="input_file")  # a gzip stream without its end
    service.fail("corrupt", member="def_file")      # a gzip stream with invalid deflate data
    service.documents                               # the model documents received, in order

Worker (`worker(**script)`, served by `platform.stand_in("melvar")`). The job content holds
"files" (the input XML, the .def file under the name that the input XML's last def element gives,
the .esa model), "calculation_setting", "xml_doc_name", "result_type", "result_extension",
"output_document", "version" 2 and "execution_timeout", in that order; anything else fails the
job with common.INVALID. The result holds "output_xml", plus "esa_model" with the result type
MODEL or "engineering_report" with ENGINEERING_REPORT. The output XML, in melvar's namespace,
has one table per member of the input XML's objects ("Nodes", "Load cases", ...: one result
element per class, a column per value), then per result class a table "Result classes - <name>"
followed by its own "Nodes" and "Beams" tables of displacements and forces.

    platform.stand_in("melvar")
    platform.stand_in("melvar", message="Melvar execution error: exit status 6")
    platform.stand_in("melvar", size=50_000_000)  # a table "Mesh results" first, of ~50 MB
"""

from __future__ import annotations

import base64
import gzip
import io
import json
import xml.etree.ElementTree as ET
from typing import TYPE_CHECKING, Any, Iterable, NoReturn, Sequence

from .common import AddonError, Worker, b64, job_worker, unb64

if TYPE_CHECKING:
    from .server import Platform

# One object entry of a model document: (member, class name, values).
Entry = tuple[str, str, dict[str, Any]]
# An object of the input XML: (id, name, {value name: cell value}).
XmlObject = tuple[Any, Any, dict[Any, Any]]

FILL_PATH = "fillmelvartemplate/v8/jobs/"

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


def namespace() -> str:
    """melvar's namespace URI, that of its input and output XML: the kit's
    `OutputFileParser._NS["melvar"]`."""
    from tarnel.external.melvar.melvar import OutputFileParser

    return OutputFileParser._NS["melvar"]


def _refuse(message: str) -> NoReturn:
    raise AddonError("ModelError", message)


def _entry(member: str, entry: Any, classes: Sequence[str]) -> tuple[str, dict[str, Any]]:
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


def check_document(document: Any) -> list[Entry]:
    """The entries of a model document as (member, class name, values), in document order."""
    if not isinstance(document, dict):
        _refuse("The input is not an object")
    if list(document) != MEMBER_NAMES:
        missing = [m for m in MEMBER_NAMES if m not in document]
        extra = [m for m in document if m not in MEMBER_NAMES]
        _refuse(f"The input's members differ from the model document's: missing {missing}, "
                f"unknown {extra}" if missing or extra else "The input's members are out of order")
    entries: list[Entry] = []
    together: list[Any] = []
    for member, classes in MEMBERS:
        value = document[member]
        if member in SETTINGS:
            entries.append((member, *_entry(member, value, classes)))
            continue
        if not isinstance(value, list):
            _refuse(f"{member}: not a list")
        ids: list[Any] = []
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


def input_xml(entries: Iterable[Entry]) -> bytes:
    """The input file of the entries: UTF-8 XML bytes."""
    # Unprefixed names under a default namespace, declared on the root.
    root = ET.Element("model", {"xmlns": namespace(), "version": "8"})
    for member, name, values in entries:
        attributes = {"member": member, "class": name, "id": str(values["object_id"])}
        if values["name"] is not None:
            attributes["name"] = str(values["name"])
        element = ET.SubElement(root, "object", attributes)
        for key, value in list(values.items())[2:]:
            ET.SubElement(element, "value", {"name": key}).text = json.dumps(value)
    ET.SubElement(root, "def", {"uri": DEF_NAME})
    document: bytes = ET.tostring(root, encoding="utf-8", xml_declaration=True)
    return document


def def_text(document: Any) -> bytes:
    """The .def file of a document: UTF-8 text bytes."""
    lines = [DEF_NAME]
    for member in MEMBER_NAMES:
        value = document[member]
        lines.append(f"{member} {len(value) if isinstance(value, list) else 1}")
    return ("\n".join(lines) + "\n").encode()


def encode(data: bytes) -> str:
    """The base64 text of a gzip stream of `data` (fixed time stamp: equal data, equal text)."""
    return base64.b64encode(gzip.compress(data, mtime=0)).decode("ascii")


def _damaged(data: bytes, kind: str) -> str:
    stream = gzip.compress(data, mtime=0)
    if kind == "bad base64":
        # Refused by strict and lenient decoders alike: a lenient one, skipping the space and the
        # "!", is left with nine characters.
        return "not base64!"
    if kind == "truncated":
        return base64.b64encode(stream[:len(stream) // 2]).decode("ascii")
    # A first deflate block of the reserved type.
    return base64.b64encode(stream[:10] + b"\xff" + stream[11:]).decode("ascii")


class FillService:
    """The service's handler, with its scripted failure and the documents it received."""

    def __init__(self) -> None:
        self.documents: list[Any] = []
        self._failure: tuple[str, str | None, str, str] | None = None

    def fail(self, kind: str, member: str | None = None, name: str = "ModelError",
             message: str = "Template could not be filled") -> None:
        """Script the answers from now on: `kind` one of FAILURES; `member` for all but "error"."""
        if kind not in FAILURES:
            raise ValueError(f"Unknown failure {kind!r}; failures are {', '.join(FAILURES)}")
        if (kind == "error") != (member is None) or member not in (None, *ANSWER_MEMBERS):
            raise ValueError(f"Failure {kind!r} needs a member of {ANSWER_MEMBERS}, not {member!r}"
                             if kind != "error" else "Failure 'error' takes no member")
        self._failure = (kind, member, name, message)

    def __call__(self, body: Any, platform: Platform) -> dict[str, str]:
        if not isinstance(body, dict) or list(body) != ["input"]:
            _refuse(f"Body members {list(body) if isinstance(body, dict) else body!r} "
                    f"differ from ['input']")
        document = body["input"]
        self.documents.append(document)
        entries = check_document(document)
        if self._failure and self._failure[0] == "error":
            raise AddonError(self._failure[2], self._failure[3])
        files = {"input_file": input_xml(entries), "def_file": def_text(document)}
        answer: dict[str, str] = {}
        for member, data in files.items():
            kind = self._failure[0] if self._failure and self._failure[1] == member else None
            if kind == "missing":
                continue
            answer[member] = encode(data) if kind is None else _damaged(data, kind)
        return answer


def install(platform: Platform) -> FillService:
    """Serve "fillmelvartemplate/v8/jobs/"; returns the service, to script and inspect."""
    service = FillService()
    platform.addon(FILL_PATH, service)
    return service


# --- the worker of the queue "melvar" ---

CALC_SETTINGS = ("NONE", "NOC", "LIN", "NEL", "EIG", "STB", "INF", "MOB", "TDA", "SLN", "PHA",
                 "NPH", "CSS", "NST", "TID")
# Result type: the extension that the job names with it.
RESULT_EXTENSIONS = {"XML": "xml", "MODEL": "esa", "ENGINEERING_REPORT": "pdf"}
JOB_MEMBERS = ("files", "calculation_setting", "xml_doc_name", "result_type", "result_extension",
               "output_document", "version", "execution_timeout")
# (filename, type) of the three files; the .def file's name is the input XML's.
JOB_FILES = (("melvar_input.xml", "xml"), (None, "def"), ("melvar_model.esa", "esa"))
EXIT_STATUSES = tuple(f"Melvar execution error: exit status {n}" for n in range(1, 10))
BIG_TABLE = "Mesh results"
# Distinct rows of the big table, repeated as a block until the document reaches its size.
_BIG_BLOCK = 100


def def_name(xml: bytes) -> str | None:
    """The `uri` of the input XML's last def element in melvar's namespace; "" without one."""
    tag = f"{{{namespace()}}}def"
    name: str | None = ""
    try:
        for _, element in ET.iterparse(io.BytesIO(xml)):
            if element.tag == tag:
                name = element.get("uri")
    except ET.ParseError as error:
        raise ValueError(f"input XML: {error}") from error
    return name


def updated_model(esa: bytes, calculation_setting: str) -> bytes:
    """The "esa_model" bytes of an .esa input."""
    return f"ESA {calculation_setting}\n".encode() + esa


def engineering_report(output_document: str) -> bytes:
    """The "engineering_report" bytes: a small PDF-like document naming `output_document`."""
    name = output_document.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    return (b"%PDF-1.4\n1 0 obj << /Title (" + name.encode() + b") >> endobj\n"
            b"trailer << /Info 1 0 R >>\n%%EOF\n")


def table_name(member: str) -> str:
    """The output table of a member's objects: "nodes" gives "Nodes", "load_cases" "Load cases"."""
    return member.replace("_", " ").capitalize()


def displacement(result_class: int, node_id: int) -> str:
    """Uz of a node in the k-th result class's "Nodes" table, as written."""
    return repr(-0.25 * result_class * node_id)


def normal_force(result_class: int, beam_id: int) -> str:
    """N of a beam in the k-th result class's "Beams" table, as written."""
    return repr(10.0 * result_class + beam_id)


def _sub(parent: ET.Element, tag: str, **attributes: str) -> ET.Element:
    # Unprefixed: the root declares melvar's namespace as the default one.
    return ET.SubElement(parent, tag, attributes)


def _result(obj: ET.Element, tag: str, titles: Iterable[str], rows: Iterable[Iterable[Any]],
            h: str | None = None) -> ET.Element:
    """A result element: header cells h0.. titled `titles`, one row per item of `rows`, each a
    list of values (None: the cell without "v"; ... (Ellipsis): no cell)."""
    element = _sub(obj, tag, **({} if h is None else {"h": h}))
    header = _sub(element, "h")
    for k, title in enumerate(titles):
        _sub(header, f"h{k}", t=title)
    for values in rows:
        row = _sub(element, "row")
        for k, value in enumerate(values):
            if value is not ...:
                _sub(row, f"p{k}", **({} if value is None else {"v": value}))
    return element


def _cell(text: Any) -> Any:
    """The cell value of a value element's JSON text: a text as itself, null as no value."""
    value = json.loads(text)
    return None if value is None else value if isinstance(value, str) else text


def _objects(root: ET.Element, ns: str) -> dict[Any, dict[Any, list[XmlObject]]]:
    """{member: {class: [(id, name, {value name: cell value})]}}, in document order."""
    members: dict[Any, dict[Any, list[XmlObject]]] = {}
    for element in root.iter(f"{{{ns}}}object"):
        values = {v.get("name"): _cell(v.text) for v in element.iter(f"{{{ns}}}value")}
        members.setdefault(element.get("member"), {}).setdefault(element.get("class"), []).append(
            (element.get("id"), element.get("name"), values))
    return members


def _object_results(obj: ET.Element, classes: dict[Any, list[XmlObject]]) -> None:
    for cls, objects in classes.items():
        keys = list(dict.fromkeys(key for _, _, values in objects for key in values))
        rows = [[name, object_id, *(values.get(key, ...) for key in keys)]
                for object_id, name, values in objects]
        _result(obj, cls, ["Name", "Id", *keys], rows)


def output_xml(xml: bytes, *, doc_name: str | None = None, size: int = 0) -> bytes:
    """The output XML of an input XML: one table per member of its objects, then per result class
    a table "Result classes - <name>" and its "Nodes" and "Beams" tables; with `size`, a table
    BIG_TABLE first whose rows make the document at least `size` bytes long."""
    ns = namespace()
    members = _objects(ET.fromstring(xml), ns)
    root = ET.Element("project", {"xmlns": ns, **({} if doc_name is None else {"name": doc_name})})
    if size:
        big = _sub(_sub(root, "table", name=BIG_TABLE), "obj")
        _result(big, "res", ["Node", "Ux", "Uz"],
                [[f"M{k}", repr(0.001 * k), repr(-0.002 * k)] for k in range(1, _BIG_BLOCK + 1)],
                h="Mesh nodes")
    for member, classes in members.items():
        _object_results(_sub(_sub(root, "table", name=table_name(member)), "obj"), classes)
    nodes = [o for objects in members.get("nodes", {}).values() for o in objects]
    beams = [o for objects in members.get("beams", {}).values() for o in objects]
    result_classes = [(cls, o) for cls, objects in members.get("result_classes", {}).items()
                      for o in objects]
    for k, (cls, result_class) in enumerate(result_classes, 1):
        parent = _sub(root, "table", name=f"Result classes - {result_class[1]}")
        _object_results(_sub(parent, "obj"), {cls: [result_class]})
        _result(_sub(_sub(root, "table", name="Nodes"), "obj"), "res",
                ["Node", "Uz"], [[name, displacement(k, int(i))] for i, name, _ in nodes],
                h="Displacements")
        _result(_sub(_sub(root, "table", name="Beams"), "obj"), "res",
                ["Beam", "N"], [[name, normal_force(k, int(i))] for i, name, _ in beams],
                h="Forces")
    document: bytes = ET.tostring(root, encoding="utf-8", xml_declaration=True)
    if not size:
        return document
    # The big table's rows are the document's first; repeat them as one block.
    start = document.index(b"<row>")
    end = document.index(b"</res>", start)
    block = document[start:end]
    repeats = max(1, -(-(size - len(document)) // len(block)) + 1)
    return b"".join([document[:start], block * repeats, document[end:]])


def worker(*, size: int = 0, **script: Any) -> Worker:
    """The "melvar" worker: checks the job content and answers "output_xml" (with `size`, at least
    that many bytes long), plus "esa_model" or "engineering_report" as the result type asks."""

    def answer(job: Any) -> dict[str, str]:
        if list(job) != list(JOB_MEMBERS) or job["version"] != 2 or \
                type(job["execution_timeout"]) is not int:
            raise ValueError(f"members {list(job)}")
        files = job["files"]
        if type(files) is not list or len(files) != len(JOB_FILES):
            raise ValueError("files")
        bodies: list[bytes] = []
        for entry, (filename, kind) in zip(files, JOB_FILES):
            if list(entry) != ["filename", "type", "body"] or entry["type"] != kind or \
                    filename not in (None, entry["filename"]):
                raise ValueError(f"file {entry!r:.80}")
            bodies.append(unb64(entry["body"]))
        xml, _, esa = bodies
        name = def_name(xml)
        if not name or files[1]["filename"] != name:
            raise ValueError(f"def file {files[1]['filename']!r}, the input XML names {name!r}")
        setting, result_type = job["calculation_setting"], job["result_type"]
        doc_name, document = job["xml_doc_name"], job["output_document"]
        if setting not in CALC_SETTINGS or type(result_type) is not str or \
                RESULT_EXTENSIONS.get(result_type) != job["result_extension"]:
            raise ValueError("options")
        if not isinstance(doc_name, (str, type(None))) or \
                not isinstance(document, (str, type(None))):
            raise ValueError("names")
        if result_type == "ENGINEERING_REPORT" and not document:
            raise ValueError("no output document")
        result = {"output_xml": b64(output_xml(xml, doc_name=doc_name, size=size))}
        if result_type == "MODEL":
            result["esa_model"] = b64(updated_model(esa, setting))
        elif result_type == "ENGINEERING_REPORT":
            assert document  # refused above when missing
            result["engineering_report"] = b64(engineering_report(document))
        return result

    return job_worker(answer, **script)
