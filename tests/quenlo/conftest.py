"""Fixtures of the API client's tests, and a test-only stand-in of the parameter serialisers."""

import sys
import types

import munch
import pytest

import tarnel.core


class _Serialisers(types.ModuleType):
    """Plain JSON values only; every call is recorded in `calls` as (name, arguments)."""

    def __init__(self):
        super().__init__("tarnel.parametrization")
        self.calls = []
        self._PARAMS_BLACKLIST = {"name", "filename"}

    def _serialize_params(self, params):
        self.calls.append(("_serialize_params", (params,), {}))
        return {key: value for key, value in params.items()}

    def _deserialize_params(self, param_types, params, api=None, **kwargs):
        self.calls.append(("_deserialize_params", (param_types, params), {"api": api, **kwargs}))
        return munch.munchify(params)

    def _deserialize_summary(self, summary):
        self.calls.append(("_deserialize_summary", (summary,), {}))
        return munch.Munch({key: item.get("value", {}) for key, item in summary.items()})


# Bound methods stand in for the module's functions; the client imports them by name.
_stand_in = _Serialisers()
for _name in ("_serialize_params", "_deserialize_params", "_deserialize_summary"):
    setattr(_stand_in, _name, getattr(_stand_in, _name))

import tarnel.quenlo  # noqa: E402


@pytest.fixture(autouse=True)
def _serialiser_stand_in(monkeypatch):
    """The form module's serialisers are still placeholders: the client imports the stand-in's."""
    monkeypatch.setitem(sys.modules, "tarnel.parametrization", _stand_in)


@pytest.fixture
def serialisers():
    """The stand-in parametrization module, its call record emptied."""
    _stand_in.calls.clear()
    return _stand_in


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
