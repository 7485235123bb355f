"""The engine's bound, length, member and ordered-pair checks, the stand-ins for false arguments,
the wire forms that read an operand, the leading-key and own-first frames, labelled rows and
pair-valued enumerations, each on a synthetic table."""

import datetime
import math
from decimal import Decimal

import pytest

import tarnel._bindtest_forms as forms

Bounded, Grade = forms.Bounded, forms.Bounded.Grade
Tone = forms.Tone


@pytest.mark.parametrize("args, error, message", [
    ((10,), ValueError, "'factor' must be between 0 and 9 (currently 10)"),
    ((-1,), ValueError, "'factor' must be between 0 and 9 (currently -1)"),
    ((math.nan,), ValueError, "'factor' must be between 0 and 9 (currently nan)"),
    ((9.01,), ValueError, "'factor' must be between 0 and 9 (currently 9.01)"),
    ((9.000000000000002,), ValueError,
     "'factor' must be between 0 and 9 (currently 9.000000000000002)"),
    ((2**64,), ValueError, "'factor' must be between 0 and 9 (currently 18446744073709551616)"),
    ((-(2**53) - 1,), ValueError, "'factor' must be between 0 and 9 (currently -9007199254740993)"),
    ((Decimal("9.5"),), ValueError, "'factor' must be between 0 and 9 (currently 9.5)"),
    # a member given: the bound applies; the first failing row is the one reported
    ((1, Grade.CUSTOM, 9.5), LookupError, "'grade_factor' must be between 0 and 9 (currently 9.5)"),
    ((1, Grade.OWN, -0.5, 11), LookupError, "'grade_factor' must be between 0 and 9 (currently -0.5)"),
    ((10, Grade.OWN, -0.5), ValueError, "'factor' must be between 0 and 9 (currently 10)"),
    ((1, Grade.STANDARD, None, 10.5), ValueError, "'tip' must be between 0 and 10 (currently 10.5)"),
    ((1, Grade.STANDARD, None, math.inf), ValueError, "'tip' must be between 0 and 10 (currently inf)"),
])
def test_bounds_refused(args, error, message):
    with pytest.raises(error) as info:
        Bounded(*args)
    assert str(info.value) == message


@pytest.mark.parametrize("args", [
    (0,), (9,), (9.0,), (True,), (-0.0,), (8.999999999999998,),
    (1, Grade.STANDARD, 99),  # no member given: the bound does not apply
    (1, 2, 99),  # compared with ==: a number is not the member
    (1, Grade.CUSTOM, 0), (1, Grade.OWN, 9),
    (1, Grade.STANDARD, None, None), (1, Grade.STANDARD, None, 0), (1, Grade.STANDARD, None, 10),
])
def test_bounds_pass(args):
    assert Bounded(*args)._factor is args[0]


def test_bound_of_an_unorderable_value_raises_its_comparison_error():
    with pytest.raises(TypeError, match="'<=' not supported between instances of 'int' and 'str'"):
        Bounded("5")


def test_member_given_through_self_honours_a_subclass_enumeration():
    class Other(Bounded):
        class Grade:
            CUSTOM = "custom"
            OWN = "own"

    Other(1, Grade.CUSTOM, 99)  # the subclass's members are the ones compared
    with pytest.raises(LookupError, match=r"currently 99\)"):
        Other(1, "own", 99)


@pytest.mark.parametrize("kwargs, error, message", [
    ({"title": "abcdef"}, ValueError, "Maximum amount of characters for title is 5 (6)."),
    ({"title": "é" * 9, "code": "abcd"}, ValueError,
     "Maximum amount of characters for title is 5 (9)."),
    ({"code": "abcd"}, ValueError, "Maximum amount of characters for code is 3 (4)."),
    ({"title": None}, TypeError, "object of type 'NoneType' has no len()"),
    ({"code": None}, TypeError, "object of type 'NoneType' has no len()"),
])
def test_length_limits(kwargs, error, message):
    with pytest.raises(error) as info:
        forms.Titled(**kwargs)
    assert str(info.value) == message


def test_lengths_at_the_limit_pass_counted_in_code_points():
    t = forms.Titled("ééééé", "abc")
    assert vars(t) == {"_title": "ééééé", "_code": "abc"}
    assert vars(forms.Titled()) == {"_title": "-", "_code": ""}


@pytest.mark.parametrize("kind, refused", [
    (Tone.LOUD, "'Tone.LOUD' is not a valid 'kind' option"),
    (Tone.NOISY, "'Tone.LOUD' is not a valid 'kind' option"),  # an alias is its member
    (Tone.SHRILL, "'Tone.SHRILL' is not a valid 'kind' option"),
    (Tone.SOFT, None), (1, None), (None, None),
])
def test_forbidden_members(kind, refused):
    if refused is None:
        forms.Picked(kind)
        return
    with pytest.raises(ValueError) as info:
        forms.Picked(kind)
    assert str(info.value) == refused


