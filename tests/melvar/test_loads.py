"""Model's loads on nodes, beams and planes and its free loads: signatures, the objects built,
ids and names, conversions before checks, the checks and their order, registries after
failures."""

from typing import List, Tuple, Union

import pytest

import tarnel.external.melvar.melvar as mv
import tarnel.external.melvar.object as mo

from .helpers import MAT, NAME_TYPE, World, check_signature, registries, same_state

LC = mo.LoadCase
PLN, PL, PMN, LL, LMB, TL = (mo.PointLoadNode, mo.PointLoad, mo.PointMomentNode, mo.LineLoad,
                             mo.LineMomentOnBeam, mo.ThermalLoad)
LMP, LFS, SL, TSL = mo.LineMomentOnPlane, mo.LineForceSurface, mo.SurfaceLoad, mo.ThermalSurfaceLoad
FSL, FLL, FPL = mo.FreeSurfaceLoad, mo.FreeLineLoad, mo.FreePointLoad
Edge = Union[Tuple[mo.Plane, int], mo.InternalEdge]
Z = PLN.Direction.Z


class Loads(World):
    def __init__(self):
        super().__init__()
        m = self.m
        self.beam = m.create_beam(self.nodes[0], self.nodes[1],
                                  m.create_circular_cross_section("CS", MAT, 0.3))
        group = m.create_load_group("G", mo.LoadGroup.LoadOption.PERMANENT)
        self.lc = m.create_permanent_load_case("LC", "", group, LC.PermanentLoadType.STANDARD)
        self.edge = m.create_internal_edge(self.plane, self.nodes[0], self.inner)
        self.plane_2 = m.create_plane(self.nodes, 0.1, material=MAT)
        other = mv.Model()
        nodes = [other.create_node("N", 0, 0, 0), other.create_node("N", 1, 0, 0)]
        self.far_beam = other.create_beam(*nodes, other.create_circular_cross_section("C", MAT, 1))
        self.far_edge = other.create_internal_edge(
            other.create_plane(nodes, 0.2, material=MAT), *nodes)
        far_group = other.create_load_group("G", mo.LoadGroup.LoadOption.PERMANENT)
        self.far_lc = other.create_permanent_load_case("LC", "", far_group,
                                                       LC.PermanentLoadType.STANDARD)


@pytest.fixture
def w():
    return Loads()


# Signatures ---------------------------------------------------------------------------------

def create_point_load_node(self, node: mo.Node, load_case: LC, load: "float", *,
                           name: "unicode" = None, direction: PLN.Direction = None,
                           c_sys: PLN.CSys = None,
                           angle: Tuple[float, float, float] = None) -> PLN: ...


def create_point_load(self, name: "unicode", load_case: LC, beam: mo.Beam,
                      direction: PL.Direction, load_type: PL.Type, load_value: "float",
                      c_sys: PL.CSys = None, c_def: PL.CDef = None, position_x: "float" = None,
                      origin: PL.Origin = None, repeat: "int" = None, ey: "float" = None,
                      ez: "float" = None, *, angle: Tuple[float, float, float] = None) -> PL: ...


def create_point_moment_node(self, node: mo.Node, load_case: LC, load: "float",
                             direction: PMN.Direction, name: "unicode" = None,
                             c_sys: PMN.CSys = PMN.CSys.GLOBAL) -> PMN: ...


def create_line_load(self, name: "unicode", load_case: LC, beam: mo.Beam, load_type: LL.Type,
                     distribution: LL.Distribution, load_start: "float", load_end: "float",
                     direction: LL.Direction, position_start: "float", position_end: "float",
                     c_def: LL.CDef, c_sys: LL.CSys, origin: LL.Origin, ey: "float",
                     ez: "float") -> LL: ...


def create_line_moment_on_beam(self, beam: mo.Beam, load_case: LC, m1: "float",
                               m2: "float" = None, *, name: "unicode" = None,
                               direction: LMB.Direction = None, c_def: LMB.CDef = None,
                               position_x1: "float" = None, position_x2: "float" = None,
                               origin: LMB.Origin = None) -> LMB: ...


