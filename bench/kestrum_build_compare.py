"""Kestrum models build against build: the same drawn models (hundreds of named and unnamed load
cases, sections and load combinations, beams with nodal supports relative to them, with refused
calls, repeated names and the held handles changed in between) made with one installed build and
saved as JSON, then compared with the JSON another build saved.

Between calls the models change what the kit holds behind its back, in the ways the kit follows:
handles removed, objects of other classes put at the end of the held list (and renamed, to texts,
to texts that compare in their own way, to other types), the handles' __dict__ made, the list
replaced by a copy; members dropped from the registry or replaced by other objects, lines defined
as beams between the supports, members defined again, the registry replaced by a copy. A handle's
name, a member's line and a line's ends never change once made, and a held list changes only at
its end: such writes are not made.

Each model records, call by call, what the call gave (the returned handle's id and name, or the
exception's type and text), and at the end the document of `_serialize()` and the sections'
instructions as JSON text and as repr (which tells tuples from lists and 0 from 0.0).

Run:  python bench/kestrum_build_compare.py write OUT.json [seeds]
      python bench/kestrum_build_compare.py compare OLD.json NEW.json
"""

import json
import random
import sys

import tarnel.external.kestrum as ks
from tarnel.errors import ModelError

POINTS = ((0, 0, 0), (1, 0, 0), (0, 0, 1))


class Named:
    """An object of another class in a held list, with a name of its own."""

    def __init__(self, name):
        self.name = name


class Blind(str):
    """A name whose == ignores case."""

    def __eq__(self, other):
        return isinstance(other, str) and self.lower() == other.lower()

    __hash__ = str.__hash__


class Stand:
    """A member of another class in the line registry."""

    def __init__(self, line, id_):
        self._line, self.id, self._type = line, id_, ks.Member._Type.BEAM


def outcome(run, show):
    try:
        return ["ok", show(run())]
    except ModelError as e:
        return ["ModelError", str(e)]
    except (TypeError, ValueError, IndexError, AttributeError) as e:
        return [type(e).__name__, str(e)]


def handle(h):
    return [h.id, repr(h.name)]


def document(m):
    try:
        d = {"model": m._serialize(), "sections": m.sections._instructions.serialize()}
    except (ModelError, TypeError, ValueError, IndexError, AttributeError) as e:
        return [type(e).__name__, str(e)]
    return [json.dumps(d, default=repr), repr(d)]


def tamper_names(rng, interface):
    objects = interface._objects
    r = rng.random()
    named = [h for h in objects if isinstance(h, Named)]
    if r < 0.3 and named:
        rng.choice(named).name = rng.choice(
            ["a", "b", "A", "1", str(len(objects) + 1), Blind("B"), 7, None])
    elif r < 0.45 and objects:
        objects.pop(rng.randrange(len(objects)))
    elif r < 0.6:
        objects.append(Named(rng.choice(["a", "c", str(len(objects) + 2)])))
    elif r < 0.7 and objects:
        objects[-1] = Named(rng.choice(["b", "z"]))
    elif r < 0.8 and objects:
        vars(rng.choice(objects))
    elif r < 0.85:
        interface._objects = list(objects)


def names_model(rng, count):
    m, calls = ks.Model(), []
    ulss = ks.LoadCombination.Type.ULS
    creations = [
        (m.load_cases, lambda name: m.load_cases.create(name=name)),
        (m.sections, lambda name: m.sections.create(*POINTS, name=name)),
        (m.load_combinations, lambda name: m.load_combinations.create(ulss, {}, name=name)),
    ]
    for k in range(count):
        interface, create = rng.choice(creations)
        if rng.random() < 0.15:
            tamper_names(rng, interface)
        name = rng.choice([f"n{k}"] * 4 + [None, "", "a", "b", "1", str(k), f"n{k // 2}"])
        calls.append(outcome(lambda: create(name), handle))
    return calls, m


def beams_model(rng, count):
    m, calls = ks.Model(), []
    mat = m.materials.add_from_catalog("C30/37", ks.Material.DesignCode.EURO_CODE)
    css = m.cross_sections.create_rectangular(0.3, 0.5)
    nodes = [m.nodes.create(i, 0, 0) for i in range(2 * count + 2)]
    lines = []
    for _ in range(count):
        a, b = rng.randrange(len(nodes)), rng.randrange(len(nodes))
        line = m.lines.create(nodes[a], nodes[b])
        lines.append(line)
        if rng.random() < 0.7:
            member = m.lines.define_as_beam(line, mat, css)
            if rng.random() < 0.1:
                member._type = ks.Member._Type.RIB
    for k in range(count):
        registry = m.lines._members
        keys = list(registry)
        r = rng.random()
        if r < 0.1:
            a, b = rng.randrange(len(nodes)), rng.randrange(len(nodes))
            line = m.lines.create(nodes[a], nodes[b])
            lines.append(line)
            m.lines.define_as_beam(line, mat, css)
        elif r < 0.13:
            m.lines.define_as_beam(rng.choice(lines), mat, css)
        elif r < 0.16 and keys:
            del registry[rng.choice(keys)]
        elif r < 0.18 and keys:
            key = rng.choice(keys)
            registry[key] = Stand(registry[key]._line, key)
        elif r < 0.19:
            m.lines._members = dict(registry)
        node = rng.choice(nodes)
        calls.append(outcome(lambda: m.node_supports.create_relative_to_member(
            node, stiffness_z=float(k)), lambda s: s.id))
    return calls, m


KINDS = {"names": names_model, "beams": beams_model}


def write(path, seeds):
    out = {}
    for seed in range(seeds):
        for kind, make in KINDS.items():
            rng = random.Random(f"{kind}{seed}")
            calls, m = make(rng, rng.choice([20, 60, 200, 400]))
            out[f"{kind} {seed}"] = {"calls": calls, "document": document(m)}
    with open(path, "w") as f:
        json.dump(out, f)
    print(f"{len(out)} models written to {path}")


def compare(old_path, new_path):
    with open(old_path) as f:
        old = json.load(f)
    with open(new_path) as f:
        new = json.load(f)
    assert old.keys() == new.keys(), "the two runs drew other models"
    counts = {kind: {"models": 0, "calls": 0, "refused": 0, "differ": 0} for kind in KINDS}
    for key in old:
        kind = key.split()[0]
        c = counts[kind]
        c["models"] += 1
        c["calls"] += len(old[key]["calls"])
        c["refused"] += sum(1 for call in old[key]["calls"] if call[0] != "ok")
        if old[key] != new[key]:
            c["differ"] += 1
            print(f"differs: {key}")
    for kind, c in counts.items():
        print(f"{kind}: {c['models']} models, {c['calls']} calls ({c['refused']} refused), "
              f"{c['differ']} models differ")
    return sum(c["differ"] for c in counts.values())


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 100)
    else:
        sys.exit(1 if compare(sys.argv[2], sys.argv[3]) else 0)
