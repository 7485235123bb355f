#!/usr/bin/env bash
# Builds the kit with AddressSanitizer and UndefinedBehaviorSanitizer, in a build directory and
# virtual environment of its own, and runs the whole test suite under them. Arguments go to pytest.
# Any sanitizer report, in pytest or in a process a test starts, fails the run.
venv_name=.venv-sanitize
build_name=sanitize-
build_settings=(install.strip=false)
build_time="about 8 minutes on 2 cores, 3 minutes on 13"
phase_kind=sanitizers
source "$(dirname "$0")/env.sh"
install_package "[test]" TARNEL_BUILD_TESTS=ON TARNEL_SANITIZE=ON
cd "$root"

# ASan and LeakSanitizer write their reports to files, so that reports of subprocesses are seen
# even where a test reads the subprocess's standard error. UBSan only writes to standard error:
# pytest captures at the sys level only, so a report that stops pytest is not swallowed.
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT

# The interpreter is not instrumented, so the runtime is preloaded into pytest, and the C++ runtime
# with it so that its exception interceptor finds the real __cxa_throw. The interpreter's
# allocator hands its blocks to malloc so that ASan sees the objects too.
pytest_preload="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libstdc++.so)"
export PYTHONMALLOC=malloc
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The interpreter's C recursion limit assumes its own frames on an 8 MB stack; the kit's frames
# are several times larger under ASan, so the deep-recursion tests get a 64 MB stack where the
# hard limit allows it.
ulimit -s 65536 2>/dev/null || true
# Fewer generated examples and smaller big inputs (tests/scale.py): the same cases, at a quarter.
export TARNEL_TEST_SCALE=${TARNEL_TEST_SCALE:-4}
# The stubs and type checkers (tests/typing) run in the plain runs; they check no memory.
export TARNEL_SANITIZE=1
status=0

# The whole suite under ASan and UBSan. Allocation stacks take the fast unwinder, which stops at
# the first interpreter frame (the interpreter has no frame pointers); an error's own stack is
# still unwound in full.
export ASAN_OPTIONS="detect_leaks=0:log_path=$reports/asan"
timed tests run_pytest --capture=sys "$@" || status=$?

# The leak check, over the tests that repeat the kit's calls (or the caller's selection): leak
# stacks need the slow unwinder to reach the kit's frames and the interpreter functions that the
# suppressions name, which makes every allocation several times dearer. LeakSanitizer judges
# what is left unreachable at exit, so the memory loops repeat each call a few times only
# (TARNEL_LEAK_CHECK, tests/scale.py); the runs above measured their growth.
[ $# -gt 0 ] || set -- tests/test_leaks.py tests/*/test_memory.py
export TARNEL_LEAK_CHECK=1
# LeakSanitizer's own tracer sometimes fails at a process's exit: the check then runs again
# (leak_retry.sh), and the worst exit code of its attempts counts.
source "$root/scripts/leak_retry.sh"
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=10"
ASAN_OPTIONS+=":log_path=$reports/leaks"
code=0
retry_leak_check "$reports" timed "leak check" run_pytest --capture=sys "$@" || code=$?
[ "$code" -eq 0 ] || status=$code

if compgen -G "$reports/*" > /dev/null; then
  cat "$reports"/* >&2
  echo "sanitize.sh: sanitizer reports above" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
