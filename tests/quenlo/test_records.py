"""The value records made from the platform's JSON."""

import datetime

import munch
import pytest

from tarnel.core import Color
from tarnel.quenlo import EntityRevision, EntityType, FileResource, User, _FileResource, _ResolvedEntity


@pytest.mark.parametrize(
    "a, b, equal",
    [
        (EntityType("T", 3), EntityType("T", 3), True),
        (EntityType("T", 3), EntityType("T", 4), False),
        (EntityType("T", 3), EntityType("t", 3), False),
        (User(first_name="A", last_name="B", email="e", job_title="j"), User(first_name="A", last_name="B", email="e", job_title="j"), True),
        (User(first_name="A", last_name="B", email="e", job_title="j"), User(first_name="A", last_name="B", email="e", job_title="k"), False),
    ],
)  # fmt: skip
def test_equality(a, b, equal):
    assert (a == b) is equal and (a != b) is not equal


def test_equality_with_other_classes_is_left_to_them():
    assert EntityType("T", 3) != {"name": "T", "id": 3}
    assert EntityType("T", 3).__eq__({"name": "T", "id": 3}) is NotImplemented
    assert User(first_name="A", last_name="B", email="e", job_title="j").__eq__(1) is NotImplemented
    with pytest.raises(TypeError, match="unhashable"):
        {EntityType("T", 3)}


def test_user():
    user = User(first_name="A", last_name="B", email="e", job_title="j")
    assert vars(user) == {"first_name": "A", "last_name": "B", "email": "e", "job_title": "j"}
    assert user.full_name == "A B"
    assert User(first_name=None, last_name="B", email=None, job_title=None).full_name == "None B"
    with pytest.raises(TypeError):
        User("A", "B", "e", "j")


def test_entity_type_from_json():
    assert vars(EntityType._from_json({"class_name": "T", "id": 4, "x": 0})) == {"name": "T", "id": 4}
    with pytest.raises(KeyError):
        EntityType._from_json({"id": 4})


BASE = {"name": "n", "id": 5, "entity_type_name": "T", "entity_type": 2}


@pytest.mark.parametrize(
    "extra, params, summary",
    [
        ({}, None, None),
        ({"properties": {}, "summary": {}}, None, {}),
        ({"properties": {"a": 1}}, {"a": 1}, None),
        ({"properties": {"a": {"b": 1}}, "param_types": {"a.b": {"type": "number"}}, "summary": {"s": {"value": 2, "unit": "m"}, "t": {}}}, {"a": {"b": 1}}, {"s": {"value": 2}, "t": {}}),
    ],
)  # fmt: skip
def test_resolved_from_json(extra, params, summary):
    api = object()
    data = _ResolvedEntity.from_json(api, {**BASE, **extra})
    assert list(vars(data)) == ["_api", "name", "id", "entity_type", "_last_saved_params", "_last_saved_summary"]
    assert (data._api, data.name, data.id, data.entity_type) == (api, "n", 5, EntityType("T", 2))
    assert (data._last_saved_params, data._last_saved_summary) == (params, summary)
    for tree in (data._last_saved_params, data._last_saved_summary):
        assert tree is None or type(tree) is munch.Munch
    if "param_types" in extra:
        assert type(data._last_saved_params.a) is munch.Munch


def test_resolved_params_are_typed_and_bound_to_the_client():
    api = object()
    data = _ResolvedEntity.from_json(api, {**BASE, "properties": {"f": [3, 4], "s": {"r": 1, "g": 2, "b": 3}},
                                           "param_types": {"f": {"type": "multi_file"}, "s": {"type": "color"}}})
    files = data.last_saved_params.f
    assert [(type(f), f._source_id, f._api) for f in files] == [(FileResource, 3, api), (FileResource, 4, api)]
    assert data.last_saved_params.s == Color(1, 2, 3)


@pytest.mark.parametrize("key", ["name", "id", "entity_type_name", "entity_type"])
def test_resolved_from_json_requires_its_keys(key):
    with pytest.raises(KeyError):
        _ResolvedEntity.from_json(None, {k: v for k, v in BASE.items() if k != key})


@pytest.mark.parametrize(
    "text, expected",
    [
        ("2023-01-31T12:00:00.5Z", datetime.datetime(2023, 1, 31, 12, 0, 0, 500000)),
        ("2023-01-31T12:00:00.123456Z", datetime.datetime(2023, 1, 31, 12, 0, 0, 123456)),
    ],
)
def test_revision_from_json(text, expected):
    api = object()
    revision = EntityRevision._from_json(api, {"properties": {"a": 1, "f": 7}, "param_types": {"a": {"type": "number"}, "f": {"type": "file"}}, "created_at": text})
    assert (revision.params.a, revision.created_date) == (1, expected)
    assert isinstance(revision.params, munch.Munch)
    assert (type(revision.params.f), revision.params.f._source_id, revision.params.f._api) == (FileResource, 7, api)


@pytest.mark.parametrize(
    "data, error",
    [
        ({"properties": {}, "created_at": "2023-01-31T12:00:00Z"}, ValueError),
        ({"created_at": "2023-01-31T12:00:00.1Z"}, KeyError),
        ({"properties": {}}, KeyError),
    ],
)
def test_revision_from_json_failures(data, error):
    with pytest.raises(error):
        EntityRevision._from_json(None, data)


def test_file_resource_record():
    record = _FileResource._from_json(7, {"scope": "entity", "entity_id": 3, "filename": "a.txt", "source_id": 99})
    assert vars(record) == {"source_id": 7, "scope": "entity", "entity_id": 3, "filename": "a.txt"}
    for data, error in [({"scope": "s", "entity_id": None}, KeyError), (None, TypeError), ({"scope": 1, "entity_id": None, "filename": "f"}, TypeError)]:
        with pytest.raises(error):
            _FileResource._from_json(7, data)
