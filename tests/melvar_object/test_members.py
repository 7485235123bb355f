"""Hinges, planes, openings, internal edges, surface and point supports, rigid arms and result
sections on beams: declarations, checks in their order, stored state and exact wire forms."""

from typing import List, Tuple, Union

import pytest

import tarnel.external.melvar.object as mo

MAT = mo.Material(9, "C30/37")
N = [mo.Node(i, f"n{i}", i, 0, 0) for i in range(1, 6)]
RECT = mo.RectangularCrossSection(3, "r", MAT, 1, 2)
BEAM = mo.Beam(6, "b", N[0], N[1], RECT)
PLANE = mo.Plane(2, "p", 0.2, MAT, corner_nodes=N[:3], internal_nodes=[N[3]])
EDGE = mo.InternalEdge(11, "e", PLANE, N[0], N[3])
HB, HP, PS, PSL, SB = (mo.HingeOnBeam, mo.HingeOnPlane, mo.PointSupport, mo.PointSupportLine,
                       mo.SectionOnBeam)
SOIL = mo.Subsoil(4, "s", 1)
LAYER = mo.Layer(5, "l")


def create_doc(text):
    return f"\n        Do not use this __init__ directly, but create the object by {text}\n        "


def model(method):
    return f":meth:`~.melvar.Model.{method}`"


BASE = {"object_id": "int", "name": "unicode"}
EDGE_ANN = Union[Tuple["Plane", int], "InternalEdge"]
LINE_FREEDOM = "PointSupportLine.Freedom"

# class, annotations, __defaults__, __kwdefaults__, docstring
SIGNATURES = [
    (HB, {**BASE, "beam": mo.Beam, "position": HB.Position,
          **{f"freedom_{a}": HB.Freedom for a in ("ux", "uy", "uz", "fix", "fiy", "fiz")},
          **{f"stiffness_{a}": "float" for a in ("ux", "uy", "uz", "fix", "fiy", "fiz")}},
     (HB.Freedom.FREE,) * 6 + (0.0,) * 6, None, create_doc(model("create_hinge_on_beam"))),
    (HP, {**BASE, "edge": EDGE_ANN, "ux": HP.Freedom, "stiffness_ux": "float",
          "uy": HP.Freedom, "stiffness_uy": "float", "uz": HP.Freedom, "stiffness_uz": "float",
          "fix": HP.Freedom, "stiffness_fix": "float", "c_def": HP.CDef,
          "position_x1": "float", "position_x2": "float", "origin": HP.Origin},
     (None,) * 12, None, create_doc(model("create_hinge_on_plane"))),
    (mo.Plane, {**BASE, "thickness": "float", "material": mo.Material,
                "plane_type": mo.Plane.Type, "layer": mo.Layer, "corner_nodes": List[mo.Node],
                "internal_nodes": List[mo.Node], "swap_orientation": bool,
                "lcs_rotation": "float", "fem_model": mo.Plane.FEMModel,
                "orthotropy": "Orthotropy", "center_node": mo.Node, "vertex_node": mo.Node,
                "axis": Tuple[float, float, float]}, None,
     dict.fromkeys(["plane_type", "layer", "corner_nodes", "internal_nodes", "swap_orientation",
                    "lcs_rotation", "fem_model", "orthotropy", "center_node", "vertex_node",
                    "axis"]),
     create_doc(f"{model('create_plane')} or {model('create_circular_plane')}")),
    (mo.SurfaceSupportSurface, {**BASE, "plane": mo.Plane, "subsoil": mo.Subsoil}, None, None,
     create_doc(model("create_surface_support"))),
    (mo.OpenSlab, {**BASE, "plane": mo.Plane, "corner_nodes": List[mo.Node]}, None, None,
     create_doc(model("create_open_slab"))),
    (mo.InternalEdge, {**BASE, "plane": mo.Plane, "node_1": mo.Node, "node_2": mo.Node}, None,
     None, create_doc(model("create_internal_edge"))),
    (PS, {**BASE, "node": mo.Node, "spring_type": PS.Type,
          "freedom": Tuple[(PS.Freedom,) * 6], "stiffness": Tuple[(float,) * 6],
          "c_sys": PS.CSys, "default_size": "float", "angle": Tuple[float, float, float]},
     (0.2, None), None, create_doc(model("create_point_support"))),
    (PSL, {**BASE, "beam": mo.Beam, "x": LINE_FREEDOM, "stiffness_x": "float",
           "y": LINE_FREEDOM, "stiffness_y": "float", "z": LINE_FREEDOM, "stiffness_z": "float",
           "rx": LINE_FREEDOM, "stiffness_rx": "float", "ry": LINE_FREEDOM,
           "stiffness_ry": "float", "rz": LINE_FREEDOM, "stiffness_rz": "float",
           "default_size": "float", "c_sys": "PointSupportLine.CSys",
           "c_def": "PointSupportLine.CDef", "position_x": "float",
           "origin": "PointSupportLine.Origin", "repeat": "int", "delta_x": "float"},
     (None,) * 19, None, create_doc(model("create_point_support_on_beam"))),
    (mo.RigidArm, {**BASE, "master_node": mo.Node, "slave_node": mo.Node,
                   "hinge_on_master": bool, "hinge_on_slave": bool}, None, None,
     create_doc(model("create_rigid_arm"))),
    (SB, {**BASE, "beam": mo.Beam, "c_def": SB.CDef, "position_x": "float",
          "origin": SB.Origin, "repeat": "int", "delta_x": "float"}, None, None,
     create_doc(model("create_section_on_beam"))),
]


