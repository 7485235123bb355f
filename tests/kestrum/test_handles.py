"""The handles and their nested enumerations."""

import enum
import inspect

import pytest

import tarnel.external.kestrum as ks

DESIGN_CODES = [
    "OTHER", "HUNGARIAN_MSZ", "EURO_CODE", "ROMANIAN_STAS", "DUTCH_NEN", "GERMAN_DIN1045_1",
    "SWISS_SIA26X", "EURO_CODE_GER", "ITALIAN", "EURO_CODE_AUSTRIAN", "EURO_CODE_UK",
    "EURO_CODE_NL", "EURO_CODE_FIN", "EURO_CODE_RO", "EURO_CODE_HU", "EURO_CODE_CZ",
    "EURO_CODE_B", "EURO_CODE_PL", "EURO_CODE_DK", "EURO_CODE_S", "US", "CA_NBCC", "CA_ONTARIO",
    "CA_BRIDGE", "EURO_CODE_SK"]
COMBINATIONS = ["OTHER", "SLS_1", "SLS_2", "SLS_3", "ULS_1", "ULS_2", "ULS_3", "ULS_ALL",
                "ULS_AB", "ULS_A", "ULS_B", "ULS_ALL_AB"] + [f"ULS_A{i}" for i in range(1, 9)]


def _numbered(names, start=0):
    return [(n, i) for i, n in enumerate(names, start)]


# (owner, name, docstring, members in order)
ENUMS = [
    ("Reference", "_Type", None, _numbered(["POINT", "VECTOR", "AXIS", "PLANE", "ANGLE"], 1)),
    ("Material", "DesignCode", " National design code. ",
     list(zip(DESIGN_CODES, [0, 1, 2, *range(4, 26)]))),
    ("CrossSection", "Process", " Manufacturing process. ",
     _numbered(["OTHER", "ROLLED", "WELDED", "COLD_FORMED"])),
    ("Line", "_GeomType", None, _numbered(["STRAIGHT_LINE", "CIRCLE_ARC"])),
    ("Member", "_Type", None, _numbered(["BEAM", "RIB"], 1)),
    ("Domain", "SurfaceType", " Finite element type. ",
     _numbered(["HOLE", "MEMBRANE_STRESS", "MEMBRANE_STRAIN", "PLATE", "SHELL"])),
    ("Domain", "MeshType", " Contour division method. ", _numbered(["ADAPTIVE", "UNIFORM"])),
    ("Domain", "MeshGeometry", " Mesh geometry type. ",
     _numbered(["TRIANGLE", "QUAD", "MIXED"])),
    ("Domain", "EccentricityType", " Type of eccentricity. ",
     _numbered(["CONSTANT", "ONE_WAY", "TWO_WAY", "TOP_ALIGNED", "BOTTOM_ALIGNED"], 1)),
    ("LineSupport", "NonLinearity", " Type of non-linear behavior. ",
     _numbered(["LINEAR", "TENSION_ONLY", "COMPRESSION_ONLY"])),
    ("LoadCase", "_Type", None, [("STANDARD", 0)]),
    ("Load", "DistributionType", None, _numbered(["GLOBAL", "LOCAL", "PROJECTED"])),
    ("Load", "SurfaceDistributionType", None, _numbered(["SURFACE", "PROJECTED"])),
    ("Load", "System", None, _numbered(["GLOBAL", "LOCAL", "REFERENCE"])),
    ("Load", "_LoadDistributionType", None, _numbered(["CONSTANT", "LINEAR"])),
    ("Load", "Axis", None, _numbered(["X", "Y", "Z", "XX", "YY", "ZZ"])),
    ("LoadCombination", "Type", None, _numbered(COMBINATIONS)),
    ("_Calculation", "UserInteraction", None, _numbered(
        ["USER_INTERACTION", "AUTO_CORRECT", "NO_AUTO_CORRECT", "AUTO_CORRECT_NO_SHOW",
         "NO_AUTO_CORRECT_NO_SHOW"])),
    ("Section", "_Type", None, _numbered(["PLANE", "SEGMENT"])),
]


@pytest.mark.parametrize("owner, name, doc, members", ENUMS, ids=[f"{o}.{n}" for o, n, *_ in ENUMS])
def test_enumerations(owner, name, doc, members):
    cls = getattr(getattr(ks, owner), name)
    assert type(cls) is enum.EnumMeta and cls.__bases__ == (enum.Enum,)
    assert (cls.__module__, cls.__qualname__) == ("tarnel.external.kestrum", f"{owner}.{name}")
    assert cls.__doc__ == doc
    assert [(m.name, m.value) for m in cls] == members
    assert all(type(m.value) is int and m != m.value for m in cls)


def test_enumerations_count_and_order():
    nested = [(o, n) for o in vars(ks) if isinstance(getattr(ks, o), type)
              for n, v in vars(getattr(ks, o)).items() if isinstance(v, enum.EnumMeta)]
    assert nested == [(o, n) for o, n, *_ in ENUMS]
    assert list(vars(ks.Domain))[2:6] == ["SurfaceType", "MeshType", "MeshGeometry",
                                          "EccentricityType"]


