"""The entity and revision list views: the pages each length, index and iteration asks for."""

import datetime

import pytest

from tarnel.quenlo import Entity, EntityList, EntityRevision, EntityRevisionList

F, T = "false", "true"


@pytest.fixture
def family(platform):
    def make(count, kind="Part"):
        parent = platform.add_entity("parent", "Project")
        for i in range(count):
            platform.add_entity(f"c{i}", kind, parent=parent)
        return parent

    return make


def pages(sent):
    return [dict(query) for _, _, query in sent()]


def test_length_asks_one_item(family, api, sent):
    parent = family(5)
    assert len(api.get_entity_children(parent)) == 5
    assert pages(sent) == [{"properties": F, "param_types": F, "limit": "1", "offset": "0", "privileged": F}]


def test_negative_index_asks_the_count_first(family, api, sent):
    parent = family(5)
    last = api.get_entity_children(parent)[-1]
    assert type(last) is Entity and last.name == "c4"
    assert [(q["limit"], q["offset"], q["properties"]) for q in pages(sent)] == [("1", "0", F), ("1", "4", T)]


@pytest.mark.parametrize("index, requests", [(5, 1), (-6, 1)])
def test_index_out_of_range(family, api, sent, index, requests):
    parent = family(5)
    children = api.get_entity_children(parent)
    with pytest.raises(IndexError, match="^list index out of range$"):
        children[index]
    assert len(sent()) == requests


def test_index_types(family, api, sent):
    parent = family(3)
    children = api.get_entity_children(parent)
    assert children[True].name == "c1" and pages(sent)[0]["offset"] == "1"
    for index, name in [("1", "str"), (slice(0, 1), "slice"), (1.0, "float")]:
        with pytest.raises(TypeError, match=f"^list indices must be integers, not {name}$"):
            children[index]


@pytest.mark.parametrize("count, offsets", [(0, ["0"]), (200, ["0", "100"]), (250, ["0", "100", "200"])])
def test_iteration_pages(family, api, sent, count, offsets):
    parent = family(count)
    names = [child.name for child in api.get_entity_children(parent, include_params=False)]
    assert names == [f"c{i}" for i in range(count)]
    assert [q["offset"] for q in pages(sent)] == offsets and {q["limit"] for q in pages(sent)} == {"100"}


def test_list_asks_the_length_first(family, api, sent):
    parent = family(3)
    assert [child.name for child in list(api.get_entity_children(parent))] == ["c0", "c1", "c2"]
    assert [(q["limit"], q["properties"]) for q in pages(sent)] == [("1", F), ("100", T)]


def test_empty_type_filter_is_never_sent(family, api, sent):
    parent = family(3)
    children = api.get_entity_children(parent, entity_type_names=[])
    assert len(children) == 0 and list(children) == []
    assert sent() == []


def test_siblings_root_and_types(platform, family, api, sent):
    parent = family(3)
    platform.add_entity("other", "Part")
    handle = api.get_entity(parent)
    assert [e.name for e in handle.children(entity_type_names=["Part"])] == ["c0", "c1", "c2"]
    first = api.get_entity(parent).children()[0]
    assert [e.name for e in first.siblings()] == ["c1", "c2"]
    assert [e.name for e in api.get_root_entities()] == ["parent", "other"]
    assert [e.name for e in api.get_entities_by_type("Part", include_params=False)] == ["c0", "c1", "c2", "other"]
    paths = [path for _, path, _ in sent()]
    assert paths[0] == f"entities/{parent}/entities/" and f"entities/{first.id}/siblings/" in paths
    assert "entities/" in paths and "entity_types/" in paths


def test_types_list_uses_the_first_name_only(platform, family, api):
    family(2, kind="Part")
    platform.add_entity("n", "Note")
    assert [e.name for e in EntityList(api, "types", None, ["Note", "Part"], False)] == ["n"]


@pytest.mark.parametrize("name, text", [("Nope", "Nope"), (None, "None")])
def test_types_list_of_an_unknown_name(platform, api, sent, name, text):
    platform.add_entity_type("Part")
    view = api.get_entities_by_type(name)
    assert sent() == []
    with pytest.raises(ValueError, match=f"^Entity type '{text}' does not exist$"):
        len(view)


def test_types_list_refuses_a_name_of_another_type(api):
    with pytest.raises(TypeError, match="^Argument 'entity_type_name' has incorrect type"):
        api.get_entities_by_type(5)


CONSTRUCTION = [
    ("root", "origin", None, "Invalid combination: origin is None if and only if relation == 'root' | 'types'"),
    ("types", "origin", ["T"], "Invalid combination: origin is None if and only if relation == 'root' | 'types'"),
    ("children", None, None, "Invalid combination: origin is None if and only if relation == 'root' | 'types'"),
    ("types", None, None, "Invalid combination: entity_type_names must be set if relation == 'types'"),
    ("types", None, [], "Invalid combination: entity_type_names must be set if relation == 'types'"),
]  # fmt: skip


@pytest.mark.parametrize("relation, origin, names, message", CONSTRUCTION)
def test_refused_combinations(api, relation, origin, names, message):
    with pytest.raises(TypeError, match=f"^{message.replace('|', '[|]')}$"):
        EntityList(api, relation, api.get_entity(1) if origin else None, names, True)


def test_list_state_and_unknown_relation(api):
    origin = api.get_entity(1)
    view = EntityList(api, "cousins", origin, None, True, privileged=True)
    assert vars(view) == {"_api": api, "_relation": "cousins", "_origin": origin, "_include_params": True, "_entity_type_names": None, "_privileged": True}
    with pytest.raises(NotImplementedError):
        len(view)


@pytest.fixture
def revised(platform):
    entity = platform.add_entity("e", "Part", properties={"v": 0}, created_at="2023-01-31T12:00:00.5Z")
    for v in range(1, 3):
        platform.add_revision(entity, {"v": v}, created_at=datetime.datetime(2023, 2, v, 8, 30, 0, 123456))
    return entity


def test_revisions(revised, api, sent):
    revisions = api.get_entity_revisions(revised, privileged=True)
    assert type(revisions) is EntityRevisionList and vars(revisions)["_privileged"] is True
    assert len(revisions) == 3
    first = revisions[0]
    assert type(first) is EntityRevision
    assert (first.params, first.created_date) == ({"v": 0}, datetime.datetime(2023, 1, 31, 12, 0, 0, 500000))
    assert [r.params.v for r in revisions] == [0, 1, 2]
    assert [(q["param_types"], q["limit"], q["offset"], q["privileged"]) for q in pages(sent)] == [
        (F, "1", "0", T), (T, "1", "0", T), (T, "100", "0", T)
    ]  # fmt: skip
    assert all("properties" not in q for q in pages(sent))


def test_revisions_of_a_handle_take_its_last_flag(revised, api, sent):
    handle = api.get_entity(revised, privileged=True)
    assert handle.revisions()._privileged is True
    assert handle.parent(privileged=False).revisions()._privileged is False


def test_first_item_of_a_long_list_is_one_request(family, api, sent):
    parent = family(150)
    first = next(iter(api.get_entity_children(parent, include_params=False)))
    assert first.name == "c0" and len(sent()) == 1
