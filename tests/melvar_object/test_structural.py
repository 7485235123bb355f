"""Layers, materials, functions, subsoils, orthotropy, selections, cross sections, nodes, beams,
cross links and arbitrary profiles: declarations, stored state and the exact wire forms."""

import abc
import typing
from typing import Any, Dict, List, Optional, Tuple

import pytest

import tarnel.external.melvar.object as mo

NLF = mo.NonLinearFunction
Span = mo.ArbitraryProfileSpan
MAT = mo.Material(7, "C30/37")
MAT2 = mo.Material(8, "S235")


def create_doc(method, flush=False):
    lead = "\n" if flush else "\n        "
    return (f"{lead}Do not use this __init__ directly, but create the object by "
            f":meth:`~.melvar.Model.{method}`\n        ")


CONSTANTS = ["A", "Ay", "Az", "AL", "AD", "cYUCS", "cZUCS", "alpha", "Iy", "Iz", "Wely", "Welz",
             "Wply", "Wplz", "Mply_plus", "Mply_min", "Mplz_plus", "Mplz_min", "dy", "dz", "It",
             "Iw", "beta_y", "beta_z"]
BASE = {"object_id": "int", "name": "unicode"}
WITH_MAT = {**BASE, "material": mo.Material}

# class, annotations of __init__, __defaults__, __kwdefaults__, docstring
SIGNATURES = [
    (mo.Layer, {**BASE, "comment": "unicode", "structural_model_only": bool,
                "current_used_activity": bool}, (None,) * 3, None,
     create_doc("create_layer", True)),
    (mo.Material, BASE, None, None,
     "\n        Reference to an existing material in the .esa template file in which the xml input "
     "file will be loaded.\n\n        :param object_id: ID of the existing material.\n"
     "        :param name: name of the existing material.\n        "),
    (NLF, {**BASE, "function_type": NLF.Type, "positive_end": NLF.Support,
           "negative_end": NLF.Support, "impulse": List[Tuple[float, float]]}, None, None,
     create_doc("create_nonlinear_function", True)),
    (mo.Subsoil, {**BASE, "stiffness": "float", "c1x": "float", "c1y": "float",
                  "c1z": mo.Subsoil.C1z, "nonlinear_function": NLF, "c2x": "float",
                  "c2y": "float", "is_drained": bool, "water_air_in_clay_subgrade": bool,
                  "specific_weight": "float", "fi": "float", "sigma_oc": "float", "c": "float",
                  "cu": "float"}, (None,) * 13, None, create_doc("create_subsoil", True)),
    (mo.Orthotropy, {**WITH_MAT, "thickness": "float",
                     **{k: "float" for k in ["D11", "D22", "D12", "D33", "D44", "D55", "d11",
                                             "d22", "d12", "d33", "kxy", "kyx"]}},
     (None,) * 12, None, create_doc("create_orthotropy", True)),
    (mo.Selection, {**BASE, "objects": List[dict]}, None, None,
     create_doc("create_selection", True)),
    (mo.CrossSection, WITH_MAT, None, None, None),
    (mo.RectangularCrossSection, {**WITH_MAT, "width": "float", "height": "float"}, None, None,
     create_doc("create_rectangular_cross_section")),
    (mo.CircularCrossSection, {**WITH_MAT, "diameter": "float"}, None, None,
     create_doc("create_circular_cross_section")),
    (mo.CircularHollowCrossSection, {**WITH_MAT, "diameter": "float", "thickness": "float"},
     None, None, create_doc("create_circular_hollow_cross_section")),
    (mo.ComposedCrossSection, {**WITH_MAT, "material_2": mo.Material}, None, None, None),
    (mo.CircularComposedCrossSection, {**WITH_MAT, "material_2": mo.Material,
                                       "diameter": "float", "thickness": "float"}, None, None,
     create_doc("create_circular_composed_cross_section")),
    (mo.NumericalCrossSection, {**WITH_MAT, **{k: "float" for k in CONSTANTS}}, None,
     dict.fromkeys(CONSTANTS), create_doc("create_numerical_cross_section")),
    (mo.LibraryCrossSection, {**WITH_MAT, "section": mo.LibraryCrossSection.Section,
                              "profile": "unicode"}, None, None,
     create_doc("create_library_cross_section")),
    (mo.Node, {**BASE, "x": "float", "y": "float", "z": "float"}, None, None,
     create_doc("create_node")),
    (mo.Beam, {**BASE, "begin_node": mo.Node, "end_node": mo.Node,
               "cross_section": mo.CrossSection, "ez": "float", "lcs_rotation": "float",
               "layer": mo.Layer}, (None,) * 3, None, create_doc("create_beam")),
    (mo.CrossLink, {**BASE, "beam_1": mo.Beam, "beam_2": mo.Beam}, None, None,
     create_doc("create_cross_link")),
    (Span, {"length": "float", "type_of_css": Span.TypeOfCss,
            "cross_section_start": mo.CrossSection, "cross_section_end": mo.CrossSection,
            "alignment": Span.Alignment}, None, None, create_doc("create_arbitrary_profile_span")),
    (mo.ArbitraryProfile, {**BASE, "beam": mo.Beam, "c_def": mo.ArbitraryProfile.CDef,
                           "cross_section": mo.CrossSection, "spans": List[Span]}, None, None,
     create_doc("create_arbitrary_profile")),
]


