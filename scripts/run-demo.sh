#!/usr/bin/env bash
# The main job on the demo installation: a copy of demo/ is made under the
# build folder. With a display (DISPLAY or WAYLAND_DISPLAY) the desktop
# program opens on it with the simulated instrument (Space starts a run of
# timebase 1, End stops it, Q leaves). Without one, the simulated instrument
# acquires one run of group 0 headless and the chromatograms and their
# identified peaks are listed.
set -euo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
cli="$root/$build/app/corvantile-cli"
desktop="$root/$build/app/corvantile"
work="$root/$build/demo-run"
rm -rf "$work"
cp -r "$root/demo" "$work"
export CORV_SIMULATOR_SETTINGS="$work/simulator.ini"
"$cli" version
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$desktop" ]; then
  echo "Starting corvantile on the demo installation in $work ..."
  exec "$desktop" --dir "$work"
fi
echo "Acquiring one run (about one minute) on the demo installation in $work ..."
"$cli" acquire --dir "$work"
echo
echo "Output went to $work:"
ls -l "$work"
