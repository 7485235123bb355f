import collections
import os
import subprocess
import sys
from pathlib import Path

import pytest
import requests

import tarnel.core
from tarnel.core import (
    ISCLOSE_ATOL,
    ISCLOSE_RTOL,
    _Context,
    _get_api_endpoint,
    _get_requests_authorization_header,
    _get_requests_headers,
    _get_requests_user_agent_header,
)


@pytest.mark.parametrize(
    "value, expected",
    [("http://host/api", "http://host/api/"), ("http://host/api/", "http://host/api/")],
)
def test_api_endpoint_ends_in_slash(monkeypatch, value, expected):
    monkeypatch.setenv("TARNEL_API_ENDPOINT", value)
    assert _get_api_endpoint() == expected


def test_api_endpoint_read_at_each_call(monkeypatch):
    monkeypatch.setenv("TARNEL_API_ENDPOINT", "http://one/")
    assert _get_api_endpoint() == "http://one/"
    monkeypatch.setenv("TARNEL_API_ENDPOINT", "http://two/")
    assert _get_api_endpoint() == "http://two/"


@pytest.mark.parametrize("value", [None, ""])
def test_api_endpoint_missing(monkeypatch, value):
    if value is None:
        monkeypatch.delenv("TARNEL_API_ENDPOINT", raising=False)
    else:
        monkeypatch.setenv("TARNEL_API_ENDPOINT", value)
    with pytest.raises(EnvironmentError, match="TARNEL_API_ENDPOINT"):
        _get_api_endpoint()


def test_headers():
    assert _get_requests_authorization_header("abc") == {"Authorization": "Bearer abc"}
    user_agent = _get_requests_user_agent_header()
    assert list(user_agent) == ["User-Agent"]
    assert user_agent["User-Agent"].startswith("tarnel/")
    headers = _get_requests_headers("abc")
    assert list(headers) == ["Authorization", "User-Agent"]
    assert headers == {**_get_requests_authorization_header("abc"), **user_agent}


def test_context_and_tolerances():
    assert isinstance(_Context.session, requests.Session)
    assert type(_Context.api_local_cache) is collections.OrderedDict
    assert (ISCLOSE_ATOL, ISCLOSE_RTOL) == (1e-4, 1e-9)


@pytest.mark.parametrize("token", [None, "tok"])
def test_job_token_from_environment(token):
    env = {k: v for k, v in os.environ.items() if k != "TARNEL_JOB_TOKEN"}
    if token is not None:
        env["TARNEL_JOB_TOKEN"] = token
    package_dir = str(Path(tarnel.core.__file__).parent.parent)
    code = f"import sys; sys.path.insert(0, {package_dir!r}); from tarnel.core import _Context; print(_Context.job_token == {token!r})"
    result = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, check=True)
    assert result.stdout.strip() == "True"
