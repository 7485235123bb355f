"""The platform's REST API: entity types, entities with their tree and revisions, stored files
and the current user, held in memory and seeded by tests."""

from __future__ import annotations

import dataclasses
import datetime
import json as jsonlib
import secrets
import threading
from typing import TYPE_CHECKING, Any, Iterable, Iterator, Sequence

from werkzeug.wrappers import Request, Response

if TYPE_CHECKING:
    from .server import Job, StoredObject

# Steps of the REST API whose answers `Platform.fail` can script, one per route and method.
REST_STEPS = (
    "entity",  # GET entities/<id>/
    "entity_patch",  # PATCH entities/<id>/
    "entity_delete",  # DELETE entities/<id>/
    "parent",  # GET entities/<id>/parent/
    "children",  # GET entities/<id>/entities/
    "create_child",  # POST entities/<id>/entities/
    "siblings",  # GET entities/<id>/siblings/
    "revisions",  # GET entities/<id>/revisions/
    "rename",  # POST entities/<id>/rename/
    "entity_download",  # GET entities/<id>/download/
    "root",  # GET entities/
    "entity_types",  # GET entity_types/
    "type_entities",  # GET entity_types/<id>/entities/
    "type_upload",  # POST entity_types/<id>/upload/
    "current_user",  # GET users/current/
    "file",  # GET files/<id>/
    "file_download",  # GET files/<id>/download/
)

# rule, methods, handler name, authorised, scripted-failure step
REST_ROUTES: list[tuple[str, list[str], str, bool, str | None]] = [
    ("/api/entities/", ["GET"], "_rest_root", True, "root"),
    ("/api/entities/<int:entity_id>/", ["GET"], "_rest_entity", True, "entity"),
    ("/api/entities/<int:entity_id>/", ["PATCH"], "_rest_revise", True, "entity_patch"),
    ("/api/entities/<int:entity_id>/", ["DELETE"], "_rest_delete", True, "entity_delete"),
    ("/api/entities/<int:entity_id>/parent/", ["GET"], "_rest_parent", True, "parent"),
    ("/api/entities/<int:entity_id>/entities/", ["GET"], "_rest_children", True, "children"),
    ("/api/entities/<int:entity_id>/entities/", ["POST"], "_rest_create", True, "create_child"),
    ("/api/entities/<int:entity_id>/siblings/", ["GET"], "_rest_siblings", True, "siblings"),
    ("/api/entities/<int:entity_id>/revisions/", ["GET"], "_rest_revisions", True, "revisions"),
    ("/api/entities/<int:entity_id>/rename/", ["POST"], "_rest_rename", True, "rename"),
    ("/api/entities/<int:entity_id>/download/", ["GET"], "_rest_entity_download", True, "entity_download"),
    ("/api/entity_types/", ["GET"], "_rest_types", True, "entity_types"),
    ("/api/entity_types/<int:type_id>/entities/", ["GET"], "_rest_type_entities", True, "type_entities"),
    ("/api/entity_types/<int:type_id>/upload/", ["POST"], "_rest_type_upload", True, "type_upload"),
    ("/api/users/current/", ["GET"], "_rest_current_user", True, "current_user"),
    ("/api/files/<int:file_id>/", ["GET"], "_rest_file", True, "file"),
    ("/api/files/<int:file_id>/download/", ["GET"], "_rest_file_download", True, "file_download"),
]

TIME_FORMAT = "%Y-%m-%dT%H:%M:%S.%fZ"
_NOT_FOUND = {"detail": "Not found."}


@dataclasses.dataclass(repr=False)
class StoredEntity:
    id: int
    name: str
    type_id: int
    parent_id: int | None
    properties: Any = None  # None: the type has no parametrization
    param_types: Any = None
    summary: Any = None
    file: bytes | None = None
    revisions: list[dict[str, Any]] = dataclasses.field(default_factory=list)


@dataclasses.dataclass(repr=False)
class StoredFile:
    content: bytes
    filename: str
    scope: str
    entity_id: int | None


def _flag(request: Request, key: str, default: bool = True) -> bool:
    value = request.args.get(key)
    return default if value is None else value == "true"


def _page(request: Request, items: Sequence[Any]) -> dict[str, Any]:
    offset = int(request.args.get("offset", 0))
    limit = request.args.get("limit")
    page = items[offset:] if limit is None else items[offset : offset + int(limit)]
    return {"count": len(items), "results": page}


def _answer(status: int, payload: Any) -> Response:
    return Response(jsonlib.dumps(payload), status, mimetype="application/json")


