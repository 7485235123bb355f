"""The read requests over HTTP: addresses, query mappings, answers and status tables."""

import munch
import pytest

import devplatform
from tarnel.errors import EntityNotFoundError, InternalError
from tarnel.quenlo import EntityRevision, EntityType, User, _ResolvedEntity

F, T = "false", "true"


@pytest.fixture
def tree(platform):
    """root (Project) with children a (Part) and b (Note); a has child c (Part)."""
    ids = {}
    ids["root"] = platform.add_entity("root", "Project", properties={"p": 1})
    ids["a"] = platform.add_entity("a", "Part", parent=ids["root"], properties={"x": 1}, param_types={"x": {"type": "number"}})
    ids["b"] = platform.add_entity("b", "Note", parent=ids["root"], summary={"s": {"value": 3}})
    ids["c"] = platform.add_entity("c", "Part", parent=ids["a"])
    return ids


def test_entity_request(tree, api, sent, platform):
    data = api._request_entity(entity_id=tree["a"], include_params=False, privileged=False)
    assert sent() == [("GET", f"entities/{tree['a']}/", [("properties", F), ("param_types", F), ("privileged", F)])]
    assert isinstance(data, _ResolvedEntity)
    assert (data.name, data.id, data.entity_type, data._api) == ("a", tree["a"], EntityType("Part", data.entity_type.id), api)
    assert data._last_saved_params is None
    headers = platform.requests[0].headers
    assert headers["Authorization"] == f"Bearer {platform.token}" and headers["User-Agent"].startswith("tarnel/")


def test_entity_request_with_params_and_privileged(tree, api, sent):
    data = api._request_entity(entity_id=tree["a"], include_params=True, privileged=True)
    assert sent()[0][2] == [("properties", T), ("param_types", T), ("privileged", T)]
    assert data.last_saved_params == {"x": 1} and type(data.last_saved_params) is munch.Munch


def test_parent_request(tree, api, sent):
    data = api._request_parent_entity(entity_id=tree["c"], include_params=False, privileged=False)
    assert sent() == [("GET", f"entities/{tree['c']}/parent/", [("properties", F), ("param_types", F), ("privileged", F)])]
    assert (data.name, data.id) == ("a", tree["a"])


@pytest.mark.parametrize("privileged", [True, False])
def test_list_requests_carry_their_rows(tree, api, sent, privileged):
    flag = T if privileged else F
    count, items = api._request_children_entities(
        entity_id=tree["root"], entity_type_names=["Part", "Note"], include_params=True, privileged=privileged, limit=100, offset=0
    )
    assert (count, [item.name for item in items]) == (2, ["a", "b"])
    api._request_sibling_entities(entity_id=tree["a"], entity_type_names=None, include_params=False, privileged=privileged, limit=1, offset=0)
    api._request_root_entities(entity_type_names=["Project"], include_params=True, privileged=privileged, limit=None, offset=None)
    type_id = api._request_entity_type_id("Part")
    api._request_entities_by_type(entity_type_id=type_id, include_params=True, privileged=privileged, limit=5, offset=1)
    api._request_entity_revisions(entity_id=tree["a"], include_params=False, privileged=privileged, limit=1, offset=0)
    assert sent() == [
        ("GET", f"entities/{tree['root']}/entities/", [("properties", T), ("param_types", T), ("entity_type", "Part"), ("entity_type", "Note"), ("limit", "100"), ("offset", "0"), ("privileged", flag)]),
        ("GET", f"entities/{tree['a']}/siblings/", [("properties", F), ("param_types", F), ("limit", "1"), ("offset", "0"), ("privileged", flag)]),
        ("GET", "entities/", [("properties", T), ("param_types", T), ("entity_type", "Project"), ("privileged", flag)]),
        ("GET", "entity_types/", [("limit", "100"), ("offset", "0")]),
        ("GET", f"entity_types/{type_id}/entities/", [("properties", T), ("param_types", T), ("limit", "5"), ("offset", "1"), ("privileged", flag)]),
        ("GET", f"entities/{tree['a']}/revisions/", [("param_types", F), ("limit", "1"), ("offset", "0"), ("privileged", flag)]),
    ]  # fmt: skip


def test_page_answers(tree, api):
    count, siblings = api._request_sibling_entities(entity_id=tree["a"], entity_type_names=None, include_params=True, privileged=False, limit=100, offset=0)
    assert count == 1 and siblings[0].name == "b" and siblings[0].last_saved_summary == {"s": {"value": 3}}
    count, revisions = api._request_entity_revisions(entity_id=tree["a"], include_params=True, privileged=False, limit=100, offset=0)
    assert count == 1 and isinstance(revisions[0], EntityRevision) and revisions[0].params == {"x": 1}
    count, types = api._request_entity_types(limit=100, offset=0)
    assert count == 3 and [t.name for t in types] == ["Project", "Part", "Note"]


@pytest.mark.parametrize("method", ["_request_children_entities", "_request_sibling_entities"])
def test_empty_type_filter_sends_nothing(tree, api, sent, method):
    assert getattr(api, method)(entity_id=tree["a"], entity_type_names=[], include_params=True, privileged=False, limit=1, offset=0) == (0, [])
    assert api._request_root_entities(entity_type_names=[], include_params=True, privileged=False, limit=1, offset=0) == (0, [])
    assert sent() == []


