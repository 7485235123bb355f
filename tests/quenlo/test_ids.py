"""Ids that enter a path must be exact ints; text from outside reaches no other path or query."""

import numpy as np
import pytest

from tarnel.quenlo import FileResource

BAD_IDS = ["12/../34", "5/?privileged=true&x=", "1/\udcff", True, None, 5.0, np.int64(5)]

ENTITY_ID_CALLS = [
    ("rename_entity", lambda api, i: api.rename_entity(i, "n")),
    ("set_entity_params", lambda api, i: api.set_entity_params(i, {})),
    ("delete_entity", lambda api, i: api.delete_entity(i)),
    ("create_child_entity", lambda api, i: api.create_child_entity(i, "T", "n")),
    ("get_entity_file", lambda api, i: api.get_entity_file(i)),
    ("_request_entity", lambda api, i: api._request_entity(entity_id=i, include_params=True, privileged=False)),
    ("_request_parent_entity", lambda api, i: api._request_parent_entity(entity_id=i, include_params=True, privileged=False)),
    ("_request_children_entities", lambda api, i: api._request_children_entities(entity_id=i, entity_type_names=None, include_params=True, privileged=False, limit=1, offset=0)),
    ("_request_sibling_entities", lambda api, i: api._request_sibling_entities(entity_id=i, entity_type_names=None, include_params=True, privileged=False, limit=1, offset=0)),
    ("_request_entity_revisions", lambda api, i: api._request_entity_revisions(entity_id=i, include_params=True, privileged=False, limit=1, offset=0)),
    ("get_entity", lambda api, i: api.get_entity(i)),
    ("get_entity_children", lambda api, i: api.get_entity_children(i)),
    ("get_entity_revisions", lambda api, i: api.get_entity_revisions(i)),
]  # fmt: skip

SOURCE_ID_CALLS = [
    ("_get_file_resource", lambda api, i: api._get_file_resource(source_id=i)),
    ("_get_file_by_source_id", lambda api, i: api._get_file_by_source_id(source_id=i)),
    ("FileResource", lambda api, i: FileResource(i, api)),
]  # fmt: skip


@pytest.mark.parametrize("bad", BAD_IDS, ids=repr)
@pytest.mark.parametrize("name, request_call", ENTITY_ID_CALLS, ids=[n for n, _ in ENTITY_ID_CALLS])
def test_entity_ids(api, sent, bad, name, request_call):
    with pytest.raises(TypeError, match=r"^Incorrect entity id '.*' \(must be integer\)$") as info:
        request_call(api, bad)
    assert str(info.value) == f"Incorrect entity id '{bad}' (must be integer)"
    assert sent() == []


@pytest.mark.parametrize("bad", BAD_IDS, ids=repr)
@pytest.mark.parametrize("name, request_call", SOURCE_ID_CALLS, ids=[n for n, _ in SOURCE_ID_CALLS])
def test_source_ids(api, sent, bad, name, request_call):
    with pytest.raises(TypeError) as info:
        request_call(api, bad)
    assert str(info.value) == f"Incorrect file source id '{bad}' (must be integer)"
    assert sent() == []


@pytest.mark.parametrize("bad", BAD_IDS, ids=repr)
def test_entity_type_ids(api, sent, bad):
    with pytest.raises(TypeError) as info:
        api._request_entities_by_type(entity_type_id=bad, include_params=True, privileged=False, limit=1, offset=0)
    assert str(info.value) == f"Incorrect entity type id '{bad}' (must be integer)"
    assert sent() == []


def test_looked_up_type_id_that_is_no_int(platform, api, sent):
    platform.fail("entity_types", 200, json={"count": 1, "results": [{"class_name": "T", "id": "1/../x"}]})
    with pytest.raises(TypeError, match=r"^Incorrect entity type id '1/\.\./x' \(must be integer\)$"):
        api.generate_upload_url("T")
    assert [path for _, path, _ in sent()] == ["entity_types/"]


def test_view_type_stays_one_query_parameter(platform, api):
    api._generate_temporary_file_urls(view_type="web&privileged=true")
    request = platform.requests[-1]
    assert request.query_pairs == [("view_type", "web&privileged=true")]
    assert request.path == "/api/storage/temporary_file/"


class _Recorder:
    status_code = 200

    def __init__(self):
        self.urls = []

    def get(self, url, **kwargs):
        self.urls.append(url)
        return self

    def json(self):
        return {"name": "n", "id": 1, "entity_type_name": "T", "entity_type": 2}


class _Host(str):
    pass


@pytest.mark.parametrize(
    "host, entity_id, url",
    [("http://h/", 12, "http://h/entities/12/"), ("http://h/", 0, "http://h/entities/0/"),
     ("http://h/", -7, "http://h/entities/-7/"), ("http://h/", 2**63 - 1, f"http://h/entities/{2**63 - 1}/"),
     ("http://h/", -(2**63), f"http://h/entities/{-(2**63)}/"), ("http://h/", 2**70, f"http://h/entities/{2**70}/"),
     ("http://hé/", 3, "http://hé/entities/3/"), ("http://h\U0001f600/", 3, "http://h\U0001f600/entities/3/"),
     (_Host("http://s/"), 4, "http://s/entities/4/")],
)  # fmt: skip
def test_entity_address(cache, monkeypatch, host, entity_id, url):
    import tarnel.quenlo as quenlo

    session = _Recorder()
    monkeypatch.setattr(quenlo._Context, "session", session)
    cache.clear()
    client = quenlo._API("t", "http://h/")
    client.host = host  # a str subclass only as a later attribute: the constructor refuses it
    client._request_entity(entity_id=entity_id, include_params=False, privileged=False)
    cache.clear()
    assert session.urls == [url] and type(session.urls[0]) is str
