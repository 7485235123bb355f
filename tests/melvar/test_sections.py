"""Model's property sets: layers, concrete updates, cross sections, spans, non-linear functions,
subsoils, orthotropy and selections."""

import inspect
import typing

import pytest

import tarnel.external.melvar.melvar as mm
import tarnel.external.melvar.object as mo

from .helpers import ARG_TYPE, MAT, registries

Model = mm.Model


@pytest.fixture
def model():
    return Model()


def plain_signature(fn):
    sig = inspect.signature(fn)
    params = [p.replace(annotation=inspect.Parameter.empty) for p in sig.parameters.values()]
    return str(sig.replace(parameters=params, return_annotation=inspect.Signature.empty))


OPT = typing.Optional
SIGNATURES = [
    ("create_layer", "(self, name=None, *, comment=None, structural_model_only=None, "
                     "current_used_activity=None)", "Layer"),
    ("update_concrete_material", "(self, object_id, name, part, thermal_expansion=None, "
                                 "unit_mass=None, wet_density=None, e_modulus=None, "
                                 "poisson=None, g_modulus=None, log_decrement=None, "
                                 "specific_heat=None, thermal_conductivity=None, *, fck=None)",
     "Concrete"),
    ("create_arbitrary_profile_span", "(self, length, type_of_css, cross_section_start, "
                                      "cross_section_end, alignment)", "ArbitraryProfileSpan"),
    ("create_rectangular_cross_section", "(self, name, material, width, height)",
     "RectangularCrossSection"),
    ("create_circular_cross_section", "(self, name, material, diameter)",
     "CircularCrossSection"),
    ("create_circular_hollow_cross_section", "(self, name, material, diameter, thickness)",
     "CircularHollowCrossSection"),
    ("create_circular_composed_cross_section",
     "(self, name, material, material_2, diameter, thickness)", "CircularComposedCrossSection"),
    ("create_numerical_cross_section",
     "(self, name, material, *, A=None, Ay=None, Az=None, AL=None, AD=None, cYUCS=None, "
     "cZUCS=None, alpha=None, Iy=None, Iz=None, Wely=None, Welz=None, Wply=None, Wplz=None, "
     "Mply_plus=None, Mply_min=None, Mplz_plus=None, Mplz_min=None, dy=None, dz=None, It=None, "
     "Iw=None, beta_y=None, beta_z=None)", "NumericalCrossSection"),
    ("create_library_cross_section", "(self, section, profile, material, *, name=None)",
     "LibraryCrossSection"),
    ("create_nonlinear_function", "(self, name, function_type, positive_end, negative_end, "
                                  "impulse)", "NonLinearFunction"),
    ("create_subsoil", "(self, name, *, stiffness, c1x=None, c1y=None, c1z=None, "
                       "nonlinear_function=None, c2x=None, c2y=None, is_drained=None, "
                       "water_air_in_clay_subgrade=None, specific_weight=None, fi=None, "
                       "sigma_oc=None, c=None, cu=None)", "Subsoil"),
    ("create_orthotropy", "(self, name, material, thickness, D11=None, D22=None, D12=None, "
                          "D33=None, D44=None, D55=None, d11=None, d22=None, d12=None, "
                          "d33=None, kxy=None, kyx=None)", "Orthotropy"),
    ("create_selection", "(self, name, objects)", "Selection"),
]


@pytest.mark.parametrize("method, signature, returns", SIGNATURES,
                         ids=[row[0] for row in SIGNATURES])
def test_signatures(method, signature, returns):
    fn = getattr(Model, method)
    assert plain_signature(fn) == signature
    assert fn.__annotations__["return"] is getattr(mo, returns)