def test_type_lookup_stops_at_the_first_page_holding_the_name(platform, api, sent):
    for i in range(150):
        platform.add_entity_type(f"T{i}")
    first = platform.add_entity_type("T3")  # a second type of that name comes later
    assert api._request_entity_type_id("T3") != first
    assert sent() == [("GET", "entity_types/", [("limit", "100"), ("offset", "0")])]
    assert api._request_entity_type_id("T120") > 0
    assert [query for _, _, query in sent()][1:] == [[("limit", "100"), ("offset", "100")]]


@pytest.mark.parametrize("name, text", [("Missing", "Missing"), (None, "None")])
def test_type_lookup_of_an_unknown_name(platform, api, sent, name, text):
    for i in range(120):
        platform.add_entity_type(f"T{i}")
    with pytest.raises(ValueError, match=f"^Entity type '{text}' does not exist$") as info:
        api._request_entity_type_id(name)
    assert info.value.__suppress_context__ and info.value.__cause__ is None
    assert len(sent()) == 2


def test_type_lookup_refuses_a_name_of_another_type(api):
    with pytest.raises(TypeError, match="^Argument 'entity_type_name' has incorrect type"):
        api._request_entity_type_id(3)


def entity(api, i):
    return api._request_entity(entity_id=i, include_params=True, privileged=False)


def parent(api, i):
    return api._request_parent_entity(entity_id=i, include_params=True, privileged=False)


def children(api, i):
    return api._request_children_entities(entity_id=i, entity_type_names=None, include_params=True, privileged=False, limit=1, offset=0)


def siblings(api, i):
    return api._request_sibling_entities(entity_id=i, entity_type_names=None, include_params=True, privileged=False, limit=1, offset=0)


def root(api, i):
    return api._request_root_entities(entity_type_names=None, include_params=True, privileged=False, limit=1, offset=0)


def revisions(api, i):
    return api._request_entity_revisions(entity_id=i, include_params=True, privileged=False, limit=1, offset=0)


def types(api, i):
    return api._request_entity_types(limit=1, offset=0)


def by_type(api, i):
    return api._request_entities_by_type(entity_type_id=i, include_params=True, privileged=False, limit=1, offset=0)


def user(api, i):
    return api._get_current_user()


STATUS_ROWS = [
    ("entity", entity, 403, EntityNotFoundError, "Could not find entity with id 7, or you do not have permission to access"),
    ("entity", entity, 404, EntityNotFoundError, "Could not find entity with id 7, or you do not have permission to access"),
    ("entity", entity, 500, InternalError, None),
    ("entity", entity, 201, InternalError, None),
    ("parent", parent, 204, EntityNotFoundError, "Entity 7 has no parent"),
    ("parent", parent, 403, EntityNotFoundError, "Not permitted to access parent of entity with id 7"),
    ("parent", parent, 404, EntityNotFoundError, "Entity 7 not found"),
    ("parent", parent, 500, InternalError, None),
    ("children", children, 403, EntityNotFoundError, "Could not find children of entity with id 7, or you do not have permission to access"),
    ("children", children, 404, EntityNotFoundError, "Could not find children of entity with id 7, or you do not have permission to access"),
    ("children", children, 201, InternalError, None),
    ("siblings", siblings, 404, EntityNotFoundError, "Could not find siblings of entity with id 7, or you do not have permission to access"),
    ("siblings", siblings, 500, InternalError, None),
    ("root", root, 403, EntityNotFoundError, "Could not find root entities, or you do not have permission to access"),
    ("root", root, 404, InternalError, None),
    ("revisions", revisions, 403, EntityNotFoundError, "Could not obtain revisions of entity with id 7, or you do not have permission to access"),
    ("revisions", revisions, 404, EntityNotFoundError, "Could not obtain revisions of entity with id 7, or you do not have permission to access"),
    ("revisions", revisions, 500, InternalError, None),
    ("entity_types", types, 404, InternalError, None),
    ("entity_types", types, 201, InternalError, None),
    ("type_entities", by_type, 403, InternalError, None),
    ("type_entities", by_type, 404, InternalError, None),
    ("current_user", user, 404, ValueError, "Could not retrieve current user."),
    ("current_user", user, 201, ValueError, "Could not retrieve current user."),
]  # fmt: skip


@pytest.mark.parametrize("step, read, status, error, message", STATUS_ROWS)
def test_status_table(platform, api, cache, step, read, status, error, message):
    platform.fail(step, status, json=devplatform.NO_BODY if status == 204 else None)
    with pytest.raises(error) as info:
        read(api, 7)
    if message is None:
        assert type(info.value) is InternalError and info.value.args == ()
    else:
        assert info.value.args == (message,)
    assert len(cache) == 0


def test_parent_of_a_root_entity(tree, api):
    with pytest.raises(EntityNotFoundError, match=f"^Entity {tree['root']} has no parent$"):
        parent(api, tree["root"])


def test_current_user_once_per_job_and_again_after_a_failure(platform, api, sent):
    platform.fail("current_user", 500)
    with pytest.raises(ValueError):
        api.get_current_user()
    first = api.get_current_user()
    assert api.get_current_user() is first
    assert sent() == [("GET", "users/current/", [])] * 2
    assert first == User(first_name="Ada", last_name="Lovelace", email="ada@example.com", job_title="Engineer")
