"""The write requests: bodies, queries, status handling, the parameter-name check."""

import munch
import pytest

from tarnel.errors import EntityCreateError, EntityDeleteError, EntityReviseError, InternalError
from tarnel.quenlo import Entity

F, T = "false", "true"


@pytest.fixture
def node(platform):
    parent = platform.add_entity("parent", "Project", properties={"p": 1})
    child = platform.add_entity("old", "Part", parent=parent, properties={"x": 1})
    platform.add_entity_type("Note")
    return {"parent": parent, "child": child}


def last(platform):
    request = [r for r in platform.requests if r.path.startswith("/api/")][-1]
    return request.method, request.path.removeprefix("/api/"), request.query_pairs, request.json


def test_rename(platform, node, api, sent):
    renamed = api.rename_entity(node["child"], "new")
    assert last(platform) == ("POST", f"entities/{node['child']}/rename/", [("privileged", F)], {"name": "new"})
    assert type(renamed) is Entity and renamed._operations == [("origin", False)]
    assert (renamed.name, renamed.id, renamed.last_saved_params) == ("new", node["child"], {"x": 1})
    assert len(sent()) == 1


def test_rename_through_a_handle_keeps_its_data(node, api):
    handle = api.get_entity(node["child"])
    assert handle.name == "old"
    renamed = handle.rename("new", privileged=True)
    assert (handle.name, renamed.name) == ("old", "new")


def test_set_params(platform, node, api):
    params = munch.Munch(a=1, name="", filename=None, b=munch.Munch(c=(1, 2)))
    revised = api.set_entity_params(node["child"], params, privileged=True)
    body = {"properties": {"a": 1, "name": "", "filename": None, "b": {"c": [1, 2]}}}
    assert last(platform) == ("PATCH", f"entities/{node['child']}/", [("privileged", T)], body)
    assert revised.last_saved_params == body["properties"]
    assert params == munch.Munch(a=1, name="", filename=None, b=munch.Munch(c=(1, 2)))


@pytest.mark.parametrize("name", ["name", "filename"])
def test_blacklisted_names(platform, node, api, sent, name):
    with pytest.raises(EntityReviseError, match=f"^Not allowed to use '{name}' as param on an entity.$"):
        api.set_entity_params(node["child"], {name: "x"})
    with pytest.raises(EntityCreateError, match=f"^Not allowed to use '{name}' as param on an entity.$"):
        api.create_child_entity(node["parent"], "Note", "n", params={name: 1})
    assert sent() == []


def test_set_params_without_params(node, api, sent):
    with pytest.raises(AttributeError):
        api.set_entity_params(node["child"], None)
    assert sent() == []


def test_delete(platform, node, api):
    assert api.delete_entity(node["child"]) is None
    assert last(platform)[:3] == ("DELETE", f"entities/{node['child']}/", [("privileged", F)])
    platform.fail("entity_delete", 200, json={})
    assert api.get_entity(node["parent"]).delete(privileged=True) is None
    assert last(platform)[2] == [("privileged", T)]


def test_create_child(platform, node, api, sent):
    child = api.create_child_entity(node["parent"], "Note", "n", params={"a": 1}, filename="f.txt", color="red")
    method, path, query, body = last(platform)
    assert (method, path, query) == ("POST", f"entities/{node['parent']}/entities/", [("privileged", F)])
    assert list(body.items()) == [("name", "n"), ("entity_type", platform._type_id("Note")), ("properties", {"a": 1}), ("filename", "f.txt")]
    assert sent()[0][1] == "entity_types/"
    assert (child.name, child.entity_type.name, child.last_saved_params) == ("n", "Note", {"a": 1})


def test_create_child_without_params_or_filename(platform, node, api):
    api.get_entity(node["parent"]).create_child("Note", "n", filename="")
    assert last(platform)[3] == {"name": "n", "entity_type": platform._type_id("Note"), "properties": {}}


def test_create_child_of_an_unknown_type(node, api, sent):
    with pytest.raises(ValueError, match="^Entity type 'Nope' does not exist$"):
        api.create_child_entity(node["parent"], "Nope", "n")
    assert [path for _, path, _ in sent()] == ["entity_types/"]


def rename(api, i):
    return api.rename_entity(i, "n")


def revise(api, i):
    return api.set_entity_params(i, {})


def delete(api, i):
    return api.delete_entity(i)


def create(api, i):
    return api.create_child_entity(i, "Note", "n")


WRITE_STATUS = [
    ("rename", rename, 404, EntityReviseError, "Could not rename entity with id {id}, or you do not have permission"),
    ("rename", rename, 403, EntityReviseError, "Could not rename entity with id {id}, or you do not have permission"),
    ("rename", rename, 201, InternalError, None),
    ("rename", rename, 500, InternalError, None),
    ("entity_patch", revise, 403, EntityReviseError, "Could not create a new revision for entity with id {id}, or you do not have permission"),
    ("entity_patch", revise, 500, InternalError, None),
    ("entity_delete", delete, 403, EntityDeleteError, "Could not delete entity with id {id}, or you do not have permission"),
    ("entity_delete", delete, 500, InternalError, None),
    ("create_child", create, 404, EntityCreateError, "Could not create entity, or you do not have permission"),
    ("create_child", create, 201, InternalError, None),
]  # fmt: skip


@pytest.mark.parametrize("step, write, status, error, message", WRITE_STATUS)
def test_write_status(platform, node, api, step, write, status, error, message):
    platform.fail(step, status)
    with pytest.raises(error) as info:
        write(api, node["parent"])
    assert type(info.value) is error
    assert info.value.args == (() if message is None else (message.format(id=node["parent"]),))


def test_name_must_be_text(node, api, sent):
    with pytest.raises(TypeError, match="^Argument 'name' has incorrect type"):
        api.rename_entity(node["child"], 5)
    with pytest.raises(TypeError, match="^Argument 'entity_type_name' has incorrect type"):
        api.create_child_entity(node["parent"], 5, "n")
    assert sent() == []
