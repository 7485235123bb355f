"""Typed uses of the kit, as an application writes them.

test_checkers.py runs mypy and basedpyright over this file and compares what each shows at the
`reveal_type` lines, marked `# reveal: NAME`; it also runs the uses that need no platform. Those
that run an analysis on a worker are checked only.
"""

import io
import sys
from datetime import date
from collections.abc import Sequence
from typing import Any, BinaryIO

from munch import Munch

from tarnel.core import Color, File
from tarnel.external import brondel, kestrum, sedrona
from tarnel.external.fennick import fennick
from tarnel.external.melvar import melvar
from tarnel.external.melvar import object as melvar_objects
from tarnel.external.ostrel import ExternalProgram, _JobContent
import numpy as np

from tarnel.geometry import (Extrusion, Group, Line, Material, Point, Polygon, Polyline, Sphere,
                             Vector, _GLTF, points_are_coplanar, spherical_to_cartesian)
from tarnel.parametrization import (IntegerField, NumberField, OptionField, Parametrization,
                                    TextField, _deserialize_params, _serialize_params)
from tarnel.quenlo import API

if sys.version_info >= (3, 11):
    from typing import reveal_type
else:
    from typing_extensions import reveal_type


# Geometry ------------------------------------------------------------------------------------

def slab_on_a_path() -> tuple[Extrusion, list[Point], float]:
    start, end = Point(0, 0), Point(3, 4)
    offset = reveal_type(start.vector_to(end))  # reveal: Point.vector_to
    size = reveal_type(offset.magnitude)  # reveal: Vector.magnitude
    rise_x = reveal_type(offset.x)  # reveal: Vector.x
    # points by their coordinates
    flat = points_are_coplanar([start, end, (3, 0, 0), [0, 4, 0]])
    flat = reveal_type(flat)  # reveal: points_are_coplanar
    assert flat and rise_x == 3.0 and Line((0, 0), [3, 4]).length == 5.0
    edge = Line(start, end, color=Color(0, 0, 0))
    length = reveal_type(edge.length)  # reveal: Line.length
    path = Polyline([start, Point(3, 0), end])
    points = reveal_type(path.points)  # reveal: Polyline.points
    outline = Polygon([Point(0, 0), Point(0, 2), Point(4, 2), Point(4, 0)])
    steel = Material("steel", 7850, color=Color(70, 90, 120), metalness=0.9)
    rise = Line(Point(0, 0, 0), Point(0, 0, 0.3))
    slab = reveal_type(outline.extrude(rise, material=steel))  # reveal: Polygon.extrude
    return slab, points + [edge.end_point], size + length


def scene(slab: Extrusion) -> File:
    ball = Sphere(Point(2, 1, 1.3), 1.0, material=Material("rubber", color=Color(200, 40, 40)))
    group = Group([slab])
    group.add(ball)
    return reveal_type(_GLTF.to_gltf(group))  # reveal: _GLTF.to_gltf


# Parametrization -----------------------------------------------------------------------------

class BeamForm(Parametrization):
    span = NumberField("Span", suffix="m", min=1, default=6)
    supports = IntegerField("Supports", min=2, max=5, default=2)
    profile = OptionField("Profile", ["HEA", "HEB"], default="HEA")
    label = TextField("Label", default="B1")


def beam_form() -> tuple[list[str], dict[str, list[dict[str, Any]]]]:
    form = BeamForm()
    names = [field["name"] for field in form._generate_entity_type()]
    params = Munch(span=6, supports=2, profile="HEA", label="B1")
    generated = reveal_type(form._generate(params, 1, "beam"))  # reveal: Parametrization._generate
    return names, generated


def stored_params(colour: Color, day: date) -> Munch:
    stored = _serialize_params({"colour": colour, "day": day, "span": 6.0})
    types = {"colour": {"type": "color"}, "day": {"type": "date"}}
    return _deserialize_params(types, stored)


# melvar --------------------------------------------------------------------------------------

def frame() -> tuple[melvar.Model, list[melvar_objects.Beam]]:
    model = melvar.Model()
    first = reveal_type(model.create_node("K1", 0, 0, 0))  # reveal: Model.create_node
    nodes = [first] + [model.create_node(f"K{i}", 5.0 * (i - 1), 0, 0) for i in (2, 3)]
    section = model.create_rectangular_cross_section(
        "R30x50", melvar_objects.Material(1, "C30/37"), 0.3, 0.5)
    beams = [model.create_beam(begin, end, section, name=f"B{i}")
             for i, (begin, end) in enumerate(zip(nodes, nodes[1:]), 1)]
    return model, beams


def displacements(output: BinaryIO) -> dict[str | None, list[str | None]]:
    tables = melvar.OutputFileParser.get_result(output, "Nodes", parent="Result classes - UGT")
    reveal_type(tables)  # reveal: OutputFileParser.get_result
    table: dict[str | None, list[str | None]] = tables["Displacements"]
    return table


def melvar_run(model: melvar.Model) -> bytes:
    input_file, def_file = model.generate_xml_input()
    analysis = melvar.MelvarAnalysis(input_file, def_file, io.BytesIO(b"model"),
                                     result_type=melvar.ResultType.NONE)
    analysis.execute(timeout=30)
    output = analysis.get_xml_output_file()
    assert output is not None
    return output.getvalue()