@pytest.mark.parametrize("cls, annotations, defaults, kwdefaults, doc", SIGNATURES,
                         ids=[row[0].__name__ for row in SIGNATURES])
def test_constructor_declarations(cls, annotations, defaults, kwdefaults, doc):
    init = vars(cls)["__init__"]
    assert init.__annotations__ == annotations
    assert list(init.__annotations__) == list(annotations)
    assert (init.__defaults__, init.__kwdefaults__, init.__doc__) == (defaults, kwdefaults, doc)
    assert init.__qualname__ == f"{cls.__name__}.__init__"
    assert cls.__doc__ is None or cls in (mo.CrossSection, mo.ComposedCrossSection)


# class, namespace order (own names), abstract methods
NAMESPACES = [
    (mo.Layer, ["__init__", "_serialize_properties"], set()),
    (mo.Material, ["__init__", "_serialize"], None),
    (NLF, ["Type", "Support", "__init__", "impulse", "_serialize_properties"], set()),
    (mo.Subsoil, ["C1z", "__init__", "nonlinear_function", "_serialize_properties"], set()),
    (mo.Orthotropy, ["_Type", "__init__", "_serialize_properties"], set()),
    (mo.CrossSection, ["__init__"], {"__init__", "_serialize_properties"}),
    (mo.ComposedCrossSection, ["__init__"], {"__init__", "_serialize_properties"}),
    (mo.LibraryCrossSection, ["Section", "__init__", "_serialize_properties"], set()),
    (mo.Beam, ["__init__", "begin_node", "end_node", "cross_section", "ez",
               "_serialize_properties"], set()),
    (Span, ["TypeOfCss", "Alignment", "__init__", "cross_section_start", "cross_section_end",
            "_serialize"], None),
    (mo.ArbitraryProfile, ["CDef", "__init__", "beam", "cross_section", "spans",
                           "_serialize_properties"], set()),
]


@pytest.mark.parametrize("cls, names, abstract", NAMESPACES,
                         ids=[row[0].__name__ for row in NAMESPACES])
def test_class_namespaces(cls, names, abstract):
    own = [k for k in vars(cls) if not k.startswith(("__", "_abc")) or k == "__init__"]
    assert own == names
    assert getattr(cls, "__abstractmethods__", None) == abstract
    for name in names:
        member = vars(cls)[name]
        if isinstance(member, property):
            assert member.fset is None and member.__doc__ is None


@pytest.mark.parametrize("cls", [mo.MelvarObject, mo.CrossSection, mo.ComposedCrossSection])
def test_abstract_classes_refuse_instances(cls):
    with pytest.raises(TypeError, match="Can't instantiate abstract class"):
        cls(1, "x", MAT, MAT2) if cls is mo.ComposedCrossSection else cls(1, "x")


