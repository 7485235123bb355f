"""Model2D's indexed bookkeeping against plain references of the list steps: the snapping points
of non-uniform loads, the verticals kept in order, the boundaries found by value and kept sorted
by area, and the layers' boundary and pl-line references in the document; driven by drawn
sequences of calls with the held lists and loads changed in between."""

from collections import OrderedDict

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel.external.sedrona as sd
from tarnel.errors import ModelError

from tests.scale import examples
from tests.sedrona.test_model_2d import line, model, reference


def outcome(run):
    """What a call gives: ("ok", result) or the exception's type and, for ModelError, its text."""
    try:
        return "ok", run()
    except ModelError as e:
        return ModelError, e.args
    except (TypeError, ValueError, IndexError, AssertionError) as e:
        return type(e), None


# Non-uniform loads ------------------------------------------------------------------------------


def reference_load(m, name, points, *rest):
    """The plain steps: the name tests, the set of snapping points, then the load made and filed."""
    if len(name) > 25:
        raise ModelError(f"Name of non-uniform load can be max 25 characters long (is {len(name)} "
                         f"for {name}).")
    loads = m._non_uniform_loads
    if name in loads:
        raise ModelError(f"Non-uniform load with name '{name}' already exists.")
    ends = points[0], points[-1]
    snapping = {p for load in loads.values() for p in load.points}
    snapping |= {(p.x, p.y) for b in m._boundaries for p in b.points}
    for which, end in zip(("First", "Last"), ends):
        if end not in snapping:
            raise ModelError(f"{which} point of non-uniform load {end} is not in points or in "
                             "points of non-uniform load.")
    return sd._NonUniformLoad(name, points, *rest)


PAIRS = [(0, 0), (0.0, 0.0), (-0.0, 0), (100, 0.0), (100.0, 0), (25.0, 2.0), (25, 2), (50.0, 1.0),
         (75.0, 3.0), (75.0, -3.0), (True, 0), (60.0, 5.0)]
pair = st.sampled_from(PAIRS)
load_call = st.tuples(st.just("load"), st.sampled_from(["a", "b", "c", "d", "e", "f", "x" * 26]),
                      st.lists(pair, min_size=1, max_size=4))
load_change = st.one_of(
    st.tuples(st.just("append"), st.integers(0, 5), pair),
    st.tuples(st.just("pop"), st.integers(0, 5)),
    st.tuples(st.just("replace"), st.integers(0, 5), pair),
    st.tuples(st.just("reassign"), st.integers(0, 5), st.lists(pair, min_size=1, max_size=3)),
    st.tuples(st.just("delete"), st.integers(0, 5)),
    st.tuples(st.just("move"), st.integers(0, 5)),
    st.tuples(st.just("unhashable"), st.just(None)),
)


def change_loads(m, step):
    loads = m._non_uniform_loads
    names = list(loads)
    if not names:
        return
    kind, at = step[0], names[step[1] % len(names)] if isinstance(step[1], int) else None
    if kind == "append":
        loads[at].points.append(step[2])
    elif kind == "pop" and loads[at].points:
        loads[at].points.pop()
    elif kind == "replace" and loads[at].points:
        loads[at].points[-1] = step[2]
    elif kind == "reassign":
        loads[at]._points = list(step[2])
    elif kind == "delete":
        del loads[at]
    elif kind == "move":
        loads.move_to_end(at, last=False)
    elif kind == "unhashable":
        # A load whose middle point is a list: every later snapping test raises TypeError.
        loads["u"] = sd._NonUniformLoad("u", [(0.0, 0.0), [50.0, 1.0], (100.0, 0.0)])


