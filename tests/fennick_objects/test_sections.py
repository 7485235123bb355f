"""Cross sections and reinforced cross sections."""

import inspect

import pytest

import tarnel.external.fennick.objects as fo
from tests.interpreter import running

STR_REFUSAL = "Argument '{}' has incorrect type (expected str, got {})"
M = "tarnel.external.fennick.objects."
OUTLINE_REFUSAL = ("'outline' of subcomponent of CrossSectionComponent should have at least "
                   "three points")
OPENINGS_REFUSAL = ("'openings' of subcomponent of CrossSectionComponent should have at least "
                    "three points")
START_REFUSAL = ("First entry of 'points' is the start-point and must be of type "
                 "Tuple[float, float].")
SQUARE = [(0, 0), (1, 0), (1, 1), (0, 1)]
STIRRUP_SIG = (f"diameter: float, material: {M}{{}}, distance: float, shear_check: bool = None, "
               "torsion_check: bool = None, mandrel_diameter_factor: float = None, "
               "anchorage_length: float = None")


class Text(str):
    pass


class Index:
    """An integer-like value that is no int."""

    def __index__(self):
        return 0


def link(id_=1, type_name="MatConcrete"):
    return fo._ReferenceElement(id_, type_name)


@pytest.mark.parametrize("fn, text, defaults, kwdefaults", [
    (fo.CrossSection.__init__, "(self, id_: int, name: str)", None, None),
    (fo.CrossSectionParameter.__init__,
     f"(self, id_: int, name: str, cross_section_type: {M}CrossSectionType, "
     f"material: {M}_ReferenceElement, **parameters)", None, None),
    (fo.CrossSectionComponent.__init__, "(self, id_: int, name: str)", None, None),
    (fo.CrossSectionComponent.create_component,
     f"(self, outline: Sequence[Tuple[float, float]], material: {M}MatConcrete, *, "
     "openings: Sequence[Sequence[Tuple[float, float]]] = None) -> None", None,
     {"openings": None}),
    (fo._CssComponent.__init__,
     f"(self, id_: int, material: {M}_ReferenceElement, outline: Sequence[Tuple[float, float]], "
     "openings: Optional[Sequence[Sequence[Tuple[float, float]]]])", None, None),
    (fo.ReinforcedBar.__init__,
     f"(self, coordinates: Tuple[float, float], diameter: float, material: {M}_ReferenceElement)",
     None, None),
    (fo.Stirrup.__init__, "(self, points, " + STIRRUP_SIG.format("_ReferenceElement") + ")",
     (None,) * 4, None),
    (fo.ReinforcedCrossSection.__init__,
     f"(self, id_: int, name: str, cross_section: {M}_ReferenceElement, "
     f"bars: List[{M}ReinforcedBar] = None, stirrups: List[{M}Stirrup] = None)",
     (None, None), None),
    (fo.ReinforcedCrossSection.create_bar,
     f"(self, coordinates: Tuple[float, float], diameter: float, material: {M}MatReinforcement)"
     " -> None", None, None),
    (fo.ReinforcedCrossSection.create_bar_layer,
     f"(self, *, origin: Tuple[float, float], diameter: float, material: {M}MatReinforcement, "
     "number_of_bars: int, delta_y: float = None, delta_z: float = None) -> None",
     None, {"delta_y": None, "delta_z": None}),
    (fo.ReinforcedCrossSection.create_stirrup,
     "(self, points, " + STIRRUP_SIG.format("MatReinforcement") + ") -> None", (None,) * 4,
     None),
], ids=["CrossSection", "CrossSectionParameter", "CrossSectionComponent", "create_component",
        "_CssComponent", "ReinforcedBar", "Stirrup", "ReinforcedCrossSection", "create_bar",
        "create_bar_layer", "create_stirrup"])
def test_signatures(fn, text, defaults, kwdefaults):
    assert str(inspect.signature(fn)) == running(text)
    assert (fn.__defaults__, fn.__kwdefaults__) == (defaults, kwdefaults)


