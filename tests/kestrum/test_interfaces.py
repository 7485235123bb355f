"""The interface base and the interfaces of references, materials, nodes, cross sections, lines
and domains: signatures, the recorded calls, names, ids and refusals."""

import inspect

import pytest

import tarnel.errors
import tarnel.external.kestrum as ks

ZERO = {"x": 0.0, "y": 0.0, "z": 0.0}
INTERFACES = ["ReferenceInterface", "MaterialInterface", "NodeInterface",
              "CrossSectionInterface", "LineInterface", "DomainInterface"]
HANDLES = ["Reference", "Material", "Node", "CrossSection", "Line", "Domain"]


def test_interface_base():
    with pytest.raises(TypeError, match="abstract"):
        ks._Interface()
    assert ks._Interface.__abstractmethods__ == frozenset(
        {"__contains__", "__getitem__", "__iter__", "__len__"})
    for name in ("__contains__", "__getitem__", "__iter__", "__len__"):
        with pytest.raises(NotImplementedError) as info:
            getattr(ks._Interface, name)(*([None] * (2 if name in ("__contains__",
                                                                  "__getitem__") else 1)))
        assert info.value.args == ()
    assert list(vars(ks._Interface))[1:7] == [
        "__init__", "__contains__", "__getitem__", "__iter__", "__len__", "_serialize"]
    assert ks._Interface.__getitem__.__annotations__ == {"i": int}
    assert ks._Interface.__iter__.__annotations__ == {}
    assert ks._Interface.__init__.__annotations__ == {"return": None}

    class Partial(ks._Interface):
        def __len__(self):
            return 0

    with pytest.raises(TypeError):
        Partial()


@pytest.mark.parametrize("name, handle", list(zip(INTERFACES, HANDLES)))
def test_container_protocol_declarations(name, handle):
    cls, h = getattr(ks, name), getattr(ks, handle)
    assert cls.__contains__.__annotations__ == {"o": object, "return": bool}
    assert cls.__getitem__.__annotations__ == {"i": int, "return": h}
    assert cls.__iter__.__annotations__ == {"return": ks.Iterator[h]}
    assert cls.__len__.__annotations__ == {"return": int}
    assert cls.__len__.__qualname__ == f"{name}.__len__"
    interface = cls()
    assert interface._serialize() == {"Functions": [], "Properties": []}
    assert len(interface) == 0 and list(interface) == [] and vars(interface)["_objects"] == []
    assert type(interface._instructions) is ks._InstructionList


def test_container_protocol_over_the_handles():
    nodes = ks.NodeInterface()
    made = [nodes.create(i, 0, 0) for i in range(3)]
    assert [n.id for n in made] == [1, 2, 3] and list(nodes) == made
    assert nodes[0] is made[0] and nodes[-1] is made[2] and nodes[1:] == made[1:]
    assert len(nodes) == 3 and made[1] in nodes
    assert ks.Node(1, 0, 0, 0) not in nodes and ks.NodeInterface().create(0, 0, 0) not in nodes
    with pytest.raises(IndexError):
        nodes[3]
    assert nodes._serialize() == nodes._serialize()


def test_interface_init_is_the_base_one():
    assert "__init__" not in vars(ks.NodeInterface)
    lines = ks.LineInterface()
    assert list(vars(lines)) == ["_instructions", "_objects", "_members"]
    assert lines._members == {} and ks.LineInterface()._members is not lines._members
    assert ks.LineInterface.__init__.__annotations__ == {"return": None}


# References ---------------------------------------------------------------------------------