ALIASES = {"SLS_CHAR": "SLS_1", "SLS_FREQ": "SLS_2", "SLS_QUASI": "SLS_3", "ULS": "ULS_1",
           "ULS_SEISMIC": "ULS_2", "ULS_EXCEPTIONAL": "ULS_3"}


def test_combination_aliases_and_lookups():
    t = ks.LoadCombination.Type
    for alias, name in ALIASES.items():
        assert t[alias] is t[name] and t[alias].name == name
    assert len(t) == 20 and len(t.__members__) == 26
    assert list(t.__members__)[:5] == ["OTHER", "SLS_1", "SLS_CHAR", "SLS_2", "SLS_FREQ"]
    assert t(4) is t.ULS is t.ULS_1
    codes = ks.Material.DesignCode
    assert codes(2) is codes.EURO_CODE and codes(4) is codes.ROMANIAN_STAS
    with pytest.raises(ValueError):
        codes(3)
    assert ks.CrossSection.Process.ROLLED != 1 and ks.CrossSection.Process.ROLLED.value == 1


FORWARD = {"LineInterface", "DomainInterface", "SectionInterface", "Member"}


def _ann(text):
    if text in FORWARD:
        return text
    return eval(text, {**vars(ks), **{k: getattr(ks.Domain, k) for k in ("MeshType",
                                                                          "MeshGeometry")}})


# (class, constructor signature text, annotations)
CONSTRUCTORS = [
    ("Material", "(self, id_: int, name: str)", {"id_": "int", "name": "str"}),
    ("CrossSection", "(self, id_: int, name: str)", {"id_": "int", "name": "str"}),
    ("LoadCase", "(self, id_: int, name: str)", {"id_": "int", "name": "str"}),
    ("LoadCombination", "(self, id_: int, name: str)", {"id_": "int", "name": "str"}),
    ("Node", None, {"id_": "int", "x": "float", "y": "float", "z": "float"}),
    ("Line", None, {"id_": "int", "interface": "LineInterface", "node1": "Node",
                    "node2": "Node"}),
    ("Member", None, {"line": "Line", "type_": "Member._Type"}),
    ("Domain", None, {"id_": "int", "interface": "DomainInterface"}),
    ("Section", None, {"id_": "int", "interface": "SectionInterface", "name": "str"}),
]


@pytest.mark.parametrize("name, text, annotations", CONSTRUCTORS)
def test_constructor_declarations(name, text, annotations):
    init = getattr(ks, name).__init__
    assert init.__annotations__ == {k: _ann(v) for k, v in annotations.items()}
    assert list(inspect.signature(init).parameters) == ["self", *annotations]
    assert init.__defaults__ is None and init.__kwdefaults__ is None
    assert init.__qualname__ == f"{name}.__init__"


@pytest.mark.parametrize("name", ["NodeSupport", "LineSupport", "Load", "_Calculation"])
def test_handles_without_members_of_their_own(name):
    cls = getattr(ks, name)
    assert "__init__" not in vars(cls) and cls(5).id == 5
    assert [k for k, v in vars(cls).items() if not k.startswith("_")
            and not isinstance(v, enum.EnumMeta)] == []


PROPERTIES = [
    ("Material", "name", str, " Name of the material. "),
    ("CrossSection", "name", str, " Name of the cross-section. "),
    ("LoadCase", "name", str, " Name of the load case. "),
    ("LoadCombination", "name", str, None),
    ("Section", "name", str, " Name of the section. "),
    ("Node", "x", float, " X-coordinate. "), ("Node", "y", float, " Y-coordinate. "),
    ("Node", "z", float, " Z-coordinate. "),
    ("Line", "start_node", ks.Node, " Start node of the line. "),
    ("Line", "end_node", ks.Node, " End node of the line. "),
    ("Object", "id", int, "Object id."),
]


@pytest.mark.parametrize("cls, name, ret, doc", PROPERTIES)
def test_properties(cls, name, ret, doc):
    prop = vars(getattr(ks, cls))[name]
    assert type(prop) is property and prop.fset is None and prop.__doc__ == doc
    assert prop.fget.__annotations__ == {"return": ret}


TYPE_MESSAGE = "Argument 'name' has incorrect type (expected str, got {})"


class Text(str):
    pass


@pytest.mark.parametrize("make", [
    lambda name: ks.Material(1, name), lambda name: ks.CrossSection(1, name),
    lambda name: ks.LoadCase(1, name), lambda name: ks.LoadCombination(1, name),
    lambda name: ks.Section(1, None, name)])
def test_named_handles(make):
    assert make("a").name == "a" and make(None).name is None
    for wrong in (5, Text("a"), b"a"):
        with pytest.raises(TypeError) as info:
            make(wrong)
        assert str(info.value) == TYPE_MESSAGE.format(type(wrong).__name__)


