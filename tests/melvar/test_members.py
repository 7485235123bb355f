"""Model's frame: nodes, beams, cross links, arbitrary profiles, hinges and sections on beams,
sections on planes and rigid arms."""

import inspect
import typing

import pytest

import tarnel.external.melvar.melvar as mm
import tarnel.external.melvar.object as mo

from .helpers import ARG_TYPE, MAT, registries

Model = mm.Model
Freedom = mo.HingeOnBeam.Freedom


class Frame:
    """A model with two nodes, a cross section, a beam, a span and a layer, and the same kinds
    made by another model."""

    def __init__(self):
        self.model = m = Model()
        self.n1, self.n2 = m.create_node("n1", 0, 0, 0), m.create_node("n2", 1, 0, 0)
        self.section = m.create_circular_cross_section("c", MAT, 0.2)
        self.beam = m.create_beam(self.n1, self.n2, self.section)
        self.span = m.create_arbitrary_profile_span(1, 0, self.section, self.section, 0)
        self.layer = m.create_layer("L")
        other = Model()
        self.far_node = other.create_node("n1", 0, 0, 0)
        self.far_section = other.create_circular_cross_section("c", MAT, 0.2)
        self.far_beam = other.create_beam(self.far_node, self.far_node, self.far_section)
        self.far_span = other.create_arbitrary_profile_span(1, 0, self.far_section,
                                                            self.far_section, 0)
        self.far_layer = other.create_layer("L")


@pytest.fixture
def f():
    return Frame()


def plain_signature(fn):
    sig = inspect.signature(fn)
    params = [p.replace(annotation=inspect.Parameter.empty) for p in sig.parameters.values()]
    return str(sig.replace(parameters=params, return_annotation=inspect.Signature.empty))


SIGNATURES = [
    ("create_node", "(self, name, x, y, z)", "Node"),
    ("create_beam", "(self, begin_node, end_node, cross_section, *, name=None, ez=None, "
                    "lcs_rotation=None, layer=None)", "Beam"),
    ("create_cross_link", "(self, beam_1, beam_2, *, name=None)", "CrossLink"),
    ("create_arbitrary_profile", "(self, name, beam, c_def, cross_section, spans)",
     "ArbitraryProfile"),
    ("create_hinge_on_beam",
     "(self, beam, position, *, name=None, freedom_ux=<Freedom.RIGID: 1>, "
     "freedom_uy=<Freedom.RIGID: 1>, freedom_uz=<Freedom.RIGID: 1>, "
     "freedom_fix=<Freedom.RIGID: 1>, freedom_fiy=<Freedom.FREE: 0>, "
     "freedom_fiz=<Freedom.RIGID: 1>, stiffness_ux=0.0, stiffness_uy=0.0, stiffness_uz=0.0, "
     "stiffness_fix=0.0, stiffness_fiy=0.0, stiffness_fiz=0.0)", "HingeOnBeam"),
    ("create_section_on_beam", "(self, name, beam, c_def, position_x, origin, repeat, delta_x)",
     "SectionOnBeam"),
    ("create_section_on_plane", "(self, point_1, point_2, *, name, draw=None, "
                                "direction_of_cut=None)", "SectionOnPlane"),
    ("create_rigid_arm", "(self, name, master_node, slave_node, hinge_on_master, "
                         "hinge_on_slave)", "RigidArm"),
]


@pytest.mark.parametrize("method, signature, returns", SIGNATURES,
                         ids=[row[0] for row in SIGNATURES])
def test_signatures(method, signature, returns):
    fn = getattr(Model, method)
    assert plain_signature(fn) == signature
    assert fn.__annotations__["return"] is getattr(mo, returns)


