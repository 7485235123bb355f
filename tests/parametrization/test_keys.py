"""Reading, replacing and adding values at dotted keys of a parameter set."""

import collections
import sys

import munch
import pytest

import tarnel.parametrization as p
from tarnel.errors import _ParamNotFoundError


class Level:
    """A mapping level with nothing but item access, membership and item assignment."""

    def __init__(self, **items):
        self.items = dict(items)

    def __getitem__(self, key):
        return self.items[key]

    def __contains__(self, key):
        return key in self.items

    def __setitem__(self, key, value):
        self.items[key] = value


class SubKeyError(KeyError):
    pass


class Refusing:
    """A level whose item access fails with a chosen error."""

    def __init__(self, error):
        self.error = error

    def __getitem__(self, key):
        raise self.error

    def __contains__(self, key):
        return key == "r.x"


@pytest.mark.parametrize("params, key, value", [
    ({"a": {"b": 1}}, "a.b", 1),
    ({"a.b": 2}, "a.b", 2),
    ({"a": {"b": 1}, "a.b": 2}, "a.b", 1),
    ({"x": None}, "x", None),
    ({"": {"": 3}}, ".", 3),
    ({"a": {"": {"b": 4}}}, "a..b", 4),
    (munch.Munch(a=munch.Munch(b=5)), "a.b", 5),
    (collections.OrderedDict(a={"b": 6}), "a.b", 6),
    (Level(a=Level(b=7)), "a.b", 7),
    ({"a": {"b": 1}, "r.x": 8}, "r.x", 8),
    ({"r": Refusing(SubKeyError("x")), "r.x": 9}, "r.x", 9),
    ({"t": (10, 11)}, "t", (10, 11)),
])
def test_get_reads_nested_then_flat(params, key, value):
    assert p._get_key_recursive(params, key) == value
    assert p._get_key_recursive(params=params, key=key) == value


@pytest.mark.parametrize("params, key", [
    ({"a": {}}, "a.b"),
    ({}, ""),
    ({"a": {"b.c": 1}}, "a.b.c"),
    (munch.Munch(), "x"),
])
def test_get_raises_param_not_found_from_none(params, key):
    with pytest.raises(_ParamNotFoundError) as info:
        p._get_key_recursive(params, key)
    assert info.value.args == (key,)
    assert info.value._key == key
    assert info.value.__cause__ is None
    assert info.value.__suppress_context__


@pytest.mark.parametrize("params, key, error, text", [
    ({"a": 5, "a.b": 7}, "a.b", TypeError, "'int' object is not subscriptable"),
    ({"a": [1, 2]}, "a.b", TypeError, "list indices must be integers or slices, not str"),
    ({"a": None}, "a.b", TypeError, "'NoneType' object is not subscriptable"),
    ({"r": Refusing(ValueError("no")), "r.x": 1}, "r.x", ValueError, "no"),
    ({}, None, AttributeError, "'NoneType' object has no attribute 'split'"),
])
def test_get_passes_other_failures_on(params, key, error, text):
    with pytest.raises(error) as info:
        p._get_key_recursive(params, key)
    assert str(info.value) == text


@pytest.mark.parametrize("function", [p._get_key_recursive, p._set_key_recursive])
def test_key_must_be_exactly_str(function):
    class Text(str):
        pass

    args = ({}, Text("a")) + ((1,) if function is p._set_key_recursive else ())
    with pytest.raises(TypeError) as info:
        function(*args)
    assert str(info.value) == "Argument 'key' has incorrect type (expected str, got Text)"


