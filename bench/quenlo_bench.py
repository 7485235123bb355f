"""The API client against a straightforward pure-Python client of the same behaviour.

Both sides read from one in-memory stub in `_Context.session` that answers pre-built pages: a
child listing of 10,000 entities (100 pages without parameters), its length, an iteration reading
id, name and entity type of every handle, 1,000 index reads, the iteration again from the memo,
and 10,000 evicting single-entity reads. Both sides must read the same ids, names and entity types
in the same order before they are timed.

    .venv-3.11/bin/python bench/quenlo_bench.py
"""

import hashlib
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import tarnel.core  # noqa: E402
import tarnel.quenlo  # noqa: E402
from timing import compare  # noqa: E402

HOST = "http://platform.invalid/api/"
PARENT = 1
CHILDREN = 10_000


def entity_json(i):
    return {"id": 100 + i, "name": f"child {i}", "entity_type": 7, "entity_type_name": "Part"}


class Response:
    __slots__ = ("status_code", "_data")

    def __init__(self, data):
        self.status_code = 200
        self._data = data

    def json(self):
        return self._data


class StubSession:
    """Answers GETs from pre-built pages: children by (limit, offset), single entities by URL."""

    def __init__(self):
        items = [entity_json(i) for i in range(CHILDREN)]
        base = f"{HOST}entities/{PARENT}/entities/"
        self.pages = {}
        for offset in range(0, CHILDREN, 100):
            self.pages[(base, 100, offset)] = Response({"count": CHILDREN, "results": items[offset : offset + 100]})
        for offset in range(CHILDREN):
            self.pages[(base, 1, offset)] = Response({"count": CHILDREN, "results": items[offset : offset + 1]})
        self.single = {f"{HOST}entities/{100 + i}/": Response(entity_json(i)) for i in range(CHILDREN)}

    def get(self, url, params=None, headers=None, timeout=None):
        if params is not None and "limit" in params:
            return self.pages[(url, params["limit"], params["offset"])]
        return self.single[url]


# --- the reference: the same client behaviour in plain Python ------------------------------------

_cache = tarnel.core._Context.api_local_cache


def _key(fun, args, kwargs):
    doc = {"name": fun.__name__, "api_instance": vars(args[0]), "args": list(args[1:]), "kwargs": kwargs}
    return "api-memoize-" + hashlib.md5(json.dumps(doc, sort_keys=True).encode("utf-8")).hexdigest()


def _memoize(fun):
    def wrapped_fun(*args, **kwargs):
        try:
            key = _key(fun, args, kwargs)
        except TypeError:
            return fun(*args, **kwargs)
        try:
            return _cache[key]
        except KeyError:
            pass
        if kwargs.get("include_params", None) is False:
            try:
                return _cache[_key(fun, args, {**kwargs, "include_params": True})]
            except KeyError:
                pass
        result = fun(*args, **kwargs)
        _cache[key] = result
        if len(_cache) > 10:
            _cache.popitem(last=False)
        return result

    return wrapped_fun


def _paginate(f, **kwargs):
    offset, limit, finished = 0, 100, False
    while not finished:
        total, page = f(**kwargs, limit=limit, offset=offset)
        yield from page
        offset += limit
        finished = offset >= total or len(page) == 0


def _flag(value):
    return str(value).lower()


def _check_id(entity_id):
    if type(entity_id) is not int:
        raise TypeError(f"Incorrect entity id '{entity_id}' (must be integer)")


class RefType:
    def __init__(self, name, id_):
        self.name = name
        self.id = id_


class RefResolved:
    def __init__(self, api, name, id_, entity_type, params=None, summary=None):
        self._api, self.name, self.id, self.entity_type = api, name, id_, entity_type
        self._last_saved_params, self._last_saved_summary = params, summary

    @classmethod
    def from_json(cls, api, data):
        entity_type = RefType(data["entity_type_name"], data["entity_type"])
        return cls(api, data["name"], data["id"], entity_type, data.get("properties") or None, data.get("summary"))


class RefEntity:
    def __init__(self, api, origin_id, operations, resolved=None):
        _check_id(origin_id)
        self._api, self._origin_id, self._operations, self._resolved = api, origin_id, operations, resolved

    @classmethod
    def _from_resolved(cls, resolved):
        return cls(resolved._api, resolved.id, operations=[("origin", False)], resolved=resolved)

    def _resolve(self, *, include_params):
        if self._resolved is not None and not (include_params and self._resolved._last_saved_params is None):
            return self._resolved
        self._resolved = self._api._request_entity(
            entity_id=self._origin_id, include_params=include_params, privileged=self._operations[0][1]
        )
        return self._resolved

    @property
    def id(self):
        return self._origin_id if len(self._operations) == 1 else self._resolve(include_params=False).id

    @property
    def name(self):
        return self._resolve(include_params=False).name

    @property
    def entity_type(self):
        return self._resolve(include_params=False).entity_type

    def children(self, *, include_params=True, entity_type_names=None, privileged=False):
        return RefList(self._api, self, include_params, entity_type_names, privileged)


