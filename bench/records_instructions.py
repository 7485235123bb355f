"""Instruction counts of the small records against their plain-Python twins (geometry_bench.py),
taken by callgrind: each side runs in a process of its own, once over its inputs and once over
none, and the difference is the cost of the work alone. Both sides are checked to give the same
results first.

Run with the package installed and valgrind on the path:  python bench/records_instructions.py
"""

import os
import random
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import geometry_bench as twins

import tarnel.geometry as kit


def triples(count):
    rng = random.Random(2024)
    return [(rng.uniform(-9, 9), rng.uniform(-9, 9), rng.uniform(-9, 9)) for _ in range(count)]


# The work of each case over n inputs, as geometry_bench.py times it: constructions kept, with
# the collector on.
def constructions(name):
    def run(side, inputs, n):
        cls = getattr(side, name)
        made = []
        for x, y, z in inputs[:n]:
            made.append(cls(x, y, z))
        return made
    return run


def lines(side, inputs, n):
    made = []
    for a, b in zip(inputs[:n], inputs[n:2 * n]):
        line = side.Line(a, b)
        made.append((line, line.start_point, line.end_point, line.length))
    return made


# Each case: its count of runs, the work, the goal (the twin's instructions over the kit's).
CASES = {"Point": (20_000, constructions("Point"), 1.0),
         "Vector": (20_000, constructions("Vector"), 1.0),
         "Line": (5_000, lines, 4.0)}
SIDES = {"kit": kit, "twin": twins}


def same_results():
    def key(value):
        if isinstance(value, tuple):  # a line, then what is read of it
            return tuple(map(key, value[1:]))
        return (value.x, value.y, value.z) if hasattr(value, "x") else value
    inputs = triples(2000)
    for name, (_, run, _) in CASES.items():
        kit_made, twin_made = run(kit, inputs, 1000), run(twins, inputs, 1000)
        assert [key(k) for k in kit_made] == [key(t) for t in twin_made], name


def instructions(name, side, n):
    # The inputs are made on both runs alike: the difference is the work's alone.
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", sys.executable,
               __file__, "--child", name, side, str(n)]
    # One thread for numpy's libraries (their idle threads' spinning would count) and one hash.
    env = dict(os.environ, PYTHONHASHSEED="0", OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    done = subprocess.run(command, capture_output=True, text=True, env=env, check=True)
    return int(re.search(r"Collected : (\d+)", done.stderr).group(1))


def main():
    if sys.argv[1:2] == ["--child"]:
        name, side, n = sys.argv[2:]
        count, run, _ = CASES[name]
        run(SIDES[side], triples(2 * count), int(n))
        return
    same_results()
    runs = [(name, side, n) for name, (count, _, _) in CASES.items() for side in SIDES
            for n in (count, 0)]
    with ThreadPoolExecutor(os.cpu_count()) as pool:  # counts do not depend on the load
        counts = dict(zip(runs, pool.map(lambda run: instructions(*run), runs)))
    for name, (count, _, goal) in CASES.items():
        cost = {side: (counts[name, side, count] - counts[name, side, 0]) / count
                for side in SIDES}
        print(f"{name:8s} kit {cost['kit']:9.0f}   twin {cost['twin']:9.0f} instructions each   "
              f"ratio {cost['twin'] / cost['kit']:5.2f}x (goal: at least {goal:.1f}x)")


if __name__ == "__main__":
    main()
