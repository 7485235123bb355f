"""The model document's text against json.dumps on a generated corpus of models: names and values
with non-ASCII text, lone surrogates and control characters, NaN and the infinities, big
integers, subclasses of int, float and str (also with their own repr), nested lists, tuples and
dicts with keys of every kind, and refused values (the same error type and message). The text is
the one generate_input_file writes with the shared JSON writer, taken where it is uploaded."""

import decimal
import json
import math

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import tarnel.external.brondel as br

from tests.scale import examples


class Int(int):
    pass


class IntRepr(int):
    def __repr__(self):
        return "IntRepr"

    __str__ = __repr__


class Float(float):
    pass


class FloatRepr(float):
    def __repr__(self):
        return "FloatRepr"

    __str__ = __repr__


class Str(str):
    pass


class StrRepr(str):
    def __repr__(self):
        return "StrRepr"

    __str__ = __repr__


class Uploaded(Exception):
    """Ends generate_input_file once its text is uploaded."""


class CapturingAPI:
    texts = []

    def _upload_temporary_file(self, stream):
        self.texts.append(stream.getvalue())
        raise Uploaded


def outcome(write):
    """The text, or the type and message of the error."""
    try:
        return write()
    except Uploaded:
        return CapturingAPI.texts.pop()
    except Exception as error:
        return type(error), str(error)


def circular():
    items = [1]
    items.append(items)
    return items


TEXT = st.one_of(
    st.text(max_size=12),
    st.text(st.characters(codec=None, categories=None), max_size=8),  # surrogates too
    st.sampled_from(["", "é", "Zand é", "\x00\x1f\x7f\"\\/", "\ud800", "a\udfffb", "😀",
                     "\u2028\u2029", "Título"]),
)
FLOATS = st.one_of(st.floats(), st.sampled_from([math.nan, math.inf, -math.inf, -0.0, 5e-324,
                                                 1e16, 1e22, 0.1, 1.7976931348623157e308]))
