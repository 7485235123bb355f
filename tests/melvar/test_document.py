"""Model's document (_serialize) and input files (generate_xml_input, with the add-on call
patched in the module namespace; the HTTP road is in test_generate_xml_input.py)."""

import base64
import binascii
import gzip
import io
import json
import math

import pytest

import tarnel.core as core
import tarnel.errors as errors
import tarnel.external.melvar.melvar as mm
import tarnel.external.melvar.object as mo

Model = mm.Model
MAT = mo.Material(3, "C30/37")

MEMBERS = [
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
]
DEFAULT_SETTINGS = {
    "mesh_setup": {"MeshSetup": {"object_id": 1, "name": "", "division_2d_1d": 50,
                                 "average_2d": 1.0, "average_1d": 1.0}},
    "solver_setup": {"SolverSetup": {"object_id": 1, "name": ""}},
    "project_data": {"ProjectData": {"object_id": 1, "name": ""}},
}


def every_kind():
    """A model holding every kind the frame's methods make."""
    m = Model()
    layer = m.create_layer("L", comment="c")
    m.create_layer()
    m.update_concrete_material(3, "C30/37", mo.Concrete.ECPart.GENERAL, e_modulus=3e10, fck=3e7)
    m.update_concrete_material(4, "C40/50", mo.Concrete.ECPart.BRIDGES)
    rect = m.create_rectangular_cross_section("R", MAT, 0.3, 0.5)
    m.create_circular_cross_section("C", MAT, 0.2)
    m.create_numerical_cross_section("N", MAT, A=0.1, Iy=2)
    m.create_circular_hollow_cross_section("H", MAT, 0.3, 0.01)
    m.create_circular_composed_cross_section("CC", MAT, mo.Material(4, "S235"), 0.3, 0.01)
    m.create_library_cross_section(mo.LibraryCrossSection.Section.I, "HEA200", MAT)
    span = m.create_arbitrary_profile_span(2.5, mo.ArbitraryProfileSpan.TypeOfCss.PRISMATIC,
                                           rect, rect, mo.ArbitraryProfileSpan.Alignment.DEFAULT)
    function = m.create_nonlinear_function("F", mo.NonLinearFunction.Type.TRANSLATION,
                                           mo.NonLinearFunction.Support.RIGID,
                                           mo.NonLinearFunction.Support.FREE,
                                           [(0, 0), (0.1, 100)])
    m.create_subsoil("S", stiffness=5e7, c1z=mo.Subsoil.C1z.NONLINEAR_FUNCTION,
                     nonlinear_function=function)
    m.create_orthotropy("O", MAT, 0.2, D11=1)
    n1, n2 = m.create_node("K1", 0, 0, 0), m.create_node("K2", 5, 0, 0)
    beam = m.create_beam(n1, n2, rect, layer=layer)
    other = m.create_beam(n2, n1, rect, name="back", ez=0.1, lcs_rotation=90)
    m.create_selection("sel", [n1, n2])
    m.create_cross_link(beam, other)
    m.create_arbitrary_profile("AP", beam, mo.ArbitraryProfile.CDef.RELATIVE, rect, [span])
    m.create_hinge_on_beam(beam, mo.HingeOnBeam.Position.BEGIN, stiffness_fiy=10)
    m.create_section_on_beam("SB", beam, mo.SectionOnBeam.CDef.RELATIVE, 0.5,
                             mo.SectionOnBeam.Origin.FROM_START, 1, 0)
    m.create_section_on_plane((0, 0, 0), (1, 0, 0), name=None)
    m.create_rigid_arm(None, n1, n2, True, False)
    group = m.create_load_group("LG1", mo.LoadGroup.LoadOption.VARIABLE,
                                mo.LoadGroup.RelationOption.STANDARD,
                                mo.LoadGroup.LoadTypeOption.CAT_A)
    permanent_group = m.create_load_group("LG2", mo.LoadGroup.LoadOption.PERMANENT)
    dead = m.create_permanent_load_case("LC1", "dead", permanent_group,
                                        mo.LoadCase.PermanentLoadType.SELF_WEIGHT,
                                        mo.LoadCase.Direction.NEG_Z)
    live = m.create_variable_load_case("LC2", "live", group, mo.LoadCase.VariableLoadType.STATIC,
                                       mo.LoadCase.Specification.STANDARD,
                                       mo.LoadCase.Duration.SHORT)
    combination = m.create_load_combination("C1", mo.LoadCombination.Type.EN_ULS_SET_B,
                                            {dead: 1.35, live: 1.5})
    nonlinear = m.create_nonlinear_load_combination(mo.NonLinearLoadCombination.Type.ULTIMATE,
                                                    {dead: 1})
    m.create_result_class("RC", [combination], [nonlinear])
    return m


