"""The JSON text writer against json.dumps, side by side, on one input-file document.

    python bench/json_writer_bench.py [--size-mb 20] [--repeat 5]

The document is nested dicts and lists of floats, ints and texts (some non-ASCII), `--size-mb` MB
in the compact form. Both forms are timed against json.dumps with the same settings: the compact
one, json.dumps(value), and the indented one, json.dumps(value, indent=2). Both sides give a
str; their texts are checked equal first. Each figure is the best of `--repeat` runs.
"""

import argparse
import json
import random

import tarnel._bindtest_json as bj
from timing import compare

MB = 1 << 20


def document(size_mb, seed=7):
    """Members with ids, names, coordinates and measures, in groups: an analysis input."""
    rng = random.Random(seed)
    members, size = [], 0
    while size < size_mb * MB:
        i = len(members)
        member = {
            "Id": f"{rng.getrandbits(128):032x}",
            "Name": f"member {i}",
            "Type": rng.choice(["beam", "column", "brace", "plate"]),
            "Material": {"Name": rng.choice(["S355", "C30/37", "GL24h", "Stahl \u00fc"]),
                         "E": rng.choice([210e9, 33e9, 11.5e9]), "Density": rng.uniform(400, 8000)},
            "Nodes": [[rng.uniform(-1e3, 1e3) for _ in range(3)] for _ in range(2)],
            "Loads": [{"Case": rng.randrange(12), "Value": rng.gauss(0, 1e4),
                       "Factor": rng.choice([1.0, 1.35, 1.5, 0.9])} for _ in range(rng.randrange(4))],
            "Releases": [rng.random() < 0.2 for _ in range(6)],
            "Section": [round(rng.uniform(0.01, 2), 4), rng.uniform(1e-6, 1e-2), rng.randrange(10 ** 6)],
            "Note": None if rng.random() < 0.7 else "checked \u2713 by \"QA\"\n",
        }
        members.append(member)
        size += len(json.dumps(member)) + 2
    return {"Version": "2.1", "Units": {"Length": "m", "Force": "N"}, "Members": members}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size-mb", type=int, default=20)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    value = document(args.size_mb)
    for indent, goal, title in [(None, 1.5, "json.dumps(value)"),
                                (2, 5.0, "json.dumps(value, indent=2)")]:
        text = json.dumps(value, indent=indent)
        assert bj.json_dumps(value, indent) == text
        print(f"{title}: {len(text) / MB:.1f} MB of text")
        compare(f"  against {title}", lambda: bj.json_dumps(value, indent),
                lambda: json.dumps(value, indent=indent), repeat=args.repeat, goal=goal,
                keep=True)


if __name__ == "__main__":
    main()
