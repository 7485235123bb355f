from collections.abc import Callable, Iterator
from datetime import datetime
from munch import Munch
from typing import Any, BinaryIO, ClassVar
from tarnel.errors import EntityNotFoundError as EntityNotFoundError
from tarnel.errors import InternalError as InternalError
from tarnel.errors import EntityCreateError as EntityCreateError
from tarnel.errors import EntityDeleteError as EntityDeleteError
from tarnel.errors import EntityReviseError as EntityReviseError
from tarnel.core import _Context as _Context
from tarnel.core import File as File
from tarnel.core import _MultipartEncoder as _MultipartEncoder
from tarnel.core import _get_requests_headers as _get_requests_headers
from tarnel.core import _get_requests_user_agent_header as _get_requests_user_agent_header
from tarnel.core import _get_api_endpoint as _get_api_endpoint

_DEFAULT_PAGINATION_LIMIT: int
_REQUEST_TIMEOUT: int
_PRIVILEGED_PARAM_DESCRIPTION: str

def _serialize_target(fun: Callable[..., Any], args: tuple[Any, ...], kwargs: dict[Any, Any]) -> str: ...

def _memoize(fun: Callable[..., Any]) -> Callable[..., Any]: ...

def _iter_paginated_response(f: Callable[..., Any], **kwargs: Any) -> Iterator[Any]: ...

class FileResource:
    """File resource stored in the file manager.

    Do not instantiate this class directly, it is created by the FileField.
    """
    def __init__(self, source_id: int, api: _API | None = None) -> None: ...
    @property
    def file(self) -> File:
        """Returns the File object (URL-file) attached to the resource. """
    @property
    def filename(self) -> str:
        """Returns the filename of the resource (API call required!). """

class _FileResource:
    source_id: int
    scope: str
    entity_id: int | None
    filename: str
    def __init__(self, *, source_id: int, scope: str, entity_id: int | None, filename: str) -> None: ...
    @classmethod
    def _from_json(cls, source_id: int, response_json: dict[Any, Any]) -> _FileResource: ...

class User:
    """User information."""
    first_name: str
    last_name: str
    email: str
    job_title: str
    def __init__(self, *, first_name: str, last_name: str, email: str, job_title: str) -> None: ...
    def __eq__(self, other: object) -> bool: ...
    @property
    def full_name(self) -> str:
        """User's full name (first name + last name)."""
    __hash__: ClassVar[None]  # type: ignore[assignment]

class EntityType:
    """The type of an entity: its name and its id on the platform."""
    name: str
    id: int
    def __init__(self, name: str, id_: int) -> None:
        """:param name: Entity type name (not label).
        :param id_: Unique id of the entity type.
        """
    @classmethod
    def _from_json(cls, response_json: dict[Any, Any]) -> EntityType: ...
    def __eq__(self, other: object) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]

class _ResolvedEntity:
    """Entity that has been resolved through a get-request. Can be done both with or without params."""
    name: str
    id: int
    entity_type: EntityType
    def __init__(self, api: _API, name: str, id_: int, entity_type: EntityType, params: Munch | None = None, summary: Munch | None = None) -> None: ...
    @classmethod
    def from_json(cls, api: _API, response_json: dict[Any, Any]) -> _ResolvedEntity: ...
    @property
    def last_saved_params(self) -> Munch: ...
    @property
    def last_saved_summary(self) -> Munch: ...

class EntityRevision:
    """One stored revision of an entity: its params and its creation date."""
    params: Munch
    created_date: datetime
    def __init__(self, params: Munch, created_date: datetime) -> None:
        """:param params: Stored params in the entity's revision.
        :param created_date: Date(time) of creation of the entity's revision.
        """
    @classmethod
    def _from_json(cls, api: _API, response_json: dict[Any, Any]) -> EntityRevision: ...

