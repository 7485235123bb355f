"""Model's supports and hinges on planes: signatures, the objects built, ids and names per
registry, plane-edge references, the checks and their order, registries after failures."""

from typing import Tuple, Union

import pytest

import tarnel.external.melvar.melvar as mv
import tarnel.external.melvar.object as mo

from .helpers import MAT, NAME_TYPE, World, check_signature, registries, same_state

PS, PSL, LSL, LSS, HP = (mo.PointSupport, mo.PointSupportLine, mo.LineSupportLine,
                         mo.LineSupportSurface, mo.HingeOnPlane)
Edge = Union[Tuple[mo.Plane, int], mo.InternalEdge]
NLF = mo.NonLinearFunction
RIGID6 = (PS.Freedom.RIGID,) * 6


class Supports(World):
    def __init__(self):
        super().__init__()
        m = self.m
        section = m.create_circular_cross_section("CS", MAT, 0.3)
        self.beam = m.create_beam(self.nodes[0], self.nodes[1], section)
        self.edge = m.create_internal_edge(self.plane, self.nodes[0], self.inner)
        self.function = m.create_nonlinear_function("F", NLF.Type.TRANSLATION, NLF.Support.RIGID,
                                                    NLF.Support.FREE, [(0, 0), (1, 1)])
        self.subsoil = m.create_subsoil("S", stiffness=1e6)
        other = mv.Model()
        nodes = [other.create_node("N", 0, 0, 0), other.create_node("N", 1, 0, 0)]
        other_plane = other.create_plane(nodes, 0.2, material=MAT)
        self.far_beam = other.create_beam(*nodes, other.create_circular_cross_section("C", MAT, 1))
        self.far_edge = other.create_internal_edge(other_plane, *nodes)
        self.far_function = other.create_nonlinear_function(
            "F", NLF.Type.TRANSLATION, NLF.Support.RIGID, NLF.Support.FREE, [])
        self.far_subsoil = other.create_subsoil("S", stiffness=1)


@pytest.fixture
def w():
    return Supports()


# Signatures ---------------------------------------------------------------------------------

def create_point_support(
        self, name: "unicode", node: mo.Node, spring_type: PS.Type,
        freedom: Tuple[PS.Freedom, PS.Freedom, PS.Freedom, PS.Freedom, PS.Freedom, PS.Freedom],
        stiffness: Tuple[float, float, float, float, float, float], c_sys: PS.CSys,
        default_size: "float" = 0.2, *, angle: Tuple[float, float, float] = None) -> PS: ...


def create_point_support_on_beam(
        self, beam: mo.Beam, *, name: "unicode" = None, x: PSL.Freedom = None,
        stiffness_x: "float" = None, y: PSL.Freedom = None, stiffness_y: "float" = None,
        z: PSL.Freedom = None, stiffness_z: "float" = None, rx: PSL.Freedom = None,
        stiffness_rx: "float" = None, ry: PSL.Freedom = None, stiffness_ry: "float" = None,
        rz: PSL.Freedom = None, stiffness_rz: "float" = None, default_size: "float" = None,
        c_sys: PSL.CSys = None, c_def: PSL.CDef = None, position_x: "float" = None,
        origin: PSL.Origin = None, repeat: "int" = None, delta_x: "float" = None) -> PSL: ...


def create_line_support_on_beam(
        self, beam: mo.Beam, *, name: "unicode" = None,
        x: LSL.Freedom = None, stiffness_x: "float" = None, function_x: NLF = None,
        y: LSL.Freedom = None, stiffness_y: "float" = None, function_y: NLF = None,
        z: LSL.Freedom = None, stiffness_z: "float" = None, function_z: NLF = None,
        rx: LSL.Freedom = None, stiffness_rx: "float" = None, function_rx: NLF = None,
        ry: LSL.Freedom = None, stiffness_ry: "float" = None, function_ry: NLF = None,
        rz: LSL.Freedom = None, stiffness_rz: "float" = None, function_rz: NLF = None,
        c_sys: LSL.CSys = None, extent: LSL.Extent = None, c_def: LSL.CDef = None,
        position_x1: "float" = None, position_x2: "float" = None,
        origin: LSL.Origin = None) -> LSL: ...