def test_references_ids_kinds_and_records(recorded):
    refs = ks.ReferenceInterface()
    point, angle, vector = refs.create_point(1, 2, 3), refs.create_angle(0.5), \
        refs.create_vector([0, 0, 0], [1, 0, 0, 7])
    assert [r.id for r in (point, angle, vector)] == [1, 2, 3] and refs[2] is vector
    assert (type(point), type(angle), type(vector)) == (
        ks._ReferencePoint, ks._ReferenceAngle, ks._ReferenceVector)
    assert point.x == 1.0 and len(refs) == 3 and vector.point_2 == [1, 0, 0, 7]
    calls = recorded(refs)
    assert [c[0] for c in calls] == ["Add"] * 3
    assert [c[1]["Item"]["ReferenceType"] for c in calls] == [1, 5, 2]
    assert list(calls[0][1]["Item"]) == ["ReferenceType", "ReferenceData"]
    data = [c[1]["Item"]["ReferenceData"] for c in calls]
    assert data[0]["Point"] == {"P": {"x": 1.0, "y": 2.0, "z": 3.0}}
    assert data[0]["Vector"] == {"P1": ZERO, "P2": ZERO} and data[0]["Beta"] == {"Beta": 0.0}
    assert data[1]["Beta"] == {"Beta": 0.5} and data[1]["Point"] == {"P": ZERO}
    assert data[2]["Vector"]["P2"] == {"x": 1.0, "y": 0.0, "z": 0.0}
    vector.point_2[0] = 9  # the record is a copy taken at creation
    assert recorded(refs)[2][1]["Item"]["ReferenceData"]["Vector"]["P2"]["x"] == 1.0
    plane = refs.create_plane((0, 0, 0), (1, 0, 0), (0, 1, 0))
    axis = refs.create_axis((0, 0, 0), (0, 0, 1))
    assert (plane.id, axis.id) == (4, 5)
    assert [c[1]["Item"]["ReferenceType"] for c in recorded(refs)][3:] == [4, 3]


@pytest.mark.parametrize("call, error", [
    (lambda r: r.create_axis((0, 0), (1, 0, 0)), IndexError),
    (lambda r: r.create_plane((0, 0, 0), (0, "a", 0), (0, 0, 1)), TypeError),
    (lambda r: r.create_point("a", 0, 0), TypeError),
    (lambda r: r.create_angle(None), TypeError),
    (lambda r: r.create_vector((0, 0, 0)), TypeError),
])
def test_failed_references_record_nothing(call, error):
    refs = ks.ReferenceInterface()
    refs.create_angle(1)
    with pytest.raises(error):
        call(refs)
    assert len(refs) == 1 and len(refs._instructions._functions) == 1
    assert refs.create_point(0, 0, 0).id == 2


def test_references_go_through_add_reference():
    seen = []

    class Refs(ks.ReferenceInterface):
        def _add_reference(self, reference):
            seen.append(reference)

    r = Refs().create_angle(2)
    assert seen == [r] and r.id == 1
    assert str(inspect.signature(ks.ReferenceInterface._add_reference)) == (
        "(self, reference: tarnel.external.kestrum.Reference) -> None")
    assert str(inspect.signature(ks.ReferenceInterface.create_vector)) == (
        "(self, point_1: Tuple[float, float, float], point_2: Tuple[float, float, float]) -> "
        "tarnel.external.kestrum.Reference")


# Materials ----------------------------------------------------------------------------------

CONCRETE_KEYS = ["NationalDesignName", "MaterialDesignName", "Name", "FillColour",
                 "ContourColour", "Ex", "Ey", "Ez", "Nux", "Nuy", "Nuz", "Alfax", "Alfay",
                 "Alfaz", "Rho", "Fck", "GammaC", "Alfacc", "Fit"]


def test_concrete_with_required_keywords_only(concrete, recorded):
    materials = ks.MaterialInterface()
    m = materials.create_concrete_eurocode(**concrete)
    assert type(m) is ks.Material and (m.id, m.name) == (1, "1")
    [(name, params)] = recorded(materials)
    assert name == "AddConcrete_EuroCode" and list(params) == CONCRETE_KEYS
    assert params == {"NationalDesignName": "", "MaterialDesignName": "", "Name": "1",
                      "FillColour": 0, "ContourColour": 0, "Ex": 30000000.0, "Ey": 30000000.0,
                      "Ez": 30000000.0, "Nux": 0.2, "Nuy": 0.2, "Nuz": 0.2, "Alfax": 0.0,
                      "Alfay": 0.0, "Alfaz": 0.0, "Rho": 2500.0, "Fck": 30000.0, "GammaC": 1.5,
                      "Alfacc": 1.0, "Fit": 0.0}
    assert all(type(params[k]) is float for k in CONCRETE_KEYS[5:])
    assert type(params["FillColour"]) is int


