"""The model base: its declaration, the registries with their creators, limits and views, the
default materials, the completeness test and the model document."""

import abc
import inspect
import typing

import pytest

import tarnel.external.brondel as br
from tarnel.core import Color
from tarnel.errors import ModelError

Model = br._Model
SEQUENCE = br.ConstructionSequence.CPT_EXCAVATION_INSTALL
MEMBERS = ["_SOIL_VERSION", "_BRONDEL_VERSION", "__init__", "materials", "profiles",
           "pile_types", "piles", "_default_materials", "_cone_resistance_reduction_type",
           "generate_input_file", "_generate_input", "_validate", "_create_material",
           "_create_default_materials", "_create_profile", "_cpt_from_gef_data",
           "_create_pile_type", "_create_pile", "_serialize", "_serialize_materials",
           "_serialize_profiles", "_serialize_pile_types", "_serialize_piles"]


def row(name, soil=br.SoilType.SAND, code=255):
    return (name, soil, 18.0, 20.0, 30.0, 1.0, 2.0, 0.5, 0.25, 0.1, Color.from_hollant(code))


class Concrete(Model):
    """A model kind of the tests: rows given per class, the base document with a type in front."""

    rows = [row("Sand"), row("BClay", br.SoilType.CLAY, 12)]
    reads = 0

    @property
    def _default_materials(self):
        type(self).reads += 1
        return list(self.rows)

    def _serialize(self):
        return {"model_type": 7, **super()._serialize()}


def options():
    return br.BearingPilesCalculationOptions(br.CalculationType.COMPLETE_CALCULATION, True, 120,
                                             cpt_test_level=-1.0)


def model(defaults=False, reduction=None):
    return Concrete(SEQUENCE, options(), -2, reduction, create_default_materials=defaults)


def material():
    return br._Material(br.SoilType.SAND, 18, 20)


def profile(*materials):
    cpt = br._CPT([[0.0, 1.0]], 0.5, imported=False)
    return br._Profile(cpt, [br.ProfileLayer(-i, m) for i, m in enumerate(materials)], 0, 0, 0)


def pile_type():
    config = br._BearingPileTypeConfig(br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE)
    return br._PileType(br.RoundPile(0.4), config)


def test_declaration():
    assert list(vars(Model))[1:len(MEMBERS) + 1] == MEMBERS
    assert type(Model) is abc.ABCMeta and Model.__bases__ == (object,)
    assert Model.__doc__ is None
    assert Model.__abstractmethods__ == {"_default_materials", "_serialize"}
    assert (Model._SOIL_VERSION, Model._BRONDEL_VERSION) == (1003, 1011)
    sig = inspect.signature(Model.__init__)
    assert list(sig.parameters) == ["self", "construction_sequence", "calculation_options",
                                    "excavation_level", "reduction_cone_resistance",
                                    "create_default_materials"]
    assert sig.parameters["create_default_materials"].kind is inspect.Parameter.KEYWORD_ONLY
    assert Model.__init__.__defaults__ == (None,)
    assert Model.__init__.__kwdefaults__ == {"create_default_materials": True}
    assert Model.__init__.__annotations__ == {
        "construction_sequence": br.ConstructionSequence,
        "calculation_options": br._CalculationOptions, "excavation_level": float,
        "reduction_cone_resistance": float, "create_default_materials": bool, "return": None}
    for name in ["materials", "profiles", "pile_types", "piles", "_default_materials",
                 "_cone_resistance_reduction_type"]:
        assert isinstance(vars(Model)[name], property) and vars(Model)[name].fset is None
    assert Model.materials.fget.__annotations__["return"] == typing.Dict[str, typing.Dict[
        str, typing.Any]]
    assert Model._default_materials.fget.__annotations__["return"] == typing.List[tuple]
    assert Model._create_profile.__annotations__ == {"name": str, "profile": br._Profile,
                                                     "return": None}
    assert Model._generate_input.__defaults__ == (None,)
    with pytest.raises(TypeError, match="abstract"):
        Model(SEQUENCE, options(), 0)


