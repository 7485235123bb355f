"""The module's namespace, client construction and query helpers."""

import collections
import inspect

import pytest

import tarnel.core
import tarnel.errors
import tarnel.quenlo as quenlo
from tarnel.quenlo import API, _API

NAMESPACE = [
    "datetime", "hashlib", "json", "warnings",
    "EntityNotFoundError", "InternalError", "EntityCreateError", "EntityDeleteError", "EntityReviseError",
    "_Context", "File", "_MultipartEncoder", "_get_requests_headers", "_get_requests_user_agent_header",
    "_get_api_endpoint", "Munch",
    "_DEFAULT_PAGINATION_LIMIT", "_REQUEST_TIMEOUT", "_PRIVILEGED_PARAM_DESCRIPTION",
    "_serialize_target", "_memoize", "_iter_paginated_response",
    "FileResource", "_FileResource", "User", "EntityType", "_ResolvedEntity", "EntityRevision",
    "Entity", "EntityList", "EntityRevisionList", "_API", "API",
]  # fmt: skip

API_MEMBERS = [
    "__init__", "get_current_user", "_get_current_user", "get_entity", "get_root_entities",
    "get_entity_parent", "get_entity_children", "get_entity_siblings", "get_entity_file",
    "create_child_entity", "get_entity_revisions", "delete_entity", "set_entity_params",
    "rename_entity", "get_entities_by_type", "generate_upload_url", "_entity_query_params",
    "_privileged_query_params", "_request_entity", "_request_parent_entity",
    "_request_children_entities", "_request_sibling_entities", "_request_root_entities",
    "_request_entity_revisions", "_request_entity_types", "_request_entity_type_id",
    "_request_entities_by_type", "_generate_temporary_file_urls", "_upload_temporary_file",
    "_get_file_resource", "_get_file_by_source_id",
]  # fmt: skip

MEMOISED = {
    "_get_current_user", "_request_entity", "_request_parent_entity", "_request_children_entities",
    "_request_sibling_entities", "_request_root_entities", "_request_entity_revisions",
    "_request_entity_types", "_request_entities_by_type", "_get_file_resource",
}  # fmt: skip

PRIVILEGED = [
    (_API, "get_entity"), (_API, "get_root_entities"), (_API, "get_entity_parent"),
    (_API, "get_entity_children"), (_API, "get_entity_siblings"), (_API, "get_entity_file"),
    (_API, "create_child_entity"), (_API, "get_entity_revisions"), (_API, "delete_entity"),
    (_API, "set_entity_params"), (_API, "rename_entity"), (_API, "get_entities_by_type"),
    (_API, "generate_upload_url"), (quenlo.Entity, "parent"), (quenlo.Entity, "children"),
    (quenlo.Entity, "siblings"), (quenlo.Entity, "create_child"), (quenlo.Entity, "delete"),
    (quenlo.Entity, "set_params"), (quenlo.Entity, "rename"),
]  # fmt: skip


def test_namespace_holds_the_imports_and_the_layout_in_order():
    assert [name for name in vars(quenlo) if not name.startswith("__")] == NAMESPACE
    assert quenlo.EntityNotFoundError is tarnel.errors.EntityNotFoundError
    assert quenlo._Context is tarnel.core._Context
    assert (quenlo._DEFAULT_PAGINATION_LIMIT, quenlo._REQUEST_TIMEOUT) == (100, 10)


def test_classes_have_no_base_but_api():
    for name in NAMESPACE[22:-1]:
        assert getattr(quenlo, name).__bases__ == (object,), name
    assert API.__bases__ == (_API,)


def test_api_members_in_order_and_the_memoised_ones_wrapped():
    assert [name for name in vars(_API) if not name.startswith("__") or name == "__init__"] == API_MEMBERS
    for name in API_MEMBERS:
        member = vars(_API)[name]
        qualname = getattr(member, "__qualname__", None)
        assert (qualname == "_memoize.<locals>.wrapped_fun") == (name in MEMOISED), name


@pytest.mark.parametrize("owner, name", PRIVILEGED)
def test_privileged_members_document_the_flag(owner, name):
    doc = getattr(owner, name).__doc__
    assert doc.endswith(quenlo._PRIVILEGED_PARAM_DESCRIPTION)
    assert inspect.signature(getattr(owner, name)).parameters["privileged"].default is False


def test_privileged_description():
    text = quenlo._PRIVILEGED_PARAM_DESCRIPTION
    assert text.startswith(":param privileged: bypass the user access restrictions managed by the admin of an application.")
    assert "uses_privileged_api" in text


def test_api_takes_token_and_host(platform):
    client = API()
    assert vars(client) == {"_headers": tarnel.core._get_requests_headers(platform.token), "host": platform.url}
    assert list(vars(client)) == ["_headers", "host"]
    assert isinstance(client, _API)


def test_api_without_token(monkeypatch):
    monkeypatch.setattr(tarnel.core._Context, "job_token", None)
    monkeypatch.delenv("TARNEL_API_ENDPOINT", raising=False)
    with pytest.raises(EnvironmentError, match="^Job token is not set$"):
        API()


def test_request_layer_construction():
    client = _API(token="t", host="http://h/")
    assert vars(client) == {"_headers": tarnel.core._get_requests_headers("t"), "host": "http://h/"}
    with pytest.raises(TypeError, match=r"^Argument 'host' has incorrect type \(expected str, got int\)$"):
        _API("t", 5)
    with pytest.raises(TypeError, match="takes exactly 3 positional arguments"):
        _API("t")


@pytest.mark.parametrize("flag, text", [(True, "true"), (False, "false")])
def test_privileged_query_params(flag, text):
    assert _API._privileged_query_params(flag) == {"privileged": text}


ENTITY_QUERY = [
    ({"include_params": True, "privileged": False}, [("properties", "true"), ("param_types", "true"), ("privileged", "false")]),
    (
        {"include_params": False, "privileged": True, "entity_type_names": ["a", "b"], "limit": 100, "offset": 0},
        [("properties", "false"), ("param_types", "false"), ("entity_type", ["a", "b"]), ("limit", 100), ("offset", 0), ("privileged", "true")],
    ),
    ({"include_params": True, "privileged": False, "limit": 1}, [("properties", "true"), ("param_types", "true"), ("limit", 1), ("privileged", "false")]),
    ({"include_params": True, "privileged": False, "entity_type_names": []}, [("properties", "true"), ("param_types", "true"), ("entity_type", []), ("privileged", "false")]),
]  # fmt: skip


@pytest.mark.parametrize("kwargs, items", ENTITY_QUERY)
def test_entity_query_params(kwargs, items):
    assert list(_API("t", "h/")._entity_query_params(**kwargs).items()) == items


def test_entity_query_params_refuse_offset_without_limit():
    with pytest.raises(TypeError, match="^Not possible to use offset is not None together with limit is None$"):
        _API("t", "h/")._entity_query_params(include_params=True, privileged=False, offset=0)


def test_records_equality_and_hash():
    assert quenlo.User.__hash__ is None and quenlo.EntityType.__hash__ is None
    assert quenlo.Entity.__eq__ is object.__eq__
    assert isinstance(quenlo._Context.api_local_cache, collections.OrderedDict)