def test_namespaces():
    for cls, members in [
            (fo.CrossSection, ["__init__", "_serialize"]),
            (fo.CrossSectionParameter, ["__init__", "_serialize"]),
            (fo.CrossSectionComponent, ["__init__", "create_component", "_serialize"]),
            (fo._CssComponent, ["__init__", "_serialize"]),
            (fo.ReinforcedBar, ["__init__", "coordinates", "diameter", "material_id", "_serialize"]),
            (fo.Stirrup, ["__init__", "points", "material_id", "shear_check", "torsion_check",
                          "mandrel_diameter_factor", "anchorage_length", "_serialize"]),
            (fo.ReinforcedCrossSection, ["__init__", "bars", "stirrups", "create_bar",
                                         "create_bar_layer", "create_stirrup", "_serialize"])]:
        own = [k for k in vars(cls) if (not k.startswith("__") or k == "__init__")
               and not k.startswith("_abc")]
        assert own == members, cls
    assert fo._CssComponent.__doc__ is None and fo.Stirrup.__doc__ is None
    assert "create_stirrup" in fo.Stirrup.__init__.__doc__
    assert "create_bar" in fo.ReinforcedBar.__init__.__doc__
    assert "create_reinforced_cross_section" in fo.ReinforcedCrossSection.__init__.__doc__


def test_parameter_section(encode):
    material = link(4)
    section = fo.CrossSectionParameter(1, "rect", fo.CrossSectionType.RECT, material, Width=0.3,
                                       Height=0.5)
    out = section._serialize()
    assert list(out) == ["id", "name", "cross_section_type", "material", "parameters"]
    assert out["material"] is material and list(out["parameters"]) == ["Width", "Height"]
    assert encode(section) == {"id": 1, "name": "rect", "cross_section_type": 27,
                               "material": {"type_name": "MatConcrete", "id": 4},
                               "parameters": {"Width": 0.3, "Height": 0.5}}
    bare = fo.CrossSectionParameter(2, None, "any", "link")._serialize()
    assert bare == {"id": 2, "name": None, "cross_section_type": "any", "material": "link",
                    "parameters": {}}
    assert list(vars(section)) == ["_id", "_name", "_cross_section_type", "_material",
                                   "_parameters"]
    with pytest.raises(TypeError) as info:
        fo.CrossSectionParameter(1, Text("x"), fo.CrossSectionType.O, material)
    assert str(info.value) == STR_REFUSAL.format("name", "Text")


def test_component_section(concrete, encode):
    section = fo.CrossSectionComponent(3, None)
    assert section._serialize() == {"id": 3, "name": None, "components": []}
    outline = [(0, 0), (1, 0), (1, 1)]
    assert section.create_component(outline, concrete) is None
    section.create_component(SQUARE, concrete, openings=[[(0.2, 0.2), (0.4, 0.2), (0.4, 0.4)]])
    first, second = section._components
    assert (first.id, second.id) == (1, 2)
    assert first._outline is outline and first._openings is None
    assert encode(section) == {
        "id": 3, "name": None,
        "components": [
            {"id": 1, "material": {"type_name": "MatConcrete", "id": 1},
             "outline": [[0, 0], [1, 0], [1, 1]], "openings": None},
            {"id": 2, "material": {"type_name": "MatConcrete", "id": 1},
             "outline": [list(p) for p in SQUARE],
             "openings": [[[0.2, 0.2], [0.4, 0.2], [0.4, 0.4]]]}]}
    outline.append((0, 1))  # held by reference
    assert len(section._serialize()["components"][0]._serialize()["outline"]) == 4
    assert list(vars(first)) == ["_id", "_material", "_outline", "_openings"]
    section.create_component(SQUARE, concrete, openings=[])
    assert section._components[2]._serialize()["openings"] == []


@pytest.mark.parametrize("outline, openings, error, text", [
    ([(0, 0), (1, 0)], None, ValueError, OUTLINE_REFUSAL),
    ([], [[]], ValueError, OUTLINE_REFUSAL),
    (SQUARE, [SQUARE[:3], SQUARE[:2]], ValueError, OPENINGS_REFUSAL),
    (SQUARE, [[]], ValueError, OPENINGS_REFUSAL),
    (5, None, TypeError, "object of type 'int' has no len()"),
    (SQUARE, 5, TypeError, "'int' object is not iterable"),
    (SQUARE, [7], TypeError, "object of type 'int' has no len()"),
])
def test_component_refusals(outline, openings, error, text, concrete):
    section = fo.CrossSectionComponent(1, "c")
    section.create_component(SQUARE, concrete)
    with pytest.raises(error) as info:
        section.create_component(outline, concrete, openings=openings)
    assert str(info.value) == text
    assert len(section._components) == 1
    section.create_component(SQUARE, concrete)
    assert section._components[-1].id == 2  # a failure uses up no number
    with pytest.raises(error):
        fo._CssComponent(1, link(), outline, openings)


