"""The kit's methods that call the MRO's next method (super()) give the same result when the
method is wrapped: by unittest.mock on its class, by a decorator that replaces the class
attribute, and by a decorator in a Python subclass."""

import enum
import functools
import io
import uuid
from unittest import mock

import pytest

import tarnel.external.brondel as br
import tarnel.external.excel as xl
import tarnel.external.fennick.fennick as ff
import tarnel.external.fennick.objects as fo
import tarnel.external.kestrum as ks
import tarnel.external.melvar.object as mo
import tarnel.external.sedrona as sd
import tarnel.external.spreadsheet as ss
import tarnel.external.word as wd
import tarnel.geometry as g
import tarnel.quenlo as qu
from tests.fennick_objects.conftest import _concrete_args, _steel_args


def given(*args, **kwargs):
    return args, kwargs


def concrete_of(cls, concrete):
    """`cls`, or for an abstract one a class of `concrete` (a concrete subclass) and it."""
    return type(cls.__name__, (concrete, cls), {}) if concrete else cls


def init(build, concrete=None):
    """A row of __init__: a bare instance of the class, and the arguments `build()` gives."""

    def make(cls):
        cls = concrete_of(cls, concrete)
        return cls.__new__(cls), *build()

    return make


def method(make, build=given, concrete=None):
    """A row of a method: the instance `make(cls)`, and the arguments `build()` gives."""
    return lambda cls: (make(concrete_of(cls, concrete)), *build())


# Builders ----------------------------------------------------------------------------------------

P0, P1, P2 = (0, 0, 0), (1, 0, 0), (0, 1, 0)
SQUARE = [(0, 0), (0, 1), (1, 1), (1, 0), (0, 0)]


def profile():
    return [g.Point(*p) for p in SQUARE]


def line():
    return g.Line(P0, (0, 0, 1))


def arc():
    return g.Arc(g.Point(0, 0, 0), g.Point(3, 0, 0), g.Point(0, 3, 0))


def mesh():
    return g._Mesh([[0, 0, 0], [1, 0, 0], [0, 1, 0]], [[0, 1, 2]])


def link(id_, type_name):
    return fo._ReferenceElement(id_, type_name)


def check_section(cls):
    section = cls(1, "S1", link(1, "CheckMember"), link(2, "ReinforcedCrossSection"))
    section.create_extreme(fundamental=fo.LoadingULS([fo.ResultOfInternalForces(N=1.0)]))
    return section


def steel(cls=fo.MatReinforcementEc2):
    return cls(**_steel_args())


def concrete(cls=fo.MatConcreteEc2):
    return cls(**_concrete_args())


def cross_section(cls=fo.CrossSectionParameter):
    return cls(1, "rect", fo.CrossSectionType.RECT, link(1, "MatConcrete"), Width=0.3, Height=0.5)


def sedrona_2d(cls=sd.Model2D):
    m = cls(sd.CalculationModel.NEN_KOPPEJAN, sd.ConsolidationModel.TERZAGHI,
            [(0, 0), (100, 0)])
    points = [m.create_point(x, y) for x, y in ((0, 4), (100, 4))]
    pl = m.create_pl_line(points, is_phreatic=True)
    m.create_layer([m.create_point(x, y) for x, y in ((0, 5), (100, 5))], "Sand", pl, pl)
    return m


def sedrona_1d(cls=sd.Model1D):
    m = cls(sd.CalculationModel.NEN_KOPPEJAN, sd.ConsolidationModel.TERZAGHI)
    m.update_geometry(-1.0, [(1.0, "Loam"), (0.0, "Sand")], phreatic_level=-3.0)
    return m


def bearing_options():
    return br.BearingPilesCalculationOptions(
        br.CalculationType.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, True, 120,
        cpt_test_level=-1.0)


def bearing_model(cls=br.BearingPilesModel):
    return cls(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, bearing_options(), -2)


def tension_model(cls=br.TensionPilesModel):
    options = br.TensionPilesCalculationOptions(
        br.CalculationType.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, True, 120)
    return cls(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, options, -2)


