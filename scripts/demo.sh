#!/usr/bin/env bash
# Sets up, builds, and installs the module into ~/.vst.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVOX_TESTS=OFF
cmake --build build
mkdir -p "$HOME/.vst"
cp build/Lumivox.so "$HOME/.vst/"
echo "Installed $HOME/.vst/Lumivox.so"