def test_component_material_and_keyword_refusals(concrete):
    section = fo.CrossSectionComponent(1, "c")
    with pytest.raises(AttributeError):
        section.create_component([(0, 0)], object())  # the link before the checks
    with pytest.raises(TypeError) as info:
        section.create_component(SQUARE, concrete, None)
    assert str(info.value) == "create_component() takes exactly 3 positional arguments (4 given)"
    assert section._components == []


def test_reinforced_bar():
    material = link(5, "MatReinforcement")
    bar = fo.ReinforcedBar((0, 0.1), 1, material)
    assert (bar.coordinates, bar.diameter, bar.material_id) == ((0, 0.1), 1.0, 5)
    assert type(bar.diameter) is float
    assert bar._serialize() == {"coordinates": (0, 0.1), "diameter": 1.0, "material": material}
    assert list(vars(bar)) == ["_coordinates", "_diameter", "_material"]
    with pytest.raises(TypeError) as info:
        fo.ReinforcedBar((0, 0), "1", material)
    assert str(info.value) == "must be real number, not str"


STIRRUP_POINTS = [(0, 0), ((0.1, 0.1), (0.05, 0.12)), (0.1, 0)]


def test_stirrup(encode):
    material = link(2, "MatReinforcement")
    points = list(STIRRUP_POINTS)
    stirrup = fo.Stirrup(points, 0.008, material, 1)
    assert stirrup._serialize() == {"points": STIRRUP_POINTS, "diameter": 0.008,
                                    "material": material, "distance": 1.0}
    assert (stirrup.shear_check, stirrup.torsion_check, stirrup.mandrel_diameter_factor,
            stirrup.anchorage_length) == (False, False, 1.0, 0.0)
    assert stirrup.material_id == 2 and type(stirrup.distance) is float
    assert stirrup._points is not points and stirrup._points[1] is points[1]
    points.append((9, 9))
    assert stirrup.points == STIRRUP_POINTS and stirrup.points is not stirrup.points
    stirrup.points.append((5, 5))
    assert len(stirrup._points) == 3
    assert encode(stirrup)["points"] == [[0, 0], [[0.1, 0.1], [0.05, 0.12]], [0.1, 0]]
    stirrup.distance = 0.25
    stirrup.diameter = 0.01
    assert stirrup._serialize()["distance"] == 0.25 and stirrup._serialize()["diameter"] == 0.01
    assert list(vars(stirrup)) == ["_points", "diameter", "_material", "distance",
                                   "_shear_check", "_torsion_check", "_mandrel_diameter_factor",
                                   "_anchorage_length"]
    given = fo.Stirrup(((0.0, 0), (1, 1)), 0.01, material, 0.1, False, True, 0.0, 0.3)
    out = given._serialize()
    assert list(out) == ["points", "diameter", "material", "distance", "shear_check",
                         "torsion_check", "mandrel_diameter_factor", "anchorage_length"]
    assert type(out["points"]) is list
    assert (out["shear_check"], out["torsion_check"], out["mandrel_diameter_factor"],
            out["anchorage_length"]) == (False, True, 0.0, 0.3)
    assert (given.shear_check, given.torsion_check, given.mandrel_diameter_factor,
            given.anchorage_length) == (False, True, 1.0, 0.3)
    assert fo.Stirrup([(0, 0)], 1, material, 1, 0, None, 2)._serialize()["shear_check"] == 0