def create_thermal_load(self, name: "unicode", load_case: LC, beam: mo.Beam,
                        distribution: TL.Distribution, delta: "float", left_delta: "float",
                        right_delta: "float", top_delta: "float", bottom_delta: "float",
                        position_start: "float", position_end: "float", c_def: TL.CDef,
                        origin: TL.Origin) -> TL: ...


def create_line_moment_on_plane(self, edge: Edge, m1: "float", m2: "float" = None, *,
                                load_case: LC, name: "unicode" = None,
                                direction: LMP.Direction = None, c_def: LMP.CDef = None,
                                position_x1: "float" = None, position_x2: "float" = None,
                                origin: LMP.Origin = None) -> LMP: ...


def create_line_load_on_plane(self, edge: Edge, p1: "float", p2: "float" = None, *,
                              load_case: LC, direction: LFS.Direction = None,
                              name: "unicode" = None, location: LFS.Location = None,
                              c_sys: LFS.CSys = None, c_def: LFS.CDef = None,
                              position_x1: "float" = None, position_x2: "float" = None,
                              origin: LFS.Origin = None) -> LFS: ...


def create_surface_load(self, name: "unicode", load_case: LC, plane: mo.Plane,
                        direction: SL.Direction, load_type: SL.Type, load_value: "float",
                        c_sys: SL.CSys, location: SL.Location) -> SL: ...


def create_thermal_surface_load(self, name: "unicode", load_case: LC, plane: mo.Plane,
                                delta: "float" = None, top_delta: "float" = None,
                                bottom_delta: "float" = None) -> TSL: ...


def create_free_surface_load(self, name: "unicode", load_case: LC, direction: FSL.Direction,
                             q1: "float", q2: "float" = None, q3: "float" = None,
                             points: List[Tuple[float, float]] = None, *,
                             distribution: FSL.Distribution = None,
                             selection: List[mo.Plane] = None) -> FSL: ...


def create_free_line_load(self, name: "unicode", load_case: LC, point_1: Tuple[float, float],
                          point_2: Tuple[float, float], direction: FLL.Direction,
                          magnitude_1: "float", magnitude_2: "float") -> FLL: ...


def create_free_point_load(self, name: "unicode", load_case: LC, direction: FPL.Direction,
                           magnitude: "float", position: Tuple[float, float]) -> FPL: ...


STUBS = [create_point_load_node, create_point_load, create_point_moment_node, create_line_load,
         create_line_moment_on_beam, create_thermal_load, create_line_moment_on_plane,
         create_line_load_on_plane, create_surface_load, create_thermal_surface_load,
         create_free_surface_load, create_free_line_load, create_free_point_load]


@pytest.mark.parametrize("stub", STUBS, ids=lambda s: s.__name__)
def test_signatures(stub):
    check_signature(stub)


def test_the_default_coordinate_system_is_the_member_itself():
    assert mv.Model.create_point_moment_node.__defaults__[1] is PMN.CSys.GLOBAL


# The objects built ---------------------------------------------------------------------------

SQUARE = [(0, 0), (1, 0), (1, 1)]