ANNOTATIONS = [
    ("create_layer", {"name": "unicode", "comment": "unicode", "structural_model_only": bool,
                      "current_used_activity": bool}),
    ("update_concrete_material", {"object_id": "int", "name": "unicode",
                                  "part": mo.Concrete.ECPart, "thermal_expansion": "float",
                                  "fck": "float"}),
    ("create_arbitrary_profile_span", {"length": "float",
                                       "type_of_css": mo.ArbitraryProfileSpan.TypeOfCss,
                                       "cross_section_start": mo.CrossSection,
                                       "cross_section_end": mo.CrossSection,
                                       "alignment": mo.ArbitraryProfileSpan.Alignment}),
    ("create_circular_composed_cross_section", {"name": "unicode", "material": mo.Material,
                                                "material_2": mo.Material, "diameter": "float",
                                                "thickness": "float"}),
    ("create_numerical_cross_section", {"A": "float", "beta_z": "float"}),
    ("create_library_cross_section", {"section": mo.LibraryCrossSection.Section,
                                      "profile": "unicode", "material": mo.Material,
                                      "name": "unicode"}),
    ("create_nonlinear_function", {"function_type": mo.NonLinearFunction.Type,
                                   "positive_end": mo.NonLinearFunction.Support,
                                   "negative_end": mo.NonLinearFunction.Support,
                                   "impulse": typing.List[typing.Tuple[float, float]]}),
    ("create_subsoil", {"stiffness": "float", "c1z": mo.Subsoil.C1z,
                        "nonlinear_function": mo.NonLinearFunction, "is_drained": bool,
                        "cu": "float"}),
    ("create_orthotropy", {"material": mo.Material, "thickness": "float", "kyx": "float"}),
    ("create_selection", {"name": "unicode", "objects": typing.List[mo.MelvarObject]}),
]


@pytest.mark.parametrize("method, expected", ANNOTATIONS, ids=[row[0] for row in ANNOTATIONS])
def test_annotations(method, expected):
    annotations = getattr(Model, method).__annotations__
    for param, annotation in expected.items():
        assert annotations[param] == annotation, param


# Layers ---------------------------------------------------------------------------------------

def test_layers_get_default_names(model):
    first, second = model.create_layer(), model.create_layer("")
    assert (first.name, first.object_id, second.name, second.object_id) == (
        "Layer1", 1, "Layer2", 2)
    assert model._layers == {"Layer1": first, "Layer2": second}
    assert type(first) is mo.Layer


def test_layer_values_passed_on(model):
    layer = model.create_layer("L", comment="c", structural_model_only=True,
                               current_used_activity=0)
    assert (layer._comment, layer._structural_model_only, layer._current_used_activity) == (
        "c", True, 0)
    assert model.create_layer()._comment is None


def test_duplicate_layer_names(model):
    model.create_layer("a")
    before = registries(model)
    with pytest.raises(ValueError) as info:
        model.create_layer("a")
    assert str(info.value) == "Layer 'a' already exists in current model."
    assert registries(model) == before


def test_default_name_collides_with_a_given_one(model):
    model.create_layer("Layer2")
    for _ in range(2):
        with pytest.raises(ValueError, match="^Layer 'Layer2' already exists in current model.$"):
            model.create_layer()
    assert len(model.layers) == 1
    model.create_layer("other")
    assert model.create_layer().name == "Layer3"


@pytest.mark.parametrize("kwargs, param, got", [
    ({"name": 1}, "name", "int"),
    ({"name": "n", "comment": b"c"}, "comment", "bytes"),
    ({"name": 2, "comment": 3}, "name", "int"),
])
def test_layer_text_arguments(model, kwargs, param, got):
    with pytest.raises(TypeError) as info:
        model.create_layer(**kwargs)
    assert str(info.value) == ARG_TYPE.format(param, got)


# Concrete updates -----------------------------------------------------------------------------

def test_concrete_updates_keep_the_callers_id(model):
    first = model.update_concrete_material(7, "C30/37", mo.Concrete.ECPart.GENERAL)
    second = model.update_concrete_material(7, "C30/37", mo.Concrete.ECPart.GENERAL)
    assert model.concrete_materials == (first, second)
    assert (first.object_id, second.object_id) == (7, 7)
    assert type(first) is mo.Concrete and first.ec_part is mo.Concrete.ECPart.GENERAL
    for prop in ("thermal_expansion", "unit_mass", "wet_density", "e_modulus", "poisson",
                 "g_modulus", "log_decrement", "specific_heat", "thermal_conductivity", "fck"):
        assert getattr(first, prop) is None


