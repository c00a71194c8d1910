#!/usr/bin/env bash
# Cross-builds the 32-bit and 64-bit Windows modules and their render host into
# build-win32/ and build-win64/ (the presets win32 and win64).
set -euo pipefail
cd "$(dirname "$0")/.."

for preset in win32 win64; do
  cmake --workflow --preset "$preset"
done
