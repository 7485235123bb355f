# Sourced by env.sh: the interpreter the scripts build and test with, as python_version and
# python_exe. TARNEL_PYTHON names a version; without it, the first of the supported versions that
# is found, in order. Each version is looked up as pyenv's, then as pythonX.Y on PATH. Where none
# is found, one line says so and the calling script exits.
supported_pythons=(3.11 3.12 3.13)

# python_for VERSION: the path of that interpreter; fails, printing nothing, where there is none.
python_for() {
  local found
  for found in "${PYENV_ROOT:-$HOME/.pyenv}"/versions/"$1".*/bin/python"$1"; do
    [ -x "$found" ] && { echo "$found"; return 0; }
  done
  # command -v gives a file that is not executable where it finds no other.
  found=$(command -v "python$1") && [ -x "$found" ] && echo "$found"
}

if [ -n "${TARNEL_PYTHON:-}" ]; then
  python_version=$TARNEL_PYTHON
  python_exe=$(python_for "$python_version") || {
    echo "no Python $python_version found (TARNEL_PYTHON=$python_version): neither pyenv's nor" \
      "python$python_version on PATH" >&2
    exit 1
  }
else
  python_exe=""
  for python_version in "${supported_pythons[@]}"; do
    python_exe=$(python_for "$python_version") && break
  done
  if [ -z "$python_exe" ]; then
    echo "no supported Python found: install CPython 3.11, 3.12 or 3.13 (pyenv's or python3.X" \
      "on PATH), or name one with TARNEL_PYTHON" >&2
    exit 1
  fi
  echo "Using Python $python_version ($python_exe); TARNEL_PYTHON=3.X picks another"
fi
