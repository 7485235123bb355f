"""The package's stubs: made from the runtime by scripts/stubgen.py, up to date, installed, and
consistent with the runtime by stubtest; the generator's translation and its refusals."""

import ast
import importlib.util
import io
import os
import subprocess
import sys
import textwrap
import types
import typing
from pathlib import Path

import pytest
from hypothesis import given, strategies as st

import tarnel
from tests.scale import SANITIZED

ROOT = Path(__file__).resolve().parents[2]
SOURCES = ROOT / "python" / "tarnel"
ALLOWLIST = Path(__file__).with_name("stubtest-allowlist.txt")

pytestmark = pytest.mark.skipif(
    SANITIZED,
    reason="the stubs are checked in the plain runs; the sanitizer run checks memory")


def load_generator():
    spec = importlib.util.spec_from_file_location("stubgen", ROOT / "scripts" / "stubgen.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


stubgen = load_generator()


def test_stubs_are_up_to_date():
    run = subprocess.run([sys.executable, "scripts/stubgen.py", "--check"], cwd=ROOT,
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr + run.stdout


def test_the_installed_package_ships_the_stubs():
    installed = Path(tarnel.__file__).parent
    sources = sorted(SOURCES.rglob("*.pyi"))
    assert len(sources) == len(stubgen.compiled_modules())
    for path in sources + [SOURCES / "py.typed"]:
        copy = installed / path.relative_to(SOURCES)
        assert copy.read_bytes() == path.read_bytes(), f"{copy} differs from {path}"


def test_stubtest_finds_no_error(tmp_path):
    run = subprocess.run(
        [sys.executable, "-m", "mypy.stubtest", "tarnel", "--mypy-config-file",
         str(ROOT / "pyproject.toml"), "--allowlist", str(ALLOWLIST)],
        cwd=tmp_path, capture_output=True, text=True,
        env={**os.environ, "MYPY_CACHE_DIR": str(tmp_path / "cache")})
    assert run.returncode == 0, run.stdout + run.stderr
    assert run.stdout.startswith("Success: no issues found")
    entries = [line for line in ALLOWLIST.read_text().splitlines()
               if line and not line.startswith("#")]
    assert len(entries) < 25


# --- the generator on modules of its own -------------------------------------------------------

def fake_module(source, name="tarnel_fake"):
    """A module made from Python source, registered as if imported."""
    module = types.ModuleType(name)
    sys.modules[name] = module
    exec(textwrap.dedent(source), vars(module))
    return module


@pytest.fixture
def fake():
    yield fake_module
    sys.modules.pop("tarnel_fake", None)


ANNOTATIONS = [
    ("unicode", "str"),
    ("float", "float"),
    ("dict", "dict[str, Any]"),
    (list, "list[Any]"),
    (typing.Tuple, "tuple[Any, ...]"),
    (typing.Callable, "Callable[..., Any]"),
    ("Dict[str, Union[dict, list]]", "dict[str, dict[str, Any] | list[Any]]"),
    ("int", "int"),
    (None, "None"),
    (typing.Optional[int], "int | None"),
    (typing.Union[None, int, str], "int | str | None"),
    (typing.Dict[str, typing.Any], "dict[str, Any]"),
    (typing.List["Local"], "list[Local]"),
    ("Optional[Local.Inner]", "Local.Inner | None"),
    (typing.Tuple[int, ...], "tuple[int, ...]"),
    (typing.Tuple[()], "tuple[()]"),
    (typing.Callable[[int, str], bool], "Callable[[int, str], bool]"),
    (typing.Callable[..., int], "Callable[..., int]"),
    (typing.Iterator[float], "Iterator[float]"),
    (typing.Literal["a", 1], "Literal['a', 1]"),
    (typing.BinaryIO, "BinaryIO"),
    (io.BytesIO, "BytesIO"),
    ("Dict[str, pd.DataFrame]", "dict[str, DataFrame]"),
    (typing.AnyStr, "AnyStr"),
]


@pytest.mark.parametrize("annotation, expected", ANNOTATIONS)
def test_annotations_become_typing_expressions(fake, annotation, expected):
    module = fake_module("""
        class Local:
            class Inner: ...
    """)
    assert stubgen.Stub(module).annotation(annotation) == expected


def test_imports_follow_what_the_annotations_name(fake):
    module = fake_module("""
        import io, typing
        def f(a: io.BytesIO, b: "typing.Iterator[int]") -> typing.Any: ...
        BytesIO = 1  # the module's own name: the import is renamed
    """)
    text = stubgen.Stub(module).write()
    assert "from io import BytesIO as _BytesIO" in text
    assert "from collections.abc import Iterator" in text
    assert "def f(a: _BytesIO, b: Iterator[int]) -> Any: ..." in text
    assert "\nBytesIO: int\n" in text


SIGNATURES = [
    ("def f(a, /, b, *, c): ...", "(a, /, b, *, c) -> int"),
    ("def f(a: float = 0.0, b: str = 'x', c: bool = True, d=None): ...",
     "(a: float = 0.0, b: str = 'x', c: bool = True, d=None) -> int"),
    ("def f(a: float = None, b: 'Optional[int]' = None, c: typing.Any = None): ...",
     "(a: float | None = None, b: int | None = None, c: Any = None) -> int"),
    ("def f(*args: int, key: list = [], **kwargs: str): ...",
     "(*args: int, key: list[Any] = ..., **kwargs: str) -> int"),
    ("def f(a: float = float('inf'), b: bytes = b'x'): ...",
     "(a: float = ..., b: bytes = b'x') -> int"),
]


SIGNATURES += [
    # a bare mapping admits any keys as an argument; the kit's own are keyed by text
    ("def f(a: dict, b: 'Optional[list]' = None) -> dict: ...",
     "(a: dict[Any, Any], b: list[Any] | None = None) -> int"),
]


@pytest.mark.parametrize("source, expected", SIGNATURES)
def test_parameters_keep_their_kinds_and_literal_defaults(fake, source, expected):
    module = fake_module("import typing\n" + source)
    module.f.__annotations__["return"] = int
    assert stubgen.Stub(module).signature(module.f, "tarnel_fake.f", "function") == expected


def test_classes_with_every_kind_of_member(fake):
    module = fake_module('''
        import abc, enum
        class Meta(abc.ABCMeta): ...
        class Base(abc.ABC):
            """A base."""
            LIMIT = 3
            __hash__ = None
            @property
            @abc.abstractmethod
            def size(self) -> float: ...
            @property
            def name(self) -> str:
                """Its name."""
            @name.setter
            def name(self, value: str) -> None: ...
            @staticmethod
            def make(a: int) -> "Base": ...
            @classmethod
            def build(cls) -> "Base": ...
            def __init__(self, x: float): ...
            def __repr__(self): ...
            class Kind(enum.Enum):
                ONE = 1
                TWO = "two"
                FIRST = 1
        class Derived(Base, metaclass=Meta): ...
        Alias = Base.Kind
    ''')
    text = stubgen.Stub(module).write()
    assert textwrap.dedent('''
        class Base(ABC):
            """A base."""
            LIMIT: ClassVar[int]
            __hash__: ClassVar[None]  # type: ignore[assignment]
            @property
            @abstractmethod
            def size(self) -> float: ...
            @property
            def name(self) -> str:
                """Its name."""
            @name.setter
            def name(self, value: str) -> None: ...
            @staticmethod
            def make(a: int) -> Base: ...
            @classmethod
            def build(cls) -> Base: ...
            def __init__(self, x: float) -> None: ...
            def __repr__(self) -> str: ...
            class Kind(Enum):
                ONE = 1
                TWO = 'two'
                FIRST = 1

        class Derived(Base, metaclass=Meta): ...
        Alias = Base.Kind
    ''') in text


def test_a_flag_that_picks_a_side_of_the_result_gives_overloads(fake):
    module = fake_module("""
        import io, typing
        from tarnel.core import File
        def get(name: str, *, as_file: bool = False) -> typing.Optional[typing.Union[io.BytesIO, File]]:
            "Doc."
        def pair(as_file: bool = False) -> typing.Union[typing.Tuple[io.BytesIO, io.BytesIO], typing.Tuple[File, File]]: ...
        def plain(as_file: bool = False) -> File: ...
    """)
    text = stubgen.Stub(module).write()
    assert textwrap.dedent('''
        @overload
        def get(name: str, *, as_file: Literal[False] = False) -> BytesIO | None:
            """Doc."""
        @overload
        def get(name: str, *, as_file: Literal[True]) -> File | None:
            """Doc."""
        @overload
        def get(name: str, *, as_file: bool = False) -> BytesIO | File | None:
            """Doc."""

        @overload
        def pair(as_file: Literal[False] = False) -> tuple[BytesIO, BytesIO]: ...
        @overload
        def pair(as_file: Literal[True]) -> tuple[File, File]: ...
        @overload
        def pair(as_file: bool = False) -> tuple[BytesIO, BytesIO] | tuple[File, File]: ...

        def plain(as_file: bool = False) -> File: ...
    ''') in text


REFUSALS = [
    ("def f(x: 1) -> int: ...", "tarnel_fake: f: annotation 1 is not a typing expression"),
    ("def f(x: 'Nowhere[int]') -> int: ...",
     "tarnel_fake: f: annotation 'Nowhere[int]' cannot be resolved (name 'Nowhere' is not "
     "defined)"),
    ("def f(x: int): ...", "tarnel_fake: f: no result type: add it to RESULTS in "
                           "scripts/stubgen.py"),
]


@pytest.mark.parametrize("source, message", REFUSALS)
def test_what_cannot_be_written_stops_with_the_module_and_member(fake, source, message):
    module = fake_module(source)
    with pytest.raises(stubgen.StubError) as info:
        stubgen.Stub(module).write()
    assert str(info.value) == message


def test_nothing_is_written_unless_every_module_succeeds(monkeypatch, tmp_path, capsys):
    monkeypatch.setattr(stubgen, "ROOT", tmp_path)
    monkeypatch.setattr(stubgen, "SOURCES", tmp_path)
    monkeypatch.setattr(stubgen, "compiled_modules",
                        lambda: ["tarnel.geometry", "tarnel.no_such_module"])
    assert stubgen.main([]) == 2
    assert list(tmp_path.iterdir()) == []
    assert capsys.readouterr().err == (
        "stubgen: tarnel.no_such_module: the module fails to import (ModuleNotFoundError: No "
        "module named 'tarnel.no_such_module')\n")
    monkeypatch.setattr(stubgen, "compiled_modules", lambda: ["tarnel.geometry"])
    assert stubgen.main([]) == 0
    assert [p.name for p in tmp_path.rglob("*.pyi")] == ["geometry.pyi"]
    assert stubgen.main(["--check"]) == 0
    (tmp_path / "geometry.pyi").write_text("stale\n")
    assert stubgen.main(["--check"]) == 1
    assert "regenerate them with: python scripts/stubgen.py" in capsys.readouterr().err


@given(st.text(st.sampled_from('ab"\\\n \t\'')))
def test_docstrings_read_back_as_written(doc):
    assert ast.literal_eval(stubgen.quote_doc(doc, "")) == doc
    first, *rest = ast.literal_eval(stubgen.quote_doc(doc, "    ").lstrip()).split("\n")
    assert "\n".join([first] + [line.removeprefix("    ") for line in rest]) == doc


def test_defaults_are_spelled_where_an_expression_fits(fake):
    module = fake_module("""
        import enum
        from tarnel.core import Color
        class Kind(enum.IntEnum):
            A = 1
        class Holder:
            class Inner(enum.Enum):
                B = "b"
        def f(k: Kind = Kind.A, i: Holder.Inner = Holder.Inner.B, t: tuple = (0.0, 1.5),
              one: tuple = (Kind.A,), c: Color = Color(1, 2, 3), cls: type = Kind,
              inf: float = float("inf"), o: object = object()) -> int: ...
    """)
    text = stubgen.Stub(module).write()
    assert ("def f(k: Kind = Kind.A, i: Holder.Inner = Holder.Inner.B, t: tuple[Any, ...] = (0.0, 1.5), "
            "one: tuple[Any, ...] = (Kind.A,), c: Color = Color(1, 2, 3), cls: type[Any] = Kind, "
            "inf: float = ..., o: object = ...) -> int: ...") in text


@pytest.fixture
def tables(monkeypatch, tmp_path):
    """The stub-only docstrings and type tables read from tmp_path: write(kind, text)."""
    monkeypatch.setattr(stubgen, "DOCS", tmp_path / "docs")
    monkeypatch.setattr(stubgen, "TYPES", tmp_path / "types")
    monkeypatch.setattr(stubgen, "ROOT", tmp_path)

    def write(kind, text):
        (tmp_path / kind).mkdir(exist_ok=True)
        (tmp_path / kind / "tarnel_fake.txt").write_text(textwrap.dedent(text))
    return write


TABLED = """
    import typing
    class Vec:
        def __init__(self, x: float) -> None: ...
        def item(self, index: int) -> object: ...
        def name(self) -> str: ...
    def load(stream: 'typing.BinaryIO') -> dict: ...
"""


def test_the_tables_say_what_the_declarations_cannot(fake, tables):
    tables("types", """
        # comments and blank lines are not read

        Vec.x: float
        readonly Vec.size: tuple[float, float]
        Vec.item -> Vec when index: int
        Vec.item -> list[Vec] when index: slice
        Vec.name -> str | None
        load(stream): typing.BinaryIO | typing.TextIO
        load -> dict[str, list[float]]
    """)
    tables("docs", """
        comments before the first entry
        [Vec]
        A vector.

        Of one coordinate.
        [Vec.name]
        Its name; None for none.
    """)
    text = stubgen.Stub(fake_module(TABLED)).write()
    assert textwrap.dedent('''
        class Vec:
            """A vector.

            Of one coordinate.
            """
            x: float
            @property
            def size(self) -> tuple[float, float]: ...
            def __init__(self, x: float) -> None: ...
            @overload
            def item(self, index: int) -> Vec: ...
            @overload
            def item(self, index: slice) -> list[Vec]: ...
            def name(self) -> str | None:
                """Its name; None for none."""

        def load(stream: BinaryIO | TextIO) -> dict[str, list[float]]: ...
    ''') in text


TABLE_REFUSALS = [
    ("types", "Vec.nothing -> int", "tarnel_fake: load: the type table's entries name no member: "
                                    "tarnel_fake.txt:1"),
    ("types", "Vec x float", "tarnel_fake.txt:1: cannot read 'Vec x float'"),
    ("types", "Vec.item: int", "tarnel_fake: Vec.item: tarnel_fake.txt:1: the class itself has a "
                               "member of that name"),
    ("docs", "[Vec.gone]\nText.", "tarnel_fake: Vec.gone: no member of that name for the "
                                  "docstrings of docs: Vec.gone"),
]


@pytest.mark.parametrize("kind, text, message", TABLE_REFUSALS)
def test_a_table_entry_that_names_nothing_is_refused(fake, tables, kind, text, message):
    tables(kind, text)
    with pytest.raises(stubgen.StubError) as info:
        stubgen.Stub(fake_module(TABLED)).write()
    assert str(info.value) == message


def test_an_attribute_named_as_an_imported_class_keeps_both(fake, tables):
    tables("types", "Vec.date: datetime.date | None\nVec.item(index): os.PathLike[str]\n")
    text = stubgen.Stub(fake_module(TABLED)).write()
    assert "from datetime import date as _date" in text and "from os import PathLike" in text
    assert "    date: _date | None\n" in text
    assert "def item(self, index: PathLike[str]) -> object: ..." in text


def test_a_runtime_docstring_is_not_overridden(fake, tables):
    tables("docs", "[Vec]\nAnother text.")
    module = fake_module(TABLED)
    module.Vec.__doc__ = "Its own."
    with pytest.raises(stubgen.StubError, match=r"Vec: has a docstring of its own: remove \[Vec\]"):
        stubgen.Stub(module).write()
