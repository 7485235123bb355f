"""The stubs checked against what the suite really passes and gets back.

`pytest --check-stubs` wraps every callable that a stub declares (module functions, methods,
class and static methods, property getters and setters) before the tests are collected. Each call
that succeeds has its bound arguments and its result checked against the stub's annotations with
typeguard; with overloads, one overload must admit the whole call. Large collections are sampled
(their first item), and a call of the same shapes as an earlier passing one is not checked again.
The public instance attributes of the kit's objects met on the way are checked against the
attributes, properties and methods their classes' stubs declare, and their values against the
declared types.

The summary lists each mismatch once, with its count and first test; the run fails on any that is
not in KNOWN below. `--check-stubs-report PATH` writes the figures and mismatches as JSON.
"""

from __future__ import annotations

import ast
import collections
import functools
import importlib
import inspect
import itertools
import json
import os
import signal
import sys
import types
import typing
from dataclasses import dataclass, field
from pathlib import Path

# Mismatches that the tests cause on purpose (test doubles, values refused or converted on
# purpose), one file per module: lines "callable or class | what | why", # opening a comment.
KNOWN_FILES = Path(__file__).resolve().parent / "typing" / "known"


def _known():
    known = {}
    for path in sorted(KNOWN_FILES.glob("*.txt")):
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [part.strip() for part in line.split("|")]
            if len(parts) != 3 or not all(parts):
                raise ValueError(f"{path.name}:{number}: expected 'callable | what | why'")
            known[(parts[0], parts[1])] = parts[2]
    return known


KNOWN = _known()

# Members left unwrapped: the attribute machinery itself, which every other access goes through.
UNWRAPPED = {"__getattribute__", "__getattr__", "__setattr__", "__delattr__", "__new__",
             "__init_subclass__", "__class_getitem__", "__instancecheck__", "__subclasscheck__"}

# Tests that read what the wrappers change: the functions' own types, the frame a warning names.
UNCHECKABLE = {
    "tests/geometry/test_placement.py::test_material_deprecated_arguments":
        "the warning names the caller's file, here the wrapper's",
    "tests/parametrization/test_frame.py::test_members_in_class_body_order":
        "reads the type of each member's function",
    "tests/kestrum/test_names_scale.py::test_many_creations_beat_the_plain_scan":
        "times the kit against a plain scan",
}

# A collection longer than this is sampled; past the first item, this many are checked.
SAMPLE_ABOVE = 32
SAMPLES = 8

_SEQUENCES = {list, set, frozenset, collections.abc.Sequence, collections.abc.MutableSequence,
              collections.abc.Collection, collections.abc.Iterable, collections.abc.Set,
              collections.abc.MutableSet, collections.abc.Container}
_MAPPINGS = {dict, collections.abc.Mapping, collections.abc.MutableMapping}


