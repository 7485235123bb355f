#!/usr/bin/env bash
# The whole suite on every supported interpreter (3.11 to 3.15; 3.14 and 3.15 from the sid root
# where they are not installed), on each of them with the layout routes off, and on 3.11
# with the lowest versions of the dependencies' ranges; each run in its own virtual environment
# and build directory; then the stub check over the whole suite on the lowest and the highest.
# Arguments go to pytest.
here="$(dirname "$0")"
status=0
for run in "3.11 - -" "3.12 - -" "3.13 - -" "3.14 - -" "3.15 - -" \
  "3.11 OFF -" "3.12 OFF -" "3.13 OFF -" "3.14 OFF -" "3.15 OFF -" "3.11 - lowest"; do
  read -r python layouts deps <<< "$run"
  [ "$layouts" != - ] || layouts=""
  [ "$deps" != - ] || deps=""
  echo "=== Python $python${layouts:+, layouts $layouts}${deps:+, $deps dependencies}"
  TARNEL_PYTHON=$python TARNEL_LAYOUTS=$layouts TARNEL_DEPS=$deps bash "$here/test.sh" "$@" \
    || status=1
done
for python in 3.11 3.15; do
  echo "=== Python $python, stub check"
  TARNEL_PYTHON=$python bash "$here/stubcheck.sh" "$@" || status=1
done
exit "$status"
