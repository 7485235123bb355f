import pytest

import tarnel.external.fennick.fennick as ff
import tarnel.external.ostrel as ostrel
from devplatform import fennick


@pytest.fixture
def run(platform, clock):
    """The platform with the template service and the worker, ostrel polling on the clock."""
    clock.install(ostrel)
    platform.service = fennick.install(platform)
    platform.stand_in("fennick")
    return platform


@pytest.fixture
def beam_model():
    """A Model with two beams (a rectangle and a general shape) with bars, stirrups, extremes."""
    m = ff.Model()
    concrete = m.create_concrete_material(ff.ConcreteMaterial.C30_37)
    steel = m.create_reinforcement_material(ff.ReinforcementMaterial.B_500B)
    rect = m.create_beam(ff.RectSection(0.3, 0.5), concrete, name="B1")
    shape = m.create_compression_member(ff.GeneralShape([(0, 0), (0.4, 0), (0.4, 0.4)]), concrete)
    for member in (rect, shape):
        member.create_bar((0.0, 0.1), 0.016, steel)
        member.create_bar_layer(origin=(-0.1, -0.2), diameter=0.02, material=steel,
                                number_of_bars=3, delta_y=0.2)
        member.create_stirrup([(-0.1, -0.2), ((0.1, -0.2), (0.0, -0.25)), (0.1, 0.2)], 0.008,
                              steel, 0.2, shear_check=True)
        member.create_extreme()
        member.create_extreme(description="second")
    return m