@settings(max_examples=examples(150))
@given(st.lists(st.one_of(load_call, load_call, load_change), max_size=25))
def test_loads_against_the_snapping_set(steps):
    m = model(((0, 0), (25, 2), (100, 0)))
    for step in steps:
        if step[0] != "load":
            change_loads(m, step)
            continue
        _, name, points = step
        before = OrderedDict(m._non_uniform_loads)
        expected = outcome(lambda: reference_load(m, name, list(points)))
        got = outcome(lambda: m.create_non_uniform_load(name, list(points)))
        assert got[0] == expected[0], (step, got, expected)
        if got[0] == "ok":
            assert m._non_uniform_loads[name] is got[1]
            assert list(m._non_uniform_loads) == list(before) + [name]
            assert got[1].points == list(points)
        else:
            assert got[1] == expected[1]
            assert list(m._non_uniform_loads.items()) == list(before.items())


def test_load_points_changed_in_place_are_read_as_they_are_now():
    m = model()
    first = m.create_non_uniform_load("a", [(0, 0), (50.0, 1.0), (100, 0)])
    m.create_non_uniform_load("b", [(50.0, 1.0), (100.0, 0.0)])
    first.points[1] = (40.0, 1.0)
    m._non_uniform_loads.pop("b")
    with pytest.raises(ModelError, match=r"First point of non-uniform load \(50.0, 1.0\)"):
        m.create_non_uniform_load("c", [(50.0, 1.0), (100, 0)])
    first.points.append((60.0, 2.0))
    assert m.create_non_uniform_load("c", [(40, 1), (60.0, 2.0)]).points == [(40, 1), (60.0, 2.0)]
    m._non_uniform_loads = {"z": sd._NonUniformLoad("z", [(0, 0), (70.0, 7.0)])}
    m.create_non_uniform_load("y", [(70, 7), (100, 0)])
    assert list(m._non_uniform_loads) == ["z", "y"]


def test_snapping_reads_a_boundary_put_in_the_place_of_another():
    m = model()
    m._create_boundary(line(m, (0, 5), (100, 5)))
    m.create_non_uniform_load("a", [(0, 5), (100, 5)])
    points = [sd._Point(0, 6), sd._Point(100, 6)]
    m._boundaries[1] = sd._Boundary([sd._Curve(*points)])
    with pytest.raises(ModelError, match=r"First point of non-uniform load \(0, 4\)"):
        m.create_non_uniform_load("b", [(0, 4), (100, 6)])
    m.create_non_uniform_load("b", [(0, 6), (100, 6)])
    m._boundaries.reverse()
    m.create_non_uniform_load("c", [(0.0, 0.0), (100, 6)])


# Verticals --------------------------------------------------------------------------------------


class OtherVertical(sd._Vertical):
    pass


def reference_vertical(m, x):
    """The plain steps: the limits, the first equal x, else appended and sorted stably by x."""
    left, right = m._limits
    if x < left:
        raise ModelError(f"Vertical with x-coordinate {x} is smaller than left limit of geometry "
                         f"({left}).")
    if x > right:
        raise ModelError(f"Vertical with x-coordinate {x} is greater than right limit of geometry "
                         f"({right}).")
    for v in m._verticals:
        if v.x == x:
            return v
    return None


XS = [0.0, -0.0, 100.0, 100.5, -1.0, 5.0, 10.0, 12.5, 12.5, 50.0, 99.0, 3.0]
vertical_change = st.one_of(
    st.tuples(st.just("reverse")),
    st.tuples(st.just("swap"), st.integers(0, 20), st.integers(0, 20)),
    st.tuples(st.just("pop"), st.integers(0, 20)),
    st.tuples(st.just("insert"), st.integers(0, 20), st.sampled_from(XS),
              st.sampled_from([sd._Vertical, OtherVertical])),
    st.tuples(st.just("replace"), st.integers(0, 20), st.sampled_from(XS)),
)


