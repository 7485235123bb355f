"""Fixtures of the program-integration tests: a platform whose jobs poll on a virtual clock."""

import pytest

import tarnel.external.ostrel as ostrel


@pytest.fixture
def run(platform, clock):
    """The platform, with ostrel polling on the virtual clock."""
    clock.install(ostrel)
    return platform


@pytest.fixture
def sent(run):
    """The job content of the platform's last job, as text."""
    return lambda: list(run.jobs.values())[-1].content.decode()
