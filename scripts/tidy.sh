#!/usr/bin/env bash
# Runs clang-tidy with .clang-tidy over the product code (not the tests or the
# benchmarks), from the compile commands of the dev build, and fails on any
# finding. Extra arguments narrow the files (a regular expression on paths);
# CMAKE_BUILD_PARALLEL_LEVEL, when set, also bounds the parallel checks.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset dev >/dev/null
# The sources of the embedded bitmaps are generated: build them first.
cmake --build --preset dev
product='^(?!.*/tests/).*/(engine|instrument|settings|plugin|frontends|platform|editor|host|resources|tools)/'
log=build/clang-tidy.log
# Colour codes out, so that the findings can be picked from the log.
run-clang-tidy -quiet -p build -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${1:-$product}" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' >"$log" || true
if grep -E ': (warning|error):' "$log"; then
  echo "clang-tidy: findings above (the full output is in $log)"
  exit 1
fi
echo "clang-tidy: no findings in the product code"