def test_concrete_given_directions_stay_as_passed(concrete, recorded):
    materials = ks.MaterialInterface()
    materials.create_concrete_eurocode(**concrete, e_y=7, e_z=8.5, nu_y=0, nu_z=1, alpha_x=2,
                                       alpha_y=3, alpha_z=4, phi_t=2, material_code="C30/37",
                                       name="")
    params = recorded(materials)[0][1]
    assert [(params[k], type(params[k])) for k in CONCRETE_KEYS[6:14]] == [
        (7, int), (8.5, float), (0.2, float), (0, int), (1, int), (2.0, float), (3, int),
        (4, int)]
    assert (params["MaterialDesignName"], params["Name"], params["Fit"]) == ("C30/37", "1", 2.0)


def test_concrete_names_and_duplicates(concrete, recorded):
    materials = ks.MaterialInterface()
    materials.add_from_catalog("C20/25", ks.Material.DesignCode.EURO_CODE)
    materials.add_from_catalog("C20/25", ks.Material.DesignCode.OTHER)
    third = materials.create_concrete_eurocode(**concrete)
    assert (third.id, third.name) == (3, "3")
    with pytest.raises(tarnel.errors.ModelError) as info:
        materials.create_concrete_eurocode(**concrete, name="C20/25")
    assert str(info.value) == "Material with name 'C20/25' already exists"
    assert len(materials) == 3 and len(recorded(materials)) == 3
    assert [c[1] for c in recorded(materials)[:2]] == [
        {"NationalDesignCode": 2, "MaterialName": "C20/25"},
        {"NationalDesignCode": 0, "MaterialName": "C20/25"}]
    first = ks.MaterialInterface()
    first.create_concrete_eurocode(**concrete, name="2")
    with pytest.raises(tarnel.errors.ModelError, match="^Material with name '2' already exists$"):
        first.create_concrete_eurocode(**concrete)
    assert len(first) == 1 and first.create_concrete_eurocode(**concrete, name="x").id == 2


class Text(str):
    pass


@pytest.mark.parametrize("call, error, message", [
    (lambda m, c: m.create_concrete_eurocode(1, **c), TypeError, None),
    (lambda m, c: m.create_concrete_eurocode(**{**c, "e_x": "a"}), TypeError, None),
    (lambda m, c: m.create_concrete_eurocode(**{k: v for k, v in c.items() if k != "rho"}),
     TypeError, None),
    (lambda m, c: m.create_concrete_eurocode(**c, name=5), TypeError,
     "Argument 'name' has incorrect type (expected str, got int)"),
    (lambda m, c: m.create_concrete_eurocode(**c, material_code=Text("a")), TypeError,
     "Argument 'material_code' has incorrect type (expected str, got Text)"),
    (lambda m, c: m.add_from_catalog(b"x", ks.Material.DesignCode.US), TypeError,
     "Argument 'name' has incorrect type (expected str, got bytes)"),
    (lambda m, c: m.add_from_catalog("x", 2), AttributeError, None),
])
def test_material_refusals_record_nothing(concrete, call, error, message):
    materials = ks.MaterialInterface()
    with pytest.raises(error) as info:
        call(materials, concrete)
    if message:
        assert str(info.value) == message
    assert len(materials) == 0 and materials._serialize()["Functions"] == []


def test_material_declarations():
    fn = ks.MaterialInterface.create_concrete_eurocode
    assert fn.__defaults__ is None
    assert fn.__kwdefaults__ == {"e_y": None, "e_z": None, "nu_y": None, "nu_z": None,
                                 "alpha_x": 0.0, "alpha_y": None, "alpha_z": None,
                                 "phi_t": 0.0, "material_code": None, "name": None}
    assert list(fn.__annotations__) == [
        "e_x", "e_y", "e_z", "nu_x", "nu_y", "nu_z", "alpha_x", "alpha_y", "alpha_z", "rho",
        "f_ck", "gamma_c", "alpha_cc", "phi_t", "material_code", "name", "return"]
    assert fn.__annotations__["return"] is ks.Material and fn.__annotations__["e_y"] is float
    assert ks.MaterialInterface.add_from_catalog.__annotations__ == {
        "name": str, "national_design_code": ks.Material.DesignCode, "return": ks.Material}
    assert list(vars(ks.MaterialInterface))[2:8] == [
        "__contains__", "__getitem__", "__iter__", "__len__", "create_concrete_eurocode",
        "add_from_catalog"]


