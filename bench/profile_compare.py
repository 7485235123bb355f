"""Build against build: the profile envelope and the profile decision of two installed builds
on the same generated profiles, compared exactly.

    python bench/profile_compare.py OLD_PYTHON NEW_PYTHON [--small N] [--quick]

Each interpreter runs this file with --emit and writes one line per case: the case's name, the
number of points of the result and a digest of the exact outcome (the result's class and every
coordinate as float.hex, the profile chosen, or the error's class and message). The cases:

- ground: a ground line of n vertices around a level line, about n / 2 crossings;
- shared: two profiles sharing every other vertex, apart between;
- wave: the Polyline bench's noisy ground line (its vertices spread evenly) and a wave of half
  as many points that crosses it 20 times and shares a few stretches with it;
- level: two profiles equal but for their last vertex (the profile decision);
- drawn: N small profile pairs (default 3,000) drawn from a seeded generator with shared
  vertices, equal stretches, vertical stretches, nudges within and beyond the tolerance,
  profiles starting later or ending earlier, the lower and the upper envelope, three
  tolerances and a subclass (which takes the object route); for each, the first profile's
  point_is_on_polyline, split and get_polyline_between at points on and near it.

The large cases run up to the sizes listed in SIZES; the quadratic steps of an old build take
minutes beyond them. --quick keeps the sizes up to 10,000.
"""

import hashlib
import json
import math
import random
import subprocess
import sys
import time

SIZES = {
    "ground": (1_000, 10_000, 20_000),
    "shared": (1_000, 10_000),
    "wave": (1_000, 10_000, 100_000),
    "level": (1_000, 10_000, 100_000),
}
STEPS = [0.0, 0.5, 1.0, 1.0, 2.0, 1e-5]
HEIGHTS = [-1.0, 0.0, 0.5, 1.0, 2.0, 400.0]
NUDGES = [5e-5, -5e-5, 2e-4, -3e-4, 1e-9, 0.25]


def ground(n):
    first = [(i, (1.0 if i % 2 else -1.0) * (1.5 + math.sin(i / 7))) for i in range(n)]
    return first, [(0, 0), (n - 1, 0)]


def shared(n):
    return ([(i, float(i % 5)) for i in range(n)],
            [(i, float(i % 5) + (i % 2)) for i in range(n)])


