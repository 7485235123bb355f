"""The fennick stand-ins of the platform: the template service "fillfennicktemplate/v3/jobs/" and
the worker of the queue "fennick", on formats of their own.

Template service. The request body is {"input": text}: the model JSON, UTF-8, gzip, base64. The
model JSON has the nine members of a fennick model in order; every list member holds [class
name, data] pairs of its classes, the objects numbered 1..n per list (the cross sections of both
kinds together), and every link names an object of its list. A document that breaks a rule fails
the job with "ModelError". The answer holds "input_file", the base64 text of a gzip stream of a
small input XML: a root `FennickInput` with one `CheckSection` element per check section (its
id and description as attributes) holding one `Extreme` element per extreme.

    service = fennick.install(platform)
    service.fail("error")        # the job fails: AddonError
    service.documents            # the model documents received, in order

Worker (`worker(**script)`, served by `platform.stand_in("fennick")`). The job content holds
"body" (the input XML, base64), "return_result_xml", "return_rcs_file", "version" and
"execution_timeout", in that order; anything else fails the job with common.INVALID. The result
holds "body", the base64 text of a UTF-16 result XML (`result_xml`), and "fennick_body" when
"return_rcs_file" is true.

    platform.stand_in("fennick")
    platform.stand_in("fennick", message="Missing input")
"""

from __future__ import annotations

import base64
import gzip
import json
import xml.etree.ElementTree as ET
from typing import TYPE_CHECKING, Any, Iterable
from xml.sax.saxutils import quoteattr

from .common import AddonError, Worker, b64, job_worker, unb64

if TYPE_CHECKING:
    from .server import Platform

FILL_PATH = "fillfennicktemplate/v3/jobs/"

# The members of the model JSON, with the class names of their pairs.
LISTS = [
    ("mat_concrete_list", ("MatConcreteEc2",)),
    ("mat_reinforcement_list", ("MatReinforcementEc2",)),
    ("cross_section_list", ("CrossSectionComponent", "CrossSectionParameter")),
    ("reinforced_cross_section_list", ("ReinforcedCrossSection",)),
    ("check_member_list", ("CheckMember1D",)),
    ("check_section_list", ("StandardCheckSection",)),
    ("attribute_list", ("ConcreteMemberDataEc2",)),
]
MEMBERS = [name for name, _ in LISTS] + ["project_data", "code_settings"]
WORKER_MESSAGES = ("Tarnel Fennick link not found", "Missing input", "Failed creating model",
                   "Failed calculation")
JOB_MEMBERS = ["body", "return_result_xml", "return_rcs_file", "version", "execution_timeout"]


def decode_input(text: str) -> Any:
    """The model JSON of a request's "input"."""
    return json.loads(gzip.decompress(base64.b64decode(text, validate=True)).decode("utf-8"))


def _check(document: Any) -> None:
    if list(document) != MEMBERS:
        raise ValueError(f"members {list(document)}")
    counts: dict[str, int] = {}
    for name, classes in LISTS:
        entries = document[name]
        for number, entry in enumerate(entries, 1):
            class_name, data = entry
            if class_name not in classes:
                raise ValueError(f"{name}: class {class_name}")
            if name != "attribute_list" and data["id"] != number:
                raise ValueError(f"{name}: id {data['id']}")
        counts[name] = len(entries)

    def linked(link: Any, type_name: str, member: str) -> None:
        if link["type_name"] != type_name or not 1 <= link["id"] <= counts[member]:
            raise ValueError(f"link {link}")

    for _, data in document["cross_section_list"]:
        if "material" in data:
            linked(data["material"], "MatConcrete", "mat_concrete_list")
        for component in data.get("components", ()):
            linked(component["material"], "MatConcrete", "mat_concrete_list")
    for _, data in document["reinforced_cross_section_list"]:
        linked(data["cross_section"], "CrossSection", "cross_section_list")
        for bar in data["bars"] + data["stirrups"]:
            linked(bar["material"], "MatReinforcement", "mat_reinforcement_list")
    for _, data in document["check_section_list"]:
        linked(data["check_member"], "CheckMember", "check_member_list")
        linked(data["reinf_section"], "ReinforcedCrossSection", "reinforced_cross_section_list")
    for _, data in document["attribute_list"]:
        linked(data["element"], "CheckMember", "check_member_list")


def input_xml(document: Any) -> bytes:
    """The input XML of a model document."""
    parts = ['<?xml version="1.0" encoding="utf-8"?>\n<FennickInput>\n']
    for _, section in document["check_section_list"]:
        parts.append(f'  <CheckSection id="{section["id"]}" '
                     f'description={quoteattr(section["description"])}>\n')
        for _, extreme in section["extremes"]:
            parts.append(f'    <Extreme description={quoteattr(extreme["description"])}/>\n')
        parts.append("  </CheckSection>\n")
    parts.append("</FennickInput>\n")
    return "".join(parts).encode("utf-8")


class FillService:
    """The service's handler, with its scripted failure and the documents it received."""

    def __init__(self) -> None:
        self.documents: list[Any] = []
        self._failure: tuple[str, str, str] | None = None

    def fail(self, kind: str, name: str = "ModelError", message: str = "Template could not be filled") -> None:
        self._failure = (kind, name, message)

    def __call__(self, body: Any, platform: Platform) -> dict[str, str]:
        if self._failure and self._failure[0] == "error":
            raise AddonError(self._failure[1], self._failure[2])
        try:
            if list(body) != ["input"]:
                raise ValueError("body")
            document = decode_input(body["input"])
            _check(document)
        except (ValueError, KeyError, TypeError, OSError, EOFError) as error:
            raise AddonError("ModelError", str(error)) from error
        self.documents.append(document)
        return {"input_file": b64(gzip.compress(input_xml(document)))}


