"""Hooks are reached through self and module names at call time, so overrides and patches hold."""

import gc

import pytest

import tarnel.quenlo as quenlo


def test_subclass_query_hooks_shape_the_request(platform, sent):
    entity = platform.add_entity("e", "Part")

    class Client(quenlo.API):
        def _entity_query_params(self, **kwargs):
            return {"custom": "1", **super()._entity_query_params(**kwargs)}

        @staticmethod
        def _privileged_query_params(privileged):
            return {"privileged": "maybe"}

    client = Client()
    client._request_entity(entity_id=entity, include_params=False, privileged=False)
    client._request_entity_revisions(entity_id=entity, include_params=False, privileged=False, limit=1, offset=0)
    assert [query for _, _, query in sent()] == [
        [("custom", "1"), ("properties", "false"), ("param_types", "false"), ("privileged", "maybe")],
        [("param_types", "false"), ("limit", "1"), ("offset", "0"), ("privileged", "maybe")],
    ]


def test_instance_attribute_shadows_the_query_hook(platform, api, sent):
    entity = platform.add_entity("e", "Part")
    api.__dict__["_entity_query_params"] = lambda **kwargs: {"only": "this"}
    try:
        quenlo._API._request_entity(api, entity_id=entity, include_params=False, privileged=False)
    finally:
        del api.__dict__["_entity_query_params"]
    assert sent()[0][2] == [("only", "this")]


def test_subclass_resolve_serves_the_properties(api):
    seen = []

    class Handle(quenlo.Entity):
        def _resolve(self, *, include_params):
            seen.append(include_params)
            return quenlo._ResolvedEntity(self._api, "mine", 1, quenlo.EntityType("T", 2), params={"a": 1})

    handle = Handle(api, 1, [("origin", False)])
    assert (handle.name, handle.last_saved_params) == ("mine", {"a": 1})
    assert seen == [False, True]


def test_patched_key_function_is_used(platform, api, monkeypatch, cache):
    entity = platform.add_entity("e", "Part")
    monkeypatch.setattr(quenlo, "_serialize_target", lambda fun, args, kwargs: "fixed")
    first = api._request_entity(entity_id=entity, include_params=True, privileged=False)
    assert list(cache) == ["fixed"]
    assert api._request_entity(entity_id=entity + 1, include_params=True, privileged=False) is first


def _fixed_resolve(seen):
    def _resolve(*args, include_params):
        seen.append(include_params)
        return quenlo._ResolvedEntity(None, "mine", 5, quenlo.EntityType("T", 2), summary={"s": 1})

    return _resolve


def _on_instance(monkeypatch, handle, resolve):
    handle.__dict__["_resolve"] = resolve


def _on_class(monkeypatch, handle, resolve):
    monkeypatch.setattr(quenlo.Entity, "_resolve", lambda self, *, include_params: resolve(include_params=include_params))


@pytest.mark.parametrize("install", [_on_instance, _on_class], ids=["instance", "class"])
def test_replaced_resolve_serves_the_properties(platform, api, monkeypatch, install):
    entity = platform.add_entity("e", "Part")
    handle = api.get_entity(entity).parent()
    seen = []
    install(monkeypatch, handle, _fixed_resolve(seen))
    assert (handle.name, handle.entity_type, handle.id, handle.last_saved_summary) == (
        "mine", quenlo.EntityType("T", 2), 5, {"s": 1},
    )  # fmt: skip
    assert seen == [False, False, False, False]
    assert not [r for r in platform.requests if r.path.startswith("/api/")]


class _Meta(type):
    def __call__(cls, *args, **kwargs):
        made = super().__call__(*args, **kwargs)
        made.via = "meta"
        return made


def _entity_with_init():
    class Handle(quenlo.Entity):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            self.via = "init"

    return Handle