@pytest.mark.parametrize("params, key, value, after", [
    ({"a": {}}, "a.b", 3, {"a": {"b": 3}}),
    ({"a.b": 1}, "a.b", 3, {"a.b": 3}),
    ({}, "a.b", 3, {}),
    ({}, "x", 2, {"x": 2}),
    ({"a": {"b": {"a": 1}}}, "a.b.a", 2, {"a": {"b": {"a": 2}}}),
    ({"a": {"b": 1}, "a.b": 0}, "a.b", 5, {"a": {"b": 5}, "a.b": 0}),
    ({"r": Refusing(SubKeyError("x")), "r.x": 1}, "r.x.y", 4, None),
])
def test_set_replaces_inside_existing_levels(params, key, value, after):
    assert p._set_key_recursive(params, key, value) is None
    if after is not None:
        assert params == after


def test_set_through_a_plain_level_and_its_failures():
    level = Level(b=1)
    p._set_key_recursive({"a": level}, "a.b", 2)
    assert level.items == {"b": 2}
    with pytest.raises(TypeError, match="^'str' object does not support item assignment$"):
        p._set_key_recursive({"a": "text"}, "a.b", 1)
    with pytest.raises(TypeError, match="^'int' object is not subscriptable$"):
        p._set_key_recursive({"a": 1, "a.b.c": 0}, "a.b.c", 1)
    with pytest.raises(AttributeError, match="^'NoneType' object has no attribute 'split'$"):
        p._set_key_recursive({}, None, 1)


@pytest.mark.parametrize("start, keys, value, after", [
    ({}, "a.b.c", 1, {"a": {"b": {"c": 1}}}),
    ({"a": {"x": 0}}, "a.b", 1, {"a": {"x": 0, "b": 1}}),
    ({"a": {"x": 0}}, "a", 1, {"a": 1}),
    ({}, ["a", "b"], 1, {"a": {"b": 1}}),
    ({}, ("a", 2), 1, {"a": {2: 1}}),
    ({}, ["a.b"], 1, {"a.b": 1}),
    ({}, "", 1, {"": 1}),
])
def test_add_builds_the_nested_layout(start, keys, value, after):
    assert p._add_key_recursive(start, keys, value) is start
    assert start == after


def test_add_keeps_existing_levels():
    inner = {"x": 0}
    outer = {"a": inner}
    p._add_key_recursive(outer, "a.b", 1)
    assert outer["a"] is inner and inner == {"x": 0, "b": 1}


@pytest.mark.parametrize("start, keys, error, text", [
    ({"a": 5}, "a.b", TypeError, "Argument 'dictionary' has incorrect type (expected dict, got int)"),
    ({"a": munch.Munch()}, "a.b", TypeError,
     "Argument 'dictionary' has incorrect type (expected dict, got Munch)"),
    ({"a": {"b": None}}, "a.b.c.d", AttributeError, "'NoneType' object has no attribute 'get'"),
    ({"a": {"b": None}}, "a.b.c", TypeError, "'NoneType' object is not subscriptable"),
    ({}, [], IndexError, "list index out of range"),
    ({}, 5, TypeError, "object of type 'int' has no len()"),
])
def test_add_failures_leave_the_set_unchanged(start, keys, error, text):
    before = repr(start)
    with pytest.raises(error) as info:
        p._add_key_recursive(start, keys, 1)
    assert str(info.value) == text
    assert repr(start) == before


def test_add_nested_levels_go_through_the_module_name(monkeypatch):
    calls = []
    own = p._add_key_recursive

    def spy(dictionary, keys, value):
        calls.append(list(keys))
        return own(dictionary, keys, value)

    monkeypatch.setattr(p, "_add_key_recursive", spy)
    assert own({}, "a.b.c", 1) == {"a": {"b": {"c": 1}}}
    assert calls == [["b", "c"], ["c"]]


def _miss(params, key):
    with pytest.raises(_ParamNotFoundError) as info:
        p._get_key_recursive(params, key)
    return info.value