def install(platform: Platform) -> FillService:
    """Serve "fillfennicktemplate/v3/jobs/"; returns the service, to script and inspect."""
    service = FillService()
    platform.addon(FILL_PATH, service)
    return service


# --- the result XML ---

FORCES = ("N", "Qy", "Qz", "Mx", "My", "Mz")
SHEAR = ("Ved", "Vrd", "Vrdc", "Vrdmax", "Vrdr", "Vrds", "CheckValue")
TORSION = ("Ted", "Trdc", "Trdmax", "Trds", "Trd", "CheckValue")
INTERACTION = ("Ned", "Medy", "Medz", "Ved", "Ted", "CheckValue", "CheckValueShearAndTorsion",
               "CheckValueShearTorsionAndBending")
CRACK = ("N", "My", "Mz", "W", "Wlim", "CheckValue")
STRESS_TYPES = ("Check_7_2_2_Concrete_fck", "Check_7_2_3_Concrete_fck",
                "Check_7_2_5_ReinforcementBars_fyk")


def _values(keys: Iterable[str], base: float) -> str:
    return "".join(f"<{k}>{base + i * 0.125!r}</{k}>" for i, k in enumerate(keys))


def _check_element(kind: str, results: str) -> str:
    return (f"<CheckResult><ResultType>{kind}</ResultType><CheckResults>{results}"
            "</CheckResults></CheckResult>")


def extreme_xml(section_id: int, number: int) -> str:
    """One extreme element with the eight checks, its values derived from the ids."""
    b = section_id + number / 8
    ok = "<Result>OK</Result>"
    forces = _values(FORCES, b)
    checks = [
        _check_element("Capacity", f"<ConcreteCheckResultBase><Fu>{forces}</Fu>"
                                   f"<Fu1>{_values(FORCES, b + 1)}</Fu1>"
                                   f"<CheckValue>{b / 100!r}</CheckValue>{ok}"
                                   "</ConcreteCheckResultBase>"),
        _check_element("Shear", f"<ConcreteCheckResultBase>{_values(SHEAR, b)}{ok}"
                                "</ConcreteCheckResultBase>"),
        _check_element("Torsion", f"<ConcreteCheckResultBase>{_values(TORSION, b)}{ok}"
                                  "</ConcreteCheckResultBase>"),
        _check_element("Interaction", f"<ConcreteCheckResultBase>{_values(INTERACTION, b)}{ok}"
                                      "</ConcreteCheckResultBase>"),
        _check_element("CrackWidth", "".join(
            f"<ConcreteCheckResultBase><Check>CrackWidth{term}</Check>{_values(CRACK, b)}{ok}"
            "</ConcreteCheckResultBase>" for term in ("Short", "Long"))),
        _check_element("Detailing", f"<ConcreteCheckResultBase><CheckValue>{b!r}</CheckValue>"
                                    f"<CheckValueLongReinf>{b / 2!r}</CheckValueLongReinf>"
                                    f"<CheckValueShearReinf>{b / 4!r}</CheckValueShearReinf>"
                                    f"{ok}</ConcreteCheckResultBase>"),
        _check_element("StressLimitation", "".join(
            f"<ConcreteCheckResultBase><Check>StressLimitation{term}</Check>"
            f"<TypeCheck>{kind}</TypeCheck><Stress>{b + i!r}</Stress>"
            f"<CheckValue>{b / 10!r}</CheckValue>{ok}</ConcreteCheckResultBase>"
            for term in ("Short", "Long") for i, kind in enumerate(STRESS_TYPES))),
        _check_element("Fatigue", f"<ConcreteCheckResultBase><Check>Fatigue</Check>"
                                  f"<CheckValue>{b!r}</CheckValue>"
                                  "<DecissionMethod>Method</DecissionMethod>"
                                  f"<InternalForceMax>{forces}</InternalForceMax>"
                                  f"<InternalForceMin>{forces}</InternalForceMin>{ok}"
                                  "</ConcreteCheckResultBase>"
                                  f"<ConcreteCheckResultBase><Check>Shear</Check>"
                                  f"{_values(SHEAR, b)}{ok}<Forces>{forces}</Forces>"
                                  "</ConcreteCheckResultBase>"),
    ]
    return f"<SectionExtremeResult><Number>{number}</Number>{''.join(checks)}</SectionExtremeResult>"


def section_xml(section_id: int, extremes: int) -> str:
    return (f"<SectionConcreteCheckResult><SectionId>{section_id}</SectionId><ExtremeResults>"
            + "".join(extreme_xml(section_id, n) for n in range(1, extremes + 1))
            + "</ExtremeResults></SectionConcreteCheckResult>\n")


def result_xml(sections: Iterable[tuple[int, int]]) -> bytes:
    """The UTF-16 result XML of (section id, number of extremes) pairs."""
    body = "".join(section_xml(i, n) for i, n in sections)
    text = f'<?xml version="1.0" encoding="utf-16"?>\n<ResultsOfCheck>\n{body}</ResultsOfCheck>\n'
    return text.encode("utf-16")


def worker(**script: Any) -> Worker:
    """Reads the input XML and answers the result XML of its check sections."""

    def answer(job: Any) -> dict[str, str]:
        if list(job) != JOB_MEMBERS:
            raise ValueError(f"members {list(job)}")
        root = ET.fromstring(unb64(job["body"]))
        sections = [(int(s.attrib["id"]), len(s.findall("Extreme"))) for s in root.iter("CheckSection")]
        result = {"body": b64(result_xml(sections))}
        if job["return_rcs_file"]:
            result["fennick_body"] = b64(b"FENNICK\n" + unb64(job["body"]))
        return result

    return job_worker(answer, **script)
