"""The interpreter-internals unit: which layout routes are on, class lookups and the stamps that
caches of classes and module namespaces rely on."""
import os
import sys
import sysconfig

import pytest

import tarnel._bindtest as bt

# The layouts known: those of 3.11 to 3.15, builds with the GIL.
KNOWN = (3, 11) <= sys.version_info[:2] <= (3, 15) and not sysconfig.get_config_var("Py_GIL_DISABLED")
SWITCH = KNOWN and os.environ.get("TARNEL_LAYOUTS", "") != "OFF"
# Dict version tags: up to 3.13 (3.14 dropped them).
DICT_TAGS = SWITCH and sys.version_info < (3, 14)
# Class tags: the private route on 3.11, the public one from 3.12 on; none on 3.11 without it.
CLASS_STAMPS = SWITCH or sys.version_info >= (3, 12)
DICT_STAMPS = SWITCH or sys.version_info >= (3, 12)


def test_layout_routes_follow_the_switch_and_pass_their_checks():
    routes = bt.layout_routes()
    assert routes.pop("switch") is SWITCH
    # On the interpreter they are written for, every layout passes its check at load.
    assert routes == {**dict.fromkeys(["dict_keys", "instance_values", "ordered_dict"], SWITCH),
                      "dict_tags": DICT_TAGS}


def _mro_lookup(cls, name):
    for base in cls.__mro__:
        if name in vars(base):
            return vars(base)[name]
    return None


class Meta(type):
    on_meta = 1


class Base(metaclass=Meta):
    shared = "base"

    def run(self):
        return "base"


class Child(Base):
    def run(self):
        return "child"


@pytest.mark.parametrize("cls, name", [
    (int, "__add__"), (bool, "__add__"), (bool, "__and__"), (object, "__init__"),
    (dict, "get"), (Child, "run"), (Child, "shared"), (Base, "run"), (Child, "missing"),
    # The metaclass is not part of the class's MRO.
    (Child, "on_meta"), (Meta, "on_meta"), (type, "__call__")])
def test_class_lookup_walks_the_mro_without_descriptors(cls, name):
    assert bt.class_lookup(cls, name) is _mro_lookup(cls, name)


def test_class_lookup_keeps_a_pending_lookup_free_of_errors():
    class Odd:
        pass
    assert bt.class_lookup(Odd, "absent") is None
    with pytest.raises(TypeError, match="a class is needed"):
        bt.class_lookup(Odd(), "absent")


def _changes():
    def set_attribute(cls, base):
        cls.added = 1

    def delete_attribute(cls, base):
        del cls.run

    def change_base(cls, base):
        base.shared = "changed"

    def replace_bases(cls, base):
        class Other:
            pass
        cls.__bases__ = (Other,)

    return [set_attribute, delete_attribute, change_base, replace_bases]


@pytest.mark.parametrize("change", _changes(), ids=lambda f: f.__name__)
def test_class_stamp_holds_until_the_class_or_a_base_changes(change):
    class B:
        shared = 0

    class C(B):
        def run(self):
            pass

    tag = bt.class_stamp(C)
    if not CLASS_STAMPS:
        assert tag == 0 and not bt.class_stamp_holds(C, tag)
        return
    assert tag != 0 and bt.class_stamp_holds(C, tag)
    assert not bt.class_stamp_holds(B, tag)
    change(C, B)
    assert not bt.class_stamp_holds(C, tag)
    renewed = bt.class_stamp(C)
    assert renewed not in (0, tag) and bt.class_stamp_holds(C, renewed)


def test_zero_stamp_never_holds():
    class C:
        pass
    assert not bt.class_stamp_holds(C, 0)


@pytest.mark.parametrize("change", [
    lambda d: d.__setitem__("k", 1), lambda d: d.__delitem__("a"), lambda d: d.clear(),
    lambda d: d.update(b=2), lambda d: d.__setitem__("a", 2)],
    ids=["add", "delete", "clear", "update", "replace"])
def test_dict_stamp_moves_on_with_every_change(change):
    d = {"a": 1}
    stamp = bt.watch_dict(d)
    if not DICT_STAMPS:
        assert stamp == 0 and bt.dict_stamp(d) == 0
        return
    assert stamp != 0 and bt.dict_stamp(d) == stamp
    change(d)
    assert bt.dict_stamp(d) != stamp


@pytest.mark.parametrize("change", [
    lambda obj: setattr(obj, "a", 2), lambda obj: setattr(obj, "b", 3),
    lambda obj: delattr(obj, "a"), lambda obj: vars(obj).update(c=4)],
    ids=["replace", "add", "delete", "through the dict"])
@pytest.mark.skipif(not SWITCH, reason="the public route stamps module namespaces alone")
def test_stamp_of_an_instance_dict_moves_on_with_every_store(change):
    # The dict made for an instance that keeps its attributes in its values: stores by setattr
    # reach the values, and a stamp of the dict must see them (or be 0, not known).
    class Plain:
        pass
    obj = Plain()
    obj.a = 1
    stamp = bt.watch_dict(vars(obj))
    change(obj)
    assert stamp == 0 or bt.dict_stamp(vars(obj)) != stamp
