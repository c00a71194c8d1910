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
# --- The browser build: the WebAssembly core and the page in dist/web/, so
# that ctest (label web) checks them in node and Chromium; a missing
# toolchain or browser then fails. LUMIVOX_WEB=0 leaves them out.
if [ "${LUMIVOX_WEB:-1}" != 0 ]; then
  bash scripts/web.sh --build
  export LUMIVOX_REQUIRE_WEB=1
fi
# --- end of the browser build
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