def wave(n):
    rng = random.Random(n)
    # Vertices apart by more than the tolerance: closer ones make today's steps fail.
    xs = [0.0, *(1000 * (i + 0.5 * rng.random()) / n for i in range(1, n - 1)), 1000.0]
    first = [(x, round(rng.uniform(-0.05, 0.05), 2)) for x in xs]
    second = [(x, round(4 * math.sin(x * 20 * math.pi / 1000), 1)) for x in xs[::2]]
    for k in range(1, len(second) - 2, max(1, len(second) // 5)):
        height = first[2 * k][1]
        for j in (2 * k, 2 * k + 1, 2 * k + 2):
            first[j] = (first[j][0], height)
        second[k], second[k + 1] = first[2 * k], first[2 * k + 2]
    return first, second


def level(n):
    return ([(i, 1.0) for i in range(n)] + [(n, 0.5)],
            [(i, 1.0) for i in range(n)] + [(n, 0.0)])


def drawn(rng):
    """A small profile pair as the differential test draws them."""
    n = rng.randrange(0, 3) if rng.random() < 0.2 else rng.randrange(3, 25)
    depths = [0.0, 0.0, 1.0] if rng.random() < 0.2 else [0.0]
    x = rng.choice([0.0, -3.0, 0.5])
    first = []
    for _ in range(n):
        x += rng.choice(STEPS)
        first.append((x, rng.choice(HEIGHTS), rng.choice(depths)))
    second = []
    for i, (x, y, z) in enumerate(first):
        what = rng.choice(["same"] * 3 + ["nudge", "shift", "other", "other", "skip", "extra"])
        if what == "same":
            second.append((x, y, z))
        elif what == "nudge":
            second.append((x, y + rng.choice(NUDGES), z))
        elif what == "shift" and i + 1 < n and first[i + 1][0] - x > 1e-3:
            second.append((x + rng.choice(NUDGES[:2]), y, z))
        elif what == "other":
            second.append((x, rng.choice(HEIGHTS), 0.0))
        elif what in ("extra", "shift"):
            second.append((x, y, z))
            if i + 1 < n:
                second.append(((x + first[i + 1][0]) / 2, rng.choice(HEIGHTS), 0.0))
    second = second[rng.randrange(4):len(second) - rng.randrange(4)]
    return (first, second) if rng.random() < 0.5 else (second, first)


def emit(small, quick):
    import tarnel.geometry as g
    from tarnel.geometry import Point, Polyline

    class MyPolyline(Polyline):
        pass

    def polyline(points, cls=Polyline):
        return cls([Point(*p) for p in points])

    def outcome(run, pair=None):
        try:
            result = run()
        except Exception as error:  # noqa: BLE001 - the error is the outcome compared
            return [type(error).__name__, str(error)], 0, "error"
        if pair is not None:
            chosen = "first" if result is pair[0] else "second" if result is pair[1] else "?"
            return [chosen], 0, "choice"
        coordinates = [[float.hex(c) for c in (p.x, p.y, p.z)] for p in result.points]
        return [type(result).__name__, coordinates], len(coordinates), "polyline"

    def line(name, run, pair=None):
        start = time.perf_counter()
        result, points, kind = outcome(run, pair)
        seconds = time.perf_counter() - start
        digest = hashlib.sha256(json.dumps(result).encode()).hexdigest()
        print(json.dumps({"case": name, "kind": kind, "points": points, "digest": digest,
                          "seconds": round(seconds, 4)}), flush=True)

    for name, make in (("ground", ground), ("shared", shared), ("wave", wave)):
        for n in SIZES[name]:
            if quick and n > 10_000:
                continue
            one, two = (polyline(p) for p in make(n))
            for lowest in (True, False):
                line(f"{name} {n} {'lowest' if lowest else 'highest'}",
                     lambda: Polyline.get_lowest_or_highest_profile_x(one, two, lowest))
    for n in SIZES["level"]:
        if quick and n > 10_000:
            continue
        pair = tuple(polyline(p) for p in level(n))
        for lowest in (True, False):
            line(f"level {n} {lowest}",
                 lambda: Polyline._find_lowest_or_highest_profile(*pair, lowest), pair)
    rng = random.Random(64)
    saved = g.ISCLOSE_ATOL
    for k in range(small):
        first, second = drawn(rng)
        lowest = rng.random() < 0.5
        g.ISCLOSE_ATOL = rng.choice([1e-4, 1e-4, 1e-3, 0.3])
        cls = MyPolyline if rng.random() < 0.2 else Polyline
        one, two = polyline(first), polyline(second)
        line(f"drawn {k} envelope",
             lambda: cls.get_lowest_or_highest_profile_x(one, two, lowest))
        if first and second:
            two = polyline([first[0], *second, first[-1]])
        line(f"drawn {k} decision",
             lambda: Polyline._find_lowest_or_highest_profile(one, two, lowest), (one, two))
        # The point tests and splits the envelope's steps make, at points near the profile.
        probes = [Point(*p) for p in second[:8]]
        probes += [Point((a[0] + b[0]) / 2, (a[1] + b[1]) / 2 + rng.choice(NUDGES), a[2])
                   for a, b in zip(first[:8], first[1:9])]
        line(f"drawn {k} on", lambda: Polyline([Point(*p) for p in [
            (float(one.point_is_on_polyline(q)), 0.0, 0.0) for q in probes]]))
        for i, q in enumerate(probes[:4]):
            line(f"drawn {k} split {i}", lambda: Polyline(
                [p for part in one.split(q) for p in part.points]))
            if i + 1 < len(probes):
                line(f"drawn {k} between {i}",
                     lambda: one.get_polyline_between(q, probes[i + 1], rng.random() < 0.5))
        g.ISCLOSE_ATOL = saved


def run(python, arguments):
    out = subprocess.run([python, __file__, "--emit", *arguments], check=True,
                         capture_output=True, text=True).stdout
    return [json.loads(text) for text in out.splitlines()]


def main():
    if "--emit" in sys.argv:
        small = int(sys.argv[sys.argv.index("--small") + 1]) if "--small" in sys.argv else 3000
        emit(small, "--quick" in sys.argv)
        return
    old, new, *arguments = sys.argv[1:]
    before, after = run(old, arguments), run(new, arguments)
    assert [b["case"] for b in before] == [a["case"] for a in after]
    same = differ = 0
    for b, a in zip(before, after):
        if b["digest"] == a["digest"]:
            same += 1
        else:
            differ += 1
            print(f"DIFFERS: {b['case']}")
        if not b["case"].startswith("drawn"):
            verdict = "same" if b["digest"] == a["digest"] else "DIFFERENT"
            print(f"{b['case']:24s} {b['kind']:8s} {b['points']:7d} points   "
                  f"old {b['seconds']:9.3f} s   new {a['seconds']:9.3f} s   {verdict}")
    drawn_cases = [b for b in before if b["case"].startswith("drawn")]
    kinds = {kind: sum(1 for b in drawn_cases if b["kind"] == kind)
             for kind in ("polyline", "error", "choice")}
    empty = sum(1 for b in drawn_cases if b["kind"] == "polyline" and b["points"] == 0)
    print(f"{same} cases the same, {differ} different; of the {len(drawn_cases)} drawn: "
          f"{kinds['polyline']} polylines ({empty} empty), {kinds['error']} errors, "
          f"{kinds['choice']} profiles chosen")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