@pytest.mark.parametrize("cls, annotations, defaults, kwdefaults, doc", SIGNATURES,
                         ids=[row[0].__name__ for row in SIGNATURES])
def test_constructor_declarations(cls, annotations, defaults, kwdefaults, doc):
    init = vars(cls)["__init__"]
    assert init.__annotations__ == annotations
    assert list(init.__annotations__) == list(annotations)
    assert (init.__defaults__, init.__kwdefaults__, init.__doc__) == (defaults, kwdefaults, doc)
    assert cls.__doc__ is None and cls.__abstractmethods__ == frozenset()


def test_member_defaults_are_the_members():
    assert all(d is HB.Freedom.FREE for d in HB.__init__.__defaults__[:6])
    assert all(type(d) is float for d in HB.__init__.__defaults__[6:])
    assert type(PS.__init__.__defaults__[0]) is float


NAMESPACES = [
    (HB, ["Position", "Freedom", "__init__", "beam", "freedom", "stiffness",
          "_serialize_properties"]),
    (HP, ["CDef", "Freedom", "Origin", "__init__", "plane", "_serialize_properties"]),
    (mo.Plane, ["FEMModel", "Type", "__init__", "corner_nodes", "internal_nodes",
                "swap_orientation", "lcs_rotation", "_serialize_properties"]),
    (mo.SurfaceSupportSurface, ["__init__", "plane", "subsoil", "_serialize_properties"]),
    (mo.OpenSlab, ["__init__", "plane", "corner_nodes", "_serialize_properties"]),
    (mo.InternalEdge, ["__init__", "plane", "node_1", "node_2", "_serialize_properties"]),
    (PS, ["Constraint", "Type", "Freedom", "CSys", "__init__", "node", "constraint",
          "_serialize_properties"]),
    (PSL, ["Freedom", "CSys", "CDef", "Origin", "__init__", "_serialize_properties"]),
    (mo.RigidArm, ["__init__", "master_node", "slave_node", "_serialize_properties"]),
    (SB, ["CDef", "Origin", "__init__", "beam", "_serialize_properties"]),
]


@pytest.mark.parametrize("cls, names", NAMESPACES, ids=[row[0].__name__ for row in NAMESPACES])
def test_class_namespaces(cls, names):
    assert [k for k in vars(cls) if not k.startswith(("__", "_abc")) or k == "__init__"] == names


