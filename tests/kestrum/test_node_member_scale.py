"""The member search of the nodal supports relative to a member against its steps in plain
Python: every member's line and end nodes read on each call, whatever was changed since the
beams were made (a line's end moved or deleted, a member given another line, members dropped or
replaced by objects of other classes, ends that compare equal without being the node, the
attributes moved to a __dict__)."""

import pytest
from hypothesis import given
from hypothesis import strategies as st

import tarnel.errors
import tarnel.external.kestrum as ks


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


def outcome(run):
    try:
        return "ok", run()
    except (tarnel.errors.ModelError, AttributeError) as error:
        return type(error).__name__, str(error)


pairs = st.lists(st.tuples(st.integers(0, 7), st.integers(0, 7)).filter(lambda p: p[0] != p[1]),
                 min_size=1, max_size=10)
changes = st.lists(st.one_of(
    st.tuples(st.just("move end"), st.integers(0, 20), st.booleans(), st.integers(0, 7)),
    st.tuples(st.just("other line"), st.integers(0, 20), st.integers(0, 20)),
    st.tuples(st.just("drop"), st.integers(0, 20)),
    st.tuples(st.just("stand"), st.integers(0, 20)),
    st.tuples(st.just("place end"), st.integers(0, 20), st.integers(0, 7)),
    st.tuples(st.just("materialise"), st.integers(0, 20), st.booleans()),
    st.tuples(st.just("delete end"), st.integers(0, 20), st.booleans()),
), max_size=4)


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
    registry = model.lines._members
    for change in later:
        keys = list(registry)
        if not keys:
            break
        key = keys[change[1] % len(keys)]
        member = registry[key]
        if change[0] == "move end":
            setattr(member._line, "_node1" if change[2] else "_node2", nodes[change[3]])
        elif change[0] == "other line":
            member._line = lines[change[2] % len(lines)]
        elif change[0] == "drop":
            del registry[key]
        elif change[0] == "stand":
            registry[key] = Stand(member._line)
        elif change[0] == "materialise":
            vars(member if change[2] else member._line)
        elif change[0] == "delete end":
            end = "_node1" if change[2] else "_node2"
            if hasattr(member._line, end):
                delattr(member._line, end)
        else:
            member._line._node1 = Place(change[2])
    search = model.node_supports._find_node_member
    for node in nodes:
        assert outcome(lambda: search(node)) == outcome(lambda: reference_member(model, node))


@pytest.mark.parametrize("change, expected", [
    (lambda model, a, b, c: None, "ok"),
    (lambda model, a, b, c: setattr(model.lines._members[2]._line, "_node1", a),
     "cannot create a nodal support on a node that is part of 2 or more members"),
    (lambda model, a, b, c: model.lines._members.pop(1), "node is not part of a member (line)"),
    (lambda model, a, b, c: setattr(model.lines._members[1]._line, "_node2", Place(0)),
     "cannot create a nodal support on a node that is part of 2 or more members"),
])
def test_supports_follow_the_beams_as_they_are_now(change, expected):
    model = ks.Model()
    mat = model.materials.add_from_catalog("C30/37", ks.Material.DesignCode.EURO_CODE)
    css = model.cross_sections.create_rectangular(0.3, 0.5)
    a, b, c = (model.nodes.create(i, 0, 0) for i in range(3))
    model.lines.define_as_beam(model.lines.create(a, b), mat, css)
    model.lines.define_as_beam(model.lines.create(c, model.nodes.create(3, 0, 0)), mat, css)
    model.node_supports.create_relative_to_member(a)
    change(model, a, b, c)
    result = outcome(lambda: model.node_supports.create_relative_to_member(a, stiffness_z=1.0))
    assert result[0] == "ok" if expected == "ok" else result == ("ModelError", expected)


long_changes = st.lists(st.tuples(
    st.sampled_from(["move end", "materialise", "stand", "place end", "delete end", "drop"]),
    st.integers(0, 80), st.integers(0, 200)), max_size=3)


@given(st.integers(0, 80), long_changes)
def test_long_registries_match_the_scan(count, later):
    # One beam per pair of nodes, so that most searches find one member; the changes fall
    # anywhere along the registry, near its ends and far from them.
    model = ks.Model()
    mat = model.materials.add_from_catalog("C30/37", ks.Material.DesignCode.EURO_CODE)
    css = model.cross_sections.create_rectangular(0.3, 0.5)
    nodes = [model.nodes.create(i, 0, 0) for i in range(2 * count + 1)]
    for i in range(count):
        model.lines.define_as_beam(model.lines.create(nodes[2 * i], nodes[2 * i + 1]), mat, css)
    registry = model.lines._members
    for kind, at, other in later:
        keys = list(registry)
        if not keys:
            break
        key = keys[at % len(keys)]
        line = registry[key]._line
        if kind == "move end":
            line._node2 = nodes[other % len(nodes)]
        elif kind == "materialise":
            vars(registry[key] if other % 2 else line)
        elif kind == "stand":
            registry[key] = Stand(line)
        elif kind == "place end":
            line._node1 = Place(other % len(nodes))
        elif kind == "delete end" and hasattr(line, "_node1"):
            del line._node1
        elif kind == "drop":
            del registry[key]
    search = model.node_supports._find_node_member
    for node in nodes:
        assert outcome(lambda: search(node)) == outcome(lambda: reference_member(model, node))