def test_property_annotations():
    assert NLF.impulse.fget.__annotations__ == {"return": List[Tuple[float, float]]}
    ret = mo.Subsoil.nonlinear_function.fget.__annotations__["return"]
    assert ret == Optional[NLF] and typing.get_args(ret)[0] is mo.NonLinearFunction
    assert mo.Material._serialize.__annotations__ == {"return": Dict[str, Any]}
    assert mo.Beam.ez.fget.__annotations__ == {"return": "float"}
    assert mo.Beam.begin_node.fget.__annotations__ == {"return": mo.Node}
    assert mo.ArbitraryProfile.spans.fget.__annotations__ == {"return": List[Span]}
    assert mo.Layer._serialize_properties.__annotations__ == {"return": "dict"}


# enumeration, [(name, value)], docstring
ENUMS = [
    (NLF.Type, [("TRANSLATION", 0), ("ROTATION", 1), ("NONLINEAR_SUBSOIL", 2)], None),
    (NLF.Support, [("RIGID", 0), ("FREE", 1), ("FLEXIBLE", 2)], None),
    (mo.Subsoil.C1z, [("FLEXIBLE", 0), ("NONLINEAR_FUNCTION", 1)], None),
    (mo.Orthotropy._Type, [("STANDARD", 3)], None),
    (Span.TypeOfCss, [("PRISMATIC", 0), ("PARAM_HAUNCH", 1), ("TWO_CSS", 2)],
     "\n        - **PRISMATIC** - The cross-section of the span is constant.\n"
     "        - **PARAM_HAUNCH** - A standard haunch is inserted into the span.\n"
     "        - **TWO_CSS** - Two cross-sections corresponding to the two end-points of the span "
     "are defined.\n          The cross-section varies over the span from one section to the "
     "other.\n        "),
    (Span.Alignment, [("DEFAULT", 0), ("CENTER_LINE", 1), ("TOP_SURFACE", 2),
                      ("BOTTOM_SURFACE", 3), ("LEFT_SURFACE", 4), ("RIGHT_SURFACE", 5),
                      ("TOP_LEFT", 6), ("TOP_RIGHT", 7), ("BOTTOM_LEFT", 8),
                      ("BOTTOM_RIGHT", 9)],
     "\n        - **DEFAULT** - see \"Default\"\n        - **CENTER_LINE** - see \"Centre line\"\n"
     "        - **TOP_SURFACE** - see \"Top surface\"\n"
     "        - **BOTTOM_SURFACE** - see \"Bottom surface\"\n"
     "        - **LEFT_SURFACE** - see \"Left surface\"\n"
     "        - **RIGHT_SURFACE** - see \"Right surface\"\n        - **TOP_LEFT** -\n"
     "        - **TOP_RIGHT** -\n        - **BOTTOM_LEFT** -\n        - **BOTTOM_RIGHT** -\n"
     "        "),
    (mo.ArbitraryProfile.CDef, [("ABSOLUTE", 0), ("RELATIVE", 1)],
     "\n        - **ABSOLUTE** - absolute\n        - **RELATIVE** - relative\n        "),
]


@pytest.mark.parametrize("enum, members, doc", ENUMS, ids=[row[0].__qualname__ for row in ENUMS])
def test_enumerations(enum, members, doc):
    assert [(m.name, m.value) for m in enum] == members
    assert enum.__doc__ == doc
    assert enum.__module__ == "tarnel.external.melvar.object"
    assert enum.__name__ not in vars(mo)
    assert all(m for m in enum)


def test_library_sections():
    section = mo.LibraryCrossSection.Section
    assert section.__qualname__ == "LibraryCrossSection.Section" and len(section) == 40
    assert section(1002) is section.MINUS_L and section["L"].value == 4
    assert section["FULL_CIRCULAR"].value == 11
    assert [m.name for m in section][:2] == ["I", "RECTANGULAR_HOLLOW"]
    for missing in (8, 131, 1001):
        with pytest.raises(ValueError):
            section(missing)


def test_like_named_enumerations_are_distinct():
    assert mo.ArbitraryProfile.CDef.ABSOLUTE != 0
    assert NLF.Support.FREE != mo.Subsoil.C1z.FLEXIBLE
    assert mo.Subsoil.C1z.FLEXIBLE != NLF.Support.FLEXIBLE