def every_kind_with_planes_and_loads():
    """every_kind() with one object of each plane, support and load kind besides."""
    m = every_kind()
    n1, n2 = m.nodes
    corners = [n1, n2, m.create_node("K3", 5, 5, 0), m.create_node("K4", 0, 5, 0)]
    inner = m.create_node("K5", 2, 2, 0)
    beam, case, subsoil, function = m.beams[0], m.load_cases[0], m.subsoils[0], \
        m.nonlinear_functions[0]
    plane = m.create_plane(corners, 0.2, material=MAT, internal_nodes=[inner],
                           layer=m.layers[0], plane_type=mo.Plane.Type.PLATE)
    m.create_circular_plane(inner, 1, 0.2, material=MAT)
    m.create_open_slab("O", plane, corners[:3])
    edge = m.create_internal_edge(plane, n1, inner)
    m.create_integration_strip(plane, (0, 0, 0), (1, 0, 0), 1)
    m.create_averaging_strip(plane, strip_type=mo.AveragingStrip.Type.POINT, point_1=(0, 0, 0),
                             width=1, length=1, angle=0,
                             direction=mo.AveragingStrip.Direction.BOTH)
    PS = mo.PointSupport
    m.create_point_support("S", n1, PS.Type.STANDARD, (PS.Freedom.RIGID,) * 6, (0,) * 6,
                           PS.CSys.GLOBAL)
    m.create_point_support_on_beam(beam, x=mo.PointSupportLine.Freedom.RIGID)
    m.create_line_support_on_beam(beam, z=mo.LineSupportLine.Freedom.NONLINEAR, stiffness_z=1,
                                  function_z=function)
    m.create_line_support_on_plane((plane, 1), z=mo.LineSupportSurface.Freedom.RIGID)
    m.create_surface_support(plane, subsoil)
    m.create_hinge_on_plane(edge, ux=mo.HingeOnPlane.Freedom.FREE)
    m.create_point_load_node(n1, case, 5, direction=mo.PointLoadNode.Direction.Z)
    m.create_point_load("PL", case, beam, mo.PointLoad.Direction.Z, mo.PointLoad.Type.FORCE, 5)
    m.create_point_moment_node(n1, case, 5, mo.PointMomentNode.Direction.X)
    LL = mo.LineLoad
    m.create_line_load("LL", case, beam, LL.Type.FORCE, LL.Distribution.UNIFORM, 1, 1,
                       LL.Direction.Z, 0, 1, LL.CDef.RELATIVE, LL.CSys.GLOBAL,
                       LL.Origin.FROM_START, 0, 0)
    m.create_line_moment_on_beam(beam, case, 1)
    TL = mo.ThermalLoad
    m.create_thermal_load("TL", case, beam, TL.Distribution.CONSTANT, 1, 0, 0, 0, 0, 0, 1,
                          TL.CDef.RELATIVE, TL.Origin.FROM_START)
    m.create_line_moment_on_plane((plane, 2), 1, load_case=case)
    m.create_line_load_on_plane(edge, 1, load_case=case)
    SL = mo.SurfaceLoad
    m.create_surface_load("SL", case, plane, SL.Direction.Z, SL.Type.FORCE, 1, SL.CSys.GLOBAL,
                          SL.Location.LENGTH)
    m.create_thermal_surface_load("TS", case, plane, 5)
    m.create_free_surface_load("FS", case, mo.FreeSurfaceLoad.Direction.Z, 1, 2, 3,
                               [(0, 0), (1, 0), (1, 1)], selection=[plane])
    m.create_free_line_load("FL", case, (0, 0), (1, 0), mo.FreeLineLoad.Direction.Z, 1, 2)
    m.create_free_point_load("FP", case, mo.FreePointLoad.Direction.Z, 1, (0, 0))
    return m


