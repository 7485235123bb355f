"""Model, the result requests and the calculation: wiring, properties and the dictionaries."""

import inspect

import pytest

import tarnel.external.kestrum as ks

EMPTY = {"Functions": [], "Properties": []}
LINEAR_ANALYSIS = ("LinearAnalysis", {"UserInteraction": 1})
ATTRIBUTES = ["_references", "_materials", "_nodes", "_cross_sections", "_lines", "_domains",
              "_node_supports", "_line_supports", "_load_cases", "_loads", "_load_combinations",
              "_calculations", "_sections", "_results"]
PROPERTIES = {
    "references": ("ReferenceInterface",
                   "Interface for creating reference points, vectors, axes, planes and angles."),
    "materials": ("MaterialInterface", "Interface for creating materials."),
    "nodes": ("NodeInterface", "Interface for creating nodes."),
    "cross_sections": ("CrossSectionInterface", "Interface for creating cross-sections."),
    "lines": ("LineInterface", "Interface for creating lines, beams, etc."),
    "domains": ("DomainInterface", "Interface for creating domains."),
    "node_supports": ("NodeSupportInterface", "Interface for creating node supports."),
    "line_supports": ("LineSupportInterface", "Interface for creating line supports."),
    "load_cases": ("LoadCaseInterface", "Interface for creating load cases."),
    "loads": ("LoadInterface", "Interface for creating loads."),
    "load_combinations": ("LoadCombinationInterface", "Interface for creating load combinations."),
    "sections": ("SectionInterface",
                 "Interface for creating sections, on which results can be obtained."),
    "results": ("ResultInterface", "Interface for requesting results from the worker (only "
                                   "requested results will be returned)."),
}
KEYS = ["References", "Materials", "Nodes", "CrossSections", "Lines", "Domains", "NodesSupports",
        "LineSupports", "LoadCases", "Loads", "LoadCombinations", "Calculation"]


@pytest.fixture
def model():
    return ks.Model()


def test_model_class_and_wiring(model):
    assert ks.Model.__bases__ == (object,) and ks.Model.__doc__ is None
    assert list(vars(model)) == ATTRIBUTES
    members = [k for k in vars(ks.Model) if not k.startswith("__")]
    assert members == [*PROPERTIES, "_serialize"]
    for name, (cls, doc) in PROPERTIES.items():
        prop = vars(ks.Model)[name]
        assert isinstance(prop, property) and prop.fset is None and prop.__doc__ == doc
        assert type(getattr(model, name)) is getattr(ks, cls)
        assert getattr(model, name) is getattr(model, name) is getattr(model, f"_{name}")
    assert model.node_supports._lines is model.lines
    r = model.results
    assert (r._nodes, r._node_supports, r._lines, r._sections) == (
        model.nodes, model.node_supports, model.lines, model.sections)
    assert type(model._calculations) is ks._CalculationInterface
    with pytest.raises(AttributeError):
        model.nodes = None
    with pytest.raises(AttributeError):
        del model.nodes
    assert type(model.nodes) is ks.NodeInterface
    with pytest.raises(AttributeError):
        model.calculations
    with pytest.raises(TypeError):
        ks.Model(1)
    assert "Model" in ks.Model.__init__.__doc__


def test_fresh_model_serialization_and_retries(model):
    first = model._serialize()
    assert list(first) == KEYS
    assert all(first[k] == EMPTY for k in KEYS[:-1])
    assert first["Calculation"] == {"Functions": [LINEAR_ANALYSIS], "Properties": []}
    # one linear analysis whatever the number of serialisations
    assert model._serialize() == first and model._serialize() is not first
    assert model._calculations.instructions._functions == [LINEAR_ANALYSIS]
    # the lists are the instruction lists' own
    node = model.nodes.create(0, 0, 0)
    assert first["Nodes"]["Functions"] == [("Add", {"x": 0.0, "y": 0.0, "z": 0.0})]
    assert node in model.nodes


def test_serialize_reaches_the_interfaces_through_the_objects(model):
    class Nodes(ks.NodeInterface):
        def _serialize(self):
            return "nodes"

    calls = []

    class Calculations(ks._CalculationInterface):
        def create_linear_analysis(self):
            calls.append(1)
            super().create_linear_analysis()

    model._nodes, model._calculations = Nodes(), Calculations()
    assert model._serialize()["Nodes"] == "nodes"
    model._serialize()
    assert calls == [1]


def test_linear_analysis_is_recorded_before_any_interface_serializes(model):
    seen = []

    class References(ks.ReferenceInterface):
        def _serialize(self):
            seen.append(list(model._calculations.instructions._functions))
            raise KeyError("stop")

    model._references = References()
    with pytest.raises(KeyError, match="stop"):
        model._serialize()
    # recorded first, and kept though the serialisation failed
    assert seen == [[LINEAR_ANALYSIS]]
    assert model._calculations.instructions._functions == [LINEAR_ANALYSIS]


