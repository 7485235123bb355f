"""Fixtures shared by every test folder."""

import abc
import gc
import importlib
import importlib.util
import os
import sys
import time as real_time
import tracemalloc
from pathlib import Path

import pytest
from hypothesis import HealthCheck, settings

# devplatform lives at the repository root and is not installed.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

import devplatform  # noqa: E402
import tarnel.core  # noqa: E402

from tests.scale import DIVISOR, examples  # noqa: E402
from tests.stubcheck import (  # noqa: E402, F401 - the stub check's option and hooks
    pytest_addoption,
    pytest_configure,
    pytest_runtest_call,
    pytest_runtest_makereport,
    pytest_runtest_setup,
    pytest_runtest_teardown,
    pytest_sessionfinish,
)
from tests.stubcheck import pytest_terminal_summary as stub_check_summary  # noqa: E402

BINDTEST_REASON = ("the binding layer's test modules (tarnel._bindtest*) are not installed: "
                   "build with TARNEL_BUILD_TESTS=ON, as scripts/test.sh does")


class _SkipMissingTestModules:
    """Last on the import path where the binding layer's test modules are not installed: importing
    one skips the test file or test that imports it, and the rest of the suite runs."""

    @staticmethod
    def find_spec(name, path=None, target=None):
        if name.startswith("tarnel._bindtest"):
            pytest.skip(BINDTEST_REASON, allow_module_level=True)
        return None


if importlib.util.find_spec("tarnel._bindtest") is None:
    sys.meta_path.append(_SkipMissingTestModules())

# Property tests are differential checks, not searches: the same bounded set of examples on every
# run, so the suite stays fast and a failure reproduces. scripts/fuzz.sh does the searching.
settings.register_profile(
    "kit",
    derandomize=True,
    max_examples=examples(200),
    deadline=None,
    database=None,
    suppress_health_check=[HealthCheck.too_slow, HealthCheck.function_scoped_fixture],
)
settings.load_profile("kit")


def pytest_collection_modifyitems(config, items):
    """Under the scripts' sharded runs (TARNEL_SHARD="index/count"), keeps this shard's tests: the
    cases of a parametrized test dealt round in turn, the other tests whole files at a time, each
    file to the shard with the fewest tests so far."""
    shard = os.environ.get("TARNEL_SHARD")
    if not shard:
        return
    index, count = map(int, shard.split("/"))
    loads = [0] * count
    owner = {}
    files = {}
    for item in items:
        if hasattr(item, "callspec"):
            owner[item.nodeid] = len(owner) % count
            loads[owner[item.nodeid]] += 1
        else:
            files.setdefault(item.path, []).append(item)
    for path in sorted(files, key=lambda path: (-len(files[path]), str(path))):
        lightest = loads.index(min(loads))
        loads[lightest] += len(files[path])
        for item in files[path]:
            owner[item.nodeid] = lightest
    kept = [item for item in items if owner[item.nodeid] == index]
    dropped = [item for item in items if owner[item.nodeid] != index]
    if dropped:
        config.hook.pytest_deselected(items=dropped)
        items[:] = kept


def pytest_terminal_summary(terminalreporter):
    """Under the sharded runs, writes this shard's counts (passed, failed, skipped, errors, as its
    summary line counts them) to TARNEL_SHARD_COUNTS, for the scripts' total over every shard;
    then the stub check's summary, where it runs."""
    stub_check_summary(terminalreporter)
    path = os.environ.get("TARNEL_SHARD_COUNTS")
    if not path:
        return
    stats = terminalreporter.stats
    counts = [sum(getattr(report, "count_towards_summary", True) for report in stats.get(key, ()))
              for key in ("passed", "failed", "skipped", "error")]
    Path(path).write_text(" ".join(map(str, counts)) + "\n")


@pytest.fixture(scope="session")
def sanitized():
    """True in a run at a smaller scale (TARNEL_TEST_SCALE, which scripts/sanitize.sh sets, where
    every call is several times slower): big inputs and long loops that repeat one path shrink
    there (LeakSanitizer reports unreachable blocks itself)."""
    return DIVISOR > 1


@pytest.fixture(scope="session")
def grows_as():
    """check(run, make, size, power=1, ratio=4): run(make(ratio * size)) takes at most 2.5 times
    ratio ** power as long as run(make(size)), each timed at its best of three. Linear work
    (power 1) at four times the size takes four times as long, quadratic sixteen: the growth is
    compared, never a time, so a slow or loaded machine passes. A pause that spoils one
    comparison is measured twice more before the check fails."""

    def best(run, argument):
        times = []
        for _ in range(3):
            start = real_time.perf_counter()
            run(argument)
            times.append(real_time.perf_counter() - start)
        return min(times)

    def check(run, make, size, power=1, ratio=4):
        small, large = make(size), make(ratio * size)
        bound = 2.5 * ratio**power
        for _ in range(3):
            growth = best(run, large) / max(best(run, small), 1e-6)
            if growth < bound:
                return
        pytest.fail(f"{growth:.1f} times as long at {ratio} times the size (at most {bound})")

    return check


