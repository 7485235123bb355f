"""Instance attributes read and stored where the interpreter keeps them: on every interpreter and
with the layout routes off, each read gives what getattr gives (or declines), each store leaves the
instance as setattr would, in the same order."""
import gc

import pytest

import tarnel._bindtest as bt

from tests.binding.test_internals import SWITCH

NAMES = ["a", "b", "c"]


def own(obj):
    """The instance's own attributes, past any hook of its class."""
    try:
        return object.__getattribute__(obj, "__dict__")
    except AttributeError:
        return {}


def plain():
    class Plain:
        pass
    return Plain


def plain_class_at(address):
    """A new plain class made where a freed class was; the test is skipped when none is."""
    gc.collect()
    for _ in range(200):
        cls = plain()
        if id(cls) == address:
            return cls
        del cls
    pytest.skip("no class was made at the freed address")


def filled(cls, names=NAMES):
    obj = cls()
    for i, name in enumerate(names):
        setattr(obj, name, i * 1000 + 12345)
    return obj


# Each case gives an object and the names it holds, after the change the case names.
def case_plain():
    return filled(plain()), NAMES


def case_other_order():
    cls = plain()
    filled(cls)
    return filled(cls, ["c", "a", "b"]), ["c", "a", "b"]


def case_grown_past_shared_keys():
    cls = plain()
    for i in range(40):  # more names than the class's shared keys hold
        setattr(cls(), f"n{i}", i)
    obj = filled(cls, ["n1", "n35", "a"])
    return obj, ["n1", "n35", "a"]


def case_dict_materialised():
    obj = filled(plain())
    vars(obj)
    return obj, NAMES


def case_dict_replaced():
    obj = filled(plain())
    obj.__dict__ = {"b": 1, "a": 2}
    return obj, ["b", "a"]


def case_non_string_key():
    obj = filled(plain())
    obj.__dict__[1] = "one"
    return obj, NAMES


def case_slots_beside_dict():
    class Slotted:
        __slots__ = ("s", "__dict__")
    obj = filled(Slotted)
    obj.s = "slot"
    return obj, NAMES


def case_subclass_adds():
    base = plain()
    filled(base)

    class Sub(base):
        pass
    obj = filled(Sub, NAMES + ["d"])
    return obj, NAMES + ["d"]


def case_new_alone():
    cls = plain()
    filled(cls)
    obj = cls.__new__(cls)
    obj.b = "late"
    return obj, ["b"]


def case_deleted():
    obj = filled(plain())
    del obj.b
    return obj, ["a", "c"]


def case_deleted_and_set_again():
    obj = filled(plain())
    del obj.a
    obj.a = "again"
    return obj, ["b", "c", "a"]


def case_class_changed():
    cls = plain()
    obj = filled(cls)
    cls.extra = 1
    return obj, NAMES


def case_data_descriptor_added():
    cls = plain()
    obj = filled(cls)
    cls.b = property(lambda self: "from the class")
    return obj, ["a", "c"]


def case_getattr_hook():
    cls = plain()
    obj = filled(cls)
    cls.__getattribute__ = lambda self, name: "hooked"
    return obj, []


CASES = [f for name, f in sorted(globals().items()) if name.startswith("case_")]


@pytest.fixture(params=CASES, ids=lambda f: f.__name__[5:])
def case(request):
    return request.param


def test_reads_agree_with_getattr(case):
    obj, names = case()
    for name in NAMES + ["d", "n1", "absent"]:
        direct, value, held, held_v = bt.held_get(obj, name)
        expected = getattr(obj, name, None)
        if direct:
            assert value is expected
        if held:
            assert held_v is expected
        # A second read through the call site's cache.
        again = bt.held_get(obj, name)
        assert again[0] == direct and again[1] is value
    total = bt.held_total(obj, names[0]) if names else None
    if total is not None:
        assert total == len(own(obj))


def outcome(read, obj, name):
    try:
        return "value", read(obj, name)
    except AttributeError as e:
        return "error", (str(e), e.name, e.obj)


def test_remembered_reads_agree_with_getattr(case):
    obj, names = case()
    for _ in range(2):  # learnt, then read as remembered
        for name in NAMES + ["d", "n1", "s", "absent", "__class__", "__dict__"]:
            kind, got = outcome(bt.remembered_get, obj, name)
            want_kind, want = outcome(getattr, obj, name)
            assert kind == want_kind
            if kind == "value" and name != "__dict__":
                assert got is want
            elif kind == "error":
                assert got[0] == want[0] and got[1] == want[1] and got[2] is want[2]


class Described:
    __slots__ = ("slot", "__dict__")

    @property
    def prop(self):
        return ("prop", self.slot)

    @property
    def raising(self):
        raise AttributeError("inner")

    @property
    def raising_named(self):
        raise AttributeError("named", name="other", obj=None)


