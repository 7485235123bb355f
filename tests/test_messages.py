"""Refusals that quote a caller's text keep its lone surrogates, as an f-string does, in every
module: the intended exception and message, never a UnicodeEncodeError of building it."""

import pytest

import tarnel.external.brondel as br
import tarnel.external.kestrum as ks
import tarnel.external.melvar.melvar as mm
import tarnel.external.sedrona as sd
import tarnel.parametrization as p
from tarnel.errors import ModelError

NAMES = ["\ud800", "a\udcffb"]
SETTLEMENT = (sd.CalculationModel.NEN_KOPPEJAN, sd.ConsolidationModel.TERZAGHI)


def piles():
    options = br.BearingPilesCalculationOptions(br.CalculationType.COMPLETE_CALCULATION, True, 120,
                                                cpt_test_level=-1.0)
    return br.BearingPilesModel(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, options, -2)


# (model, creator given the model and a name, error, message for the name taken)
DUPLICATES = {
    "sedrona material": (lambda: sd.Model1D(*SETTLEMENT),
                         lambda m, n: m.create_material(n, 1, 2),
                         ModelError, "Material with name '{}' already exists"),
    "sedrona uniform load": (lambda: sd.Model1D(*SETTLEMENT),
                             lambda m, n: m.create_uniform_load(n, 1, 18, 2, 3),
                             ModelError, "Load with name '{}' already exists"),
    "sedrona non-uniform load": (lambda: sd.Model2D(*SETTLEMENT, [(0, 0), (100, 0)]),
                                 lambda m, n: m.create_non_uniform_load(n, [(0, 0), (100, 0)]),
                                 ModelError, "Non-uniform load with name '{}' already exists."),
    "kestrum load case": (ks.Model, lambda m, n: m.load_cases.create(name=n),
                          ModelError, "Load case with name '{}' already exists"),
    "kestrum cross-section": (ks.Model, lambda m, n: m.cross_sections.create_circular(1, name=n),
                              ModelError, "Cross-section with name '{}' already exists"),
    "brondel material": (piles, lambda m, n: m.create_material(n, br.SoilType.SAND, 18, 20, 30),
                         ModelError, "Material with name '{}' already exists"),
    "melvar layer": (mm.Model, lambda m, n: m.create_layer(n),
                     ValueError, "Layer '{}' already exists in current model."),
}


@pytest.mark.parametrize("name", NAMES, ids=ascii)
@pytest.mark.parametrize("case", DUPLICATES)
def test_duplicate_name(case, name):
    make, create, error, message = DUPLICATES[case]
    model = make()
    create(model, name)
    with pytest.raises(error) as info:
        create(model, name)
    assert type(info.value) is error and info.value.args == (message.format(name),)


def layer_of(material):
    m = sd.Model2D(*SETTLEMENT, [(0, 0), (100, 0)])
    m.create_layer([m.create_point(0, 5), m.create_point(100, 5)], material, 0, 0)


# (call given a text, error, message)
REFUSALS = {
    "field description": (lambda n: p.TextField(n, description="x" * 201), ValueError,
                          "The 'description' in field '{}' exceeds the maximum number of "
                          "characters (201 / 200)"),
    "number variant": (lambda n: p.NumberField("N", variant=n), ValueError,
                       "NumberField '{}' is not a valid variant."),
    "sedrona layer material": (layer_of, ModelError, "Material with name '{}' does not exist"),
}


@pytest.mark.parametrize("name", NAMES, ids=ascii)
@pytest.mark.parametrize("case", REFUSALS)
def test_refusal_quotes_text(case, name):
    call, error, message = REFUSALS[case]
    with pytest.raises(error) as info:
        call(name)
    assert type(info.value) is error and info.value.args == (message.format(name),)


@pytest.mark.parametrize("name", NAMES, ids=ascii)
def test_texts_made_as_fstrings(name):
    assert repr(p.Lookup(name)) == f"Lookup('{name}')"
    with pytest.warns(UserWarning) as caught:
        p.Table("T")._generate_entity_type(name)
    assert [str(w.message) for w in caught] == [f"No columns defined on table '{name}'!"]