def _entity_with_new():
    class Handle(quenlo.Entity):
        def __new__(cls, *args, **kwargs):
            made = super().__new__(cls)
            made.via = "new"
            return made

    return Handle


def _entity_with_meta():
    return _Meta("Handle", (quenlo.Entity,), {})


def _entity_with_from_resolved():
    class Handle(quenlo.Entity):
        @classmethod
        def _from_resolved(cls, resolved):
            made = super()._from_resolved(resolved)
            made.via = "classmethod"
            return made

    return Handle


def _plain_entity():
    return type("Handle", (quenlo.Entity,), {"via": None})


@pytest.mark.parametrize(
    "make, via",
    [(_entity_with_init, ["init"] * 3), (_entity_with_new, ["new"] * 3), (_entity_with_meta, ["meta"] * 3),
     (_entity_with_from_resolved, [None, "classmethod", "classmethod"]), (_plain_entity, [None] * 3)],
)  # fmt: skip
def test_replaced_entity_class_makes_the_handles(platform, api, monkeypatch, make, via):
    parent = platform.add_entity("p", "Part")
    platform.add_entity("c", "Part", parent=parent)
    handle_class = make()
    monkeypatch.setattr(quenlo, "Entity", handle_class)
    made = [api.get_entity(parent), *api.get_entity_children(parent), api.rename_entity(parent, "q")]
    assert [type(handle) for handle in made] == [handle_class] * 3
    assert [getattr(handle, "via", None) for handle in made] == via


def test_replaced_record_classes_make_the_fetched_data(platform, api, monkeypatch):
    entity = platform.add_entity("e", "Part")
    made = []

    class Kind(quenlo.EntityType):
        def __init__(self, name, id_):
            super().__init__(name, id_)
            made.append(name)

    class Data(quenlo._ResolvedEntity):
        @classmethod
        def from_json(cls, api, response_json):
            made.append("data")
            return super().from_json(api, response_json)

    monkeypatch.setattr(quenlo, "EntityType", Kind)
    monkeypatch.setattr(quenlo, "_ResolvedEntity", Data)
    child = platform.add_entity("c", "Kind", parent=entity)
    data = api._request_entity(entity_id=entity, include_params=False, privileged=False)
    assert type(data) is Data and type(data.entity_type) is Kind and made == ["data", "Part"]
    _, [item] = api._request_children_entities(
        entity_id=entity, entity_type_names=None, include_params=False, privileged=False, limit=10, offset=0
    )
    assert (type(item), type(item.entity_type), item.id) == (Data, Kind, child) and made[2:] == ["data", "Kind"]


def test_class_method_replaced_within_a_page(platform, api, monkeypatch):
    parent = platform.add_entity("p", "Part")
    for i in range(3):
        platform.add_entity(f"c{i}", "Part", parent=parent)
    original = quenlo._ResolvedEntity.from_json

    class Kind(quenlo.EntityType):
        def __init__(self, name, id_):
            super().__init__(name, id_)
            # The first item's type replaces the class method for the items after it.
            monkeypatch.setattr(quenlo._ResolvedEntity, "from_json", classmethod(marked))

    def marked(cls, api, response_json):
        made = original.__func__(cls, api, response_json)
        made.marked = True
        return made

    monkeypatch.setattr(quenlo, "EntityType", Kind)
    _, items = api._request_children_entities(
        entity_id=parent, entity_type_names=None, include_params=False, privileged=False, limit=10, offset=0
    )
    assert [getattr(item, "marked", False) for item in items] == [False, True, True]


def _stored_by_property(log):
    class Data(quenlo._ResolvedEntity):
        @property
        def name(self):
            return "from the property"

        @name.setter
        def name(self, value):
            log.append(value)

    return Data


