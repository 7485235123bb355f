#!/usr/bin/env bash
# Sets up everything on a fresh machine and runs the whole test suite; incremental on later runs.
source "$(dirname "$0")/env.sh"
install_package "[test]" TARNEL_BUILD_TESTS=ON
cd "$root"
python -m pytest "$@"
