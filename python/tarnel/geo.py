"""Geotechnical data holders."""

from __future__ import annotations

TYPE_CHECKING = False  # as typing.TYPE_CHECKING, without importing typing at run time
if TYPE_CHECKING:
    from collections.abc import Mapping
    from typing import Any


class GEFData:
    """Parsed data of one cone penetration test (GEF file).

    Built from a mapping and/or keyword arguments, each stored as an attribute of the same name.
    The kit reads `name`, `elevation` (mm), `qc` (MPa), `ground_level_wrt_reference` (mm) and,
    when present, `fs`, `Rf`, `project_name`, `project_id`, `client`, `x_y_coordinates`,
    `excavation_depth`, `gef_version_number` and `gef_file_date` ("%Y-%m-%d"); attributes not
    given are absent, not None.
    """

    if TYPE_CHECKING:
        # Set per instance from the given items.
        name: str
        elevation: list[float]
        qc: list[float | None]
        ground_level_wrt_reference: float
        fs: list[float | None]
        Rf: list[float | None]
        project_name: str
        project_id: str
        client: str
        x_y_coordinates: tuple[float, float]
        excavation_depth: float
        gef_version_number: str
        gef_file_date: str

    def __init__(self, data: Mapping[str, Any] | None = None, /, **kwargs: Any) -> None:
        for key, value in {**(data or {}), **kwargs}.items():
            setattr(self, key, value)

    def __repr__(self) -> str:
        return f"GEFData(name={getattr(self, 'name', None)!r})"
