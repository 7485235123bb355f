"""The hooks and creation methods, repeated, keep live objects, traced memory and the references
to shared objects flat, refused calls included."""

import datetime

import pytest

import tarnel.external.fennick.objects as fo
from tests.scale import rounds as scaled_rounds

POINTS = [(0, 0), ((0.1, 0.1), (0.05, 0.12)), (0.1, 0)]
SQUARE = [(0, 0), (1, 0), (1, 1), (0, 1)]


def one_round(steel, concrete):
    components = fo.CrossSectionComponent(1, "C")
    components.create_component(SQUARE, concrete, openings=[SQUARE])
    with pytest.raises(ValueError):
        components.create_component(SQUARE[:2], concrete)
    section = fo.ReinforcedCrossSection(1, "R", fo._ReferenceElement(1, "CrossSection"))
    section.create_bar((0, 0), 0.01, steel)
    section.create_bar_layer(origin=(0, 0), diameter=0.01, material=steel, number_of_bars=4,
                             delta_y=0.3, delta_z=0.1)
    with pytest.raises(TypeError):
        section.create_bar_layer(origin=(0, 0), diameter=0.01, material=steel,
                                 number_of_bars=3.0, delta_y=0.3)
    section.create_stirrup(POINTS, 0.008, steel, 0.2, True)
    with pytest.raises(ValueError):
        section.create_stirrup([POINTS[1]], 0.008, steel, 0.2)
    check = fo.StandardCheckSection(1, "S", None, None)
    check.create_extreme()
    check.create_extreme(description="E", fundamental=fo.LoadingULS(fo.ResultOfInternalForces()))
    for obj in (components, section, check, steel, concrete,
                fo.ProjectData(name="P", date=datetime.date(2024, 3, 5)),
                fo.CodeSettings(theta=45, theta_max=60),
                fo.ConcreteMemberDataEc2(None, fo.MemberType.BEAM, None)):
        obj._serialize()
    with pytest.raises(TypeError):
        fo.CodeSettings(theta="x")._serialize()
    with pytest.raises(TypeError):
        fo.ProjectData(name=1)


def test_hooks_do_not_leak(steel, concrete, sanitized, flat_memory):
    shared = (steel, concrete, fo.ThermalStateType.NONE, fo.ReinforcedBar,
              fo.StandardCheckSectionExtreme)
    flat_memory(lambda: one_round(steel, concrete), scaled_rounds(300 if sanitized else 2_000),
                scaled_rounds(50), shared=shared)
