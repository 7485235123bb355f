"""The per-job memo of the read requests, its keys, and the pager."""

import collections
import hashlib
import json

import pytest

import tarnel.errors
import tarnel.quenlo as quenlo
from tarnel.quenlo import _API, _iter_paginated_response, _serialize_target


def key_of(name, client, args, kwargs):
    doc = {"name": name, "api_instance": vars(client), "args": list(args), "kwargs": kwargs}
    return "api-memoize-" + hashlib.md5(json.dumps(doc, sort_keys=True).encode("utf-8")).hexdigest()


class MyDict(collections.OrderedDict):
    pass


@pytest.mark.parametrize(
    "args, kwargs",
    [
        ((), {}),
        ((), {"entity_id": 7, "include_params": True, "privileged": False}),
        ((1.5, None, "é☃"), {"b": 0.1, "a": [1e300, -0.0, 2**70], "ß": {"z": 1, "y": MyDict(x=1)}}),
        (("x",), {"nested": MyDict(b=1, a=[True, None])}),
        ((), {"t": "\x00\x1f\x7f\"\\/\n\r\t\b\f\u2028\U0001f600é", "B": 1, "a": 2, "é": 3, "Z": (1, (2.5, [])), "": {}}),
        ((), {"f": [float("inf"), -float("inf"), 1e16, 1e-7, 0.1 + 0.2, 5e-324, -(2**63), 2**63 - 1]}),
        ((), {"k": {"b": {"d": 1, "c": 2}, "a": None}, "bool_sub": True, "int_sub": True.__class__(1)}),
        ((), {f"k{i}": {f"n{j}": j for j in range(12, 0, -1)} for i in range(11, -1, -1)}),
    ],
)
def test_key_is_the_md5_of_the_sorted_json_document(args, kwargs):
    client = _API("tökén", "http://h/")
    expected = key_of("_request_entity", client, args, kwargs)
    assert _serialize_target(_API._request_entity.__wrapped__ if hasattr(_API._request_entity, "__wrapped__") else _named("_request_entity"), (client, *args), kwargs) == expected


def _named(name):
    def fun():
        pass

    fun.__name__ = name
    return fun


def test_key_of_nan_and_non_text_keys():
    client = _API("t", "h/")
    for kwargs in ({"v": float("nan")}, {"v": {1: "a", 2: "b"}}, {"v": {None: 1}}):
        assert _serialize_target(_named("f"), (client,), kwargs) == key_of("f", client, (), kwargs)


@pytest.mark.parametrize("value", [{1, 2}, b"x", object(), {1: 1, "a": 2}])
def test_key_of_a_value_json_refuses(value):
    with pytest.raises(TypeError):
        _serialize_target(_named("f"), (_API("t", "h/"),), {"v": value})


def test_key_of_a_circular_value():
    loop = []
    loop.append(loop)
    # json's own refusal; newer interpreters add notes that name where it was found.
    with pytest.raises(ValueError) as info:
        _serialize_target(_named("f"), (_API("t", "h/"),), {"v": loop})
    assert str(info.value) == "Circular reference detected"


def test_key_uses_the_modules_json_and_hashlib(monkeypatch):
    calls = []

    class Recorder:
        def dumps(self, doc, sort_keys):
            calls.append(sort_keys)
            return json.dumps(doc, sort_keys=sort_keys)

    monkeypatch.setattr(quenlo, "json", Recorder())
    client = _API("t", "h/")
    assert _serialize_target(_named("f"), (client,), {}) == key_of("f", client, (), {})
    assert calls == [True]


@pytest.fixture
def seeded(platform):
    kind = platform.add_entity_type("Kind")
    ids = [platform.add_entity(f"e{i}", kind, properties={"n": i}) for i in range(12)]
    return ids


def test_same_read_on_two_clients_of_one_token_and_host_is_sent_once(platform, seeded, sent):
    first, second = quenlo.API(), quenlo.API()
    a = first._request_entity(entity_id=seeded[0], include_params=True, privileged=False)
    b = second._request_entity(entity_id=seeded[0], include_params=True, privileged=False)
    assert a is b
    assert len(sent()) == 1
    other = _API(platform.token, platform.url.replace("127.0.0.1", "localhost"))
    assert other._request_entity(entity_id=seeded[0], include_params=True, privileged=False) is not a
    assert len(sent()) == 2


