"""The melvar module frame and Model: namespace, construction, registries, properties, settings."""

import io
import inspect
import typing

import pytest

import tarnel.core as core
import tarnel.errors as errors
import tarnel.external.melvar.melvar as mm
import tarnel.external.melvar.object as mo
import tarnel.external.ostrel as ostrel
import tarnel.geometry as geometry

Model = mm.Model

OBJECT_CLASSES = [
    "Material", "Concrete", "ArbitraryProfile", "ArbitraryProfileSpan", "SectionOnBeam", "Beam",
    "CrossSection", "RectangularCrossSection", "CircularCrossSection", "LineSupportLine",
    "LineSupportSurface", "OpenSlab", "RigidArm", "Plane", "Node", "PointSupport", "LineLoad",
    "PointLoad", "SurfaceLoad", "ThermalLoad", "ThermalSurfaceLoad", "FreeSurfaceLoad",
    "FreeLineLoad", "FreePointLoad", "LoadGroup", "LoadCase", "LoadCombination", "ResultClass",
    "PermanentLoadCase", "VariableLoadCase", "IntegrationStrip", "MeshSetup", "PointMomentNode",
    "HingeOnBeam", "LineForceSurface", "NonLinearLoadCombination", "NonLinearFunction", "Subsoil",
    "SurfaceSupportSurface", "CircularHollowCrossSection", "CircularComposedCrossSection",
    "HingeOnPlane", "Orthotropy", "LineMomentOnBeam", "LineMomentOnPlane", "SectionOnPlane",
    "InternalEdge", "Layer", "PointSupportLine", "NumericalCrossSection", "PointLoadNode",
    "SolverSetup", "LibraryCrossSection", "ProjectData", "CrossLink", "Selection",
    "MelvarObject", "AveragingStrip",
]

# registry attribute, property (None: not exposed), declared element class
REGISTRIES = [
    ("_cross_sections", "cross_sections", "CrossSection"),
    ("_concrete_materials", "concrete_materials", "Concrete"),
    ("_subsoils", "subsoils", "Subsoil"),
    ("_nonlinear_functions", "nonlinear_functions", "NonLinearFunction"),
    ("_orthotropy_objects", "orthotropy_objects", "Orthotropy"),
    ("_selections", "selections", "Selection"),
    ("_nodes", "nodes", "Node"),
    ("_beams", "beams", "Beam"),
    ("_cross_links", "cross_links", "CrossLink"),
    ("_arbitrary_profile_spans", None, None),
    ("_arbitrary_profiles", "arbitrary_profiles", "ArbitraryProfile"),
    ("_hinges_on_beam", "hinges_on_beam", "HingeOnBeam"),
    ("_hinges_on_plane", "hinges_on_plane", "HingeOnPlane"),
    ("_sections_on_beam", "sections_on_beam", "SectionOnBeam"),
    ("_planes", "planes", "Plane"),
    ("_open_slabs", "open_slabs", "OpenSlab"),
    ("_internal_edges", "internal_edges", "InternalEdge"),
    ("_rigid_arms", "rigid_arms", "RigidArm"),
    ("_point_supports", "point_supports", "PointSupport"),
    ("_point_supports_line", "point_supports_line", "PointSupportLine"),
    ("_line_supports_line", "line_supports_line", "LineSupportLine"),
    ("_line_supports_surface", "line_supports_surface", "LineSupportSurface"),
    ("_surface_supports", "surface_supports", "SurfaceSupportSurface"),
    ("_load_cases", "load_cases", "LoadCase"),
    ("_load_groups", "load_groups", "LoadGroup"),
    ("_load_combinations", "load_combinations", "LoadCombination"),
    ("_nonlinear_load_combinations", "nonlinear_load_combinations", "NonLinearLoadCombination"),
    ("_result_classes", "result_classes", "ResultClass"),
    ("_point_loads", "point_loads", "PointLoad"),
    ("_point_loads_node", "point_loads_node", "PointLoadNode"),
    ("_point_moments_node", "point_moments_node", "PointMomentNode"),
    ("_line_loads", "line_loads", "LineLoad"),
    ("_line_moments_on_beam", "line_moments_on_beam", "LineMomentOnBeam"),
    ("_line_moments_on_plane", "line_moments_on_plane", "LineMomentOnPlane"),
    ("_line_force_surface_list", "line_force_surface_list", "LineForceSurface"),
    ("_surface_loads", "surface_loads", "SurfaceLoad"),
    ("_thermal_loads", "thermal_loads", "ThermalLoad"),
    ("_thermal_surface_loads", "thermal_surface_loads", "ThermalSurfaceLoad"),
    ("_free_surface_loads", "free_surface_loads", "FreeSurfaceLoad"),
    ("_free_line_loads", "free_line_loads", "FreeLineLoad"),
    ("_free_point_loads", "free_point_loads", "FreePointLoad"),
    ("_integration_strips", "integration_strips", "IntegrationStrip"),
    ("_averaging_strips", "averaging_strips", "AveragingStrip"),
    ("_sections_on_plane", "sections_on_plane", "SectionOnPlane"),
]