def built(w):
    n, b, lc, e = w.nodes[0], w.beam, w.lc, (w.plane, 2)
    ll = dict(load_type=LL.Type.FORCE, distribution=LL.Distribution.TRAPEZOIDAL, load_start=1,
              load_end=2, direction=LL.Direction.X, position_start=3, position_end=4,
              c_def=LL.CDef.ABSOLUTE, c_sys=LL.CSys.LOCAL, origin=LL.Origin.FROM_END, ey=5, ez=6)
    tl = (TL.Distribution.LINEAR, 1, 2, 3, 4, 5, 6, 7, TL.CDef.RELATIVE, TL.Origin.FROM_START)
    return [
        ("point load on node", w.m.create_point_load_node(n, lc, 5),
         PLN(1, "F1", n, lc, 5.0)),
        ("point load on node, all",
         w.m.create_point_load_node(n, lc, 5, name="P", direction=PLN.Direction.X,
                                    c_sys=PLN.CSys.LOCAL, angle=(1, 2, 3)),
         PLN(2, "P", n, lc, 5.0, PLN.Direction.X, PLN.CSys.LOCAL, (1, 2, 3))),
        ("point load on beam",
         w.m.create_point_load(None, lc, b, PL.Direction.Y, PL.Type.FORCE, 7, PL.CSys.LOCAL,
                               PL.CDef.ABSOLUTE, 0.5, PL.Origin.FROM_END, 2, 0.1, 0.2,
                               angle=(0, 0, 9)),
         PL(1, None, lc, b, PL.Direction.Y, PL.Type.FORCE, 7.0, PL.CSys.LOCAL, PL.CDef.ABSOLUTE,
            0.5, PL.Origin.FROM_END, 2, 0.1, 0.2, angle=(0, 0, 9))),
        ("point moment", w.m.create_point_moment_node(n, lc, 3, PMN.Direction.Y),
         PMN(1, "M1", n, lc, 3.0, PMN.Direction.Y, PMN.CSys.GLOBAL)),
        ("point moment, named", w.m.create_point_moment_node(n, lc, 3, PMN.Direction.Y, "PM",
                                                             PMN.CSys.LOCAL),
         PMN(2, "PM", n, lc, 3.0, PMN.Direction.Y, PMN.CSys.LOCAL)),
        ("line load, c_sys moves before the positions", w.m.create_line_load("L", lc, b, **ll),
         LL(1, "L", lc, b, LL.Type.FORCE, LL.Distribution.TRAPEZOIDAL, 1.0, 2.0, LL.Direction.X,
            LL.CSys.LOCAL, 3.0, 4.0, LL.CDef.ABSOLUTE, LL.Origin.FROM_END, 5.0, 6.0)),
        ("line moment on beam", w.m.create_line_moment_on_beam(b, lc, 2),
         LMB(1, "LM1", b, lc, 2.0, None, None, None, None, None, None)),
        ("line moment on beam, all",
         w.m.create_line_moment_on_beam(b, lc, 2, 3, name="X", direction=LMB.Direction.X,
                                        c_def=LMB.CDef.ABSOLUTE, position_x1=1, position_x2=2,
                                        origin=LMB.Origin.FROM_END),
         LMB(2, "X", b, lc, 2.0, 3, LMB.Direction.X, LMB.CDef.ABSOLUTE, 1, 2,
             LMB.Origin.FROM_END)),
        ("thermal load", w.m.create_thermal_load(None, lc, b, *tl),
         TL(1, None, lc, b, *tl)),
        ("line moment on plane edge", w.m.create_line_moment_on_plane(e, 1, load_case=lc),
         LMP(1, "LMS1", e, lc, 1.0, None, None, None, None, None, None)),
        ("line moment on internal edge, all",
         w.m.create_line_moment_on_plane(w.edge, 1, 2, load_case=lc, name="E",
                                         direction=LMP.Direction.X, c_def=LMP.CDef.ABSOLUTE,
                                         position_x1=0, position_x2=1,
                                         origin=LMP.Origin.FROM_END),
         LMP(2, "E", w.edge, lc, 1.0, 2, LMP.Direction.X, LMP.CDef.ABSOLUTE, 0, 1,
             LMP.Origin.FROM_END)),
        ("line force on plane edge", w.m.create_line_load_on_plane(e, 4, load_case=lc),
         LFS(1, "LFS1", e, lc, 4.0, None, None, None, None, None, None, None, None)),
        ("line force on internal edge, all",
         w.m.create_line_load_on_plane(w.edge, 4, 5, load_case=lc, direction=LFS.Direction.Y,
                                       name="F", location=LFS.Location.LENGTH,
                                       c_sys=LFS.CSys.LOCAL, c_def=LFS.CDef.ABSOLUTE,
                                       position_x1=0.1, position_x2=0.9,
                                       origin=LFS.Origin.FROM_END),
         LFS(2, "F", w.edge, lc, 4.0, 5, LFS.Direction.Y, LFS.Location.LENGTH, LFS.CSys.LOCAL,
             LFS.CDef.ABSOLUTE, 0.1, 0.9, LFS.Origin.FROM_END)),
        ("surface load",
         w.m.create_surface_load("S", lc, w.plane, SL.Direction.Z, SL.Type.SELF_WEIGHT, 2,
                                 SL.CSys.GLOBAL, SL.Location.PROJECTION),
         SL(1, "S", lc, w.plane, SL.Direction.Z, SL.Type.SELF_WEIGHT, 2.0, SL.CSys.GLOBAL,
            SL.Location.PROJECTION)),
        ("thermal surface load, constant", w.m.create_thermal_surface_load("T", lc, w.plane, 5),
         TSL(1, "T", lc, w.plane, 5)),
        ("thermal surface load, linear",
         w.m.create_thermal_surface_load(None, lc, w.plane, None, 1, 2),
         TSL(2, None, lc, w.plane, None, 1, 2)),
        ("free surface load",
         w.m.create_free_surface_load("FS", lc, FSL.Direction.Z, 1, 2, 3, SQUARE),
         FSL(1, "FS", lc, FSL.Direction.Z, 1.0, 2, 3, SQUARE)),
        ("free surface load, selection",
         w.m.create_free_surface_load("FS", lc, FSL.Direction.Z, 1, points=SQUARE,
                                      distribution=FSL.Distribution.UNIFORM,
                                      selection=[w.plane, w.plane_2]),
         FSL(2, "FS", lc, FSL.Direction.Z, 1.0, None, None, SQUARE,
             distribution=FSL.Distribution.UNIFORM, selection=[w.plane, w.plane_2])),
        ("free line load",
         w.m.create_free_line_load("FL", lc, (0, 0), (1, 1), FLL.Direction.X, 1, 2),
         FLL(1, "FL", lc, (0, 0), (1, 1), FLL.Direction.X, 1.0, 2.0)),
        ("free point load", w.m.create_free_point_load(None, lc, FPL.Direction.Y, 5, (99, -99)),
         FPL(1, None, lc, FPL.Direction.Y, 5.0, (99, -99))),
    ]