def create_line_support_on_plane(
        self, edge: Edge, *, name: "unicode" = None, x: LSS.Freedom = None,
        stiffness_x: "float" = None, y: LSS.Freedom = None, stiffness_y: "float" = None,
        z: LSS.Freedom = None, stiffness_z: "float" = None, rx: LSS.Freedom = None,
        stiffness_rx: "float" = None, ry: LSS.Freedom = None, stiffness_ry: "float" = None,
        rz: LSS.Freedom = None, stiffness_rz: "float" = None, c_sys: LSS.CSys = None,
        c_def: LSS.CDef = None, position_x1: "float" = None, position_x2: "float" = None,
        origin: LSS.Origin = None) -> LSS: ...


def create_surface_support(self, plane: mo.Plane, subsoil: mo.Subsoil, *,
                           name: "unicode" = None) -> mo.SurfaceSupportSurface: ...


def create_hinge_on_plane(
        self, edge: Edge, *, name: "unicode" = None, ux: HP.Freedom = None,
        stiffness_ux: "float" = None, uy: HP.Freedom = None, stiffness_uy: "float" = None,
        uz: HP.Freedom = None, stiffness_uz: "float" = None, fix: HP.Freedom = None,
        stiffness_fix: "float" = None, c_def: HP.CDef = None, position_x1: "float" = None,
        position_x2: "float" = None, origin: HP.Origin = None) -> HP: ...


@pytest.mark.parametrize("stub", [create_point_support, create_point_support_on_beam,
                                  create_line_support_on_beam, create_line_support_on_plane,
                                  create_surface_support, create_hinge_on_plane],
                         ids=lambda s: s.__name__)
def test_signatures(stub):
    check_signature(stub)


# The objects built ---------------------------------------------------------------------------

AXES = ["x", "y", "z", "rx", "ry", "rz"]