def test_resolved_data_of_a_subclass_and_a_materialised_dict(api):
    data = _stored_by_property([])(api, "stored", 3, quenlo.EntityType("T", 1))
    plain = quenlo._ResolvedEntity(api, "stored", 3, quenlo.EntityType("T", 1))
    handles = [quenlo.Entity._from_resolved(d) for d in (plain, data, plain)]
    vars(handles[2])  # the instance now keeps a dict of its own
    handles[2].__dict__["_resolved"] = data
    assert [h.name for h in handles] == ["stored", "from the property", "from the property"]


def _resolved_json(**changes):
    return {"name": "n", "id": 5, "entity_type_name": "T", "entity_type": 2, **changes}


def _made(api, cls=None):
    """The records one answer becomes: the data, its type, and the handle on it."""
    data = (cls or quenlo._ResolvedEntity).from_json(api, _resolved_json())
    return data, data.entity_type, quenlo.Entity._from_resolved(data)


def test_made_records_keep_the_constructor_attributes_in_order(api):
    for _ in range(3):  # the first ones give the classes their attribute names
        data, kind, handle = _made(api)
    assert list(vars(data).items()) == [
        ("_api", api), ("name", "n"), ("id", 5), ("entity_type", kind), ("_last_saved_params", None),
        ("_last_saved_summary", None),
    ]  # fmt: skip
    assert list(vars(kind).items()) == [("name", "T"), ("id", 2)]
    assert list(vars(handle).items()) == [
        ("_api", api), ("_origin_id", 5), ("_operations", [("origin", False)]), ("_resolved", data),
    ]  # fmt: skip
    fetched = api.get_entity(7)
    assert list(vars(fetched).items()) == [
        ("_api", api), ("_origin_id", 7), ("_operations", [("origin", False)]), ("_resolved", None),
    ]  # fmt: skip
    assert handle._operations is not _made(api)[2]._operations


def _sub_with_init(log):
    class Data(quenlo._ResolvedEntity):
        def __init__(self, *args, **kwargs):
            log.append("init")
            super().__init__(*args, **kwargs)

    return Data


def _sub_with_setattr(log):
    class Data(quenlo._ResolvedEntity):
        def __setattr__(self, name, value):
            if name == "name":
                log.append(value)
            super().__setattr__(name, value)

    return Data


@pytest.mark.parametrize(
    "make, name, log",
    [(_stored_by_property, "from the property", ["n"] * 3), (_sub_with_init, "n", ["init"] * 3),
     (_sub_with_setattr, "n", ["n"] * 3), (lambda log: type("Data", (quenlo._ResolvedEntity,), {}), "n", [])],
)  # fmt: skip
def test_subclasses_are_made_as_their_constructor_makes_them(api, make, name, log):
    seen = []
    cls = make(seen)
    made = [cls.from_json(api, _resolved_json()) for _ in range(3)]
    assert [(type(d), d.name, d.id) for d in made] == [(cls, name, 5)] * 3 and seen == log


def test_replaced_constructor_makes_the_records(api, monkeypatch):
    _made(api)
    seen = []
    init = quenlo.EntityType.__init__

    def traced(self, name, id_):
        seen.append(name)
        init(self, name, id_)

    monkeypatch.setattr(quenlo.EntityType, "__init__", traced)
    assert _made(api)[1].id == 2 and seen == ["T"]
    monkeypatch.undo()
    assert _made(api)[1].id == 2 and seen == ["T"]


@pytest.mark.parametrize(
    "changes, message",
    [({"name": 3}, "Argument 'name' has incorrect type (expected str, got int)"),
     ({"entity_type_name": b"T"}, "Argument 'name' has incorrect type (expected str, got bytes)"),
     ({"id": "5"}, "Incorrect entity id '5' (must be integer)"),
     ({"id": True}, "Incorrect entity id 'True' (must be integer)")],
)  # fmt: skip
def test_refused_values_raise_the_constructor_error(api, changes, message):
    _made(api)
    with pytest.raises(TypeError) as error:
        quenlo.Entity._from_resolved(quenlo._ResolvedEntity.from_json(api, _resolved_json(**changes)))
    assert str(error.value) == message