def test_miss_is_the_error_its_constructor_makes():
    made = _ParamNotFoundError("a.b")
    for error in (_miss({"a": {}}, "a.b"), _miss({}, "a.b")):
        assert type(error) is _ParamNotFoundError
        assert (error.args, vars(error), str(error), repr(error)) == (
            made.args, vars(made), str(made), repr(made))
        assert error.__cause__ is None and error.__context__ is None
        assert error.__suppress_context__ and error.__traceback__ is not None
    try:
        raise ValueError("handled")
    except ValueError as handled:
        assert _miss({}, "x").__context__ is handled


def test_miss_follows_a_changed_error_class(monkeypatch):
    seen = []
    original = _ParamNotFoundError.__init__

    def init(self, key=None):
        seen.append(key)
        original(self, key)

    monkeypatch.setattr(_ParamNotFoundError, "__init__", init)
    assert _miss({}, "a.b")._key == "a.b" and seen == ["a.b"]
    monkeypatch.undo()

    class Other(_ParamNotFoundError):
        pass

    monkeypatch.setattr(p, "_ParamNotFoundError", Other)
    assert type(_miss({}, "a.b")) is Other


@pytest.mark.parametrize("call", [
    lambda d, k, v: p._add_key_recursive(d, k, v),
    lambda d, k, v: p._add_key_recursive(dictionary=d, keys=k, value=v),
])
@pytest.mark.parametrize("depth", [1, 2, 8, 9, 12])
def test_add_at_any_depth(call, depth):
    names = [f"k{i}" for i in range(depth)]
    start = {"k0": {"x": 0}} if depth > 1 else {}
    inner = start.get("k0")
    assert call(start, ".".join(names), "v") is start
    expected = "v"
    for name in reversed(names[1:]):
        expected = {name: expected}
    assert start["k0"] == ({"x": 0, **expected} if depth > 1 else expected)
    if inner is not None:
        assert start["k0"] is inner


@pytest.mark.parametrize("keys", [["a"] * 100_000, ".".join(["a"] * 100_000)])
def test_add_with_a_key_list_past_the_recursion_limit(keys):
    start = {"x": 1}
    with pytest.raises(RecursionError):
        p._add_key_recursive(start, keys, 1)
    assert start == {"x": 1}


# --- repeated reads and writes of the same keys ------------------------------------------------

def _reference_get(params, key):
    try:
        value = params
        for part in key.split("."):
            value = value[part]
        return value
    except KeyError:
        if key in params:
            return params[key]
        return "missing"
    except TypeError as error:
        return str(error)


def _read(params, key):
    try:
        return p._get_key_recursive(params, key)
    except _ParamNotFoundError as error:
        assert error._key == key
        return "missing"
    except TypeError as error:
        return str(error)


class Eq:
    """A key hashing as "b" that counts its comparisons (never equal)."""

    calls = 0

    def __hash__(self):
        return hash("b")

    def __eq__(self, other):
        Eq.calls += 1
        return False


SHARED_EQ = Eq()


def _fresh():
    return {"a": {"b": {"c": 1}, "x": 2}, "f.g": 3, "t": {"u": 4},
            "d": {"1": {"2": {"3": {"4": 5}}}}}


READ = ["a.b.c", "a.b", "a.x", "a.y", "f.g", "f.h", "t.u", "a.b.c.d.e", "t.u.v", "d.1.2.3.4",
        "d.1.2.3"]


def _del(mapping, key):
    del mapping[key]