class RefList:
    def __init__(self, api, origin, include_params, entity_type_names, privileged):
        self._api, self._origin, self._include_params = api, origin, include_params
        self._entity_type_names, self._privileged = entity_type_names, privileged

    def _resolve(self, *, include_params, limit, offset):
        count, items = self._api._request_children_entities(
            entity_id=self._origin.id, entity_type_names=self._entity_type_names, include_params=include_params,
            privileged=self._privileged, limit=limit, offset=offset,
        )  # fmt: skip
        return count, [RefEntity._from_resolved(item) for item in items]

    def __len__(self):
        return self._resolve(include_params=False, limit=1, offset=0)[0]

    def __getitem__(self, index):
        if not isinstance(index, int):
            raise TypeError(f"list indices must be integers, not {type(index).__name__}")
        if index < 0:
            index += len(self)
            if index < 0:
                raise IndexError("list index out of range")
        count, items = self._resolve(include_params=self._include_params, limit=1, offset=index)
        if index >= count:
            raise IndexError("list index out of range")
        return items[0]

    def __iter__(self):
        return _paginate(self._resolve, include_params=self._include_params)


class RefAPI:
    def __init__(self, token, host):
        self._headers = tarnel.core._get_requests_headers(token)
        self.host = host

    def get_entity_children(self, entity_id, *, include_params=True, entity_type_names=None, privileged=False):
        return RefEntity(self, entity_id, [("origin", privileged)]).children(
            include_params=include_params, entity_type_names=entity_type_names, privileged=privileged
        )

    def get_entity(self, id_, *, privileged=False):
        return RefEntity(self, id_, [("origin", privileged)])

    def _query(self, *, include_params, privileged, entity_type_names=None, limit=None, offset=None):
        if offset is not None and limit is None:
            raise TypeError("Not possible to use offset is not None together with limit is None")
        query = {"properties": _flag(include_params), "param_types": _flag(include_params)}
        if entity_type_names is not None:
            query["entity_type"] = entity_type_names
        if limit is not None:
            query["limit"] = limit
        if offset is not None:
            query["offset"] = offset
        query["privileged"] = _flag(privileged)
        return query

    @_memoize
    def _request_entity(self, *, entity_id, include_params, privileged):
        _check_id(entity_id)
        response = tarnel.core._Context.session.get(
            f"{self.host}entities/{entity_id}/", params=self._query(include_params=include_params, privileged=privileged),
            headers=self._headers, timeout=10,
        )  # fmt: skip
        if response.status_code != 200:
            raise ValueError(response.status_code)
        return RefResolved.from_json(self, response.json())

    @_memoize
    def _request_children_entities(self, *, entity_id, entity_type_names, include_params, privileged, limit, offset):
        if entity_type_names is not None and len(entity_type_names) == 0:
            return 0, []
        _check_id(entity_id)
        query = self._query(include_params=include_params, privileged=privileged, entity_type_names=entity_type_names,
                            limit=limit, offset=offset)  # fmt: skip
        response = tarnel.core._Context.session.get(
            f"{self.host}entities/{entity_id}/entities/", params=query, headers=self._headers, timeout=10
        )
        if response.status_code != 200:
            raise ValueError(response.status_code)
        data = response.json()
        return data["count"], [RefResolved.from_json(self, item) for item in data["results"]]


# --- the workload -------------------------------------------------------------------------------


def workload(client):
    def run():
        _cache.clear()
        children = client.get_entity_children(PARENT, include_params=False)
        assert len(children) == CHILDREN
        for _ in range(2):  # the second pass meets the memo's last pages
            for child in children:
                child.id, child.name, child.entity_type
        for i in range(1000):
            children[(i * 7919) % CHILDREN].name
        for i in range(CHILDREN):
            client.get_entity(100 + i).name

    return run


def results(client):
    """What the workload reads, in order: (id, name, entity type name and id) of every handle."""
    _cache.clear()

    def seen(child):
        return child.id, child.name, child.entity_type.name, child.entity_type.id

    children = client.get_entity_children(PARENT, include_params=False)
    out = [len(children)]
    for _ in range(2):
        out.extend(seen(child) for child in children)
    out.extend(seen(children[(i * 7919) % CHILDREN]) for i in range(1000))
    out.extend(seen(client.get_entity(100 + i)) for i in range(CHILDREN))
    return out


def main():
    tarnel.core._Context.session = StubSession()
    kit = tarnel.quenlo._API("token", HOST)
    reference = RefAPI("token", HOST)
    expected = results(reference)
    assert len(expected) == 1 + 3 * CHILDREN + 1000 and expected[1] == (100, "child 0", "Part", 7)
    assert results(kit) == expected, "the kit and the reference read different entities"
    compare("listing, length, 2 iterations, 1,000 indexes, 10,000 reads", workload(kit), workload(reference), goal=5)


if __name__ == "__main__":
    main()