POINT = typing.Tuple[float, float, float]
ANNOTATIONS = [
    ("create_node", {"name": "unicode", "x": "float", "y": "float", "z": "float"}),
    ("create_beam", {"begin_node": mo.Node, "end_node": mo.Node,
                     "cross_section": mo.CrossSection, "name": "unicode", "ez": "float",
                     "lcs_rotation": "float", "layer": mo.Layer}),
    ("create_cross_link", {"beam_1": mo.Beam, "beam_2": mo.Beam, "name": "unicode"}),
    ("create_arbitrary_profile", {"c_def": mo.ArbitraryProfile.CDef,
                                  "spans": typing.List[mo.ArbitraryProfileSpan]}),
    ("create_hinge_on_beam", {"beam": mo.Beam, "position": mo.HingeOnBeam.Position,
                              "freedom_fiy": Freedom, "stiffness_fiz": "float"}),
    ("create_section_on_beam", {"c_def": mo.SectionOnBeam.CDef, "position_x": "float",
                                "origin": mo.SectionOnBeam.Origin, "repeat": "int",
                                "delta_x": "float"}),
    ("create_section_on_plane", {"point_1": POINT, "point_2": POINT, "name": "unicode",
                                 "draw": mo.SectionOnPlane.Draw, "direction_of_cut": POINT}),
    ("create_rigid_arm", {"master_node": mo.Node, "slave_node": mo.Node,
                          "hinge_on_master": bool, "hinge_on_slave": bool}),
]


@pytest.mark.parametrize("method, expected", ANNOTATIONS, ids=[row[0] for row in ANNOTATIONS])
def test_annotations(method, expected):
    annotations = getattr(Model, method).__annotations__
    for param, annotation in expected.items():
        assert annotations[param] == annotation, param


def test_hinge_defaults_are_the_members_themselves():
    defaults = Model.create_hinge_on_beam.__kwdefaults__
    assert defaults["freedom_ux"] is Freedom.RIGID and defaults["freedom_fiy"] is Freedom.FREE
    assert defaults["name"] is None and type(defaults["stiffness_ux"]) is float


# Nodes ----------------------------------------------------------------------------------------

def test_nodes():
    model = Model()
    first = model.create_node(None, 1, 2.5, -3)
    second = model.create_node("", True, 0, 0)
    assert (first.object_id, second.object_id) == (1, 2)
    assert (first.name, second.name) == (None, "")
    assert (first.x, first.y, first.z, second.x) == (1.0, 2.5, -3.0, 1.0)
    assert type(first.x) is float and type(second.x) is float
    assert model.nodes == (first, second)


@pytest.mark.parametrize("args, message", [
    ((None, "1", 0, 0), "must be real number, not str"),
    ((None, 0, None, 0), "must be real number, not NoneType"),
    ((1, "1", 0, 0), "must be real number, not str"),
    ((1, 0, 0, 0), ARG_TYPE.format("name", "int")),
])
def test_node_argument_types(args, message):
    model = Model()
    with pytest.raises(TypeError) as info:
        model.create_node(*args)
    assert message in str(info.value)
    assert model.nodes == ()


# References -----------------------------------------------------------------------------------

# method, the frame's arguments (with foreign objects where the row says), expected message
REFUSED = [
    ("create_beam", lambda f: ((f.far_node, f.far_node, f.far_section), {"layer": f.far_layer}),
     "Begin node not defined in current model"),
    ("create_beam", lambda f: ((f.n1, f.far_node, f.far_section), {}),
     "End node not defined in current model"),
    ("create_beam", lambda f: ((f.n1, f.n2, f.far_section), {"layer": f.far_layer}),
     "Cross-section not defined in current model"),
    ("create_beam", lambda f: ((f.n1, f.n2, f.section), {"layer": f.far_layer}),
     "Layer not defined in current model"),
    ("create_cross_link", lambda f: ((f.far_beam, f.far_beam), {}),
     "Beam 1 not defined in current model"),
    ("create_cross_link", lambda f: ((f.beam, f.far_beam), {}),
     "Beam 2 not defined in current model"),
    ("create_arbitrary_profile", lambda f: (("p", f.far_beam, 0, f.far_section, [f.far_span]),
                                            {}), "Beam not defined in current model"),
    ("create_arbitrary_profile", lambda f: (("p", f.beam, 0, f.far_section, [f.far_span]), {}),
     "Cross-section not defined in current model"),
    ("create_arbitrary_profile", lambda f: (("p", f.beam, 0, f.section, [f.span, f.far_span]),
                                            {}), "One or more spans not defined in current model"),
    ("create_arbitrary_profile", lambda f: (("p", f.beam, 0, f.section, iter([f.far_span])),
                                            {}), "One or more spans not defined in current model"),
    ("create_hinge_on_beam", lambda f: ((f.far_beam, 0), {}),
     "Beam not defined in current model"),
    ("create_section_on_beam", lambda f: (("s", f.far_beam, 0, 1, 0, 1, 0), {}),
     "Beam not defined in current model"),
    ("create_rigid_arm", lambda f: (("r", f.far_node, f.far_node, True, True), {}),
     "Master node not defined in current model"),
    ("create_rigid_arm", lambda f: (("r", f.n1, f.far_node, True, True), {}),
     "Slave node not defined in current model"),
]


