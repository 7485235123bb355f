"""Load cases and combinations, loads, line and node supports, sections: signatures, the recorded
calls, names, ids and refusals."""

import inspect

import pytest

import tarnel.errors
import tarnel.external.kestrum as ks

ZERO = {"x": 0.0, "y": 0.0, "z": 0.0}
LINEAR = ks.LineSupport.NonLinearity.LINEAR
INTERFACES = {"NodeSupportInterface": ("NodeSupport", "node_supports"),
              "LineSupportInterface": ("LineSupport", "line_supports"),
              "LoadCaseInterface": ("LoadCase", "load_cases"),
              "LoadInterface": ("Load", "loads"),
              "LoadCombinationInterface": ("LoadCombination", "load_combinations"),
              "SectionInterface": ("Section", "sections")}


@pytest.fixture
def model():
    return ks.Model()


def frame(model, count):
    """`count` beams in a row: nodes 1 .. count + 1, beam k from node k to node k + 1."""
    material = model.materials.add_from_catalog("C12/15", ks.Material.DesignCode.EURO_CODE)
    section = model.cross_sections.create_circular(0.1)
    nodes = [model.nodes.create(i, 0, 0) for i in range(count + 1)]
    beams = [model.lines.create(a, b).define_as_beam(material, section)
             for a, b in zip(nodes, nodes[1:])]
    return nodes, beams


@pytest.mark.parametrize("name", INTERFACES)
def test_declarations(name):
    cls = getattr(ks, name)
    handle, prop = INTERFACES[name]
    h = getattr(ks, handle)
    assert cls.__bases__ == (ks._Interface,)
    assert cls.__doc__ == f"\n    Do not use this __init__ directly, but use :attr:`Model.{prop}`\n    "
    assert cls.__getitem__.__annotations__ == {"i": int, "return": h}
    assert cls.__iter__.__annotations__ == {"return": ks.Iterator[h]}
    assert ("__init__" in vars(cls)) == (name == "NodeSupportInterface")


SIGNATURES = [
    (ks.NodeSupportInterface.__init__, "(self, lines: tarnel.external.kestrum.LineInterface)"),
    (ks.LoadCaseInterface.create, "(self, name: str = None) -> tarnel.external.kestrum.LoadCase"),
    (ks.LoadCombinationInterface.create,
     "(self, combination_type: tarnel.external.kestrum.LoadCombination.Type, load_case_factors: "
     "Dict[tarnel.external.kestrum.LoadCase, float], *, name: str = None) -> "
     "tarnel.external.kestrum.LoadCombination"),
    (ks.LoadInterface.create_domain_self_weight,
     "(self, load_case: tarnel.external.kestrum.LoadCase, domain: "
     "tarnel.external.kestrum.Domain) -> tarnel.external.kestrum.Load"),
    (ks.LoadInterface.create_domain_constant,
     "(self, load_case: tarnel.external.kestrum.LoadCase, domain: tarnel.external.kestrum.Domain, "
     "load: Tuple[float, float, float], *, distribution_type: "
     "tarnel.external.kestrum.Load.SurfaceDistributionType = <SurfaceDistributionType.SURFACE: 0>, "
     "system: tarnel.external.kestrum.Load.System = <System.GLOBAL: 0>) -> "
     "tarnel.external.kestrum.Load"),
    (ks.LineSupportInterface.create_on_member,
     "(self, member: tarnel.external.kestrum.Member, k_x: float, k_y: float, k_z: float, *, "
     + ", ".join(f"non_linearity_{a}: tarnel.external.kestrum.LineSupport.NonLinearity = "
                 "<NonLinearity.LINEAR: 0>" for a in "xyz")
     + ", resistance_fx: float = 0.0, resistance_fy: float = 0.0, resistance_fz: float = 0.0) "
     "-> tarnel.external.kestrum.LineSupport"),
    (ks.SectionInterface.create,
     "(self, start_point: Tuple[float, float, float], end_point: Tuple[float, float, float], "
     "normal_vector: Tuple[float, float, float], *, name: str = None) -> "
     "tarnel.external.kestrum.Section"),
]


@pytest.mark.parametrize("fn, text", SIGNATURES)
def test_signatures(fn, text):
    assert str(inspect.signature(fn)) == text