PROPERTIES = [
    "layers", "concrete_materials", "nonlinear_functions", "subsoils", "orthotropy_objects",
    "selections", "cross_sections", "nodes", "beams", "cross_links", "arbitrary_profiles",
    "hinges_on_beam", "hinges_on_plane", "sections_on_beam", "sections_on_plane", "planes",
    "open_slabs", "internal_edges", "rigid_arms", "point_supports", "point_supports_line",
    "line_supports_line", "line_supports_surface", "surface_supports", "load_cases",
    "load_groups", "load_combinations", "nonlinear_load_combinations", "result_classes",
    "point_loads_node", "point_loads", "point_moments_node", "line_loads", "line_moments_on_beam",
    "line_moments_on_plane", "line_force_surface_list", "surface_loads", "thermal_loads",
    "thermal_surface_loads", "free_surface_loads", "free_line_loads", "free_point_loads",
    "integration_strips", "averaging_strips", "mesh_setup", "solver_setup", "project_data",
]
COLLECTIONS = PROPERTIES[:-3]
SETTINGS = [("mesh_setup", "MeshSetup"), ("solver_setup", "SolverSetup"),
            ("project_data", "ProjectData")]

FRAME_METHODS = [
    "create_layer", "update_concrete_material", "create_arbitrary_profile_span",
    "create_rectangular_cross_section", "create_circular_cross_section",
    "create_circular_hollow_cross_section", "create_circular_composed_cross_section",
    "create_numerical_cross_section", "create_library_cross_section",
    "create_nonlinear_function", "create_subsoil", "create_orthotropy", "create_selection",
    "create_node", "create_beam", "create_cross_link", "create_arbitrary_profile",
    "create_hinge_on_beam", "create_section_on_beam", "create_section_on_plane",
    "create_rigid_arm", "create_load_group", "create_permanent_load_case",
    "create_variable_load_case", "create_load_combination", "create_nonlinear_load_combination",
    "create_result_class",
]


# Module ---------------------------------------------------------------------------------------

def test_namespace_in_binding_order():
    names = [k for k in vars(mm) if not (k.startswith("__") and k.endswith("__"))]
    assert names == ["ExternalProgram", "_StreamedDict", "Vector", *OBJECT_CLASSES, "File",
                     "_post_on_addon_endpoint", "ExecutionError", "LicenseError",
                     "InternalError", "MelvarParsingError", "CalcSetting", "ResultType",
                     "MelvarAnalysis", "Model", "OutputFileParser"]
    assert mm.ExternalProgram is ostrel.ExternalProgram
    assert mm._StreamedDict is ostrel._StreamedDict
    assert mm.Vector is geometry.Vector
    for name in OBJECT_CLASSES:
        assert getattr(mm, name) is getattr(mo, name)
    assert (mm.File, mm._post_on_addon_endpoint) == (core.File, core._post_on_addon_endpoint)
    for name in ("ExecutionError", "LicenseError", "InternalError", "MelvarParsingError"):
        assert getattr(mm, name) is getattr(errors, name)


# The class ------------------------------------------------------------------------------------