def test_construction():
    opts = options()
    m = Concrete(SEQUENCE, opts, -2, 1.5, create_default_materials=False)
    assert list(vars(m)) == ["_construction_sequence", "_calculation_options",
                             "_excavation_level", "_reduction_cone_resistance", "_materials",
                             "_profiles", "_pile_types", "_piles"]
    assert m._calculation_options is opts and m._construction_sequence is SEQUENCE
    assert m._excavation_level == -2.0 and type(m._excavation_level) is float
    assert (m.materials, m.profiles, m.pile_types, m.piles) == ({}, [], [], [])
    with pytest.raises(TypeError):
        Concrete(SEQUENCE, opts, "-2")
    with pytest.raises(TypeError):
        Concrete(SEQUENCE, opts, -2, None, False)


def test_default_materials_read_once_in_order():
    Concrete.reads = 0
    m = Concrete(SEQUENCE, options(), 0)
    assert Concrete.reads == 1
    assert list(m._materials) == ["Sand", "BClay"]
    clay = m._materials["BClay"]
    assert (clay._soil_type, clay._gam_dry, clay._gam_wet, clay._phi, clay._cohesion, clay._cu,
            clay._cc, clay._ca, clay._e0) == (br.SoilType.CLAY, 18.0, 20.0, 30.0, 1.0, 2.0, 0.5,
                                              0.25, 0.1)
    assert clay._color is Concrete.rows[1][10]
    assert m.materials == {name: mat.serialize() for name, mat in m._materials.items()}


@pytest.mark.parametrize("rows, error, message", [
    ([row("a"), row("a")], ModelError, "Material with name 'a' already exists"),
    ([row("x" * 26)], ModelError, "Name of material can be max. 25 characters long"),
    ([row("a")[:10]], ValueError, None),
])
def test_default_material_failures(monkeypatch, rows, error, message):
    monkeypatch.setattr(Concrete, "rows", rows)
    with pytest.raises(error) as info:
        Concrete(SEQUENCE, options(), 0)
    if message is not None:
        assert str(info.value) == message


def test_material_rules():
    m = model()
    m._create_material("x" * 25, material())
    with pytest.raises(ModelError, match=r"^Name of material can be max\. 25 characters long$"):
        m._create_material("y" * 26, material())
    with pytest.raises(ModelError, match=r"^Material with name 'x{25}' already exists$"):
        m._create_material("x" * 25, material())
    with pytest.raises(TypeError):
        m._create_material(None, material())
    with pytest.raises(TypeError):
        m._create_material(type("S", (str,), {})("s"), material())
    m._create_material(name="é", material=material())
    assert list(m._materials) == ["x" * 25, "é"]


def test_profile_rules():
    m = model()
    m._create_material("Sand", material())
    with pytest.raises(ModelError) as info:
        m._create_profile("P", profile("Sand", "sand"))
    assert str(info.value) == "Material with name 'sand' does not exist (layer 2)."
    assert m._profiles == {}
    m._create_profile("P", profile())
    m._create_profile(None, profile("Sand"))
    with pytest.raises(ModelError, match=r"^Profile with name 'None' already exists$"):
        m._create_profile(None, profile())
    assert list(m._profiles) == ["P", None]
    for i in range(348):
        m._create_profile(str(i), profile())
    with pytest.raises(ModelError) as info:
        m._create_profile("P", profile())
    assert str(info.value) == "Maximum number of profiles is 350 (currently: 350)"


def test_pile_type_and_pile_rules():
    m = model()
    first = pile_type()
    m._create_pile_type("T", first)
    with pytest.raises(ModelError, match=r"^Pile type with name 'T' already exists$"):
        m._create_pile_type("T", pile_type())
    assert m._pile_types == {"T": first}
    m._create_pile("T", br._Pile(0, 0))
    m._create_pile("x" * 10, br._Pile(0, 0))
    with pytest.raises(ModelError, match=r"^Name of pile can be max\. 10 characters long$"):
        m._create_pile("x" * 11, br._Pile(0, 0))
    with pytest.raises(TypeError):
        m._create_pile(None, br._Pile(0, 0))
    for i in range(198):
        m._create_pile(str(i), br._Pile(i, 0))
    for name, message in [("T", "Pile with name 'T' already exists"),
                          ("x" * 11, "Name of pile can be max. 10 characters long"),
                          ("new", "Maximum number of piles reached (200)")]:
        with pytest.raises(ModelError) as info:
            m._create_pile(name, br._Pile(0, 0))
        assert str(info.value) == message
    assert len(m._piles) == 200