class RestStore:
    """The REST API's state and handlers; mixed into `Platform`."""

    if TYPE_CHECKING:  # what `Platform` gives
        _lock: threading.RLock
        objects: dict[str, StoredObject]
        file_host_url: str | None

        def store_file(self, content: bytes, *, file_name: str = "",
                       view_type: str | None = None) -> str: ...
        def _stored_object(self, content: bytes | None, kind: str, file_name: str = "") -> StoredObject: ...
        def _new_slot(self, target: Job | str, key: str) -> tuple[str, dict[str, str]]: ...

    def _reset_rest(self) -> None:
        self.entity_types: dict[int, str] = {}  # id -> class name, in the platform's order
        self.entities: dict[int, StoredEntity] = {}
        self.stored_files: dict[int, StoredFile] = {}
        self.user: dict[str, str] = {"first_name": "Ada", "last_name": "Lovelace", "email": "ada@example.com", "job_title": "Engineer"}
        self._rest_ids: Iterator[int] = iter(range(1, 1 << 31))

    # --- seeding ---

    def add_entity_type(self, class_name: str, type_id: int | None = None) -> int:
        """Add an entity type; returns its id."""
        with self._lock:
            type_id = next(self._rest_ids) if type_id is None else type_id
            self.entity_types[type_id] = class_name
            return type_id

    def add_entity(self, name: str, entity_type: str | int, *, parent: int | None = None, properties: Any = None,
                   param_types: Any = None, summary: Any = None, file: bytes | None = None,
                   created_at: datetime.datetime | str | None = None) -> int:
        """Add an entity of `entity_type` (a type name, added when new, or an id) under `parent`.

        Its properties become its first revision. Returns the entity id.
        """
        with self._lock:
            type_id = self._type_id(entity_type)
            entity = StoredEntity(next(self._rest_ids), name, type_id, parent, properties, param_types, summary, file)
            self.entities[entity.id] = entity
            if properties is not None:
                self._add_revision(entity, created_at)
            return entity.id

    def add_revision(self, entity_id: int, properties: Any, *, param_types: Any = None,
                     created_at: datetime.datetime | str | None = None) -> None:
        """Store a new revision of an entity; `created_at` a datetime or the exact text."""
        with self._lock:
            entity = self.entities[entity_id]
            entity.properties = properties
            if param_types is not None:
                entity.param_types = param_types
            self._add_revision(entity, created_at)

    def add_stored_file(self, content: bytes, filename: str, *, scope: str = "entity",
                        entity_id: int | None = None) -> int:
        """Store a file of the file manager; returns its source id."""
        with self._lock:
            file_id = next(self._rest_ids)
            self.stored_files[file_id] = StoredFile(bytes(content), filename, scope, entity_id)
            return file_id

    def _type_id(self, entity_type: str | int) -> int:
        if isinstance(entity_type, int):
            return entity_type
        for type_id, name in self.entity_types.items():
            if name == entity_type:
                return type_id
        return self.add_entity_type(entity_type)

    def _add_revision(self, entity: StoredEntity, created_at: datetime.datetime | str | None) -> None:
        created_at = created_at or datetime.datetime.now(datetime.timezone.utc)
        text = created_at if isinstance(created_at, str) else created_at.strftime(TIME_FORMAT)
        entity.revisions.append(
            {"id": len(entity.revisions) + 1, "properties": entity.properties,
             "param_types": entity.param_types, "created_at": text}
        )

    # --- answers ---

    def _entity_json(self, entity: StoredEntity, with_params: bool = True) -> dict[str, Any]:
        data: dict[str, Any] = {
            "id": entity.id,
            "name": entity.name,
            "entity_type": entity.type_id,
            "entity_type_name": self.entity_types[entity.type_id],
        }
        if with_params:
            data["properties"] = entity.properties
            data["param_types"] = entity.param_types
        if entity.summary is not None:
            data["summary"] = entity.summary
        return data

    def _listing(self, request: Request, entities: Iterable[StoredEntity], type_filter: bool = True) -> Response:
        names = request.args.getlist("entity_type") if type_filter else []
        chosen = [e for e in entities if not names or self.entity_types[e.type_id] in names]
        with_params = _flag(request, "properties")
        return _answer(200, _page(request, [self._entity_json(e, with_params) for e in chosen]))

    def _rest_root(self, request: Request) -> Response:
        return self._listing(request, [e for e in self.entities.values() if e.parent_id is None])

    def _rest_entity(self, request: Request, entity_id: int) -> Response:
        entity = self.entities.get(entity_id)
        if entity is None:
            return _answer(404, _NOT_FOUND)
        return _answer(200, self._entity_json(entity, _flag(request, "properties")))

    def _rest_parent(self, request: Request, entity_id: int) -> Response:
        entity = self.entities.get(entity_id)
        if entity is None:
            return _answer(404, _NOT_FOUND)
        if entity.parent_id is None:
            return Response(status=204)
        return _answer(200, self._entity_json(self.entities[entity.parent_id], _flag(request, "properties")))

    def _rest_children(self, request: Request, entity_id: int) -> Response:
        if entity_id not in self.entities:
            return _answer(404, _NOT_FOUND)
        return self._listing(request, [e for e in self.entities.values() if e.parent_id == entity_id])

    def _rest_siblings(self, request: Request, entity_id: int) -> Response:
        entity = self.entities.get(entity_id)
        if entity is None:
            return _answer(404, _NOT_FOUND)
        others = [e for e in self.entities.values() if e.parent_id == entity.parent_id and e.id != entity_id]
        return self._listing(request, others)

    def _rest_revisions(self, request: Request, entity_id: int) -> Response:
        entity = self.entities.get(entity_id)
        if entity is None:
            return _answer(404, _NOT_FOUND)
        with_types = _flag(request, "param_types")
        revisions = [
            {key: value for key, value in revision.items() if with_types or key != "param_types"}
            for revision in entity.revisions
        ]
        return _answer(200, _page(request, revisions))

    def _rest_types(self, request: Request) -> Response:
        types = [{"id": type_id, "class_name": name} for type_id, name in self.entity_types.items()]
        return _answer(200, _page(request, types))

    def _rest_type_entities(self, request: Request, type_id: int) -> Response:
        if type_id not in self.entity_types:
            return _answer(404, _NOT_FOUND)
        return self._listing(request, [e for e in self.entities.values() if e.type_id == type_id], False)

    def _rest_current_user(self, request: Request) -> Response:
        return _answer(200, dict(self.user))

    # --- writes ---

    def _rest_rename(self, request: Request, entity_id: int) -> Response:
        entity = self.entities.get(entity_id)
        if entity is None:
            return _answer(404, _NOT_FOUND)
        payload: Any = request.get_json(silent=True) or {}
        entity.name = payload.get("name")
        self._add_revision(entity, None)
        return _answer(200, self._entity_json(entity))

    def _rest_revise(self, request: Request, entity_id: int) -> Response:
        entity = self.entities.get(entity_id)
        if entity is None:
            return _answer(404, _NOT_FOUND)
        payload: Any = request.get_json(silent=True) or {}
        entity.properties = payload.get("properties")
        self._add_revision(entity, None)
        return _answer(200, self._entity_json(entity))

    def _rest_delete(self, request: Request, entity_id: int) -> Response:
        if self.entities.pop(entity_id, None) is None:
            return _answer(404, _NOT_FOUND)
        return Response(status=204)

    def _rest_create(self, request: Request, entity_id: int) -> Response:
        payload: Any = request.get_json(silent=True) or {}
        if entity_id not in self.entities or payload.get("entity_type") not in self.entity_types:
            return _answer(404, _NOT_FOUND)
        new_id = self.add_entity(payload.get("name"), payload["entity_type"], parent=entity_id,
                                 properties=payload.get("properties"))
        return _answer(200, self._entity_json(self.entities[new_id]))

    def _rest_type_upload(self, request: Request, type_id: int) -> Response:
        if type_id not in self.entity_types:
            return _answer(404, _NOT_FOUND)
        key = secrets.token_hex(8)
        self.objects[key] = self._stored_object(None, "temporary")
        upload_url, fields = self._new_slot(key, key)
        return _answer(200, {"url": upload_url, "fields": fields})

    # --- files ---

    def _rest_entity_download(self, request: Request, entity_id: int) -> Response:
        entity = self.entities.get(entity_id)
        if entity is None or entity.file is None:
            return _answer(404, _NOT_FOUND)
        return _answer(200, {"temporary_download_url": self.store_file(entity.file)})

    def _rest_file(self, request: Request, file_id: int) -> Response:
        stored = self.stored_files.get(file_id)
        if stored is None:
            return _answer(404, _NOT_FOUND)
        return _answer(200, {"scope": stored.scope, "entity_id": stored.entity_id, "filename": stored.filename})

    def _rest_file_download(self, request: Request, file_id: int) -> Response:
        stored = self.stored_files.get(file_id)
        if stored is None:
            return _answer(404, _NOT_FOUND)
        # The content lies with the file host, another origin: the client must not carry the
        # job's Authorization header there.
        key = secrets.token_hex(8)
        self.objects[key] = self._stored_object(stored.content, "temporary", stored.filename)
        return Response(status=302, headers={"Location": f"{self.file_host_url}objects/{key}"})