def test_concrete_update_passes_every_property(model):
    values = list(range(1, 10))
    concrete = model.update_concrete_material("id", None, mo.Concrete.ECPart.BRIDGES, *values,
                                              fck=30)
    assert [concrete.thermal_expansion, concrete.unit_mass, concrete.wet_density,
            concrete.e_modulus, concrete.poisson, concrete.g_modulus, concrete.log_decrement,
            concrete.specific_heat, concrete.thermal_conductivity] == values
    assert (concrete.fck, concrete.object_id, concrete.name) == (30, "id", None)
    with pytest.raises(TypeError):
        model.update_concrete_material(1, "n", mo.Concrete.ECPart.GENERAL, *values, 30)


# Cross sections -------------------------------------------------------------------------------

def test_cross_sections_share_one_numbering(model):
    made = [
        model.create_rectangular_cross_section("r", MAT, 1, 2),
        model.create_circular_cross_section("c", MAT, 3),
        model.create_circular_hollow_cross_section("h", MAT, 4, 0.1),
        model.create_circular_composed_cross_section("cc", MAT, MAT, 5, 0.2),
        model.create_numerical_cross_section("n", MAT, A=1),
        model.create_library_cross_section(mo.LibraryCrossSection.Section.I, "HEA200", MAT),
    ]
    assert [s.object_id for s in made] == [1, 2, 3, 4, 5, 6]
    assert model.cross_sections == tuple(made)
    assert made[-1].name == "CS6"
    assert [type(s).__name__ for s in made] == [
        "RectangularCrossSection", "CircularCrossSection", "CircularHollowCrossSection",
        "CircularComposedCrossSection", "NumericalCrossSection", "LibraryCrossSection"]


def test_cross_section_values(model):
    rect = model.create_rectangular_cross_section(None, MAT, 1, 2)
    assert rect.name is None and rect.material is MAT
    assert (rect.width, rect.height) == (1.0, 2.0) and type(rect.width) is float
    composed = model.create_circular_composed_cross_section("", MAT, "inner", 5, 1)
    assert (composed.name, composed.material_2, composed.diameter, composed.thickness) == (
        "", "inner", 5.0, 1.0)
    library = model.create_library_cross_section(mo.LibraryCrossSection.Section.L, "L50",
                                                 "mat", name="mine")
    assert (library.name, library.section, library.profile, library.material) == (
        "mine", mo.LibraryCrossSection.Section.L, "L50", "mat")


def test_numerical_constants_pass_unconverted(model):
    section = model.create_numerical_cross_section("n", MAT, A=1, beta_z="x")
    assert (section.A, section.beta_z) == (1, "x") and type(section.A) is int
    for constant in ("Ay", "Az", "AL", "AD", "cYUCS", "cZUCS", "alpha", "Iy", "Iz", "Wely",
                     "Welz", "Wply", "Wplz", "Mply_plus", "Mply_min", "Mplz_plus", "Mplz_min",
                     "dy", "dz", "It", "Iw", "beta_y"):
        assert getattr(section, constant) is None
    with pytest.raises(TypeError):
        model.create_numerical_cross_section("n", MAT, 1)


@pytest.mark.parametrize("call, message", [
    # the float conversion comes before the text test
    (lambda m: m.create_rectangular_cross_section(1, MAT, "1", 2),
     "must be real number, not str"),
    (lambda m: m.create_rectangular_cross_section(1, MAT, 1, 2), ARG_TYPE.format("name", "int")),
    (lambda m: m.create_circular_cross_section("c", MAT, None), "must be real number, not None"),
    (lambda m: m.create_circular_hollow_cross_section("c", MAT, 1, []), "must be real number"),
    (lambda m: m.create_library_cross_section(1, 2, MAT, name=3),
     ARG_TYPE.format("profile", "int")),
    (lambda m: m.create_library_cross_section(1, "p", MAT, name=3),
     ARG_TYPE.format("name", "int")),
    (lambda m: m.create_numerical_cross_section(b"n", MAT), ARG_TYPE.format("name", "bytes")),
])
def test_cross_section_argument_types(model, call, message):
    with pytest.raises(TypeError, match=message.replace("(", r"\(").replace(")", r"\)")):
        call(model)
    assert model.cross_sections == ()


