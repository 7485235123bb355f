"""Fixtures of the API client's tests."""

import pytest

import tarnel.core
import tarnel.quenlo


@pytest.fixture
def api(platform):
    """An API() of a job on the devplatform."""
    return tarnel.quenlo.API()


@pytest.fixture
def cache():
    """The one memo mapping of the process."""
    return tarnel.core._Context.api_local_cache


@pytest.fixture
def sent(platform):
    """sent() gives the requests that reached the API so far, as (method, path after the API
    prefix, query pairs in order)."""

    def requests():
        return [
            (r.method, r.path.removeprefix("/api/"), r.query_pairs)
            for r in platform.requests
            if r.path.startswith("/api/")
        ]

    return requests