def test_forbidden_members_are_looked_up_when_the_body_runs(monkeypatch):
    class Tones:
        LOUD = "loud"
        SHRILL = "shrill"

    monkeypatch.setattr(forms, "Tone", Tones)
    forms.Picked(Tone.LOUD)
    with pytest.raises(ValueError, match="^'shrill' is not"):
        forms.Picked("shrill")


@pytest.mark.parametrize("text", ["shrill", "\ud800", "a\udcffb"], ids=ascii)
def test_refused_text_is_shown_as_str_gives_it(monkeypatch, text):
    monkeypatch.setattr(forms, "Tone", type("Tones", (), {"LOUD": "loud", "SHRILL": text}))
    with pytest.raises(ValueError) as info:
        forms.Picked(text)
    assert info.value.args == (f"'{text}' is not a valid 'kind' option",)


@pytest.mark.parametrize("args, message", [
    ((0.5, 0.6), "'inner' must be smaller than 'outer' (currently 0.6 >= 0.5)"),
    ((0.5, 0.5), "'inner' must be smaller than 'outer' (currently 0.5 >= 0.5)"),
    ((1, 2), "'inner' must be smaller than 'outer' (currently 2.0 >= 1.0)"),  # floats by then
    ((0.5, 0.4, 250), "'wall' must be smaller than half of 'outer' (currently 0.25 >= 0.25)"),
    ((0.3, 0.1, 300), "'wall' must be smaller than half of 'outer' (currently 0.3 >= 0.15)"),
    ((0.3, 0.1, 1000), "'wall' must be smaller than half of 'outer' (currently 1.0 >= 0.15)"),
])
def test_ordered_pairs_refused(args, message):
    with pytest.raises(ValueError) as info:
        forms.Sized(*args)
    assert str(info.value) == message


def test_ordered_pairs_pass_and_divide_rather_than_multiply():
    # 3 / 1000 is not 3 * 0.001: the scaled value is the quotient
    with pytest.raises(ValueError, match=r"\(currently 0\.003 >= 0\.003\)"):
        forms.Sized(0.006, 0.001, 3)
    s = forms.Sized(0.5, 0.4, 20)
    assert vars(s) == {"outer": 0.5, "inner": 0.4, "wall": 20.0}
    forms.Sized(0.5, math.nan)  # NaN is not at least anything


def test_pair_valued_enumeration():
    Form = forms.Sized._Form
    assert [m.value for m in Form] == [(0, "Round form"), (1, "Square form"), (2, "Other [m)")]
    assert Form((1, "Square form")) is Form.SQUARE
    assert Form.__qualname__ == "Sized._Form" and len(Form) == 3


def test_stand_ins_for_false_arguments(monkeypatch):
    a, b = forms.Painted(), forms.Painted(0, "")
    assert a.color is not b.color  # a new one per object
    assert a.color.hollant == b.color.hollant == 16777215
    assert a._stamp is b._stamp == datetime.datetime(1900, 1, 1)  # made once
    mine, when = forms.Paint(7), datetime.date(2020, 2, 29)
    p = forms.Painted(mine, when)
    assert p.color is mine and p._stamp is when

    class Other:
        @staticmethod
        def white():
            return "other white"

    # The path's attribute is looked up when the body runs: a class method replaced is called.
    monkeypatch.setattr(forms.Paint, "white", classmethod(lambda cls: "patched white"))
    assert forms.Painted().color == "patched white"
    monkeypatch.undo()
    assert forms.Painted().color.hollant == 16777215
    monkeypatch.setattr(forms, "Paint", Other)  # the path's root is looked up when the body runs
    assert forms.Painted().color == "other white"
    monkeypatch.delattr(forms, "Paint")
    with pytest.raises(NameError, match="name 'Paint' is not defined"):
        forms.Painted()
    forms.Painted(mine)  # a true argument needs no stand-in


def test_wire_forms_reading_an_operand():
    inner = forms.Painted()
    p = forms.Painted(forms.Paint(5), datetime.datetime(2024, 3, 5, 9, 7), Tone.NOISY,
                      (inner, inner), inner, "n")
    wire = p.serialize()
    assert list(wire) == ["color", "stamp", "tone", "parts", "part", "note"]
    assert wire["color"] == 5 and wire["stamp"] == "2024-03-05"
    assert wire["tone"] == (1, "LOUD tone")
    assert wire["parts"] == [inner.serialize()] * 2 and wire["part"] == inner.serialize()
    assert wire["note"] == "n"
    assert inner.serialize() == {"color": 16777215, "stamp": "1900-01-01", "tone": None,
                                 "parts": [], "note": "none given"}


def test_label_table_is_read_when_the_serialiser_runs(monkeypatch):
    p = forms.Painted(tone=Tone.SOFT)
    assert p.serialize()["tone"] == (0, "SOFT tone")
    monkeypatch.setitem(forms._TONE_NAMING, Tone.SOFT, "changed")
    assert p.serialize()["tone"] == (0, "changed")
    monkeypatch.setattr(forms, "_TONE_NAMING", {})
    with pytest.raises(KeyError):
        p.serialize()
    monkeypatch.delattr(forms, "_TONE_NAMING")
    with pytest.raises(NameError, match="name '_TONE_NAMING' is not defined"):
        p.serialize()


