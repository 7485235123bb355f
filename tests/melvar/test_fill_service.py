"""devplatform's melvar template service, "fillmelvartemplate/v8/jobs/", called over HTTP through
tarnel.core._post_on_addon_endpoint: its checks of the model document, its answer and its
scripted failures."""

import base64
import binascii
import copy
import gzip
import json
import xml.etree.ElementTree as ET
import zlib

import pytest

import tarnel.core
from devplatform import melvar
from tarnel.errors import InternalError

# The model document's members, in order.
MEMBERS = (
    "concrete_en1992_1_1", "concrete_en1992_2", "layers", "nonlinear_functions", "subsoils",
    "orthotropy_objects", "selections", "cross_sections", "numerical_cross_sections", "nodes",
    "beams", "cross_links", "arbitrary_profiles", "hinges_on_beam", "sections_on_beam", "planes",
    "open_slabs", "internal_edges", "rigid_arms", "point_supports", "point_supports_line",
    "line_supports_line", "line_supports_surface", "surface_supports", "hinges_on_plane",
    "load_cases", "load_groups", "load_combinations", "nonlinear_load_combinations",
    "result_classes", "point_loads_node", "point_loads", "point_moments_node", "line_loads",
    "line_moments_on_beam", "line_moments_on_plane", "line_force_surface_list", "surface_loads",
    "thermal_loads", "thermal_surface_loads", "free_surface_loads", "free_line_loads",
    "free_point_loads", "integration_strips", "averaging_strips", "sections_on_plane",
    "mesh_setup", "solver_setup", "project_data",
)

NS = {"m": melvar.namespace()}


def entry(cls, object_id, name="", **values):
    return {cls: {"object_id": object_id, "name": name, **values}}


def document():
    """A small model: concrete, a layer, three cross sections, two nodes, a beam, load cases."""
    doc = {member: [] for member in MEMBERS}
    material = {"id": 1, "name": "C30/37"}
    doc.update(
        concrete_en1992_1_1=[entry("Concrete", 7, "C30/37", part="GENERAL", e_modulus=33e9)],
        concrete_en1992_2=[entry("Concrete", 7, "C30/37 B", part="BRIDGES")],
        layers=[entry("Layer", 1, "Layer1")],
        cross_sections=[entry("RectangularCrossSection", 1, "R1", material=material,
                              width=0.3, height=0.5),
                        entry("LibraryCrossSection", 3, "L3", material=material, section=1,
                              profile="HEA200")],
        numerical_cross_sections=[entry("NumericalCrossSection", 2, "N2", material=material,
                                        A=0.01)],
        nodes=[entry("Node", 1, "K1", x=0.0, y=0.0, z=0.0),
               entry("Node", 2, "K2", x=5.0, y=0.0, z=0.0)],
        beams=[entry("Beam", 1, "B1", begin_node=1, end_node=2, cross_section=1, layer=None)],
        load_cases=[entry("PermanentLoadCase", 1, "LC1", load_type="SELF_WEIGHT"),
                    entry("VariableLoadCase", 2, "LC2", load_group=1)],
        load_groups=[entry("LoadGroup", 1, "LG1", load_group_type="VARIABLE")],
        mesh_setup=entry("MeshSetup", 1, average_1d=1.0, average_2d=1.0, division_2d_1d=50),
        solver_setup=entry("SolverSetup", 1, neglect_shear_force_deformation=None),
        project_data=entry("ProjectData", 1, name_=None, author="QA"),
    )
    return doc


@pytest.fixture
def service(platform):
    return melvar.install(platform)


def post(body, **options):
    return tarnel.core._post_on_addon_endpoint(melvar.FILL_PATH, body, timeout=60, **options)


def decoded(text):
    return gzip.decompress(base64.b64decode(text))


def test_answer(platform, service):
    doc = document()
    answer = post({"input": doc})
    assert list(answer) == ["input_file", "def_file"]
    assert service.documents == [doc]
    assert [r.json for r in platform.requests if r.method == "POST"] == [{"input": doc}]

    root = ET.fromstring(decoded(answer["input_file"]))
    assert root.tag == f"{{{melvar.namespace()}}}model"
    objects = root.findall("m:object", NS)
    expected = [(member, *next(iter(e.items())))
                for member in MEMBERS
                for e in (doc[member] if isinstance(doc[member], list) else [doc[member]])]
    assert [(o.get("member"), o.get("class"), o.get("id"), o.get("name")) for o in objects] == [
        (member, cls, str(values["object_id"]), values["name"]) for member, cls, values in expected]
    for element, (_, _, values) in zip(objects, expected):
        assert {v.get("name"): json.loads(v.text) for v in element.findall("m:value", NS)} == {
            k: v for k, v in values.items() if k not in ("object_id", "name")}
    assert [d.get("uri") for d in root.findall("m:def", NS)] == [melvar.DEF_NAME]

    lines = decoded(answer["def_file"]).decode().splitlines()
    assert lines[0] == melvar.DEF_NAME
    assert lines[1:] == [f"{m} {len(doc[m]) if isinstance(doc[m], list) else 1}" for m in MEMBERS]


