#!/usr/bin/env bash
# The whole suite on every supported interpreter, and on 3.11 with the layout routes off; each
# run in its own virtual environment and build directory. Arguments go to pytest.
here="$(dirname "$0")"
status=0
for run in "3.11 " "3.12 " "3.13 " "3.11 OFF"; do
  read -r python layouts <<< "$run"
  echo "=== Python $python${layouts:+, layouts $layouts}"
  TARNEL_PYTHON=$python TARNEL_LAYOUTS=$layouts bash "$here/test.sh" "$@" || status=1
done
exit "$status"
