"""The pile shapes: declarations, the dimension rules, the rows and the serialised shape."""

import abc
import inspect
import typing

import pytest

import tarnel.external.brondel as br
from tarnel.errors import ModelError

Shape = br._PileShape._Shape

# class, base, dimensions, shape member, valid arguments, expected rows
SHAPES = [
    ("RectPile", "_PileShape", ["width", "length"], "RECT", (0.2, 0.3),
     [(0.2, "Width [m)"), (0.3, "Length [m)")]),
    ("RectEnlPile", "_PileShape",
     ["base_width", "base_length", "base_height", "shaft_width", "shaft_length"], "RECT_ENL",
     (1, 2, 0.5, 0.5, 1.5),
     [(1.0, "Base width [m)"), (2.0, "Base length [m)"), (0.5, "Base height [m)"),
      (0.5, "Shaft width [m)"), (1.5, "Shaft length [m)")]),
    ("SectionPile", "RectPile", ["width", "length"], "SECTION", (0.2, 0.3),
     [(0.2, "Width [m)"), (0.3, "Length [m)")]),
    ("UserPile", "_PileShape", ["circumference", "cross_section"], "USER_DEFINED", (1.2, 0.1),
     [(1.2, "Circumference of pile [m)"), (0.1, "Pile area [m)")]),
    ("RoundPile", "_PileShape", ["diameter"], "ROUND", (0.4,), [(0.4, "Diameter [m)")]),
    ("TaperPile", "_PileShape", ["diameter_tip", "increase"], "TAPER", (0.3, 0.01),
     [(0.3, "Diameter [m)"), (0.01, "Increase in diameter [m/m)")]),
    ("HollowPile", "_PileShape", ["external_diameter", "wall_thickness"], "HOLLOW", (0.5, 20),
     [(0.5, "External diameter [m)"), (0.46, "Internal diameter [m)")]),
    ("HollowOpenPile", "_PileShape", ["external_diameter", "wall_thickness"], "HOL_OPEN",
     (0.5, 20), [(0.5, "External diameter [m)"), (0.46, "Internal diameter [m)")]),
    ("LostTipPile", "_PileShape", ["base_diameter", "pile_diameter"], "LOST_TIP", (0.6, 0.4),
     [(0.6, "Base diameter [m)"), (0.4, "Pile diameter [m)")]),
    ("RoundEnlPile", "LostTipPile", ["base_diameter", "pile_diameter", "base_height"],
     "ROUND_ENL", (0.6, 0.4, 0.5),
     [(0.6, "Base diameter [m)"), (0.4, "Pile diameter [m)"), (0.5, "Base height [m)")]),
    ("DrivenBasePile", "RoundEnlPile", ["base_diameter", "pile_diameter", "base_height"],
     "DRIVEN", (0.6, 0.4, 0.5),
     [(0.6, "Base diameter [m)"), (0.4, "Pile diameter [m)"), (0.5, "Base height [m)")]),
    ("HShapedPile", "_PileShape", ["height", "width", "thickness_web", "thickness_flange"], "H",
     (0.3, 0.3, 12, 20),
     [(0.3, "Height H-shape [m)"), (0.3, "Width H-shape [m)"), (0.012, "Thickness web [m)"),
      (0.02, "Thickness flange [m)")]),
]

SHAPE_MEMBERS = [
    ("ROUND", 0, "Round pile"), ("RECT", 1, "Rectangular pile"),
    ("ROUND_ENL", 2, "Round pile with enlarged base"),
    ("RECT_ENL", 3, "Rectangular pile with enlarged base"), ("TAPER", 4, "Round tapered pile"),
    ("HOLLOW", 5, "Round hollow pile with closed base"), ("LOST_TIP", 6, "Round pile with lost tip"),
    ("DRIVEN", 7, "Round pile with in situ formed base"), ("SECTION", 8, "Section"),
    ("HOL_OPEN", 9, "Round open-ended hollow pile"), ("H", 10, "H-shaped profile"),
    ("USER_DEFINED", 11, "User defined"),
]