def test_answers_are_stable(service):
    assert post({"input": document()}) == post({"input": document()})


def changed(change):
    doc = document()
    change(doc)
    return doc


def drop(member):
    return lambda doc: doc.pop(member)


def swap(doc):
    items = list(doc.items())
    items[25], items[26] = items[26], items[25]
    doc.clear()
    doc.update(items)


REFUSED = {
    "missing member": (changed(drop("project_data")), "missing ['project_data']"),
    "unknown member": (changed(lambda d: d.update(extra=[])), "unknown ['extra']"),
    "members out of order": (changed(swap), "out of order"),
    "entry of another class": (
        changed(lambda d: d["nodes"].append(entry("Beam", 3))), "nodes: 'Beam' is not one of Node"),
    "entry of two members": (
        changed(lambda d: d["beams"][0].update(entry("Node", 2))), "beams: an entry is not an object"),
    "entry without object_id first": (
        changed(lambda d: d["layers"].__setitem__(0, {"Layer": {"name": "L", "object_id": 1}})),
        "layers: the Layer entry does not begin with object_id and name"),
    "id not an integer": (
        changed(lambda d: d["layers"].__setitem__(0, entry("Layer", 1.0))), "not an integer"),
    "ids not consecutive": (
        changed(lambda d: d["nodes"][1]["Node"].update(object_id=3)), "nodes: ids [1, 3] do not"),
    "ids not from 1": (
        changed(lambda d: d["beams"][0]["Beam"].update(object_id=2)), "beams: ids [2] do not"),
    "cross-section ids shared": (
        changed(lambda d: d["numerical_cross_sections"][0]["NumericalCrossSection"].update(
            object_id=3)), "cross sections: ids [1, 3, 3] do not run 1..3"),
    "cross-section ids out of order": (
        changed(lambda d: d["cross_sections"].reverse()), "cross_sections: ids [3, 1] are not"),
    "setting as a list": (
        changed(lambda d: d.update(mesh_setup=[d["mesh_setup"]])), "mesh_setup: an entry is not"),
    "list member not a list": (changed(lambda d: d.update(nodes={})), "nodes: not a list"),
}


@pytest.mark.parametrize("doc, message", REFUSED.values(), ids=REFUSED.keys())
def test_refused_documents(service, doc, message):
    with pytest.raises(InternalError) as refused:
        post({"input": doc})
    assert message in str(refused.value)


def test_refused_body(service):
    with pytest.raises(InternalError, match=r"Body members \['input', 'x'\] differ"):
        post({"input": document(), "x": 1})


def test_accepted_documents(service):
    # The caller's concrete ids, repeated; an empty model; a model with plain data only.
    empty = {m: [] for m in MEMBERS} | {m: document()[m] for m in melvar.SETTINGS}
    for doc in [changed(lambda d: d["concrete_en1992_2"][0]["Concrete"].update(object_id=99)),
                empty]:
        assert set(post({"input": doc})) == {"input_file", "def_file"}
    assert ET.fromstring(decoded(post({"input": empty})["input_file"])).findall(
        "m:object", NS)[0].get("class") == "MeshSetup"


class ModelProblem(Exception):
    pass


def test_scripted_error(service):
    service.fail("error", name="TemplateError", message="Template could not be filled")
    with pytest.raises(InternalError, match="^Template could not be filled$"):
        post({"input": document()})
    with pytest.raises(ModelProblem, match="^Template could not be filled$"):
        post({"input": document()}, error_mapping={"TemplateError": ModelProblem})
    assert len(service.documents) == 2


def outcome(run):
    try:
        return run()
    except Exception as error:
        return type(error)


@pytest.mark.parametrize("member", melvar.ANSWER_MEMBERS)
@pytest.mark.parametrize("kind, expected", [
    ("missing", KeyError), ("bad base64", binascii.Error), ("truncated", EOFError),
    ("corrupt", zlib.error),
])
def test_scripted_answer_failures(service, member, kind, expected):
    good = post({"input": document()})
    service.fail(kind, member=member)
    answer = post({"input": document()})
    assert outcome(lambda: decoded(answer[member])) is expected
    other = next(m for m in melvar.ANSWER_MEMBERS if m != member)
    assert answer[other] == good[other]
    if kind != "missing":
        assert list(answer) == list(melvar.ANSWER_MEMBERS)


@pytest.mark.parametrize("args, message", [
    (("late",), "Unknown failure 'late'"),
    (("missing",), "needs a member"),
    (("corrupt", "result"), "needs a member"),
    (("error", "def_file"), "takes no member"),
])
def test_fail_arguments(service, args, message):
    with pytest.raises(ValueError, match=message):
        service.fail(*args)