class Entity:
    """Do not instantiate this class directly, it is created by the API."""
    def __init__(self, api: _API, origin_id: int, operations: list[tuple[str, bool]], resolved: _ResolvedEntity | None = None) -> None: ...
    @classmethod
    def _from_resolved(cls, resolved: _ResolvedEntity) -> Entity: ...
    @property
    def name(self) -> str:
        """Name of the entity. """
    @property
    def entity_type(self) -> EntityType:
        """EntityType of the entity. """
    @property
    def id(self) -> int:
        """Unique id of the entity. """
    @property
    def last_saved_params(self) -> Munch:
        """Get the params of the last saved entity revision. """
    @property
    def last_saved_summary(self) -> Munch:
        """Get the summary of the last saved entity revision. """
    def parent(self, *, privileged: bool = False) -> Entity:
        """Get the parent of the entity.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def children(self, *, include_params: bool = True, entity_type_names: list[str] | None = None, privileged: bool = False) -> EntityList:
        """Get the child entities.

        :param include_params: True to include the parameters of the child entities.
        :param entity_type_names: Only filters the entities of the defined type(s) (default = None, returns all).
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def siblings(self, *, include_params: bool = True, entity_type_names: list[str] | None = None, privileged: bool = False) -> EntityList:
        """Get the sibling entities.

        :param include_params: True to include the parameters of the sibling entities.
        :param entity_type_names: Only filters the entities of the defined type(s) (default = None, returns all).
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def revisions(self) -> EntityRevisionList:
        """Get all revisions of the entity. """
    def get_file(self) -> File:
        """Get the file of the entity (URL-file). Raises ValueError when the entity has no file. """
    def create_child(self, entity_type_name: str, name: str, *, params: dict[Any, Any] | Munch | None = None, privileged: bool = False, **kwargs: Any) -> Entity:
        """Create a child entity of the entity.

        :param entity_type_name: type of the child entity, a child type of the entity's type.
        :param name: name of the child entity.
        :param params: params stored on the child entity.

        A file-type entity cannot be created this way. The change might not be reflected in subsequent API calls (for example Entity.children) within the same job because of memoization.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def delete(self, *, privileged: bool = False) -> None:
        """Delete the entity.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def set_params(self, params: dict[Any, Any] | Munch, *, privileged: bool = False) -> Entity:
        """Save the params of the entity (creates a revision).

        :param params: params of the new revision.

        The change might not be reflected in subsequent API calls (for example Entity.last_saved_params) within the same job because of memoization.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def rename(self, name: str, *, privileged: bool = False) -> Entity:
        """Rename the entity (creates a revision).

        :param name: name of the new revision.

        The change might not be reflected in subsequent API calls (for example Entity.name) within the same job because of memoization.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def _resolve(self, *, include_params: bool) -> _ResolvedEntity: ...

class EntityList:
    """Object which resembles a list of Entity objects.

    Most commonly used list operations are supported:

        # indexing
        children = entity.children()
        children[0]  # first child entity
        children[-1]  # last child entity

        # length
        len(children)

        # for loops
        for child in children:
            # perform operation on child

    Do not instantiate this class directly, it is created by the API.
    """
    def __init__(self, api: _API, relation: str, origin: Entity | None, entity_type_names: list[str] | None, include_params: bool, *, privileged: bool = False) -> None: ...
    def __len__(self) -> int: ...
    def __getitem__(self, index: int) -> Entity: ...
    def __iter__(self) -> Iterator[Entity]: ...
    def _resolve(self, *, include_params: bool, limit: int, offset: int) -> tuple[int, list[Entity]]: ...

class EntityRevisionList:
    """Object which resembles a list of EntityRevision objects.

    Most commonly used list operations are supported:

        # indexing
        revisions = entity.revisions()
        revisions[0]  # first revision
        revisions[-1]  # last revision

        # length
        len(revisions)

        # for loops
        for revision in revisions:
            # perform operation on revision

    Do not instantiate this class directly, it is created by the API.
    """
    def __init__(self, api: _API, entity: Entity, *, privileged: bool = False) -> None: ...
    def __len__(self) -> int: ...
    def __getitem__(self, index: int) -> EntityRevision: ...
    def __iter__(self) -> Iterator[EntityRevision]: ...
    def _resolve(self, *, include_params: bool, limit: int, offset: int) -> tuple[int, list[EntityRevision]]: ...

class _API:
    host: str
    def __init__(self, token: str, host: str) -> None: ...
    def get_current_user(self) -> User:
        """Get the current user. """
    def _get_current_user(*args: Any, **kwargs: Any) -> User: ...
    def get_entity(self, id_: int, *, privileged: bool = False) -> Entity:
        """Get the entity with given id.

        :param id_: entity id.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def get_root_entities(self, *, include_params: bool = True, entity_type_names: list[str] | None = None, privileged: bool = False) -> EntityList:
        """Get all root entities.

        :param include_params: True to include the parameters of the root entities.
        :param entity_type_names: Only filters the entities of the defined type(s) (default = None, returns all).
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def get_entity_parent(self, entity_id: int, *, privileged: bool = False) -> Entity:
        """Get the parent entity of the entity with given id.

        :param entity_id: entity id.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def get_entity_children(self, entity_id: int, *, include_params: bool = True, entity_type_names: list[str] | None = None, privileged: bool = False) -> EntityList:
        """Get the children of the entity with given id.

        :param entity_id: entity id.
        :param include_params: True to include the parameters of the child entities.
        :param entity_type_names: Only filters the entities of the defined type(s) (default = None, returns all).
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def get_entity_siblings(self, entity_id: int, *, include_params: bool = True, entity_type_names: list[str] | None = None, privileged: bool = False) -> EntityList:
        """Get the siblings of the entity with given id.

        :param entity_id: entity id.
        :param include_params: True to include the parameters of the sibling entities.
        :param entity_type_names: Only filters the entities of the defined type(s) (default = None, returns all).
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def get_entity_file(self, entity_id: int, *, privileged: bool = False) -> File:
        """Get the file of the entity with given id.

        :param entity_id: entity id.

        :returns: File object (URL-file).
        :raises ValueError: if the entity does not have a file.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def create_child_entity(self, parent_entity_id: int, entity_type_name: str, name: str, *, params: dict[Any, Any] | Munch | None = None, privileged: bool = False, **kwargs: Any) -> Entity:
        """Create a child entity with the given name and type under the parent entity with the given id.

        :param parent_entity_id: id of the parent entity.
        :param entity_type_name: entity type of the child, which must be a child type of the parent's type.
        :param name: name of the new entity.
        :param params: params stored on the new entity.

        A file-type entity cannot be created this way. Note that the change might not be reflected in subsequent API calls (for example API.get_entity_children) within the same job because of memoization.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def get_entity_revisions(self, entity_id: int, *, privileged: bool = False) -> EntityRevisionList:
        """Get all revisions of the entity with given id.

        :param entity_id: entity id.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def delete_entity(self, entity_id: int, *, privileged: bool = False) -> None:
        """Delete the entity with given id.

        :param entity_id: id of the entity to delete.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def set_entity_params(self, entity_id: int, params: dict[Any, Any] | Munch, *, privileged: bool = False) -> Entity:
        """Create a new revision of the entity with given id, storing the given params.

        :param entity_id: id of the entity to revise.
        :param params: params of the new revision.

        Note that the change might not be reflected in subsequent API calls (for example Entity.last_saved_params) within the same job because of memoization.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def rename_entity(self, entity_id: int, name: str, *, privileged: bool = False) -> Entity:
        """Rename the entity with given id (creates a revision).

        :param entity_id: id of the entity to rename.
        :param name: name of the new revision.

        Note that the change might not be reflected in subsequent API calls (for example Entity.name) within the same job because of memoization.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def get_entities_by_type(self, entity_type_name: str, *, include_params: bool = True, privileged: bool = False) -> EntityList:
        """Get all entities of the given type.

        :param entity_type_name: name of the entity type.
        :param include_params: True to include the parameters of the entities.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def generate_upload_url(self, entity_type_name: str, *, privileged: bool = False) -> dict[str, Any] | None:
        """Generate a URL that enables the upload of a file along with the creation of a child entity. Any other use is discouraged.

        :param entity_type_name: entity type for which the upload URL is generated.
        :param privileged: bypass the user access restrictions managed by the admin of an application.

            .. warning:: Use this parameter with care! Careless use may leak confidential information to users who should not see it, for instance by including the data in a view.
               Make sure the administrator of the application knows where the code circumvents the permissions, and test thoroughly.
               API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in the manifest of the application.
        """
    def _entity_query_params(self, *, include_params: bool, privileged: bool, entity_type_names: list[str] | None = None, limit: int | None = None, offset: int | None = None) -> dict[str, Any]: ...
    @staticmethod
    def _privileged_query_params(privileged: bool) -> dict[str, Any]: ...
    def _request_entity(*args: Any, **kwargs: Any) -> _ResolvedEntity: ...
    def _request_parent_entity(*args: Any, **kwargs: Any) -> _ResolvedEntity: ...
    def _request_children_entities(*args: Any, **kwargs: Any) -> tuple[int, list[_ResolvedEntity]]: ...
    def _request_sibling_entities(*args: Any, **kwargs: Any) -> tuple[int, list[_ResolvedEntity]]: ...
    def _request_root_entities(*args: Any, **kwargs: Any) -> tuple[int, list[_ResolvedEntity]]: ...
    def _request_entity_revisions(*args: Any, **kwargs: Any) -> tuple[int, list[EntityRevision]]: ...
    def _request_entity_types(*args: Any, **kwargs: Any) -> tuple[int, list[EntityType]]: ...
    def _request_entity_type_id(self, entity_type_name: str) -> int: ...
    def _request_entities_by_type(*args: Any, **kwargs: Any) -> tuple[int, list[_ResolvedEntity]]: ...
    def _generate_temporary_file_urls(self, file_name: str = '', view_type: str | None = None) -> tuple[str, dict[str, Any], str]:
        """Generate the temporary storage URLs of a file.

        :param file_name: name (with extension) under which the user downloads the file.
        :param view_type: 'web' makes the storage serve the file as 'text/html'.
        """
    def _upload_temporary_file(self, file: BinaryIO, file_name: str = '', view_type: str | None = None) -> str:
        """Upload a file to temporary storage; returns its temporary download URL.

        :param file: the file's binary stream.
        :param file_name: name (with extension) under which the user downloads the file.
        :param view_type: 'web' makes the storage serve the file as 'text/html'.
        """
    def _get_file_resource(*args: Any, **kwargs: Any) -> _FileResource: ...
    def _get_file_by_source_id(self, *, source_id: int) -> File: ...

class API(_API):
    """Client of the platform API within a running job.

    The permissions of a user (group) are reflected on the permissions of the API calls, so reading the parameters of an entity does not work for a user who only has read-navigate or read-basic permission.
    """
    def __init__(self) -> None:
        """Client of the platform API, acting with the rights of the user of the running job.

        The permissions of a user (group) are reflected on the permissions of the API calls: reading the parameters of an entity does not work for a user who only has read-navigate or read-basic permission.

        Methods:

            - get_entity
            - get_entities_by_type
            - get_root_entities
            - get_entity_parent
            - get_entity_children
            - get_entity_siblings
            - get_entity_revisions
            - get_entity_file
            - get_current_user
            - create_child_entity
            - delete_entity
            - rename_entity
            - set_entity_params
        """