def test_objects_built(w):
    for label, made, expected in built(w):
        assert type(made) is type(expected), label
        assert same_state(made, expected), label


def test_registered_in_their_own_registries(w):
    made = {label: obj for label, obj, _ in built(w)}
    m = w.m
    assert m.point_loads_node == (made["point load on node"], made["point load on node, all"])
    assert m.point_loads == (made["point load on beam"],)
    assert m.point_moments_node[1] is made["point moment, named"]
    assert m.line_loads == (made["line load, c_sys moves before the positions"],)
    assert len(m.line_moments_on_beam) == len(m.line_moments_on_plane) == 2
    assert m.thermal_loads == (made["thermal load"],)
    assert m.line_force_surface_list[1] is made["line force on internal edge, all"]
    assert m.surface_loads == (made["surface load"],)
    assert len(m.thermal_surface_loads) == len(m.free_surface_loads) == 2
    assert m.free_line_loads == (made["free line load"],)
    assert m.free_point_loads == (made["free point load"],)


def test_unconverted_values_keep_their_type(w):
    t = w.m.create_thermal_surface_load("T", w.lc, w.plane, 5)
    assert type(t.delta) is int
    f = w.m.create_free_surface_load("F", w.lc, FSL.Direction.Z, 5, 2, 3, SQUARE)
    assert (type(f.q1), type(f._q2), type(f._q3)) == (float, int, int)
    lm = w.m.create_line_moment_on_beam(w.beam, w.lc, 1, 2, position_x1=0)
    assert (type(lm.m1), type(lm.m2), type(lm._position_x1)) == (float, int, int)


def test_selection_iterables(w):
    planes = [w.plane, w.plane_2]
    f = w.m.create_free_surface_load("F", w.lc, FSL.Direction.Z, 1, 2, 3, SQUARE,
                                     selection=planes)
    assert f._selection is planes and f._select is mo.FreeLoad.Select.SELECT
    g = w.m.create_free_surface_load("F", w.lc, FSL.Direction.Z, 1, 2, 3, SQUARE,
                                     selection=iter(planes))
    assert g._selection == planes and type(g._selection) is list
    for none in (None, []):
        h = w.m.create_free_surface_load("F", w.lc, FSL.Direction.Z, 1, 2, 3, SQUARE,
                                         selection=none)
        assert h._selection is none and h._select is mo.FreeLoad.Select.AUTO