# Nodes and cross sections ---------------------------------------------------------------------


def test_nodes(recorded):
    nodes = ks.NodeInterface()
    node = nodes.create(0, 1, 2)
    assert (node.id, node.x, node.y, node.z) == (1, 0.0, 1.0, 2.0) and type(node.x) is float
    assert recorded(nodes) == [("Add", {"x": 0.0, "y": 1.0, "z": 2.0})]
    assert type(recorded(nodes)[0][1]["x"]) is float
    with pytest.raises(TypeError):
        nodes.create(0, "1", 2)
    assert nodes.create(x=1, y=1, z=1).id == 2 and len(recorded(nodes)) == 2


def test_cross_sections(recorded):
    sections = ks.CrossSectionInterface()
    first = sections.create_rectangular(0.3, 0.5)
    assert (first.id, first.name) == (1, "1")
    welded = sections.create_rectangular(1, 2, process=ks.CrossSection.Process.WELDED, name="W")
    circle = sections.create_circular(1, name="")
    assert recorded(sections) == [
        ("AddRectangular", {"Name": "1", "b": 0.3, "h": 0.5, "Process": 0}),
        ("AddRectangular", {"Name": "W", "b": 1.0, "h": 2.0, "Process": 2}),
        ("AddCircle", {"Name": "3", "d": 1.0})]
    assert (welded.name, circle.id, circle.name) == ("W", 3, "3")
    for call in (lambda: sections.create_circular(2, name="W"),
                 lambda: sections.create_rectangular(2, 2, name="3")):
        with pytest.raises(tarnel.errors.ModelError, match="^Cross-section with name"):
            call()
    with pytest.raises(tarnel.errors.ModelError) as info:
        s = ks.CrossSectionInterface()
        s.create_circular(1, name="2")
        s.create_circular(1)
    assert str(info.value) == "Cross-section with name '2' already exists"
    assert len(s) == 1 and len(recorded(s)) == 1 and s.create_circular(3, name="x").id == 2


@pytest.mark.parametrize("call, error", [
    (lambda s: s.create_rectangular(1, 1, ks.CrossSection.Process.OTHER), TypeError),
    (lambda s: s.create_circular(1, "a"), TypeError),
    (lambda s: s.create_circular(1, name=1), TypeError),
    (lambda s: s.create_rectangular("1", 1), TypeError),
    (lambda s: s.create_rectangular(1, 1, process=1), AttributeError),
])
def test_cross_section_refusals(call, error):
    sections = ks.CrossSectionInterface()
    with pytest.raises(error):
        call(sections)
    assert len(sections) == 0 and sections._serialize()["Functions"] == []


def test_cross_section_declarations():
    fn = ks.CrossSectionInterface.create_rectangular
    assert fn.__kwdefaults__ == {"process": ks.CrossSection.Process.OTHER, "name": None}
    assert fn.__kwdefaults__["process"] is ks.CrossSection.Process.OTHER
    assert fn.__annotations__ == {"width": float, "height": float,
                                  "process": ks.CrossSection.Process, "name": str,
                                  "return": ks.CrossSection}
    assert ks.CrossSectionInterface.create_circular.__kwdefaults__ == {"name": None}


# Lines and members ----------------------------------------------------------------------------

ZERO_ARC = {"Center": ZERO, "NormalVector": ZERO, "Alfa": 0.0}
ZERO_ELLIPSE = {"Center": ZERO, "NormalVector": ZERO, "Alfa": 0.0, "Ratio": 0.0,
                "StartAlfa": 0.0, "EndAlfa": 0.0}