def test_base_and_enumeration(abstract_refusal):
    assert type(br._PileShape) is abc.ABCMeta and br._PileShape.__bases__ == (object,)
    assert [k for k in vars(br._PileShape) if not k.startswith("__") and k != "_abc_impl"] == [
        "_Shape", "_shape", "_data", "_serialize"]
    assert br._PileShape.__abstractmethods__ == {"_shape", "_data"}
    assert [(m.name, m.value) for m in Shape] == [(n, (i, t)) for n, i, t in SHAPE_MEMBERS]
    assert Shape.__qualname__ == "_PileShape._Shape" and Shape.__bases__ == (br.Enum,)
    assert Shape.RECT_ENL.value == (3, "Rectangular pile with enlarged base")
    assert br._PileShape._shape.fget.__annotations__ == {"return": Shape}
    assert br._PileShape._data.fget.__annotations__ == {
        "return": typing.List[typing.Tuple[float, str]]}
    assert br._PileShape._serialize.__annotations__ == {"return": typing.Dict[str, typing.Any]}
    with pytest.raises(TypeError) as info:
        br._PileShape()
    assert str(info.value) == abstract_refusal("_PileShape", "_data", "_shape")

    class OnlyShape(br._PileShape):
        _shape = Shape.ROUND

    with pytest.raises(TypeError):
        OnlyShape()


@pytest.mark.parametrize("name, base, dims, member, args, rows", SHAPES)
def test_shapes(name, base, dims, member, args, rows):
    cls = getattr(br, name)
    assert cls.__bases__ == (getattr(br, base),) and type(cls) is abc.ABCMeta
    assert list(inspect.signature(cls).parameters) == dims
    own = [k for k in vars(cls) if not k.startswith("__") and k != "_abc_impl"]
    if name in ("SectionPile", "DrivenBasePile"):
        assert own == ["_shape"] and "__init__" not in vars(cls) and cls.__doc__
    else:
        assert own[0] == "_shape" and own[-1] == "_data"
    shape = cls(*args)
    assert vars(shape) == {d: float(a) for d, a in zip(dims, args)}
    assert all(type(v) is float for v in vars(shape).values())
    assert shape._shape is Shape[member]
    assert shape._data == rows and shape._data is not shape._data
    number, label = Shape[member].value
    assert shape._serialize() == {"num": number, "name": label, "data": rows}
    assert list(shape._serialize()) == ["num", "name", "data"]


@pytest.mark.parametrize("cls, args, message", [
    ("HShapedPile", (0.3, 0.3, 300, 10), "'thickness_web' must be smaller than 'width' (currently 0.3 >= 0.3)"),
    ("HShapedPile", (0.3, 0.3, 299, 150),
     "'thickness_flange' must be smaller than half of 'height' (currently 0.15 >= 0.15)"),
    ("HShapedPile", (0.3, 0.3, 400, 400), "'thickness_web' must be smaller than 'width' (currently 0.4 >= 0.3)"),
    ("HShapedPile", (0.3, 0.5, 0.01, 1000),
     "'thickness_flange' must be smaller than half of 'height' (currently 1.0 >= 0.15)"),
    ("HollowPile", (0.5, 250),
     "'wall_thickness' must be smaller than half of 'external_diameter' (currently 0.25 >= 0.25)"),
    ("HollowOpenPile", (0.5, 300),
     "'wall_thickness' must be smaller than half of 'external_diameter' (currently 0.3 >= 0.25)"),
    ("LostTipPile", (0.4, 0.4), "'pile_diameter' must be smaller than 'base_diameter' (currently 0.4 >= 0.4)"),
    ("RoundEnlPile", (0.3, 0.4, 1.0),
     "'pile_diameter' must be smaller than 'base_diameter' (currently 0.4 >= 0.3)"),
    ("DrivenBasePile", (0.3, 0.4, 1.0),
     "'pile_diameter' must be smaller than 'base_diameter' (currently 0.4 >= 0.3)"),
    ("RectEnlPile", (1.0, 1.0, 0.5, 1.0, 2.0),
     "'shaft_width' must be smaller than 'base_width' (currently 1.0 >= 1.0)"),
    ("RectEnlPile", (1, 1, 0.5, 0.5, 1),
     "'shaft_length' must be smaller than 'base_length' (currently 1.0 >= 1.0)"),
    ("HollowPile", (0.01, 0.005), None),  # 5e-06 < 0.005: accepted
    ("HShapedPile", (0.001, 0.00001, 0.01, 0.1),
     "'thickness_web' must be smaller than 'width' (currently 1e-05 >= 1e-05)"),
])
def test_dimension_rules(cls, args, message):
    if message is None:
        getattr(br, cls)(*args)
        return
    with pytest.raises(ModelError) as info:
        getattr(br, cls)(*args)
    assert str(info.value) == message


