#!/usr/bin/env bash
# Checks that every C++ file follows the repository's .clang-format; with --fix, rewrites them.
source "$(dirname "$0")/env.sh"
cd "$root"
mapfile -t files < <(git ls-files --cached --others --exclude-standard 'src/*.cpp' 'src/*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
fi