def change_verticals(held, step):
    kind = step[0]
    if kind == "reverse":
        held.reverse()
    elif kind == "insert":
        held.insert(step[1], step[3](step[2]))
    elif held and kind == "swap":
        i, j = step[1] % len(held), step[2] % len(held)
        held[i], held[j] = held[j], held[i]
    elif held and kind == "pop":
        held.pop(step[1] % len(held))
    elif held and kind == "replace":
        held[step[1] % len(held)] = sd._Vertical(step[2])


@settings(max_examples=examples(150))
@given(st.lists(st.one_of(st.sampled_from(XS).map(lambda x: ("create", x)),
                          st.floats(0, 100).map(lambda x: ("create", x)),
                          st.integers(-5, 105).map(lambda x: ("create", x)), vertical_change),
                max_size=30))
def test_verticals_against_the_sorted_list(steps):
    m = model()
    for step in steps:
        if step[0] != "create":
            change_verticals(m._verticals, step)
            continue
        x = step[1]
        before = list(m._verticals)
        expected = outcome(lambda: reference_vertical(m, float(x)))
        got = outcome(lambda: m.create_vertical(x))
        assert got[0] == expected[0] and (got[0] == "ok" or got[1] == expected[1]), (got, expected)
        if got[0] != "ok":
            assert m._verticals == before
        elif expected[1] is not None:
            assert got[1] is expected[1] and m._verticals == before
        else:
            assert m._verticals == sorted(before + [got[1]], key=lambda v: v.x)
            assert type(got[1]) is sd._Vertical and got[1].x == float(x)


def test_a_moved_vertical_is_found_where_it_is_now():
    m = model()
    held = [m.create_vertical(x) for x in (10, 20, 30, 40)]
    m._verticals[0], m._verticals[3] = m._verticals[3], m._verticals[0]
    assert m.create_vertical(10) is held[0]
    assert [v.x for v in m._verticals] == [40.0, 20.0, 30.0, 10.0]
    m.create_vertical(25)
    assert [v.x for v in m._verticals] == [10.0, 20.0, 25.0, 30.0, 40.0]
    assert m.create_vertical(25.0) is m._verticals[2]


# Layers and their boundaries --------------------------------------------------------------------


def reference_layer(m, xy, material, pl_top, pl_bottom):
    """The plain steps of create_layer up to the new layer: (top, bottom, whether top is new)."""
    if material not in m._materials:
        raise ModelError(f"Material with name '{material}' does not exist")
    for v, which in ((pl_top, "top"), (pl_bottom, "bottom")):
        if isinstance(v, int) and v != 0 and v != 99:
            raise ModelError(f"'pl_line_{which}' must be 0 or 99 or of type _PlLine created with "
                             "'create_pl_line'")
    first = not m._layers
    if first and pl_bottom == 99:
        raise ModelError("Interpolation value for pl-line (99) cannot be assigned to bottom of "
                         "geometry.")
    points = [sd._Point(x, y) for x, y in xy]
    made = sd._Boundary([sd._Curve(a, b) for a, b in zip(points, points[1:])])
    top = next((b for b in m._boundaries if b == made), None)
    is_new = top is None
    top = made if is_new else top
    if not first:
        bottom = m._layers[-1].boundary_top
    else:
        # Appended, then sorted stably: the new boundary goes first only below every other.
        bottom = m._boundaries[0]
        area = top.area_above_horizontal()
        if is_new and all(area < b.area_above_horizontal() for b in m._boundaries):
            bottom = top
    if top == bottom:
        raise ModelError("Boundary top is similar to boundary bottom.")
    return top, bottom, is_new


def reference_layers_document(m):
    def line_ref(v):
        return m._pl_lines.index(v) + 1 if isinstance(v, sd._PlLine) else v

    return [{"material": layer.material,
             "boundary_top": m._boundaries.index(layer.boundary_top),
             "boundary_bottom": m._boundaries.index(layer.boundary_bottom),
             "pl_top": line_ref(layer.pl_line_top), "pl_bottom": line_ref(layer.pl_line_bottom)}
            for layer in m._layers]


