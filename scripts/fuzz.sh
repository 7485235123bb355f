#!/usr/bin/env bash
# Coverage-guided fuzzing of the readers and writers, outside CI: the kit built with clang's
# coverage counters and AddressSanitizer in an environment of its own, then each harness of fuzz/
# run by atheris for the given time. A finding (an input that crashes, trips a sanitizer or breaks
# a harness's check) is saved in fuzz/findings/<harness>/ and becomes a test row.
#
# Usage: scripts/fuzz.sh [SECONDS per harness, default 60] [HARNESS...] (default: all of fuzz/)
# Needs clang 16 or newer, CLANG_VERSION picks it (Debian 12: apt-get install clang-19).
venv_name=.venv-fuzz
build_name=fuzz-
build_settings=(install.strip=false)
build_time="about 7 minutes on 2 cores, 2.5 minutes on 8"
seconds=${1:-60}
[ $# -eq 0 ] || shift
clang_version=${CLANG_VERSION:-19}
export CC=clang-$clang_version CXX=clang++-$clang_version
command -v "$CXX" > /dev/null || { echo "fuzz.sh: $CXX not found" >&2; exit 1; }
source "$(dirname "$0")/env.sh"
python -c 'import atheris' 2> /dev/null || pip_quiet install -c "$constraints" atheris
install_package "[test]" TARNEL_BUILD_TESTS=ON TARNEL_SANITIZE=ON TARNEL_FUZZ=ON
cd "$root"

harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || for file in fuzz/*.py; do
  name=$(basename "$file" .py)
  [ "$name" = common ] || harnesses+=("$name")
done

# The interpreter is not instrumented: the fuzzer's runtime comes first, with the C++ runtime so
# that its exception interceptor finds the real __cxa_throw. Leaks are LeakSanitizer's job in
# scripts/sanitize.sh; here they would stop every run at the interpreter's own.
export LD_PRELOAD="$(python -c 'import atheris; print(atheris.path())')/asan_with_fuzzer.so $("$CXX" -print-file-name=libstdc++.so)"
export PYTHONMALLOC=malloc
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
for name in "${harnesses[@]}"; do
  corpus="build/fuzz-corpus/$name"
  findings="fuzz/findings/$name"
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -artifact_prefix="$findings/" -print_final_stats=1)
  [ ! -f "fuzz/$name.dict" ] || options+=(-dict="fuzz/$name.dict")
  # New inputs go to the first folder; the committed seeds only start the search.
  folders=("$corpus")
  [ ! -d "fuzz/seeds/$name" ] || folders+=("fuzz/seeds/$name")
  echo "== $name: ${seconds}s"
  python "fuzz/$name.py" "${options[@]}" "${folders[@]}" ||
    { status=1; echo "== $name: finding saved in $findings/"; }
done
exit "$status"