def test_defaults_made_once():
    create = ks.NodeSupportInterface.create_relative_to_member
    defaults = create.__kwdefaults__
    assert list(defaults) == [f"{kind}_{a}" for kind in ("stiffness", "resistance",
                                                          "non_linearity")
                              for a in ("x", "y", "z", "xx", "yy", "zz")]
    assert all(defaults[f"non_linearity_{a}"] is LINEAR for a in ("x", "y", "z", "xx", "yy", "zz"))
    assert ks.LoadInterface.create_domain_linear.__kwdefaults__ == {
        "distribution_type": ks.Load.DistributionType.GLOBAL, "load_on_hole": False}
    assert create.__doc__ == ("Create a nodal support, relative to the member's local coordinate "
                              "system.")


# Load cases and combinations ------------------------------------------------------------------


def test_load_cases_names_and_ids(model, recorded):
    cases = model.load_cases
    made = [cases.create(), cases.create(""), cases.create(name="wind")]
    assert [(c.id, c.name) for c in made] == [(1, "1"), (2, "2"), (3, "wind")]
    assert recorded(cases) == [("Add", {"Name": n, "LoadCaseType": 0}) for n in "12"] + [
        ("Add", {"Name": "wind", "LoadCaseType": 0})]
    assert len(cases) == 3 and cases[0] is made[0] and cases[-1] is made[2]
    with pytest.raises(IndexError):
        cases[3]
    # a combination may share a case's name, and counts its own ids
    assert model.load_combinations.create(ks.LoadCombination.Type.OTHER, {}, name="wind").id == 1


@pytest.mark.parametrize("interface, args, message", [
    ("load_cases", (), "Load case with name '2' already exists"),
    ("load_combinations", (ks.LoadCombination.Type.OTHER, {}),
     "Load combination with name '2' already exists"),
    ("sections", ((0, 0, 0), (1, 0, 0), (0, 0, 1)), "Section with name '2' already exists"),
])
def test_generated_name_taken(model, recorded, interface, args, message):
    target = getattr(model, interface)
    target.create(*args, name="2")
    with pytest.raises(tarnel.errors.ModelError) as info:
        target.create(*args)
    assert str(info.value) == message
    assert len(target) == 1 and len(recorded(target)) == 1
    assert target.create(*args, name="a").id == 2 and target.create(*args, name="A").id == 3


def test_name_type_is_checked(model):
    with pytest.raises(TypeError, match="Argument 'name' has incorrect type"):
        model.load_cases.create(2)
    assert len(model.load_cases) == 0


def test_load_combination_record(model, recorded):
    c1, c2 = model.load_cases.create(), model.load_cases.create()
    uls = model.load_combinations.create(ks.LoadCombination.Type.ULS, {c1: 1.35, c2: 1})
    sls = model.load_combinations.create(ks.LoadCombination.Type.SLS_CHAR, {}, name="s")
    assert (uls.id, uls.name, sls.id, sls.name) == (1, "1", 2, "s")
    assert recorded(model.load_combinations) == [
        ("Add", {"Name": "1", "CombinationType": 4, "Factors": [1.35, 1], "LoadCaseIds": [1, 2]}),
        ("Add", {"Name": "s", "CombinationType": 1, "Factors": [], "LoadCaseIds": []})]
    assert type(recorded(model.load_combinations)[0][1]["Factors"][1]) is int
    with pytest.raises(TypeError):
        model.load_combinations.create(ks.LoadCombination.Type.ULS, {}, "name")


@pytest.mark.parametrize("args", [(1, {}), (ks.LoadCombination.Type.ULS, [1]),
                                  (ks.LoadCombination.Type.ULS, {object(): 1.0})])
def test_load_combination_refusals_record_nothing(model, args):
    with pytest.raises(AttributeError):
        model.load_combinations.create(*args)
    assert len(model.load_combinations) == 0 and model.load_combinations._serialize() == {
        "Functions": [], "Properties": []}


# Loads ----------------------------------------------------------------------------------------


@pytest.fixture
def carriers(model):
    nodes, (beam,) = frame(model, 1)
    material = model.materials[0]
    domain = model.domains.create(model.lines[:], surface_type=ks.Domain.SurfaceType.PLATE,
                                  thickness=0.2, material=material)
    return model.load_cases.create(), domain, beam