@pytest.mark.parametrize("change", [
    lambda s: s["a"]["b"].__setitem__("c", 10),
    lambda s: _del(s["a"]["b"], "c"),
    lambda s: s["a"].__setitem__("b", {"c": 11}),
    lambda s: s["a"].__setitem__("y", 12),
    lambda s: s.__setitem__("a", {"b": {"c": 13}}),
    lambda s: s.__setitem__("f", {"g": 14, "h": 15}),
    lambda s: _del(s, "f.g"),
    lambda s: s.__setitem__("a.y", 16),
    lambda s: s["a"]["b"].update(c={"d": {"e": 17}}),
    lambda s: s["a"]["b"].__setitem__(Eq(), 18),
    lambda s: s["a"]["b"].clear(),
    lambda s: s.__setitem__("t", munch.Munch(u=19)),
    lambda s: s.__setitem__("t", {"u": {"v": 20}}),
    lambda s: s["a"]["b"].__setitem__("c", s["a"]["b"].pop("c")),
    lambda s: s["d"]["1"]["2"]["3"].__setitem__("4", 21),
])
def test_repeated_reads_see_every_change(change):
    params = _fresh()
    assert [_read(params, key) for key in READ] == [_reference_get(params, key) for key in READ]
    change(params)
    for _ in range(2):
        assert [_read(params, key) for key in READ] == [
            _reference_get(params, key) for key in READ]
    other = _fresh()
    assert [_read(other, key) for key in READ] == [_reference_get(other, key) for key in READ]


@pytest.mark.parametrize("value, error", [(5, "'int' object is not subscriptable"),
                                          ([1], "list indices must be integers or slices, not str")])
def test_repeated_reads_fail_once_a_level_is_no_mapping(value, error):
    params = _fresh()
    assert _read(params, "a.b.c") == 1
    params["a"]["b"] = value
    with pytest.raises(TypeError, match=f"^{error}$"):
        p._get_key_recursive(params, "a.b.c")


def test_repeated_lookups_compare_with_other_keys_each_time():
    params = {"a": {Eq(): 0, "b": 1}}
    Eq.calls = 0
    params["a"]["b"]
    # One comparison each time the probe sequence of the hash meets the Eq key's slot before
    # reaching "b": at least once (the Eq key, inserted first, holds the first slot), more for
    # the hash seeds whose sequence comes back to that slot.
    per_lookup = Eq.calls
    assert per_lookup >= 1
    for n in range(1, 4):
        assert p._get_key_recursive(params, "a.b") == 1
        p._set_key_recursive(params, "a.b", 1)
        assert Eq.calls == per_lookup * (1 + 2 * n)


def test_equal_keys_of_other_objects_read_the_same():
    params = _fresh()
    key = "a.b.c"
    same = "".join(["a.b", ".c"])
    assert same is not key
    assert _read(params, key) == _read(params, same) == 1
    params["a"]["b"]["c"] = 5
    assert _read(params, same) == _read(params, key) == 5


@pytest.mark.parametrize("change, key, value", [
    (lambda s: None, "a.b.c", 30),
    (lambda s: s["a"].__setitem__("b", {"c": 0}), "a.b.c", 31),
    (lambda s: _del(s["a"], "b"), "a.b.c", 32),
    (lambda s: s.__setitem__("a", munch.Munch(b={})), "a.b.c", 33),
    (lambda s: s["a"].__setitem__(SHARED_EQ, 0), "a.b.c", 34),
    (lambda s: s.__setitem__("a.b.z", 0), "a.b.z", 35),
    (lambda s: s["a"]["b"].clear(), "a.b.z", 36),
])
def test_repeated_writes_follow_the_levels(change, key, value):
    params, expected = _fresh(), _fresh()
    for target in (params, expected):
        target["a"]["b"]["c"] = 0
    p._set_key_recursive(params, "a.b.c", 1)
    p._set_key_recursive(params, key, 2)
    for target in (params, expected):
        target["a"]["b"]["c"] = 1
        change(target)
    p._set_key_recursive(params, key, value)
    try:
        level = expected
        for part in key.split(".")[:-1]:
            level = level[part]
        level[key.split(".")[-1]] = value
    except KeyError:
        if key in expected:
            expected[key] = value
    assert params == expected
    assert _read(params, key) == _reference_get(expected, key)


