"""Model's planes and plane features: signatures, ids and default names, the objects built, the
reference checks and their order, the circular plane's vertex node, registries after failures."""

from collections import namedtuple
from typing import List, Tuple, Union

import pytest

import tarnel.external.melvar.melvar as mv
import tarnel.external.melvar.object as mo
from tarnel.geometry import Vector

from .helpers import MAT, NAME_TYPE, World, check_signature, registries, same_state, square

Node, Plane, Layer, Orthotropy = mo.Node, mo.Plane, mo.Layer, mo.Orthotropy
ORTHOTROPIC = Plane.FEMModel.ORTHOTROPIC


@pytest.fixture
def w():
    return World()


# Signatures, in the module's annotation style: float and str as texts, classes as objects -----

def create_plane(self, corner_nodes: List[Node], thickness: "float", *, material: mo.Material,
                 name: "unicode" = None, plane_type: Plane.Type = None, layer: Layer = None,
                 internal_nodes: List[Node] = None, swap_orientation: bool = None,
                 lcs_rotation: "float" = None, fem_model: Plane.FEMModel = None,
                 orthotropy: Orthotropy = None) -> Plane: ...


def create_circular_plane(self, center_node: Node, diameter: "float", thickness: "float", *,
                          material: mo.Material,
                          axis: Union[Vector, Tuple[float, float, float]] = None,
                          name: "unicode" = None, plane_type: Plane.Type = None,
                          layer: Layer = None, internal_nodes: List[Node] = None,
                          swap_orientation: bool = None, lcs_rotation: "float" = None,
                          fem_model: Plane.FEMModel = None,
                          orthotropy: Orthotropy = None) -> Plane: ...


def create_open_slab(self, name: "unicode", plane: Plane,
                     corner_nodes: List[Node]) -> mo.OpenSlab: ...


def create_internal_edge(self, plane: Plane, node_1: Node, node_2: Node, *,
                         name: "unicode" = None) -> mo.InternalEdge: ...


def create_integration_strip(self, plane: Plane, point_1: Tuple[float, float, float],
                             point_2: Tuple[float, float, float],
                             width: "float") -> mo.IntegrationStrip: ...


def create_averaging_strip(self, plane: Plane, *, strip_type: mo.AveragingStrip.Type,
                           point_1: Tuple[float, float, float], width: "float",
                           length: "float", angle: "float",
                           direction: mo.AveragingStrip.Direction,
                           name: "unicode" = None) -> mo.AveragingStrip: ...


@pytest.mark.parametrize("stub", [create_plane, create_circular_plane, create_open_slab,
                                  create_internal_edge, create_integration_strip,
                                  create_averaging_strip], ids=lambda s: s.__name__)
def test_signatures(stub):
    check_signature(stub)


# The objects built: every argument handed on in the constructor's order -----------------------

def built(w):
    """(created by the model, the same object built directly with the expected arguments)"""
    n = w.nodes
    strip_type, direction = mo.AveragingStrip.Type.POINT, mo.AveragingStrip.Direction.BOTH
    return [
        ("plane, all settings",
         w.m.create_plane(n, 1, material=MAT, name="P", plane_type=Plane.Type.WALL,
                          layer=w.layer, internal_nodes=[w.inner], swap_orientation=True,
                          lcs_rotation=3, fem_model=ORTHOTROPIC, orthotropy=w.orthotropy),
         Plane(2, "P", 1.0, MAT, plane_type=Plane.Type.WALL, corner_nodes=n, layer=w.layer,
               internal_nodes=[w.inner], swap_orientation=True, lcs_rotation=3,
               fem_model=ORTHOTROPIC, orthotropy=w.orthotropy)),
        ("plane, defaults",
         w.m.create_plane(n, 0.3, material=MAT), Plane(3, "S3", 0.3, MAT, corner_nodes=n)),
        ("open slab", w.m.create_open_slab("O", w.plane, n[:3]),
         mo.OpenSlab(1, "O", w.plane, n[:3])),
        ("open slab named None, no corners", w.m.create_open_slab(None, w.plane, []),
         mo.OpenSlab(2, None, w.plane, [])),
        ("internal edge", w.m.create_internal_edge(w.plane, n[0], w.inner),
         mo.InternalEdge(1, "ES1", w.plane, n[0], w.inner)),
        ("internal edge named", w.m.create_internal_edge(w.plane, n[1], n[2], name="E"),
         mo.InternalEdge(2, "E", w.plane, n[1], n[2])),
        ("integration strip, points as lists",
         w.m.create_integration_strip(w.plane, [0, 1, 0], (4, 1, 0), 2),
         mo.IntegrationStrip(1, "CM1", w.plane, [0, 1, 0], (4, 1, 0), 2.0)),
        ("averaging strip",
         w.m.create_averaging_strip(w.plane, strip_type=strip_type, point_1=(0, 0, 0), width=1,
                                    length=2, angle=0, direction=direction),
         mo.AveragingStrip(1, "RS1", w.plane, strip_type, (0, 0, 0), 1.0, 2.0, 0.0, direction)),
    ]