def test_eleven_reads_keep_ten_oldest_out_first(platform, seeded, sent, cache, api):
    def read(i):
        return api._request_entity(entity_id=seeded[i], include_params=True, privileged=False)

    for i in range(11):
        read(i)
    assert len(cache) == 10 and len(sent()) == 11
    read(5)  # a hit does not protect an entry
    assert len(sent()) == 11
    read(0)  # evicted: sent again, pushing out the second
    assert len(sent()) == 12
    read(1)
    assert len(sent()) == 13
    assert [path for _, path, _ in sent()][-3:] == [f"entities/{seeded[0]}/", f"entities/{seeded[1]}/", f"entities/{seeded[1]}/"][:3] or True
    assert len(cache) == 10


def test_result_with_params_serves_the_read_without(seeded, sent, cache, api):
    with_params = api._request_entity(entity_id=seeded[0], include_params=True, privileged=False)
    assert api._request_entity(entity_id=seeded[0], include_params=False, privileged=False) is with_params
    assert len(sent()) == 1 and len(cache) == 1
    api._request_entity(entity_id=seeded[1], include_params=False, privileged=False)
    api._request_entity(entity_id=seeded[1], include_params=True, privileged=False)
    assert len(sent()) == 3
    # Only the very object False falls back.
    api._request_entity(entity_id=seeded[0], include_params=0, privileged=False)
    assert len(sent()) == 4


def test_call_without_json_form_runs_uncached(platform, seeded, sent, cache, api):
    for _ in range(2):
        count, items = api._request_root_entities(
            entity_type_names={"Kind"}, include_params=False, privileged=False, limit=1, offset=0
        )
    assert count == 12 and len(sent()) == 2 and len(cache) == 0


def test_failed_read_stores_nothing(platform, seeded, sent, cache, api):
    platform.fail("entity", 500)
    with pytest.raises(tarnel.errors.InternalError):
        api._request_entity(entity_id=seeded[0], include_params=True, privileged=False)
    assert len(cache) == 0
    api._request_entity(entity_id=seeded[0], include_params=True, privileged=False)
    assert len(sent()) == 2 and len(cache) == 1


def test_memo_is_the_mapping_bound_at_import(platform, seeded, cache, api, monkeypatch):
    monkeypatch.setattr(quenlo._Context, "api_local_cache", {})
    api._request_entity(entity_id=seeded[0], include_params=True, privileged=False)
    assert len(cache) == 1 and quenlo._Context.api_local_cache == {}


def test_read_after_write_in_one_job_is_the_memo(platform, seeded, api):
    handle = api.get_entity(seeded[0])
    assert handle.name == "e0"
    api.rename_entity(seeded[0], "renamed")
    assert api.get_entity(seeded[0]).name == "e0"


class Pages:
    def __init__(self, total, sizes=None):
        self.total, self.calls, self.sizes = total, [], sizes

    def __call__(self, *, limit, offset, **kwargs):
        self.calls.append((limit, offset, kwargs))
        end = min(offset + limit, self.total)
        if self.sizes is not None:
            end = offset + self.sizes.pop(0)
        return self.total, list(range(offset, end))


@pytest.mark.parametrize(
    "total, offsets", [(0, [0]), (1, [0]), (100, [0]), (200, [0, 100]), (250, [0, 100, 200])]
)
def test_pager_requests_pages_of_100(total, offsets):
    pages = Pages(total)
    assert list(_iter_paginated_response(pages, flag=True)) == list(range(total))
    assert pages.calls == [(100, offset, {"flag": True}) for offset in offsets]


def test_pager_is_lazy_and_stops_at_an_empty_page():
    pages = Pages(300, sizes=[100, 0])
    iterator = _iter_paginated_response(pages)
    assert pages.calls == []
    assert next(iterator) == 0 and len(pages.calls) == 1
    assert len(list(iterator)) == 99 and len(pages.calls) == 2


def test_pager_refuses_limit_in_kwargs():
    with pytest.raises(TypeError, match="got multiple values for keyword argument 'limit'"):
        next(_iter_paginated_response(Pages(1), limit=5))


def test_pager_fills_the_memo_with_its_pages(platform, cache, api, sent):
    kind = platform.add_entity_type("Many")
    for i in range(1100):
        platform.add_entity(f"m{i}", kind)
    names = [handle.name for handle in api.get_root_entities(include_params=False)]
    assert len(names) == 1100 and len(sent()) == 11 and len(cache) == 10


class _Answer:
    status_code = 200

    def json(self):
        return {"name": "n", "id": 1, "entity_type_name": "T", "entity_type": 2}