def test_lines_straight_and_arced(two_nodes, recorded):
    a, b = two_nodes
    lines = ks.LineInterface()
    straight = lines.create(a, b)
    arc = lines.create(b, a, ks.CircleArc((0, 0, 0), (0, 0, 1), 1.5))
    assert (straight.id, arc.id) == (1, 2) and straight.start_node is a and arc.end_node is a
    assert straight._interface is lines
    (n1, p1), (n2, p2) = recorded(lines)
    assert n1 == n2 == "Add"
    assert p1 == {"StartNode": 1, "EndNode": 2, "GeomType": 0,
                  "GeomData": {"CircleArc": ZERO_ARC, "EllipseArc": ZERO_ELLIPSE}}
    assert list(p1["GeomData"]["EllipseArc"]) == list(ZERO_ELLIPSE)
    assert p2["GeomType"] == 1 and p2["GeomData"]["CircleArc"] == {
        "Center": ZERO, "NormalVector": {"x": 0.0, "y": 0.0, "z": 1.0}, "Alfa": 1.5}
    assert p2["GeomData"]["EllipseArc"] == ZERO_ELLIPSE
    assert p1["GeomData"]["CircleArc"]["Center"] is not p1["GeomData"]["EllipseArc"]["Center"]


@pytest.mark.parametrize("arc, error", [
    (ks.CircleArc((0, 0), (0, 0, 1), 1), IndexError),
    (ks.CircleArc((0, 0, "a"), (0, 0, 1), 1), TypeError),
])
def test_failed_lines_record_nothing(two_nodes, arc, error):
    lines = ks.LineInterface()
    with pytest.raises(error):
        lines.create(*two_nodes, arc)
    with pytest.raises(AttributeError):
        lines.create(two_nodes[0], object())
    assert len(lines) == 0 and lines._serialize()["Functions"] == []


@pytest.fixture
def beam_parts(two_nodes):
    lines = ks.LineInterface()
    line = lines.create(*two_nodes)
    material = ks.Material(4, "m")
    css = ks.CrossSection(2, "c"), ks.CrossSection(3, "d")
    refs = ks.ReferenceInterface()
    refs.create_point(0, 0, 0)
    return lines, line, material, css, refs, refs.create_vector((0, 0, 0), (0, 0, 1))


def test_define_as_beam(beam_parts, recorded):
    lines, line, material, (c1, c2), refs, vector = beam_parts
    member = line.define_as_beam(material, c1)
    assert type(member) is ks.Member and member.id == 1 and member._line is line
    assert member._type is ks.Member._Type.BEAM and lines._members == {1: member}
    beam = recorded(lines)[1]
    assert beam == ("DefineAsBeam", {"MaterialIndex": 4, "StartCrossSectionIndex": 2,
                                     "EndCrossSectionIndex": 2, "StartEccentricity": ZERO,
                                     "EndEccentricity": ZERO, "LineIndex": 1})
    second = lines.define_as_beam(line, material, c1, c2, local_z_reference=vector)
    assert recorded(lines)[2][1]["EndCrossSectionIndex"] == 3
    assert lines._serialize()["Properties"] == [
        ("Reference", {"ReferenceIndex": 2, "LineIndex": 1})]
    assert lines._members == {1: second} and len(recorded(lines)) == 3 and len(lines) == 1


@pytest.mark.parametrize("kind", ["point", "axis", "plane", "angle"])
def test_define_as_beam_refuses_other_references(beam_parts, kind):
    lines, line, material, (c1, _), refs, _ = beam_parts
    make = {"point": lambda: refs.create_point(0, 0, 0),
            "axis": lambda: refs.create_axis((0, 0, 0), (0, 0, 1)),
            "plane": lambda: refs.create_plane((0, 0, 0), (0, 0, 1), (1, 0, 0)),
            "angle": lambda: refs.create_angle(1)}
    with pytest.raises(tarnel.errors.ModelError) as info:
        line.define_as_beam(material, c1, local_z_reference=make[kind]())
    assert str(info.value) == "reference must be of type 'vector'"
    assert lines._serialize() == {"Functions": lines._instructions._functions[:1],
                                  "Properties": []}
    assert lines._members == {}


def test_define_as_beam_builds_before_the_reference(beam_parts):
    lines, line, _, (c1, _), refs, point = beam_parts
    with pytest.raises(AttributeError):  # the material is read before the reference is tested
        lines.define_as_beam(line, object(), c1, local_z_reference=refs.create_point(1, 1, 1))
    assert lines._serialize()["Properties"] == [] and len(lines._instructions._functions) == 1