def test_none_name_is_stored(api):
    _made(api)
    data = quenlo._ResolvedEntity.from_json(api, _resolved_json(name=None, entity_type_name=None))
    assert (data.name, data.entity_type.name) == (None, None)


def _read_by_subclass(seen):
    class Client(quenlo._API):
        def _request_entity(self, **kwargs):
            seen.append(kwargs)
            return super()._request_entity(**kwargs)

    return Client("t", "http://h/")


def _read_by_instance(seen):
    client = quenlo._API("t", "http://h/")
    original = client._request_entity
    client.__dict__["_request_entity"] = lambda **kwargs: seen.append(kwargs) or original(**kwargs)
    return client


def _read_by_getattribute(seen):
    class Client(quenlo._API):
        def __getattribute__(self, name):
            if name == "_request_entity":
                seen.append(name)
            return super().__getattribute__(name)

    return Client("t", "http://h/")


def _read_by_other_memoized(seen):
    def _request_entity(self, **kwargs):
        seen.append(kwargs)
        return quenlo._API._request_entity(self, **kwargs)

    client_class = type("Client", (quenlo._API,), {"_request_entity": quenlo._memoize(_request_entity)})
    return client_class("t", "http://h/")


READ = {"entity_id": 5, "include_params": False, "privileged": False}


@pytest.mark.parametrize(
    "make, seen_after, kept",
    # The instance's own function has no JSON form: the client's key cannot be written, the read
    # runs uncached.
    [(_read_by_subclass, [READ], 1), (_read_by_instance, [READ], 0), (_read_by_getattribute, ["_request_entity"], 1),
     (_read_by_other_memoized, [READ], 1), (lambda seen: quenlo._API("t", "http://h/"), [], 1)],
)  # fmt: skip
def test_handle_reads_go_through_the_clients_request_method(cache, monkeypatch, make, seen_after, kept):
    class Answer:
        status_code = 200

        def json(self):
            return {"name": "n", "id": 5, "entity_type_name": "T", "entity_type": 2, "count": 1, "results": []}

    class Session:
        def get(self, url, **kwargs):
            return Answer()

    monkeypatch.setattr(quenlo._Context, "session", Session())
    cache.clear()
    seen = []
    client = make(seen)
    assert client.get_entity(5).name == "n"
    assert seen == seen_after and len(cache) == kept
    cache.clear()


def test_list_pages_go_through_the_clients_request_method(cache, monkeypatch):
    seen = []

    class Client(quenlo._API):
        def _request_children_entities(self, **kwargs):
            seen.append((kwargs["limit"], kwargs["offset"]))
            return 1, [quenlo._ResolvedEntity(self, "c", 9, quenlo.EntityType("T", 2))]

    client = Client("t", "http://h/")
    children = client.get_entity_children(5, include_params=False)
    assert [child.name for child in children] == ["c"] and children[0].id == 9 and len(children) == 1
    assert seen == [(100, 0), (1, 0), (1, 0)]


def test_privileged_query_patched_on_the_class_after_reads(platform, api, sent, cache, monkeypatch):
    entity = platform.add_entity("e", "Part")

    def read():
        cache.clear()
        api._request_entity(entity_id=entity, include_params=False, privileged=False)
        return sent()[-1][2][-1]

    assert read() == ("privileged", "false")
    monkeypatch.setattr(quenlo._API, "_privileged_query_params", staticmethod(lambda privileged: {"p": "x"}))
    assert read() == ("p", "x")
    monkeypatch.undo()
    assert read() == ("privileged", "false")


