#!/usr/bin/env bash
# Fuzzes the host boundary for a bounded time (seconds, default 60), starting
# from the committed seed corpus; with "scala" after the seconds, the Scala
# readers from theirs. New inputs and any crash go to build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
fuzzer=build-fuzz/tests/fuzz/host_boundary_fuzz
seeds=tests/fuzz/corpus
work=build-fuzz/corpus
if [ "${2:-}" = scala ]; then
  fuzzer=build-fuzz/tests/fuzz/scala_reader_fuzz
  seeds=tests/fuzz/scala_corpus
  work=build-fuzz/scala_corpus
fi
mkdir -p "$work" build-fuzz/artifacts
cp -n "$seeds"/* "$work"/
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ "$work" 2>build-fuzz/fuzz.log || {
  tail -n 60 build-fuzz/fuzz.log
  echo "fuzzing found a fault; the input is in build-fuzz/artifacts/"
  exit 1
}
grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' build-fuzz/fuzz.log || true
echo "fuzzing: ${seconds} s without a fault"