def test_define_as_beam_goes_through_set_reference(beam_parts):
    _, line, material, (c1, _), _, vector = beam_parts
    seen = []

    class Lines(ks.LineInterface):
        def _set_reference(self, line, reference):
            seen.append((line, reference))

    lines = Lines()
    own = lines.create(line.start_node, line.end_node)
    own.define_as_beam(material, c1, local_z_reference=vector)
    assert seen == [(own, vector)] and lines._serialize()["Properties"] == []


def test_split_by_number(beam_parts, recorded):
    lines, line, *_ = beam_parts
    assert line.split_by_number(4) is None and lines.split_by_number(line, 2.5) is None
    assert recorded(lines)[1:] == [("SplitByN", {"N": 4, "LineIndex": 1}),
                                   ("SplitByN", {"N": 2.5, "LineIndex": 1})]
    assert len(lines) == 1 and lines.create(line.start_node, line.end_node).id == 2


def test_line_declarations():
    assert str(inspect.signature(ks.LineInterface.define_as_beam)) == (
        "(self, line: tarnel.external.kestrum.Line, material: tarnel.external.kestrum.Material, "
        "css_start: tarnel.external.kestrum.CrossSection, css_end: "
        "tarnel.external.kestrum.CrossSection = None, *, local_z_reference: "
        "tarnel.external.kestrum.Reference = None) -> tarnel.external.kestrum.Member")
    assert ks.LineInterface.create.__defaults__ == (None,)
    assert ks.LineInterface.split_by_number.__annotations__ == {
        "line": ks.Line, "n": int, "return": None}
    with pytest.raises(TypeError):
        ks.LineInterface().define_as_beam(1, 2, 3, 4, 5)
    assert list(vars(ks.LineInterface))[2:11] == [
        "__init__", "__contains__", "__getitem__", "__iter__", "__len__", "create",
        "define_as_beam", "split_by_number", "_set_reference"]


# Domains ------------------------------------------------------------------------------------


@pytest.fixture
def domain_parts(two_nodes):
    lines = ks.LineInterface()
    a, b = two_nodes
    return ks.DomainInterface(), [lines.create(a, b), lines.create(b, a)], ks.Material(7, "m")


def test_domains(domain_parts, recorded):
    domains, loop, material = domain_parts
    d1 = domains.create(loop, surface_type=ks.Domain.SurfaceType.SHELL, thickness=1,
                        material=material)
    d2 = domains.create(iter(loop[::-1]), surface_type=ks.Domain.SurfaceType.HOLE,
                        thickness=0.2, material=material)
    assert (d1.id, d2.id, len(domains), domains[1] is d2, d1._interface is domains) == (
        1, 2, 2, True, True)
    (name, p1), (_, p2) = recorded(domains)
    assert name == "Add" and p1["LineIds"] == [1, 2] and p2["LineIds"] == [2, 1]
    assert list(p1["SurfaceAttr"].items()) == [
        ("Thickness", 1.0), ("SurfaceType", 4), ("RefZId", 0), ("RefXId", 0),
        ("MaterialId", 7), ("ElasticFoundation", ZERO), ("NonLinearity", {"x": 0, "y": 0, "z": 0}),
        ("Resistance", ZERO), ("Characteristics", 0)]
    assert type(p1["SurfaceAttr"]["Thickness"]) is float
    assert type(p1["SurfaceAttr"]["NonLinearity"]["x"]) is int
    assert p1["SurfaceAttr"]["NonLinearity"] is not p2["SurfaceAttr"]["NonLinearity"]
    with pytest.raises(TypeError):
        domains.create(loop, ks.Domain.SurfaceType.SHELL, thickness=1, material=material)
    with pytest.raises(TypeError):
        domains.create(loop)
    assert len(recorded(domains)) == 2


MESH_DEFAULT = {"MeshSize": 0.5, "MeshType": 1, "IsFitToPointLoad": 0,
                "FitToPointLoadValue": 0.0, "IsFitToLineLoad": 0, "FitToLineLoadValue": 0.0,
                "IsFitToSurfaceLoad": 0, "FitToSurfaceLoadValue": 0.0, "MeshGeometryType": 1,
                "QuadMeshQuality": 2}


