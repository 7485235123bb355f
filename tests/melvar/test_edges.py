"""Plane edges and factors by load case: how the objects that keep an edge write it and find its
plane, how a combination writes its factors, and how the model's creation methods check an edge.
An edge is a (plane, number) tuple, a tuple subclass included, or an internal edge."""

import pytest

import tarnel.external.melvar.object as mo
from .helpers import MAT, World

LG, LC, LCO = mo.LoadGroup, mo.LoadCase, mo.LoadCombination
PLANE = "Plane not defined in current model"
INTERNAL_EDGE = "InternalEdge not defined in current model"


class Pair(tuple):
    pass


@pytest.fixture
def w():
    w = World()
    w.m.create_internal_edge(w.plane, w.nodes[0], w.inner)  # the edge below gets id 2
    w.edge = w.m.create_internal_edge(w.plane, w.nodes[1], w.inner)
    group = w.m.create_load_group("LG1", LG.LoadOption.PERMANENT)
    w.lc = w.m.create_permanent_load_case("dead", "self weight", group,
                                          LC.PermanentLoadType.SELF_WEIGHT, LC.Direction.NEG_Z)
    w.lc2 = w.m.create_permanent_load_case("more", "more weight", group,
                                           LC.PermanentLoadType.SELF_WEIGHT, LC.Direction.NEG_Z)
    return w


MAKERS = {  # each class that keeps an edge, made through the model
    "HingeOnPlane": lambda w, edge: w.m.create_hinge_on_plane(edge),
    "LineSupportSurface": lambda w, edge: w.m.create_line_support_on_plane(edge),
    "LineMomentOnPlane": lambda w, edge: w.m.create_line_moment_on_plane(edge, 1,
                                                                         load_case=w.lc),
    "LineForceSurface": lambda w, edge: w.m.create_line_load_on_plane(edge, 1, load_case=w.lc),
}
EDGES = [  # the edge, what the document writes for it (the plane's id is 1)
    ("tuple", lambda w: (w.plane, 2), (1, 2)),
    ("tuple subclass", lambda w: Pair((w.plane, 3)), (1, 3)),
    ("internal edge", lambda w: w.edge, 2),
]


@pytest.mark.parametrize("cls", MAKERS)
@pytest.mark.parametrize("edge, wire", [row[1:] for row in EDGES], ids=[row[0] for row in EDGES])
def test_edges_on_the_wire_and_their_plane(w, cls, edge, wire):
    given = edge(w)
    obj = MAKERS[cls](w, given)
    assert type(obj).__name__ == cls and vars(obj)["_edge"] is given
    written = obj._serialize()[cls]["edge"]
    assert written == wire and type(written) is type(wire)
    assert obj.plane is w.plane


def test_edge_ids_are_read_as_the_classes_give_them(w):
    class Stamped(mo.Plane):
        object_id = property(lambda self: "stamped")

    stamped = Stamped(9, "S9", 0.2, MAT, corner_nodes=w.nodes)
    hinge = mo.HingeOnPlane(1, "h", (stamped, 4))
    inner = mo.HingeOnPlane(2, "i", w.edge)
    assert hinge._serialize_properties()["edge"] == ("stamped", 4)
    assert inner._serialize_properties()["edge"] == 2
    vars(w.edge)["_object_id"] = 12  # the stored id, read again
    assert inner._serialize_properties()["edge"] == 12
    type(w.edge).object_id = property(lambda self: "patched")
    try:
        assert inner._serialize_properties()["edge"] == "patched"
    finally:
        del type(w.edge).object_id
    assert inner._serialize_properties()["edge"] == 12


def test_an_edge_that_is_neither(w):
    hinge = mo.HingeOnPlane(1, "h", [w.plane, 1])  # no tuple: taken as an internal edge
    with pytest.raises(AttributeError, match="^'list' object has no attribute 'object_id'$"):
        hinge._serialize()
    with pytest.raises(AttributeError, match="^'list' object has no attribute 'plane'$"):
        hinge.plane


class Factors:
    """A mapping of its own: only items() is read."""

    def __init__(self, pairs):
        self.pairs = pairs

    def items(self):
        return iter(self.pairs)


class Cases(dict):
    pass


@pytest.mark.parametrize("cls", [LCO, mo.NonLinearLoadCombination])
@pytest.mark.parametrize("factors, wire", [
    (lambda w: {w.lc: 1.5, w.lc2: 1}, [(1, 1.5), (2, 1)]),
    (lambda w: {w.lc2: 0.9, w.lc: 1.35}, [(2, 0.9), (1, 1.35)]),
    (lambda w: Cases({w.lc: 2}), [(1, 2)]),
    (lambda w: Factors([(w.lc2, 3), (w.lc, 4)]), [(2, 3), (1, 4)]),
    (lambda w: {}, []),
], ids=["dict", "dict order", "dict subclass", "items alone", "empty"])
def test_factors_by_load_case(w, cls, factors, wire):
    combination = cls(1, "C1", list(cls.Type)[0], factors(w))
    written = combination._serialize_properties()["load_cases"]
    assert written == wire and type(written) is list
    assert all(type(pair) is tuple for pair in written)


@pytest.mark.parametrize("factors, error, message", [
    (None, AttributeError, "'NoneType' object has no attribute 'items'"),
    ({object(): 1}, AttributeError, "'object' object has no attribute 'object_id'"),
    (Factors([(1, 2, 3)]), ValueError, None),
    (Factors([5]), TypeError, None),
])
def test_factors_refused(factors, error, message):
    combination = LCO(1, "C1", LCO.Type.ENVELOPE_ULTIMATE, factors)
    with pytest.raises(error) as info:
        combination._serialize()
    assert message is None or str(info.value) == message


@pytest.mark.parametrize("cls", MAKERS)
@pytest.mark.parametrize("edge, message", [
    (lambda w: (w.far_plane, 1), PLANE),
    (lambda w: Pair((w.far_plane, 1)), PLANE),
    (lambda w: (w.edge, 1), PLANE),  # a tuple's first item is a plane
    (lambda w: w.plane, INTERNAL_EDGE),  # anything else an internal edge
    (lambda w: [w.plane, 1], INTERNAL_EDGE),
], ids=["foreign plane", "foreign plane in a subclass", "edge in a tuple", "plane alone", "list"])
def test_edge_references(w, cls, edge, message):
    before = len(w.m._planes), len(w.m._internal_edges)
    with pytest.raises(ValueError) as info:
        MAKERS[cls](w, edge(w))
    assert str(info.value) == message
    assert (len(w.m._planes), len(w.m._internal_edges)) == before


@pytest.mark.parametrize("cls", MAKERS)
def test_edge_reference_of_an_empty_tuple(w, cls):
    with pytest.raises(IndexError, match="^tuple index out of range$"):
        MAKERS[cls](w, ())
