"""Small builders shared by the interface tests."""

import pytest

import tarnel.external.kestrum as ks
import tarnel.external.ostrel as ostrel

CONCRETE = dict(e_x=30000000, nu_x=0.2, rho=2500, f_ck=30000, gamma_c=1.5, alpha_cc=1)


@pytest.fixture
def concrete():
    return dict(CONCRETE)


def calls(interface):
    """The recorded function calls of an interface, as (name, parameters) pairs."""
    return interface._serialize()["Functions"]


@pytest.fixture
def recorded():
    return calls


@pytest.fixture
def two_nodes():
    nodes = ks.NodeInterface()
    return nodes.create(0, 0, 0), nodes.create(1, 0, 0)


def full_model():
    """A model holding every kind of recorded call, and every kind of request."""
    m = ks.Model()
    refs = m.references
    vector = refs.create_vector((0, 0, 0), (0, 0, 1))
    refs.create_point(1, 2, 3)
    refs.create_axis((0, 0, 0), (1, 0, 0))
    refs.create_plane((0, 0, 0), (1, 0, 0), (0, 1, 0))
    refs.create_angle(0.5)
    concrete = m.materials.create_concrete_eurocode(**CONCRETE, material_code="C30/37")
    catalog = m.materials.add_from_catalog("C12/15", ks.Material.DesignCode.EURO_CODE)
    rect = m.cross_sections.create_rectangular(0.2, 0.4, name="R")
    circle = m.cross_sections.create_circular(0.3)
    n = [m.nodes.create(x, y, 0) for x, y in ((0, 0), (4, 0), (4, 3), (0, 3))]
    edges = [m.lines.create(n[0], n[1]), m.lines.create(n[1], n[2]),
             m.lines.create(n[2], n[3], ks.CircleArc((2, 3, 0), (0, 0, 1), 1.5)),
             m.lines.create(n[3], n[0])]
    beam = edges[0].define_as_beam(concrete, rect, circle, local_z_reference=vector)
    edges[1].define_as_beam(catalog, rect)
    edges[0].split_by_number(2)
    domain = m.domains.create(edges, surface_type=ks.Domain.SurfaceType.PLATE, thickness=0.2,
                              material=concrete)
    domain.generate_mesh(ks.Domain.MeshGeometry.QUAD, 0.5, fit_to_point_loads=0.1)
    domain.set_eccentricity(ks.Domain.EccentricityType.CONSTANT, ecc_1=0.05)
    support = m.node_supports.create_relative_to_member(n[0], stiffness_z=1e10)
    m.line_supports.create_on_member(beam, 1, 2, 3)
    dead, live = m.load_cases.create("dead"), m.load_cases.create()
    m.loads.create_beam_self_weight(dead, beam)
    m.loads.create_domain_self_weight(dead, domain)
    m.loads.create_domain_constant(live, domain, (0, 0, -5))
    m.loads.create_domain_linear(live, domain, (1, 2, 3), component=ks.Load.Axis.Z,
                                 point_1=(0, 0, 0), point_2=(4, 0, 0), point_3=(0, 3, 0))
    uls = m.load_combinations.create(ks.LoadCombination.Type.ULS, {dead: 1.35, live: 1.5})
    m.load_combinations.create(ks.LoadCombination.Type.SLS_CHAR, {dead: 1, live: 1}, name="sls")
    m.sections.create((0, 1, 0), (4, 1, 0), (0, 1, 0))
    m.results.nodal_displacements()
    m.results.nodal_displacements([n[2]], by_load_case=False)
    m.results.nodal_support_forces([support])
    m.results.line_forces(by_load_case=False)
    m.results.section_surface_forces(None, [uls])
    m.results.section_surface_stresses(None, [uls], 2)
    return m


@pytest.fixture
def run(platform, clock):
    """The platform, with ostrel polling on the virtual clock."""
    clock.install(ostrel)
    return platform


@pytest.fixture
def sent(run):
    """The job contents the platform received, as texts."""
    return lambda: [job.content.decode() for job in run.jobs.values()]


@pytest.fixture
def full():
    """Makes a new model holding every kind of call."""
    return full_model
