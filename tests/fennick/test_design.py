"""Section prototypes, members and the design model builder."""

import pytest

import tarnel.external.fennick.fennick as ff

SQUARE = [(0, 0), (1, 0), (1, 1)]


@pytest.fixture
def model():
    return ff.Model()


@pytest.fixture
def materials(model):
    return (model.create_concrete_material(ff.ConcreteMaterial.C30_37),
            model.create_reinforcement_material(ff.ReinforcementMaterial.B_500B))


def test_prototypes():
    rect = ff.RectSection(0.5, 1)
    assert (rect._width, rect._height, type(rect._height)) == (0.5, 1.0, float)
    assert rect._type is ff.CrossSectionType.RECT
    first = rect._parameters
    assert first == {"Width": 0.5, "Height": 1.0} and list(first) == ["Width", "Height"]
    first["Width"] = 9
    assert rect._parameters is not first and rect._parameters["Width"] == 0.5
    shape = ff.GeneralShape(SQUARE)
    assert (shape._openings, shape._parameters, shape._type) == (
        None, {}, ff.CrossSectionType.GENERAL)
    assert shape._outline is SQUARE
    assert isinstance(rect, ff.SectionPrototype1D) and isinstance(shape, ff._SectionPrototype)
    ff.GeneralShape([(0, 0), (1, 0)])


@pytest.mark.parametrize("make", [
    lambda: ff.RectSection(0.3), lambda: ff.RectSection(0.3, 0.6, 0.1),
    lambda: ff.RectSection("0.3", 0.6), lambda: ff.RectSection(None, 0.6),
    lambda: ff.GeneralShape(SQUARE, [SQUARE]), lambda: ff._SectionPrototype(),
    lambda: ff.SectionPrototype1D(), lambda: ff._SectionPrototype2D(0.2),
])
def test_prototype_refusals(make):
    with pytest.raises(TypeError):
        make()


def test_abstract_bodies_and_2d_base():
    class Plate(ff._SectionPrototype2D):
        def __init__(self, thickness):
            super().__init__(thickness)

        _type = property(lambda self: super()._type)
        _parameters = property(lambda self: {})

    plate = Plate(1)
    assert plate._thickness == 1.0
    with pytest.raises(NotImplementedError):
        plate._type


def test_member_forwarding(model, materials):
    concrete, steel = materials
    beam = model.create_beam(ff.RectSection(0.3, 0.5), concrete)
    assert (beam.bars, beam.stirrups, beam.extremes) == ([], [], [])
    beam.create_bar((0.0, 0.1), 1, steel)
    beam.create_bar((0.1, 0.1), 0.02, steel)
    bars = beam.bars
    assert [b.diameter for b in bars] == [1.0, 0.02]
    bars.clear()
    assert len(beam.bars) == 2
    beam.create_bar_layer(origin=(0.0, 0.0), diameter=0.016, material=steel, number_of_bars=3,
                          delta_y=0.2)
    assert [b.coordinates for b in beam.bars[2:]] == [(0.0, 0.0), (0.1, 0.0), (0.2, 0.0)]
    beam.create_stirrup([(0, 0), ((1, 1), (0.5, 0.7))], 0.008, steel, 0.2)
    stirrup = beam.stirrups[0]
    assert (stirrup.shear_check, stirrup.torsion_check, stirrup.mandrel_diameter_factor,
            stirrup.anchorage_length) == (False, False, 1.0, 0.0)
    beam.create_extreme()
    beam.create_extreme(description="")
    beam.create_extreme(description="own")
    assert [e.description for e in beam.extremes] == ["S1 - E 1", "S1 - E 2", "own"]


@pytest.mark.parametrize("call, error, message", [
    (lambda b, s: b.create_bar((0, 0), None, s), TypeError, "must be real number"),
    (lambda b, s: b.create_bar_layer(origin=(0, 0), diameter=0.01, material=s, number_of_bars=1,
                                     delta_y=1), ValueError, "'number_of_bars' should be > 1"),
    (lambda b, s: b.create_bar_layer(origin=(0, 0), diameter=0.01, material=s, number_of_bars=2),
     ValueError, "Either 'delta_y' or 'delta_z' should be defined"),
    (lambda b, s: b.create_bar_layer((0, 0), 0.01, s, 2), TypeError, "positional"),
    (lambda b, s: b.create_stirrup([((1, 1), (0.5, 0.7))], 0.008, s, 0.2), ValueError,
     "First entry of 'points' is the start-point"),
    (lambda b, s: b.create_stirrup([(0, 0)], 0.008, s, "x"), TypeError, "must be real number"),
    (lambda b, s: b.create_extreme(description=1), TypeError,
     r"Argument 'description' has incorrect type \(expected str, got int\)"),
])
def test_member_refusals(model, materials, call, error, message):
    concrete, steel = materials
    beam = model.create_beam(ff.RectSection(0.3, 0.5), concrete)
    with pytest.raises(error, match=message):
        call(beam, steel)
    assert (beam.bars, beam.stirrups, beam.extremes) == ([], [], [])


