#!/usr/bin/env bash
# The main job on the demo installation: a copy of demo/ is made under the
# build folder, the simulated instrument acquires one run of group 0, and
# the chromatograms and their identified peaks are listed.
set -euo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
cli="$root/$build/app/corvantile-cli"
work="$root/$build/demo-run"
rm -rf "$work"
cp -r "$root/demo" "$work"
export CORV_SIMULATOR_SETTINGS="$work/simulator.ini"
"$cli" version
echo "Acquiring one run (about one minute) on the demo installation in $work ..."
"$cli" acquire --dir "$work"
echo
echo "Output went to $work:"
ls -l "$work"
