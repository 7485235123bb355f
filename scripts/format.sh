#!/usr/bin/env bash
# Checks that every C++ file follows the repository's .clang-format (with --fix, rewrites them),
# and that the interpreter's private API and layouts are read in src/binding/cpython/ alone, a
# unit that only the binding layer includes.
source "$(dirname "$0")/env.sh"
cd "$root"
mapfile -t files < <(git ls-files --cached --others --exclude-standard 'src/*.cpp' 'src/*.h')
status=0
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}" || status=1
fi
private='_Py[A-Z]|\bma_(values|keys|version_tag)\b|\bht_cached_keys\b|\btp_version_tag\b|\bob_digit\b|\)\[-[0-9]'
if grep -nE "$private" "${files[@]}" | grep -v '^src/binding/cpython/'; then
  echo "the interpreter's private API or layouts outside src/binding/cpython/ (lines above)" >&2
  status=1
fi
# The unit is sealed: only the binding layer includes it, and its headers declare, never lay out.
if grep -nE '#include "binding/cpython/' "${files[@]}" | grep -v '^src/binding/'; then
  echo "src/binding/cpython/ included outside src/binding/ (lines above): use binding/access.h" >&2
  status=1
fi
if grep -nE '\binline\b|reinterpret_cast|->(ma_|tp_version_tag|ht_cached_keys)' \
    src/binding/cpython/*.h; then
  echo "layout code in a header of src/binding/cpython/ (lines above): keep it in its unit" >&2
  status=1
fi
exit "$status"
