#!/usr/bin/env bash
# The smoke test of one wheel, for scripts/wheels.sh: the wheel installed into a fresh virtual
# environment of TARNEL_PYTHON's interpreter, whose path holds only its own bin (so no compiler),
# where scripts/wheel_smoke.py runs. An interpreter of the sid root runs it inside the root
# (python.sh), so the wheel must be in the clone or /tmp.
#
# Usage: TARNEL_PYTHON=3.X scripts/wheel_smoke.sh WHEEL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wheel=$(realpath "$1")
source "$here/env.sh"
env_dir=$(mktemp -d)
trap 'rm -rf "$env_dir"' EXIT
"$python_exe" -m venv "$env_dir/venv"
echo "Installing ${wheel##*/} into a fresh environment"
env -C "$env_dir" PATH="$env_dir/venv/bin" "$env_dir/venv/bin/python" -m pip install \
  --only-binary :all: -c "$constraints" "$wheel" 2>&1 \
  | { grep --line-buffered -E '^(Collecting|Successfully|ERROR)' || true; }
env -C "$env_dir" PATH="$env_dir/venv/bin" "$env_dir/venv/bin/python" "$here/wheel_smoke.py"
