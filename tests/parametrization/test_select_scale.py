"""Validation of stored select values against the search it makes, written out in plain Python:
the options scanned in list order for the first value equal to each item, that option's
visibility asked, whatever the options hold (duplicates, values changed after creation,
unhashable or equal-but-not-identical values, NaN) and whatever a visibility callback changes
on the way. Also a multi-select over many options, which must stay near linear."""

import numbers
import subprocess
import sys
import warnings

import pytest
from hypothesis import given
from hypothesis import strategies as st

import tarnel.parametrization as p

from tests.scale import SANITIZED, STAMPED

# The fields here mix texts and numbers on purpose.
pytestmark = pytest.mark.filterwarnings("ignore:Mixed types:UserWarning")


def reference_validation(field, value, params):
    """The select validation's steps over the field's static options."""
    if not isinstance(value, list):
        raise ValueError(f"Multiple select value {value} is not a list but {type(value)}")
    options = field._options
    for item in value:
        if not isinstance(item, str) and not isinstance(item, numbers.Number):
            raise ValueError(f"OptionField value {item} is not a string but {type(item)}")
        for option in options:
            if option._value == item:
                if not option._is_visible(params):
                    raise ValueError(f"OptionField value {item} is not a visible option")
                break
        else:
            raise ValueError(f"OptionField value {item} is not a valid option")


class Text(str):
    """A text whose == is its own: case-blind."""

    def __eq__(self, other):
        return str.__eq__(self.lower(), str(other).lower())

    __hash__ = str.__hash__


class Amount(numbers.Number):
    """A number that is no int or float, equal to the ints it holds; unhashable."""

    def __init__(self, n):
        self.n = n

    def __eq__(self, other):
        return other == self.n

    __hash__ = None

    def __repr__(self):
        return f"Amount({self.n})"


NAN = float("nan")
# Values an option is made with (exact ints, floats and texts).
MADE = [0, 1, 2, 3, 1.0, 2.5, -0.0, NAN, 10**20, 1e20, "a", "b", "A", "1"]
# Values an option's _value is set to afterwards, beside those.
SET = MADE + [True, False, None, [1], Text("B"), Amount(2), (1,)]
# Items validated: the option values, others, equal ones of other types, NaN.
ITEMS = SET + [7, 4.0, "z", 2.0, 0.0, float(10**20), Text("a"), "B", NAN]

options_drawn = st.lists(st.tuples(st.sampled_from(MADE), st.sampled_from(["shown", "hidden",
                                                                          "callback"])),
                         min_size=0, max_size=12)
changes = st.lists(st.tuples(st.integers(0, 20), st.sampled_from(SET)), max_size=3)
extra = st.lists(st.tuples(st.integers(0, 20), st.sampled_from(MADE)), max_size=3)
# Items: an option's value itself, an equal value of another object or type, or one of ITEMS.
picked = st.tuples(st.sampled_from(["same", "equal"]), st.integers(0, 30))
items_drawn = st.lists(st.one_of(picked, picked, picked,
                                 st.tuples(st.just("value"), st.sampled_from(ITEMS))),
                       max_size=12)
# What a visibility callback does when it runs: nothing, change an option's value, drop or add an
# option.
effects = st.sampled_from(["none", "set", "drop", "add"])


def build(drawn, later, appended, effect):
    """A multi-select field of the drawn options, with values changed and duplicates added after
    construction; "callback" options run a visibility function with `effect`."""
    holder = {}

    def seen():
        options = holder["field"]._options
        if effect == "set" and options:
            options[-1]._value = "a"
        elif effect == "drop" and options:
            options.pop(0)
        elif effect == "add":
            options.append(p.OptionListElement("z"))
        return True

    made = []
    for value, kind in drawn:
        visible = {"shown": True, "hidden": False}.get(kind) or p.FunctionLookup(seen)
        made.append(p.OptionListElement(value, visible=visible))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        field = p.MultiSelectField("M", made)
    holder["field"] = field
    options = field._options
    for at, value in appended:
        options.insert(min(at, len(options)), p.OptionListElement(value))
    for at, value in later:
        if options:
            options[at % len(options)]._value = value
    return field