def test_objects_built(w):
    for label, made, expected in built(w):
        assert type(made) is type(expected), label
        assert same_state(made, expected), label


def test_values_are_handed_on_as_given(w):
    corners = tuple(w.nodes)
    inner = [w.inner]
    p = w.m.create_plane(corners, 1, material=MAT, internal_nodes=inner, lcs_rotation=3)
    assert p._corner_nodes is corners and p._internal_nodes is inner
    assert type(p.thickness) is float and type(p.lcs_rotation) is int
    points = [0, 1, 0]
    strip = w.m.create_integration_strip(w.plane, points, points, 1)
    assert strip.point_1 is points and strip.width == 1.0 and type(strip.width) is float


def test_annotations_are_not_enforced(w):
    marker = object()
    p = w.m.create_plane(w.nodes, 0.2, material=marker, plane_type="wall", fem_model=7,
                         swap_orientation="yes")
    assert (p.material, p.plane_type, p._fem_model, p._swap_orientation) == (marker, "wall", 7,
                                                                              "yes")
    strip = w.m.create_averaging_strip(w.plane, strip_type=None, point_1="c", width=1, length=1,
                                       angle=0, direction=marker)
    assert (strip._type, strip.point_1, strip.direction) == (None, "c", marker)


def test_registered_in_order(w):
    planes = [w.plane, w.m.create_plane(w.nodes, 0.2, material=MAT),
              w.m.create_circular_plane(w.inner, 1, 0.2, material=MAT)]
    assert w.m.planes == tuple(planes)
    assert [p.object_id for p in planes] == [1, 2, 3]
    edge = w.m.create_internal_edge(w.plane, w.nodes[0], w.nodes[1])
    slab = w.m.create_open_slab("O", w.plane, w.nodes)
    strip = w.m.create_integration_strip(w.plane, (0, 0, 0), (1, 0, 0), 1)
    avg = w.m.create_averaging_strip(w.plane, strip_type=mo.AveragingStrip.Type.POINT,
                                     point_1=(0, 0, 0), width=1, length=1, angle=0,
                                     direction=mo.AveragingStrip.Direction.NONE)
    assert (w.m.internal_edges, w.m.open_slabs, w.m.integration_strips,
            w.m.averaging_strips) == ((edge,), (slab,), (strip,), (avg,))
    assert w.m._planes[-1] is planes[-1]


# Ids and names ------------------------------------------------------------------------------

def test_planes_number_together_whichever_method(w):
    m = mv.Model()
    nodes = square(m)
    first = m.create_circular_plane(nodes[0], 2, 0.2, material=MAT)
    assert (first.object_id, first.name) == (1, "S1")
    m.create_plane(nodes, 0.2, material=MAT)
    third = m.create_circular_plane(nodes[0], 2, 0.2, material=MAT, name="")
    assert (third.object_id, third.name) == (3, "S3")


DEFAULT_NAMES = [  # method, call with the name given as the keyword `name`, prefix
    ("plane", lambda w, **k: w.m.create_plane(w.nodes, 0.2, material=MAT, **k), "S"),
    ("circular plane",
     lambda w, **k: w.m.create_circular_plane(w.inner, 1, 0.2, material=MAT, **k), "S"),
    ("internal edge", lambda w, **k: w.m.create_internal_edge(w.plane, w.nodes[0], w.inner, **k),
     "ES"),
    ("averaging strip", lambda w, **k: w.m.create_averaging_strip(
        w.plane, strip_type=mo.AveragingStrip.Type.POINT, point_1=(0, 0, 0), width=1, length=1,
        angle=0, direction=mo.AveragingStrip.Direction.BOTH, **k), "RS"),
]


