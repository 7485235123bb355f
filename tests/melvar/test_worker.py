"""devplatform's "melvar" worker, called with job contents directly: its checks of the content,
its answer per result type, its output XML and its scripted failures."""

import base64
import io
import json
import xml.etree.ElementTree as ET

import pytest

import tarnel.external.melvar.melvar as mm
import tarnel.external.melvar.object as mo
from devplatform import melvar
from devplatform.common import INVALID
from devplatform.workers import WORKERS


def b64(data):
    return base64.b64encode(data).decode()


def small_model():
    m = mm.Model()
    n1, n2 = m.create_node("K1", 0, 0, 0), m.create_node("K2", 5, 0, 0)
    m.create_node("K3", 5, 5, 0)
    section = m.create_circular_cross_section("C", mo.Material(1, "C30/37"), 0.3)
    m.create_beam(n1, n2, section)
    group = m.create_load_group("LG1", mo.LoadGroup.LoadOption.PERMANENT)
    dead = m.create_permanent_load_case("LC1", "dead", group,
                                        mo.LoadCase.PermanentLoadType.SELF_WEIGHT,
                                        mo.LoadCase.Direction.NEG_Z)
    live = m.create_variable_load_case("LC2", "live", group, mo.LoadCase.VariableLoadType.STATIC,
                                       mo.LoadCase.Specification.STANDARD,
                                       mo.LoadCase.Duration.SHORT)
    uls = m.create_load_combination("C1", mo.LoadCombination.Type.EN_ULS_SET_B,
                                    {dead: 1.35, live: 1.5})
    m.create_result_class("UGT", [uls])
    m.create_result_class("SLS", [uls])
    return m


XML = melvar.input_xml(melvar.check_document(small_model()._serialize()))


def xml_with_defs(*defs):
    """An input XML whose def elements are `defs`: (namespace, uri or None) pairs."""
    root = ET.Element("model")
    for namespace, uri in defs:
        ET.SubElement(root, f"{{{namespace}}}def", {} if uri is None else {"uri": uri})
    return ET.tostring(root)


def files(xml=XML, def_name=melvar.DEF_NAME):
    return [{"filename": "melvar_input.xml", "type": "xml", "body": b64(xml)},
            {"filename": def_name, "type": "def", "body": b64(b"DEF")},
            {"filename": "melvar_model.esa", "type": "esa", "body": b64(b"ESA\x00\xff")}]


def members(**changes):
    job = {"files": files(), "calculation_setting": "LIN", "xml_doc_name": "output",
           "result_type": "MODEL", "result_extension": "esa", "output_document": "",
           "version": 2, "execution_timeout": 25}
    job.update(changes)
    return job


def content(**changes):
    return json.dumps(members(**changes)).encode()


def without(name):
    job = members()
    del job[name]
    return json.dumps(job).encode()


def reordered():
    job = members()
    items = list(job.items())
    items[1], items[2] = items[2], items[1]
    return json.dumps(dict(items)).encode()


def changed_file(index, **entry):
    job_files = files()
    job_files[index] = {**job_files[index], **entry}
    return content(files=job_files)


NS = melvar.namespace()

MALFORMED = {
    "not JSON": b"{not json",
    "not an object": b"[]",
    "member missing": without("output_document"),
    "member unknown": content(extra=1),
    "members out of order": reordered(),
    "version 1": content(version=1),
    "time-out as text": content(execution_timeout="25"),
    "files not a list": content(files={"xml": files()[0]}),
    "two files": content(files=files()[:2]),
    "file members out of order": content(
        files=[dict(reversed(list(files()[0].items()))), *files()[1:]]),
    "xml file misnamed": changed_file(0, filename="input.xml"),
    "esa file of another type": changed_file(2, type="xml"),
    "def file of another type": changed_file(1, type="esa"),
    "body not base64": changed_file(2, body="%%%%"),
    "body with a line break": changed_file(2, body=b64(b"ESA") + "\n"),
    "input XML not well-formed": content(files=files(xml=b"<model><def uri='x'>")),
    "def name mismatch": changed_file(1, filename="other.def"),
    "def name of the first def element": content(files=files(
        xml=xml_with_defs((NS, "first.def"), (NS, "last.def")), def_name="first.def")),
    "no def element, empty name": content(files=files(xml=xml_with_defs(), def_name="")),
    "def element without uri": content(files=files(
        xml=xml_with_defs((NS, "a.def"), (NS, None)), def_name="")),
    "def element of another namespace": content(files=files(
        xml=xml_with_defs(("urn:other", "melvar_model.def")))),
    "unknown calculation setting": content(calculation_setting="FAST"),
    "result type by member name": content(result_type="NONE", result_extension="xml"),
    "extension of another result type": content(result_type="MODEL", result_extension="xml"),
    "report without a document": content(result_type="ENGINEERING_REPORT",
                                         result_extension="pdf", output_document=""),
    "report with None": content(result_type="ENGINEERING_REPORT", result_extension="pdf",
                                output_document=None),
    "doc name a number": content(xml_doc_name=5),
}


@pytest.mark.parametrize("job", MALFORMED.values(), ids=MALFORMED)
def test_malformed_content_fails_the_job(job):
    assert WORKERS["melvar"]()(job) == ("FAILED", INVALID, None)


def test_last_def_element_names_the_def_file():
    xml = xml_with_defs((NS, "first.def"), ("urn:other", "other.def"), (NS, "last.def"))
    status, _, _ = WORKERS["melvar"]()(content(files=files(xml=xml, def_name="last.def")))
    assert status == "SUCCESS"


