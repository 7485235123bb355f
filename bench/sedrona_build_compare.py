"""Model2D build against build: the same drawn models (hundreds of non-uniform loads, verticals
and layers, with refused calls, repeats and the held lists changed in between) made with one
installed build and saved as JSON, then compared with the JSON another build saved.

Each model records, call by call, what the call gave (the place of the returned object in the
held list, or the exception's type and text), and at the end the document of `_serialize()` as
JSON text and as repr (which tells tuples from lists and 0 from 0.0).

Run:  python bench/sedrona_build_compare.py write OUT.json [seeds]
      python bench/sedrona_build_compare.py compare OLD.json NEW.json
"""

import json
import math
import random
import sys

import tarnel.external.sedrona as sd
from tarnel.errors import ModelError

CM, CO = sd.CalculationModel, sd.ConsolidationModel


def model(bottom=((0, 0), (25, 2), (100, 0))):
    return sd.Model2D(CM.NEN_KOPPEJAN, CO.TERZAGHI, list(bottom))


def outcome(run, place):
    try:
        return ["ok", place(run())]
    except ModelError as e:
        return ["ModelError", str(e)]
    except (TypeError, ValueError, IndexError) as e:
        return [type(e).__name__, str(e)]


def document(m):
    try:
        d = m._serialize()
    except (ModelError, TypeError, ValueError, IndexError) as e:
        return [type(e).__name__, str(e)]
    return [json.dumps(d, default=repr), repr(d)]


def loads_model(rng, count):
    m, calls = model(), []
    pool = [(0, 0), (0.0, 0.0), (-0.0, 0), (25, 2), (25.0, 2.0), (100, 0.0), (100.0, 0)]
    for k in range(count):
        r = rng.random()
        names = list(m._non_uniform_loads)
        if r < 0.05 and names:
            m._non_uniform_loads[rng.choice(names)].points.append(rng.choice(pool))
        elif r < 0.08 and names:
            held = m._non_uniform_loads[rng.choice(names)].points
            if len(held) > 1:
                held.pop(rng.randrange(len(held)))
        elif r < 0.10 and names:
            del m._non_uniform_loads[rng.choice(names)]
        elif r < 0.12 and names:
            m._non_uniform_loads.move_to_end(rng.choice(names), last=False)
        middle = (round(rng.uniform(0, 100), 1), float(rng.randrange(5)))
        first, last = rng.choice(pool), rng.choice(pool)
        if first[0] > last[0]:
            first, last = last, first
        points = [first] + ([middle] if first[0] <= middle[0] <= last[0] else []) + [last]
        if rng.random() < 0.1:
            points[-1] = (points[-1][0], 7.5)  # on nothing
        name = rng.choice([f"L{k}"] * 8 + [f"L{k // 2}", "x" * 26])
        calls.append(outcome(lambda: m.create_non_uniform_load(name, points),
                             lambda load: list(m._non_uniform_loads).index(name)))
        if calls[-1][0] == "ok":
            pool.append(middle)
    return calls, m


def verticals_model(rng, count):
    m, calls = model(), []
    xs = [0, -0.0, 100, 100.5, -3, 12.5, 50, math.nan, 7]
    for _ in range(count):
        r = rng.random()
        held = m._verticals
        if r < 0.02:
            held.reverse()
        elif r < 0.04 and len(held) > 1:
            i, j = rng.randrange(len(held)), rng.randrange(len(held))
            held[i], held[j] = held[j], held[i]
        elif r < 0.05 and held:
            held.pop(rng.randrange(len(held)))
        x = rng.choice(xs) if rng.random() < 0.2 else round(rng.uniform(-1, 101), 1)
        calls.append(outcome(lambda: m.create_vertical(x),
                             lambda v: [m._verticals.index(v), v.x]))
    return calls, m


def layers_model(rng, count):
    m, calls = model(((0, 0), (100, 0))), []
    lines = [m.create_pl_line([m.create_point(0, 40), m.create_point(100, 40)], is_phreatic=True)]
    for _ in range(count):
        r = rng.random()
        if r < 0.02:
            m._boundaries.reverse()
        elif r < 0.04:
            lines.append(m.create_pl_line([m.create_point(0, rng.randrange(50)),
                                           m.create_point(100, rng.randrange(50))]))
        elif r < 0.05:
            m._boundaries.append(sd._Boundary(list(rng.choice(m._boundaries).curves)))
        height = rng.randrange(1, 60) * 0.5
        xs = sorted({0, 100, *(rng.randrange(1, 100) for _ in range(rng.randrange(0, 19)))})
        points = [m.create_point(x, height + (x % 3) * 0.25) for x in xs]
        material = rng.choice(["Sand", "Sand", "Sand", "Missing"])
        pl = [rng.choice([0, 0, 99, lines[-1], rng.choice(lines), 5]) for _ in range(2)]
        calls.append(outcome(lambda: m.create_layer(points, material, *pl),
                             lambda layer: [m._boundaries.index(layer.boundary_top),
                                            m._boundaries.index(layer.boundary_bottom)]))
    return calls, m


MAKERS = {"loads": loads_model, "verticals": verticals_model, "layers": layers_model}


def write(path, seeds):
    out = []
    for seed in range(seeds):
        for kind, make in MAKERS.items():
            calls, m = make(random.Random(f"{kind}-{seed}"), 300 + 50 * seed)
            out.append({"kind": kind, "seed": seed, "calls": calls, "document": document(m)})
    with open(path, "w") as f:
        json.dump(out, f)
    print(f"wrote {len(out)} models, {sum(len(o['calls']) for o in out):,} calls to {path}")


def compare(old_path, new_path):
    with open(old_path) as f:
        old = json.load(f)
    with open(new_path) as f:
        new = json.load(f)
    assert [(o["kind"], o["seed"]) for o in old] == [(n["kind"], n["seed"]) for n in new]
    calls = same_calls = documents = same_documents = 0
    refused = 0
    for a, b in zip(old, new):
        calls += len(a["calls"])
        same_calls += sum(x == y for x, y in zip(a["calls"], b["calls"]))
        same_calls -= abs(len(a["calls"]) - len(b["calls"]))
        refused += sum(x[0] != "ok" for x in a["calls"])
        documents += 1
        same_documents += a["document"] == b["document"]
        if a["document"] != b["document"] or a["calls"] != b["calls"]:
            print(f"differs: {a['kind']} seed {a['seed']}")
    print(f"{documents} models: {same_documents} documents identical; {calls:,} calls "
          f"({refused:,} refused or failing): {same_calls:,} identical outcomes")
    return same_documents == documents and same_calls == calls


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 4)
    else:
        sys.exit(0 if compare(sys.argv[2], sys.argv[3]) else 1)
