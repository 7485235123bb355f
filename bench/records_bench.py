"""Benchmark of the record-class engine against the same record written plainly in Python.

The record is the test module's six-field `Layer` (a tested text, a flag, a converted float, an
unconverted float, an enumeration member and a list made fresh for None), so the package must be
installed with the test modules, as scripts/test.sh installs it.

Run:  python bench/records_bench.py
"""

import abc
import enum
import random

import tarnel._bindtest_records as rec
from timing import compare

# --- The reference: the same behaviour written plainly in Python -----------------------------


def _check_str(name, value):
    if value is not None and type(value) is not str:
        raise TypeError(f"Argument '{name}' has incorrect type (expected str, got "
                        f"{type(value).__name__})")


class Item(abc.ABC):
    def __init__(self, object_id, name):
        _check_str("name", name)
        self._object_id = object_id
        self._name = name

    @abc.abstractmethod
    def _serialize_properties(self):
        raise NotImplementedError

    def _serialize(self):
        inner = {"object_id": self._object_id, "name": self._name}
        inner.update(self._serialize_properties())
        return {type(self).__name__: inner}


class Layer(Item):
    class Shade(enum.Enum):
        LIGHT = 1
        DARK = 2

    def __init__(self, object_id, name, comment=None, flag=None, weight=1.0, scale=None,
                 shade=Shade.DARK, *, items=None):
        _check_str("name", name)
        _check_str("comment", comment)
        weight = float(weight)
        super().__init__(object_id, name=name)
        if weight < 0:
            raise ValueError(f"weight must not be negative, not {weight}.")
        self._comment = comment
        self._flag = flag
        self._weight = weight
        self._scale = scale
        self._shade = shade
        self._items = [] if items is None else items

    def _serialize_properties(self):
        out = {}
        if self._comment is not None:
            out["comment"] = self._comment
        if self._flag is not None:
            out["flag"] = self._flag
        out["weight"] = self._weight
        if self._scale is not None:
            out["scale"] = self._scale
        out["shade"] = self._shade.value
        if self._items:
            out["items"] = list(self._items)
        return out


def main():
    rng = random.Random(7)
    n = 100_000
    rows = [(i, f"layer {i}", rng.choice([None, "note"]), rng.choice([None, True, False]),
             rng.uniform(0, 9), rng.choice([None, 0.5]), rng.randrange(2), [i] * rng.randrange(3))
            for i in range(n)]

    def build(cls):
        shades = list(cls.Shade)

        def run():
            made = []
            for object_id, name, comment, flag, weight, scale, shade, items in rows:
                made.append(cls(object_id, name, comment, flag, weight, scale, shades[shade],
                                items=items))
            return made
        return run

    kit_made, ref_made = build(rec.Layer)(), build(Layer)()
    for k, r in zip(kit_made, ref_made):
        assert k._serialize()["Layer"] == r._serialize()["Layer"]
        assert list(k._serialize()["Layer"]) == list(r._serialize()["Layer"])

    compare("100,000 constructions of a six-field record", build(rec.Layer), build(Layer),
            repeat=7, goal=1.2, width=44)

    def serialize(objects):
        def run():
            for obj in objects:
                obj._serialize()
        return run

    compare("100,000 _serialize() of the same records", serialize(kit_made), serialize(ref_made),
            repeat=7, goal=5.0, width=44)


if __name__ == "__main__":
    main()