POINTS = dict(point_1=(0, 0, 0), point_2=(1, 0, 0), point_3=(0, 1, 0))


def test_loads_records_and_shared_numbering(model, carriers, recorded):
    case, domain, beam = carriers
    loads = model.loads
    made = [loads.create_domain_self_weight(case, domain),
            loads.create_beam_self_weight(case, beam),
            loads.create_domain_constant(case, domain, [1, 2, 3, 4]),
            loads.create_domain_constant(case, domain, (1.0, 2.0, 3.0),
                                         distribution_type=ks.Load.SurfaceDistributionType.PROJECTED,
                                         system=ks.Load.System.REFERENCE),
            loads.create_domain_linear(case, domain, (1, 2, 3), component=ks.Load.Axis.Z, **POINTS),
            loads.create_domain_linear(case, domain, (1, 2, 3), component=ks.Load.Axis.X,
                                       distribution_type=ks.Load.DistributionType.PROJECTED,
                                       load_on_hole=True, **POINTS)]
    assert [h.id for h in made] == [1, 2, 3, 4, 5, 6] and list(loads) == made
    linear = {"LoadCaseId": 1, "DomainId": 1, "DistributionType": 0, "LoadDistributionType": 1,
              "Component": 2, "P1": 1, "P2": 2, "P3": 3, "x1": 0, "y1": 0, "z1": 0, "x2": 1,
              "y2": 0, "z2": 0, "x3": 0, "y3": 1, "z3": 0, "WindowLoad": 1}
    assert recorded(loads) == [
        ("AddDomainSelfWeight", {"DomainId": 1, "LoadCaseId": 1}),
        ("AddBeamSelfWeight", {"LineId": 1, "LoadCaseId": 1}),
        ("AddDomainConstant", {"Data": {"LoadCaseId": 1, "DomainId": 1, "qx": 1, "qy": 2,
                                        "qz": 3, "DistributionType": 0, "SystemGLR": 0}}),
        ("AddDomainConstant", {"Data": {"LoadCaseId": 1, "DomainId": 1, "qx": 1.0, "qy": 2.0,
                                        "qz": 3.0, "DistributionType": 1, "SystemGLR": 2}}),
        ("AddDomainLinear", {"Data": linear}),
        ("AddDomainLinear", {"Data": {**linear, "DistributionType": 2, "Component": 0,
                                      "WindowLoad": 0}})]
    assert type(recorded(loads)[2][1]["Data"]["qx"]) is int
    assert ks.Load(1) not in loads


@pytest.mark.parametrize("change, error, message", [
    ({"component": ks.Load.Axis.ZZ}, tarnel.errors.ModelError,
     "'component' must be one of (X, Y, Z)"),
    ({"component": 0}, tarnel.errors.ModelError, "'component' must be one of (X, Y, Z)"),
    ({"distribution_type": 0}, AttributeError, None),
    ({"load": (1.0, 2.0)}, IndexError, None),
    ({"point_3": (0, 1)}, IndexError, None),
])
def test_linear_load_refusals(model, carriers, change, error, message):
    case, domain, _ = carriers
    arguments = {"load": (1, 2, 3), "component": ks.Load.Axis.X, **POINTS, **change}
    load = arguments.pop("load")
    with pytest.raises(error) as info:
        model.loads.create_domain_linear(case, domain, load, **arguments)
    if message:
        assert str(info.value) == message
    assert len(model.loads) == 0 and model.loads._serialize()["Functions"] == []
    assert model.loads.create_domain_self_weight(case, domain).id == 1


# Line supports --------------------------------------------------------------------------------


def test_line_supports(model, recorded):
    _, (beam, other) = frame(model, 2)
    supports = model.line_supports
    first = supports.create_on_member(other, 1, 2, 3)
    second = supports.create_on_member(
        other, 5, 6.5, k_z=7, non_linearity_x=ks.LineSupport.NonLinearity.TENSION_ONLY,
        non_linearity_z=ks.LineSupport.NonLinearity.COMPRESSION_ONLY, resistance_fy=4)
    assert (first.id, second.id) == (1, 2) and list(supports) == [first, second]
    assert recorded(supports) == [
        ("AddBeamElasticFoundation", {"BeamId": 2, "StiffnessesXYZ": {"x": 1.0, "y": 2.0, "z": 3.0},
                                      "NonLinearityXYZ": {"x": 0, "y": 0, "z": 0},
                                      "ResistancesXYZ": ZERO}),
        ("AddBeamElasticFoundation", {"BeamId": 2, "StiffnessesXYZ": {"x": 5.0, "y": 6.5, "z": 7.0},
                                      "NonLinearityXYZ": {"x": 1, "y": 0, "z": 2},
                                      "ResistancesXYZ": {"x": 0.0, "y": 4.0, "z": 0.0}})]
    assert type(recorded(supports)[0][1]["StiffnessesXYZ"]["x"]) is float