N1, N2 = mo.Node(1, "n1", 0, 0, 0), mo.Node(2, "n2", 1, 2, 3.5)
RECT = mo.RectangularCrossSection(3, "r", MAT, 1, 2)
LAYER = mo.Layer(4, "l")
FN = NLF(5, "f", NLF.Type.ROTATION, NLF.Support.FREE, NLF.Support.RIGID, [(0, 1), (1.5, 2)])
BEAM = mo.Beam(6, "b", N1, N2, RECT)
SPAN = Span(2, Span.TypeOfCss.TWO_CSS, RECT, RECT, Span.Alignment.TOP_LEFT)

# object, exact _serialize()
WIRES = [
    (mo.Layer(1, "l"), {"Layer": {"object_id": 1, "name": "l"}}),
    (mo.Layer(1, None, None, False, True),
     {"Layer": {"object_id": 1, "name": None, "structural_model_only": False,
                "current_used_activity": True}}),
    (mo.Layer(1, "l", "c", 0), {"Layer": {"object_id": 1, "name": "l", "comment": "c",
                                          "structural_model_only": 0}}),
    (MAT, {"id": 7, "name": "C30/37"}),
    (FN, {"NonLinearFunction": {"object_id": 5, "name": "f", "function_type": 1,
                                "positive_end": 1, "negative_end": 0,
                                "impulse": [(0, 1), (1.5, 2)]}}),
    (mo.Subsoil(1, "s", 5), {"Subsoil": {"object_id": 1, "name": "s", "stiffness": 5.0}}),
    (mo.Subsoil(1, "s", 5, 1, 2, mo.Subsoil.C1z.NONLINEAR_FUNCTION, FN, 3, 4, False, True, 5,
                6, 7, 0, 9),
     {"Subsoil": {"object_id": 1, "name": "s", "stiffness": 5.0, "c1x": 1, "c1y": 2, "c1z": 1,
                  "nonlinear_function": 5, "c2x": 3, "c2y": 4, "is_drained": False,
                  "water_air_in_clay_subgrade": True, "specific_weight": 5, "fi": 6,
                  "sigma_oc": 7, "c": 0, "cu": 9}}),
    (mo.Subsoil(1, "s", 5, nonlinear_function=FN),
     {"Subsoil": {"object_id": 1, "name": "s", "stiffness": 5.0, "nonlinear_function": 5}}),
    (mo.Orthotropy(1, "o", MAT, 1, D22=2, kyx=0),
     {"Orthotropy": {"object_id": 1, "name": "o", "type": 3, "material": MAT,
                     "thickness": 1.0, "D22": 2, "kyx": 0}}),
    (mo.Selection(1, "s", [{"a": 1}]), {"Selection": {"object_id": 1, "name": "s",
                                                      "objects": [{"a": 1}]}}),
    (RECT, {"RectangularCrossSection": {"object_id": 3, "name": "r", "material": MAT,
                                        "width": 1.0, "height": 2.0}}),
    (mo.CircularCrossSection(1, "c", MAT, 3),
     {"CircularCrossSection": {"object_id": 1, "name": "c", "material": MAT, "diameter": 3.0}}),
    (mo.CircularHollowCrossSection(1, "c", MAT, 3, 1),
     {"CircularHollowCrossSection": {"object_id": 1, "name": "c", "material": MAT,
                                     "diameter": 3.0, "thickness": 1.0}}),
    (mo.CircularComposedCrossSection(1, "c", MAT, MAT2, 3, 1),
     {"CircularComposedCrossSection": {"object_id": 1, "name": "c", "material": MAT,
                                       "material_2": MAT2, "diameter": 3.0,
                                       "thickness": 1.0}}),
    (mo.NumericalCrossSection(1, "n", MAT),
     {"NumericalCrossSection": {"object_id": 1, "name": "n", "material": MAT}}),
    (mo.NumericalCrossSection(1, "n", MAT, beta_z=2, A=1, Iw=0),
     {"NumericalCrossSection": {"object_id": 1, "name": "n", "material": MAT, "A": 1, "Iw": 0,
                                "beta_z": 2}}),
    (mo.LibraryCrossSection(1, "l", MAT, mo.LibraryCrossSection.Section.SFB, "SHS30/30/2.0"),
     {"LibraryCrossSection": {"object_id": 1, "name": "l", "material": MAT, "section": 153,
                              "profile": "SHS30/30/2.0"}}),
    (N2, {"Node": {"object_id": 2, "name": "n2", "x": 1.0, "y": 2.0, "z": 3.5}}),
    (BEAM, {"Beam": {"object_id": 6, "name": "b", "begin_node": 1, "end_node": 2,
                     "cross_section": 3}}),
    (mo.Beam(6, "b", N1, N2, RECT, 0, 0, LAYER),
     {"Beam": {"object_id": 6, "name": "b", "begin_node": 1, "end_node": 2, "cross_section": 3,
               "ez": 0, "lcs_rotation": 0, "layer": 4}}),
    (mo.CrossLink(1, "x", BEAM, BEAM),
     {"CrossLink": {"object_id": 1, "name": "x", "beam_1": 6, "beam_2": 6}}),
    (SPAN, {"length": 2.0, "type_of_css": 2, "cross_section_start": 3, "cross_section_end": 3,
            "alignment": 6}),
    (mo.ArbitraryProfile(1, "p", BEAM, mo.ArbitraryProfile.CDef.RELATIVE, RECT, [SPAN]),
     {"ArbitraryProfile": {"object_id": 1, "name": "p", "beam": 6, "spans": [SPAN], "c_def": 1,
                           "cross_section": 3}}),
]


