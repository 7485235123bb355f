# Sourced by env.sh: the interpreter the scripts build and test with, as python_version and
# python_exe. TARNEL_PYTHON names a version; without it, the first of the supported versions that
# is found, in order. Each version is looked up as pyenv's, then as pythonX.Y on PATH, then in the
# Debian sid root of scripts/sid.sh (3.14 and 3.15): an interpreter found only there runs the
# calling script again inside the root. Where none is found, one line says so and the calling
# script exits. Sourced by env.sh, which sets root.
supported_pythons=(3.11 3.12 3.13 3.14 3.15)
sid_pythons=" 3.14 3.15 "

# python_for VERSION: the path of that interpreter; fails, printing nothing, where there is none.
python_for() {
  local found
  for found in "${PYENV_ROOT:-$HOME/.pyenv}"/versions/"$1".*/bin/python"$1"; do
    [ -x "$found" ] && { echo "$found"; return 0; }
  done
  # command -v gives a file that is not executable where it finds no other.
  found=$(command -v "python$1") && [ -x "$found" ] && echo "$found"
}

# in_sid VERSION [MAKE]: whether that interpreter is in the sid root; with MAKE, the root is made
# first where it is missing and debootstrap is at hand. Never inside the root itself.
in_sid() {
  [ -z "${TARNEL_IN_SID:-}" ] && [[ "$sid_pythons" == *" $1 "* ]] || return 1
  local sid_root
  sid_root=$("$BASH" "$root/scripts/sid.sh" path)
  if [ ! -x "$sid_root/usr/bin/python$1" ] && [ -n "${2:-}" ] && command -v debootstrap > /dev/null
  then
    "$BASH" "$root/scripts/sid.sh" make > /dev/null || return 1
  fi
  [ -x "$sid_root/usr/bin/python$1" ]
}

# to_sid VERSION: the calling script again, with its arguments, inside the sid root.
to_sid() {
  echo "Python $1 from the Debian sid root ($("$BASH" "$root/scripts/sid.sh" path))"
  exec "$BASH" "$root/scripts/sid.sh" run env TARNEL_PYTHON="$1" bash "$0" "${script_args[@]}"
}
script_args=("$@")

if [ -n "${TARNEL_PYTHON:-}" ]; then
  python_version=$TARNEL_PYTHON
  python_exe=$(python_for "$python_version") || {
    ! in_sid "$python_version" make || to_sid "$python_version"
    where="neither pyenv's nor python$python_version on PATH"
    [[ "$sid_pythons" != *" $python_version "* ]] || where+=", nor in the sid root (scripts/sid.sh)"
    echo "no Python $python_version found (TARNEL_PYTHON=$python_version): $where" >&2
    exit 1
  }
else
  python_exe=""
  for python_version in "${supported_pythons[@]}"; do
    python_exe=$(python_for "$python_version") && break
  done
  if [ -z "$python_exe" ]; then
    for python_version in "${supported_pythons[@]}"; do
      ! in_sid "$python_version" || to_sid "$python_version"
    done
    echo "no supported Python found: install one of CPython 3.11 to 3.15 (pyenv's or python3.X" \
      "on PATH; 3.14 and 3.15 also by scripts/sid.sh make), or name one with TARNEL_PYTHON" >&2
    exit 1
  fi
  echo "Using Python $python_version ($python_exe); TARNEL_PYTHON=3.X picks another"
fi