@pytest.mark.parametrize("member, args, error", [
    ("rib", (1, 2, 3), tarnel.errors.ModelError),
    ("plain", (1, 2, 3), AttributeError),
    ("beam", ("1", 2, 3), TypeError),
    ("beam", (1, 2, 3, LINEAR), TypeError),
])
def test_line_support_refusals(model, member, args, error):
    _, (beam,) = frame(model, 1)
    chosen = {"beam": beam, "rib": ks.Member(model.lines[0], ks.Member._Type.RIB),
              "plain": model.lines[0]}[member]
    with pytest.raises(error) as info:
        model.line_supports.create_on_member(chosen, *args)
    if error is tarnel.errors.ModelError:
        assert str(info.value) == "member must be of type 'beam'"
    assert len(model.line_supports) == 0 and model.line_supports._serialize()["Functions"] == []


# Node supports --------------------------------------------------------------------------------


def test_node_supports_find_the_member(model, recorded):
    nodes, beams = frame(model, 2)
    model.line_supports.create_on_member(beams[0], 1, 1, 1)
    supports = model.node_supports
    assert supports._lines is model.lines
    end = supports.create_relative_to_member(nodes[2], stiffness_x=5, stiffness_zz=1,
                                             resistance_yy=2,
                                             non_linearity_xx=ks.LineSupport.NonLinearity.TENSION_ONLY)
    start = supports.create_relative_to_member(nodes[0])
    assert (end.id, start.id) == (1, 2) and list(supports) == [end, start]
    six = ("x", "y", "z", "xx", "yy", "zz")
    assert recorded(supports) == [
        ("AddNodalBeamRelative", {"Stiffnesses": dict(zip(six, [5.0, 0.0, 0.0, 0.0, 0.0, 1.0])),
                                  "NonLinearity": dict(zip(six, [0, 0, 0, 1, 0, 0])),
                                  "Resistances": dict(zip(six, [0.0, 0.0, 0.0, 0.0, 2.0, 0.0])),
                                  "NodeId": 3, "BeamId": 2}),
        ("AddNodalBeamRelative", {"Stiffnesses": dict.fromkeys(six, 0.0),
                                  "NonLinearity": dict.fromkeys(six, 0),
                                  "Resistances": dict.fromkeys(six, 0.0),
                                  "NodeId": 1, "BeamId": 1})]
    assert supports._find_node_member(nodes[2]) is beams[1]


class Twin:
    """A node equal to another by its coordinates."""

    def __init__(self, node):
        self.node, self.id = node, 99

    def __eq__(self, other):
        return other is self.node or other is self


@pytest.mark.parametrize("case, message", [
    ("shared", "cannot create a nodal support on a node that is part of 2 or more members"),
    ("loop", "cannot create a nodal support on a node that is part of 2 or more members"),
    ("plain line", "node is not part of a member (line)"),
    ("no line", "node is not part of a member (line)"),
    ("other model", "node is not part of a member (line)"),
    ("bad type", "node is not part of a member of one of following types: (beam, rib)"),
])
def test_node_support_refusals(model, case, message):
    nodes, beams = frame(model, 2)
    node = nodes[1]
    if case == "loop":
        node = model.nodes.create(5, 5, 5)
        model.lines.create(node, node).define_as_beam(model.materials[0], model.cross_sections[0])
    elif case == "plain line":
        node = model.nodes.create(5, 5, 5)
        model.lines.create(node, nodes[0])
    elif case == "no line":
        node = model.nodes.create(5, 5, 5)
    elif case == "other model":
        node = ks.Node(1, 0, 0, 0)
    elif case == "bad type":
        node = nodes[0]
        beams[0]._type = None
    with pytest.raises(tarnel.errors.ModelError) as info:
        model.node_supports.create_relative_to_member(node)
    assert str(info.value) == message
    assert len(model.node_supports) == 0 and model.node_supports._serialize()["Functions"] == []


