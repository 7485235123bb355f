"""The REST API store: authorization, listings, flags, scripted answers and file redirects."""

import pytest
import requests

import devplatform

TIMEOUT = 10


@pytest.fixture
def auth(platform):
    return {"Authorization": f"Bearer {platform.token}"}


@pytest.mark.parametrize(
    "method, path",
    [
        ("GET", "entities/"), ("GET", "entities/1/"), ("PATCH", "entities/1/"), ("DELETE", "entities/1/"),
        ("GET", "entities/1/parent/"), ("GET", "entities/1/entities/"), ("POST", "entities/1/entities/"),
        ("GET", "entities/1/siblings/"), ("GET", "entities/1/revisions/"), ("POST", "entities/1/rename/"),
        ("GET", "entities/1/download/"), ("GET", "entity_types/"), ("GET", "entity_types/1/entities/"),
        ("POST", "entity_types/1/upload/"), ("GET", "users/current/"), ("GET", "files/1/"),
        ("GET", "files/1/download/"),
    ],
)  # fmt: skip
def test_rest_routes_need_the_token(platform, method, path):
    platform.add_entity("e", "T")
    answer = requests.request(method, platform.url + path, json={}, timeout=TIMEOUT)
    assert answer.status_code == 401


def test_listing_pages_filters_and_leaves_out_params(platform, auth):
    root = platform.add_entity("root", "Project", properties={"a": 1})
    for i in range(5):
        platform.add_entity(f"c{i}", "Part" if i % 2 else "Note", parent=root, properties={"i": i})
    answer = requests.get(
        f"{platform.url}entities/{root}/entities/",
        params={"entity_type": ["Part", "Note"], "limit": 2, "offset": 1, "properties": "false"},
        headers=auth, timeout=TIMEOUT,
    ).json()  # fmt: skip
    assert answer["count"] == 5 and [e["name"] for e in answer["results"]] == ["c1", "c2"]
    assert all("properties" not in e and "param_types" not in e for e in answer["results"])
    parts = requests.get(f"{platform.url}entities/{root}/entities/", params={"entity_type": "Part"}, headers=auth, timeout=TIMEOUT).json()
    assert [e["name"] for e in parts["results"]] == ["c1", "c3"] and parts["results"][0]["properties"] == {"i": 1}
    log = platform.requests[0]
    assert log.query_pairs == [("entity_type", "Part"), ("entity_type", "Note"), ("limit", "2"), ("offset", "1"), ("properties", "false")]
    assert log.raw_query == "entity_type=Part&entity_type=Note&limit=2&offset=1&properties=false"


def test_parent_of_a_root_and_scripted_answers(platform, auth):
    root = platform.add_entity("root", "Project")
    answer = requests.get(f"{platform.url}entities/{root}/parent/", headers=auth, timeout=TIMEOUT)
    assert (answer.status_code, answer.content) == (204, b"")
    platform.fail("entity", 418, json=devplatform.NO_BODY)
    platform.fail("entity", 200, json={"any": "body"})
    first = requests.get(f"{platform.url}entities/{root}/", headers=auth, timeout=TIMEOUT)
    second = requests.get(f"{platform.url}entities/{root}/", headers=auth, timeout=TIMEOUT)
    third = requests.get(f"{platform.url}entities/{root}/", headers=auth, timeout=TIMEOUT)
    assert (first.status_code, first.content) == (418, b"")
    assert second.json() == {"any": "body"} and third.json()["name"] == "root"


def test_revisions_keep_their_creation_time(platform, auth):
    entity = platform.add_entity("e", "T", properties={"v": 1}, created_at="2023-01-31T12:00:00.5Z")
    platform.add_revision(entity, {"v": 2})
    answer = requests.get(f"{platform.url}entities/{entity}/revisions/", params={"param_types": "false"}, headers=auth, timeout=TIMEOUT).json()
    assert answer["count"] == 2 and answer["results"][0] == {"id": 1, "properties": {"v": 1}, "created_at": "2023-01-31T12:00:00.5Z"}
    assert answer["results"][1]["created_at"].endswith("Z")


def test_stored_file_download_redirects_to_another_origin(platform, auth):
    source = platform.add_stored_file(b"data", "f.bin")
    answer = requests.get(f"{platform.url}files/{source}/download/", headers=auth, allow_redirects=False, timeout=TIMEOUT)
    assert answer.status_code == 302 and answer.headers["Location"].startswith(platform.file_host_url)
    assert platform.file_host_url != platform.root_url
    assert requests.get(answer.headers["Location"], timeout=TIMEOUT).content == b"data"
