# Sourced by env.sh: the interpreter the scripts build and test with, as python_version and
# python_exe. TARNEL_PYTHON names a version; without it, the first of the supported versions that
# is found, in order. Each version is looked up as pyenv's, then as pythonX.Y on PATH, then in the
# Debian sid root of scripts/sid.sh (3.14 and 3.15): an interpreter found only there runs the
# calling script again inside the root, or, where the caller set sid_here=1 (a build with this
# machine's own toolchain, scripts/wheels.sh), runs here through a view of the root (sid_view;
# python_view names it, empty otherwise). Where none is found, one line says so and the calling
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
  local script
  script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
  exec "$BASH" "$root/scripts/sid.sh" run env TARNEL_PYTHON="$1" bash "$script" "${script_args[@]}"
}
script_args=("$@")
python_view=""

# sid_view VERSION: the root's interpreter made to run on this machine, as python_exe, through
# build/sid-python-VERSION/, a prefix of links into the root: lib/ (so the interpreter takes this
# prefix for its own), include/pythonVERSION/ (its headers, with the multiarch pyconfig.h in place
# of the root's wrapper, which looks for it in this machine's /usr/include) and bin/pythonVERSION,
# which starts it with the root's own loader and libraries and keeps argv[0], so that
# sys.executable, and what the interpreter starts with it, is the launcher (or a venv's link to it).
sid_view() {
  local sid_root multiarch exe loader entry
  sid_root=$("$BASH" "$root/scripts/sid.sh" path)
  multiarch=$(uname -m)-linux-gnu
  exe="$sid_root/usr/bin/python$1"
  loader=$(readelf -l "$exe" | sed -n 's/.*interpreter: \(.*\)]$/\1/p')
  python_view="$root/build/sid-python-$1"
  rm -rf "$python_view"
  mkdir -p "$python_view/bin" "$python_view/include/python$1"
  ln -s "$sid_root/usr/lib" "$python_view/lib"
  for entry in "$sid_root/usr/include/python$1"/*; do
    ln -s "$entry" "$python_view/include/python$1"
  done
  ln -sf "$sid_root/usr/include/$multiarch/python$1/pyconfig.h" "$python_view/include/python$1"
  python_exe="$python_view/bin/python$1"
  cat > "$python_exe" <<EOF
#!/bin/sh
exec "$sid_root$loader" --library-path "$sid_root/usr/lib/$multiarch" --argv0 "\$0" "$exe" "\$@"
EOF
  chmod +x "$python_exe"
  echo "Python $1 from the Debian sid root ($sid_root), run here through ${python_view#"$root"/}"
}

# from_sid VERSION: the root's interpreter, as the caller chose (sid_here): the calling script again
# inside the root, or here through a view.
from_sid() {
  [ -n "${sid_here:-}" ] || to_sid "$1"
  sid_view "$1"
}

# new_venv DIR: a virtual environment of the interpreter. The root's ensurepip takes pip from
# /usr/share/python-wheels, which through a view is this machine's: a view's environment installs
# the root's pip wheel instead.
new_venv() {
  if [ -z "$python_view" ]; then
    "$python_exe" -m venv "$1"
    return
  fi
  "$python_exe" -m venv --without-pip "$1"
  local pip
  pip=$(echo "$("$BASH" "$root/scripts/sid.sh" path)"/usr/share/python-wheels/pip-*.whl)
  "$1/bin/python" "$pip/pip" install --quiet --no-index "$pip"
}

if [ -n "${TARNEL_PYTHON:-}" ]; then
  python_version=$TARNEL_PYTHON
  if ! python_exe=$(python_for "$python_version"); then
    if in_sid "$python_version" make; then
      from_sid "$python_version"
    else
      where="neither pyenv's nor python$python_version on PATH"
      [[ "$sid_pythons" != *" $python_version "* ]] \
        || where+=", nor in the sid root (scripts/sid.sh)"
      echo "no Python $python_version found (TARNEL_PYTHON=$python_version): $where" >&2
      exit 1
    fi
  fi
else
  python_exe=""
  for python_version in "${supported_pythons[@]}"; do
    python_exe=$(python_for "$python_version") && break
  done
  if [ -z "$python_exe" ]; then
    for python_version in "${supported_pythons[@]}"; do
      ! in_sid "$python_version" || { from_sid "$python_version"; break; }
    done
  fi
  if [ -z "$python_exe" ]; then
    echo "no supported Python found: install one of CPython 3.11 to 3.15 (pyenv's or python3.X" \
      "on PATH; 3.14 and 3.15 also by scripts/sid.sh make), or name one with TARNEL_PYTHON" >&2
    exit 1
  fi
  echo "Using Python $python_version ($python_exe); TARNEL_PYTHON=3.X picks another"
fi
