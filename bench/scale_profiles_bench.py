"""Polyline profiles at scale: get_lowest_or_highest_profile_x and _find_lowest_or_highest_profile
from 1,000 to 100,000 vertices (1,000,000 with a larger limit).

- ground: a ground line of n vertices around a level line through it, about n / 2 crossings;
- shared: two profiles of n vertices sharing every other vertex, apart between;
- wave: the Polyline bench's noisy ground line and a wave of half as many vertices crossing it
  20 times and sharing a few stretches with it (the kit only; its yardstick would have to
  follow the shared stretches);
- level: _find_lowest_or_highest_profile of two profiles equal but for their last vertex.

Beside the kit, a numpy yardstick does the same bookkeeping: both profiles' heights at every
vertex of either, the lower profile's vertices kept and the crossings added where the difference
changes sign (for the decision: the first vertex whose height differs). The yardstick's result is
checked against the kit's (the same vertices, coordinates within 1e-9). Each time is the best of
five. The growth per 10x is printed against the goals: at 100,000 vertices at most 1 s for the
ground line, at most 100 ms for the decision, and at most 15x per 10x.

Run with the package installed:  python bench/scale_profiles_bench.py [largest] [--repeat N]
[--cases ground,shared,wave,level]   (an older build's quadratic steps take minutes from 10,000
vertices on: --repeat 1 and fewer cases measure it)
"""

import math
import sys

import numpy as np

import tarnel.geometry as g
from tarnel.geometry import Point, Polyline

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from profile_compare import ground, level, shared, wave  # noqa: E402
import timing  # noqa: E402


REPEAT = 5


def timed(run, repeat=None):
    return timing.timed(run, repeat or REPEAT)


def yardstick_envelope(first, second):
    """The lower envelope of two ascending profiles without vertical stretches."""
    x1, y1 = first[:, 0], first[:, 1]
    x2, y2 = second[:, 0], second[:, 1]
    low, high = max(x1[0], x2[0]), min(x1[-1], x2[-1])
    x = np.union1d(x1, x2)
    x = x[(x >= low) & (x <= high)]
    h1, h2 = np.interp(x, x1, y1), np.interp(x, x2, y2)
    d = h1 - h2
    vertex_1, vertex_2 = np.isin(x, x1), np.isin(x, x2)
    keep = (vertex_1 & (d <= 0)) | (vertex_2 & (d > 0))
    change = np.nonzero(d[:-1] * d[1:] < 0)[0]
    t = d[change] / (d[change] - d[change + 1])
    cx = x[change] + t * (x[change + 1] - x[change])
    cy = np.interp(cx, x1, y1)
    xs = np.concatenate([x[keep], cx])
    ys = np.concatenate([np.minimum(h1, h2)[keep], cy])
    order = np.argsort(xs, kind="stable")
    return np.column_stack([xs[order], ys[order]])


def yardstick_decision(first, second, lowest):
    """Which profile is lower (higher): the first vertex of either whose height differs."""
    for one, other, answer in ((first, second, 0), (second, first, 1)):
        h = np.interp(one[:, 0], other[:, 0], other[:, 1])
        apart = ~np.isclose(one[:, 1], h, rtol=1e-9, atol=g.ISCLOSE_ATOL)
        if apart.any():
            i = int(np.argmax(apart))
            below = one[i, 1] < h[i]
            return answer if below == lowest else 1 - answer
    return 0


def same_envelope(result, expected):
    got = np.array([(p.x, p.y) for p in result.points])
    return got.shape == expected.shape and np.allclose(got, expected, rtol=1e-9, atol=1e-9)


def option(name, default):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


def main():
    global REPEAT
    REPEAT = int(option("--repeat", "5"))
    cases = option("--cases", "ground,shared,wave,level").split(",")
    largest = int(sys.argv[1]) if len(sys.argv) > 1 and sys.argv[1].isdigit() else 100_000
    sizes = [n for n in (1_000, 10_000, 100_000, 1_000_000) if n <= largest]
    goals = {"ground": 1.0, "level": 0.1}
    shapes = {"ground": ground, "shared": shared, "wave": wave, "level": level}
    print(f"{'case':8s} {'vertices':>9s} {'kit':>10s} {'yardstick':>10s} {'growth':>8s}  goal")
    for name in cases:
        previous = None
        for n in sizes:
            first, second = shapes[name](n)
            one = Polyline([Point(*p) for p in first])
            two = Polyline([Point(*p) for p in second])
            a, b = np.array(first, dtype=float), np.array(second, dtype=float)
            if name == "level":
                kit_time, chosen = timed(lambda: Polyline._find_lowest_or_highest_profile(
                    one, two, True))
                yard_time, answer = timed(lambda: yardstick_decision(a, b, True))
                assert (chosen is two) == (answer == 1), name
            else:
                kit_time, result = timed(lambda: Polyline.get_lowest_or_highest_profile_x(
                    one, two, True))
                if name == "wave":
                    yard_time = math.nan
                else:
                    yard_time, expected = timed(lambda: yardstick_envelope(a, b))
                    assert same_envelope(result, expected), (name, n)
            growth = "" if previous is None else f"{kit_time / previous:7.1f}x"
            goal = ""
            if n == 100_000 and name in goals:
                goal = f"at most {goals[name] * 1e3:.0f} ms"
            if previous is not None:
                goal += ("; " if goal else "") + "growth at most 15x"
            print(f"{name:8s} {n:9,d} {kit_time * 1e3:8.1f}ms {yard_time * 1e3:8.1f}ms "
                  f"{growth:>8s}  {goal}", flush=True)
            previous = kit_time


if __name__ == "__main__":
    main()