def equal_copy(value):
    """An equal value that is another object: a number as a float, a text rebuilt."""
    if isinstance(value, str) and type(value) is str:
        return "".join(list(value))
    if type(value) in (int, bool):
        return float(value)
    return value


def items_of(field, drawn):
    options, items = field._options, []
    for kind, what in drawn:
        if kind == "value":
            items.append(what)
        elif options:
            value = options[what % len(options)]._value
            items.append(value if kind == "same" else equal_copy(value))
    return items


def outcome(run):
    try:
        return "ok", run()
    except Exception as error:  # noqa: BLE001 - the comparison is of the errors themselves
        return type(error).__name__, str(error)


def values_of(field):
    return [repr(o._value) for o in field._options]


@given(options_drawn, changes, extra, items_drawn, effects)
def test_multi_select_validation_matches_the_scan(drawn, later, appended, items, effect):
    kit = build(drawn, later, appended, effect)
    ref = build(drawn, later, appended, effect)
    assert outcome(lambda: kit._specific_validation(items_of(kit, items), {})) == outcome(
        lambda: reference_validation(ref, items_of(ref, items), {}))
    # What the callbacks changed on the way is the same too.
    assert values_of(kit) == values_of(ref)


@pytest.mark.parametrize("items, expected", [
    # The first equal option decides: the hidden 1 comes before the shown 1.0 and True.
    ([2, 1.0], "OptionField value 1.0 is not a visible option"),
    ([2, True], "OptionField value True is not a visible option"),
    ([2, "a", NAN], "OptionField value nan is not a valid option"),
    ([2, 2.0, 2, "2"], "OptionField value 2 is not a valid option"),
    ([2, 2.0, -0.0, 0, False], None),
])
def test_equal_values_of_other_types_find_the_first_option(items, expected):
    options = [p.OptionListElement(0), p.OptionListElement(1, visible=False),
               p.OptionListElement(1.0), p.OptionListElement(2), p.OptionListElement("a")]
    field = p.MultiSelectField("M", [0, 2, "a"])
    field._options[:] = options
    result = outcome(lambda: field._specific_validation(items, {}))
    assert result == (("ok", None) if expected is None else ("ValueError", expected))


def test_values_changed_by_a_visibility_callback_are_seen_by_the_next_item():
    field = p.MultiSelectField("M", ["a", "b", "c"])

    def rename():
        field._options[2]._value = "d"
        return True

    field._options[0] = p.OptionListElement("a", visible=p.FunctionLookup(rename))
    assert field._specific_validation(["b", "a", "d"], {}) is None
    field._options[2]._value = "c"
    with pytest.raises(ValueError, match="^OptionField value c is not a valid option$"):
        field._specific_validation(["b", "a", "c"], {})


# Timed in a new interpreter: a test that changes the module's classes before this one turns the
# indexed search off for the rest of its process, as it must.
GROWTH = """
import time, warnings
import tarnel.parametrization as p

warnings.simplefilter("ignore")


def seconds(n):
    values = [f"o{i}" for i in range(n)] + list(range(n))
    field = p.MultiSelectField("M", values)
    chosen = values[::2]
    start = time.perf_counter()
    field._specific_validation(chosen, {})
    return time.perf_counter() - start


seconds(1000)
print(min(seconds(5000) for _ in range(5)), min(seconds(50_000) for _ in range(5)))
"""


@pytest.mark.skipif(not STAMPED, reason="indexed only where the kit's stamps are known")
@pytest.mark.skipif(SANITIZED, reason="timing")
def test_many_selected_values_stay_near_linear():
    # A pause that spoils one comparison is measured twice more, as grows_as does.
    for _ in range(3):
        out = subprocess.run([sys.executable, "-c", GROWTH], capture_output=True, text=True,
                             timeout=120, check=True)
        small, large = map(float, out.stdout.split())
        if large < 40 * small + 0.01:
            return
    pytest.fail(f"{large / small:.1f} times as long at 10 times the size (at most 40): "
                f"{small:.4f} s and {large:.4f} s")
