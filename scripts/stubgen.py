"""Writes the type stubs of the installed tarnel package: one .pyi per compiled module, beside the
package's Python sources (python/tarnel/), from the runtime's declarations.

    python scripts/stubgen.py            write the stubs
    python scripts/stubgen.py --check    fail, naming the stale files, if they differ

Each module is imported and its namespace written in binding order: classes with their bases,
metaclass, nested classes and enumerations, members and docstrings; functions with their exact
parameter kinds, defaults and annotations, the stored annotation texts turned into typing
expressions. A module that fails to import, or an annotation that cannot be written, stops the
run with a message naming both; nothing is written unless every module succeeded.
"""

from __future__ import annotations

import abc
import argparse
import builtins
import collections.abc
import enum
import importlib
import inspect
import logging
import math
import pkgutil
import re
import sys
import types
import typing
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCES = ROOT / "python"
# Docstrings that the stubs carry for members whose runtime keeps none: one file per module.
DOCS = ROOT / "scripts" / "stubdocs"
# What the declarations cannot say of the types: one file per module (see load_types).
TYPES = ROOT / "scripts" / "stubtypes"
COMMAND = "python scripts/stubgen.py"

# Result types that the declarations leave out, by qualified name: what each returns.
RESULTS = {
    # The memoised request methods: a wrapper of any arguments, giving what the method gives.
    "tarnel.quenlo._memoize": "Callable[..., Any]",
    "tarnel.quenlo._iter_paginated_response": "Iterator[Any]",
    "tarnel.quenlo._API._get_current_user": "User",
    "tarnel.quenlo._API._request_entity": "_ResolvedEntity",
    "tarnel.quenlo._API._request_parent_entity": "_ResolvedEntity",
    "tarnel.quenlo._API._request_children_entities": "tuple[int, list[_ResolvedEntity]]",
    "tarnel.quenlo._API._request_sibling_entities": "tuple[int, list[_ResolvedEntity]]",
    "tarnel.quenlo._API._request_root_entities": "tuple[int, list[_ResolvedEntity]]",
    "tarnel.quenlo._API._request_entity_revisions": "tuple[int, list[EntityRevision]]",
    "tarnel.quenlo._API._request_entity_types": "tuple[int, list[EntityType]]",
    "tarnel.quenlo._API._request_entities_by_type": "tuple[int, list[_ResolvedEntity]]",
    "tarnel.quenlo._API._get_file_resource": "_FileResource",
    # The items of an interface: each subclass states its own.
    "tarnel.external.kestrum._Interface.__getitem__": "object",
    "tarnel.external.kestrum._Interface.__iter__": "Iterator[object]",
    # A cell's value, as the workbook holds it.
    "tarnel.external.spreadsheet.SpreadsheetResult.get_value": "Any",
}

# Results of the special methods, where a declaration gives none.
SPECIAL_RESULTS = {
    "__init__": "None", "__setitem__": "None", "__delitem__": "None", "__setattr__": "None",
    "__delattr__": "None", "__set_name__": "None", "__init_subclass__": "None",
    "__repr__": "str", "__str__": "str", "__format__": "str",
    "__eq__": "bool", "__ne__": "bool", "__lt__": "bool", "__le__": "bool", "__gt__": "bool",
    "__ge__": "bool", "__bool__": "bool", "__contains__": "bool",
    "__hash__": "int", "__len__": "int", "__index__": "int", "__int__": "int",
    "__float__": "float",
}

# The annotation texts that the kit's declarations store for built-in types.
TEXT_NAMES = {"unicode": "str", "str": "str", "int": "int", "float": "float", "dict": "dict",
              "list": "list", "bool": "bool", "bytes": "bytes", "object": "object"}

# Where a private module's objects are imported from.
PUBLIC_MODULES = {"_io": "io", "_collections_abc": "collections.abc", "_abc": "abc",
                  "_collections": "collections", "_datetime": "datetime", "posix": "os",
                  "_operator": "operator", "_functools": "functools"}

# Class namespace entries that are the class machinery's, not the kit's declarations.
MACHINERY = {"__module__", "__qualname__", "__doc__", "__dict__", "__weakref__",
             "__abstractmethods__", "_abc_impl", "__orig_bases__", "__parameters__",
             "__slots__", "__annotations__", "__firstlineno__", "__static_attributes__",
             "__classcell__", "__type_params__"}

# Module namespace entries of the import machinery.
MODULE_MACHINERY = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__",
                    "__builtins__", "__path__", "__cached__", "__annotations__"}

KIT_FUNCTION = "compiled_function"


class StubError(Exception):
    """An object the generator cannot write; the message names the module and the member."""


DOC_HEADER = re.compile(r"^\[([A-Za-z_][\w.]*)\]$")


def load_docs(module_name):
    """The stub-only docstrings of a module, by qualified name, from DOCS/<module>.txt: a line
    "[Qualified.name]" opens each; lines before the first (comments) are not read."""
    path = DOCS / (module_name.removeprefix("tarnel.") + ".txt")
    docs = {}
    if not path.exists():
        return docs
    name = None
    for line in path.read_text(encoding="utf-8").splitlines():
        header = DOC_HEADER.match(line)
        if header:
            name = header.group(1)
            if name in docs:
                raise StubError(f"{path.name}: [{name}] is given twice")
            docs[name] = []
        elif name is not None:
            docs[name].append(line)
    return {key: "\n".join(lines).strip() for key, lines in docs.items()}