# What the objects hold and what the calls take ------------------------------------------------

def held_and_taken() -> list[object]:
    """The attributes that the kit's objects hold, read as an application reads them, and the
    arguments that the calls take besides the kit's own classes."""
    steel = Material("steel", 7850, color=Color(70, 90, 120))
    name: str | None = steel.name
    density: float | None = steel.density
    colour: Color = steel.color
    outline = Polygon([Point(0, 0), Point(0, 2), Point(4, 2)], material=steel)
    material: Material = outline.material
    corners: list[Point] = outline.points
    edge = Line((0, 0), (1, 1))  # points by their coordinates
    edge_colour: Color = edge.color
    edge.rotate(0.5, [0.0, 0.0, 1.0], point=(0.0, 0.0, 0.0))  # a list for a direction
    edge.translate(np.array([1.0, 0.0, 0.0]))
    towards: Vector = Point(0, 0).vector_to([1.0, 1.0, 0.0])
    xyz = spherical_to_cartesian(np.array([1.0, 0.0, 0.0]))

    model = melvar.Model()
    node = model.create_node("K1", 1.0, 2.0, 3.0)
    at: tuple[float, float, float] = (node.x, node.y, node.z)
    section = model.create_rectangular_cross_section(
        "R30x50", melvar_objects.Material(1, "C30/37"), 0.3, 0.5)
    size: tuple[float, float] = (section.width, section.height)
    concrete: melvar_objects.Material = section.material

    frame = kestrum.Model()
    first = frame.nodes.create(0, 0, 0)
    frame.nodes.create(1, 0, 0)
    one: kestrum.Node = frame.nodes[0]
    both: Sequence[kestrum.Node] = frame.nodes[0:2]
    assert one is first and len(both) == 2
    return [name, density, colour, material, corners, edge_colour, towards, xyz, at, size,
            concrete]


def user_and_type(api: API, entity_id: int) -> tuple[str, int, str]:
    user = api.get_current_user()
    kind = api.get_entity(entity_id).entity_type
    return user.first_name, kind.id, kind.name


# The other modules ---------------------------------------------------------------------------

class WordCount(ExternalProgram):
    def __init__(self, text: str) -> None:
        super().__init__(queue_name="wordcount", version=1)
        self.text = text

    def _generate_job_content(self) -> _JobContent:
        return _JobContent(input_file=self.text)


def child_names(api: API, entity_id: int) -> list[str]:
    return [child.name for child in api.get_entity(entity_id).children(include_params=False)]


def pile_model() -> brondel.TensionPilesModel:
    options = brondel.TensionPilesCalculationOptions(
        brondel.CalculationType.INDICATION_BEARING_CAPACITY, False, 10,
        trajectory_begin_end_interval=(0, -20, -0.5))
    model = brondel.TensionPilesModel(brondel.ConstructionSequence.CPT_EXCAVATION_INSTALL,
                                      options, 0, 1.5)
    model.create_profile("CPT 1", [brondel.ProfileLayer(0, "BSand, clean, loose")], 0, 0,
                         [(0.0, 1.0), (-10.0, 8.0)], -1, -10, -4)
    return model


def settlement_model() -> sedrona.Model1D:
    model = sedrona.Model1D(sedrona.CalculationModel.NEN_KOPPEJAN,
                            sedrona.ConsolidationModel.TERZAGHI)
    model.update_geometry(-10.0, [(0.0, "Sand"), (-4.0, "Loam")], phreatic_level=-1.0)
    model.create_uniform_load("embankment", 0, 18, 2.0, 1.0)
    return model


def residual_settlements(model: sedrona.Model1D) -> dict[int, dict[str, list[float]]]:
    analysis = sedrona.SedronaAnalysis(model.generate_input_file())
    analysis.execute(timeout=30)
    return sedrona.OutputFileParser(analysis.get_sld_file()).residual_times


def cantilever() -> kestrum.Model:
    model = kestrum.Model()
    material = model.materials.add_from_catalog("C12/15", kestrum.Material.DesignCode.EURO_CODE)
    cross_section = model.cross_sections.create_rectangular(0.01, 0.01)
    fixed, free = model.nodes.create(0, 0, 0), model.nodes.create(1, 0, 0)
    beam = model.lines.create(fixed, free).define_as_beam(material, cross_section)
    model.node_supports.create_relative_to_member(
        fixed, stiffness_x=1e10, stiffness_y=1e10, stiffness_z=1e10,
        stiffness_xx=1e10, stiffness_yy=1e10, stiffness_zz=1e10)
    model.loads.create_beam_self_weight(model.load_cases.create(), beam)
    return model


def reinforced_beam() -> fennick.Model:
    model = fennick.Model()
    concrete = model.create_concrete_material(fennick.ConcreteMaterial.C30_37)
    steel = model.create_reinforcement_material(fennick.ReinforcementMaterial.B_500B)
    beam = model.create_beam(fennick.RectSection(0.3, 0.5), concrete, name="B1")
    beam.create_bar((0.0, 0.1), 0.016, steel)
    return model
