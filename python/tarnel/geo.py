"""Geotechnical data holders."""


class GEFData:
    """Parsed data of one cone penetration test (GEF file).

    Built from a mapping and/or keyword arguments, each stored as an attribute of the same name.
    The kit reads `name`, `elevation` (mm), `qc` (MPa), `ground_level_wrt_reference` (mm) and,
    when present, `fs`, `Rf`, `project_name`, `project_id`, `client`, `x_y_coordinates`,
    `excavation_depth`, `gef_version_number` and `gef_file_date` ("%Y-%m-%d"); attributes not
    given are absent, not None.
    """

    def __init__(self, data=None, /, **kwargs):
        for key, value in {**(data or {}), **kwargs}.items():
            setattr(self, key, value)

    def __repr__(self):
        return f"GEFData(name={getattr(self, 'name', None)!r})"