def test_property_annotations_and_docs():
    assert HB.freedom.fget.__annotations__ == {"return": Tuple[("HingeOnBeam.Freedom",) * 6]}
    assert HB.stiffness.fget.__annotations__ == {"return": Tuple[(float,) * 6]}
    assert HB.freedom.__doc__ == HB.stiffness.__doc__ == " ux, uy, uz, fix, fiy, fiz "
    assert HB.beam.fget.__annotations__ == {"return": mo.Beam}
    assert HP.plane.fget.__annotations__ == {"return": "Plane"}
    assert PS.constraint.fget.__annotations__ == {"return": "PointSupport.Constraint"}
    assert mo.Plane.swap_orientation.fget.__annotations__ == {"return": bool}
    assert mo.Plane.corner_nodes.fget.__annotations__ == {"return": List[mo.Node]}


BEAM_CDEF = ("\n        - **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the "
             "length of the beam\n        - **RELATIVE** - relative, where the coordinate must "
             "lie between 0 and 1\n        ")
BEAM_ORIGIN = ("\n        - **FROM_START** - position is measured from the beginning of the beam"
               "\n        - **FROM_END** - position is measured from the end of the beam\n        ")
FREEDOM_DOC = ("\n        - **FREE** - free in the direction, no constraint\n"
               "        - **RIGID** - fully rigid in the direction\n"
               "        - **FLEXIBLE** - flexible (elastic) in the direction, the user has to "
               "give the stiffness\n        ")
# enumeration, members, docstring
ENUMS = [
    (HB.Position, [("BEGIN", 0), ("END", 1), ("BOTH", 2)], None),
    (HB.Freedom, [("FREE", 0), ("RIGID", 1), ("FLEXIBLE", 2)], FREEDOM_DOC),
    (HP.Freedom, [("FREE", 0), ("RIGID", 1), ("FLEXIBLE", 2)], FREEDOM_DOC),
    (HP.CDef, [("ABSOLUTE", 0), ("RELATIVE", 1)], BEAM_CDEF.replace("beam", "plane edge")),
    (HP.Origin, [("FROM_START", 0), ("FROM_END", 1)], BEAM_ORIGIN.replace("beam", "plane edge")),
    (mo.Plane.FEMModel, [("ISOTROPIC", 0), ("ORTHOTROPIC", 1)], None),
    (mo.Plane.Type, [("PLATE", 0), ("WALL", 1), ("SHELL", 2)],
     "\n        - **PLATE** - a standard plate: a planar 2D member with any number of edges, "
     "straight or curved\n        - **WALL** - a wall: a vertical 2D member whose base is "
     "straight or curved\n        - **SHELL** - a shell: defined by border lines (curves); its "
     "shape can be given by four, three or two curves or straight lines\n        "),
    (PS.Constraint, [("FIXED", 0), ("HINGED", 1), ("SLIDING", 2), ("CUSTOM", 3)], None),
    (PS.Type, [("STANDARD", 0), ("PAD_FOUNDATION", 1), ("COLUMN", 2)], None),
    (PS.Freedom, [("FREE", 0), ("RIGID", 1), ("FLEXIBLE", 2)], FREEDOM_DOC),
    (PS.CSys, [("GLOBAL", 0), ("LOCAL", 1)], None),
    (PSL.Freedom, [("FREE", 0), ("RIGID", 1), ("FLEXIBLE", 2)], FREEDOM_DOC),
    (PSL.CSys, [("GLOBAL", 0), ("LOCAL", 1)], None),
    (PSL.CDef, [("ABSOLUTE", 0), ("RELATIVE", 1)], BEAM_CDEF),
    (PSL.Origin, [("FROM_START", 0), ("FROM_END", 1)], BEAM_ORIGIN),
    (SB.CDef, [("ABSOLUTE", 0), ("RELATIVE", 1)], BEAM_CDEF),
    (SB.Origin, [("FROM_START", 0), ("FROM_END", 1)], BEAM_ORIGIN),
]


