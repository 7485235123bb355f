"""The name rule of the named creations against its steps in plain Python: the held names as the
handles hold them, whatever happened to the list since they were made (handles removed, appended
outside create, of a subclass that computes its name, other objects with names of any type put at
its end, the handles' attributes moved to a __dict__, the list itself replaced), and many
creations, which grow as the count of calls. A handle's name never changes once it is made and
the list changes only at its end: writes to a handle's private name, and items replaced before
the last, are not followed."""

import gc
import time
import weakref

import pytest
from hypothesis import given
from hypothesis import strategies as st

import tarnel.errors
import tarnel.external.kestrum as ks

from tests.scale import SANITIZED, STAMPED, collector_off

POINTS = ((0, 0, 0), (1, 0, 0), (0, 0, 1))
KINDS = {
    "load case": (ks.LoadCaseInterface, lambda i, name: i.create(name=name)),
    "section": (ks.SectionInterface, lambda i, name: i.create(*POINTS, name=name)),
    "load combination": (ks.LoadCombinationInterface,
                         lambda i, name: i.create(ks.LoadCombination.Type.ULS, {}, name=name)),
}
# A handle of the interface's class made outside create: (class, its arguments before the name).
HANDLES = {
    "load case": (ks.LoadCase, lambda i, n: (n,)),
    "section": (ks.Section, lambda i, n: (n, i)),
    "load combination": (ks.LoadCombination, lambda i, n: (n,)),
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


def loud(cls):
    """A subclass of a handle class whose name is computed from the name it holds."""
    return type("Loud" + cls.__name__, (cls,), {"name": property(lambda self: self._name.upper())})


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
OTHER_NAMES = ["a", "b", "1", "2", "4", "z", Blind("A"), 2, None]
created = st.tuples(st.just("create"), st.sampled_from(NAMES), st.booleans())
renamed = st.tuples(st.just("rename"), st.integers(0, 30), st.sampled_from(OTHER_NAMES))
operations = st.lists(st.one_of(
    created, created, created, renamed,
    st.tuples(st.just("pop"), st.integers(0, 30)),
    st.tuples(st.just("pop"), st.just(-1)),
    st.tuples(st.just("foreign"), st.sampled_from(OTHER_NAMES)),
    st.tuples(st.just("last replaced"), st.sampled_from(OTHER_NAMES)),
    st.tuples(st.just("handle"), st.sampled_from(["a", "1", "4", "x"])),
    st.tuples(st.just("loud"), st.sampled_from(["a", "b", "x"])),
    st.tuples(st.just("materialise"), st.integers(0, 30)),
    st.tuples(st.just("new list")),
    st.tuples(st.just("remade list"), st.sampled_from(OTHER_NAMES)),
    st.tuples(st.just("emptied")),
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
    cls, leading = HANDLES[kind]
    if step[0] == "new list":
        kit._objects = list(objects)
    elif step[0] == "remade list":
        # the list read is freed and others are made, perhaps where it was, one with an end of
        # its own
        kit._objects = list(objects)
        del objects
        kit._objects = kit._objects[:] + [Named(step[1])]
        ref.append(Named(step[1]))
    elif step[0] == "emptied":
        objects.clear()
        ref.clear()
    elif step[0] == "foreign":
        objects.append(Named(step[1]))
        ref.append(Named(step[1]))
    elif step[0] == "last replaced" and objects:
        objects[-1] = Named(step[1])
        ref[-1] = Named(step[1])
    elif step[0] == "handle":
        objects.append(cls(*leading(kit, len(objects) + 1), copy_of(step[1])))
        ref.append(Held(step[1]))
    elif step[0] == "loud":
        objects.append(loud(cls)(*leading(kit, len(objects) + 1), step[1]))
        ref.append(Named(step[1].upper()))
    elif objects:
        at = step[1] % len(objects)
        if step[0] == "pop":
            objects.pop(at)
            ref.pop(at)
        elif step[0] == "materialise" and not isinstance(objects[at], Named):
            vars(objects[at])
        elif step[0] == "rename" and isinstance(objects[at], Named):
            # other objects' names are theirs to change; the handles' names never change
            objects[at].name = ref[at].name = step[2]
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
    # The handles' private names are not written here: they never change once made.
    cases = ks.LoadCaseInterface()
    first, second = cases.create(), cases.create(name="x")
    with pytest.raises(tarnel.errors.ModelError, match="^Load case with name 'x' already exists$"):
        cases.create(name="x")
    assert cases.create(name="y").name == "y"
    cases._objects.remove(second)
    assert cases.create(name="x").id == 3
    cases._objects.append(Named("z"))
    with pytest.raises(tarnel.errors.ModelError, match="'z' already exists"):
        cases.create(name="z")
    cases._objects[-1].name = "w"
    assert cases.create(name="z").id == 5
    cases._objects = [first]
    assert cases.create(name="x").id == 2
    vars(first)
    with pytest.raises(tarnel.errors.ModelError, match="'1' already exists"):
        cases.create(name="1")


@pytest.mark.parametrize("kind", KINDS)
def test_a_dropped_interface_is_not_kept(kind):
    interface = KINDS[kind][0]()
    for name in ("a", None, "b"):
        KINDS[kind][1](interface, name)
    gone = weakref.ref(interface)
    del interface
    gc.collect()
    assert gone() is None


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


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.skipif(not STAMPED, reason="indexed only where the kit's stamps are known")
@pytest.mark.skipif(SANITIZED, reason="timing")
def test_named_creations_grow_as_their_count(kind, grows_as):
    make, create = KINDS[kind]

    def run(n):
        interface = make()
        for i in range(n):
            create(interface, f"c{i}" if i % 2 else None)

    grows_as(collector_off(run), lambda n: n, 3_000, ratio=8)