@pytest.fixture(scope="session")
def flat_memory():
    """check(call, rounds, warm_up, ...): repeated calls of `call()` keep the number of live
    objects, the traced memory and the reference counts of `shared` objects flat.

    After `warm_up` calls, tracing starts; a first traced window of `settle` calls (a quarter of
    `rounds` unless given) takes the one-time growth of shared tables (a dictionary resizing, an
    interpreter cache filling). Such growth can also fall into later windows, shrinking as it
    settles, while a leak grows by as much in every window: up to `windows` windows of `rounds`
    calls follow, and the check fails only when each of them grew by more than `memory` bytes.
    At the end at most `objects` more objects are alive, and each of `shared` holds at most
    `references` more references (caches of the interpreter may hold a few)."""

    def check(call, rounds, warm_up, *, settle=None, windows=3, memory=16 * 1024, objects=20,
              shared=(), references=4):
        for _ in range(warm_up):
            call()
        gc.collect()
        held = [sys.getrefcount(o) for o in shared]
        alive = len(gc.get_objects())
        tracemalloc.start()
        try:
            for _ in range(rounds // 4 if settle is None else settle):
                call()
            gc.collect()
            settled = tracemalloc.get_traced_memory()[0]
            growth = []
            for _ in range(windows):
                for _ in range(rounds):
                    call()
                gc.collect()
                now = tracemalloc.get_traced_memory()[0]
                growth.append(now - settled)
                settled = now
                if growth[-1] <= memory:
                    break
        finally:
            tracemalloc.stop()
        grown = len(gc.get_objects()) - alive
        assert grown <= objects, f"{grown} more live objects after {rounds} calls"
        assert min(growth) <= memory, f"{growth} bytes still allocated after each {rounds} calls"
        counts = [sys.getrefcount(o) for o in shared]
        assert all(now - before <= references for now, before in zip(counts, held)), (counts, held)

    return check


@pytest.fixture(scope="session")
def abstract_refusal():
    """The running interpreter's text for instantiating class `name` while the abstract members
    `names` stay unimplemented: read from a plain ABCMeta class refused the same way."""

    def text(name, *names):
        cls = abc.ABCMeta(name, (), dict.fromkeys(names, abc.abstractmethod(lambda self: None)))
        with pytest.raises(TypeError) as refused:
            cls()
        return str(refused.value)

    return text


@pytest.fixture(scope="session")
def _platform_server():
    with devplatform.Platform() as server:
        yield server


@pytest.fixture
def platform(_platform_server, monkeypatch):
    """A running devplatform, emptied, with the kit's endpoint and job token pointing at it."""
    _platform_server.reset()
    monkeypatch.setenv("TARNEL_API_ENDPOINT", _platform_server.url)
    monkeypatch.setattr(tarnel.core._Context, "job_token", _platform_server.token)
    # One mapping for the life of the process, emptied in place per job: the API client binds
    # it when it is imported.
    cache = tarnel.core._Context.api_local_cache
    cache.clear()
    yield _platform_server
    cache.clear()
    errors, _platform_server.errors = _platform_server.errors, []
    if errors:
        pytest.fail(f"devplatform raised inside a request: {errors[0]!r}", pytrace=False)


class VirtualClock:
    """Stands in for the `time` module: `time()` gives virtual seconds, `sleep` advances them."""

    def __init__(self, monkeypatch, start=1_700_000_000.0):
        self._monkeypatch = monkeypatch
        self.now = start
        self.sleeps = []

    def time(self):
        return self.now

    monotonic = perf_counter = time

    def sleep(self, seconds):
        self.sleeps.append(seconds)
        self.now += seconds

    def advance(self, seconds):
        self.now += seconds

    def install(self, module):
        """Replace `module.time` (a module or its dotted name) by this clock for the test."""
        if isinstance(module, str):
            module = importlib.import_module(module)
        self._monkeypatch.setattr(module, "time", self)
        return self

    def __getattr__(self, name):
        return getattr(real_time, name)


@pytest.fixture
def clock(monkeypatch):
    """A virtual clock; `clock.install(module)` makes that module's `time` use it."""
    return VirtualClock(monkeypatch)