@pytest.mark.parametrize("method, arguments, message", REFUSED,
                         ids=[f"{row[0]}: {row[2]}" for row in REFUSED])
def test_references_refused(f, method, arguments, message):
    args, kwargs = arguments(f)
    before = registries(f.model)
    with pytest.raises(ValueError) as info:
        getattr(f.model, method)(*args, **kwargs)
    assert str(info.value) == message
    assert registries(f.model) == before


def test_refused_beam_consumes_no_id(f):
    with pytest.raises(ValueError, match="Begin node not defined in current model"):
        f.model.create_beam(f.far_node, f.n2, f.section)
    assert f.model.create_beam(f.n1, f.n2, f.section).object_id == 2


def test_a_copy_is_not_registered(f):
    import copy

    with pytest.raises(ValueError, match="^Begin node not defined in current model$"):
        f.model.create_beam(copy.copy(f.n1), f.n2, f.section)


def test_repeated_references_are_accepted(f):
    m = f.model
    assert m.create_beam(f.n1, f.n1, f.section).begin_node is f.n1
    link = m.create_cross_link(f.beam, f.beam)
    assert (link.beam_1, link.beam_2) == (f.beam, f.beam)
    arm = m.create_rigid_arm("r", f.n1, f.n1, False, False)
    assert arm._master_node is arm._slave_node is f.n1


# Beams ----------------------------------------------------------------------------------------

@pytest.mark.parametrize("name, expected", [(None, "B2"), ("", "B2"), ("mine", "mine")])
def test_beam_names(f, name, expected):
    assert f.model.create_beam(f.n1, f.n2, f.section, name=name).name == expected


def test_beam_values(f):
    beam = f.model.create_beam(f.n1, f.n2, f.section, ez=1, lcs_rotation="anything",
                               layer=f.layer)
    assert (beam.begin_node, beam.end_node, beam.cross_section) == (f.n1, f.n2, f.section)
    assert (beam._ez, beam.lcs_rotation, beam._layer) == (1, "anything", f.layer)
    assert type(beam._ez) is int
    assert f.beam._layer is None and f.beam._ez is None
    assert f.model.beams == (f.beam, beam)


def test_beam_layer_is_looked_up_among_the_layers_only_when_true(f):
    assert f.model.create_beam(f.n1, f.n2, f.section, layer=0)._layer == 0
    f.model._layers.clear()
    assert f.model.create_beam(f.n1, f.n2, f.section)._layer is None
    with pytest.raises(ValueError, match="Layer not defined in current model"):
        f.model.create_beam(f.n1, f.n2, f.section, layer=f.layer)


def test_beam_name_type(f):
    with pytest.raises(TypeError) as info:
        f.model.create_beam(f.n1, f.n2, f.section, name=1)
    assert str(info.value) == ARG_TYPE.format("name", "int")
    with pytest.raises(TypeError):
        f.model.create_beam(f.n1, f.n2, f.section, "name")


# Cross links, arbitrary profiles --------------------------------------------------------------

def test_cross_link_names(f):
    second = f.model.create_beam(f.n2, f.n1, f.section)
    links = [f.model.create_cross_link(f.beam, second, name=name) for name in (None, "", "x")]
    assert [link.name for link in links] == ["CL1", "CL2", "x"]
    assert [link.object_id for link in links] == [1, 2, 3]


