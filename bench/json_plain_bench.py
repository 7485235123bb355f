"""The plain-value converter against the standard round trip, side by side, on one model
document.

    python bench/json_plain_bench.py [--size-mb 20] [--repeat 5]

The document is dicts and lists of floats, ints, texts and tuples whose entries are objects with a
`_serialize` method (giving their own dicts, with nested objects), `--size-mb` MB as JSON text.
The kit's plain(value, "_serialize") is timed against
json.loads(json.dumps(value, default=lambda o: o._serialize())); the results are checked equal
first. Each figure is the best of `--repeat` runs.
"""

import argparse
import json
import random

import tarnel._bindtest_json as bj
from timing import compare

MB = 1 << 20


class Entry:
    """A model object: its class name around its values, as the object model writes it."""

    def __init__(self, name, values):
        self.name, self.values = name, values

    def _serialize(self):
        return {self.name: self.values}


def document(size_mb, seed=11):
    rng = random.Random(seed)
    materials = [Entry("Material", {"object_id": i, "name": f"C{20 + 5 * i}/{25 + 5 * i}",
                                    "E": rng.uniform(2e10, 4e10)}) for i in range(1, 9)]
    nodes, beams, loads, size = [], [], [], 0
    while size < size_mb * MB:
        i = len(nodes) + 1
        node = Entry("Node", {"object_id": i, "name": f"K{i}",
                              "point": (rng.uniform(-50, 50), rng.uniform(-50, 50), 0.0)})
        nodes.append(node)
        beam = Entry("Beam", {"object_id": i, "name": f"B{i}", "nodes": [i, i + 1],
                              "material": rng.choice(materials), "layer": None,
                              "releases": [rng.random() < 0.2 for _ in range(3)],
                              "label": "balk \u00e9" if rng.random() < 0.1 else "beam"})
        beams.append(beam)
        load = Entry("PointLoadNode", {"object_id": i, "name": f"F{i}",
                                       "value": rng.gauss(0, 1e4), "direction": "Z",
                                       "load_case": rng.randrange(1, 12)})
        loads.append(load)
        size += sum(len(json.dumps(e._serialize(), default=lambda o: o._serialize()))
                    for e in (node, beam, load))
    return {"nodes": nodes, "beams": beams, "point_loads_node": loads,
            "mesh_setup": Entry("MeshSetup", {"average_mesh_size": 1.0}), "version": 8}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size-mb", type=int, default=20)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    value = document(args.size_mb)

    def standard():
        return json.loads(json.dumps(value, default=lambda o: o._serialize()))

    def kit():
        return bj.json_plain(value, "_serialize")

    assert kit() == standard()
    print(f"document: {len(json.dumps(standard())) / MB:.1f} MB of text")
    compare("  plain() against json.loads(json.dumps(default=...))", kit, standard,
            repeat=args.repeat, goal=1.0, keep=True)


if __name__ == "__main__":
    main()
