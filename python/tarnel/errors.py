"""Exception classes of the kit's domain failures; each is raised bare or with one message."""


class ExecutionError(Exception):
    """A worker job failed."""


class LicenseError(Exception):
    """The worker lacks a licence of the outside program."""


class ModelError(Exception):
    """Invalid model input."""


class ParsingError(Exception):
    """An output file lacks a section or has an unsupported format."""


class InternalError(Exception):
    """An unexpected platform answer or a failed add-on job."""


class UserError(Exception):
    """An error whose text an application shows to its user."""


class _ParamNotFoundError(Exception):
    """A parameter path is absent; the missing dotted key is kept in `_key`."""

    def __init__(self, key: str | None = None) -> None:
        super().__init__(*(() if key is None else (key,)))
        self._key: str | None = key


class SpreadsheetError(Exception):
    """A spreadsheet could not be filled, evaluated or run."""


class WordFileError(Exception):
    """A Word template could not be rendered."""


class _OldExcelWorkerError(Exception):
    """The Excel worker is too old for the current result format."""


class MelvarParsingError(Exception):
    """The melvar output file cannot be read."""


class EntityNotFoundError(Exception):
    """An entity cannot be found."""


class EntityCreateError(Exception):
    """An entity cannot be created."""


class EntityDeleteError(Exception):
    """An entity cannot be deleted."""


class EntityReviseError(Exception):
    """An entity cannot be renamed or revised."""
