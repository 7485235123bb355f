#!/usr/bin/env bash
# Sets up everything on a fresh machine and runs the whole test suite, then the format check;
# incremental on later runs.
source "$(dirname "$0")/env.sh"
install_package "[test]" TARNEL_BUILD_TESTS=ON
cd "$root"
status=0
timed tests run_pytest "$@" || status=$?
TARNEL_PYTHON=$python_version bash scripts/format.sh || { echo "format check failed (clang-format: bash scripts/format.sh --fix)"; status=1; }
exit "$status"