@pytest.mark.parametrize("options, changes", [
    ({}, {}),
    ({"fit_to_point_loads": 0.0}, {"IsFitToPointLoad": 1}),
    ({"fit_to_point_loads": 0}, {"IsFitToPointLoad": 1}),
    ({"fit_to_point_loads": False}, {"IsFitToPointLoad": 1}),
    ({"fit_to_line_loads": 0.25}, {"IsFitToLineLoad": 1, "FitToLineLoadValue": 0.25}),
    ({"fit_to_surface_loads": 3}, {"IsFitToSurfaceLoad": 1, "FitToSurfaceLoadValue": 3}),
    ({"quad_mesh_quality": 1}, {"QuadMeshQuality": 1}),
    ({"quad_mesh_quality": 6}, {"QuadMeshQuality": 6}),
    ({"quad_mesh_quality": 2.5}, {"QuadMeshQuality": 2.5}),
    ({"mesh_type": ks.Domain.MeshType.ADAPTIVE}, {"MeshType": 0}),
])
def test_generate_mesh(domain_parts, recorded, options, changes):
    domains, loop, material = domain_parts
    made = [domains.create(loop, surface_type=ks.Domain.SurfaceType.PLATE, thickness=1,
                           material=material) for _ in range(2)]
    domains.generate_mesh_on_domains(made, ks.Domain.MeshGeometry.QUAD, 0.5, **options)
    made[1].generate_mesh(ks.Domain.MeshGeometry.QUAD, 0.5, **options)
    (n1, p1), (n2, p2) = recorded(domains)[2:]
    assert n1 == n2 == "GenerateMeshOnSelectedDomains"
    assert list(p1) == ["MeshParameters", "DomainIds"]
    assert p1["DomainIds"] == [1, 2] and p2["DomainIds"] == [2]
    expected = {**MESH_DEFAULT, **changes}
    for params in (p1, p2):
        assert list(params["MeshParameters"].items()) == list(expected.items())
        assert [type(v) for v in params["MeshParameters"].values()] == [
            type(v) for v in expected.values()]


@pytest.mark.parametrize("quality", [0, 7, 0.5, 6.5, float("nan"), -10**400])
def test_generate_mesh_refuses_quality_out_of_range(domain_parts, quality):
    domains, *_ = domain_parts
    with pytest.raises(tarnel.errors.ModelError) as info:
        domains.generate_mesh_on_domains([], ks.Domain.MeshGeometry.QUAD, 1,
                                         quad_mesh_quality=quality)
    assert str(info.value) == "'quad_mesh_quality' must be in range 1-6"
    assert domains._serialize()["Functions"] == []


ECC = ks.Domain.EccentricityType


@pytest.mark.parametrize("type_, given, missing", [
    (ECC.CONSTANT, {}, "ecc_1"),
    (ECC.ONE_WAY, {"ecc_1": 1}, "ecc_2"),
    (ECC.ONE_WAY, {"ecc_1": 1, "ecc_2": 1}, "p1"),
    (ECC.ONE_WAY, {"ecc_1": 1, "ecc_2": 1, "p1": (0, 0, 0)}, "p2"),
    (ECC.TWO_WAY, {}, "ecc_1"),
    (ECC.TWO_WAY, {"ecc_1": 1, "ecc_2": 1, "p1": (0, 0, 0), "p2": (1, 1, 1)}, "ecc_3"),
    (ECC.TWO_WAY, {"ecc_1": 1, "ecc_2": 1, "p1": (0, 0, 0), "p2": (1, 1, 1), "ecc_3": 1}, "p3"),
])
def test_set_eccentricity_refusals(domain_parts, type_, given, missing):
    domains, loop, material = domain_parts
    domain = domains.create(loop, surface_type=ks.Domain.SurfaceType.PLATE, thickness=1,
                            material=material)
    with pytest.raises(tarnel.errors.ModelError) as info:
        domain.set_eccentricity(type_, **given)
    assert str(info.value) == f"'{missing}' must be set for eccentricity_type = {type_.name}"
    assert len(domains._instructions._functions) == 1