# Ids and names ------------------------------------------------------------------------------

DEFAULT_NAMES = [  # label, call with the keyword `name`, prefix
    ("point load on node", lambda w, **k: w.m.create_point_load_node(w.nodes[0], w.lc, 1, **k),
     "F"),
    ("point moment",
     lambda w, **k: w.m.create_point_moment_node(w.nodes[0], w.lc, 1, PMN.Direction.Z, **k), "M"),
    ("line moment on beam", lambda w, **k: w.m.create_line_moment_on_beam(w.beam, w.lc, 1, **k),
     "LM"),
    ("line moment on plane",
     lambda w, **k: w.m.create_line_moment_on_plane((w.plane, 1), 1, load_case=w.lc, **k), "LMS"),
    ("line force on plane",
     lambda w, **k: w.m.create_line_load_on_plane(w.edge, 1, load_case=w.lc, **k), "LFS"),
]


@pytest.mark.parametrize("make, prefix", [r[1:] for r in DEFAULT_NAMES],
                         ids=[r[0] for r in DEFAULT_NAMES])
def test_default_names(w, make, prefix):
    made = [make(w), make(w, name=""), make(w, name=None), make(w, name="given")]
    assert [(o.object_id, o.name) for o in made] == [
        (1, f"{prefix}1"), (2, f"{prefix}2"), (3, f"{prefix}3"), (4, "given")]


NAMES_AS_GIVEN = [  # label, call with the name first
    ("point load", lambda w, name: w.m.create_point_load(name, w.lc, w.beam, PL.Direction.Z,
                                                         PL.Type.FORCE, 1)),
    ("line load", lambda w, name: w.m.create_line_load(
        name, w.lc, w.beam, LL.Type.FORCE, LL.Distribution.UNIFORM, 1, 1, LL.Direction.Z, 0, 1,
        LL.CDef.RELATIVE, LL.CSys.GLOBAL, LL.Origin.FROM_START, 0, 0)),
    ("thermal load", lambda w, name: w.m.create_thermal_load(
        name, w.lc, w.beam, TL.Distribution.CONSTANT, 1, 0, 0, 0, 0, 0, 1, TL.CDef.RELATIVE,
        TL.Origin.FROM_START)),
    ("surface load", lambda w, name: w.m.create_surface_load(
        name, w.lc, w.plane, SL.Direction.Z, SL.Type.FORCE, 1, SL.CSys.GLOBAL,
        SL.Location.LENGTH)),
    ("thermal surface load", lambda w, name: w.m.create_thermal_surface_load(name, w.lc, w.plane,
                                                                            1)),
    ("free surface load", lambda w, name: w.m.create_free_surface_load(
        name, w.lc, FSL.Direction.Z, 1, 1, 1, SQUARE)),
    ("free line load", lambda w, name: w.m.create_free_line_load(
        name, w.lc, (0, 0), (1, 0), FLL.Direction.Z, 1, 1)),
    ("free point load", lambda w, name: w.m.create_free_point_load(name, w.lc, FPL.Direction.Z,
                                                                   1, (0, 0))),
]


@pytest.mark.parametrize("make", [r[1] for r in NAMES_AS_GIVEN],
                         ids=[r[0] for r in NAMES_AS_GIVEN])
def test_names_as_given(w, make):
    made = [make(w, None), make(w, ""), make(w, "N")]
    assert [(o.object_id, o.name) for o in made] == [(1, None), (2, ""), (3, "N")]
    with pytest.raises(TypeError, match="^Argument 'name' has incorrect type"):
        make(w, 5)


# Failures ------------------------------------------------------------------------------------