def test_model_keys_read_each_interface_once_in_order(model):
    order = []

    def logged(attribute):
        interface = getattr(model, attribute)
        cls = type(interface)
        interface.__class__ = type(cls.__name__, (cls,), {
            "_serialize": lambda self: order.append(attribute) or cls._serialize(self)})

    for attribute in ATTRIBUTES:
        logged(attribute)
    model._serialize()
    assert order == [a for a in ATTRIBUTES if a not in ("_sections", "_results")]


def test_models_are_independent_and_sections_stay_out():
    a, b = ks.Model(), ks.Model()
    a.nodes.create(0, 0, 0)
    a.sections.create((0, 0, 0), (1, 0, 0), (0, 0, 1))
    a.results.nodal_displacements()
    assert b.nodes.create(1, 1, 1).id == 1 and len(a.nodes) == 1
    assert b._serialize()["Nodes"]["Functions"] == [("Add", {"x": 1.0, "y": 1.0, "z": 1.0})]
    serialized = a._serialize()
    assert "Sections" not in serialized and all(
        name != "NodalDisplacementByLoadCaseId" for v in serialized.values()
        for name, _ in v["Functions"])


def test_calculation_interface():
    calc = ks._CalculationInterface()
    assert list(vars(calc)) == ["instructions"] and calc._serialize() == EMPTY
    assert calc.create_linear_analysis() is None
    calc.create_linear_analysis()
    assert calc._serialize() == {"Functions": [LINEAR_ANALYSIS] * 2, "Properties": []}
    assert calc._serialize()["Functions"][0][1] is not calc._serialize()["Functions"][1][1]
    with pytest.raises(TypeError):
        len(calc)


# Result requests ------------------------------------------------------------------------------


@pytest.fixture
def built(model):
    material = model.materials.add_from_catalog("C12/15", ks.Material.DesignCode.EURO_CODE)
    section = model.cross_sections.create_circular(0.1)
    nodes = [model.nodes.create(i, 0, 0) for i in range(3)]
    lines = [model.lines.create(a, b) for a, b in zip(nodes, nodes[1:])]
    beam = lines[1].define_as_beam(material, section)
    support = model.node_supports.create_relative_to_member(nodes[2])
    return nodes, lines, beam, support


def functions(model, key):
    return model.results._serialize()[key]["Functions"]


@pytest.mark.parametrize("method, key, name, field, ids", [
    ("nodal_displacements", "Displacements", "NodalDisplacement", "NodeId", [1, 2, 3]),
    ("nodal_support_forces", "Forces", "NodalSupportForce", "NodalSupportId", [1]),
    ("line_forces", "Forces", "LineForces", "LineId", [2]),
])
@pytest.mark.parametrize("by_load_case, suffix", [
    ((), "ByLoadCaseId"), ((True,), "ByLoadCaseId"), ((0,), "ByLoadCombinationId"),
    (("",), "ByLoadCombinationId")])
def test_object_requests(model, built, method, key, name, field, ids, by_load_case, suffix):
    request = getattr(model.results, method)
    assert request(**dict(zip(["by_load_case"], by_load_case))) is None
    assert functions(model, key) == [(name + suffix, {field: i}) for i in ids]
    request([])
    request([built[0][1]] if method != "nodal_support_forces" else [built[3]])
    assert len(functions(model, key)) == len(ids) + 1
    with pytest.raises(TypeError):
        request(None, True)


def test_request_order_errors_and_later_objects(model, built):
    results = model.results
    results.nodal_support_forces()
    results.line_forces()
    results.nodal_support_forces()
    assert [n for n, _ in functions(model, "Forces")] == [
        "NodalSupportForceByLoadCaseId", "LineForcesByLoadCaseId", "NodalSupportForceByLoadCaseId"]
    with pytest.raises(TypeError):
        results.nodal_displacements(5)
    with pytest.raises(AttributeError):
        results.nodal_displacements([built[0][0], object(), built[0][1]])
    assert functions(model, "Displacements") == [("NodalDisplacementByLoadCaseId", {"NodeId": 1})]
    # not type-tested
    results.line_forces([model.load_cases.create()], by_load_case=False)
    assert functions(model, "Forces")[-1] == ("LineForcesByLoadCombinationId", {"LineId": 1})
    with pytest.raises(TypeError):
        len(results)
    with pytest.raises(TypeError):
        iter(results)


def test_line_forces_cover_members_only():
    model = ks.Model()
    a, b = model.nodes.create(0, 0, 0), model.nodes.create(1, 0, 0)
    model.lines.create(a, b)
    model.results.line_forces()
    assert functions(model, "Forces") == []


