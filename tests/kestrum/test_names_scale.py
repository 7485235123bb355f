"""The name rule of the named creations against its steps in plain Python: the held names read on
every call, whatever happened to the handles since they were made (renamed, removed, replaced by
other objects, their attributes moved to a __dict__, the list itself replaced), and a run of many
creations, which must stay faster than the plain scan."""

import time

import pytest
from hypothesis import given
from hypothesis import strategies as st

import tarnel.errors
import tarnel.external.kestrum as ks

from tests.scale import SANITIZED

POINTS = ((0, 0, 0), (1, 0, 0), (0, 0, 1))
KINDS = {
    "load case": (ks.LoadCaseInterface, lambda i, name: i.create(name=name)),
    "section": (ks.SectionInterface, lambda i, name: i.create(*POINTS, name=name)),
    "load combination": (ks.LoadCombinationInterface,
                         lambda i, name: i.create(ks.LoadCombination.Type.ULS, {}, name=name)),
}
MESSAGE = {"load case": "Load case", "section": "Section", "load combination": "Load combination"}


class Held:
    """What the reference keeps of a handle: its name as the handle holds it."""

    def __init__(self, name):
        self._name = name

    @property
    def name(self):
        return self._name


class Named:
    """An object of another class put in the list, with a name of its own."""

    def __init__(self, name):
        self.name = name


class Blind(str):
    """A held name whose == ignores case."""

    def __eq__(self, other):
        return isinstance(other, str) and self.lower() == other.lower()

    __hash__ = str.__hash__


def reference_create(objects, kind, name):
    """The named creation's bookkeeping: the name rule, then every held name compared."""
    chosen = name if name else str(len(objects) + 1)
    if any(h.name == chosen for h in objects):
        raise tarnel.errors.ModelError(f"{MESSAGE[kind]} with name '{chosen}' already exists")
    objects.append(Held(chosen))
    return len(objects), chosen


NAMES = ["a", "b", "A", "1", "2", "3", "10", None, ""]
created = st.tuples(st.just("create"), st.sampled_from(NAMES), st.booleans())
renamed = st.tuples(st.just("rename"), st.integers(0, 30),
                    st.sampled_from(["a", "b", "1", "2", "4", Blind("A"), 2, None]))
operations = st.lists(st.one_of(
    created, created, created, renamed,
    st.tuples(st.just("pop"), st.integers(0, 30)),
    st.tuples(st.just("foreign"), st.sampled_from(["a", "3", "z"])),
    st.tuples(st.just("materialise"), st.integers(0, 30)),
    st.tuples(st.just("new list")),
), max_size=25)


def copy_of(name):
    """An equal text that is another object."""
    return None if name is None else "".join(list(name)) if name else name


def apply(kind, step, kit, ref):
    """One step on both sides; their outcomes."""
    if step[0] == "create":
        _, name, same_object = step
        given_name = name if same_object else copy_of(name)
        outcomes = []
        for run in (lambda: KINDS[kind][1](kit, given_name),
                    lambda: reference_create(ref, kind, given_name)):
            try:
                result = run()
                outcomes.append(("ok", result if isinstance(result, tuple)
                                 else (result.id, result.name)))
            except tarnel.errors.ModelError as error:
                outcomes.append(("ModelError", str(error)))
        return outcomes
    objects = kit._objects
    if step[0] == "new list":
        kit._objects = list(objects)
    elif step[0] == "foreign":
        objects.append(Named(step[1]))
        ref.append(Named(step[1]))
    elif objects:
        at = step[1] % len(objects)
        if step[0] == "pop":
            objects.pop(at)
            ref.pop(at)
        elif step[0] == "materialise" and not isinstance(objects[at], Named):
            vars(objects[at])
        elif step[0] == "rename":
            for side in (objects, ref):
                if isinstance(side[at], Named):
                    side[at].name = step[2]
                else:
                    side[at]._name = step[2]
    return None


@pytest.mark.parametrize("kind", KINDS)
@given(steps=operations)
def test_named_creation_matches_the_scan(kind, steps):
    kit, ref = KINDS[kind][0](), []
    for step in steps:
        outcome = apply(kind, step, kit, ref)
        if outcome:
            assert outcome[0] == outcome[1], step
    assert [h.name for h in kit._objects] == [h.name for h in ref]


def test_renamed_and_removed_handles_are_seen():
    cases = ks.LoadCaseInterface()
    first, second = cases.create(), cases.create(name="x")
    first._name = "y"
    with pytest.raises(tarnel.errors.ModelError, match="^Load case with name 'y' already exists$"):
        cases.create(name="y")
    assert cases.create(name="1").name == "1"
    cases._objects.remove(second)
    assert cases.create(name="x").id == 3
    vars(first)["_name"] = "z"
    with pytest.raises(tarnel.errors.ModelError, match="'z' already exists"):
        cases.create(name="z")


@pytest.mark.skipif(SANITIZED, reason="timing")
def test_many_creations_beat_the_plain_scan():
    def kit_run(n):
        cases = ks.LoadCaseInterface()
        start = time.perf_counter()
        for i in range(n):
            cases.create(name=f"c{i}" if i % 2 else None)
        return time.perf_counter() - start

    def scan_run(n):
        objects = []
        start = time.perf_counter()
        for i in range(n):
            reference_create(objects, "load case", f"c{i}" if i % 2 else None)
        return time.perf_counter() - start

    n = 6000
    assert min(kit_run(n) for _ in range(3)) < min(scan_run(n) for _ in range(2))