def round_trip(model):
    """The document assembled from the registries and sent through the standard JSON round trip
    with the _serialize fall-back."""
    concrete = model._concrete_materials
    sections = model._cross_sections
    raw = {
        "concrete_en1992_1_1": [c for c in concrete if c.ec_part == mo.Concrete.ECPart.GENERAL],
        "concrete_en1992_2": [c for c in concrete if c.ec_part == mo.Concrete.ECPart.BRIDGES],
        "layers": model.layers,
        "cross_sections": [s for s in sections if not isinstance(s, mo.NumericalCrossSection)],
        "numerical_cross_sections": [s for s in sections
                                     if isinstance(s, mo.NumericalCrossSection)],
    }
    doc = {key: raw[key] if key in raw else getattr(model, "_" + key) for key in MEMBERS}
    return json.loads(json.dumps(doc, default=lambda o: o._serialize()))


def only_json(value):
    if isinstance(value, dict):
        return type(value) is dict and all(type(k) is str and only_json(v)
                                           for k, v in value.items())
    if isinstance(value, list):
        return type(value) is list and all(only_json(v) for v in value)
    return value is None or type(value) in (str, int, float, bool)


# _serialize -----------------------------------------------------------------------------------

def test_empty_model():
    doc = Model()._serialize()
    assert list(doc) == MEMBERS
    assert all(doc[key] == [] for key in MEMBERS[:-3])
    assert {key: doc[key] for key in MEMBERS[-3:]} == DEFAULT_SETTINGS


def test_document_equals_the_standard_round_trip():
    model = every_kind()
    doc = model._serialize()
    assert doc == round_trip(model)
    assert only_json(doc)
    assert doc["selections"] == [{"Selection": {"object_id": 1, "name": "sel", "objects": [
        {"id": 1, "name": "K1", "type": "Node"}, {"id": 2, "name": "K2", "type": "Node"}]}}]


def test_document_of_every_kind_equals_the_standard_round_trip():
    model = every_kind_with_planes_and_loads()
    doc = model._serialize()
    assert all(doc[key] for key in MEMBERS), [key for key in MEMBERS if not doc[key]]
    assert doc == round_trip(model)
    assert json.dumps(doc) == json.dumps(round_trip(model))
    assert only_json(doc)


def test_document_is_new_each_time_and_changes_nothing():
    model = every_kind()
    before = {k: list(v) if isinstance(v, list) else v for k, v in vars(model).items()}
    first, second = model._serialize(), model._serialize()
    assert first == second and first is not second
    assert first["nodes"] is not second["nodes"]
    assert {k: list(v) if isinstance(v, list) else v for k, v in vars(model).items()} == before