@pytest.mark.parametrize("enum, members, doc", ENUMS, ids=[row[0].__qualname__ for row in ENUMS])
def test_enumerations(enum, members, doc):
    assert [(m.name, m.value) for m in enum] == members
    assert enum.__doc__ == doc
    assert enum.__qualname__.split(".")[0] in vars(mo)


def test_template_uses_are_distinct_classes():
    families = [HB.Freedom, HP.Freedom, PS.Freedom, PSL.Freedom]
    assert len({id(f) for f in families}) == 4
    assert HB.Freedom.FREE != HP.Freedom.FREE and PSL.CDef.ABSOLUTE != SB.CDef.ABSOLUTE
    assert HB.Position.BEGIN != 0


FREE = PSL.Freedom
WIRES = [
    (HB(1, "h", BEAM, HB.Position.END),
     {"HingeOnBeam": {"object_id": 1, "name": "h", "beam": 6, "position": 1,
                      "freedom": [0] * 6, "stiffness": [0.0] * 6}}),
    (HB(1, "h", BEAM, HB.Position.BOTH, HB.Freedom.FLEXIBLE, HB.Freedom.RIGID,
        stiffness_ux=5, stiffness_fiz=2.5),
     {"HingeOnBeam": {"object_id": 1, "name": "h", "beam": 6, "position": 2,
                      "freedom": [2, 1, 0, 0, 0, 0], "stiffness": [5.0, 0.0, 0.0, 0.0, 0.0, 2.5]}}),
    (HP(1, "h", (PLANE, 3)), {"HingeOnPlane": {"object_id": 1, "name": "h", "edge": (2, 3)}}),
    (HP(1, "h", EDGE, HP.Freedom.FREE, 0, HP.Freedom.RIGID, None, HP.Freedom.FLEXIBLE, 3,
        HP.Freedom.FREE, 4, HP.CDef.ABSOLUTE, 0, 1, HP.Origin.FROM_END),
     {"HingeOnPlane": {"object_id": 1, "name": "h", "edge": 11, "ux": 0, "stiffness_ux": 0,
                       "uy": 1, "uz": 2, "stiffness_uz": 3, "fix": 0, "stiffness_fix": 4,
                       "c_def": 0, "position_x1": 0, "position_x2": 1, "origin": 1}}),
    (mo.Plane(1, "p", 1, MAT),
     {"Plane": {"object_id": 1, "name": "p", "material": MAT, "thickness": 1.0,
                "corner_nodes": [], "internal_nodes": []}}),
    (mo.Plane(1, "p", 1, MAT, plane_type=mo.Plane.Type.WALL, layer=LAYER, corner_nodes=N[:3],
              internal_nodes=N[3:], swap_orientation=False, lcs_rotation=0,
              fem_model=mo.Plane.FEMModel.ORTHOTROPIC, orthotropy=mo.Orthotropy(8, "o", MAT, 1),
              center_node=N[0], vertex_node=N[1], axis=(0, 0, 1)),
     {"Plane": {"object_id": 1, "name": "p", "material": MAT, "thickness": 1.0,
                "corner_nodes": [1, 2, 3], "internal_nodes": [4, 5], "layer": 5,
                "plane_type": 1, "swap_orientation": False, "lcs_rotation": 0, "fem_model": 1,
                "orthotropy": 8, "center_node": 1, "vertex_node": 2, "axis": [0, 0, 1]}}),
    (mo.SurfaceSupportSurface(1, "s", PLANE, SOIL),
     {"SurfaceSupportSurface": {"object_id": 1, "name": "s", "plane": 2, "subsoil": 4}}),
    (mo.OpenSlab(1, "o", PLANE, N[1:3]),
     {"OpenSlab": {"object_id": 1, "name": "o", "plane": 2, "corner_nodes": [2, 3]}}),
    (EDGE, {"InternalEdge": {"object_id": 11, "name": "e", "plane": 2, "node_1": 1,
                             "node_2": 4}}),
    (PS(1, "s", N[0], PS.Type.COLUMN, (PS.Freedom.RIGID,) * 3 + (PS.Freedom.FREE,) * 3,
        (1, 2, 3, 4, 5, 6), PS.CSys.LOCAL),
     {"PointSupport": {"object_id": 1, "name": "s", "node": 1, "constraint": 3,
                       "spring_type": 2, "freedom": (1, 1, 1, 0, 0, 0),
                       "stiffness": (1, 2, 3, 4, 5, 6), "default_size": 0.2, "c_sys": 1}}),
    (PS(1, "s", N[0], PS.Type.STANDARD, [], [], PS.CSys.GLOBAL, 1, (0, 90, 0)),
     {"PointSupport": {"object_id": 1, "name": "s", "node": 1, "constraint": 3,
                       "spring_type": 0, "freedom": (), "stiffness": [], "default_size": 1.0,
                       "c_sys": 0, "angle": (0, 90, 0)}}),
    (PS(1, "s", N[0], PS.Type.STANDARD, [], [], PS.CSys.GLOBAL, 1, ()),
     {"PointSupport": {"object_id": 1, "name": "s", "node": 1, "constraint": 3,
                       "spring_type": 0, "freedom": (), "stiffness": [], "default_size": 1.0,
                       "c_sys": 0}}),
    (PSL(1, "l", BEAM), {"PointSupportLine": {"object_id": 1, "name": "l", "beam": 6}}),
    (PSL(1, "l", BEAM, None, None, None, None, None, None, None, None, None, None, FREE.FREE, 0,
         0.1, PSL.CSys.LOCAL, PSL.CDef.RELATIVE, 0.5, PSL.Origin.FROM_END, 3, 0.2),
     {"PointSupportLine": {"object_id": 1, "name": "l", "beam": 6,
                           "freedom": [None, None, None, None, None, 0],
                           "stiffness": [None, None, None, None, None, 0], "default_size": 0.1,
                           "c_sys": 1, "c_def": 1, "position_x": 0.5, "origin": 1, "repeat": 3,
                           "delta_x": 0.2}}),
    (mo.RigidArm(7, None, N[0], N[1], True, False),
     {"RigidArm": {"object_id": 7, "name": "N7", "master_node": 1, "slave_node": 2,
                   "hinge_on_master": True, "hinge_on_slave": False}}),
    (mo.RigidArm(7, "", N[0], N[1], 0, None),
     {"RigidArm": {"object_id": 7, "name": "", "master_node": 1, "slave_node": 2,
                   "hinge_on_master": 0, "hinge_on_slave": None}}),
    (SB(1, "s", BEAM, SB.CDef.RELATIVE, 1, SB.Origin.FROM_START, 2, 0),
     {"SectionOnBeam": {"object_id": 1, "name": "s", "beam": 6, "c_def": 1, "position_x": 1.0,
                        "origin": 0, "repeat": 2, "delta_x": 0.0}}),
]


