#!/usr/bin/env bash
# Sets up, builds, installs the module into ~/.vst and the standalone program
# lumivox into ~/.local/bin, and renders a demo: a short chord progression to
# demo.wav with its spectrum in demo.png.
set -euo pipefail
cd "$(dirname "$0")/.."

# The demo needs no cross compilers or Wine.
LUMIVOX_WINDOWS=0 bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVOX_TESTS=OFF
cmake --build build --target Lumivox lumivox-render lumivox-demo-song lumivox
mkdir -p "$HOME/.vst"
cp build/Lumivox.so "$HOME/.vst/"
echo "Installed $HOME/.vst/Lumivox.so"
mkdir -p "$HOME/.local/bin"
install -m 755 build/lumivox "$HOME/.local/bin/lumivox"
echo "Installed $HOME/.local/bin/lumivox (start a JACK server, then run lumivox)"

build/lumivox-demo-song build/demo.mid
build/lumivox-render --plugin "$HOME/.vst/Lumivox.so" --midi build/demo.mid --midi-mode \
  --set 1Harm=100 --set 2Harm=45 --set 3Harm=25 --set 4Harm=12 --set 5Harm=6 --set Volume=-12dB \
  -o demo.wav --plot demo.png
echo "Demo: $PWD/demo.wav (listen to it), spectrum: $PWD/demo.png"