@pytest.mark.parametrize("type_, given, expected", [
    (ECC.CONSTANT, {"ecc_1": 0.1}, {"ExcentricityType": 1, "exc1": 0.1}),
    (ECC.CONSTANT, {"ecc_1": 0, "p1": (1, 2, 3)},
     {"ExcentricityType": 1, "P1": {"x": 1.0, "y": 2.0, "z": 3.0}}),
    (ECC.TOP_ALIGNED, {}, {"ExcentricityType": 4}),
    (ECC.BOTTOM_ALIGNED, {"ecc_3": 2, "p3": ()}, {"ExcentricityType": 5, "exc3": 2}),
    (ECC.TWO_WAY, {"ecc_1": 1, "ecc_2": 2.5, "p1": (0, 0, 0), "p2": [1, 1, 1], "ecc_3": -1,
                   "p3": (0, 1, 0)},
     {"ExcentricityType": 3, "exc1": 1, "exc2": 2.5, "exc3": -1,
      "P2": {"x": 1.0, "y": 1.0, "z": 1.0}, "P3": {"x": 0.0, "y": 1.0, "z": 0.0}}),
])
def test_set_eccentricity(domain_parts, recorded, type_, given, expected):
    domains, loop, material = domain_parts
    domain = domains.create(loop, surface_type=ks.Domain.SurfaceType.PLATE, thickness=1,
                            material=material)
    assert domains.set_eccentricity(domain, type_, **given) is None
    name, params = recorded(domains)[1]
    record = {"ExcentricityType": None, "exc1": 0.0, "exc2": 0.0, "exc3": 0.0, "P1": ZERO,
              "P2": ZERO, "P3": ZERO, "GroupID": 0, **expected}
    assert name == "SetExcentricity" and list(params) == ["Index", "DomainExcentricity"]
    assert params["Index"] == 1
    assert list(params["DomainExcentricity"].items()) == list(record.items())
    assert [type(v) for v in params["DomainExcentricity"].values()] == [
        type(v) for v in record.values()]


def test_domain_declarations():
    fn = ks.DomainInterface.generate_mesh_on_domains
    assert fn.__kwdefaults__ == {"mesh_type": ks.Domain.MeshType.UNIFORM,
                                 "fit_to_point_loads": None, "fit_to_line_loads": None,
                                 "fit_to_surface_loads": None, "quad_mesh_quality": 2}
    assert fn.__kwdefaults__["mesh_type"] is ks.Domain.MeshType.UNIFORM
    assert fn.__annotations__["domains"] == ks.List[ks.Domain]
    assert ks.DomainInterface.create.__kwdefaults__ is None
    assert ks.DomainInterface.set_eccentricity.__kwdefaults__ == dict.fromkeys(
        ["ecc_1", "p1", "ecc_2", "p2", "ecc_3", "p3"])
    assert list(inspect.signature(ks.DomainInterface.create).parameters) == [
        "self", "lines", "surface_type", "thickness", "material"]


def test_names_are_looked_up_when_a_method_runs(monkeypatch, two_nodes, recorded):
    class Point(ks._Point3D):
        def serialize(self):
            return "p"

    class Error(Exception):
        pass

    monkeypatch.setattr(ks, "_Point3D", Point)
    monkeypatch.setattr(ks, "ModelError", Error)
    monkeypatch.setattr(ks, "Node", lambda *args: ("node", args))
    nodes = ks.NodeInterface()
    assert nodes.create(1, 2, 3) == ("node", (1, 1.0, 2.0, 3.0))
    lines = ks.LineInterface()
    lines.create(*two_nodes)
    assert recorded(lines)[0][1]["GeomData"]["EllipseArc"]["Center"] == "p"
    with pytest.raises(Error):
        ks.DomainInterface().generate_mesh_on_domains([], 1, 1, quad_mesh_quality=9)


def test_values_are_read_through_value(recorded):
    import enum

    class Coded:
        value = "any"

    class Shifted(enum.Enum):
        A = 1

        @property
        def value(self):
            return self._value_ + 100

    materials = ks.MaterialInterface()
    materials.add_from_catalog("a", Coded())
    materials.add_from_catalog("b", Shifted.A)
    materials.add_from_catalog("c", ks.Material.DesignCode.EURO_CODE_SK)
    assert [c[1]["NationalDesignCode"] for c in recorded(materials)] == ["any", 101, 25]