def test_arbitrary_profile_keeps_the_spans_given(f):
    spans = [f.span]
    profile = f.model.create_arbitrary_profile(None, f.beam, mo.ArbitraryProfile.CDef.RELATIVE,
                                               f.section, spans)
    assert profile._spans is spans
    assert (profile.object_id, profile.name) == (1, None)
    empty = f.model.create_arbitrary_profile("e", f.beam, 0, f.section, [])
    assert empty.object_id == 2


def test_arbitrary_profile_reads_a_one_shot_iterator_once(f):
    second = f.model.create_arbitrary_profile_span(2, 0, f.section, f.section, 0)
    profile = f.model.create_arbitrary_profile("p", f.beam, 0, f.section, iter([f.span, second]))
    assert profile._spans == [f.span, second]


# Hinges, sections on beams and planes, rigid arms ---------------------------------------------

def test_hinge_defaults(f):
    hinge = f.model.create_hinge_on_beam(f.beam, mo.HingeOnBeam.Position.BOTH)
    assert hinge.freedom == (Freedom.RIGID, Freedom.RIGID, Freedom.RIGID, Freedom.RIGID,
                             Freedom.FREE, Freedom.RIGID)
    assert hinge.stiffness == (0.0,) * 6
    assert (hinge.name, hinge.object_id, hinge.beam, hinge.position) == (
        "H1", 1, f.beam, mo.HingeOnBeam.Position.BOTH)


def test_hinge_values(f):
    hinge = f.model.create_hinge_on_beam(f.beam, 0, name="h", freedom_ux=Freedom.FLEXIBLE,
                                         freedom_fiz="any", stiffness_ux=5, stiffness_fiz=True)
    assert hinge.freedom[0] is Freedom.FLEXIBLE and hinge.freedom[5] == "any"
    assert hinge.stiffness == (5.0, 0.0, 0.0, 0.0, 0.0, 1.0)
    assert all(type(s) is float for s in hinge.stiffness)
    with pytest.raises(TypeError, match="must be real number, not str"):
        f.model.create_hinge_on_beam(f.beam, 0, stiffness_uy="1")
    with pytest.raises(TypeError):
        f.model.create_hinge_on_beam(f.beam, 0, "name")
    assert len(f.model.hinges_on_beam) == 1


def test_section_on_beam(f):
    section = f.model.create_section_on_beam(None, f.beam, mo.SectionOnBeam.CDef.RELATIVE, 1,
                                             mo.SectionOnBeam.Origin.FROM_END, 3, 2)
    assert (section.object_id, section.name) == (1, None)
    assert (section.position_x, section.delta_x) == (1.0, 2.0)
    assert type(section.position_x) is float and section.repeat == 3
    with pytest.raises(TypeError, match="must be real number, not NoneType"):
        f.model.create_section_on_beam("s", f.beam, 0, 1, 0, 1, None)
    assert f.model.sections_on_beam == (section,)


def test_section_on_plane(f):
    with pytest.raises(TypeError) as info:
        f.model.create_section_on_plane((0, 0, 0), (1, 0, 0))
    assert str(info.value) == "create_section_on_plane() needs keyword-only argument name"
    section = f.model.create_section_on_plane((0, 0, 0), "anything", name=None)
    assert (section.name, section.object_id) == ("SE1", 1)
    assert (section.point_1, section.point_2) == ((0, 0, 0), "anything")
    assert section._draw is None and section._direction_of_cut is None
    named = f.model.create_section_on_plane(1, 2, name="cut",
                                            draw=mo.SectionOnPlane.Draw.X_DIRECTION,
                                            direction_of_cut=(1, 0, 0))
    assert (named.name, named._draw, named._direction_of_cut) == (
        "cut", mo.SectionOnPlane.Draw.X_DIRECTION, (1, 0, 0))
    assert f.model.create_section_on_plane(1, 2, name="").name == "SE3"


@pytest.mark.parametrize("name, expected", [(None, "N1"), ("", ""), ("arm", "arm")])
def test_rigid_arm_names(f, name, expected):
    arm = f.model.create_rigid_arm(name, f.n1, f.n2, True, 0)
    assert (arm.name, arm.object_id) == (expected, 1)
    assert (arm.hinge_on_master, arm.hinge_on_slave) == (True, 0)