def test_handle_state():
    node = ks.Node(1, 1, 2, 3)
    assert (node.x, node.y, node.z) == (1.0, 2.0, 3.0) and type(node.x) is float
    assert vars(node) == {"_id": 1, "_x": 1.0, "_y": 2.0, "_z": 3.0}
    with pytest.raises(TypeError):
        ks.Node(1, "1", 2, 3)
    line = ks.Line(2, "interface", node, "end")
    assert vars(line) == {"_id": 2, "_interface": "interface", "_node1": node, "_node2": "end"}
    assert (line.start_node, line.end_node, line.id) == (node, "end", 2)
    member = ks.Member(line, ks.Member._Type.RIB)
    assert vars(member) == {"_id": 2, "_line": line, "_type": ks.Member._Type.RIB}
    with pytest.raises(AttributeError):
        ks.Member(object(), ks.Member._Type.BEAM)
    section = ks.Section(3, "si", "s")
    assert vars(section) == {"_id": 3, "_interface": "si", "_name": "s"}
    a, b = ks.LoadCase(1, "a"), ks.LoadCase(1, "a")
    assert a != b and len({a: 1, b: 2}) == 2


def test_handle_methods_forward_to_their_interface():
    calls = []

    class Interface:
        def define_as_beam(self, *args, **kwargs):
            calls.append(("define_as_beam", args, kwargs))
            return "member"

        def split_by_number(self, *args):
            calls.append(("split_by_number", args))
            return "ignored"

        def generate_mesh_on_domains(self, *args, **kwargs):
            calls.append(("generate_mesh_on_domains", args, kwargs))
            return "ignored"

        def set_eccentricity(self, *args, **kwargs):
            calls.append(("set_eccentricity", args, kwargs))
            return "ignored"

    line = ks.Line(1, Interface(), None, None)
    assert line.define_as_beam("m", "c") == "member"
    assert line.split_by_number(2.5) is None
    domain = ks.Domain(1, Interface())
    geometry = ks.Domain.MeshGeometry.QUAD
    assert domain.generate_mesh(geometry, 1, fit_to_line_loads=0) is None
    assert domain.set_eccentricity(ks.Domain.EccentricityType.CONSTANT, ecc_1=0.1) is None
    (_, args0, kw0), (_, args1), (_, args2, kw2), (_, args3, kw3) = calls
    assert args0 == (line, "m", "c", None) and kw0 == {"local_z_reference": None}
    assert args1 == (line, 2.5)
    assert type(args2[0]) is list and args2[0] == [domain] and args2[1:] == (geometry, 1.0)
    assert type(args2[2]) is float
    assert kw2 == {"mesh_type": ks.Domain.MeshType.UNIFORM, "fit_to_point_loads": None,
                   "fit_to_line_loads": 0, "fit_to_surface_loads": None, "quad_mesh_quality": 2}
    assert args3 == (domain, ks.Domain.EccentricityType.CONSTANT)
    assert kw3 == {"ecc_1": 0.1, "p1": None, "ecc_2": None, "p2": None, "ecc_3": None,
                   "p3": None}
    with pytest.raises(TypeError):
        line.define_as_beam("m", "c", "e", "r")
    with pytest.raises(TypeError):
        domain.generate_mesh(geometry, "1")


POINT = ks.Tuple[float, float, float]
METHODS = [
    (ks.Line.define_as_beam, "(self, material: tarnel.external.kestrum.Material, "
     "css_start: tarnel.external.kestrum.CrossSection, css_end: "
     "tarnel.external.kestrum.CrossSection = None, *, local_z_reference: "
     "tarnel.external.kestrum.Reference = None) -> 'Member'", (None,),
     {"local_z_reference": None}),
    (ks.Line.split_by_number, "(self, n: int) -> None", None, None),
    (ks.Domain.generate_mesh, "(self, mesh_geometry: tarnel.external.kestrum.Domain.MeshGeometry,"
     " mesh_size: float, *, mesh_type: tarnel.external.kestrum.Domain.MeshType = "
     "<MeshType.UNIFORM: 1>, fit_to_point_loads: float = None, fit_to_line_loads: float = None, "
     "fit_to_surface_loads: float = None, quad_mesh_quality: int = 2) -> None", None,
     {"mesh_type": ks.Domain.MeshType.UNIFORM, "fit_to_point_loads": None,
      "fit_to_line_loads": None, "fit_to_surface_loads": None, "quad_mesh_quality": 2}),
    (ks.Domain.set_eccentricity, "(self, eccentricity_type: "
     "tarnel.external.kestrum.Domain.EccentricityType, *, ecc_1: float = None, "
     "p1: Tuple[float, float, float] = None, ecc_2: float = None, "
     "p2: Tuple[float, float, float] = None, ecc_3: float = None, "
     "p3: Tuple[float, float, float] = None) -> None", None,
     dict.fromkeys(["ecc_1", "p1", "ecc_2", "p2", "ecc_3", "p3"])),
]


@pytest.mark.parametrize("fn, text, defaults, kwdefaults", METHODS)
def test_method_declarations(fn, text, defaults, kwdefaults):
    assert str(inspect.signature(fn)) == text
    assert fn.__defaults__ == defaults and fn.__kwdefaults__ == kwdefaults
    if kwdefaults and "mesh_type" in kwdefaults:
        assert fn.__kwdefaults__["mesh_type"] is ks.Domain.MeshType.UNIFORM