def test_exact_document():
    m = Model()
    layer = m.create_layer("L", comment="c")
    m.update_concrete_material(3, "C30/37", mo.Concrete.ECPart.GENERAL, e_modulus=3e10)
    section = m.create_rectangular_cross_section("R", MAT, 0.3, 0.5)
    n1, n2 = m.create_node("K1", 0, 0, 0), m.create_node("K2", 5, 0, 0)
    m.create_beam(n1, n2, section, layer=layer)
    group = m.create_load_group("LG1", mo.LoadGroup.LoadOption.VARIABLE,
                                mo.LoadGroup.RelationOption.STANDARD,
                                mo.LoadGroup.LoadTypeOption.CAT_A)
    case = m.create_variable_load_case("LC1", "d", group, mo.LoadCase.VariableLoadType.STATIC,
                                       mo.LoadCase.Specification.STANDARD,
                                       mo.LoadCase.Duration.SHORT)
    m.create_load_combination("C1", mo.LoadCombination.Type.ENVELOPE_SERVICEABILITY, {case: 1})
    concrete = {"object_id": 3, "name": "C30/37", "part": 0, "thermal_expansion": None,
                "unit_mass": None, "wet_density": None, "e_modulus": 3e10, "poisson": None,
                "g_modulus": None, "log_decrement": None, "specific_heat": None,
                "thermal_conductivity": None, "fck": None}
    expected = {key: [] for key in MEMBERS[:-3]}
    expected.update({
        "concrete_en1992_1_1": [{"Concrete": concrete}],
        "layers": [{"Layer": {"object_id": 1, "name": "L", "comment": "c"}}],
        "cross_sections": [{"RectangularCrossSection": {
            "object_id": 1, "name": "R", "material": {"id": 3, "name": "C30/37"}, "width": 0.3,
            "height": 0.5}}],
        "nodes": [{"Node": {"object_id": 1, "name": "K1", "x": 0.0, "y": 0.0, "z": 0.0}},
                  {"Node": {"object_id": 2, "name": "K2", "x": 5.0, "y": 0.0, "z": 0.0}}],
        "beams": [{"Beam": {"object_id": 1, "name": "B1", "begin_node": 1, "end_node": 2,
                            "cross_section": 1, "layer": 1}}],
        "load_cases": [{"VariableLoadCase": {
            "object_id": 1, "name": "LC1", "action_type": 1, "description": "d",
            "load_group": 1, "load_type": 0, "specification": 100, "duration": 2}}],
        "load_groups": [{"LoadGroup": {"object_id": 1, "name": "LG1", "relation": 0,
                                       "load_option": 1, "load_type": 0}}],
        "load_combinations": [{"LoadCombination": {
            "object_id": 1, "name": "C1", "combination_type": 1, "load_cases": [[1, 1]]}}],
        **DEFAULT_SETTINGS,
    })
    doc = m._serialize()
    assert doc == expected
    assert json.dumps(doc) == json.dumps(expected)  # member order included


def test_concrete_parts_and_cross_section_kinds():
    m = Model()
    general = m.update_concrete_material(1, "a", mo.Concrete.ECPart.GENERAL)
    bridges = m.update_concrete_material(2, "b", mo.Concrete.ECPart.BRIDGES)
    m.update_concrete_material(3, "neither", None)
    m.create_rectangular_cross_section("r", MAT, 1, 1)
    m.create_numerical_cross_section("n", MAT)
    m.create_library_cross_section(mo.LibraryCrossSection.Section.L, "L50", MAT)

    class Numerical(mo.NumericalCrossSection):
        pass

    m._cross_sections.append(Numerical(9, "sub", MAT))
    doc = m._serialize()
    assert [next(iter(c.values()))["object_id"] for c in doc["concrete_en1992_1_1"]] == [1]
    assert [next(iter(c.values()))["object_id"] for c in doc["concrete_en1992_2"]] == [2]
    assert [(next(iter(s)), next(iter(s.values()))["object_id"])
            for s in doc["cross_sections"]] == [("RectangularCrossSection", 1),
                                                ("LibraryCrossSection", 3)]
    assert [(next(iter(s)), next(iter(s.values()))["object_id"])
            for s in doc["numerical_cross_sections"]] == [("NumericalCrossSection", 2),
                                                          ("Numerical", 9)]
    assert general.ec_part is mo.Concrete.ECPart.GENERAL and bridges.object_id == 2