def section_call(name, section, combination, chain=1):
    return (f"GetSegmentChainSurface{name}ByLoadCombinationId",
            {"Index": section, "ChainIndex": chain, "LoadCombinationId": combination,
             "LoadLevelOrModeShapeOrTimeStep": 1, "AnalysisType": 0})


def test_section_requests(model):
    s1, s2 = (model.sections.create((0, 0, 0), (1, 0, 0), (0, 0, 1)) for _ in range(2))
    c1, c2 = (model.load_combinations.create(ks.LoadCombination.Type.ULS, {}) for _ in range(2))
    results = model.results
    assert results._serialize()["Sections"]["Functions"][2:] == []
    results.section_surface_forces(None, [c1, c2])
    results.section_surface_stresses([s2], [], 3)
    results.section_surface_stresses([s2], cases=[c2], chain_index="c")
    results.section_surface_forces(iter([s1, s2]), [c1, c2])
    s3 = model.sections.create((0, 0, 0), (1, 0, 0), (0, 0, 1))
    results.section_surface_forces([s3], [model.load_cases.create()])
    sections = model.sections._serialize()["Functions"]
    assert sections[2:6] == [section_call("Forces", s, c) for c in (1, 2) for s in (1, 2)]
    assert sections[6] == section_call("Stresses", 2, 2, "c")
    assert sections[7:9] == [section_call("Forces", 1, 1), section_call("Forces", 2, 1)]
    assert sections[9][0] == "Add" and sections[10] == section_call("Forces", 3, 1)
    assert results._serialize()["Sections"]["Functions"] is sections
    with pytest.raises(TypeError):
        results.section_surface_forces([s1], None)
    with pytest.raises(TypeError):
        results.section_surface_forces([s1])
    assert len(model.sections._serialize()["Functions"]) == 11


def test_result_sections_are_the_section_list_itself(model):
    class Sections(ks.SectionInterface):
        def _serialize(self):
            raise AssertionError("the section interface's own _serialize is not called")

    sections = Sections()
    results = ks.ResultInterface(model._nodes, model._node_supports, model._lines, sections)
    sections.create((0, 0, 0), (1, 0, 0), (0, 0, 1))
    assert results._serialize()["Sections"] == sections._instructions.serialize()

    class Listed:
        def serialize(self):
            return "listed"

    sections._instructions = Listed()
    results._force_instructions = Listed()
    assert results._serialize() == {"Forces": "listed", "Displacements": EMPTY,
                                    "Sections": "listed"}
    del sections._instructions
    with pytest.raises(AttributeError, match="_instructions"):
        results._serialize()


def test_result_interface_declarations(model):
    assert ks.ResultInterface.__bases__ == (object,) and ks.ResultInterface.__doc__ is None
    assert list(vars(model.results)) == ["_nodes", "_node_supports", "_lines", "_sections",
                                         "_force_instructions", "_displacement_instructions"]
    assert str(inspect.signature(ks.ResultInterface.nodal_displacements)) == (
        "(self, nodes: List[tarnel.external.kestrum.Node] = None, *, by_load_case: bool = True) "
        "-> None")
    assert str(inspect.signature(ks.ResultInterface.section_surface_stresses)) == (
        "(self, sections: List[tarnel.external.kestrum.Section], cases: "
        "List[tarnel.external.kestrum.LoadCombination], chain_index: int = 1) -> None")
    assert ks.ResultInterface.line_forces.__doc__.startswith(
        "Request line forces for all load cases or combinations.")
    assert model.results._serialize() == {"Forces": EMPTY, "Displacements": EMPTY,
                                          "Sections": EMPTY}


def test_recordings_go_through_an_instruction_list_of_its_own(model, built):
    seen = []

    class Logged(ks._InstructionList):
        def add_function(self, name, parameters):
            seen.append(name)
            super().add_function(name, parameters)

    model.load_cases._instructions = Logged()
    model.results._force_instructions = Logged()
    model.sections._instructions = Logged()
    model.load_cases.create()
    model.results.line_forces()
    model.sections.create((0, 0, 0), (1, 0, 0), (0, 0, 1))
    model.results.section_surface_forces(None, [model.load_cases[0]])
    assert seen == ["Add", "LineForcesByLoadCaseId", "Add",
                    "GetSegmentChainSurfaceForcesByLoadCombinationId"]
    assert model.load_cases._serialize()["Functions"] == [("Add", {"Name": "1",
                                                                   "LoadCaseType": 0})]
    original = ks._InstructionList.add_function
    try:
        ks._InstructionList.add_function = lambda self, name, parameters: seen.append(name)
        model.nodes.create(0, 0, 0)
    finally:
        ks._InstructionList.add_function = original
    assert seen[-1] == "Add" and len(model.nodes._serialize()["Functions"]) == 3
