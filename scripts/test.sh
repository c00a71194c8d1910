#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/format.sh
cmake --preset dev
cmake --build --preset dev
# --- Windows modules: cross-build them so that ctest can compare them under
# Wine with the Linux module. LUMIVOX_WINDOWS=0 leaves them out.
if [ "${LUMIVOX_WINDOWS:-1}" != 0 ]; then
  bash scripts/build_windows.sh
  export LUMIVOX_REQUIRE_WINDOWS=1
fi
# --- end of Windows modules
ctest --preset dev -j "$(nproc)"

# Reliability: AddressSanitizer and UndefinedBehaviorSanitizer over the whole
# suite, ThreadSanitizer over the concurrency test, and a minute of fuzzing of
# the host boundary from its seed corpus.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
cmake --workflow --preset tsan
cmake --workflow --preset fuzz
bash scripts/fuzz.sh 60
