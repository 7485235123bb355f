"""Module state: own objects kept with the module, and fast paths guarded by the namespace."""

import gc
import weakref

import pytest

import tarnel._bindtest as bt

OWN_HELPER = bt.helper
OWN_BUILT = bt.Built


def stand_in(x):
    return "stand-in", x


@pytest.fixture
def namespace():
    """The module namespace, restored afterwards with its bindings and their order."""
    saved = dict(vars(bt))
    yield vars(bt)
    vars(bt).clear()
    vars(bt).update(saved)


def test_fast_path_while_the_name_holds_the_own_object():
    assert bt.helper is OWN_HELPER and bt.kept_helper() is OWN_HELPER
    assert bt.use_helper(3) == ("fast", ("helper", 3))
    assert bt.use_both() == "fast"


def rebind(name, value):
    setattr(bt, name, value)


def rebind_through_dict(name, value):
    vars(bt)[name] = value


def rebind_after_deleting(name, value):
    delattr(bt, name)
    setattr(bt, name, value)


def rebind_by_update(name, value):
    vars(bt).update({name: value})


@pytest.mark.parametrize("change", [rebind, rebind_through_dict, rebind_after_deleting,
                                    rebind_by_update])
def test_general_path_after_the_name_is_rebound(change, namespace):
    change("helper", stand_in)
    assert bt.use_helper(3) == ("general", ("stand-in", 3))
    assert bt.use_both() == "general"
    assert bt.kept_helper() is OWN_HELPER
    change("helper", OWN_HELPER)
    assert bt.use_helper(4) == ("fast", ("helper", 4))
    assert bt.use_both() == "fast"


def test_only_the_very_object_takes_the_fast_path(namespace):
    namespace["helper"] = bt.kept_helper()
    assert bt.use_helper(1)[0] == "fast"
    # A Python function doing the same thing takes the general path.
    namespace["helper"] = lambda x: ("helper", x)
    assert bt.use_helper(1) == ("general", ("helper", 1))


def test_deleted_name(namespace, monkeypatch):
    del namespace["helper"]
    with pytest.raises(NameError, match="^name 'helper' is not defined$"):
        bt.use_helper(1)
    assert bt.kept_helper() is OWN_HELPER  # the state keeps its own reference
    monkeypatch.setattr("builtins.helper", OWN_HELPER, raising=False)
    # Found in builtins, but the module's own name is still unbound: the general path.
    assert bt.use_helper(2) == ("general", ("helper", 2))
    namespace["".join(list("helper"))] = OWN_HELPER  # bound again under an equal key object
    assert bt.use_helper(3) == ("fast", ("helper", 3))


def test_each_slot_is_answered_on_its_own(namespace):
    namespace["Built"] = type("Other", (), {})
    assert bt.use_both() == "general"
    assert bt.use_helper(5) == ("fast", ("helper", 5))
    namespace["Built"] = OWN_BUILT
    assert bt.use_both() == "fast"


def test_answer_follows_every_change_of_the_namespace(namespace):
    # Changes of other keys move the version tag too; the answer is recomputed, not reused.
    namespace["helper"] = stand_in
    assert bt.use_helper(1)[0] == "general"
    for step in range(3):
        namespace[f"_unrelated_{step}"] = step
        assert bt.use_helper(1)[0] == "general"
    namespace["helper"] = OWN_HELPER
    assert bt.use_helper(1)[0] == "fast"
    for step in range(3):
        del namespace[f"_unrelated_{step}"]
        assert bt.use_helper(1)[0] == "fast"
    namespace["helper"] = stand_in
    assert bt.use_helper(1)[0] == "general"


def test_state_holds_no_reference_to_what_the_name_binds(namespace):
    class Probe:
        pass

    probe = Probe()
    alive = weakref.ref(probe)
    namespace["helper"] = probe
    assert bt.use_both() == "general"
    del probe
    namespace["helper"] = OWN_HELPER
    gc.collect()
    assert alive() is None  # the namespace's reference was the only one
    assert bt.kept_helper() is OWN_HELPER and bt.use_helper(0)[0] == "fast"
