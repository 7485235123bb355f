"""Small builders shared by the interface tests."""

import pytest

import tarnel.external.kestrum as ks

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
