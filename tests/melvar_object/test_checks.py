"""The constructor checks at their edges: values that are false but set, numbers between the
bounds, collections that are empty, repeated, unhashable or without a length."""

import pytest

import tarnel.external.melvar.object as mo
from tests.interpreter import UNHASHABLE_ELEMENT

MAT = mo.Material(9, "C30/37")
N = [mo.Node(i, f"n{i}", i, 0, 0) for i in range(1, 5)]
BEAM = mo.Beam(6, "b", N[0], N[1], mo.CircularCrossSection(3, "c", MAT, 1))
PLANE = mo.Plane(2, "p", 0.2, MAT, corner_nodes=N[:3], internal_nodes=[N[3]])
GROUP = mo.LoadGroup(1, "g", mo.LoadGroup.LoadOption.PERMANENT)
CASE = mo.PermanentLoadCase(4, "c", "d", GROUP, mo.LoadCase.PermanentLoadType.STANDARD)
COMBO = mo.LoadCombination(1, "k", mo.LoadCombination.Type.ENVELOPE_ULTIMATE, {CASE: 1.0})
FSL, HP, PSL, RC, SS = (mo.FreeSurfaceLoad, mo.HingeOnPlane, mo.PointSupportLine,
                        mo.ResultClass, mo.SolverSetup)
UNIFORM = FSL.Distribution.UNIFORM


def surface(points):
    return FSL(7, "s", CASE, mo.FreeLoad.Direction.Z, 1, points=points, distribution=UNIFORM)


EDGE = "edge must be between 1 and number of edges on plane (3)."
EMPTY = "A result class should at least consist of 'combinations' or 'nonlinear_combinations'."
POLYGON = "Polygon must have at least 3 points"


@pytest.mark.parametrize("make, error, message", [
    (lambda: HP(1, "h", (PLANE, -1)), ValueError, EDGE),
    (lambda: HP(1, "h", (PLANE, 3.5)), ValueError, EDGE),
    (lambda: PSL(1, "l", BEAM, repeat=0.5), ValueError, "repeat must be higher than 0"),
    (lambda: PSL(1, "l", BEAM, repeat=-1, delta_x=1), ValueError, "repeat must be higher than 0"),
    (lambda: PSL(1, "l", BEAM, repeat=1.5), ValueError,
     "delta_x must be defined when repeat is higher than 1"),
    (lambda: RC(1, "r", (), ()), ValueError, EMPTY),
    (lambda: RC(1, "r", 0, ""), ValueError, EMPTY),
    (lambda: RC(1, "r", [[1]], []), TypeError, UNHASHABLE_ELEMENT),
    (lambda: RC(1, "r", [COMBO], 5), TypeError, "object of type 'int' has no len()"),
    (lambda: surface(range(2)), ValueError, POLYGON),
    (lambda: surface("ab"), ValueError, POLYGON),
    (lambda: surface(5), TypeError, "object of type 'int' has no len()"),
    (lambda: mo.InternalEdge(1, "e", PLANE, N[3], mo.Node(4, "n4", 4, 0, 0)), ValueError,
     "Node 2 is not found as a corner or internal node of the plane"),  # a like node, not it
])
def test_refusals_at_the_edges(make, error, message):
    with pytest.raises(error) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("make", [
    lambda: HP(1, "h", (PLANE, 0.5)),
    lambda: PSL(1, "l", BEAM, repeat=None),
    lambda: PSL(1, "l", BEAM, repeat=3, delta_x=0.1),
    lambda: PSL(1, "l", BEAM, repeat=1.0),
    lambda: RC(1, "r", [COMBO], ()),
    lambda: RC(1, "r", (), [COMBO]),
    lambda: SS(bending_theory="", solver_type=None),
    lambda: SS(bending_theory="kirchhoff", solver_type="iterative"),
    lambda: surface(range(3)),
    lambda: surface("abc"),
])
def test_accepted_at_the_edges(make):
    make()