SHAPES = [((0, 1), (100, 1)), ((0, 1), (50, 2), (100, 1)), ((0, 2), (100, 2)),
          ((0, 2), (40, 2), (100, 2)), ((0, 0), (100, 0)), ((0, 3), (50, 2), (100, 3)),
          ((0, -1), (100, -1)), ((0, 2), (40, 2), (40, 2), (100, 2))]
layer_call = st.tuples(st.just("layer"), st.sampled_from(SHAPES),
                       st.sampled_from(["Sand", "Sand", "Nothing"]),
                       st.sampled_from([0, 99, "pl", 7]), st.sampled_from([0, 99, "pl", True]))
layer_change = st.one_of(
    st.tuples(st.just("reverse")),
    st.tuples(st.just("equal copy"), st.integers(0, 10)),
    st.tuples(st.just("drop"), st.integers(1, 10)),
    st.tuples(st.just("pl-line"), st.sampled_from(SHAPES)),
    st.tuples(st.just("boundary"), st.sampled_from(SHAPES)),
)


def change_layers(m, step, lines):
    held = m._boundaries
    kind = step[0]
    if kind == "reverse":
        held.reverse()
    elif kind == "equal copy":
        held.append(sd._Boundary(list(held[step[1] % len(held)].curves)))
    elif kind == "drop" and len(held) > 1:
        held.pop(step[1] % len(held))
    elif kind in ("pl-line", "boundary"):
        make = m.create_pl_line if kind == "pl-line" else m._create_boundary
        try:
            made = make(line(m, *step[1]))
        except ModelError:
            return
        if kind == "pl-line":
            lines.append(made)


@settings(max_examples=examples(150))
@given(st.lists(st.one_of(layer_call, layer_call, layer_change), max_size=20))
def test_layers_against_the_list_searches(steps):
    m = model()
    lines = [m.create_pl_line(line(m, (0, 4), (100, 4)), is_phreatic=True)]
    for step in steps:
        if step[0] != "layer":
            change_layers(m, step, lines)
            continue
        _, xy, material, *pl = step
        pl = [lines[-1] if v == "pl" else v for v in pl]
        before = list(m._boundaries)
        expected = outcome(lambda: reference_layer(m, xy, material, *pl))
        got = outcome(lambda: m.create_layer(line(m, *xy), material, *pl))
        assert got[0] == expected[0], (step, got, expected)
        if got[0] != "ok":
            assert got[1] == expected[1]
            assert m._boundaries == before
            continue
        layer, (top, bottom, is_new) = got[1], expected[1]
        assert layer.boundary_bottom is bottom or (is_new and bottom is top)
        if is_new:
            assert layer.boundary_top == top and layer.boundary_top not in before
            expected_order = sorted(before + [layer.boundary_top],
                                    key=lambda b: b.area_above_horizontal())
        else:
            assert layer.boundary_top is top
            expected_order = before
        assert [id(b) for b in m._boundaries] == [id(b) for b in expected_order]
        assert m._layers[-1] is layer
    expected = outcome(lambda: reference_layers_document(m))
    assert outcome(m._serialize_layers) == expected
    if expected[0] == "ok":
        document = reference(m)
        assert {k: getattr(m, f"_serialize_{k}")() for k in document} == document


def test_a_layer_on_a_boundary_dropped_from_the_model_fails_its_document():
    m = model()
    m.create_layer(line(m, (0, 1), (100, 1)), "Sand", 0, 0)
    layer = m.create_layer(line(m, (0, 2), (100, 2)), "Sand", 0, 0)
    assert m._serialize_layers()[1]["boundary_top"] == 2
    m._boundaries.insert(0, sd._Boundary(list(layer.boundary_top.curves)))
    assert [e["boundary_top"] for e in m._serialize_layers()] == [2, 0]
    m._boundaries.remove(m._boundaries[1])
    with pytest.raises(ValueError):
        m._serialize_layers()