def built(w):
    n, b, e, f = w.nodes[0], w.beam, (w.plane, 2), w.function
    flex = PSL.Freedom.FLEXIBLE
    psl = {"x": flex, "stiffness_x": 1, "y": PSL.Freedom.FREE, "stiffness_y": 2, "z": flex,
           "stiffness_z": 3, "rx": flex, "stiffness_rx": 4, "ry": flex, "stiffness_ry": 5,
           "rz": flex, "stiffness_rz": 6, "default_size": 7, "c_sys": PSL.CSys.LOCAL,
           "c_def": PSL.CDef.ABSOLUTE, "position_x": 8, "origin": PSL.Origin.FROM_END,
           "repeat": 2, "delta_x": 9}
    nl = LSL.Freedom.NONLINEAR
    lsl = {}
    for i, axis in enumerate(AXES):
        lsl |= {axis: nl, f"stiffness_{axis}": i, f"function_{axis}": f}
    lsl |= {"c_sys": LSL.CSys.GLOBAL, "extent": LSL.Extent.SPAN, "c_def": LSL.CDef.ABSOLUTE,
            "position_x1": 1, "position_x2": 2, "origin": LSL.Origin.FROM_END}
    lss = {}
    for i, axis in enumerate(AXES):
        lss |= {axis: LSS.Freedom.FLEXIBLE, f"stiffness_{axis}": i + 1}
    lss |= {"c_sys": LSS.CSys.LOCAL, "c_def": LSS.CDef.ABSOLUTE, "position_x1": 1,
            "position_x2": 2, "origin": LSS.Origin.FROM_END}
    hp = {"ux": HP.Freedom.FLEXIBLE, "stiffness_ux": 1, "uy": HP.Freedom.FREE,
          "stiffness_uy": 2, "uz": HP.Freedom.RIGID, "stiffness_uz": 3, "fix": HP.Freedom.FREE,
          "stiffness_fix": 4, "c_def": HP.CDef.ABSOLUTE, "position_x1": 0.5, "position_x2": 1,
          "origin": HP.Origin.FROM_END}
    return [
        ("point support",
         w.m.create_point_support("P", n, PS.Type.COLUMN, RIGID6, (1,) * 6, PS.CSys.LOCAL, 1,
                                  angle=(1, 2, 3)),
         PS(1, "P", n, PS.Type.COLUMN, RIGID6, (1,) * 6, PS.CSys.LOCAL, 1.0, (1, 2, 3))),
        ("point support, defaults",
         w.m.create_point_support(None, n, PS.Type.STANDARD, RIGID6, (0,) * 6, PS.CSys.GLOBAL),
         PS(2, None, n, PS.Type.STANDARD, RIGID6, (0,) * 6, PS.CSys.GLOBAL, 0.2, None)),
        ("point support on beam", w.m.create_point_support_on_beam(b, **psl),
         PSL(1, "Sb1", b, *psl.values())),
        ("point support on beam, defaults", w.m.create_point_support_on_beam(b, name="B"),
         PSL(2, "B", b)),
        ("line support on beam", w.m.create_line_support_on_beam(b, **lsl),
         LSL(1, "Slb1", b, *lsl.values())),
        ("line support on beam, defaults", w.m.create_line_support_on_beam(b),
         LSL(2, "Slb2", b)),
        ("line support on plane edge", w.m.create_line_support_on_plane(e, **lss),
         LSS(1, "Sle1", e, *lss.values())),
        ("line support on internal edge", w.m.create_line_support_on_plane(w.edge, name="E"),
         LSS(2, "E", w.edge)),
        ("surface support", w.m.create_surface_support(w.plane, w.subsoil),
         mo.SurfaceSupportSurface(1, "SS1", w.plane, w.subsoil)),
        ("hinge on plane edge", w.m.create_hinge_on_plane(e, **hp), HP(1, "L1", e, *hp.values())),
        ("hinge on internal edge", w.m.create_hinge_on_plane(w.edge), HP(2, "L2", w.edge)),
    ]


def test_objects_built(w):
    for label, made, expected in built(w):
        assert type(made) is type(expected), label
        assert same_state(made, expected), label


def test_values_are_handed_on_unconverted(w):
    freedom, stiffness = list(RIGID6), [1, 2, 3, 4, 5, 6]
    s = w.m.create_point_support("P", w.nodes[0], PS.Type.STANDARD, freedom, stiffness,
                                 PS.CSys.GLOBAL, default_size=1)
    assert s.freedom is freedom and s.stiffness is stiffness
    assert type(s.default_size) is float and s.default_size == 1.0
    b = w.m.create_point_support_on_beam(w.beam, stiffness_x=5, position_x=1, repeat=True)
    assert (type(b._stiffness_x), type(b._position_x), b._repeat) == (int, int, True)


def test_each_registry_counts_on_its_own(w):
    m = w.m
    hinges = [m.create_hinge_on_plane((w.plane, 1)), m.create_hinge_on_plane(w.edge, name="")]
    support = m.create_line_support_on_plane((w.plane, 1))
    assert [(h.object_id, h.name) for h in hinges] == [(1, "L1"), (2, "L2")]
    assert (support.object_id, support.name) == (1, "Sle1")
    assert m.hinges_on_plane == tuple(hinges) and m.line_supports_surface == (support,)
    for make, prefix in [(lambda **k: m.create_point_support_on_beam(w.beam, **k), "Sb"),
                         (lambda **k: m.create_line_support_on_beam(w.beam, **k), "Slb"),
                         (lambda **k: m.create_surface_support(w.plane, w.subsoil, **k), "SS")]:
        made = [make(), make(name=""), make(name="N")]
        assert [o.name for o in made] == [f"{prefix}1", f"{prefix}2", "N"]