def pile_type():
    config = br._BearingPileTypeConfig(br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE)
    return br._PileType(br.RoundPile(0.4), config)


def excel_args():
    return given(io.BytesIO(b"workbook"), [ss.NamedInputCell("x", 2)],
                 [ss.DirectInputCell("Sheet1", "A", 1, 3)], [xl.Macro("copy")],
                 [ss.NamedOutputCell("total")], [ss.DirectOutputCell("Sheet1", "C", 1)])


# (class, method, how to build the instance and the arguments)
ROWS = [
    # geometry: constructors that call their base's
    (g.Line, "__init__", init(lambda: given(P0, P1))),
    (g.Arc, "__init__", init(lambda: given(P0, P1, P2, n_segments=2))),
    (g.Polyline, "__init__", init(lambda: given([g.Point(0, 0), g.Point(1, 0)]))),
    (g.Polygon, "__init__", init(lambda: given(profile()[:-1]))),
    (g.Sphere, "__init__", init(lambda: given(g.Point(0, 0, 0), 1.0))),
    (g.Cone, "__init__", init(lambda: given(1.0, 2.0))),
    (g.Torus, "__init__", init(lambda: given(0.1, 1.0))),
    (g.TriangleAssembly, "__init__",
     init(lambda: given([g.Triangle(g.Point(*P0), g.Point(*P1), g.Point(*P2))]))),
    (g._Mesh, "__init__", init(lambda: given([[0, 0, 0], [1, 0, 0], [0, 1, 0]], [[0, 1, 2]]))),
    (g._MeshAssembly, "__init__", init(lambda: given([mesh()]))),
    (g.Group, "__init__", init(lambda: given([g.Sphere(g.Point(0, 0, 0), 1.0)]))),
    (g.Pattern, "__init__", init(lambda: given(line(), [[1, 0, 0], [2, 0, 0]]))),
    (g.LinearPattern, "__init__", init(lambda: given(line(), [1, 0, 0], 3, 0.5))),
    (g.BidirectionalPattern, "__init__",
     init(lambda: given(line(), [1, 0, 0], [0, 1, 0], 2, 2, 0.5, 0.5))),
    (g.Extrusion, "__init__", init(lambda: given(profile(), line()))),
    (g.CircularExtrusion, "__init__", init(lambda: given(0.1, line()))),
    (g.RectangularExtrusion, "__init__", init(lambda: given(0.1, 0.2, line()))),
    (g.SquareBeam, "__init__", init(lambda: given(1.0, 2.0, 3.0))),
    (g.ArcExtrusion, "__init__", init(lambda: given(profile(), arc(), n_segments=2))),
    # abstract: in an arc revolve, whose constructor takes the arc first
    (g.Revolve, "__init__",
     init(lambda: given(arc(), rotation_angle=1.0), concrete=g.ArcRevolve)),
    (g.LineRevolve, "__init__", init(lambda: given(g.Line((1, 0, 0), (2, 1, 0))))),
    (g.ArcRevolve, "__init__", init(lambda: given(arc(), rotation_angle=1.0))),
    (g.CartesianAxes, "__init__", init(lambda: given(axis_length=2.0))),
    # word and spreadsheet components
    (wd.WordFileTag, "__init__", init(lambda: given("tag", 5))),
    (wd.WordFileImage, "__init__", init(lambda: given(io.BytesIO(b"\x89PNG"), "image", 10))),
    (ss.NamedInputCell, "__init__", init(lambda: given("x", 2))),
    (ss.NamedOutputCell, "__init__", init(lambda: given("x"))),
    (ss.DirectInputCell, "__init__", init(lambda: given("Sheet1", "B", 2, "text"))),
    (ss.DirectOutputCell, "__init__", init(lambda: given("Sheet1", "B", 2))),
    (xl.Excel, "__init__", init(excel_args)),
    # sedrona: the 2D model's checks and document on its base's, the 1D model's document
    (sd.Model2D, "_validate", method(sedrona_2d)),
    (sd.Model2D, "_serialize", method(sedrona_2d)),
    (sd.Model1D, "_serialize", method(sedrona_1d)),
    (sd.Model1D, "__init__",
     init(lambda: given(sd.CalculationModel.NEN_KOPPEJAN, sd.ConsolidationModel.TERZAGHI))),
    (sd._UniformLoad, "__init__", init(lambda: given(1, 18.0, 2.0, 0.5))),
    # brondel: the bearing model's registration past its own check, the models' documents
    (br.BearingPilesModel, "_create_pile_type",
     method(bearing_model, lambda: given("T", pile_type()))),
    (br.BearingPilesModel, "_serialize", method(bearing_model)),
    (br.TensionPilesModel, "_serialize", method(tension_model)),
    (br.BearingPilesModel, "__init__",
     init(lambda: given(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, bearing_options(), -2))),
    (br._BearingPileTypeConfig, "serialize",
     method(lambda cls: cls(br.PileType.BORED_DRILLING, br.PileSlipLayer.NONE))),
    (br.RoundEnlPile, "__init__", init(lambda: given(0.6, 0.4, 0.2))),
    (br.RoundEnlPile, "_data", method(lambda cls: cls(0.6, 0.4, 0.2))),
    # fennick open-model objects: each document written after its base's
    (fo.CheckSection, "_serialize", method(lambda cls: check_section(fo.StandardCheckSection))),
    (fo.StandardCheckSection, "__init__",
     init(lambda: given(1, "S1", link(1, "CheckMember"), link(2, "ReinforcedCrossSection")))),
    (fo.CrossSectionParameter, "_serialize", method(cross_section)),
    (fo.CrossSectionParameter, "__init__",
     init(lambda: given(1, "rect", fo.CrossSectionType.RECT, link(1, "MatConcrete"), Width=0.3))),
    (fo.CrossSectionComponent, "_serialize", method(lambda cls: cls(3, "C"))),
    (fo._CssComponent, "_serialize",
     method(lambda cls: cls(1, link(1, "MatConcrete"), [(0, 0), (1, 0), (1, 1)], None))),
    (fo.ReinforcedCrossSection, "_serialize",
     method(lambda cls: cls(1, "R1", link(1, "CrossSection")))),
    (fo.CheckMember1D, "_serialize", method(lambda cls: cls(1, "M"))),
    (fo._Material, "_serialize", method(steel, concrete=fo.MatReinforcementEc2)),
    (fo.MatReinforcement, "_serialize", method(steel, concrete=fo.MatReinforcementEc2)),
    (fo.MatReinforcementEc2, "_serialize", method(steel)),
    (fo.MatReinforcementEc2, "__init__", init(lambda: given(**_steel_args()))),
    (fo.MatConcreteEc2, "_serialize", method(concrete)),
    (fo.ConcreteMemberDataEc2, "_serialize", method(lambda cls: cls(1, 0.03, 0.03, 0.03, 0.03))),
    # fennick: the model and the analysis on their bases' constructors
    (ff.OpenModel, "__init__", init(given)),
    (ff.FennickAnalysis, "__init__", init(lambda: given(ff.OpenModel()))),
    (ff.RectSection, "__init__", init(lambda: given(0.3, 0.5))),
    # kestrum and melvar records on their bases' constructors
    (ks.Node, "__init__", init(lambda: given(1, 1, 2, 3))),
    (mo.Node, "__init__", init(lambda: given(1, "n1", 1, 0, 0))),
    (mo.LoadGroup, "__init__", init(lambda: given(1, "g", mo.LoadGroup.LoadOption.PERMANENT))),
]