@pytest.mark.parametrize("obj, wire", WIRES, ids=[type(row[0]).__name__ for row in WIRES])
def test_exact_wire_forms(obj, wire):
    got = obj._serialize()
    assert got == wire
    (inner,), (expected,) = got.values(), wire.values()
    assert list(inner) == list(expected)
    assert [type(v) for v in inner.values()] == [type(v) for v in expected.values()]


STATE = [
    (HB(1, "h", BEAM, HB.Position.END), ["_object_id", "_name", "_beam", "position", "_freedom",
                                         "_stiffness"]),
    (HP(1, "h", EDGE), ["_object_id", "_name", "_edge", "_ux", "_uy", "_uz", "_fix",
                        "_stiffness_ux", "_stiffness_uy", "_stiffness_uz", "_stiffness_fix",
                        "_c_def", "_position_x1", "_position_x2", "_origin"]),
    (PLANE, ["_object_id", "_name", "_layer", "material", "plane_type", "thickness",
             "_corner_nodes", "_internal_nodes", "_swap_orientation", "_lcs_rotation",
             "_fem_model", "_orthotropy", "_center_node", "_vertex_node", "_axis"]),
    (EDGE, ["_object_id", "_name", "_plane", "_node_1", "_node_2"]),
    (PS(1, "s", N[0], 0, (), (), 0), ["_object_id", "_name", "_node", "spring_type", "freedom",
                                      "stiffness", "default_size", "c_sys", "_angle"]),
    (PSL(1, "l", BEAM), ["_object_id", "_name", "_beam", "_x", "_y", "_z", "_rx", "_ry", "_rz",
                         "_stiffness_x", "_stiffness_y", "_stiffness_z", "_stiffness_rx",
                         "_stiffness_ry", "_stiffness_rz", "_default_size", "_c_sys", "_c_def",
                         "_position_x", "_origin", "_repeat", "_delta_x"]),
    (mo.RigidArm(1, "r", N[0], N[1], 1, 1), ["_object_id", "_name", "_master_node",
                                             "_slave_node", "hinge_on_master",
                                             "hinge_on_slave"]),
    (SB(1, "s", BEAM, 0, 1, 0, 1, 0), ["_object_id", "_name", "_beam", "c_def", "position_x",
                                       "origin", "repeat", "delta_x"]),
]