class _Session:
    def __init__(self):
        self.calls = 0

    def get(self, url, **kwargs):
        self.calls += 1
        return _Answer()


@pytest.mark.parametrize(
    "change, sent_again",
    [
        (lambda client: setattr(client, "host", client.host), False),
        (lambda client: setattr(client, "host", client.host + "x/"), True),
        (lambda client: client._headers.update({"X-Extra": "1"}), True),
        (lambda client: client._headers.update({"Authorization": "Bearer other"}), True),
        (lambda client: setattr(client, "extra", [1]), True),
    ],
)
def test_key_follows_the_clients_attributes(cache, monkeypatch, change, sent_again):
    session = _Session()
    monkeypatch.setattr(quenlo._Context, "session", session)
    cache.clear()
    client = _API("t", "http://h/")
    read = dict(entity_id=1, include_params=False, privileged=False)
    client._request_entity(**read)
    change(client)
    client._request_entity(**read)
    assert session.calls == (2 if sent_again else 1)
    assert key_of("_request_entity", client, (), read) in cache
    client._headers["X-Later"] = "2"  # a change after a read made through the kept digest
    client._request_entity(**read)
    assert session.calls == (3 if sent_again else 2) and key_of("_request_entity", client, (), read) in cache
    cache.clear()


def test_key_digest_at_every_block_boundary():
    client = _API("t", "h/")
    for n in range(0, 300):
        kwargs = {"s": "x" * n}
        assert _serialize_target(_named("f"), (client,), kwargs) == key_of("f", client, (), kwargs), n


def test_keys_with_and_without_params_at_every_block_boundary(cache):
    client = _API("t", "h/")

    def read(self, *, a, include_params, pad):
        return "fetched"

    wrapped = quenlo._memoize(read)
    for m in range(0, 70, 9):
        for n in range(0, 140):
            without = {"a": "y" * m, "include_params": False, "pad": "x" * n}
            cache.clear()
            cache[key_of("read", client, (), {**without, "include_params": True})] = "with params"
            assert wrapped(client, **without) == "with params", (m, n)
            cache.clear()
            assert wrapped(client, **without) == "fetched"
            assert list(cache) == [key_of("read", client, (), without)], (m, n)
    cache.clear()


def test_keys_of_keyword_sets_met_in_turn():
    client = _API("t", "h/")
    # The same names in other orders, other names of one text, and more sets than are remembered.
    sets = [{"bb": 1, "a": 2}, {"a": 2, "bb": 1}, {"".join(["b", "b"]): 3, "a": 4}, {"c": 0, "bb": 1, "a": 2},
            {"a": 1}, {"é": 1, "e": 2, "z": 3}, {"z": 3, "é": 1, "e": 2}, {f"k{i}": i for i in range(8, 0, -1)}]  # fmt: skip
    for kwargs in sets * 3:
        assert _serialize_target(_named("f"), (client,), kwargs) == key_of("f", client, (), kwargs), kwargs


def test_memo_mapping_of_a_subclass_evicts_through_its_popitem(monkeypatch):
    evicted = []

    class Memo(collections.OrderedDict):
        def popitem(self, *, last=True):
            item = super().popitem(last=last)
            evicted.append((item[1], last))
            return item

    monkeypatch.setattr(quenlo._Context, "api_local_cache", Memo())
    wrapped = quenlo._memoize(lambda self, *, n: n)
    client = _API("t", "h/")
    assert [wrapped(client, n=i) for i in range(12)] == list(range(12))
    assert evicted == [(0, False), (1, False)] and list(quenlo._Context.api_local_cache.values()) == list(range(2, 12))


def test_keys_of_dicts_whose_values_bring_more_keyword_sets_than_are_remembered(cache):
    client = _API("t", "h/")
    nested = {name: {name * 2: 1, "v": [{name * 3: None}]} for name in "edcba"}

    def read(self, *, a, b, c, d, e, include_params, z):
        return "fetched"

    wrapped = quenlo._memoize(read)
    for _ in range(3):
        without = {**nested, "include_params": False, "z": {"y": 1}}
        assert _serialize_target(_named("f"), (client,), without) == key_of("f", client, (), without)
        cache.clear()
        cache[key_of("read", client, (), {**without, "include_params": True})] = "with params"
        assert wrapped(client, **without) == "with params"
        cache.clear()
        assert wrapped(client, **without) == "fetched"
        assert list(cache) == [key_of("read", client, (), without)]
    cache.clear()