@pytest.mark.parametrize("points, error, text", [
    ([((0, 0), (1, 1)), (0, 0)], ValueError, START_REFUSAL),
    ([("0", 0)], ValueError, START_REFUSAL),
    ([(None, 0)], ValueError, START_REFUSAL),
    ([(Index(), 0)], ValueError, START_REFUSAL),
    ([], IndexError, "list index out of range"),
    ([5], TypeError, "'int' object is not subscriptable"),
    (None, TypeError, "'NoneType' object is not subscriptable"),
])
def test_stirrup_start_point_refusals(points, error, text):
    with pytest.raises(error) as info:
        fo.Stirrup(points, 0.01, link(), 0.1)
    assert str(info.value) == text


@pytest.mark.parametrize("start", [True, 0, 0.5, -3, 10**30])
def test_stirrup_start_point_accepts_numbers(start):
    assert fo.Stirrup([(start, 0)], 0.01, link(), 0.1)._serialize()["points"] == [(start, 0)]


def test_stirrup_converts_before_the_start_point():
    with pytest.raises(TypeError) as info:
        fo.Stirrup([((0, 0), (1, 1))], 0.01, link(), None)
    assert str(info.value) == "must be real number, not NoneType"


def test_reinforced_section(steel, encode):
    cross = link(7, "CrossSection")
    section = fo.ReinforcedCrossSection(1, "R1", cross)
    assert section._serialize() == {"id": 1, "name": "R1", "cross_section": cross}
    assert section.bars == [] and section.stirrups == []
    assert section.create_bar((0.1, 0.2), 0.016, steel) is None
    out = section._serialize()
    assert list(out) == ["id", "name", "cross_section", "bars"] and len(out["bars"]) == 1
    bar = section.bars[0]
    assert (bar.coordinates, bar.diameter, bar.material_id) == ((0.1, 0.2), 0.016, 1)
    assert bar._material._serialize() == {"type_name": "MatReinforcement", "id": 1}
    section.bars.append("x")
    assert len(section._bars) == 1 and section.bars is not section._bars
    assert section.create_stirrup(STIRRUP_POINTS, 0.008, steel, 0.2, True) is None
    stirrup = section.stirrups[0]
    assert stirrup.shear_check is True and stirrup._material._serialize() == {
        "type_name": "MatReinforcement", "id": 1}
    assert list(section._serialize()) == ["id", "name", "cross_section", "bars", "stirrups"]
    json = encode(section)
    assert json["cross_section"] == {"type_name": "CrossSection", "id": 7}
    assert json["bars"] == [{"coordinates": [0.1, 0.2], "diameter": 0.016,
                             "material": {"type_name": "MatReinforcement", "id": 1}}]
    assert list(vars(section)) == ["_id", "_name", "_cross_section", "_bars", "_stirrups"]


def test_reinforced_section_lists_are_its_own():
    bars = (fo.ReinforcedBar((0, 0), 1, link()),)
    stirrups = [fo.Stirrup([(0, 0)], 1, link(), 1)]
    section = fo.ReinforcedCrossSection(1, None, link(), bars, stirrups)
    assert type(section._bars) is list and section._bars == list(bars)
    assert section._stirrups == stirrups and section._stirrups is not stirrups
    stirrups.clear()
    assert len(section.stirrups) == 1
    empty = fo.ReinforcedCrossSection(1, None, link(), [], ())
    assert empty._bars == [] and empty._stirrups == []
    assert list(empty._serialize()) == ["id", "name", "cross_section"]
    with pytest.raises(TypeError) as info:
        fo.ReinforcedCrossSection(1, None, link(), 5)
    assert str(info.value) == "'int' object is not iterable"
    with pytest.raises(TypeError) as info:
        fo.ReinforcedCrossSection(1, 2, link())
    assert str(info.value) == STR_REFUSAL.format("name", "int")


LAYERS = [
    (dict(origin=(0, 0), number_of_bars=3, delta_y=0.2), [(0.0, 0.0), (0.1, 0.0), (0.2, 0.0)]),
    (dict(origin=(0.05, 0.05), number_of_bars=2, delta_y=0.3, delta_z=0.4),
     [(0.05, 0.05), (0.05 + 0.3, 0.05 + 0.4)]),
    (dict(origin=(1, 2), number_of_bars=3, delta_y=0.0), [(1.0, 2.0)] * 3),
    (dict(origin=(0, 0), number_of_bars=3, delta_z=-1), [(0.0, 0.0), (0.0, -0.5), (0.0, -1.0)]),
    (dict(origin=[0.1, 0.2, 9], number_of_bars=4, delta_y=0.7, delta_z=0.1),
     [(0.1 + 0.7 / 3 * i, 0.2 + 0.1 / 3 * i) for i in range(4)]),
]