def test_many_keys_and_reads_inside_reads():
    keys = [f"k{i}.v" for i in range(5000)]
    params = {f"k{i}": {"v": i} for i in range(5000)}

    class Reading(dict):
        def __getitem__(self, key):
            # Reads thousands of other keys while the outer read is under way.
            assert [p._get_key_recursive(params, k) for k in keys] == list(range(5000))
            return super().__getitem__(key)

    params["r"] = Reading(s={"t": "deep"})
    for _ in range(2):
        assert p._get_key_recursive(params, "r.s.t") == "deep"
        p._set_key_recursive(params, "r.s.t", "deep")
    assert [p._get_key_recursive(params, k) for k in keys] == list(range(5000))


def test_misses_keep_attributes_of_their_own():
    first, second = _miss({}, "a.b"), _miss({"a": {}}, "a.b")
    assert vars(first) is not vars(second)
    first._key, first.extra = "x", 1
    assert vars(second) == {"_key": "a.b"} and vars(first) == {"_key": "x", "extra": 1}
    assert [name is sys.intern("_key") for name in vars(second)] == [True]


def _reference_add(dictionary, keys, value):
    if isinstance(keys, str):
        keys = keys.split(".")
    if len(keys) > 1:
        sub = dictionary.get(keys[0], {})
        dictionary[keys[0]] = _reference_add(sub, keys[1:], value)
    else:
        dictionary[keys[0]] = value
    return dictionary


class Dropping:
    """A stored value whose release changes the set it is stored in."""

    def __init__(self, change):
        self.change = change

    def __del__(self):
        self.change()


@pytest.mark.parametrize("change", [
    lambda s: s.clear(),
    lambda s: s["a"].clear(),
    lambda s: s["a"].__setitem__("b", {"z": 0}),
    lambda s: s["a"]["b"].clear(),
    lambda s: s.__setitem__("a", {}),
    lambda s: None,
])
def test_add_stores_the_levels_again_once_a_release_changed_them(change):
    results = []
    for add in (p._add_key_recursive, _reference_add):
        params = {"a": {"b": {"c": 0}, "x": 1}, "y": 2}
        a, b = params["a"], params["a"]["b"]
        b["c"] = Dropping(lambda: change(params))
        assert add(params, "a.b.c", "new") is params
        results.append((params, params["a"] is a, params["a"]["b"] is b, a, b))
    assert results[0] == results[1]


def _text(*pieces):
    return "".join(pieces)  # a str object of its own, not interned


@pytest.mark.parametrize("change", [
    lambda level, name: None,
    lambda level, name: _del(level, name),
    lambda level, name: (_del(level, name), level.__setitem__(_text(name), -1)),
    lambda level, name: level.update({f"more_{i}": i for i in range(100)}),
    lambda level, name: (level.clear(), level.__setitem__(_text(name), -2)),
    lambda level, name: level.pop(next(iter(level))),
])
def test_repeated_writes_find_the_leaf_however_its_level_changed(change):
    name = _text("fie", "ld")
    params = {_text("a"): {_text("x"): 0, name: 1}}
    expected = {"a": {"x": 0, "field": 1}}
    p._set_key_recursive(params, "a.field", 2)
    held = [k for k in params["a"] if k == "field"][0]
    assert held is name
    for target in (params, expected):
        change(target["a"], "field")
    present = [k for k in params["a"] if k == "field"]
    p._set_key_recursive(params, "a.field", 3)
    p._set_key_recursive(params, "a.field", 4)
    expected["a"]["field"] = 4
    assert params == expected and list(params["a"]) == list(expected["a"])
    # The key the level holds, or the component when the key was gone (never a released one).
    held = [k for k in params["a"] if k == "field"]
    assert len(held) == 1 and held[0] is (present[0] if present else sys.intern("field"))


def test_repeated_writes_into_a_copied_level():
    params = {"a": {_text("x"): 0, _text("y"): 1}}
    p._set_key_recursive(params, "a.y", 2)
    before = params["a"]
    params["a"] = dict(before)
    p._set_key_recursive(params, "a.y", 3)
    assert params == {"a": {"x": 0, "y": 3}} and before == {"x": 0, "y": 2}