def is_function(value):
    return type(value).__name__ == KIT_FUNCTION or isinstance(value, types.FunctionType)


def compiled_modules():
    """The dotted names of the package's compiled modules, the binding layer's tests aside."""
    try:
        import tarnel
    except ImportError as error:
        raise StubError(f"tarnel is not installed for {sys.executable} ({error}): run this with "
                        "the interpreter of an environment that has it, such as "
                        ".venv-3.11/bin/python") from error

    names = []
    for info in pkgutil.walk_packages(tarnel.__path__, "tarnel."):
        if info.name.rsplit(".", 1)[-1].startswith("_bindtest"):
            continue
        found = importlib.util.find_spec(info.name)
        if found and found.origin and found.origin.endswith((".so", ".pyd")):
            names.append(info.name)
    return sorted(names)


def quote_doc(doc, indent):
    """A docstring as a triple-quoted literal at `indent`, its text unchanged when read back."""
    text = doc.replace("\\", "\\\\").replace('"""', '\\"\\"\\"')
    if text.endswith('"'):
        text = text[:-1] + '\\"'
    lines = text.split("\n")
    rest = [(indent + line) if line else "" for line in lines[1:]]
    if rest and not rest[-1]:
        rest[-1] = indent  # the closing quotes in line with the text
    body = "\n".join([lines[0]] + rest)
    return f'{indent}"""{body}"""'


# The kit's value classes whose defaults a stub spells by their constructor: the attributes given
# to it in order.
VALUE_CLASSES = {"tarnel.core.Color": ("r", "g", "b"), "tarnel.geometry.Point": ("x", "y", "z")}


def closed(doc):
    """A docstring of several lines ends in a newline, so that its closing quotes stand alone."""
    return doc + "\n" if "\n" in doc else doc


def literal(value):
    """A default's text: the literal where it is one, else `...`."""
    if value is None or isinstance(value, bool):
        return repr(value)
    if type(value) in (int, str, bytes):
        return repr(value)
    if type(value) is float:
        return repr(value) if math.isfinite(value) else "..."
    return "..."


TYPE_LINE = re.compile(
    r"^(?P<readonly>readonly )?(?P<name>[A-Za-z_][\w.]*)"
    r"(?:\((?P<param>\w+)\))?\s*(?P<arrow>:|->)\s*(?P<type>.+?)"
    r"(?:\s+when\s+(?P<when>\w+)\s*:\s*(?P<when_type>.+))?$")