def test_plain_class():
    assert type(Model) is type and Model.__bases__ == (object,)
    assert (Model.__module__, Model.__qualname__) == ("tarnel.external.melvar.melvar", "Model")
    for dunder in ("__eq__", "__hash__", "__len__", "__bool__"):
        assert dunder not in vars(Model)
    doc = Model.__doc__
    assert "input XML" in doc and ":class:`MelvarAnalysis`" in doc and "tutorial" in doc
    for step in ("create_node", "create_circular_cross_section", "create_beam",
                 "create_point_support", "PointSupport.Freedom.RIGID", "create_load_group",
                 "create_variable_load_case", "create_load_combination", "generate_xml_input"):
        assert step in doc


def test_class_namespace_order():
    members = [k for k in vars(Model) if k not in ("__module__", "__doc__", "__dict__",
                                                   "__weakref__")]
    assert members[0] == "__init__"
    assert members[1:48] == PROPERTIES
    methods = members[48:]
    assert methods[:len(FRAME_METHODS)] == FRAME_METHODS
    assert methods[-2:] == ["_serialize", "generate_xml_input"]


@pytest.mark.parametrize("name", PROPERTIES)
def test_properties_are_read_only_with_declared_types(name):
    prop = vars(Model)[name]
    assert isinstance(prop, property) and prop.fset is None and prop.fdel is None
    settings = dict(SETTINGS)
    if name in settings:
        expected = getattr(mo, settings[name])
    else:
        element = "Layer" if name == "layers" else next(
            cls for _, p, cls in REGISTRIES if p == name)
        expected = typing.Tuple[getattr(mo, element), ...]
    assert prop.fget.__annotations__ == {"return": expected}
    with pytest.raises(AttributeError):
        setattr(Model(), name, ())


def test_constructor_signature():
    init = Model.__init__
    assert str(inspect.signature(init)) == (
        "(self, *, mesh_setup: tarnel.external.melvar.object.MeshSetup = None, "
        "solver_setup: tarnel.external.melvar.object.SolverSetup = None, "
        "project_data: tarnel.external.melvar.object.ProjectData = None) -> None")
    assert init.__defaults__ is None
    assert init.__kwdefaults__ == {"mesh_setup": None, "solver_setup": None, "project_data": None}
    assert init.__qualname__ == "Model.__init__"
    for param, meaning in (("mesh_setup", "Optional mesh settings"),
                           ("solver_setup", "Optional solver settings"),
                           ("project_data", "Optional project settings")):
        assert f":param {param}: {meaning}" in init.__doc__


@pytest.mark.parametrize("call", [
    lambda: Model(None),
    lambda: Model(mesh=None),
    lambda: Model(mo.MeshSetup()),
], ids=["positional", "unknown keyword", "positional setting"])
def test_constructor_misuse(call):
    with pytest.raises(TypeError):
        call()


# Construction and registries ------------------------------------------------------------------

def test_instance_state_in_construction_order():
    model = Model()
    assert list(vars(model)) == ["_layers", *(r for r, _, _ in REGISTRIES), "_mesh_setup",
                                 "_solver_setup", "_project_data"]
    assert type(model._layers) is dict and model._layers == {}
    for registry, _, _ in REGISTRIES:
        assert type(getattr(model, registry)) is list and getattr(model, registry) == []


def test_creations_add_no_instance_state():
    model = Model()
    names = list(vars(model))
    node = model.create_node("n", 0, 0, 0)
    model.create_beam(node, node, model.create_circular_cross_section("c", None, 1),
                      layer=model.create_layer())
    assert list(vars(model)) == names and len(names) == 48


def test_new_model_is_empty():
    model = Model()
    for name in COLLECTIONS:
        assert getattr(model, name) == ()
        assert type(getattr(model, name)) is tuple
    assert not hasattr(model, "arbitrary_profile_spans")


def test_registries_are_per_model():
    a, b = Model(), Model()
    for registry, _, _ in [("_layers", None, None), *REGISTRIES]:
        assert getattr(a, registry) is not getattr(b, registry)