@pytest.mark.parametrize("cls, args", [
    ("RoundPile", ("0.4",)), ("RoundPile", (None,)), ("RoundPile", ()),
    ("RectPile", (1, 2, 3)), ("HShapedPile", (0.3, 0.3, 12, "20")),
])
def test_argument_refusals(cls, args):
    with pytest.raises(TypeError):
        getattr(br, cls)(*args)


def test_zero_and_negative_dimensions_and_current_values():
    assert br.RoundPile(0).diameter == 0.0 and br.RoundPile(-1).diameter == -1.0
    pile = br.RoundPile(1)
    assert type(pile.diameter) is float
    pile.diameter = 0.7
    assert pile._serialize()["data"] == [(0.7, "Diameter [m)")]
    hollow = br.HollowPile(0.5, 20)
    hollow.wall_thickness = 50
    assert hollow.internal_diameter == 0.5 - (2 * 50) / 1000 and hollow._data[1][0] == 0.4
    h = br.HShapedPile(0.3, 0.3, 12, 20)
    assert (h.thickness_web, h.thickness_flange) == (12.0, 20.0)


def test_subclasses_of_the_shapes():
    class Mine(br.RoundPile):
        @property
        def _data(self):
            return [("mine", "row")]

    assert Mine(1)._serialize() == {"num": 0, "name": "Round pile", "data": [("mine", "row")]}

    class Other(br._PileShape):
        _shape = property(lambda self: Shape.H)
        _data = property(lambda self: [])

    assert Other()._serialize() == {"num": 10, "name": "H-shaped profile", "data": []}


def test_enlarged_base_rows_read_those_of_the_lost_tip_base(monkeypatch):
    enlarged, driven = br.RoundEnlPile(0.6, 0.4, 0.5), br.DrivenBasePile(0.6, 0.4, 0.5)
    assert "_data" in vars(br.RoundEnlPile) and "_data" not in vars(br.DrivenBasePile)
    monkeypatch.setattr(br.LostTipPile, "_data",
                        property(lambda self: [(self.pile_diameter, "Tip [m)")]))
    assert enlarged._data == [(0.4, "Tip [m)"), (0.5, "Base height [m)")]
    assert driven._serialize()["data"] == [(0.4, "Tip [m)"), (0.5, "Base height [m)")]
    assert br.LostTipPile(0.6, 0.4)._data == [(0.4, "Tip [m)")]


@pytest.mark.parametrize("web, expected", [
    (250, 0.25),
    (3, 0.003),  # divided, not multiplied: 3 * 0.001 is 0.0030000000000000005
    (3.0, 0.003),
    (7, 0.007),
])
def test_rows_read_the_current_values_and_divide_the_scaled_ones(web, expected):
    shape = br.HShapedPile(0.3, 0.3, 12, 20)
    rows = shape._data
    shape.thickness_web = web  # plain attributes: read when the rows are made
    assert shape._data[2] == (expected, "Thickness web [m)") and type(shape._data[2][0]) is float
    assert rows[2] == (0.012, "Thickness web [m)")
    assert br.HShapedPile._data.fget.__annotations__ == {
        "return": typing.List[typing.Tuple[float, str]]}


def test_rows_after_the_base_rows(monkeypatch):
    pile = br.RoundEnlPile(0.6, 0.4, 0.5)
    rows = pile._data
    assert type(rows) is list and pile._data is not rows
    # the base's property is looked up when the rows are read, as super()._data is
    monkeypatch.setattr(br.LostTipPile, "_data",
                        property(lambda self: ((self.base_diameter, "Own [m)"),)))
    assert pile._data == [(0.6, "Own [m)"), (0.5, "Base height [m)")]
    assert br.DrivenBasePile(0.6, 0.4, 2)._data == [(0.6, "Own [m)"), (2.0, "Base height [m)")]
    monkeypatch.setattr(br.LostTipPile, "_data", property(lambda self: []))
    assert pile._data == [(0.5, "Base height [m)")]
    monkeypatch.undo()

    class Between(br.LostTipPile):  # the next class on the instance's MRO, not the named base
        @property
        def _data(self):
            return [("between", "row")]

    class Both(br.RoundEnlPile, Between):
        pass

    assert Both(0.6, 0.4, 3)._data == [("between", "row"), (3.0, "Base height [m)")]
    monkeypatch.setattr(br.LostTipPile, "_data", property(lambda self: 5))
    with pytest.raises(TypeError):
        pile._data
