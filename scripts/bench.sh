#!/usr/bin/env bash
# Builds the render benchmarks optimised as shipped and runs them all; the
# summary at the end gives the README's targets. Extra arguments go to Google
# Benchmark (for example --benchmark_filter=DUR12).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1)"
# Five repetitions of every benchmark in random order, so that a slow spell
# of the machine falls on all implementations alike; the summary takes each
# benchmark's fastest repetition.
./build-bench/bench/render_bench --benchmark_min_time=0.1 --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true "$@"
