#!/usr/bin/env bash
# Runs every libFuzzer target briefly, starting from its seed corpus.
set -euo pipefail
build=${1:?build dir}
seconds=${2:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
status=0
for f in "$build"/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus_seed="$root/fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  if [ -d "$corpus_seed" ]; then cp -r "$corpus_seed"/. "$work"/; fi
  echo "fuzz: $name for ${seconds}s"
  if ! "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" \
      >"$work.log" 2>&1; then
    tail -n 40 "$work.log"
    status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
