"""Builders of the fennick open-model objects that several test files use."""

import pytest

import tarnel.external.fennick.objects as fo


def _steel_args(**changes):
    """The 21 arguments of a MatReinforcementEc2, by name, in parameter order."""
    args = dict(id_=1, name="B 500B", e_modulus=200000000000.0, g_modulus=80000000000.0,
                poisson=0.3, unit_mass=7850.0, specific_heat=0.6, thermal_expansion=1.2e-05,
                thermal_conductivity=45.0, is_default=False, order_in_code=1,
                thermal_state=fo.ThermalState(), bar_surface=fo.BarSurface.RIBBED,
                fyk=500000000.0, ftk_by_fyk=1.08, epsuk=0.05, ftk=540000000.0,
                class_=fo.ReinfClass.B, type_=fo.ReinfType.BARS,
                fabrication=fo.ReinfFabrication.HOT_ROLLED,
                diagram_type=fo.ReinfDiagramType.BILINEAR_INCLINED)
    args.update(changes)
    return args


def _concrete_args(**changes):
    """The 20 arguments of a MatConcreteEc2, by name, in parameter order."""
    args = dict(id_=1, name="C30/37", e_modulus=33000000000.0, g_modulus=13750000000.0,
                poisson=0.2, unit_mass=2500.0, specific_heat=0.6, thermal_expansion=1e-05,
                thermal_conductivity=45.0, is_default=False, order_in_code=1,
                thermal_state=fo.ThermalState(), fck=30000000.0, stone_diameter=0.016,
                cement_class=fo.ConcCementClass.R, aggregate_type=fo.ConcAggregateType.QUARTZITE,
                diagram_type=fo.ConcDiagramType.BILINEAR, silica_fume=False,
                plain_concrete_diagram=False, dep_params=None)
    args.update(changes)
    return args


@pytest.fixture
def steel():
    return fo.MatReinforcementEc2(**_steel_args())


@pytest.fixture
def concrete():
    return fo.MatConcreteEc2(**_concrete_args())


def _encode(value):
    """The fennick model's JSON encoding rule, for the expected texts."""
    if isinstance(value, fo.Enum):
        return value.value
    if isinstance(value, dict):
        return {k: _encode(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [_encode(v) for v in value]
    if hasattr(value, "_serialize"):
        return _encode(value._serialize())
    return value


@pytest.fixture(scope="session")
def encode():
    return _encode


@pytest.fixture(scope="session")
def steel_args():
    return _steel_args


@pytest.fixture(scope="session")
def concrete_args():
    return _concrete_args