INTS = st.one_of(st.integers(-10**6, 10**6), st.integers(-2**200, 2**200),
                 st.sampled_from([2**63, -2**63 - 1, 2**64, 10**4300 // 10**4000]))
LEAVES = st.one_of(
    st.none(), st.booleans(), INTS, FLOATS, TEXT,
    INTS.map(Int), st.integers(-5, 5).map(IntRepr), FLOATS.map(Float),
    FLOATS.map(FloatRepr), TEXT.map(Str), TEXT.map(StrRepr),
)
KEYS = st.one_of(TEXT, TEXT.map(Str), st.none(), st.booleans(), INTS, FLOATS, INTS.map(Int),
                 FLOATS.map(Float))
# Values the writer refuses, as json.dumps does: its TypeError for an object it cannot write or
# a key of another kind, its ValueError for a circular container or an integer of too many
# digits.
REFUSED = st.one_of(
    st.sampled_from([object, set, bytes, complex, frozenset]).map(lambda make: make()),
    st.just(decimal.Decimal("1.5")), st.just(br.SoilType.SAND), st.just(br.RoundPile(0.4)),
    st.builds(circular), st.builds(lambda k: {(k,): 1}, INTS),
    st.just(10**5000), st.just({10**5000: 1}),  # past the interpreter's digit limit
    st.builds(lambda k: {b"k": k}, INTS),
)
VALUES = st.recursive(
    LEAVES,
    lambda inner: st.one_of(st.lists(inner, max_size=4), st.lists(inner, max_size=4).map(tuple),
                            st.dictionaries(KEYS, inner, max_size=4)),
    max_leaves=12,
)



@st.composite
def holding_refused(draw):
    """A refused value alone, or inside a list, tuple or dict of values that can be written."""
    value = draw(REFUSED)
    for _ in range(draw(st.integers(0, 3))):
        items = draw(st.lists(VALUES, max_size=3))
        at = draw(st.integers(0, len(items)))
        items.insert(at, value)
        kind = draw(st.sampled_from(["list", "tuple", "dict"]))
        if kind == "dict":
            keys = draw(st.lists(TEXT, min_size=len(items), max_size=len(items), unique=True))
            value = dict(zip(keys, items))
        else:
            value = items if kind == "list" else tuple(items)
    return value

NUMBER = st.one_of(st.integers(-50, 50), st.floats(-50, 50), st.integers(-50, 50).map(Int),
                   st.floats(-50, 50).map(Float))


def bearing_options():
    return br.BearingPilesCalculationOptions(br.CalculationType.COMPLETE_CALCULATION, True, 120,
                                             cpt_test_level=-1.0)


def tension_options():
    return br.TensionPilesCalculationOptions(br.CalculationType.INDICATION_BEARING_CAPACITY, False,
                                             10, trajectory_begin_end_interval=(0, -20, -0.5))


@st.composite
def models(draw):
    """A complete model of either kind over generated names and numbers."""
    tension = draw(st.booleans())
    names = draw(st.lists(TEXT.filter(lambda name: len(name) <= 10), min_size=3, max_size=6,
                          unique=True))
    material, profile, pile_type, pile = names[0], names[1], names[2], names[-1]
    defaults = draw(st.booleans())
    if tension:
        m = br.TensionPilesModel(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, tension_options(),
                                 draw(NUMBER), draw(st.one_of(st.none(), NUMBER)),
                                 create_default_materials=defaults)
    else:
        m = br.BearingPilesModel(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, bearing_options(),
                                 draw(NUMBER), draw(st.one_of(st.none(), NUMBER)),
                                 create_default_materials=defaults)
    m.create_material(material, br.SoilType.SAND, draw(NUMBER), draw(NUMBER), draw(NUMBER))
    layers = [br.ProfileLayer(0, material),
              br.ProfileLayer(-5, "Undetermined" if defaults else material)]
    rows = draw(st.lists(st.tuples(NUMBER, NUMBER), min_size=1, max_size=5))
    if tension:
        m.create_profile(profile, layers, draw(NUMBER), draw(NUMBER), rows, -1, -10, -4)
        m.create_pile_type(pile_type, br.RoundPile(0.4), br.PileType.SCREW_WITH_GROUT,
                           br.PileTypeClayLoamPeat.ACCORDING_TO_STANDARD,
                           br.PileMaterial.CONCRETE)
        m.create_pile(pile, draw(NUMBER), draw(NUMBER), -3, (draw(NUMBER), draw(NUMBER)))
    else:
        m.create_profile(profile, layers, draw(NUMBER), draw(NUMBER), rows, -1, -10, 1, 0, -3, 0.1)
        m.create_pile_type(pile_type, br.RoundPile(0.4), br.PileType.BORED_DRILLING,
                           br.PileSlipLayer.NONE)
        m.create_pile(pile, draw(NUMBER), draw(NUMBER), 0, 0, 100, 80)
    return m


# Attributes that the document holds as they are: (what holds it, attribute).
PLACES = [
    lambda m, md: (m, "_excavation_level"),
    lambda m, md: (m._calculation_options, "_surcharge"),
    lambda m, md: (next(iter(m._materials.values())), "_gam_dry"),
    lambda m, md: (next(iter(m._profiles.values())), "_x"),
    lambda m, md: (next(iter(m._piles.values())), "_y"),
    lambda m, md: (md, "_title_1"),
    lambda m, md: (md, "_location"),
]


def metadata(title, location):
    return br.Metadata(title_1=title, location=location)


@pytest.fixture
def capture(monkeypatch):
    monkeypatch.setattr(br, "API", CapturingAPI)
    CapturingAPI.texts.clear()


def test_places_are_written_as_they_are(capture):
    marker = 987654.321
    m = br.BearingPilesModel(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, bearing_options(), 0)
    m.create_material("M", br.SoilType.SAND, 18, 20, 30)
    m.create_profile("P", [br.ProfileLayer(0, "M")], 0, 0, [(0, 1)], -1, -10, 1, 0, -3, 0.1)
    m.create_pile_type("T", br.RoundPile(0.4), br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE)
    m.create_pile("1", 1, 2, 0, 0, 100, 80)
    for place in PLACES:
        md = br.Metadata()
        holder, name = place(m, md)
        kept = getattr(holder, name)
        setattr(holder, name, marker)
        assert json.dumps(marker) in outcome(lambda: m.generate_input_file(md)).decode()
        setattr(holder, name, kept)


@settings(max_examples=examples(150))
@given(m=models(), title=TEXT, location=TEXT,
       placed=st.lists(st.tuples(st.sampled_from(PLACES), VALUES), max_size=3),
       special=st.tuples(st.sampled_from(PLACES), st.one_of(FLOATS, FLOATS.map(Float), INTS)))
def test_document_text_is_json_dumps(capture, m, title, location, placed, special):
    md = metadata(title, location)
    for place, value in [special, *placed]:
        holder, name = place(m, md)
        setattr(holder, name, value)
    written = outcome(lambda: m.generate_input_file(md))
    expected = outcome(lambda: json.dumps(m._generate_input(md)).encode())
    assert written == expected


@settings(max_examples=examples(100))
@given(m=models(), place=st.sampled_from(PLACES), value=holding_refused(),
       placed=st.lists(st.tuples(st.sampled_from(PLACES), VALUES), max_size=2))
def test_refused_values_raise_as_json_dumps(capture, m, place, value, placed):
    md = br.Metadata()
    for other, written in placed:
        holder, name = other(m, md)
        setattr(holder, name, written)
    holder, name = place(m, md)
    setattr(holder, name, value)
    refused = outcome(lambda: m.generate_input_file(md))
    assert type(refused) is tuple and CapturingAPI.texts == []
    assert refused == outcome(lambda: json.dumps(m._generate_input(md)))