@pytest.mark.parametrize("kwargs, coordinates", LAYERS)
def test_bar_layer(kwargs, coordinates, steel):
    section = fo.ReinforcedCrossSection(1, "R", link())
    section.create_bar((9, 9), 0.01, steel)
    assert section.create_bar_layer(diameter=0.012, material=steel, **kwargs) is None
    bars = section.bars[1:]
    assert [b.coordinates for b in bars] == coordinates
    assert all(type(c) is float for b in bars for c in b.coordinates)
    assert all(type(b.coordinates) is tuple for b in bars)
    assert len({id(b._material) for b in bars}) == 1 and bars[0].diameter == 0.012


@pytest.mark.parametrize("kwargs, error, text", [
    (dict(number_of_bars=1), ValueError, "'number_of_bars' should be > 1"),
    (dict(number_of_bars=1, delta_y=0.1), ValueError, "'number_of_bars' should be > 1"),
    (dict(number_of_bars=-5, material=None), ValueError, "'number_of_bars' should be > 1"),
    (dict(number_of_bars=2), ValueError, "Either 'delta_y' or 'delta_z' should be defined"),
    (dict(number_of_bars=2, delta_y=0.1, material=object()), AttributeError, None),
    (dict(number_of_bars=3.0, delta_y=0.1), TypeError,
     "'float' object cannot be interpreted as an integer"),
    (dict(number_of_bars=3, delta_y=0.1, origin=(0,)), IndexError,
     "tuple index out of range"),
    (dict(number_of_bars=3, delta_y="x"), TypeError, None),
])
def test_bar_layer_refusals(kwargs, error, text, steel):
    section = fo.ReinforcedCrossSection(1, "R", link())
    args = dict(origin=(0, 0), diameter=0.01, material=steel) | kwargs
    with pytest.raises(error) as info:
        section.create_bar_layer(**args)
    if text:
        assert str(info.value) == text
    assert section._bars == []


def test_bar_layer_is_linear(steel):
    section = fo.ReinforcedCrossSection(1, "R", link())
    section.create_bar_layer(origin=(0, 0), diameter=0.01, material=steel, number_of_bars=1000,
                             delta_y=0.999)
    assert len(section.bars) == 1000
    assert section.bars[-1].coordinates == (0.999 / 999 * 999, 0.0)


@pytest.mark.parametrize("call, error", [
    (lambda s, m: s.create_bar((0, 0), "1", object()), TypeError),
    (lambda s, m: s.create_bar((0, 0), 1, object()), AttributeError),
    (lambda s, m: s.create_stirrup([(0, 0)], 1, m, None), TypeError),
    (lambda s, m: s.create_stirrup([((0, 0), (0, 0))], 1, m, 1), ValueError),
    (lambda s, m: s.create_stirrup([], 1, m, 1), IndexError),
    (lambda s, m: s.create_stirrup([(0, 0)], 1, object(), 1), AttributeError),
    (lambda s, m: s.create_bar_layer(origin=(0, 0), diameter=1, material=m, number_of_bars=2,
                                     delta_y=None, delta_z=None, extra=1), TypeError),
])
def test_creation_failures_append_nothing(call, error, steel):
    section = fo.ReinforcedCrossSection(1, "R", link())
    with pytest.raises(error):
        call(section, steel)
    assert section._bars == [] and section._stirrups == []


def test_creation_looks_classes_up_when_it_runs(steel, monkeypatch):
    made = []

    class Bar(fo.ReinforcedBar):
        def __init__(self, *args):
            made.append(args)
            super().__init__(*args)

    monkeypatch.setattr(fo, "ReinforcedBar", Bar)
    section = fo.ReinforcedCrossSection(1, "R", link())
    section.create_bar((0, 0), 1, steel)
    section.create_bar_layer(origin=(0, 0), diameter=1, material=steel, number_of_bars=2,
                             delta_z=1)
    assert len(made) == 3 and all(type(b) is Bar for b in section.bars)