def test_records_of_classes_made_in_turn(api):
    log = []
    classes = [quenlo._ResolvedEntity, _stored_by_property(log), type("Plain", (quenlo._ResolvedEntity,), {})]
    made = [cls.from_json(api, _resolved_json(id=i)) for i in range(4) for cls in classes]
    assert [(type(d), d.name, d.id) for d in made] == [
        (cls, "from the property" if cls is classes[1] else "n", i) for i in range(4) for cls in classes
    ]
    assert log == ["n"] * 4 and all(list(vars(d))[:3] == ["_api", "id", "entity_type"] for d in made[1::3])


def _patch_resolve(monkeypatch, handle, seen):
    original = quenlo.Entity._resolve

    def _resolve(self, *, include_params):
        seen.append("resolve")
        return original(self, include_params=include_params)

    monkeypatch.setattr(quenlo.Entity, "_resolve", _resolve)


def _shadow_resolve(monkeypatch, handle, seen):
    original = handle._resolve
    handle.__dict__["_resolve"] = lambda *, include_params: seen.append("resolve") or original(include_params=include_params)


def _patch_request(monkeypatch, handle, seen):
    original = quenlo._API._request_entity
    monkeypatch.setattr(quenlo._API, "_request_entity", lambda self, **kwargs: seen.append("request") or original(self, **kwargs))


def _patch_query(monkeypatch, handle, seen):
    original = quenlo._API._entity_query_params
    monkeypatch.setattr(quenlo._API, "_entity_query_params", lambda self, **kwargs: seen.append("query") or original(self, **kwargs))


@pytest.mark.parametrize(
    "install, after",
    [(_patch_resolve, ["resolve", "resolve"]), (_shadow_resolve, ["resolve", "resolve"]), (_patch_request, ["request"]),
     (_patch_query, ["query"])],
)  # fmt: skip
def test_hooks_replaced_after_reads_are_followed_and_left_again(platform, api, cache, monkeypatch, install, after):
    entity = platform.add_entity("e", "Part")
    for _ in range(3):  # the reads of the module's own hooks
        cache.clear()
        warm = api.get_entity(entity)
        assert (warm.name, warm.entity_type.name) == ("e", "Part")
    cache.clear()
    handle = api.get_entity(entity)
    seen = []
    install(monkeypatch, handle, seen)
    assert (handle.name, handle.entity_type.name) == ("e", "Part") and seen == after
    monkeypatch.undo()
    cache.clear()
    seen.clear()
    again = api.get_entity(entity)
    assert (again.name, again.entity_type.name) == ("e", "Part") and seen == []


class _Data:
    """A handle's resolved data, as far as the reads below ask."""

    def __init__(self, name):
        self.name, self._last_saved_params = name, None


def _plain():
    class Handle(quenlo.Entity):
        pass

    return Handle


def _storing_first():
    class Handle(quenlo.Entity):
        def __init__(self, *args):
            self._note = "stored first"
            super().__init__(*args)

    return Handle


def _resolving():
    class Handle(quenlo.Entity):
        def _resolve(self, *, include_params):
            return _Data("own")

    return Handle


def _read(cls, attribute):
    """The attribute of a new handle of `cls`, twice: as first found and as then remembered."""
    handle = cls("api", 7, [("origin", False)], _Data("resolved"))
    return getattr(handle, attribute), getattr(handle, attribute)


@pytest.mark.parametrize(
    "first, second, attribute, before, after",
    [(_plain, _storing_first, "id", 7, 7),  # _origin_id sits elsewhere in the instances
     (_plain, _resolving, "name", "resolved", "own")],  # the class replaces _resolve
)  # fmt: skip
def test_class_made_where_a_read_class_was_freed_is_read_as_itself(first, second, attribute, before, after):
    gc.collect()
    cls = first()
    assert _read(cls, attribute) == (before, before)
    address = id(cls)
    del cls
    gc.collect()
    made = [second()]  # all kept until the search ends, so that each takes another free block
    while id(made[-1]) != address and len(made) < 200:
        made.append(second())
    if id(made[-1]) != address:
        pytest.skip("no class was made at the freed address")
    assert _read(made[-1], attribute) == (after, after)