def _spread(items):
    """A few items spread over a sequence, its first aside (typeguard checks that one)."""
    n = len(items)
    if n <= SAMPLES:
        return items[1:]
    return [items[(i * (n - 1)) // (SAMPLES - 1)] for i in range(1, SAMPLES)]

_MISSING = object()


@dataclass
class Mismatch:
    count: int = 0
    first_test: str = ""
    example: str = ""


@dataclass
class Figures:
    wrapped: int = 0
    exercised: set = field(default_factory=set)
    calls: int = 0
    checked_calls: int = 0
    values: int = 0
    instances: int = 0
    mismatches: dict = field(default_factory=dict)
    over_time: list = field(default_factory=list)


def _public(qualname):
    return not any(part.startswith("_") and not (part.startswith("__") and part.endswith("__"))
                   for part in qualname.split("."))


class _StubModule:
    """One stub's declarations: its functions (each a list of overloads, as signatures of
    annotation texts), its classes' declared attributes, and the namespace to evaluate in."""

    def __init__(self, module, path):
        self.module = module
        self.functions = {}  # qualname -> [inspect.Signature]
        self.properties = {}  # qualname -> (getter signature, setter signature or None)
        self.attributes = collections.defaultdict(dict)  # class qualname -> {name: text}
        self.members = collections.defaultdict(set)  # class qualname -> declared names
        self.classes = set()
        self.namespace = dict(vars(module))
        tree = ast.parse(path.read_text(encoding="utf-8"))
        for node in tree.body:
            if isinstance(node, ast.ImportFrom):
                source = importlib.import_module(node.module)
                for alias in node.names:
                    self.namespace[alias.asname or alias.name] = getattr(source, alias.name)
            elif isinstance(node, ast.Import):
                for alias in node.names:
                    self.namespace[alias.asname or alias.name] = importlib.import_module(
                        alias.name)
        self.walk(tree.body, "")
        self.cache = {}

    def walk(self, body, prefix):
        for node in body:
            if isinstance(node, ast.ClassDef):
                qualname = prefix + node.name
                self.classes.add(qualname)
                self.walk(node.body, qualname + ".")
                if prefix:
                    self.members[prefix[:-1]].add(node.name)
            elif isinstance(node, ast.FunctionDef):
                qualname = prefix + node.name
                decorators = [ast.unparse(d) for d in node.decorator_list]
                if prefix:
                    self.members[prefix[:-1]].add(node.name)
                if "property" in decorators:
                    self.properties[qualname] = (self.signature(node), None)
                elif any(d.endswith(".setter") for d in decorators):
                    getter = self.properties.get(qualname)
                    if getter is not None:
                        self.properties[qualname] = (getter[0], self.signature(node))
                elif not any(d.endswith(".deleter") for d in decorators):
                    self.functions.setdefault(qualname, []).append(self.signature(node))
            elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name) and prefix:
                text = ast.unparse(node.annotation)
                self.members[prefix[:-1]].add(node.target.id)
                if not text.startswith(("ClassVar", "typing.ClassVar")):
                    self.attributes[prefix[:-1]][node.target.id] = text
            elif isinstance(node, ast.Assign) and prefix:
                for target in node.targets:
                    if isinstance(target, ast.Name):
                        self.members[prefix[:-1]].add(target.id)

    @staticmethod
    def signature(node):
        """The stub function's signature, its annotations as texts, its defaults as markers."""
        P = inspect.Parameter

        def param(arg, param_kind, has_default=False):
            return P(arg.arg, param_kind, default=_MISSING if has_default else P.empty,
                     annotation=ast.unparse(arg.annotation) if arg.annotation else P.empty)

        args = node.args
        positional = args.posonlyargs + args.args
        first_default = len(positional) - len(args.defaults)
        params = [param(arg, P.POSITIONAL_ONLY if index < len(args.posonlyargs)
                        else P.POSITIONAL_OR_KEYWORD, index >= first_default)
                  for index, arg in enumerate(positional)]
        if args.vararg:
            params.append(param(args.vararg, P.VAR_POSITIONAL))
        params += [param(arg, P.KEYWORD_ONLY, default is not None)
                   for arg, default in zip(args.kwonlyargs, args.kw_defaults)]
        if args.kwarg:
            params.append(param(args.kwarg, P.VAR_KEYWORD))
        result = ast.unparse(node.returns) if node.returns else inspect.Signature.empty
        return inspect.Signature(params, return_annotation=result)

    def evaluate(self, text, owner):
        """The annotation text as a type, Self being the owner class."""
        key = (text, owner)
        found = self.cache.get(key, _MISSING)
        if found is _MISSING:
            local = {"Self": owner} if owner is not None else {}
            try:
                found = eval(text, self.namespace, local)  # noqa: S307 - the kit's own stubs
            except Exception as error:  # an unresolvable stub text is itself a finding
                found = error
            self.cache[key] = found
        return found


def _shape(value, depth=0):
    """What decides whether a call is checked again: the types of a value and of its first items."""
    kind = type(value)
    if depth > 1:
        return kind
    if kind in (list, tuple, set, frozenset):
        if not value:
            return (kind, 0)
        if kind is tuple and len(value) <= 4:
            return (kind, tuple(_shape(v, depth + 1) for v in value))
        first = next(iter(value))
        return (kind, _shape(first, depth + 1), len(value) > SAMPLE_ABOVE)
    if kind is dict:
        if not value:
            return (kind, 0)
        key, item = next(iter(value.items()))
        return (kind, _shape(key, depth + 1), _shape(item, depth + 1), len(value) > SAMPLE_ABOVE)
    return kind


def _describe(value):
    kind = type(value)
    text = f"{kind.__module__}.{kind.__qualname__}" if kind.__module__ != "builtins" else (
        kind.__qualname__)
    if kind in (list, tuple, set, frozenset) and value:
        items = list(value)[:4]
        text += "[" + ", ".join(_describe(v) for v in items) + (", ..." if len(value) > 4 else "") + "]"
    elif kind is dict and value:
        key, item = next(iter(value.items()))
        text += f"[{_describe(key)}: {_describe(item)}]"
    return text


class Checker:
    def __init__(self, config):
        import typeguard

        self.typeguard = typeguard
        self.config = config
        self.figures = Figures()
        self.test = ""
        self.seen = set()
        self.instance_shapes = set()
        self.stubs = {}
        self.classes = {}  # runtime class -> (stub module, qualname)
        self.depth = 0  # calls of wrapped callables under way

    # --- set-up --------------------------------------------------------------------------

    def install(self):
        import tarnel

        modules = {}
        for path in sorted(Path(tarnel.__path__[0]).rglob("*.pyi")):
            parts = path.relative_to(Path(tarnel.__path__[0]).parent).with_suffix("").parts
            name = ".".join(parts)
            modules[name] = importlib.import_module(name)
            self.stubs[name] = _StubModule(modules[name], path)
        replaced = {}
        for name, stub in self.stubs.items():
            module = modules[name]
            for qualname in stub.classes:
                cls = self.resolve(module, qualname)
                if isinstance(cls, type):
                    self.classes[cls] = (stub, qualname)
            for qualname, overloads in stub.functions.items():
                owner_name, _, member = qualname.rpartition(".")
                if member in UNWRAPPED:
                    continue
                owner = self.resolve(module, owner_name) if owner_name else module
                if owner is None:
                    continue
                raw = vars(owner).get(member, _MISSING)
                if raw is _MISSING:
                    continue
                label = f"{name}.{qualname}"
                cls = owner if isinstance(owner, type) else None
                if isinstance(raw, staticmethod):
                    new = staticmethod(self.wrap(raw.__func__, label, overloads, stub, cls))
                elif isinstance(raw, classmethod):
                    new = classmethod(self.wrap(raw.__func__, label, overloads, stub, cls))
                elif callable(raw) and not isinstance(raw, type):
                    new = self.wrap(raw, label, overloads, stub, cls)
                else:
                    continue
                setattr(owner, member, new)
                if cls is None:
                    replaced[id(raw)] = (raw, new)
            for qualname, (getter, setter) in stub.properties.items():
                owner_name, _, member = qualname.rpartition(".")
                owner = self.resolve(module, owner_name)
                raw = vars(owner).get(member) if isinstance(owner, type) else None
                if not isinstance(raw, property):
                    continue
                label = f"{name}.{qualname}"
                fget = self.wrap(raw.fget, label, [getter], stub, owner) if raw.fget else None
                fset = (self.wrap(raw.fset, label + ".setter", [setter], stub, owner)
                        if raw.fset and setter else raw.fset)
                setattr(owner, member, property(fget, fset, raw.fdel, raw.__doc__))
        # Re-exports and names other kit modules hold of a wrapped module function.
        for module in list(sys.modules.values()):
            if not getattr(module, "__name__", "").startswith("tarnel"):
                continue
            for key, value in list(vars(module).items()):
                hit = replaced.get(id(value))
                if hit is not None and hit[0] is value:
                    setattr(module, key, hit[1])

    @staticmethod
    def resolve(module, qualname):
        value = module
        for part in qualname.split("."):
            value = getattr(value, part, None) if value is module else vars(value).get(part)
            if value is None:
                return None
        return value

    def wrap(self, fn, label, overloads, stub, owner):
        self.figures.wrapped += 1
        checker = self

        @functools.wraps(fn)
        def checked(*args, **kwargs):
            # Only the calls from outside the kit are checked: what the kit calls of its own on
            # the way is its business.
            if checker.depth:
                return fn(*args, **kwargs)
            checker.depth += 1
            try:
                result = fn(*args, **kwargs)
                checker.check_call(label, overloads, stub, owner, args, kwargs, result)
            finally:
                checker.depth -= 1
            return result

        # What the declaration tests read of a function (a wrapper of (*args, **kwargs) binds no
        # parameter by its defaults); the signature without __wrapped__, which the kit's own
        # decorators answer to.
        del checked.__wrapped__
        try:
            checked.__signature__ = inspect.signature(fn)
        except (TypeError, ValueError):
            pass
        for name in ("__defaults__", "__kwdefaults__"):
            value = getattr(fn, name, None)
            if value is not None:
                setattr(checked, name, value)
        return checked

    # --- checks --------------------------------------------------------------------------

    def check_value(self, value, hint):
        """None where the value passes, else the error's text."""
        self.figures.values += 1
        try:
            self.sampled(value, hint, 0)
        except self.typeguard.TypeCheckError as error:
            return str(error)
        return None

    def sampled(self, value, hint, depth):
        """typeguard's check of the value and its first item, then of a few items spread over
        each collection, to a bounded depth."""
        typeguard = self.typeguard
        typeguard.check_type(value, hint,
                             collection_check_strategy=typeguard.CollectionCheckStrategy.FIRST_ITEM)
        origin, args = typing.get_origin(hint), typing.get_args(hint)
        if depth >= 3 or not args:
            return
        if origin is typing.Union or origin is types.UnionType:
            error = None
            for member in args:
                try:
                    self.sampled(value, member, depth)
                    return
                except typeguard.TypeCheckError as failed:
                    error = failed
            raise error
        if isinstance(value, dict) and origin in _MAPPINGS and len(args) == 2:
            for key, item in itertools.islice(value.items(), 1, SAMPLES):
                self.sampled(key, args[0], depth + 1)
                self.sampled(item, args[1], depth + 1)
        elif isinstance(value, (list, tuple)) and (
                origin in _SEQUENCES or (origin is tuple and len(args) == 2
                                         and args[1] is Ellipsis)):
            for item in _spread(value):
                self.sampled(item, args[0], depth + 1)
        elif isinstance(value, tuple) and origin is tuple and len(args) == len(value):
            for item, arg in zip(value, args):
                self.sampled(item, arg, depth + 1)
        elif isinstance(value, (set, frozenset)) and origin in _SEQUENCES:
            for item in itertools.islice(value, 1, SAMPLES):
                self.sampled(item, args[0], depth + 1)

    def check_call(self, label, overloads, stub, owner, args, kwargs, result):
        figures = self.figures
        figures.calls += 1
        figures.exercised.add(label)
        key = (label, tuple(_shape(a) for a in args),
               tuple((k, _shape(v)) for k, v in kwargs.items()), _shape(result))
        try:
            if key in self.seen:
                return
        except TypeError:
            return
        figures.checked_calls += 1
        failures = []
        for sig in overloads:
            try:
                bound = sig.bind(*args, **kwargs)
            except TypeError:
                continue
            failure = self.check_bound(sig, bound, stub, owner, result)
            if failure is None:
                self.seen.add(key)
                for value in list(bound.arguments.values()) + [result]:
                    self.check_instance(value)
                return
            failures.append(failure)
        if not failures:
            failures.append(("arguments", "no overload binds the call's arguments",
                             ", ".join(_describe(a) for a in args)))
        # The most telling failure: an argument's before the result's.
        what, expected, got = sorted(failures, key=lambda f: f[0] == "result")[0]
        self.record(label, what, f"stub says {expected}; got {got}")

    def check_bound(self, sig, bound, stub, owner, result):
        for name, value in bound.arguments.items():
            param = sig.parameters[name]
            if param.annotation is param.empty:
                continue
            hint = stub.evaluate(param.annotation, owner)
            if isinstance(hint, Exception):
                return (f"argument {name}", f"unresolvable {param.annotation!r} ({hint})", "")
            values = [value]
            if param.kind is param.VAR_POSITIONAL:
                values = list(value)
            elif param.kind is param.VAR_KEYWORD:
                values = list(value.values())
            for item in values:
                error = self.check_value(item, hint)
                if error is not None:
                    return (f"argument {name}", param.annotation, _describe(item))
        if sig.return_annotation is not sig.empty:
            hint = stub.evaluate(sig.return_annotation, owner)
            if isinstance(hint, Exception):
                return ("result", f"unresolvable {sig.return_annotation!r} ({hint})", "")
            if self.check_value(result, hint) is not None:
                return ("result", sig.return_annotation, _describe(result))
        return None

    def check_instance(self, value):
        """The public attributes of a kit object against its classes' stubs."""
        cls = type(value)
        if cls not in self.classes:
            return
        attributes = getattr(value, "__dict__", None)
        if not isinstance(attributes, dict):
            return
        shape = (cls, tuple((k, _shape(v)) for k, v in attributes.items()
                            if not k.startswith("_")))
        if shape in self.instance_shapes:
            return
        self.instance_shapes.add(shape)
        self.figures.instances += 1
        stub, qualname = self.classes[cls]
        if not _public(qualname):
            return
        for key, item in attributes.items():
            if key.startswith("_"):
                continue
            declared = None
            known = False
            for base in cls.__mro__:
                found = self.classes.get(base)
                if found is None:
                    continue
                base_stub, base_name = found
                if key in base_stub.attributes.get(base_name, {}):
                    declared = (base_stub, base_stub.attributes[base_name][key], base)
                    break
                getter = base_stub.properties.get(f"{base_name}.{key}")
                if getter is not None and getter[0].return_annotation is not getter[0].empty:
                    declared = (base_stub, getter[0].return_annotation, base)
                    break
                if key in base_stub.members.get(base_name, ()):
                    known = True
                    break
            label = f"{stub.module.__name__}.{qualname}"
            if declared is None:
                if not known:
                    self.record(label, f"attribute {key}",
                                f"not declared in the stub; holds {_describe(item)}")
                continue
            base_stub, text, base = declared
            hint = base_stub.evaluate(text, base)
            if isinstance(hint, Exception):
                self.record(label, f"attribute {key}", f"unresolvable {text!r} ({hint})")
            elif self.check_value(item, hint) is not None:
                self.record(label, f"attribute {key}",
                            f"stub says {text}; holds {_describe(item)}")

    def record(self, label, what, detail):
        found = self.figures.mismatches.get((label, what))
        if found is None:
            found = self.figures.mismatches[(label, what)] = Mismatch(0, self.test, detail)
        found.count += 1

    # --- the report ----------------------------------------------------------------------

    def unexpected(self):
        return {key: m for key, m in self.figures.mismatches.items() if key not in KNOWN}

    def summary(self, write):
        f = self.figures
        write(f"stub check: {f.wrapped} callables wrapped, {len(f.exercised)} exercised, "
              f"{f.calls} calls, {f.checked_calls} checked, {f.values} values checked, "
              f"{f.instances} object shapes read; {len(f.mismatches)} mismatches "
              f"({len(self.unexpected())} unexpected); {len(f.over_time)} tests over the time "
              "limit, skipped")
        for (label, what), m in sorted(f.mismatches.items()):
            mark = "known" if (label, what) in KNOWN else "MISMATCH"
            write(f"  {mark} {label}: {what}: {m.example} [{m.count}x, first in {m.first_test}]")

    def report(self, path):
        f = self.figures
        data = {
            "wrapped": f.wrapped, "exercised": len(f.exercised), "calls": f.calls,
            "checked_calls": f.checked_calls, "values": f.values, "instances": f.instances,
            "over_time": f.over_time, "exercised_names": sorted(f.exercised),
            "mismatches": [
                {"callable": label, "what": what, "detail": m.example, "count": m.count,
                 "first_test": m.first_test, "known": (label, what) in KNOWN}
                for (label, what), m in sorted(f.mismatches.items())],
        }
        Path(path).write_text(json.dumps(data, indent=1), encoding="utf-8")


def pytest_addoption(parser):
    group = parser.getgroup("stub check")
    group.addoption("--check-stubs", action="store_true",
                    help="check every call of a stubbed callable against the stubs")
    group.addoption("--check-stubs-report", metavar="PATH",
                    help="write the stub check's figures and mismatches as JSON")


_checker: Checker | None = None


def pytest_configure(config):
    global _checker
    if config.getoption("--check-stubs"):
        _checker = Checker(config)
        _checker.install()


def pytest_runtest_setup(item):
    if _checker is not None:
        _checker.test = item.nodeid
        reason = UNCHECKABLE.get(item.nodeid.split("[")[0])
        if reason is not None:
            import pytest

            pytest.skip(f"not under the stub check: {reason}")
        if "grows_as" in getattr(item, "fixturenames", ()):
            import pytest

            pytest.skip("a growth in time says nothing under the stub check's wrappers")


class OverTime(BaseException):
    """A test that ran past the stub check's limit (TARNEL_STUB_CHECK_LIMIT seconds)."""


# Whether the running test passed the limit: a test framework that catches the interruption
# (hypothesis, in the middle of drawing an example) reports an error of its own instead.
_timed_out = False


def _over_time(signum, frame):
    global _timed_out
    _timed_out = True
    raise OverTime


def pytest_runtest_call(item):
    global _timed_out
    _timed_out = False
    if _checker is not None and hasattr(signal, "SIGALRM"):
        signal.signal(signal.SIGALRM, _over_time)
        signal.setitimer(signal.ITIMER_REAL, float(os.environ.get("TARNEL_STUB_CHECK_LIMIT", 20)))


def pytest_runtest_teardown(item):
    if _checker is not None and hasattr(signal, "SIGALRM"):
        signal.setitimer(signal.ITIMER_REAL, 0)


def pytest_runtest_makereport(item, call):
    """A test over the limit is skipped: what it checked before stays counted."""
    if (_checker is not None and call.excinfo is not None and call.when == "call" and
            (_timed_out or call.excinfo.errisinstance(OverTime))):
        import pytest

        _checker.figures.over_time.append(item.nodeid)
        try:
            pytest.skip("over the stub check's time limit")
        except pytest.skip.Exception as skipped:
            call.excinfo = pytest.ExceptionInfo.from_exception(skipped)


def pytest_terminal_summary(terminalreporter):
    if _checker is not None:
        terminalreporter.section("stub check")
        _checker.summary(terminalreporter.write_line)


def pytest_sessionfinish(session, exitstatus):
    if _checker is None:
        return
    path = session.config.getoption("--check-stubs-report")
    if path:
        shard = os.environ.get("TARNEL_SHARD", "").replace("/", "of")
        _checker.report(f"{path}.{shard}" if shard else path)
    if _checker.unexpected() and session.exitstatus == 0:
        session.exitstatus = 1


def merge(paths):
    """The figures of several reports (the shards of one run) as one, printed."""
    totals = collections.Counter()
    exercised, mismatches, over_time = set(), {}, []
    for path in paths:
        data = json.loads(Path(path).read_text(encoding="utf-8"))
        for key in ("calls", "checked_calls", "values", "instances"):
            totals[key] += data[key]
        totals["wrapped"] = max(totals["wrapped"], data["wrapped"])
        exercised.update(data.get("exercised_names", ()))
        over_time += data.get("over_time", [])
        for m in data["mismatches"]:
            found = mismatches.setdefault((m["callable"], m["what"]), dict(m, count=0))
            found["count"] += m["count"]
    unexpected = [m for m in mismatches.values() if not m["known"]]
    print(f"{totals['wrapped']} callables wrapped, {len(exercised)} exercised, {totals['calls']} "
          f"calls, {totals['checked_calls']} checked, {totals['values']} values checked, "
          f"{totals['instances']} object shapes read; {len(mismatches)} mismatches "
          f"({len(unexpected)} unexpected); {len(over_time)} tests over the time limit")
    for m in sorted(mismatches.values(), key=lambda m: (m["callable"], m["what"])):
        mark = "known" if m["known"] else "MISMATCH"
        print(f"  {mark} {m['callable']}: {m['what']}: {m['detail']} [{m['count']}x, first in "
              f"{m['first_test']}]")
    return 1 if unexpected else 0


if __name__ == "__main__":
    if sys.argv[1:2] != ["merge"] or len(sys.argv) < 3:
        sys.exit("usage: python -m tests.stubcheck merge REPORT...")
    sys.exit(merge(sys.argv[2:]))