@pytest.mark.parametrize("fill, message", [
    ((), "Invalid model: create or import at least 1 profile."),
    (("pile_types", "piles"), "Invalid model: create or import at least 1 profile."),
    (("profiles",), "Invalid model: create at least 1 pile type."),
    (("profiles", "pile_types"), "Invalid model: create at least 1 pile."),
    (("profiles", "pile_types", "piles"), None),
])
def test_validate(fill, message):
    m = model()
    for registry in fill:
        getattr(m, "_" + registry)["a"] = object()
    if message is None:
        assert m._validate() is None
    else:
        with pytest.raises(ModelError) as info:
            m._validate()
        assert str(info.value) == message


@pytest.mark.parametrize("distance, kind", [
    (None, "SAFE"), (2.5, "BEGEMANN"), (3, "BEGEMANN"), (True, "BEGEMANN"), ("2", "MANUAL"),
])
def test_reduction_type(distance, kind):
    assert model(reduction=distance)._cone_resistance_reduction_type is getattr(
        br._ReductionConeResistance, kind)


def filled():
    m = model()
    for name in ["Sand", "Clay", "BClay"]:
        m._create_material(name, material())
    m._create_profile("P", profile("Clay"))
    m._create_pile_type("T", pile_type())
    m._create_pile("1", br._Pile(1, 2))
    return m


def test_views():
    m = filled()
    assert m.materials == m._serialize_materials() == {
        k: v.serialize() for k, v in m._materials.items()}
    assert m.profiles == [m._profiles["P"].serialize("P")]
    assert m.pile_types == [m._pile_types["T"].serialize("T")]
    assert m.piles == [m._piles["1"].serialize("1")]
    first = m.piles
    first.append(None)
    assert m.piles is not first and len(m.piles) == 1


@pytest.mark.parametrize("distance, kind, written", [(None, 0, 0), (1.5, 1, 1.5), (0, 1, 0)])
def test_document(distance, kind, written):
    m = filled()
    m._reduction_cone_resistance = distance
    doc = m._serialize()
    assert list(doc) == ["model_type", "construction_sequence", "calculation_options",
                         "excavation_level", "cone_resistance_reduction_type",
                         "reduction_cone_resistance", "soil_names", "soils", "profiles",
                         "pile_types", "piles"]
    assert doc["construction_sequence"] == 1
    assert doc["calculation_options"] == m._calculation_options._serialize()
    assert doc["excavation_level"] == -2.0
    assert doc["cone_resistance_reduction_type"] == kind
    assert doc["reduction_cone_resistance"] == written
    assert type(doc["reduction_cone_resistance"]) is type(written)
    assert doc["soil_names"] == ["BClay", "Clay", "Sand"]
    assert list(doc["soils"]) == ["Sand", "Clay", "BClay"]
    assert (doc["profiles"], doc["pile_types"], doc["piles"]) == (m.profiles, m.pile_types,
                                                                  m.piles)
    assert m._serialize() == doc and m._serialize() is not doc


def test_generate_input():
    m = filled()
    base = m._serialize()
    for doc in [m._generate_input(), m._generate_input(None), m._generate_input(metadata=None)]:
        assert list(doc) == [*base, "metadata"]
        assert doc["metadata"] == br.Metadata()._serialize()
    given = br.Metadata(title_1="t")
    assert m._generate_input(given)["metadata"] == given._serialize()


def test_document_errors():
    m = model()
    m._construction_sequence = 1
    with pytest.raises(AttributeError):
        m._serialize()