LOAD_CASE = "Load case not defined in current model"
PLANE = "Plane not defined in current model"
INTERNAL_EDGE = "InternalEdge not defined in current model"
EDGE_NUMBER = "edge must be between 1 and number of edges on plane (4)."
FAILURES = [  # label, call, exception, message (None: the interpreter's own text)
    ("point load on node: load case before node",
     lambda w: w.m.create_point_load_node(w.far_nodes[0], w.far_lc, 1), ValueError, LOAD_CASE),
    ("point load on node: node",
     lambda w: w.m.create_point_load_node(w.far_nodes[0], w.lc, 1), ValueError,
     "Node not defined in current model"),
    ("point load on node: load converted first",
     lambda w: w.m.create_point_load_node(w.far_nodes[0], w.far_lc, "5"), TypeError, None),
    ("point load on node: name tested first",
     lambda w: w.m.create_point_load_node(w.far_nodes[0], w.far_lc, 5, name=5), TypeError,
     NAME_TYPE),
    ("point load on node: a fourth positional value",
     lambda w: w.m.create_point_load_node(w.nodes[0], w.lc, 5, "F"), TypeError, None),
    ("point load: load case before beam",
     lambda w: w.m.create_point_load("P", w.far_lc, w.far_beam, PL.Direction.Z, PL.Type.FORCE,
                                     1), ValueError, LOAD_CASE),
    ("point load: beam",
     lambda w: w.m.create_point_load("P", w.lc, w.far_beam, PL.Direction.Z, PL.Type.FORCE, 1),
     ValueError, "Beam not defined in current model"),
    ("point load: angle keyword only",
     lambda w: w.m.create_point_load("P", w.lc, w.beam, Z, PL.Type.FORCE, 1, None, None, None,
                                     None, None, None, None, (0, 0, 0)), TypeError, None),
    ("point moment: node before load case",
     lambda w: w.m.create_point_moment_node(w.far_nodes[0], w.far_lc, 1, Z), ValueError,
     "Node not defined in current model"),
    ("point moment: load case",
     lambda w: w.m.create_point_moment_node(w.nodes[0], w.far_lc, 1, Z), ValueError, LOAD_CASE),
    ("point moment: direction required",
     lambda w: w.m.create_point_moment_node(w.nodes[0], w.lc, 1), TypeError, None),
    ("line load: fourteen values",
     lambda w: w.m.create_line_load("L", w.lc, w.beam, LL.Type.FORCE, LL.Distribution.UNIFORM, 1,
                                    1, Z, 0, 1, LL.CDef.RELATIVE, LL.CSys.GLOBAL,
                                    LL.Origin.FROM_START, 0), TypeError, None),
    ("line load: beam",
     lambda w: w.m.create_line_load("L", w.lc, w.far_beam, LL.Type.FORCE,
                                    LL.Distribution.UNIFORM, 1, 1, Z, 0, 1, LL.CDef.RELATIVE,
                                    LL.CSys.GLOBAL, LL.Origin.FROM_START, 0, 0), ValueError,
     "Beam not defined in current model"),
    ("line load: ez converted first",
     lambda w: w.m.create_line_load("L", w.far_lc, w.beam, LL.Type.FORCE,
                                    LL.Distribution.UNIFORM, 1, 1, Z, 0, 1, LL.CDef.RELATIVE,
                                    LL.CSys.GLOBAL, LL.Origin.FROM_START, 0, None), TypeError,
     None),
    ("line moment on beam: load case before beam",
     lambda w: w.m.create_line_moment_on_beam(w.far_beam, w.far_lc, 1), ValueError, LOAD_CASE),
    ("line moment on beam: beam",
     lambda w: w.m.create_line_moment_on_beam(w.far_beam, w.lc, 1), ValueError,
     "Beam not defined in current model"),
    ("line moment on beam: absolute without positions",
     lambda w: w.m.create_line_moment_on_beam(w.beam, w.lc, 1, c_def=LMB.CDef.ABSOLUTE,
                                              position_x1=0), ValueError,
     "position_x1 and position_x2 must be set if c_def = CDef.ABSOLUTE"),
    ("thermal load: left_delta None even when constant",
     lambda w: w.m.create_thermal_load("T", w.lc, w.beam, TL.Distribution.CONSTANT, 1, None, 0,
                                       0, 0, 0, 1, TL.CDef.RELATIVE, TL.Origin.FROM_START),
     TypeError, None),
    ("thermal load: beam",
     lambda w: w.m.create_thermal_load("T", w.lc, w.far_beam, TL.Distribution.CONSTANT, 1, 0, 0,
                                       0, 0, 0, 1, TL.CDef.RELATIVE, TL.Origin.FROM_START),
     ValueError, "Beam not defined in current model"),
    ("line moment on plane: load case required",
     lambda w: w.m.create_line_moment_on_plane((w.plane, 1), 1), TypeError, None),
    ("line moment on plane: a third positional value is m2",
     lambda w: w.m.create_line_moment_on_plane((w.plane, 1), 1, w.lc), TypeError, None),
    ("line moment on plane: load case whatever the edge",
     lambda w: w.m.create_line_moment_on_plane([], 1, load_case=w.far_lc), ValueError,
     LOAD_CASE),
    ("line moment on plane: foreign plane",
     lambda w: w.m.create_line_moment_on_plane((w.far_plane, 1), 1, load_case=w.lc),
     ValueError, PLANE),
    ("line moment on plane: a list is an internal edge",
     lambda w: w.m.create_line_moment_on_plane([w.plane, 1], 1, load_case=w.lc), ValueError,
     INTERNAL_EDGE),
    ("line moment on plane: foreign internal edge",
     lambda w: w.m.create_line_moment_on_plane(w.far_edge, 1, load_case=w.lc), ValueError,
     INTERNAL_EDGE),
    ("line moment on plane: an empty tuple",
     lambda w: w.m.create_line_moment_on_plane((), 1, load_case=w.lc), IndexError,
     "tuple index out of range"),
    ("line moment on plane: edge number 0",
     lambda w: w.m.create_line_moment_on_plane((w.plane, 0), 1, load_case=w.lc), ValueError,
     EDGE_NUMBER),
    ("line moment on plane: edge number 5 of 4",
     lambda w: w.m.create_line_moment_on_plane((w.plane, 5), 1, load_case=w.lc), ValueError,
     EDGE_NUMBER),
    ("line force on plane: load case required",
     lambda w: w.m.create_line_load_on_plane((w.plane, 1), 1), TypeError, None),
    ("line force on plane: p1 converted first",
     lambda w: w.m.create_line_load_on_plane((w.far_plane, 1), "1", load_case=w.far_lc),
     TypeError, None),
    ("line force on plane: load case",
     lambda w: w.m.create_line_load_on_plane((w.far_plane, 1), 1, load_case=w.far_lc),
     ValueError, LOAD_CASE),
    ("line force on plane: foreign plane",
     lambda w: w.m.create_line_load_on_plane((w.far_plane, 1), 1, load_case=w.lc), ValueError,
     PLANE),
    ("line force on plane: a list is an internal edge",
     lambda w: w.m.create_line_load_on_plane([w.plane, 1], 1, load_case=w.lc), ValueError,
     INTERNAL_EDGE),
    ("line force on plane: edge number 5 of 4",
     lambda w: w.m.create_line_load_on_plane((w.plane, 5), 1, load_case=w.lc), ValueError,
     EDGE_NUMBER),
    ("line force on plane: local system with projection",
     lambda w: w.m.create_line_load_on_plane((w.plane, 1), 1, load_case=w.lc,
                                             c_sys=LFS.CSys.LOCAL,
                                             location=LFS.Location.PROJECTION), ValueError,
     "location must be Location.LENGTH with c_sys = CSys.LOCAL."),
    ("surface load: load case before plane",
     lambda w: w.m.create_surface_load("S", w.far_lc, w.far_plane, Z, SL.Type.FORCE, 1,
                                       SL.CSys.GLOBAL, SL.Location.LENGTH), ValueError,
     LOAD_CASE),
    ("surface load: plane",
     lambda w: w.m.create_surface_load("S", w.lc, w.far_plane, Z, SL.Type.FORCE, 1,
                                       SL.CSys.GLOBAL, SL.Location.LENGTH), ValueError, PLANE),
    ("surface load: seven values",
     lambda w: w.m.create_surface_load("S", w.lc, w.plane, Z, SL.Type.FORCE, 1, SL.CSys.GLOBAL),
     TypeError, None),
    ("thermal surface load: plane",
     lambda w: w.m.create_thermal_surface_load("T", w.lc, w.far_plane, 1), ValueError, PLANE),
    ("thermal surface load: no temperature",
     lambda w: w.m.create_thermal_surface_load("T", w.lc, w.plane), ValueError,
     "top_delta and bottom_delta must be defined if delta = None"),
    ("thermal surface load: top only",
     lambda w: w.m.create_thermal_surface_load("T", w.lc, w.plane, None, 1), ValueError,
     "top_delta and bottom_delta must be defined if delta = None"),
    ("free surface load: load case before selection",
     lambda w: w.m.create_free_surface_load("F", w.far_lc, Z, 1, 1, 1, SQUARE,
                                            selection=[w.far_plane]), ValueError, LOAD_CASE),
    ("free surface load: a foreign plane last",
     lambda w: w.m.create_free_surface_load("F", w.lc, Z, 1, 1, 1, SQUARE,
                                            selection=[w.plane, w.plane_2, w.far_plane]),
     ValueError, "One or more planes are not defined in current model"),
    ("free surface load: a foreign plane first",
     lambda w: w.m.create_free_surface_load("F", w.lc, Z, 1, 1, 1, SQUARE,
                                            selection=[w.far_plane, w.plane]),
     ValueError, "One or more planes are not defined in current model"),
    ("free surface load: one plane, not a list",
     lambda w: w.m.create_free_surface_load("F", w.lc, Z, 1, 1, 1, SQUARE, selection=w.plane),
     TypeError, None),
    ("free surface load: no points",
     lambda w: w.m.create_free_surface_load("F", w.lc, Z, 1, 1, 1), ValueError,
     "Polygon must have at least 3 points"),
    ("free surface load: POINTS by default needs q2",
     lambda w: w.m.create_free_surface_load("F", w.lc, Z, 1, points=SQUARE), ValueError,
     "q2 should be defined with distribution = None."),
    ("free surface load: POINTS by default needs q3",
     lambda w: w.m.create_free_surface_load("F", w.lc, Z, 1, 2, points=SQUARE), ValueError,
     "q3 should be defined with distribution = None."),
    ("free surface load: distribution keyword only",
     lambda w: w.m.create_free_surface_load("F", w.lc, Z, 1, 1, 1, SQUARE,
                                            FSL.Distribution.UNIFORM), TypeError, None),
    ("free line load: load case",
     lambda w: w.m.create_free_line_load("F", w.far_lc, (0, 0), (1, 0), Z, 1, 1), ValueError,
     LOAD_CASE),
    ("free line load: magnitude converted first",
     lambda w: w.m.create_free_line_load("F", w.far_lc, (0, 0), (1, 0), Z, 1, "1"), TypeError,
     None),
    ("free point load: load case",
     lambda w: w.m.create_free_point_load("F", w.far_lc, Z, 1, (0, 0)), ValueError, LOAD_CASE),
    ("free point load: name tested first",
     lambda w: w.m.create_free_point_load(b"F", w.far_lc, Z, 1, (0, 0)), TypeError,
     "Argument 'name' has incorrect type (expected str, got bytes)"),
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
    # the next successful load of each kind gets the id the failed one would have had
    m, n, lc = w.m, w.nodes[0], w.lc
    made = [m.create_point_load_node(n, lc, 1), m.create_point_moment_node(n, lc, 1, Z),
            m.create_line_moment_on_beam(w.beam, lc, 1),
            m.create_line_moment_on_plane((w.plane, 1), 1, load_case=lc),
            m.create_line_load_on_plane(w.edge, 1, load_case=lc),
            m.create_thermal_surface_load(None, lc, w.plane, 1),
            m.create_free_surface_load(None, lc, Z, 1, 1, 1, SQUARE),
            m.create_free_point_load(None, lc, Z, 1, (0, 0))]
    assert [o.object_id for o in made] == [1] * len(made)