@pytest.mark.parametrize("make, prefix", [r[1:] for r in DEFAULT_NAMES],
                         ids=[r[0] for r in DEFAULT_NAMES])
def test_default_names(w, make, prefix):
    a, b, c, d = make(w), make(w, name=""), make(w, name=None), make(w, name="given")
    first = a.object_id
    assert [o.name for o in (a, b, c, d)] == [f"{prefix}{first + i}" for i in range(3)] + ["given"]
    assert [o.object_id for o in (a, b, c, d)] == list(range(first, first + 4))


def test_integration_strips_are_always_named_cm(w):
    strips = [w.m.create_integration_strip(w.plane, (0, 0, 0), (1, 0, 0), 1) for _ in range(3)]
    assert [s.name for s in strips] == ["CM1", "CM2", "CM3"]
    with pytest.raises(TypeError):
        w.m.create_integration_strip(w.plane, (0, 0, 0), (1, 0, 0), 1, name="X")


# Failures: the first failing check is the one reported; nothing is registered -----------------

POINT, BOTH = mo.AveragingStrip.Type.POINT, mo.AveragingStrip.Direction.BOTH
FAILURES = [  # label, call, exception, message (None: the interpreter's own text)
    ("corner node before layer",
     lambda w: w.m.create_plane([w.nodes[0], w.far_nodes[1]], 0.2, material=MAT,
                                layer=w.far_layer),
     ValueError, "One or more corner nodes not defined in current model"),
    ("internal node before layer",
     lambda w: w.m.create_plane(w.nodes, 0.2, material=MAT, internal_nodes=[w.far_nodes[0]],
                                layer=w.far_layer),
     ValueError, "One or more internal nodes not defined in current model"),
    ("layer before orthotropy",
     lambda w: w.m.create_plane(w.nodes, 0.2, material=MAT, layer=w.far_layer,
                                orthotropy=w.far_orthotropy),
     ValueError, "Layer not defined in current model"),
    ("orthotropy",
     lambda w: w.m.create_plane(w.nodes, 0.2, material=MAT, orthotropy=w.far_orthotropy),
     ValueError, "Orthotropy not defined in current model"),
    ("orthotropic plane without orthotropy",
     lambda w: w.m.create_plane(w.nodes, 0.2, material=MAT, fem_model=ORTHOTROPIC),
     ValueError, "orthotropy must be defined when fem_model = FEMModel.ORTHOTROPIC"),
    ("corner nodes None", lambda w: w.m.create_plane(None, 0.2, material=MAT), TypeError, None),
    ("true internal nodes not iterable",
     lambda w: w.m.create_plane(w.nodes, 0.2, material=MAT, internal_nodes=5), TypeError, None),
    ("thickness converted before the checks",
     lambda w: w.m.create_plane(w.far_nodes, "thick", material=MAT), TypeError, None),
    ("name tested before the checks",
     lambda w: w.m.create_plane(w.far_nodes, 0.2, material=MAT, name=5), TypeError, NAME_TYPE),
    ("material required", lambda w: w.m.create_plane(w.nodes, 0.2), TypeError, None),
    ("circular: center node before internal nodes",
     lambda w: w.m.create_circular_plane(w.far_nodes[0], 2, 0.2, material=MAT,
                                         internal_nodes=[w.far_nodes[1]]),
     ValueError, "Center node not defined in current model"),
    ("circular: internal nodes",
     lambda w: w.m.create_circular_plane(w.inner, 2, 0.2, material=MAT,
                                         internal_nodes=[w.far_nodes[1]]),
     ValueError, "One or more internal nodes not defined in current model"),
    ("circular: layer",
     lambda w: w.m.create_circular_plane(w.inner, 2, 0.2, material=MAT, layer=w.far_layer),
     ValueError, "Layer not defined in current model"),
    ("circular: orthotropy",
     lambda w: w.m.create_circular_plane(w.inner, 2, 0.2, material=MAT,
                                         orthotropy=w.far_orthotropy),
     ValueError, "Orthotropy not defined in current model"),
    ("circular: checks before the axis",
     lambda w: w.m.create_circular_plane(w.inner, 2, 0.2, material=MAT, axis=[0, 0, 1],
                                         layer=w.far_layer),
     ValueError, "Layer not defined in current model"),
    ("circular: a list axis is not converted",
     lambda w: w.m.create_circular_plane(w.inner, 2, 0.2, material=MAT, axis=[0, 0, 1]),
     AttributeError, "'list' object has no attribute 'cross'"),
    ("circular: a tuple axis that Vector refuses",
     lambda w: w.m.create_circular_plane(w.inner, 2, 0.2, material=MAT, axis=(1,)),
     TypeError, None),
    ("circular: diameter converted first",
     lambda w: w.m.create_circular_plane(w.far_nodes[0], None, 0.2, material=MAT),
     TypeError, None),
    ("open slab: plane before corner nodes",
     lambda w: w.m.create_open_slab("O", w.far_plane, w.far_nodes),
     ValueError, "Plane not defined in current model"),
    ("open slab: corner nodes",
     lambda w: w.m.create_open_slab("O", w.plane, w.nodes + [w.far_nodes[0]]),
     ValueError, "One or more corner nodes not defined in current model"),
    ("open slab: corner nodes None", lambda w: w.m.create_open_slab("O", w.plane, None),
     TypeError, None),
    ("open slab: name required", lambda w: w.m.create_open_slab(w.plane, w.nodes),
     TypeError, None),
    ("internal edge: plane first",
     lambda w: w.m.create_internal_edge(w.far_plane, w.far_nodes[0], w.far_nodes[1]),
     ValueError, "Plane not defined in current model"),
    ("internal edge: node 1",
     lambda w: w.m.create_internal_edge(w.plane, w.far_nodes[0], w.far_nodes[1]),
     ValueError, "Node 1 not defined in current model"),
    ("internal edge: node 2",
     lambda w: w.m.create_internal_edge(w.plane, w.nodes[0], w.far_nodes[1]),
     ValueError, "Node 2 not defined in current model"),
    ("internal edge: node 1 not on the plane",
     lambda w: w.m.create_internal_edge(w.plane, w.stray, w.nodes[0]),
     ValueError, "Node 1 is not found as a corner or internal node of the plane"),
    ("internal edge: node 2 not on the plane",
     lambda w: w.m.create_internal_edge(w.plane, w.nodes[0], w.stray),
     ValueError, "Node 2 is not found as a corner or internal node of the plane"),
    ("internal edge: name positional",
     lambda w: w.m.create_internal_edge(w.plane, w.nodes[0], w.nodes[1], "E"), TypeError, None),
    ("integration strip: plane",
     lambda w: w.m.create_integration_strip(w.far_plane, (0, 0, 0), (1, 0, 0), 1),
     ValueError, "Plane not defined in current model"),
    ("integration strip: width converted first",
     lambda w: w.m.create_integration_strip(w.far_plane, (0, 0, 0), (1, 0, 0), "1"),
     TypeError, None),
    ("averaging strip: plane",
     lambda w: w.m.create_averaging_strip(w.far_plane, strip_type=POINT, point_1=(0, 0, 0),
                                          width=1, length=2, angle=0, direction=BOTH),
     ValueError, "Plane not defined in current model"),
    ("averaging strip: angle converted first",
     lambda w: w.m.create_averaging_strip(w.far_plane, strip_type=POINT, point_1=(0, 0, 0),
                                          width=1, length=2, angle="0", direction=BOTH),
     TypeError, None),
    ("averaging strip: strip_type positional",
     lambda w: w.m.create_averaging_strip(w.plane, POINT, point_1=(0, 0, 0), width=1, length=2,
                                          angle=0, direction=BOTH),
     TypeError, None),
    ("averaging strip: direction required",
     lambda w: w.m.create_averaging_strip(w.plane, strip_type=POINT, point_1=(0, 0, 0), width=1,
                                          length=2, angle=0),
     TypeError, None),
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
    # no id consumed: the next object of each kind gets the id the failed one would have had
    assert w.m.create_plane(w.nodes, 0.2, material=MAT).object_id == len(before["_planes"]) + 1
    edge = w.m.create_internal_edge(w.plane, w.nodes[0], w.nodes[1])
    assert edge.object_id == len(before["_internal_edges"]) + 1


def test_registered_objects_of_the_same_model_only(w):
    copy = Node(w.nodes[0].object_id, w.nodes[0].name, 0, 0, 0)
    with pytest.raises(ValueError, match="^One or more corner nodes not defined"):
        w.m.create_plane([copy], 0.2, material=MAT)


# Iterables of nodes --------------------------------------------------------------------------

def test_one_shot_iterators_are_read_once_and_passed_as_lists(w):
    corners = iter(w.nodes)
    inner = (n for n in [w.inner])
    p = w.m.create_plane(corners, 0.2, material=MAT, internal_nodes=inner)
    assert type(p._corner_nodes) is list and p.corner_nodes == w.nodes
    assert type(p._internal_nodes) is list and p.internal_nodes == [w.inner]
    assert next(corners, None) is None
    c = w.m.create_circular_plane(w.nodes[0], 2, 0.2, material=MAT, internal_nodes=iter([w.inner]))
    assert c._internal_nodes == [w.inner]
    slab = w.m.create_open_slab("O", w.plane, iter(w.nodes[:3]))
    assert slab._corner_nodes == w.nodes[:3]


def test_a_one_shot_iterator_that_fails_is_consumed_up_to_the_foreign_node(w):
    before = registries(w.m)
    corners = iter([w.nodes[0], w.far_nodes[0], w.nodes[1]])
    with pytest.raises(ValueError, match="^One or more corner nodes"):
        w.m.create_plane(corners, 0.2, material=MAT)
    assert registries(w.m) == before


@pytest.mark.parametrize("internal", [None, [], (), 0, False])
def test_false_internal_nodes_give_a_new_empty_list(w, internal):
    p = w.m.create_plane(w.nodes, 0.2, material=MAT, internal_nodes=internal)
    assert p._internal_nodes == [] and p._internal_nodes is not internal
    c = w.m.create_circular_plane(w.inner, 2, 0.2, material=MAT, internal_nodes=internal)
    assert c._internal_nodes == [] and c._internal_nodes is not internal


def test_an_empty_corner_list_passes(w):
    p = w.m.create_plane([], 0.2, material=MAT)
    assert p.corner_nodes == [] and p.object_id == 2


# The circular plane -------------------------------------------------------------------------

def reference_vertex(center, diameter, axis):
    """The vertex and the axis point worked out as the method's steps do, with Vector."""
    if axis is None:
        a = Vector(0, 0, 1)
    elif isinstance(axis, tuple):
        a = Vector(*axis)
    else:
        a = axis
    d = a.cross(Vector(1, 0, 0))
    if d == Vector(0, 0, 0):
        d = Vector(0, 1, 0)
    r = d.normalize() * (float(diameter) * 0.5)
    return ((center.x + r.x, center.y + r.y, center.z + r.z),
            (center.x + a.x, center.y + a.y, center.z + a.z))


Axis = namedtuple("Axis", "x y z")

GEOMETRY = [  # axis, diameter, vertex, axis point, for the centre (1, 2, 3)
    (None, 2, (1, 3, 3), (1, 2, 4)),
    ((0, 0, 5), 2, (1, 3, 3), (1, 2, 8)),
    ((0, 1, 0), 2, (1, 2, 2), (1, 3, 3)),
    ((2, 0, 0), 2, (1, 3, 3), (3, 2, 3)),
    ((0, 0, 0), 2, (1, 3, 3), (1, 2, 3)),
    ((0, 0), 2, (1, 3, 3), (1, 2, 3)),
    ((1, 1e-5, 0), 2, (1, 3, 3), (2, 2 + 1e-5, 3)),
    ((1, 1e-3, 0), 2, (1, 2, 2), (2, 2.001, 3)),
    (Vector(0, 1, 0), 2, (1, 2, 2), (1, 3, 3)),
    (Axis(0, 1, 0), 2, (1, 2, 2), (1, 3, 3)),
    (None, 0, (1, 2, 3), (1, 2, 4)),
    (None, -4, (1, 0, 3), (1, 2, 4)),
    ((1, 1, 1), 3, None, None),
    ((0.3, -0.7, 0.1), 0.7, None, None),
]


@pytest.mark.parametrize("axis, diameter, vertex, point", GEOMETRY)
def test_circular_plane_geometry(w, axis, diameter, vertex, point):
    center = w.m.create_node("C", 1, 2, 3)
    plane = w.m.create_circular_plane(center, diameter, 0.2, material=MAT, axis=axis)
    node = w.m.nodes[-1]
    expected_vertex, expected_point = reference_vertex(center, diameter, axis)
    assert (node.x, node.y, node.z) == expected_vertex
    assert plane._axis == expected_point and type(plane._axis) is tuple
    if vertex is not None:
        assert (node.x, node.y, node.z) == pytest.approx(vertex)
        assert plane._axis == pytest.approx(point)
    assert plane._center_node is center and plane._vertex_node is node
    assert plane.corner_nodes == []


@pytest.mark.parametrize("center_name, vertex_name",
                         [("K1", "K1_vertex"), ("", "_vertex"), (None, None)])
def test_vertex_node_name_and_id(w, center_name, vertex_name):
    center = w.m.create_node(center_name, 0, 0, 0)
    count = len(w.m.nodes)
    w.m.create_circular_plane(center, 2, 0.2, material=MAT)
    node = w.m.nodes[-1]
    assert (node.name, node.object_id, len(w.m.nodes)) == (vertex_name, count + 1, count + 1)


def test_a_refused_circular_plane_leaves_no_vertex_node(w):
    before = registries(w.m)
    with pytest.raises(ValueError, match="^orthotropy must be defined when fem_model = "):
        w.m.create_circular_plane(w.inner, 2, 0.2, material=MAT, fem_model=ORTHOTROPIC)
    assert registries(w.m) == before
    assert w.m.create_node("N", 0, 0, 0).object_id == len(before["_nodes"]) + 1
    ok = w.m.create_circular_plane(w.inner, 2, 0.2, material=MAT, fem_model=ORTHOTROPIC,
                                   orthotropy=w.orthotropy)
    assert ok.object_id == len(before["_planes"]) + 1


def test_the_dropped_vertex_node_is_no_longer_in_the_model(w):
    class Spy(mv.Model):
        def create_node(self, *args):
            self.made = super().create_node(*args)
            return self.made

    m = Spy()
    center = m.create_node("C", 0, 0, 0)
    with pytest.raises(ValueError):
        m.create_circular_plane(center, 2, 0.2, material=MAT, fem_model=ORTHOTROPIC)
    dropped = m.made
    assert m.nodes == (center,)
    with pytest.raises(ValueError, match="^One or more corner nodes"):
        m.create_plane([center, dropped], 0.2, material=MAT)
    again = m.create_node("D", 0, 0, 0)
    assert again.object_id == 2 and m.create_plane([center, again], 0.2, material=MAT)


def test_vertex_node_made_through_self_create_node(w):
    calls = []

    class Recording(mv.Model):
        def create_node(self, name, x, y, z):
            calls.append((name, x, y, z))
            return super().create_node(name, x, y, z)

    m = Recording()
    center = m.create_node("C", 1, 1, 1)
    plane = m.create_circular_plane(center, 2, 0.2, material=MAT)
    assert calls[-1] == ("C_vertex", 1.0, 2.0, 1.0)
    assert plane._vertex_node is m.nodes[-1]


def test_an_overridden_create_node_that_registers_nothing(w):
    stray = Node(99, "stray", 0, 0, 0)

    class Detached(mv.Model):
        def create_node(self, name, x, y, z):
            return stray

    m = Detached()
    center = mv.Model.create_node(m, "C", 0, 0, 0)
    plane = m.create_circular_plane(center, 2, 0.2, material=MAT)
    assert plane._vertex_node is stray and m.nodes == (center,)
    with pytest.raises(ValueError):  # the refused plane removes nothing it did not register
        m.create_circular_plane(center, 2, 0.2, material=MAT, fem_model=ORTHOTROPIC)
    assert m.nodes == (center,)


def test_vector_is_looked_up_when_the_method_runs(w, monkeypatch):
    seen = []

    class Traced(Vector):
        def cross(self, other):
            seen.append(((self.x, self.y, self.z), (other.x, other.y, other.z)))
            return Vector.cross(self, other)

    monkeypatch.setattr(mv, "Vector", Traced)
    w.m.create_circular_plane(w.inner, 2, 0.2, material=MAT, axis=(0, 0, 2))
    assert seen == [((0.0, 0.0, 2.0), (1.0, 0.0, 0.0))]


def test_circular_plane_on_internal_edge_nodes(w):
    plane = w.m.create_circular_plane(w.inner, 2, 0.2, material=MAT, internal_nodes=w.nodes[:2])
    with pytest.raises(ValueError, match="^Node 1 is not found"):
        w.m.create_internal_edge(plane, w.inner, w.nodes[0])
    edge = w.m.create_internal_edge(plane, w.nodes[0], w.nodes[1])
    assert edge.object_id == 1
