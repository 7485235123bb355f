#!/usr/bin/env bash
# Installs the kit and runs the quick-start example.
source "$(dirname "$0")/env.sh"
install_package "[test]" TARNEL_BUILD_TESTS=OFF
cd "$root"
python examples/quickstart.py
