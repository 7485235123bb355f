"""The member search of the nodal supports relative to a member against its steps in plain
Python: every member's line and end nodes read on each call, whatever was changed in the registry
since the last search (members dropped, added or redefined, replaced by objects of other classes
or by members made outside the line interface, ends of other classes that compare equal without
being the node, the attributes moved to a __dict__), and searches that grow as the count of
beams. A line's ends and a member's line never change once made: writes to them are not
followed."""

import pytest
from hypothesis import given
from hypothesis import strategies as st

import tarnel.errors
import tarnel.external.kestrum as ks

from tests.scale import IN_PLACE, SANITIZED, collector_off


def reference_member(model, node):
    """The search's steps: the ends of every member in the registry's order, counted with ==."""
    members = list(model.lines._members.values())
    ends = []
    for member in members:
        ends += [member._line._node1, member._line._node2]
    count = sum(1 for end in ends if end == node)
    if count == 0:
        raise tarnel.errors.ModelError("node is not part of a member (line)")
    if count > 1:
        raise tarnel.errors.ModelError(
            "cannot create a nodal support on a node that is part of 2 or more members")
    return members[next(i for i, end in enumerate(ends) if end == node) // 2]


class Place:
    """An end of another class, equal to the nodes at its x."""

    def __init__(self, x):
        self.x = x

    def __eq__(self, other):
        return getattr(other, "x", None) == self.x

    __hash__ = None


class Stand:
    """A member of another class in the registry."""

    def __init__(self, line):
        self._line = line


class Ends:
    """A line of another class."""

    def __init__(self, start, end):
        self._node1, self._node2 = start, end


def outcome(run):
    try:
        return "ok", run()
    except (tarnel.errors.ModelError, AttributeError) as error:
        return type(error).__name__, str(error)


pairs = st.lists(st.tuples(st.integers(0, 7), st.integers(0, 7)).filter(lambda p: p[0] != p[1]),
                 min_size=1, max_size=10)
changes = st.lists(st.one_of(
    st.tuples(st.just("drop"), st.integers(0, 20)),
    st.tuples(st.just("stand"), st.integers(0, 20)),
    st.tuples(st.just("stand on places"), st.integers(0, 20), st.integers(0, 7)),
    st.tuples(st.just("member put back"), st.integers(0, 20)),
    st.tuples(st.just("materialise"), st.integers(0, 20), st.booleans()),
    st.tuples(st.just("beam"), st.integers(0, 7), st.integers(0, 7)),
    st.tuples(st.just("redefine"), st.integers(0, 20)),
    st.tuples(st.just("new registry"), st.integers(0, 20)),
), max_size=5)


def change_registry(model, nodes, lines, materials, change):
    """One change of the registry or of what it holds, none of a line's ends or a member's line."""
    registry = model.lines._members
    if change[0] == "beam":
        line = model.lines.create(nodes[change[1]], nodes[change[2]])
        lines.append(line)
        model.lines.define_as_beam(line, *materials)
        return
    keys = list(registry)
    if not keys:
        return
    key = keys[change[1] % len(keys)]
    member = registry[key]
    if change[0] == "drop":
        del registry[key]
    elif change[0] == "stand":
        registry[key] = Stand(member._line)
    elif change[0] == "stand on places":
        registry[key] = Stand(Ends(Place(change[2]), nodes[change[2]]))
    elif change[0] == "member put back":
        registry[key] = ks.Member(lines[change[1] % len(lines)], ks.Member._Type.BEAM)
    elif change[0] == "materialise":
        vars(member if change[2] else member._line)
    elif change[0] == "redefine" and isinstance(member, ks.Member):
        model.lines.define_as_beam(member._line, *materials)
    elif change[0] == "new registry":
        model.lines._members = {k: registry[k] for k in keys[change[1] % len(keys):]}


@given(pairs, changes)
def test_member_search_matches_the_scan(drawn, later):
    model = ks.Model()
    mat = model.materials.add_from_catalog("C30/37", ks.Material.DesignCode.EURO_CODE)
    css = model.cross_sections.create_rectangular(0.3, 0.5)
    nodes = [model.nodes.create(i, 0, 0) for i in range(8)]
    lines = [model.lines.create(nodes[a], nodes[b]) for a, b in drawn]
    for line in lines[::2] + lines[1::4]:
        if line.id not in model.lines._members:
            model.lines.define_as_beam(line, mat, css)
    search = model.node_supports._find_node_member
    # searched before and after each change, so that what the search kept is tried on each
    for change in [None] + later:
        if change:
            change_registry(model, nodes, lines, (mat, css), change)
        for node in nodes:
            assert outcome(lambda: search(node)) == outcome(lambda: reference_member(model, node))


@pytest.mark.parametrize("change, expected", [
    (lambda model, a, b, c, parts: None, "ok"),
    (lambda model, a, b, c, parts: model.lines._members.pop(1), "node is not part of a member (line)"),
    (lambda model, a, b, c, parts: model.lines._members.update({7: Stand(Ends(Place(0), c))}),
     "cannot create a nodal support on a node that is part of 2 or more members"),
    (lambda model, a, b, c, parts: model.lines.define_as_beam(
        model.lines.create(b, a), *parts),
     "cannot create a nodal support on a node that is part of 2 or more members"),
    (lambda model, a, b, c, parts: model.lines.define_as_beam(
        model.lines.create(b, c), *parts), "ok"),
])
def test_supports_follow_the_beams_as_they_are_now(change, expected):
    model = ks.Model()
    mat = model.materials.add_from_catalog("C30/37", ks.Material.DesignCode.EURO_CODE)
    css = model.cross_sections.create_rectangular(0.3, 0.5)
    a, b, c = (model.nodes.create(i, 0, 0) for i in range(3))
    model.lines.define_as_beam(model.lines.create(a, b), mat, css)
    model.lines.define_as_beam(model.lines.create(c, model.nodes.create(3, 0, 0)), mat, css)
    model.node_supports.create_relative_to_member(a)
    change(model, a, b, c, (mat, css))
    result = outcome(lambda: model.node_supports.create_relative_to_member(a, stiffness_z=1.0))
    assert result[0] == "ok" if expected == "ok" else result == ("ModelError", expected)


long_changes = st.lists(st.tuples(
    st.sampled_from(["beam", "materialise", "stand", "stand on places", "member put back",
                     "redefine", "drop", "new registry"]),
    st.integers(0, 160), st.integers(0, 160)), max_size=3)


@given(st.integers(0, 80), long_changes)
def test_long_registries_match_the_scan(count, later):
    # One beam per pair of nodes, so that most searches find one member; the changes fall
    # anywhere along the registry, near its ends and far from them.
    model = ks.Model()
    mat = model.materials.add_from_catalog("C30/37", ks.Material.DesignCode.EURO_CODE)
    css = model.cross_sections.create_rectangular(0.3, 0.5)
    nodes = [model.nodes.create(i, 0, 0) for i in range(2 * count + 1)]
    lines = [model.lines.create(nodes[2 * i], nodes[2 * i + 1]) for i in range(count)]
    for line in lines:
        model.lines.define_as_beam(line, mat, css)
    search = model.node_supports._find_node_member
    outcome(lambda: search(nodes[0]))
    for kind, at, other in later:
        if kind == "beam":
            change = kind, at % len(nodes), other % len(nodes)
        elif kind == "materialise":
            change = kind, at, bool(other % 2)
        else:
            change = kind, at, other % len(nodes)
        change_registry(model, nodes, lines, (mat, css), change)
    for node in nodes:
        assert outcome(lambda: search(node)) == outcome(lambda: reference_member(model, node))


@pytest.mark.skipif(not IN_PLACE, reason="indexed where the layout routes read the records")
@pytest.mark.skipif(SANITIZED, reason="timing")
def test_supports_one_per_beam_grow_as_the_beams(grows_as):
    # beams and their supports made in turn: the search follows each new beam
    def make(count):
        model = ks.Model()
        mat = model.materials.add_from_catalog("C30/37", ks.Material.DesignCode.EURO_CODE)
        css = model.cross_sections.create_rectangular(0.3, 0.5)
        nodes = [model.nodes.create(i, 0, 0) for i in range(2 * count)]
        lines = [model.lines.create(nodes[2 * i], nodes[2 * i + 1]) for i in range(count)]
        return model, (mat, css), nodes, lines

    def run(made):
        model, parts, nodes, lines = made
        model.lines._members = {}
        for i, line in enumerate(lines):
            model.lines.define_as_beam(line, *parts)
            model.node_supports.create_relative_to_member(nodes[2 * i + 1])

    grows_as(collector_off(run), make, 1_000, ratio=8)