def test_remembered_reads_follow_the_class_as_it_changes():
    obj = Described()
    obj.slot = 1
    obj.__dict__["prop"] = "shadowed"  # a data descriptor answers before the instance
    for _ in range(2):
        assert bt.remembered_get(obj, "prop") == ("prop", 1)
        assert bt.remembered_get(obj, "slot") == 1
    for name in ["raising", "raising_named"]:
        for _ in range(2):
            assert outcome(bt.remembered_get, obj, name) == outcome(getattr, obj, name)

    cls = plain()
    inst = filled(cls)
    assert bt.remembered_get(inst, "b") == inst.b
    cls.b = property(lambda self: "from the class")
    assert bt.remembered_get(inst, "b") == "from the class"
    del cls.b
    assert bt.remembered_get(inst, "b") == inst.__dict__["b"]
    cls.__getattr__ = lambda self, name: "hooked"
    assert bt.remembered_get(inst, "absent") == "hooked"


def test_remembered_reads_are_not_taken_for_a_class_made_at_a_freed_address():
    def make():
        cls = type("Held", (), {"a": property(lambda self: "old")})
        obj = cls()
        assert bt.remembered_get(obj, "a") == "old"
        return id(cls)

    cls = plain_class_at(make())
    obj = filled(cls)
    assert bt.remembered_get(obj, "a") == obj.a


def test_remembered_class_values_read_through_instances_yield_to_their_own():
    cls = plain()
    cls.shared = "class"
    first, second = filled(cls), filled(cls)
    for _ in range(2):
        assert bt.remembered_get(first, "shared") == "class"
    second.shared = "own"  # the name joins the instances' keys; the class keeps its version
    assert bt.remembered_get(second, "shared") == "own"
    assert bt.remembered_get(first, "shared") == "class"
    vars(first)["shared"] = "in the dict"
    assert bt.remembered_get(first, "shared") == "in the dict"
    cls.shared = "changed"
    third = filled(cls)
    assert bt.remembered_get(third, "shared") == "changed"
    third.__dict__ = {"shared": "replaced"}
    assert bt.remembered_get(third, "shared") == "replaced"


def test_remembered_class_reads_follow_the_class_and_its_metaclass():
    import enum

    class Colour(enum.Enum):
        RED = 1

    class Meta(type):
        pass

    class Base(metaclass=Meta):
        a = "base"

        def method(self):
            return self

    class Sub(Base):
        pass

    for _ in range(2):
        assert bt.remembered_get(Colour, "RED") is Colour.RED
        assert bt.remembered_get(Sub, "a") == "base"
        assert bt.remembered_get(Sub, "method") is Sub.method
        assert outcome(bt.remembered_get, Sub, "absent") == outcome(getattr, Sub, "absent")
        assert bt.remembered_get(Sub, "__name__") == "Sub"
    Base.a = "changed"
    assert bt.remembered_get(Sub, "a") == "changed"
    Sub.a = "own"
    assert bt.remembered_get(Sub, "a") == "own"
    Meta.a = property(lambda cls: "from the metaclass")
    assert bt.remembered_get(Sub, "a") == "from the metaclass"
    del Meta.a
    assert bt.remembered_get(Sub, "a") == "own"


def test_reads_of_exact_names_agree(case):
    obj, names = case()
    for _ in range(2):  # found, then read at the place found
        got = bt.held_read(obj, names)
        if got is not None:
            assert list(own(obj)) == names
            assert got == [getattr(obj, n) for n in names]
    wrong = bt.held_read(obj, names[:-1]) if len(names) > 1 else None
    assert wrong is None


def test_stores_leave_the_instance_as_setattr_would(case):
    obj, names = case()
    twin, _ = case()
    for name, value in [("a", "A"), ("d", "D"), ("b", "B"), ("a", "A2")]:
        if isinstance(type(obj).__dict__.get(name), property):
            continue
        bt.held_set(obj, name, value)
        setattr(twin, name, value)
        assert own(obj)[name] == value
        assert list(own(obj).items()) == list(own(twin).items())


def test_lacks_only_what_getattr_lacks(case):
    obj, names = case()
    for name in NAMES + ["d", "absent"]:
        sure, sure_at = bt.lacks(obj, name)
        if sure or sure_at:
            assert name not in own(obj)


def test_direct_routes_run_where_the_layouts_are_known():
    obj = filled(plain())
    assert bt.held_get(obj, "a")[0] is SWITCH
    assert bt.held_set(obj, "b", "B") is SWITCH and obj.b == "B"
    assert (bt.held_read(obj, NAMES) is not None) is SWITCH
    assert bt.held_get(obj, "absent")[0] is False


def read_direct(obj, name):
    """The value the direct read gives, None where it leaves the read to the generic lookup."""
    direct, value, _, _ = bt.held_get(obj, name)
    return value if direct else None


def test_a_class_made_at_a_freed_class_address_is_not_read_as_the_old_one():
    def make(order):
        cls = plain()
        obj = filled(cls, order)
        assert read_direct(obj, "a") in (None, getattr(obj, "a"))
        assert bt.held_read(obj, order) in (None, [getattr(obj, n) for n in order])
        return id(cls)

    cls = plain_class_at(make(NAMES))
    obj = filled(cls, ["c", "b", "a"])
    assert read_direct(obj, "a") in (None, obj.a)
    assert bt.held_read(obj, ["c", "b", "a"]) in (None, [obj.c, obj.b, obj.a])
