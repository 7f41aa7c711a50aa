#!/usr/bin/env bash
# The main job on the demo installation. Grows with the program: today it
# shows what the command-line tool can do.
set -euo pipefail
build=${1:-build/release}
cli="$build/app/corvantile-cli"
"$cli" version
"$cli" --help