def snapshot(value, seen=None):
    """What a result or an instance holds, compared by value: objects by their class's name and
    attributes, arrays by their items, time-based identifiers by their type."""
    seen = set() if seen is None else seen
    if value is None or isinstance(value, (bool, int, float, str, bytes, enum.Enum)):
        return value
    if isinstance(value, uuid.UUID):
        return uuid.UUID
    if isinstance(value, (list, tuple)):
        return type(value).__name__, [snapshot(v, seen) for v in value]
    if isinstance(value, dict):
        return {snapshot(k, seen): snapshot(v, seen) for k, v in value.items()}
    if hasattr(value, "tolist"):
        return "array", value.tolist()
    if id(value) in seen:
        return "seen", type(value).__qualname__
    seen.add(id(value))
    attributes = getattr(value, "__dict__", None)
    if attributes is None or isinstance(value, io.IOBase):
        return type(value).__qualname__
    return type(value).__qualname__, snapshot(dict(attributes), seen)


def logged(fn):
    """A decorator standing for any that replaces a method by a wrapper calling it."""
    @functools.wraps(fn)
    def wrapper(self, *args, **kwargs):
        return fn(self, *args, **kwargs)

    return wrapper


def is_property(cls, name):
    for klass in cls.__mro__:
        if name in vars(klass):
            return isinstance(vars(klass)[name], property)
    raise AttributeError(name)