@pytest.mark.parametrize("obj, names", STATE, ids=[type(row[0]).__name__ for row in STATE])
def test_store_order(obj, names):
    assert list(vars(obj)) == names


def test_properties():
    hinge = HB(1, "h", BEAM, HB.Position.END, stiffness_uy=5)
    assert hinge.freedom == (HB.Freedom.FREE,) * 6 and type(hinge.freedom) is tuple
    assert hinge.stiffness == (0.0, 5.0, 0.0, 0.0, 0.0, 0.0) and hinge.beam is BEAM
    assert HP(1, "h", (PLANE, 1)).plane is PLANE and HP(1, "h", EDGE).plane is PLANE
    nodes = N[:3]
    plane = mo.Plane(1, "p", 1, MAT, corner_nodes=nodes)
    assert plane.corner_nodes == nodes and plane.corner_nodes is not nodes
    plane.corner_nodes.append(N[4])
    assert plane.corner_nodes == nodes and plane.internal_nodes == []
    assert mo.Plane(1, "p", 1, MAT, corner_nodes=[]).corner_nodes == []
    for value, expected in [(None, False), (0, False), (True, True)]:
        assert mo.Plane(1, "p", 1, MAT, swap_orientation=value).swap_orientation is expected
    for value, expected in [(None, 0.0), (0, 0.0), (15, 15)]:
        got = mo.Plane(1, "p", 1, MAT, lcs_rotation=value).lcs_rotation
        assert got == expected and type(got) is type(expected)
    support = mo.SurfaceSupportSurface(1, "s", PLANE, SOIL)
    assert (support.plane, support.subsoil) == (PLANE, SOIL)
    assert mo.OpenSlab(1, "o", PLANE, (N[0],)).corner_nodes == [N[0]]
    assert (EDGE.plane, EDGE.node_1, EDGE.node_2) == (PLANE, N[0], N[3])
    point = PS(1, "s", N[0], 0, (), (), 0)
    assert point.node is N[0] and point.constraint is PS.Constraint.CUSTOM
    arm = mo.RigidArm(1, "r", N[0], N[1], 1, 1)
    assert (arm.master_node, arm.slave_node) == (N[0], N[1])
    assert SB(1, "s", BEAM, 0, 1, 0, 1, 0).beam is BEAM
    assert not hasattr(HB, "position")


def test_members_found_through_self():
    class Loose(PS):
        class Constraint:
            CUSTOM = "loose"

    assert Loose(1, "s", N[0], 0, (), (), 0).constraint == "loose"

    class Strict(mo.Plane):
        class FEMModel:
            ORTHOTROPIC = "strict"

    with pytest.raises(ValueError, match="fem_model = strict"):
        Strict(1, "p", 1, MAT, fem_model="strict")
    Strict(1, "p", 1, MAT, fem_model=mo.Plane.FEMModel.ORTHOTROPIC)


