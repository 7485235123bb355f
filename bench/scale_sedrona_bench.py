"""Model2D at scale: create_non_uniform_load, create_vertical, create_layer and the document of the
layered model, from 1,000 to 100,000 calls (layers of 20 points up to 16,000).

- loads: each load starts on a middle point of the one before (the first on the bottom boundary)
  and ends on the boundary; one call in 1,000 is refused (its last point on nothing:
  the search then reads every load); the same calls are timed again with none refused.
- verticals: x drawn from 0 to 100 in steps of 1/10,000, so that a fifth or so are repeats.
- layers: 20-point tops at heights in a shuffled order, so that each new boundary goes somewhere
  in the middle of the boundaries sorted by area; `_serialize()` of that model is timed after
  (best of three as well).

Each size is timed as the best of three runs. Each run builds the model beside a plain Python
yardstick (a set of snapping points, a bisect over the xs, a dict of boundaries and a bisect over
their areas) and checks that both give the same accepted and refused calls, the same order and
the same document lists. The growth per 10x
(4x for the layers) is printed against the goal of at most 15x per 10x.

Run with the package installed:  python bench/scale_sedrona_bench.py [largest calls] [largest
layers]
"""

import bisect
import random
import sys
from pathlib import Path

import tarnel.external.sedrona as sd
from tarnel.errors import ModelError

sys.path.insert(0, str(Path(__file__).resolve().parent))
import timing  # noqa: E402

CM, CO = sd.CalculationModel, sd.ConsolidationModel


def model():
    return sd.Model2D(CM.NEN_KOPPEJAN, CO.TERZAGHI, [(0, 0), (100, 0)])


def timed(run, repeat=3):
    """The best time of `repeat` runs, and the last run's result."""
    return timing.timed(run, repeat)


# Loads ------------------------------------------------------------------------------------------


def load_calls(n, refusing=True):
    calls, first = [], (0.0, 0.0)
    for k in range(n):
        refused = refusing and k % 1000 == 500  # ends on nothing
        middle = (100.0 * k / n, 1.0)
        calls.append((f"L{k}", [first, middle, (100.0, -1.0 if refused else 0.0)]))
        first = first if refused else middle
    return calls


def kit_loads(calls):
    m, accepted = model(), []
    for name, points in calls:
        try:
            m.create_non_uniform_load(name, points)
            accepted.append(name)
        except ModelError:
            pass
    return accepted, m


def yardstick_loads(calls):
    snapping, accepted = {(0.0, 0.0), (100.0, 0.0)}, []
    for name, points in calls:
        if points[0] in snapping and points[-1] in snapping:
            snapping.update(points)
            accepted.append(name)
    return accepted


# Verticals --------------------------------------------------------------------------------------


def vertical_xs(n):
    rng = random.Random(7)
    return [rng.randrange(0, 10 * n // 8 + 1) * (100.0 / (10 * n // 8)) for _ in range(n)]


def kit_verticals(xs):
    m = model()
    made = [m.create_vertical(x) for x in xs]
    return [v.x for v in m.verticals], len({id(v) for v in made})


def yardstick_verticals(xs):
    held = []
    for x in xs:
        at = bisect.bisect_left(held, x)
        if at == len(held) or held[at] != x:
            held.insert(at, x)
    return held, len(held)


# Layers -----------------------------------------------------------------------------------------


def layer_tops(n):
    heights = list(range(1, n + 1))
    random.Random(3).shuffle(heights)
    xs = [100.0 * j / 19 for j in range(20)]
    return [[(x, h * 0.01 + 0.001 * (j % 3)) for j, x in enumerate(xs)] for h in heights]


def kit_layers(tops):
    m = model()
    for top in tops:
        m.create_layer([m.create_point(x, y) for x, y in top], "Sand", 0, 0)
    return m


def area(top):
    return sum(((a[1] + b[1]) / 2) * (b[0] - a[0]) for a, b in zip(top, top[1:]))


def yardstick_layers(tops):
    """The boundaries in their order and the layers' 0-based boundary positions."""
    bottom = ((0.0, 0.0), (100.0, 0.0))
    areas, order, layers = [0.0], [bottom], []
    previous = bottom
    for top in tops:
        top = tuple(top)
        at = bisect.bisect_right(areas, area(top))
        areas.insert(at, area(top))
        order.insert(at, top)
        layers.append((top, previous))
        previous = top
    position = {b: i for i, b in enumerate(order)}
    return order, [(position[t], position[b]) for t, b in layers]


def kit_layer_result(m):
    order = [tuple((p.x, p.y) for p in b.points) for b in m._boundaries]
    layers = [(e["boundary_top"], e["boundary_bottom"]) for e in m._serialize_layers()]
    return order, layers


# Runs -------------------------------------------------------------------------------------------


def growth_line(title, times, step):
    sizes = sorted(times)
    steps = zip((times[s] for s in sizes), (times[s] for s in sizes[1:]))
    parts = [f"{b / a:5.1f}x" for a, b in steps]
    print(f"{title:40s} growth per {step}: " + "  ".join(parts) + "   (goal: at most 15x per 10x)")


def main():
    largest = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    largest_layers = int(sys.argv[2]) if len(sys.argv) > 2 else 16_000
    sizes = [n for n in (1_000, 10_000, 100_000) if n <= largest]
    layer_sizes = [n for n in (250, 1_000, 4_000, 16_000) if n <= largest_layers]

    loads, verticals, layers, documents = {}, {}, {}, {}
    for n in sizes:
        calls = load_calls(n)
        loads[n], (accepted, _) = timed(lambda: kit_loads(calls))
        t_ref, expected = timed(lambda: yardstick_loads(calls))
        assert accepted == expected, "loads differ from the yardstick"
        print(f"create_non_uniform_load x {n:7,}   kit {loads[n]:8.3f} s   yardstick {t_ref:7.3f} s"
              f"   ({len(accepted):,} accepted, same as the yardstick)")
    accepted_only = {}
    for n in sizes:
        calls = load_calls(n, refusing=False)
        accepted_only[n], _ = timed(lambda: kit_loads(calls))
        print(f"create_non_uniform_load x {n:7,}   kit {accepted_only[n]:8.3f} s   (none refused)")
    for n in sizes:
        xs = vertical_xs(n)
        verticals[n], got = timed(lambda: kit_verticals(xs))
        t_ref, expected = timed(lambda: yardstick_verticals(xs))
        assert got == expected, "verticals differ from the yardstick"
        print(f"create_vertical x {n:7,}           kit {verticals[n]:8.3f} s   "
              f"yardstick {t_ref:7.3f} s"
              f"   ({got[1]:,} verticals, same order)")
    for n in layer_sizes:
        tops = layer_tops(n)
        layers[n], m = timed(lambda: kit_layers(tops))
        documents[n], _ = timed(m._serialize)
        t_ref, expected = timed(lambda: yardstick_layers(tops))
        assert kit_layer_result(m) == expected, "layers differ from the yardstick"
        print(f"create_layer x {n:6,} (20 points)    kit {layers[n]:8.3f} s   "
              f"yardstick {t_ref:7.3f} s"
              f"   _serialize {documents[n]:7.3f} s   (same boundaries and layers)")
    if len(sizes) > 1:
        growth_line("create_non_uniform_load", loads, "10x")
        growth_line("create_non_uniform_load, none refused", accepted_only, "10x")
        growth_line("create_vertical", verticals, "10x")
    if len(layer_sizes) > 1:
        growth_line("create_layer", layers, "4x")
        growth_line("_serialize", documents, "4x")


if __name__ == "__main__":
    main()