def test_point_support_passes_its_name_on(w):
    s = w.m.create_point_support("", w.nodes[0], PS.Type.STANDARD, RIGID6, RIGID6,
                                 PS.CSys.GLOBAL)
    assert (s.object_id, s.name) == (1, "")


class Pair(tuple):
    pass


def test_edge_forms(w):
    m = w.m
    assert m.create_hinge_on_plane(Pair((w.plane, 1)))._edge == (w.plane, 1)
    assert m.create_line_support_on_plane(w.edge)._edge is w.edge
    # the edge number is the object's to check, not the model's
    assert m.create_hinge_on_plane((w.plane, 4, "extra"))._edge == (w.plane, 4, "extra")


# Failures ------------------------------------------------------------------------------------

FREE = LSS.Freedom.FREE
FAILURES = [  # label, call, exception, message (None: the interpreter's own text)
    ("point support: node", lambda w: w.m.create_point_support(
        "P", w.far_nodes[0], PS.Type.STANDARD, RIGID6, RIGID6, PS.CSys.GLOBAL),
     ValueError, "Node not defined in current model"),
    ("point support: default_size converted first", lambda w: w.m.create_point_support(
        "P", w.far_nodes[0], PS.Type.STANDARD, RIGID6, RIGID6, PS.CSys.GLOBAL, "big"),
     TypeError, None),
    ("point support: name tested first", lambda w: w.m.create_point_support(
        5, w.far_nodes[0], PS.Type.STANDARD, RIGID6, RIGID6, PS.CSys.GLOBAL),
     TypeError, NAME_TYPE),
    ("point support: angle keyword only", lambda w: w.m.create_point_support(
        "P", w.nodes[0], PS.Type.STANDARD, RIGID6, RIGID6, PS.CSys.GLOBAL, 0.2, (0, 0, 0)),
     TypeError, None),
    ("point support on beam: beam",
     lambda w: w.m.create_point_support_on_beam(w.far_beam), ValueError,
     "Beam not defined in current model"),
    ("point support on beam: name tested first",
     lambda w: w.m.create_point_support_on_beam(w.far_beam, name=5), TypeError, NAME_TYPE),
    ("point support on beam: flexible without stiffness",
     lambda w: w.m.create_point_support_on_beam(w.beam, ry=PSL.Freedom.FLEXIBLE), ValueError,
     "stiffness_ry must be defined when ry = Freedom.FLEXIBLE"),
    ("point support on beam: repeat below 1",
     lambda w: w.m.create_point_support_on_beam(w.beam, repeat=0), ValueError,
     "repeat must be higher than 0"),
    ("point support on beam: keyword only",
     lambda w: w.m.create_point_support_on_beam(w.beam, "S"), TypeError, None),
    ("line support on beam: beam before functions",
     lambda w: w.m.create_line_support_on_beam(w.far_beam, function_x=w.far_function),
     ValueError, "Beam not defined in current model"),
    ("line support on beam: the first foreign function",
     lambda w: w.m.create_line_support_on_beam(w.beam, function_x=w.function,
                                               function_y=w.far_function,
                                               function_rz=w.far_function),
     ValueError, "function_y is not defined in current model"),
    ("line support on beam: a function whatever its axis",
     lambda w: w.m.create_line_support_on_beam(w.beam, rz=LSL.Freedom.RIGID,
                                               function_rz=w.far_function),
     ValueError, "function_rz is not defined in current model"),
    ("line support on beam: nonlinear axis without function",
     lambda w: w.m.create_line_support_on_beam(w.beam, z=LSL.Freedom.NONLINEAR, stiffness_z=1),
     ValueError, "function_z must be defined when z = Freedom.NONLINEAR"),
    ("line support on plane: foreign plane",
     lambda w: w.m.create_line_support_on_plane((w.far_plane, 1)), ValueError,
     "Plane not defined in current model"),
    ("line support on plane: foreign internal edge",
     lambda w: w.m.create_line_support_on_plane(w.far_edge), ValueError,
     "InternalEdge not defined in current model"),
    ("line support on plane: a list is an internal edge",
     lambda w: w.m.create_line_support_on_plane([w.plane, 1]), ValueError,
     "InternalEdge not defined in current model"),
    ("line support on plane: an empty tuple",
     lambda w: w.m.create_line_support_on_plane(()), IndexError, "tuple index out of range"),
    ("line support on plane: edge number 5 of 4",
     lambda w: w.m.create_line_support_on_plane((w.plane, 5)), ValueError,
     "edge must be between 1 and number of edges on plane (4)."),
    ("line support on plane: nonlinear axis",
     lambda w: w.m.create_line_support_on_plane((w.plane, 1), x=LSS.Freedom.NONLINEAR,
                                                stiffness_x=1),
     ValueError, "function_x must be defined when x = Freedom.NONLINEAR"),
    ("line support on plane: absolute without positions",
     lambda w: w.m.create_line_support_on_plane((w.plane, 1), c_def=LSS.CDef.ABSOLUTE,
                                                position_x1=0),
     ValueError, "position_x1 and position_x2 must be set if c_def = CDef.ABSOLUTE"),
    ("surface support: plane before subsoil",
     lambda w: w.m.create_surface_support(w.far_plane, w.far_subsoil), ValueError,
     "Plane not defined in current model"),
    ("surface support: subsoil",
     lambda w: w.m.create_surface_support(w.plane, w.far_subsoil), ValueError,
     "Subsoil not defined in current model"),
    ("hinge: foreign plane", lambda w: w.m.create_hinge_on_plane((w.far_plane, 1)), ValueError,
     "Plane not defined in current model"),
    ("hinge: a list is an internal edge",
     lambda w: w.m.create_hinge_on_plane([w.plane, 1]), ValueError,
     "InternalEdge not defined in current model"),
    ("hinge: a plane alone is an internal edge",
     lambda w: w.m.create_hinge_on_plane(w.plane), ValueError,
     "InternalEdge not defined in current model"),
    ("hinge: an empty tuple", lambda w: w.m.create_hinge_on_plane(()), IndexError,
     "tuple index out of range"),
    ("hinge: edge number 5 of 4", lambda w: w.m.create_hinge_on_plane((w.plane, 5)),
     ValueError, "edge must be between 1 and number of edges on plane (4)."),
    ("hinge: edge number 0", lambda w: w.m.create_hinge_on_plane((w.plane, 0)), ValueError,
     "edge must be between 1 and number of edges on plane (4)."),
    ("hinge: name tested first", lambda w: w.m.create_hinge_on_plane((w.far_plane, 1), name=5),
     TypeError, NAME_TYPE),
]


@pytest.mark.parametrize("call, exc, message", [r[1:] for r in FAILURES],
                         ids=[r[0] for r in FAILURES])
def test_failures_leave_the_model_unchanged(w, call, exc, message):
    before = registries(w.m)
    with pytest.raises(exc) as info:
        call(w)
    if message is not None:
        assert str(info.value) == message
    assert registries(w.m) == before
    # the next successful object of each kind gets the id the failed one would have had
    made = [w.m.create_hinge_on_plane((w.plane, 1)), w.m.create_line_support_on_plane(w.edge),
            w.m.create_point_support_on_beam(w.beam), w.m.create_line_support_on_beam(w.beam),
            w.m.create_surface_support(w.plane, w.subsoil),
            w.m.create_point_support(None, w.nodes[0], PS.Type.STANDARD, RIGID6, RIGID6,
                                     PS.CSys.GLOBAL)]
    assert [o.object_id for o in made] == [1] * 6