def test_str_subclass_is_refused(model):
    class Text(str):
        pass

    with pytest.raises(TypeError) as info:
        model.create_circular_cross_section(Text("c"), MAT, 1)
    assert str(info.value) == ARG_TYPE.format("name", "Text")


# Arbitrary profile spans ----------------------------------------------------------------------

def test_span_registered_without_id(model):
    start = model.create_circular_cross_section("a", MAT, 1)
    end = model.create_circular_cross_section("b", MAT, 2)
    span = model.create_arbitrary_profile_span(2, mo.ArbitraryProfileSpan.TypeOfCss.TWO_CSS,
                                               start, end,
                                               mo.ArbitraryProfileSpan.Alignment.CENTER_LINE)
    assert type(span) is mo.ArbitraryProfileSpan
    assert model._arbitrary_profile_spans == [span]
    assert not hasattr(span, "object_id") and not hasattr(span, "_name")
    assert span.length == 2.0 and type(span.length) is float


@pytest.mark.parametrize("start_foreign, end_foreign, message", [
    (True, True, "Cross-section start not defined in current model"),
    (True, False, "Cross-section start not defined in current model"),
    (False, True, "Cross-section end not defined in current model"),
])
def test_span_references(model, start_foreign, end_foreign, message):
    other = Model()
    own = model.create_circular_cross_section("a", MAT, 1)
    foreign = other.create_circular_cross_section("a", MAT, 1)
    with pytest.raises(ValueError) as info:
        model.create_arbitrary_profile_span(1, 0, foreign if start_foreign else own,
                                            foreign if end_foreign else own, 0)
    assert str(info.value) == message
    assert model._arbitrary_profile_spans == []


# Non-linear functions, subsoils, orthotropy ---------------------------------------------------

def test_nonlinear_function_keeps_its_impulse(model):
    impulse = []
    function = model.create_nonlinear_function(
        None, mo.NonLinearFunction.Type.TRANSLATION, mo.NonLinearFunction.Support.RIGID,
        mo.NonLinearFunction.Support.FREE, impulse)
    assert function._impulse is impulse and function.name is None
    assert (function.object_id, model.nonlinear_functions) == (1, (function,))


def test_subsoil_with_stiffness_only(model):
    subsoil = model.create_subsoil("s", stiffness=5)
    assert (subsoil.object_id, subsoil.stiffness) == (1, 5.0) and type(subsoil.stiffness) is float
    for prop in ("c1x", "c1y", "c1z", "c2x", "c2y", "is_drained", "water_air_in_clay_subgrade",
                 "specific_weight", "fi", "sigma_oc", "c", "cu"):
        assert getattr(subsoil, prop) is None
    assert subsoil.nonlinear_function is None
    assert subsoil._serialize() == {"Subsoil": {"object_id": 1, "name": "s", "stiffness": 5.0}}


def test_subsoil_arguments(model):
    with pytest.raises(TypeError):
        model.create_subsoil("s", 5)
    with pytest.raises(TypeError):
        model.create_subsoil("s")
    with pytest.raises(TypeError, match="must be real number, not str"):
        model.create_subsoil(1, stiffness="5")
    values = dict(c1x=1, c1y=2, c2x=3, c2y=4, is_drained=True, water_air_in_clay_subgrade=False,
                  specific_weight=5, fi=6, sigma_oc=7, c=8, cu=9)
    subsoil = model.create_subsoil("s", stiffness=1, **values)
    assert {k: getattr(subsoil, k) for k in values} == values


@pytest.mark.parametrize("c1z", [None, mo.Subsoil.C1z.FLEXIBLE, mo.Subsoil.C1z.NONLINEAR_FUNCTION])
def test_subsoil_with_a_registered_function(model, c1z):
    function = model.create_nonlinear_function("f", 0, 0, 0, [(0, 0)])
    subsoil = model.create_subsoil("s", stiffness=1, c1z=c1z, nonlinear_function=function)
    assert subsoil.nonlinear_function is function and subsoil.c1z is c1z


