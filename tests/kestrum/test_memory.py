"""Recordings repeated, refused ones included, keep live objects, traced memory and the
references to shared objects flat."""

from io import BytesIO

import pytest

import tarnel.errors
import tarnel.external.kestrum as ks
from tests.scale import rounds as scaled_rounds

CONCRETE = dict(e_x=30000000, nu_x=0.2, rho=2500, f_ck=30000, gamma_c=1.5, alpha_cc=1)
SHELL, QUAD = ks.Domain.SurfaceType.SHELL, ks.Domain.MeshGeometry.QUAD
ECC = ks.Domain.EccentricityType


def one_round():
    refs, materials, nodes = ks.ReferenceInterface(), ks.MaterialInterface(), ks.NodeInterface()
    sections, lines, domains = ks.CrossSectionInterface(), ks.LineInterface(), ks.DomainInterface()
    vector = refs.create_vector((0, 0, 0), [0, 0, 1])
    refs.create_point(1, 2, 3), refs.create_axis((0, 0, 0), (1, 1, 1)), refs.create_angle(1)
    refs.create_plane((0, 0, 0), (1, 0, 0), (0, 1, 0))
    with pytest.raises(IndexError):
        refs.create_axis((0, 0), (1, 1, 1))
    material = materials.create_concrete_eurocode(**CONCRETE, name="C")
    with pytest.raises(tarnel.errors.ModelError):
        materials.create_concrete_eurocode(**CONCRETE, name="C")
    materials.add_from_catalog("S235", ks.Material.DesignCode.EURO_CODE)
    a, b = nodes.create(0, 0, 0), nodes.create(1, 0, 0)
    css = sections.create_rectangular(0.3, 0.5)
    sections.create_circular(0.2, name="D")
    with pytest.raises(TypeError):
        sections.create_circular(0.2, name=1)
    line = lines.create(a, b)
    lines.create(b, a, ks.CircleArc((0, 0, 0), (0, 0, 1), 1))
    line.define_as_beam(material, css, local_z_reference=vector)
    with pytest.raises(tarnel.errors.ModelError):
        line.define_as_beam(material, css, local_z_reference=refs[1])
    line.split_by_number(2)
    domain = domains.create([line, line], surface_type=SHELL, thickness=1, material=material)
    domain.generate_mesh(QUAD, 1, fit_to_point_loads=0.5)
    with pytest.raises(tarnel.errors.ModelError):
        domain.generate_mesh(QUAD, 1, quad_mesh_quality=9)
    domain.set_eccentricity(ECC.TWO_WAY, ecc_1=1, p1=(0, 0, 0), ecc_2=1, p2=(1, 1, 1),
                            ecc_3=1, p3=(0, 1, 0))
    with pytest.raises(tarnel.errors.ModelError):
        domain.set_eccentricity(ECC.ONE_WAY, ecc_1=1)
    for interface in (refs, materials, nodes, sections, lines, domains):
        interface._serialize()
        list(interface), len(interface), interface[0], a in interface


def test_recordings_do_not_leak(sanitized, flat_memory):
    shared = (ks._Point3D, ks.Material, ks.Member._Type.BEAM, ks.CrossSection.Process.OTHER,
              ks.Domain.MeshType.UNIFORM, ks.Line._GeomType.STRAIGHT_LINE)
    flat_memory(one_round, scaled_rounds(200 if sanitized else 1_500), scaled_rounds(50),
                shared=shared)


def model_round(full):
    model = full()
    node = model.nodes.create(9, 9, 9)
    for refused in (lambda: model.node_supports.create_relative_to_member(node),
                    lambda: model.load_cases.create("dead"),
                    lambda: model.line_supports.create_on_member(
                        ks.Member(model.lines[2], ks.Member._Type.RIB), 1, 1, 1),
                    lambda: model.loads.create_domain_linear(
                        model.load_cases[0], model.domains[0], (1, 2, 3), component=ks.Load.Axis.XX,
                        point_1=(0, 0, 0), point_2=(0, 0, 0), point_3=(0, 0, 0)),
                    lambda: model.sections.create((0, 0), (0, 0, 0), (0, 0, 1))):
        with pytest.raises((tarnel.errors.ModelError, IndexError)):
            refused()
    analysis = ks.KestrumAnalysis(model, return_model=True, report_template=BytesIO(b"t"))
    analysis._job_content, analysis._job_content
    analysis._result_content = {"ModelFile": "TQ==", "ResultFile": "Ug==", "Forces": {}}
    analysis.get_results(), analysis.get_model_file(as_file=True), analysis.get_result_file()


def test_models_and_analyses_do_not_leak(sanitized, full, flat_memory):
    shared = (ks.Model, ks.LineSupport.NonLinearity.LINEAR, ks.Load.Axis.Z, ks.Member._Type.BEAM)
    flat_memory(lambda: model_round(full), scaled_rounds(40 if sanitized else 200),
                scaled_rounds(20), shared=shared)
