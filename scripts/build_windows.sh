#!/usr/bin/env bash
# Cross-builds the 32-bit and 64-bit Windows modules and their render host into
# build-win32/ and build-win64/.
set -euo pipefail
cd "$(dirname "$0")/.."

for target in win32:mingw-i686 win64:mingw-x86_64; do
  dir=build-${target%%:*}
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVOX_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/${target#*:}.cmake"
  cmake --build "$dir"
done