def decorated(cls, name):
    """The class attribute `name` of `cls` under the `logged` decorator."""
    original = getattr(cls, name)
    if isinstance(original, property):
        return property(logged(original.fget))
    return logged(original)


def run(cls, name, make, via_class=False):
    """(the result, the instance after) of the method on an instance `make` builds."""
    obj, args, kwargs = make(cls)
    if is_property(cls, name):
        out = getattr(cls, name).fget(obj) if via_class else getattr(obj, name)
    elif via_class:
        out = getattr(cls, name)(obj, *args, **kwargs)
    else:
        out = getattr(obj, name)(*args, **kwargs)
    return snapshot(out), snapshot(obj)


def row_id(row):
    return f"{row[0].__qualname__}.{row[1]}"


@pytest.mark.parametrize("cls, name, make", ROWS, ids=map(row_id, ROWS))
def test_wrapped_method_gives_the_unwrapped_result(cls, name, make):
    # A mock is no descriptor: the instance is given to it, through the class.
    expected = run(cls, name, make, via_class=True)
    if is_property(cls, name):
        spy = mock.Mock(wraps=getattr(cls, name).fget)
        with mock.patch.object(cls, name, property(spy)):
            assert run(cls, name, make) == expected
    else:
        with mock.patch.object(cls, name, wraps=getattr(cls, name)) as spy:
            assert run(cls, name, make, via_class=True) == expected
    assert spy.call_count == 1
    # A decorated class attribute, reached from the instance (through a subclass's method too).
    expected = run(cls, name, make)
    with mock.patch.object(cls, name, decorated(cls, name)):
        assert run(cls, name, make) == expected


@pytest.mark.parametrize("cls, name, make", ROWS, ids=map(row_id, ROWS))
def test_subclass_wrapping_the_method_gives_the_inherited_result(cls, name, make):
    inherits = type(cls.__name__, (cls,), {})
    wraps = type(cls.__name__, (cls,), {name: decorated(cls, name)})
    assert run(wraps, name, make) == run(inherits, name, make)


def test_api_constructor_wrapped(platform):
    expected = vars(qu.API())
    client = qu.API.__new__(qu.API)
    with mock.patch.object(qu.API, "__init__", wraps=qu.API.__init__):
        qu.API.__init__(client)
    assert vars(client) == expected
    with mock.patch.object(qu.API, "__init__", logged(qu.API.__init__)):
        assert vars(qu.API()) == expected
    assert vars(type("API", (qu.API,), {"__init__": logged(qu.API.__init__)})()) == expected


@pytest.mark.parametrize("alias_in", ["subclass", "both"])
def test_check_section_serialize_named_again_in_a_subclass_runs_once(alias_in):
    """The kit's method placed under its name in a subclass too: super() still names the class
    it was made for, so the base's document comes once and no call repeats itself."""
    attrs = {"_serialize": fo.CheckSection._serialize}
    Sub = type("Sub", (fo.StandardCheckSection,), attrs)
    if alias_in == "both":
        Sub = type("SubSub", (Sub,), attrs)
    expected = snapshot(fo.CheckSection._serialize(check_section(fo.StandardCheckSection)))
    assert snapshot(check_section(Sub)._serialize()) == expected