@pytest.mark.parametrize("kwargs, error, message", [
    ({"color": object()}, AttributeError, "'object' object has no attribute 'hollant'"),
    ({"stamp": "2024-01-01"}, AttributeError, "'str' object has no attribute 'strftime'"),
    ({"tone": 1}, AttributeError, "'int' object has no attribute 'value'"),
    ({"parts": [1]}, AttributeError, "'int' object has no attribute 'serialize'"),
    ({"parts": 5}, TypeError, "'int' object is not iterable"),
])
def test_wire_forms_of_wrong_values(kwargs, error, message):
    with pytest.raises(error) as info:
        forms.Painted(**kwargs).serialize()
    assert str(info.value) == message


def test_nested_forms_call_through_the_value():
    class Part:
        def serialize(self):
            return "mine"

    assert forms.Painted(parts=iter([Part()]), part=Part()).serialize()["parts"] == ["mine"]


def test_leading_key_from_a_parameter():
    n = forms.Named(3, None)
    assert n.serialize("first") == {"name": "first", "a": 3, "b": None}
    assert n.serialize(name=None) == {"name": None, "a": 3, "b": None}
    assert forms.Named.serialize.__annotations__ == {"name": "unicode", "return": "dict"}

    class Text(str):
        pass

    with pytest.raises(TypeError, match=r"^Argument 'name' has incorrect type \(expected str, got Text\)$"):
        n.serialize(Text("x"))
    with pytest.raises(TypeError, match="takes exactly 2 positional arguments"):
        n.serialize()


def test_own_keys_before_the_base():
    assert forms.Ahead(1, 2, 3).base_serialize() == {"c": 3, "b": 2, "a": 1}
    assert list(forms.Ahead(1, 2, 3).base_serialize()) == ["c", "b", "a"]

    class Pairs(forms.Named):
        def base_serialize(self):
            return [("a", "own a"), ("z", 0)]

    class Later(forms.Ahead, Pairs):
        pass

    # the MRO's next method is the Python one; a result that is no dict is updated from
    assert Later().base_serialize() == {"c": 3, "b": 3, "a": "own a", "z": 0}


@pytest.mark.parametrize("items, stored", [
    ((1, 2), (1, 2)), ([1, 2, 3], (1, 2, 3)), (iter("ab"), ("a", "b")), ((v for v in [7]), (7,)),
])
def test_rebound_parameter_seen_by_the_later_steps(items, stored):
    r = forms.Rebound(items, "t")
    assert vars(r) == {"_a": stored, "_b": "t", "_items": stored, "_tag": "t"}
    assert r._items == stored and type(r._items) is tuple


def test_rebound_parameter_checked_once_read():
    with pytest.raises(ValueError, match=r"^at most 3 items \(4\)$"):
        forms.Rebound(iter(range(4)))
    with pytest.raises(TypeError, match="'int' object is not iterable"):
        forms.Rebound(5)
    assert forms.Rebound()._items == ()


def test_labels_from_a_module_table_and_from_the_object():
    table = {Tone.LOUD: "own loud"}
    wire = forms.Labelled(Tone.NOISY, table).serialize()
    assert wire == {"tone": (1, "LOUD tone"), "own": (1, "own loud")}
    with pytest.raises(AttributeError, match="'NoneType' object has no attribute 'value'"):
        forms.Labelled(None, {}).serialize()  # no None case
    with pytest.raises(KeyError):
        forms.Labelled(Tone.SOFT, table).serialize()

    class NoneFirst(forms.Labelled):
        @property
        def _tone(self):
            return None

        @_tone.setter
        def _tone(self, value):
            pass

    with pytest.raises(AttributeError):
        NoneFirst(Tone.SOFT, {}).serialize()
    assert list(vars(forms.Labelled))[1:3] == ["KINDS", "__init__"]
    assert forms.Labelled.KINDS == (Tone.SOFT,)


def test_value_label_of_keeps_none_and_reads_the_table_given():
    assert forms.Labelled(None, {}).own_label() == {"own": None}
    assert forms.Labelled(None).own_label() == {"own": None}  # the table is not read for None
    with pytest.raises(TypeError):
        forms.Labelled(Tone.SOFT).own_label()  # dict(None), read for a member
    assert forms.Labelled(Tone.SHRILL, {Tone.SHRILL: "x"}).own_label() == {"own": (2, "x")}

    class Mine(forms.Labelled):
        @property
        def naming(self):
            return {Tone.SOFT: "mine"}

    assert Mine(Tone.SOFT).own_label() == {"own": (0, "mine")}
    with pytest.raises(AttributeError, match="'int' object has no attribute 'value'"):
        forms.Labelled(3, {3: "three"}).own_label()
