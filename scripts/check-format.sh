#!/usr/bin/env bash
# Fails when a C++ file differs from what the project's clang-format makes of
# it (Debian 12's clang-format 14, installed by install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(clang-format --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != "14" ]; then
  echo "check-format: clang-format 14 is the project's; found version ${version:-unknown}" >&2
  exit 1
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