@pytest.mark.parametrize("c1z", [None, mo.Subsoil.C1z.NONLINEAR_FUNCTION])
def test_subsoil_with_a_foreign_function(model, c1z):
    foreign = Model().create_nonlinear_function("f", 0, 0, 0, [])
    with pytest.raises(ValueError) as info:
        model.create_subsoil("s", stiffness=1, c1z=c1z, nonlinear_function=foreign)
    assert str(info.value) == "Non-linear function not defined in current model"
    assert model.subsoils == ()


def test_subsoil_refused_by_its_class_consumes_no_id(model):
    with pytest.raises(ValueError) as info:
        model.create_subsoil("s", stiffness=1, c1z=mo.Subsoil.C1z.NONLINEAR_FUNCTION)
    assert str(info.value) == "nonlinear_function must be set with c1z = NONLINEAR_FUNCTION"
    assert model.subsoils == ()
    assert model.create_subsoil("t", stiffness=1).object_id == 1


def test_orthotropy(model):
    orthotropy = model.create_orthotropy("o", MAT, 0.2)
    assert (orthotropy.object_id, orthotropy.thickness, orthotropy._material) == (1, 0.2, MAT)
    for prop in ("D11", "D22", "D12", "D33", "D44", "D55", "d11", "d22", "d12", "d33", "kxy",
                 "kyx"):
        assert getattr(orthotropy, prop) is None
    full = model.create_orthotropy("p", MAT, 1, *range(12))
    assert [full.D11, full.kyx, full.object_id] == [0, 11, 2]
    with pytest.raises(TypeError, match="must be real number, not str"):
        model.create_orthotropy("o", MAT, "0.2")
    assert len(model.orthotropy_objects) == 2


# Selections -----------------------------------------------------------------------------------

def test_selection_describes_its_objects(model):
    nodes = (model.create_node("a", 0, 0, 0), model.create_node(None, 1, 0, 0))
    beam_section = model.create_circular_cross_section("c", MAT, 1)
    selection = model.create_selection("sel", nodes + (beam_section,))
    assert selection._objects == [
        {"id": 1, "name": "a", "type": "Node"},
        {"id": 2, "name": None, "type": "Node"},
        {"id": 1, "name": "c", "type": "CircularCrossSection"},
    ]
    assert list(selection._objects[0]) == ["id", "name", "type"]
    assert (selection.object_id, model.selections) == (1, (selection,))


def test_selection_of_foreign_and_subclassed_objects(model):
    class MyNode(mo.Node):
        pass

    foreign = Model().create_node("far", 0, 0, 0)
    mine = MyNode(9, "mine", 0, 0, 0)
    selection = model.create_selection("s", [foreign, mine])
    assert selection._objects == [{"id": 1, "name": "far", "type": "Node"},
                                  {"id": 9, "name": "mine", "type": "MyNode"}]


def test_selection_reads_a_one_shot_iterator_once(model):
    nodes = [model.create_node(str(i), i, 0, 0) for i in range(3)]
    selection = model.create_selection("s", iter(nodes))
    assert [entry["id"] for entry in selection._objects] == [1, 2, 3]


def test_selection_copies_at_the_call(model):
    node = model.create_node("a", 0, 0, 0)
    selection = model.create_selection("s", [node])
    node._name = "renamed"
    assert selection._objects == [{"id": 1, "name": "a", "type": "Node"}]


@pytest.mark.parametrize("objects, error, message", [
    ([], ValueError, "Selection must have at least 1 object"),
    (iter([]), ValueError, "Selection must have at least 1 object"),
    ([MAT], AttributeError, None),
    (None, TypeError, None),
], ids=["empty", "empty iterator", "material", "None"])
def test_selection_refused(model, objects, error, message):
    model.create_node("a", 0, 0, 0)
    before = registries(model)
    with pytest.raises(error) as info:
        model.create_selection("s", objects)
    if message:
        assert str(info.value) == message
    assert registries(model) == before
    assert model.create_selection("t", model.nodes).object_id == 1