def test_node_support_rib_and_equality(model, recorded):
    nodes, beams = frame(model, 1)
    model.lines._members[1] = ks.Member(model.lines[0], ks.Member._Type.RIB)
    assert model.node_supports.create_relative_to_member(nodes[1]).id == 1
    assert recorded(model.node_supports)[0][1]["BeamId"] == 1
    # an object equal to an end node counts as list.count counts it
    twin = Twin(nodes[0])
    model.node_supports.create_relative_to_member(twin)
    assert recorded(model.node_supports)[1][1]["NodeId"] == 99
    assert recorded(model.node_supports)[1][1]["BeamId"] == 1
    with pytest.raises(TypeError):
        model.node_supports.create_relative_to_member(nodes[0], 1.0)
    with pytest.raises(TypeError):
        model.node_supports.create_relative_to_member(nodes[0], stiffness_x="1")
    with pytest.raises(AttributeError):
        model.node_supports.create_relative_to_member(nodes[0], non_linearity_y=1)
    assert len(model.node_supports) == 2


def test_find_node_member_is_a_hook(model):
    nodes, beams = frame(model, 1)

    class Custom(ks.NodeSupportInterface):
        def _find_node_member(self, node):
            return beams[0]

    supports = Custom(model.lines)
    supports.create_relative_to_member(model.nodes.create(9, 9, 9))
    assert supports._serialize()["Functions"][0][1]["BeamId"] == 1


# Sections -------------------------------------------------------------------------------------


def test_sections(model, recorded):
    sections = model.sections
    first = sections.create((0, 0, 0), normal_vector=(0, 0, 1), end_point=(1, 2, 3, 4))
    second = sections.create((0, 0, 0), (1, 0, 0), (0, 1, 0), name="")
    assert [(s.id, s.name, s._interface) for s in (first, second)] == [
        (1, "1", sections), (2, "2", sections)]
    block = {"AnalysisType": 0, "CombinationType": 0, "EnvelopeUID": 0, "LoadCaseId": 1,
             "LoadCombinationId": 1, "LoadLevel": 1, "MinMaxType": 2, "ResultType": 1}
    record = recorded(sections)[0][1]
    assert record == {"Section": {
        "SectionType": 1, "Name": "1", "Visible": 0, "P": ZERO, "N": {"x": 0.0, "y": 0.0, "z": 1.0},
        "SegmentEndP": {"x": 1.0, "y": 2.0, "z": 3.0}, "InAllResultBlocks": 1, "ResultBlock": block,
        "ForAllResultComponents": 1, "ResultComponent": 0, "DisplayMode": 0, "L": 0, "R": 0,
        "DiagOnBothSide": 0, "DiagInPlane": 0}}
    assert list(record["Section"]) == ["SectionType", "Name", "Visible", "P", "N", "SegmentEndP",
                                       "InAllResultBlocks", "ResultBlock",
                                       "ForAllResultComponents", "ResultComponent", "DisplayMode",
                                       "L", "R", "DiagOnBothSide", "DiagInPlane"]
    for bad in [(1, 2), ()]:
        with pytest.raises(IndexError):
            sections.create(bad, (0, 0, 0), (0, 0, 1))
    with pytest.raises(TypeError):
        sections.create((0, 0, 0), (0, 0, 0), (0, 0, 1), "name")
    assert len(sections) == 2 and sections[0] is first


def test_node_support_scan_over_handles_of_other_classes(model, recorded):
    nodes, beams = frame(model, 2)

    class Beam(ks.Member):
        pass

    class Arc(ks.Line):
        pass

    model.lines._members[1] = Beam(model.lines[0], ks.Member._Type.BEAM)
    with pytest.raises(tarnel.errors.ModelError, match="2 or more members"):
        model.node_supports.create_relative_to_member(nodes[1])
    model.node_supports.create_relative_to_member(nodes[0])
    model.lines._members[2] = ks.Member(Arc(2, model.lines, nodes[1], nodes[2]),
                                        ks.Member._Type.BEAM)
    model.node_supports.create_relative_to_member(nodes[2])
    assert [p["BeamId"] for _, p in recorded(model.node_supports)] == [1, 2]