def test_default_settings():
    a, b = Model(), Model()
    mesh = a.mesh_setup
    assert type(mesh) is mo.MeshSetup
    assert (mesh.average_1d, mesh.average_2d, mesh.division_2d_1d) == (1.0, 1.0, 50)
    solver = a.solver_setup
    assert type(solver) is mo.SolverSetup
    assert [solver.neglect_shear_force_deformation, solver.bending_theory, solver.solver_type,
            solver.number_of_sections, solver.reinforcement_coefficient] == [None] * 5
    project = a.project_data
    assert type(project) is mo.ProjectData
    assert [project.name_, project.part, project.description, project.author,
            project.date] == [None] * 5
    for name, _ in SETTINGS:
        assert getattr(a, name) is not getattr(b, name)
        assert getattr(a, name) is getattr(a, name)


class Truthy:
    pass


@pytest.mark.parametrize("value, kept", [
    (None, False), (0, False), ("", False), ([], False), (False, False),
    (Truthy(), True), ("any text", True), ([1], True),
], ids=["None", "0", "empty text", "empty list", "False", "object", "text", "list"])
@pytest.mark.parametrize("name, cls", SETTINGS)
def test_given_settings(name, cls, value, kept):
    model = Model(**{name: value})
    if kept:
        assert getattr(model, name) is value
    else:
        assert type(getattr(model, name)) is getattr(mo, cls)


def test_given_settings_objects_are_stored_themselves():
    mesh, solver = mo.MeshSetup(average_1d=0.5), mo.SolverSetup(solver_type="direct")
    project = mo.ProjectData(author="me")
    model = Model(mesh_setup=mesh, solver_setup=solver, project_data=project)
    assert (model.mesh_setup, model.solver_setup, model.project_data) == (mesh, solver, project)
    assert model._mesh_setup is mesh


def test_settings_class_looked_up_when_the_model_is_made(monkeypatch):
    class Mine:
        pass

    monkeypatch.setattr(mm, "MeshSetup", Mine)
    assert type(Model().mesh_setup) is Mine
    monkeypatch.undo()
    assert type(Model().mesh_setup) is mo.MeshSetup


def test_tuple_snapshots():
    model = Model()
    first = model.create_node("a", 0, 0, 0)
    before = model.nodes
    second = model.create_node("b", 1, 0, 0)
    assert before == (first,)
    assert model.nodes == (first, second)
    assert model.nodes is not model.nodes
    assert model.nodes[0] is first


def test_layers_property_gives_the_values_in_creation_order():
    model = Model()
    layers = [model.create_layer(name) for name in ("z", "a", None)]
    assert model.layers == tuple(layers)
    assert list(model._layers) == ["z", "a", "Layer3"]


def test_ids_are_per_registry_and_shared_by_kinds():
    model = Model()
    node = model.create_node("n", 0, 0, 0)
    circular = model.create_circular_cross_section("c", mo.Material(1, "m"), 0.2)
    rectangular = model.create_rectangular_cross_section("r", mo.Material(1, "m"), 1, 2)
    beam = model.create_beam(node, node, circular)
    assert (node.object_id, beam.object_id) == (1, 1)
    assert (circular.object_id, rectangular.object_id) == (1, 2)
    assert model.cross_sections == (circular, rectangular)


# The creation methods' documentation ----------------------------------------------------------

@pytest.mark.parametrize("method", FRAME_METHODS)
def test_creation_methods_document_their_parameters(method):
    fn = getattr(Model, method)
    assert fn.__qualname__ == f"Model.{method}"
    assert fn.__module__ == "tarnel.external.melvar.melvar"
    params = list(inspect.signature(fn).parameters)[1:]
    for param in params:
        assert f":param {param}:" in fn.__doc__, param


def test_generate_xml_input_declaration():
    fn = Model.generate_xml_input
    assert fn.__defaults__ == (False,)
    assert fn.__annotations__ == {
        "as_file": bool,
        "return": typing.Union[typing.Tuple[io.BytesIO, io.BytesIO],
                               typing.Tuple[core.File, core.File]]}
    assert fn.__doc__.strip().startswith(
        "Returns the input file XML representation of the MELVAR model and corresponding .def "
        "file.")
    assert "File if as_file = True, BytesIO if as_file = False (default)" in fn.__doc__
    assert Model._serialize.__annotations__ == {"return": "dict"}