def test_layers_come_through_the_property():
    m = Model()
    second = (m.create_layer("b"), m.create_layer("a"))[1]
    assert [next(iter(e.values()))["name"] for e in m._serialize()["layers"]] == ["b", "a"]

    class Mine(Model):
        @property
        def layers(self):
            return (second,)

    mine = Mine()
    assert mine._serialize()["layers"] == [second._serialize()]


def test_any_true_setting_is_serialised():
    class Setting:
        def _serialize(self):
            return {"Mine": (1, float("nan"))}

    doc = Model(mesh_setup=Setting(), project_data="text")._serialize()
    assert doc["mesh_setup"]["Mine"][0] == 1 and math.isnan(doc["mesh_setup"]["Mine"][1])
    assert doc["project_data"] == "text"
    assert doc["solver_setup"] == DEFAULT_SETTINGS["solver_setup"]


def test_nan_stays_in_the_document():
    m = Model()
    m.create_node("n", float("nan"), float("inf"), 0)
    node = m._serialize()["nodes"][0]["Node"]
    assert math.isnan(node["x"]) and node["y"] == math.inf


def test_changes_to_stored_objects_are_serialised():
    m = Model()
    node = m.create_node("n", 0, 0, 0)
    node.x = 7.5
    m.mesh_setup.average_1d = 0.25
    doc = m._serialize()
    assert doc["nodes"][0]["Node"]["x"] == 7.5
    assert doc["mesh_setup"]["MeshSetup"]["average_1d"] == 0.25


def test_unserialisable_value(monkeypatch):
    posted = []
    monkeypatch.setattr(mm, "_post_on_addon_endpoint", lambda *a, **k: posted.append(a))
    m = Model()
    m._nodes.append(object())
    with pytest.raises(AttributeError):
        m._serialize()
    with pytest.raises(AttributeError):
        m.generate_xml_input()
    assert posted == []


# generate_xml_input ---------------------------------------------------------------------------

INPUT_XML = b'<?xml version="1.0"?><project xmlns="urn:test"><node id="1"/></project>'
DEF_FILE = b"<def>\x00\xff binary</def>" * 100


def packed(data):
    return base64.b64encode(gzip.compress(data)).decode()


class Service:
    """The add-on call, patched in the module namespace: records its calls, answers or raises."""

    def __init__(self, answer=None, error=None):
        self.answer = answer if answer is not None else {
            "input_file": packed(INPUT_XML), "def_file": packed(DEF_FILE), "extra": [1, 2]}
        self.error = error
        self.calls = []

    def __call__(self, *args, **kwargs):
        self.calls.append((args, kwargs))
        if self.error:
            raise self.error
        return self.answer


@pytest.fixture
def service(monkeypatch):
    def install(**kwargs):
        s = Service(**kwargs)
        monkeypatch.setattr(mm, "_post_on_addon_endpoint", s)
        return s
    return install


def test_request(service):
    s = service()
    model = every_kind()
    model.generate_xml_input()
    [(args, kwargs)] = s.calls
    assert args[0] == "fillmelvartemplate/v8/jobs/" and kwargs == {"timeout": 60}
    assert list(args[1]) == ["input"] and args[1]["input"] == model._serialize()
    assert len(args) == 2


def test_streams(service):
    service()
    xml, definition = Model().generate_xml_input()
    assert type(xml) is io.BytesIO and type(definition) is io.BytesIO
    assert (xml.tell(), definition.tell()) == (0, 0)
    assert (xml.read(), definition.read()) == (INPUT_XML, DEF_FILE)


@pytest.mark.parametrize("as_file", [True, 1, "yes"])
def test_files(service, as_file):
    service()
    xml, definition = Model().generate_xml_input(as_file)
    assert type(xml) is core.File and type(definition) is core.File
    assert (xml.getvalue_binary(), definition.getvalue_binary()) == (INPUT_XML, DEF_FILE)
    xml2, _ = Model().generate_xml_input(as_file=as_file)
    assert xml2.getvalue_binary() == INPUT_XML and xml2 is not xml