@pytest.mark.parametrize("builder, cls, member_type", [
    ("create_beam", ff.Beam, 1), ("create_compression_member", ff.CompressionMember, 2),
    ("create_one_way_slab", ff.OneWaySlab, 4),
])
def test_member_builders(model, materials, builder, cls, member_type):
    concrete, _ = materials
    member = getattr(model, builder)(ff.RectSection(0.3, 0.5), concrete)
    assert type(member) is cls and isinstance(member, ff.Member)
    doc = model._serialize()
    section = doc["cross_section_list"][0]
    assert section == ["CrossSectionParameter", {
        "id": 1, "name": "", "cross_section_type": 27,
        "material": {"type_name": "MatConcrete", "id": 1},
        "parameters": {"Width": 0.3, "Height": 0.5}}]
    assert doc["reinforced_cross_section_list"][0][1]["name"] == "R1"
    assert doc["check_member_list"][0][1]["name"] == "M 1"
    assert doc["check_section_list"][0][1]["description"] == "S1"
    assert doc["attribute_list"][0] == ["ConcreteMemberDataEc2", {
        "element": {"type_name": "CheckMember", "id": 1}, "member_type": member_type,
        "two_way_slab_type": 0, "calculation_setup": {}, "exposure_class_data": {}}]


def test_member_names_and_options(model, materials):
    concrete, _ = materials
    setup, exposure = ff.CalculationSetup(), ff.ExposureClassesDataEc2()
    shape = ff.RectSection(0.3, 0.5)
    model.create_beam(shape, concrete, name="N", rcs_name="R", design_member_name="D",
                      calculation_control=setup, exposure_classes=exposure, coeff_kx=0.5)
    model.create_beam(shape, concrete)
    assert [s.id for s in model._cross_section_list] == [1, 2]
    assert model._cross_section_list[0]._name == ""
    assert model._check_section_list[0]._description == "N"
    assert model._reinforced_cross_section_list[0]._name == "R"
    assert model._check_member_list[0].name == "D"
    data = model._attribute_list[0]
    assert data._calculation_setup is setup and data._exposure_class_data is exposure
    assert data._coeff_kx_for_wmax == 0.5


@pytest.mark.parametrize("keyword", ["name", "rcs_name", "design_member_name"])
def test_member_text_refusals(model, materials, keyword):
    with pytest.raises(TypeError, match=f"Argument '{keyword}' has incorrect type"):
        model.create_beam(ff.RectSection(0.3, 0.5), materials[0], **{keyword: 1})
    assert model._cross_section_list == []


def test_general_shape_members(model, materials):
    concrete, _ = materials
    outline = [(0, 0), (1, 0)]
    with pytest.raises(ValueError, match="'outline' of subcomponent of CrossSectionComponent "
                                         "should have at least three points"):
        model.create_beam(ff.GeneralShape(outline), concrete)
    assert len(model._cross_section_list) == 1 and model._reinforced_cross_section_list == []
    outline.append((1, 1))
    member = model.create_beam(ff.GeneralShape(outline), concrete)
    section = model._cross_section_list[1]
    assert (section.id, section._name, len(section._components)) == (2, "", 1)
    assert member._rcs._cross_section.id == 2
    with pytest.raises(ValueError, match="'openings'"):
        model.create_beam(ff.GeneralShape(SQUARE, openings=[[(0, 0)]]), concrete)


def test_design_materials(model):
    c = model.create_concrete_material(ff.ConcreteMaterial.C30_37, fck=0)
    assert (c.id, c._name, c._fck, c._e_modulus) == (1, "C30/37", 30000000.0, 32800000000.0)
    r = model.create_reinforcement_material(ff.ReinforcementMaterial.B_500B, fyk=600)
    assert (r._fyk, r._ftk_by_fyk, r._ftk) == (600000000.0, 1.08, 648000000.0)
    with pytest.raises(KeyError):
        model.create_reinforcement_material(ff.ConcreteMaterial.C30_37)
    with pytest.raises(TypeError):
        model.create_reinforcement_material(ff.ReinforcementMaterial.B_500B, "n", 1.0)
    with pytest.raises(TypeError):
        model.create_reinforcement_material(ff.ReinforcementMaterial.B_500B, e_modulus=None)
    assert len(model._mat_reinforcement_list) == 1