@pytest.mark.parametrize("obj, wire", WIRES, ids=[type(row[0]).__name__ for row in WIRES])
def test_exact_wire_forms(obj, wire):
    got = obj._serialize()
    assert got == wire
    inner = next(iter(got.values())) if len(got) == 1 else got
    expected = next(iter(wire.values())) if len(wire) == 1 else wire
    assert list(inner) == list(expected)
    assert [type(v) for v in inner.values()] == [type(v) for v in expected.values()]


# object, vars() in store order
STATE = [
    (mo.Layer(1, "l"), ["_object_id", "_name", "_comment", "_structural_model_only",
                        "_current_used_activity"]),
    (MAT, ["object_id", "name"]),
    (FN, ["_object_id", "_name", "function_type", "positive_end", "negative_end", "_impulse"]),
    (mo.Subsoil(1, "s", 5), ["_object_id", "_name", "c1x", "c1y", "c1z", "stiffness",
                             "_nonlinear_function", "c2x", "c2y", "is_drained",
                             "water_air_in_clay_subgrade", "specific_weight", "fi", "sigma_oc",
                             "c", "cu"]),
    (mo.Orthotropy(1, "o", MAT, 1), ["_object_id", "_name", "_type", "_material", "thickness",
                                     "D11", "D22", "D12", "D33", "D44", "D55", "d11", "d22",
                                     "d12", "d33", "kxy", "kyx"]),
    (mo.CircularComposedCrossSection(1, "c", MAT, MAT2, 3, 1),
     ["_object_id", "_name", "material", "material_2", "diameter", "thickness"]),
    (mo.NumericalCrossSection(1, "n", MAT), ["_object_id", "_name", "material", *CONSTANTS]),
    (BEAM, ["_object_id", "_name", "_begin_node", "_end_node", "_cross_section", "_ez",
            "lcs_rotation", "_layer"]),
    (SPAN, ["length", "type_of_css", "_cross_section_start", "_cross_section_end", "alignment"]),
    (mo.ArbitraryProfile(1, "p", BEAM, 0, RECT, []),
     ["_object_id", "_name", "_beam", "c_def", "_cross_section", "_spans"]),
]


@pytest.mark.parametrize("obj, names", STATE, ids=[type(row[0]).__name__ for row in STATE])
def test_store_order(obj, names):
    assert list(vars(obj)) == names