def test_internal_error_becomes_a_plain_exception(service):
    cause = errors.InternalError("service failed")
    service(error=cause)
    model = every_kind()
    before = model._serialize()
    with pytest.raises(Exception) as info:
        model.generate_xml_input()
    assert type(info.value) is Exception
    assert str(info.value) == "Input file could not be generated, please check your model"
    assert info.value.__cause__ is cause
    assert model._serialize() == before


def test_internal_error_looked_up_when_the_method_runs(service, monkeypatch):
    class Mine(Exception):
        pass

    monkeypatch.setattr(mm, "InternalError", Mine)
    service(error=Mine("x"))
    with pytest.raises(Exception, match="Input file could not be generated"):
        Model().generate_xml_input()
    service(error=errors.InternalError("y"))
    with pytest.raises(errors.InternalError):
        Model().generate_xml_input()


@pytest.mark.parametrize("error", [ConnectionError("down"), TimeoutError(), KeyError("k"),
                                   EnvironmentError("Job token is not initialized")])
def test_other_errors_pass(service, error):
    service(error=error)
    with pytest.raises(type(error)) as info:
        Model().generate_xml_input()
    assert info.value is error


class Recording(mm._StreamedDict):
    """The streamed dictionary, recording the members asked for as files and what came back."""
    asked = []

    def get_value_as_file(self, key, **kwargs):
        result = super().get_value_as_file(key, **kwargs)
        Recording.asked.append((key, kwargs, result))
        return result


@pytest.mark.parametrize("answer, message, decoded", [
    ({"def_file": packed(DEF_FILE)}, "Could not generate xml input file", [None, DEF_FILE]),
    ({"input_file": "not base64 !", "def_file": packed(DEF_FILE)},
     "Could not generate xml input file", [None, DEF_FILE]),
    ({"input_file": packed(INPUT_XML)}, "Could not generate def-file", [INPUT_XML, None]),
    ({}, "Could not generate xml input file", [None, None]),
], ids=["input missing", "input not base64", "def missing", "both missing"])
def test_files_refused_after_both_members(service, monkeypatch, answer, message, decoded):
    service(answer=answer)
    monkeypatch.setattr(mm, "_StreamedDict", Recording)
    Recording.asked = []
    with pytest.raises(ValueError) as info:
        Model().generate_xml_input(as_file=True)
    assert str(info.value) == message
    assert [(key, kwargs) for key, kwargs, _ in Recording.asked] == [
        ("input_file", {"decompress": True}), ("def_file", {"decompress": True})]
    assert [None if f is None else f.getvalue_binary() for _, _, f in Recording.asked] == decoded


@pytest.mark.parametrize("answer, error", [
    ({"def_file": packed(DEF_FILE)}, KeyError),
    ({"input_file": packed(INPUT_XML)}, KeyError),
    ({"input_file": "abc", "def_file": packed(DEF_FILE)}, binascii.Error),
    ({"input_file": base64.b64encode(b"not gzip").decode(), "def_file": packed(DEF_FILE)},
     gzip.BadGzipFile),
    ({"input_file": packed(INPUT_XML), "def_file": base64.b64encode(b"\x1f\x8b\x08").decode()},
     EOFError),
], ids=["input missing", "def missing", "bad base64", "not gzip", "truncated gzip"])
def test_stream_failures_pass(service, answer, error):
    service(answer=answer)
    with pytest.raises(error) as info:
        Model().generate_xml_input()
    if error is KeyError:
        assert info.value.args == ("input_file" if "def_file" in answer else "def_file",)


def test_streamed_dict_looked_up_when_the_method_runs(service, monkeypatch):
    service()
    Recording.asked = []
    monkeypatch.setattr(mm, "_StreamedDict", Recording)
    Model().generate_xml_input(as_file=True)
    assert [key for key, _, _ in Recording.asked] == ["input_file", "def_file"]
