from logging import Logger
from typing import Any, BinaryIO, TextIO
from tarnel.core import File as File

trimesh_logger: Logger

class DynamoFile:
    """Dynamo file instantiated from an existing input .dyn file. """
    def __init__(self, file: File) -> None:
        """:param file: the input file (.dyn)."""
    def get_node_id(self, name: str) -> str | None:
        """Retrieve the unique node id by name. """
    def update(self, name: str, value: Any) -> None:
        """Update the value of an input node with specified name. """
    def generate(self) -> File:
        """Generate the (updated) Dynamo input file. """

def get_dynamo_result(file: BinaryIO | TextIO, id_: str) -> str:
    """Extract results from a Dynamo output file (.xml) by means of a node 'id'.

    :param file: the Dynamo output file (.xml).
    :param id_: the node id, as DynamoFile.get_node_id gives it.
    """

def convert_geometry_to_glb(file: File, filter: list[str] | None = None) -> File:
    """Convert a Dynamo geometry file (.json) to a GLB file.

    :param file: the Dynamo geometry file (.json).
    :param filter: Filter geometric objects by id (default: include all).
    """
