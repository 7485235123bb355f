#!/usr/bin/env bash
# The suite, or the test paths and pytest arguments given, with every stubbed callable wrapped and
# each call from outside the kit checked against the stubs (tests/stubcheck.py): fails on any
# mismatch that tests/typing/known/ does not list, and on any public instance attribute that the
# stubs do not declare. --check-stubs-report PATH writes the figures as JSON (one file per shard).
source "$(dirname "$0")/env.sh"
install_package "[test]" TARNEL_BUILD_TESTS=ON
cd "$root"
timed "stub check" run_pytest --check-stubs "$@"