class Types:
    """The types a module's declarations cannot say, from TYPES/<module>.txt, one per line
    (lines opening with # are comments):

        Class.attribute: TYPE             an instance attribute that the runtime sets
        readonly Class.attribute: TYPE    the same, read-only (a property in the stub)
        function(param): TYPE             a parameter's type, in place of the declared one
        function -> TYPE                  a result's type, in place of the declared one
        function -> TYPE when param: T    an overload: the result where the parameter is a T

    Names are qualified within the module; a TYPE is a typing expression in the module's names,
    typing's, collections.abc's and numpy's (np)."""

    def __init__(self, module_name):
        self.path = TYPES / (module_name.removeprefix("tarnel.") + ".txt")
        self.attributes = collections.defaultdict(list)  # class -> [(name, type, readonly)]
        self.params = {}  # (function, param) -> type
        self.results = {}  # function -> type
        self.overloads = collections.defaultdict(list)  # function -> [(param, type, result)]
        self.used = set()
        if not self.path.exists():
            return
        for number, line in enumerate(self.path.read_text(encoding="utf-8").splitlines(), 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            match = TYPE_LINE.match(line)
            if not match:
                raise StubError(f"{self.path.name}:{number}: cannot read {line!r}")
            name, kind, text = match["name"], match["arrow"], match["type"]
            where = f"{self.path.name}:{number}"
            if kind == ":" and match["param"]:
                self.params[(name, match["param"])] = (text, where)
            elif kind == ":":
                owner, _, attribute = name.rpartition(".")
                self.attributes[owner].append((attribute, text, bool(match["readonly"]), where))
            elif match["when"]:
                self.overloads[name].append((match["when"], match["when_type"], text, where))
            else:
                self.results[name] = (text, where)

    def unused(self):
        entries = ([(k, w) for k, (_, w) in self.params.items()]
                   + [(k, w) for k, (_, w) in self.results.items()]
                   + [(k, rows[0][3]) for k, rows in self.overloads.items()]
                   + [(k, rows[0][3]) for k, rows in self.attributes.items()])
        return [where for key, where in entries if key not in self.used]


class Stub:
    """The text of one module's stub, with the imports that its annotations need."""

    def __init__(self, module):
        self.module = module
        self.name = module.__name__
        self.namespace = vars(module)
        self.imports = {}  # local name -> (module, attribute)
        self.module_imports = set()
        self.lines = []
        self.counts = collections.Counter()
        self.anys = collections.Counter()
        self.member = self.name
        self.scopes = []  # the enclosing classes' namespaces, innermost last
        self.owners = []  # the enclosing classes
        self.docs = load_docs(self.name)
        self.types = Types(self.name)
        self.attribute_scopes = []  # the type table's attribute names of the enclosing classes
        self.docs_used = set()

    # --- references ----------------------------------------------------------------------

    def fail(self, what):
        raise StubError(f"{self.name}: {self.member}: {what}")

    def typing_name(self, name):
        return self.import_name("typing", name)

    def import_name(self, module, name):
        """The local name of `module`.`name` in the stub, imported under it."""
        local = name
        taken = self.imports.get(local)
        while (taken is not None and taken != (module, name)) or self.shadowed(local) or (
                taken is None and (self.defines(local)
                                   or (module != "builtins" and hasattr(builtins, local)))):
            local = "_" + local
            taken = self.imports.get(local)
        self.imports[local] = (module, name)
        return local

    def defines(self, name):
        """Whether the stub itself binds `name` at module level."""
        return name in self.namespace and self.classify(name, self.namespace[name]) is not None

    def shadowed(self, top):
        return any(top in scope for scope in self.scopes) or any(
            top in names for names in self.attribute_scopes)

    def ref(self, cls):
        """A class or other named object as the stub refers to it."""
        if cls is type(None):
            return "None"
        module = getattr(cls, "__module__", None)
        qualname = getattr(cls, "__qualname__", None)
        if not isinstance(module, str) or not isinstance(qualname, str) or "<" in qualname:
            self.fail(f"cannot name {cls!r}")
        top, _, rest = qualname.partition(".")
        if module == "builtins":
            if self.shadowed(top):
                self.module_imports.add("builtins")
                return "builtins." + qualname
            return qualname
        if module == self.name:
            if self.namespace.get(top) is not self.lookup(cls, top):
                self.fail(f"{qualname} is not in the module's namespace")
            if self.shadowed(top):
                self.fail(f"{qualname} is shadowed by a class member of the same name")
            return qualname
        if self.namespace.get(top) is self.lookup(cls, top) and self.defines(top):
            return qualname  # a name the stub imports again from the kit module it comes from
        public = PUBLIC_MODULES.get(module, module)
        try:
            owner = importlib.import_module(public)
        except ImportError:
            self.fail(f"cannot import {public} for {qualname}")
        if getattr(owner, top, None) is not getattr(sys.modules[module], top, None):
            public = module
        local = self.import_name(public, top)
        if self.shadowed(local):
            self.fail(f"{qualname} is shadowed by a class member of the same name")
        return local + ("." + rest if rest else "")

    @staticmethod
    def lookup(cls, top):
        value = sys.modules[cls.__module__]
        return getattr(value, top, None)

    # --- annotations ---------------------------------------------------------------------

    def evaluate(self, text):
        """A stored annotation text as the object it names, in the enclosing scopes."""
        namespace = dict(vars(typing))
        namespace.update({k: v for k, v in vars(collections.abc).items() if not k.startswith("_")})
        if "pd." in text:
            namespace["pd"] = importlib.import_module("pandas")
        if "np." in text:
            namespace["np"] = importlib.import_module("numpy")
        namespace.update(self.namespace)
        for scope in self.scopes:
            namespace.update(scope)
        # A module named by a dotted name (datetime.date, os.PathLike) where no name binds it.
        for root in re.findall(r"(?<![\w.])([A-Za-z_]\w*)\.", text):
            # typing's own io and re pseudo-modules give way to the real ones
            if root not in namespace or (root in ("io", "re") and root not in self.namespace):
                try:
                    namespace[root] = importlib.import_module(root)
                except ImportError:
                    pass
        try:
            return eval(text, namespace)  # noqa: S307 - the kit's own declarations
        except Exception as error:
            self.fail(f"annotation {text!r} cannot be resolved ({error})")

    def annotation(self, ann, position="result"):
        """An annotation object or stored text as a typing expression. A bare container or
        Callable gets its parameters (see bare): in a parameter's `position` a bare mapping
        admits any keys, elsewhere the kit's mappings are keyed by text."""
        saved, self.position = getattr(self, "position", "result"), position
        try:
            return self.annotation_text(ann)
        finally:
            self.position = saved

    def bare(self, origin):
        """The parameters of a bare container, Callable or type, or None for another class."""
        any_ = self.typing_name("Any")
        if origin in (dict, collections.abc.Mapping, collections.abc.MutableMapping):
            self.anys["bare container"] += 1
            key = any_ if self.position == "param" else "str"
            return f"[{key}, {any_}]"
        if origin is tuple:
            self.anys["bare container"] += 1
            return f"[{any_}, ...]"
        if origin is collections.abc.Callable:
            self.anys["bare container"] += 1
            return f"[..., {any_}]"
        if (getattr(origin, "__module__", None), getattr(origin, "__qualname__", None)) == (
                "numpy", "ndarray"):
            # shape and dtype, which numpy's older stubs give no defaults
            self.anys["bare container"] += 1
            return f"[{any_}, {any_}]"
        if origin in (list, set, frozenset, type, collections.abc.Sequence,
                      collections.abc.MutableSequence, collections.abc.Iterable,
                      collections.abc.Iterator, collections.abc.Collection,
                      collections.abc.Set, collections.abc.Generator):
            self.anys["bare container"] += 1
            if origin is collections.abc.Generator:
                return f"[{any_}, {any_}, {any_}]"
            return f"[{any_}]"
        return None

    def annotation_text(self, ann):
        if ann is None or ann is type(None):
            return "None"
        if isinstance(ann, str):
            if ann in TEXT_NAMES:
                return self.annotation_text(getattr(builtins, TEXT_NAMES[ann]))
            return self.annotation_text(self.evaluate(ann))
        if isinstance(ann, typing.ForwardRef):
            return self.annotation_text(self.evaluate(ann.__forward_arg__))
        if ann is typing.Any:
            self.anys["declared"] += 1
            return self.typing_name("Any")
        if ann is Ellipsis:
            return "..."
        if isinstance(ann, typing.TypeVar):
            if getattr(typing, ann.__name__, None) is ann:
                return self.typing_name(ann.__name__)
            if self.namespace.get(ann.__name__) is not ann:
                self.fail(f"type variable {ann!r} is not in the module's namespace")
            return ann.__name__
        origin = typing.get_origin(ann)
        args = typing.get_args(ann)
        if origin is typing.Union or origin is types.UnionType:
            parts = [self.annotation_text(a) for a in args]
            if "None" in parts:
                parts = [p for p in parts if p != "None"] + ["None"]
            return " | ".join(dict.fromkeys(parts))
        if origin is typing.Literal:
            return f"{self.typing_name('Literal')}[{', '.join(repr(a) for a in args)}]"
        if origin is collections.abc.Callable and args and isinstance(args[0], list):
            params = ", ".join(self.annotation_text(a) for a in args[0])
            return f"{self.ref(origin)}[[{params}], {self.annotation_text(args[1])}]"
        if origin is not None:
            base = self.ref(origin)
            if origin is tuple and not args and not isinstance(ann, typing._SpecialGenericAlias):
                return base + "[()]"  # noqa: SLF001 - Tuple[()], not the bare Tuple
            if not args:
                return base + (self.bare(origin) or "")
            return f"{base}[{', '.join(self.annotation_text(a) for a in args)}]"
        if isinstance(ann, typing._SpecialForm):  # noqa: SLF001 - the only way to name one
            return self.typing_name(ann._name)  # noqa: SLF001
        if isinstance(ann, type):
            return self.ref(ann) + (self.bare(ann) or "")
        self.fail(f"annotation {ann!r} is not a typing expression")

    # --- inferred types of stored values -------------------------------------------------

    def join(self, values):
        texts = list(dict.fromkeys(self.value_type(v) for v in values))
        if not texts:
            self.anys["empty container"] += 1
            return self.typing_name("Any")
        if len(texts) <= 3:
            if "None" in texts:
                texts = [t for t in texts if t != "None"] + ["None"]
            return " | ".join(texts)
        bases = None
        for value in values:
            mro = [c for c in type(value).__mro__ if c is not object]
            bases = mro if bases is None else [c for c in bases if c in mro]
        if bases:
            return self.ref(bases[0])
        self.anys["mixed content"] += 1
        return self.typing_name("Any")

    def value_type(self, value):
        """The type of a stored value (a constant or class attribute)."""
        if value is None:
            return "None"
        if isinstance(value, enum.Enum):
            return self.ref(type(value))
        if isinstance(value, type):
            return f"type[{self.ref(value)}]"
        if isinstance(value, re.Pattern):
            return f"{self.ref(re.Pattern)}[{type(value.pattern).__name__}]"
        if isinstance(value, (list, set, frozenset)):
            return f"{self.ref(type(value))}[{self.join(list(value))}]"
        if isinstance(value, tuple) and type(value) is tuple:
            if 0 < len(value) <= 4:
                return f"tuple[{', '.join(self.value_type(v) for v in value)}]"
            return f"tuple[{self.join(list(value))}, ...]"
        if isinstance(value, dict):
            return (f"{self.ref(type(value))}[{self.join(list(value))}, "
                    f"{self.join(list(value.values()))}]")
        if is_function(value) or isinstance(value, types.BuiltinFunctionType):
            return f"{self.ref(collections.abc.Callable)}[..., {self.typing_name('Any')}]"
        return self.ref(type(value))

    # --- writing -------------------------------------------------------------------------

    def default(self, value):
        """A default's text: its literal, an enumeration member, a tuple of those, an object of
        the kit's value classes by its constructor, a class; `...` where none fits. A spelled
        default must evaluate, in the stub's names, to a value equal to the default."""
        text = self.spell(value)
        if text is None:
            self.counts["defaults written ..."] += 1
            return "..."
        self.counts["defaults spelled"] += 1
        return text

    def spell(self, value):
        text = literal(value)
        if text != "...":
            return text
        if isinstance(value, enum.Enum):
            return f"{self.ref(type(value))}.{value.name}"
        if type(value) is tuple:
            items = [self.spell(v) for v in value]
            if None in items:
                return None
            return "(" + ", ".join(items) + ("," if len(items) == 1 else "") + ")"
        if isinstance(value, type):
            return self.ref(value)
        fields = VALUE_CLASSES.get(f"{type(value).__module__}.{type(value).__qualname__}")
        if fields is not None:
            items = [self.spell(getattr(value, f)) for f in fields]
            if None in items:
                return None
            return f"{self.ref(type(value))}({', '.join(items)})"
        return None

    def emit(self, indent, text):
        self.lines.append(indent + text)

    def doc_of(self, qualname, doc):
        """The docstring a stub writes: the runtime's, as inspect.cleandoc gives it, else the
        module's stub-only one (DOCS), else None."""
        if isinstance(doc, str) and doc.strip():
            if qualname in self.docs:
                self.fail(f"has a docstring of its own: remove [{qualname}] from "
                          f"{DOCS.relative_to(ROOT)}")
            return closed(inspect.cleandoc(doc))
        if qualname in self.docs:
            self.docs_used.add(qualname)
            return closed(self.docs[qualname]) or None
        return None

    def emit_doc(self, indent, doc, qualname=None):
        if qualname is not None:
            doc = self.doc_of(qualname, doc)
        if isinstance(doc, str) and doc:
            self.lines.append(quote_doc(doc, indent))
            return True
        return False

    def signature(self, fn, qualname, owner_kind, variant=None):
        """The parameter list and result of a function, as stub text; `variant` is one overload:
        a flag's literal type (with or without its default) and the result it gives."""
        try:
            sig = inspect.signature(fn)
        except (TypeError, ValueError) as error:
            self.fail(f"no signature ({error})")
        if isinstance(variant, dict):
            if variant["param"] not in sig.parameters:
                self.fail(f"the type table's overload names no parameter {variant['param']!r}")
            sig = sig.replace(return_annotation=variant["result"], parameters=[
                p.replace(annotation=variant["annotation"]) if p.name == variant["param"] else p
                for p in sig.parameters.values()])
        elif variant is not None:
            flag, value, keep_default, result = variant
            sig = sig.replace(return_annotation=result, parameters=[
                p if p.name != flag else p.replace(
                    annotation=typing.Literal[value] if value is not None else bool,
                    default=p.default if keep_default else p.empty)
                for p in sig.parameters.values()])
        local = qualname.removeprefix(self.name + ".")
        overrides = {p.name: self.types.params[(local, p.name)][0]
                     for p in sig.parameters.values() if (local, p.name) in self.types.params}
        for name in overrides:
            self.types.used.add((local, name))
        sig = sig.replace(parameters=[
            p.replace(annotation=self.evaluate(overrides[p.name])) if p.name in overrides else p
            for p in sig.parameters.values()])
        if local in self.types.results and not isinstance(variant, dict):
            self.types.used.add(local)
            sig = sig.replace(return_annotation=self.evaluate(self.types.results[local][0]))
        params = []
        seen_keyword_only = False
        for index, p in enumerate(sig.parameters.values()):
            if p.kind is p.KEYWORD_ONLY and not seen_keyword_only:
                params.append("*")
            if p.kind in (p.KEYWORD_ONLY, p.VAR_POSITIONAL):
                seen_keyword_only = True
            text = p.name
            if p.kind is p.VAR_POSITIONAL:
                text = "*" + text
            elif p.kind is p.VAR_KEYWORD:
                text = "**" + text
            if p.annotation is not p.empty:
                ann = self.annotation(p.annotation, "param")
                if p.default is None and not admits_none(ann):
                    ann += " | None"
                text += ": " + ann
            elif not (index == 0 and owner_kind in ("method", "classmethod")):
                self.counts["unannotated parameters"] += 1
            if p.default is not p.empty:
                text += (" = " if p.annotation is not p.empty else "=") + self.default(p.default)
            params.append(text)
            if p.kind is p.POSITIONAL_ONLY and (
                    index + 1 == len(sig.parameters)
                    or list(sig.parameters.values())[index + 1].kind is not p.POSITIONAL_ONLY):
                params.append("/")
        if sig.return_annotation is not sig.empty:
            result = self.annotation(sig.return_annotation)
        elif qualname in RESULTS:
            result = RESULTS[qualname]
            for name in re.findall(r"\b(Any|Callable|Iterator)\b", result):
                local = (self.typing_name(name) if name == "Any"
                         else self.ref(getattr(collections.abc, name)))
                if local != name:
                    self.fail(f"result {result!r} needs {name} under another name")
            if "Any" in result:
                self.anys["untyped content"] += 1
        elif fn.__name__ == "__new__":
            result = self.typing_name("Self")
        elif fn.__name__ in SPECIAL_RESULTS:
            result = SPECIAL_RESULTS[fn.__name__]
        else:
            self.fail("no result type: add it to RESULTS in scripts/stubgen.py")
        return f"({', '.join(params)}) -> {result}"

    def enforces_abstract(self):
        """Whether the class being written refuses instances while members are abstract: only
        under ABCMeta, so that the checkers refuse what the runtime refuses."""
        return bool(self.owners) and isinstance(self.owners[-1], abc.ABCMeta)

    def function(self, indent, name, fn, qualname, decorators=(), owner_kind="function"):
        self.member = qualname
        decorators = list(decorators)
        if getattr(fn, "__isabstractmethod__", False) and self.enforces_abstract():
            decorators.append(self.import_name("abc", "abstractmethod"))
        self.counts["methods" if owner_kind != "function" else "functions"] += 1
        variants = self.table_overloads(qualname) or self.variants(fn) or [None]
        for variant in variants:
            if variant is not None:
                self.emit(indent, "@" + self.typing_name("overload"))
            for decorator in decorators:
                self.emit(indent, "@" + decorator)
            sig = self.signature(fn, self.name + '.' + qualname, owner_kind, variant)
            head = f"def {name}{sig}:"
            doc = self.doc_of(qualname, fn.__doc__)
            if doc:
                self.emit(indent, head)
                self.emit_doc(indent + "    ", doc)
            else:
                self.emit(indent, head + " ...")

    def table_overloads(self, qualname):
        """The overloads the module's type table gives a function: each its parameter's type and
        result, then the union of all for a parameter of any of those types."""
        rows = self.types.overloads.get(qualname)
        if not rows:
            return []
        self.types.used.add(qualname)
        return [{"param": param, "annotation": self.evaluate(ptype), "result": self.evaluate(res)}
                for param, ptype, res, _ in rows]

    def variants(self, fn):
        """The overloads of a function whose flag picks one side of its result's union: for each
        side, the flag's literal and that side, then the flag as any bool and the whole union."""
        try:
            sig = inspect.signature(fn)
        except (TypeError, ValueError):
            return []
        for flag, picked in SPLIT_FLAGS.items():
            p = sig.parameters.get(flag)
            if p is None or p.annotation not in (bool, "bool"):
                continue
            result = sig.return_annotation
            if isinstance(result, str):
                result = self.evaluate(result)
            sides = {value: split_union(result, picked(), value) for value in (True, False)}
            if any(side is None for side in sides.values()):
                return []
            if p.default is not p.empty and p.default not in (True, False):
                return []
            later = list(sig.parameters.values())
            before = later[:later.index(p)]
            if p.kind is p.POSITIONAL_OR_KEYWORD and any(
                    q.default is not q.empty for q in before):
                self.fail(f"the overloads of {flag} would follow a parameter with a default")
            order = [p.default] if p.default is not p.empty else []
            order += [v for v in (False, True) if v not in order]
            return [(flag, value, value == p.default, sides[value]) for value in order] + [
                (flag, None, True, result)]
        return []

    @staticmethod
    def takes_away(owner, name):
        """Whether a property of None overrides a base's property of a value: one that the
        subclass takes away (its getter raises)."""
        for base in owner.__mro__[1:]:
            inherited = vars(base).get(name)
            if isinstance(inherited, property) and inherited.fget is not None:
                result = inspect.signature(inherited.fget).return_annotation
                return result not in (None, type(None), inspect.Signature.empty)
        return False

    def prop(self, indent, owner, name, value, qualname):
        self.member = qualname
        getter = value.fget
        if getter is None:
            self.fail("a property without a getter")
        self.counts["properties"] += 1
        self.emit(indent, "@property")
        abstract = getattr(value, "__isabstractmethod__", False) and self.enforces_abstract()
        if abstract:
            self.emit(indent, "@" + self.import_name("abc", "abstractmethod"))
        sig = self.signature(getter, self.name + '.' + qualname, 'method')
        result = sig.rsplit(" -> ", 1)[1]
        comment = ""
        if result == "None" and self.takes_away(owner, name):
            comment = "  # type: ignore[override]"
        doc = self.doc_of(qualname, value.__doc__)
        if doc:
            self.emit(indent, f"def {name}{sig}:{comment}")
            self.emit_doc(indent + "    ", doc)
        else:
            self.emit(indent, f"def {name}{sig}: ...{comment}")
        for accessor, fn in (("setter", value.fset), ("deleter", value.fdel)):
            if fn is None:
                continue
            sig = inspect.signature(fn)
            params = list(sig.parameters.values())
            self.emit(indent, f"@{name}.{accessor}")
            if accessor == "setter":
                ann = result
                if len(params) > 1 and params[1].annotation is not params[1].empty:
                    ann = self.annotation(params[1].annotation, "param")
                self.emit(indent, f"def {name}(self, {params[1].name if len(params) > 1 else 'value'}: {ann}) -> None: ...")
            else:
                self.emit(indent, f"def {name}(self) -> None: ...")

    def class_header(self, cls):
        bases = [b for b in cls.__bases__ if b is not object]
        parts = [self.ref(b) for b in bases]
        meta = type(cls)
        implied = type
        for base in bases:
            if issubclass(type(base), implied):
                implied = type(base)
        if meta is not implied:
            parts.append("metaclass=" + self.ref(meta))
        return f"class {cls.__name__}({', '.join(parts)}):" if parts else f"class {cls.__name__}:"

    def klass(self, indent, cls):
        self.member = cls.__qualname__
        self.counts["classes"] += 1
        self.emit(indent, self.class_header(cls))
        inner = indent + "    "
        start = len(self.lines)
        self.emit_doc(inner, cls.__doc__, cls.__qualname__)
        self.scopes.append(dict(vars(cls)))
        self.attribute_scopes.append(
            {name for name, *_ in self.types.attributes.get(cls.__qualname__, ())})
        self.owners.append(cls)
        try:
            self.instance_attributes(inner, cls)
            if isinstance(cls, enum.EnumMeta):
                self.enum_members(inner, cls)
            for key, value in vars(cls).items():
                self.member = f"{cls.__qualname__}.{key}"
                if key in MACHINERY or (isinstance(cls, enum.EnumMeta) and (
                        key in cls.__members__ or not self.own(value))):
                    continue
                self.class_member(inner, cls, key, value)
        finally:
            self.scopes.pop()
            self.attribute_scopes.pop()
            self.owners.pop()
        if len(self.lines) == start:
            self.lines[-1] += " ..."

    def instance_attributes(self, indent, cls):
        """The instance attributes of the module's type table, read-only ones as properties."""
        rows = self.types.attributes.get(cls.__qualname__)
        if not rows:
            return
        self.types.used.add(cls.__qualname__)
        for name, text, readonly, where in rows:
            self.member = f"{cls.__qualname__}.{name}"
            if name in vars(cls):
                self.fail(f"{where}: the class itself has a member of that name")
            ann = self.annotation(self.evaluate(text))
            self.counts["instance attributes"] += 1
            if readonly:
                self.emit(indent, "@property")
                self.emit(indent, f"def {name}(self) -> {ann}: ...")
            else:
                self.emit(indent, f"{name}: {ann}")

    def own(self, value):
        """Whether a class entry is the kit's declaration rather than the class machinery's."""
        target = value.__func__ if isinstance(value, (classmethod, staticmethod)) else value
        if isinstance(target, property):
            target = target.fget
        return getattr(target, "__module__", None) == self.name

    def enum_members(self, indent, cls):
        for key, member in cls.__members__.items():
            value = member._value_
            text = repr(value) if literal(value) != "..." or isinstance(value, tuple) else "..."
            if isinstance(value, tuple) and any(literal(v) == "..." for v in value):
                text = "..."
            self.emit(indent, f"{key} = {text}")

    def class_member(self, indent, cls, key, value):
        qualname = f"{cls.__qualname__}.{key}"
        if isinstance(value, type) and value.__qualname__ == qualname:
            self.klass(indent, value)
        elif isinstance(value, property):
            self.prop(indent, cls, key, value, qualname)
        elif isinstance(value, staticmethod) and key == "__new__":
            # Implicitly static, as a stub writes it.
            self.function(indent, key, value.__func__, qualname, (), "classmethod")
        elif isinstance(value, staticmethod):
            self.function(indent, key, value.__func__, qualname, ["staticmethod"], "staticmethod")
        elif isinstance(value, classmethod):
            self.function(indent, key, value.__func__, qualname, ["classmethod"], "classmethod")
        elif is_function(value):
            self.function(indent, key, value, qualname, (), "method")
        elif key == "__hash__" and value is None:
            classvar = self.typing_name("ClassVar")
            self.emit(indent, f"__hash__: {classvar}[None]  # type: ignore[assignment]")
        elif isinstance(value, (types.MethodDescriptorType, types.WrapperDescriptorType,
                                types.GetSetDescriptorType, types.MemberDescriptorType)):
            self.fail(f"a descriptor of {type(value).__name__} that a stub cannot state")
        else:
            self.counts["class attributes"] += 1
            classvar = self.typing_name("ClassVar")
            if isinstance(value, type):
                self.emit(indent, f"{key}: {classvar}[type[{self.ref(value)}]]")
            else:
                self.emit(indent, f"{key}: {classvar}[{self.value_type(value)}]")

    def classify(self, key, value):
        """What the stub writes for a module namespace entry, or None for what it leaves out."""
        if isinstance(value, types.ModuleType):
            return None
        # A union alias is left out as typing's other aliases are; from 3.14 on it is a
        # types.UnionType, no longer callable.
        if isinstance(value, types.UnionType):
            return None
        module = getattr(value, "__module__", None) if (
            isinstance(value, type) or callable(value)) else None
        if isinstance(value, type) and module == self.name:
            return "class" if value.__qualname__ == key else "alias"
        if is_function(value) and module == self.name:
            return "function"
        if isinstance(value, typing.TypeVar):
            return None if getattr(typing, value.__name__, None) is value else "typevar"
        if module is not None:
            # The kit's own names from another module stay importable from this one.
            if module.startswith("tarnel.") and module != self.name and "." not in getattr(
                    value, "__qualname__", "."):
                return "reexport"
            return None
        return "logger" if isinstance(value, logging.Logger) else "constant"

    def module_entry(self, key, value):
        self.member = key
        kind = self.classify(key, value)
        if kind == "class":
            self.lines.append("")
            self.klass("", value)
        elif kind == "alias":
            self.emit("", f"{key} = {self.ref(value)}")
        elif kind == "function":
            self.lines.append("")
            self.function("", key, value, key)
        elif kind == "typevar":
            args = [repr(value.__name__)] + [self.annotation(c) for c in value.__constraints__]
            if value.__bound__ is not None:
                args.append(f"bound={self.annotation(value.__bound__)}")
            self.emit("", f'{key} = {self.typing_name("TypeVar")}({", ".join(args)})')
        elif kind == "reexport":
            self.lines.append(f"from {value.__module__} import {value.__qualname__} as {key}")
        elif kind == "logger":
            self.emit("", f"{key}: {self.ref(logging.Logger)}")
        elif kind == "constant":
            self.counts["constants"] += 1
            self.emit("", f"{key}: {self.value_type(value)}")

    def write(self):
        for key, value in self.namespace.items():
            if key in MODULE_MACHINERY:
                continue
            self.module_entry(key, value)
        unused = self.types.unused()
        if unused:
            self.fail("the type table's entries name no member: " + ", ".join(unused))
        stale = sorted(set(self.docs) - self.docs_used)
        if stale:
            self.member = stale[0]
            self.fail(f"no member of that name for the docstrings of {DOCS.relative_to(ROOT)}: "
                      + ", ".join(stale))
        header = []
        if self.module.__doc__:
            header.append(quote_doc(self.module.__doc__, ""))
            header.append("")
        for module in sorted(self.module_imports):
            header.append(f"import {module}")
        by_module = collections.defaultdict(list)
        for local, (module, name) in self.imports.items():
            by_module[module].append(name if local == name else f"{name} as {local}")
        for module in sorted(by_module):
            if module == self.name:
                continue
            header.append(f"from {module} import {', '.join(sorted(by_module[module]))}")
        reexports = [line for line in self.lines if line.startswith("from ")]
        body = [line for line in self.lines if not line.startswith("from ")]
        text = "\n".join(header + reexports + [""] + body).strip("\n") + "\n"
        return re.sub(r"\n{3,}", "\n\n", text)


def picked_file():
    import tarnel.core

    def picked(member):
        args = typing.get_args(member) if typing.get_origin(member) is tuple else (member,)
        return all(a is tarnel.core.File for a in args)
    return picked


def picked_frame():
    frame = importlib.import_module("pandas").DataFrame
    return lambda member: member is frame


# Flags that choose one side of a result's union, with the test of a member on the side of True:
# `as_file=True` gives a File where the default is a stream, `as_pandas=True` data frames.
SPLIT_FLAGS = {"as_file": picked_file, "as_pandas": picked_frame}


def split_union(ann, picked, side):
    """`ann` with its first union kept to the members on `side` (None kept on both); None where
    the union has no member on one side."""
    origin, args = typing.get_origin(ann), typing.get_args(ann)
    if origin is typing.Union or origin is types.UnionType:
        kept = [a for a in args if a is type(None) or picked(a) == side]
        if all(a is type(None) for a in kept):
            return None
        return kept[0] if len(kept) == 1 else typing.Union[tuple(kept)]
    for index, arg in enumerate(args):
        inner = split_union(arg, picked, side)
        if inner is not None:
            new = args[:index] + (inner,) + args[index + 1:]
            if isinstance(ann, types.GenericAlias):
                return types.GenericAlias(origin, new)
            return ann.copy_with(new)
    return None


def admits_none(text):
    parts = [p.strip() for p in split_top(text)]
    return "None" in parts or text in ("Any", "object") or text.endswith(".Any")


def split_top(text):
    """The members of a top-level union text."""
    depth, start, parts = 0, 0, []
    for i, ch in enumerate(text):
        if ch in "[(":
            depth += 1
        elif ch in "])":
            depth -= 1
        elif ch == "|" and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


def stub_path(name):
    parts = name.split(".")
    return SOURCES.joinpath(*parts[:-1], parts[-1] + ".pyi")


def generate(names):
    """Every module's stub text, by path; raises StubError on the first failure."""
    stubs = {}
    totals = collections.Counter()
    anys = collections.Counter()
    for name in names:
        try:
            module = importlib.import_module(name)
        except Exception as error:
            raise StubError(f"{name}: the module fails to import ({type(error).__name__}: "
                            f"{error})") from error
        stub = Stub(module)
        stubs[stub_path(name)] = stub.write()
        totals.update(stub.counts)
        anys.update(stub.anys)
    totals["modules"] = len(names)
    return stubs, totals, anys


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the stubs on disk instead of writing them")
    parser.add_argument("--summary", action="store_true", help="print what the stubs describe")
    args = parser.parse_args(argv)
    try:
        stubs, totals, anys = generate(compiled_modules())
    except StubError as error:
        print(f"stubgen: {error}", file=sys.stderr)
        return 2
    if args.summary:
        for key, count in sorted(totals.items()):
            print(f"{key}: {count}")
        for reason, count in sorted(anys.items()):
            print(f"Any ({reason}): {count}")
    known = {p for p in SOURCES.rglob("*.pyi")}
    stale = sorted(str(p.relative_to(ROOT)) for p, text in stubs.items()
                   if not p.exists() or p.read_text(encoding="utf-8") != text)
    extra = sorted(str(p.relative_to(ROOT)) for p in known - set(stubs))
    if args.check:
        if stale or extra:
            print("stale stubs: " + ", ".join(stale + extra), file=sys.stderr)
            print(f"regenerate them with: {COMMAND}", file=sys.stderr)
            return 1
        return 0
    for path, text in stubs.items():
        if str(path.relative_to(ROOT)) in stale:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
    for name in extra:
        (ROOT / name).unlink()
    print(f"{len(stubs)} stubs, {len(stale)} rewritten, {len(extra)} removed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
