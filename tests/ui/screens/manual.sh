#!/usr/bin/env bash
# Pictures of manual integration in English and Chinese:
#   tests/ui/screens/manual.sh [build dir] [output dir]
# Acquires one demo run whose simulated channel 1 carries an extra pair of
# peaks that run into each other (0.62 and 0.655 min), then keeps the tool
# window in its four arrangements and the main window while the pair is
# corrected by hand (ManualScreens in ui_tests). Needs xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
out=${2:-/tmp/corv-manual-screens}
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp -r "$root/demo/." "$run"
sed -i 's/^Peaks=0.2:150000:0.01, \(.*\)0.75:100000:0.012$/Peaks=0.2:150000:0.01, \10.62:90000:0.012, 0.655:60000:0.012, 0.85:100000:0.012/' \
  "$run/simulator.ini"
grep -q '0.655:60000' "$run/simulator.ini"
CORV_SIMULATOR_SETTINGS="$run/simulator.ini" "$build/app/corvantile-cli" acquire --dir "$run" >/dev/null
for lang in en zh_CN; do
  mkdir -p "$out/$lang"
  env CORV_SCREENSHOTS="$out/$lang" CORV_DEMO_RUN="$run" CORV_PAIR=0.62,0.655 LANGUAGE=$lang \
    $([ $lang = zh_CN ] && echo LC_ALL=zh_CN.UTF-8) \
    xvfb-run -a "$build/tests/ui_tests" --gtest_also_run_disabled_tests \
    --gtest_filter='ManualScreens.*' >/dev/null
done
ls "$out"/*
