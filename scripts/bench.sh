#!/usr/bin/env bash
# Builds the render benchmarks optimised as shipped and runs them all; the
# summary at the end is the README's table. Extra arguments go to Google
# Benchmark (for example --benchmark_filter=DUR12).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVOX_TESTS=OFF >/dev/null
cmake --build build-bench --target render_bench
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1)"
./build-bench/bench/render_bench --benchmark_min_time=0.3 "$@"