def test_properties():
    pairs = [(0, 1)]
    fn = NLF(1, "f", 0, 0, 0, pairs)
    assert fn.impulse == pairs and fn.impulse is not pairs and fn.impulse is not fn.impulse
    assert mo.Subsoil(1, "s", 1).nonlinear_function is None
    assert mo.Subsoil(1, "s", 1, nonlinear_function=fn).nonlinear_function is fn
    assert (BEAM.begin_node, BEAM.end_node, BEAM.cross_section) == (N1, N2, RECT)
    for ez, expected in [(None, 0.0), (0, 0.0), (0.5, 0.5), (2, 2)]:
        got = mo.Beam(1, "b", N1, N2, RECT, ez).ez
        assert got == expected and type(got) is type(expected)
    spans = [SPAN]
    profile = mo.ArbitraryProfile(1, "p", BEAM, 0, RECT, spans)
    assert profile.spans == spans and profile.spans is not spans
    assert (profile.beam, profile.cross_section) == (BEAM, RECT)
    assert (SPAN.cross_section_start, SPAN.cross_section_end) == (RECT, RECT)
    with pytest.raises(AttributeError):
        BEAM.begin_node = N2


def test_values_read_when_serialised():
    material = mo.Material(1, "a")
    section = mo.CircularCrossSection(1, "c", material, 1)
    material.name = "b"
    section.diameter = 4
    assert section._serialize()["CircularCrossSection"]["diameter"] == 4
    assert section._serialize()["CircularCrossSection"]["material"]._serialize() == {
        "id": 1, "name": "b"}
    objects = [{"a": 1}]
    selection = mo.Selection(1, "s", objects)
    objects.append({"b": 2})
    assert selection._serialize()["Selection"]["objects"] is objects


@pytest.mark.parametrize("make, error, message", [
    (lambda: mo.Subsoil(1, "s", 5, None, None, mo.Subsoil.C1z.NONLINEAR_FUNCTION), ValueError,
     "nonlinear_function must be set with c1z = NONLINEAR_FUNCTION"),
    (lambda: mo.Subsoil(1, 5, 5, c1z=mo.Subsoil.C1z.NONLINEAR_FUNCTION), TypeError,
     "Argument 'name' has incorrect type (expected str, got int)"),
    (lambda: mo.Subsoil(1, "s", None), TypeError, "must be real number, not NoneType"),
    (lambda: mo.Subsoil(1, "s", "5"), TypeError, "must be real number, not str"),
    (lambda: mo.Selection(1, "s", []), ValueError, "Selection must have at least 1 object"),
    (lambda: mo.Selection(1, "s", None), TypeError, "object of type 'NoneType' has no len()"),
    (lambda: mo.Layer(1, "l", 5), TypeError,
     "Argument 'comment' has incorrect type (expected str, got int)"),
    (lambda: mo.LibraryCrossSection(1, "l", MAT, 1, 5), TypeError,
     "Argument 'profile' has incorrect type (expected str, got int)"),
    (lambda: mo.Material(1, 2), TypeError,
     "Argument 'name' has incorrect type (expected str, got int)"),
    (lambda: NLF(1, "f", 0, 0, 0), TypeError,
     "__init__() takes exactly 7 positional arguments (6 given)"),
    (lambda: mo.Selection(1, "s"), TypeError,
     "__init__() takes exactly 4 positional arguments (3 given)"),
    (lambda: mo.NumericalCrossSection(1, "n", MAT, 1), TypeError,
     "__init__() takes exactly 4 positional arguments (5 given)"),
    (lambda: mo.Beam(1, "b", N1, N2), TypeError,
     "__init__() takes at least 6 positional arguments (5 given)"),
    (lambda: Span(1, 0, RECT, RECT), TypeError,
     "__init__() takes exactly 6 positional arguments (5 given)"),
    (lambda: mo.Node(1, "n", 0, 0, None), TypeError, "must be real number, not NoneType"),
    (lambda: mo.Node(1, "n", 0, 0, 0, w=1), TypeError,
     "__init__() got an unexpected keyword argument 'w'"),
])
def test_refusals(make, error, message):
    with pytest.raises(error) as info:
        make()
    assert str(info.value) == message


def test_conversions():
    assert mo.Subsoil(1, "s", 5).stiffness == 5.0 and type(mo.Subsoil(1, "s", 5).stiffness) is float
    assert type(mo.Subsoil(1, "s", 5, c1x=2).c1x) is int
    assert type(mo.Node(1, "n", True, 2, 3).x) is float
    assert mo.Layer(1, None).name is None
