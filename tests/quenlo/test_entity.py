"""The entity handle: lazy resolution along its chain, and the requests each read costs."""

import pytest

from tarnel.errors import EntityNotFoundError
from tarnel.quenlo import Entity, EntityType, _ResolvedEntity

F, T = "false", "true"


@pytest.fixture
def chain(platform):
    """grand > parent > child, each with params; `bare` has no params."""
    ids = {"grand": platform.add_entity("grand", "G", properties={"g": 1})}
    ids["parent"] = platform.add_entity("parent", "P", parent=ids["grand"], properties={"p": 1})
    ids["child"] = platform.add_entity("child", "C", parent=ids["parent"], properties={"c": 1})
    ids["bare"] = platform.add_entity("bare", "B", parent=ids["grand"])
    return ids


def test_get_entity_sends_nothing_and_knows_its_id(chain, api, sent):
    handle = api.get_entity(chain["child"])
    assert (handle.id, handle._api, handle._origin_id, handle._operations, handle._resolved) == (chain["child"], api, chain["child"], [("origin", False)], None)
    assert list(vars(handle)) == ["_api", "_origin_id", "_operations", "_resolved"]
    assert sent() == []


def test_name_resolves_once_without_params(chain, api, sent):
    handle = api.get_entity(chain["child"])
    assert handle.name == "child"
    assert handle.entity_type == EntityType("C", handle.entity_type.id)
    assert sent() == [("GET", f"entities/{chain['child']}/", [("properties", F), ("param_types", F), ("privileged", F)])]
    assert handle.last_saved_params == {"c": 1}  # the cache has no params: fetched again
    assert len(sent()) == 2 and sent()[1][2][0] == ("properties", T)
    assert handle.name == "child" and len(sent()) == 2


def test_params_first_then_name_is_one_request(chain, api, sent):
    handle = api.get_entity(chain["child"], privileged=True)
    assert handle.last_saved_params == {"c": 1}
    assert handle.name == "child"
    assert sent() == [("GET", f"entities/{chain['child']}/", [("properties", T), ("param_types", T), ("privileged", T)])]


def test_parent_steps(chain, api, sent):
    grand = api.get_entity(chain["child"]).parent().parent(privileged=True)
    assert sent() == []
    assert grand.last_saved_params == {"g": 1}
    assert sent() == [
        ("GET", f"entities/{chain['child']}/parent/", [("properties", F), ("param_types", F), ("privileged", F)]),
        ("GET", f"entities/{chain['parent']}/parent/", [("properties", T), ("param_types", T), ("privileged", T)]),
    ]
    assert (grand.name, grand.id) == ("grand", chain["grand"]) and len(sent()) == 2


def test_parent_id_costs_one_request(chain, api, sent):
    handle = api.get_entity(chain["child"]).parent()
    assert handle.id == chain["parent"] and handle.id == chain["parent"]
    assert len(sent()) == 1


def test_get_entity_parent_resolves_with_one_parent_request(chain, api, sent):
    handle = api.get_entity_parent(chain["child"], privileged=True)
    assert handle._operations == [("origin", True), ("parent", True)]
    assert handle.name == "parent"
    assert [path for _, path, _ in sent()] == [f"entities/{chain['child']}/parent/"]


def test_parent_leaves_the_handle_as_it_was(chain, api):
    handle = api.get_entity(chain["child"])
    up = handle.parent()
    assert up is not handle and handle._operations == [("origin", False)]
    assert type(up) is Entity and up._origin_id == chain["child"]


def test_entity_without_params(chain, api, sent):
    handle = api.get_entity(chain["bare"])
    for _ in range(2):
        with pytest.raises(AttributeError, match="^`params` are not present because the entity type has no parametrization, or `include_params` is not set to `True`$"):
            handle.last_saved_params
    with pytest.raises(AttributeError, match="^`last_saved_summary` is not present$"):
        handle.last_saved_summary
    assert len(sent()) == 1  # the repeated read is the memo's


def test_failed_step_keeps_the_earlier_data(chain, api, platform):
    handle = api.get_entity(chain["grand"]).parent()
    with pytest.raises(EntityNotFoundError, match=f"^Entity {chain['grand']} has no parent$"):
        handle.name
    assert handle._resolved is None


def test_unknown_relation(api):
    with pytest.raises(NotImplementedError) as info:
        Entity(api, 1, [("origin", False), ("cousin", False)]).name
    assert info.value.args == ()


@pytest.mark.parametrize("origin", [True, 1.0, "5", None])
def test_origin_id_must_be_an_int(api, origin):
    with pytest.raises(TypeError, match=f"^Incorrect entity id '{origin}' \\(must be integer\\)$"):
        Entity(api, origin, [("origin", False)])
    with pytest.raises(TypeError, match="^Incorrect entity id"):
        api.get_entity(origin)
    with pytest.raises(TypeError, match="^Incorrect entity id"):
        api.get_entity_parent(origin)


def test_numpy_int_is_refused(api):
    np = pytest.importorskip("numpy")
    with pytest.raises(TypeError, match="^Incorrect entity id '5' \\(must be integer\\)$"):
        api.get_entity(np.int64(5))


def test_from_resolved(api):
    data = _ResolvedEntity(api, "n", 3, EntityType("T", 1))
    handle = Entity._from_resolved(data)
    assert (handle._api, handle._origin_id, handle._operations, handle._resolved) == (api, 3, [("origin", False)], data)


def test_item_of_a_list_without_params(chain, api, sent):
    child = api.get_entity_children(chain["grand"], include_params=False, privileged=True)[0]
    assert child.name == "parent" and len(sent()) == 1
    assert child.last_saved_params == {"p": 1}
    assert sent()[1] == ("GET", f"entities/{chain['parent']}/", [("properties", T), ("param_types", T), ("privileged", F)])


def test_get_file_of_a_chained_handle(platform, chain, api, sent):
    with_file = platform.add_entity("doc", "File", parent=chain["child"], file=b"content")
    grand_child = api.get_entity(with_file)
    file = api.get_entity(with_file).parent().parent(privileged=True).get_file
    assert grand_child.get_file().getvalue_binary() == b"content"
    with pytest.raises(ValueError, match=f"^Entity with id {chain['parent']} does not have a file.$"):
        file()
    assert [query[-1] for _, _, query in sent()[-1:]] == [("privileged", T)]