@pytest.mark.parametrize("make, error, message", [
    (lambda: HP(1, "h", (PLANE, 4)), ValueError,
     "edge must be between 1 and number of edges on plane (3)."),
    (lambda: HP(1, "h", (PLANE, 0)), ValueError,
     "edge must be between 1 and number of edges on plane (3)."),
    (lambda: HP(1, "h", (mo.Plane(1, "p", 1, MAT), 1)), ValueError,
     "edge must be between 1 and number of edges on plane (0)."),
    (lambda: HP(1, "h", (PLANE, 9), c_def=HP.CDef.ABSOLUTE), ValueError,
     "edge must be between 1 and number of edges on plane (3)."),
    (lambda: HP(1, "h", EDGE, c_def=HP.CDef.ABSOLUTE, position_x1=0), ValueError,
     "position_x1 and position_x2 must be set if c_def = CDef.ABSOLUTE"),
    (lambda: HP(1, "h", EDGE, c_def=HP.CDef.ABSOLUTE, position_x2=0), ValueError,
     "position_x1 and position_x2 must be set if c_def = CDef.ABSOLUTE"),
    (lambda: HP(1, 5, EDGE), TypeError,
     "Argument 'name' has incorrect type (expected str, got int)"),
    (lambda: HB(1, "h", BEAM, 0, stiffness_ux=None), TypeError,
     "must be real number, not NoneType"),
    (lambda: mo.Plane(1, "p", 1, MAT, fem_model=mo.Plane.FEMModel.ORTHOTROPIC), ValueError,
     "orthotropy must be defined when fem_model = FEMModel.ORTHOTROPIC"),
    (lambda: mo.Plane(1, "p", 1, MAT, 0), TypeError,
     "__init__() takes exactly 5 positional arguments (6 given)"),
    (lambda: mo.InternalEdge(1, "e", PLANE, N[4], N[4]), ValueError,
     "Node 1 is not found as a corner or internal node of the plane"),
    (lambda: mo.InternalEdge(1, "e", PLANE, N[3], N[4]), ValueError,
     "Node 2 is not found as a corner or internal node of the plane"),
    (lambda: PS(1, "s", N[0], 0, (), (), 0, None), TypeError,
     "must be real number, not NoneType"),
    (lambda: PSL(1, "l", BEAM, FREE.FLEXIBLE), ValueError,
     "stiffness_x must be defined when x = Freedom.FLEXIBLE"),
    (lambda: PSL(1, "l", BEAM, rz=FREE.FLEXIBLE, repeat=0), ValueError,
     "stiffness_rz must be defined when rz = Freedom.FLEXIBLE"),
    (lambda: PSL(1, "l", BEAM, repeat=0), ValueError, "repeat must be higher than 0"),
    (lambda: PSL(1, "l", BEAM, repeat=2), ValueError,
     "delta_x must be defined when repeat is higher than 1"),
    (lambda: SB(1, "s", BEAM, 0, 1, 0, 1), TypeError,
     "__init__() takes exactly 9 positional arguments (8 given)"),
    (lambda: SB(1, "s", BEAM, 0, "1", 0, 1, 0), TypeError, "must be real number, not str"),
    (lambda: mo.RigidArm(1, 2, N[0], N[1], 1, 1), TypeError,
     "Argument 'name' has incorrect type (expected str, got int)"),
])
def test_refusals(make, error, message):
    with pytest.raises(error) as info:
        make()
    assert str(info.value) == message


def test_accepted_edge_cases():
    HP(1, "h", (PLANE, 3), c_def=HP.CDef.RELATIVE)  # relative positions need no values
    HP(1, "h", (PLANE, 1), c_def=HP.CDef.ABSOLUTE, position_x1=0, position_x2=1)
    PSL(1, "l", BEAM, FREE.FLEXIBLE, 0, repeat=1)
    PSL(1, "l", BEAM, repeat=2, delta_x=0.5)
    mo.Plane(1, "p", 1, MAT, fem_model=mo.Plane.FEMModel.ISOTROPIC)
    assert mo.RigidArm(3, None, N[0], N[1], 1, 1).name == "N3"
    assert mo.RigidArm("x", None, N[0], N[1], 1, 1).name == "Nx"