@pytest.mark.parametrize("xml, name", [
    (XML, melvar.DEF_NAME),
    (xml_with_defs((NS, "a.def"), ("urn:other", "b.def")), "a.def"),
    (xml_with_defs(), ""),
    (xml_with_defs((NS, "a.def"), (NS, None)), None),
])
def test_def_name_agrees_with_the_kit(xml, name):
    assert melvar.def_name(xml) == name
    assert mm.MelvarAnalysis.get_xml_def_name(io.BytesIO(xml)) == name


@pytest.mark.parametrize("result_type, extension, document, extra", [
    ("XML", "xml", "", None),
    ("MODEL", "esa", None, "esa_model"),
    ("ENGINEERING_REPORT", "pdf", "Report (main)", "engineering_report"),
])
@pytest.mark.parametrize("setting", ["LIN", "TID"])
def test_members_per_result_type(result_type, extension, document, extra, setting):
    status, message, result = WORKERS["melvar"]()(content(
        result_type=result_type, result_extension=extension, output_document=document,
        calculation_setting=setting))
    assert (status, message) == ("SUCCESS", "")
    assert list(result) == ["output_xml"] + ([extra] if extra else [])
    if extra == "esa_model":
        assert base64.b64decode(result[extra]) == melvar.updated_model(b"ESA\x00\xff", setting)
    if extra == "engineering_report":
        report = base64.b64decode(result[extra])
        assert report.startswith(b"%PDF-") and b"(Report \\(main\\))" in report
        assert report == melvar.engineering_report(document)


def test_kit_content_accepted():
    """The content that MelvarAnalysis writes, between the framework's braces and members."""
    doc = small_model()._serialize()
    analysis = mm.MelvarAnalysis(io.BytesIO(XML), io.BytesIO(melvar.def_text(doc)),
                                 io.BytesIO(b"ESA"), mm.CalcSetting.NEL, None,
                                 result_type=mm.ResultType.ENGINEERING_REPORT,
                                 output_document="Report")
    w = io.StringIO()
    analysis._write_job_content(w)
    job = "{" + w.getvalue() + ', "version": 2, "execution_timeout": 7}'
    status, _, result = WORKERS["melvar"]()(job.encode())
    assert status == "SUCCESS" and list(result) == ["output_xml", "engineering_report"]


def read_tables(xml):
    """[(name, {result name: {title: values}})] of every table of an output XML."""
    ns = {"m": NS}
    tables = []
    for table in ET.fromstring(xml).iter(f"{{{NS}}}table"):
        results = {}
        for result in table.find("m:obj", ns):
            titles = [cell.get("t") for cell in result.find("m:h", ns)]
            rows = [{cell.tag.partition("}")[2]: cell.get("v") for cell in row}
                    for row in result.findall("m:row", ns)]
            name = result.get("h", result.tag.partition("}")[2])
            results[name] = {t: [row.get(f"p{k}") for row in rows] for k, t in enumerate(titles)}
        tables.append((table.get("name"), results))
    return tables


def output(**options):
    status, _, result = WORKERS["melvar"](**options)(content(result_type="XML",
                                                             result_extension="xml"))
    assert status == "SUCCESS"
    return base64.b64decode(result["output_xml"], validate=True)


def test_output_tables():
    tables = read_tables(output())
    names = [name for name, _ in tables]
    assert names == ["Cross sections", "Nodes", "Beams", "Load cases", "Load groups",
                     "Load combinations", "Result classes", "Mesh setup", "Solver setup",
                     "Project data",
                     "Result classes - UGT", "Nodes", "Beams",
                     "Result classes - SLS", "Nodes", "Beams"]
    by_name = dict(tables[:10])
    nodes = by_name["Nodes"]["Node"]
    assert list(nodes) == ["Name", "Id", "x", "y", "z"]
    assert nodes["Name"] == ["K1", "K2", "K3"] and nodes["x"] == ["0.0", "5.0", "5.0"]
    # One result element per class; a value that a class's object lacks has no cell.
    cases = by_name["Load cases"]
    assert list(cases) == ["PermanentLoadCase", "VariableLoadCase"]
    assert cases["PermanentLoadCase"]["direction"] == ["0"]
    assert "direction" not in cases["VariableLoadCase"]
    assert tables[10][1] == {"ResultClass": {"Name": ["UGT"], "Id": ["1"], "combinations": ["[1]"]}}
    for k, (_, (_, displacements), (_, forces)) in enumerate([tables[10:13], tables[13:16]], 1):
        assert displacements == {"Displacements": {
            "Node": ["K1", "K2", "K3"], "Uz": [melvar.displacement(k, i) for i in (1, 2, 3)]}}
        assert forces == {"Forces": {"Beam": ["B1"], "N": [melvar.normal_force(k, 1)]}}
    assert tables[11] != tables[14]


def test_output_root_names_the_document():
    root = ET.fromstring(output())
    assert (root.tag, root.get("name")) == (f"{{{NS}}}project", "output")


@pytest.mark.parametrize("size", [1, 300_000, 3_000_000])
def test_large_output(size):
    xml = output(size=size)
    assert len(xml) >= size
    tables = read_tables(xml)
    (name, big), rest = tables[0], tables[1:]
    assert name == melvar.BIG_TABLE and list(big) == ["Mesh nodes"]
    column = big["Mesh nodes"]["Node"]
    block = [f"M{k}" for k in range(1, 101)]
    assert len(column) % 100 == 0 and column == block * (len(column) // 100)
    assert rest == read_tables(output())


@pytest.mark.parametrize("message", [*melvar.EXIT_STATUSES,
                                     "Melvar execution error: exit status 10",
                                     "Any worker message"])
def test_scripted_failures(message):
    worker = WORKERS["melvar"](message=message)
    assert worker(content()) == ("FAILED", message, None)
    assert WORKERS["melvar"](message=message, status="TIMEOUT")(b"") == ("TIMEOUT", message, None)
