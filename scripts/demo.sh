#!/usr/bin/env bash
# Sets up, builds, installs the module into ~/.vst, the LV2 bundle into ~/.lv2,
# the VST3 bundle into ~/.vst3 and the standalone program lumivox into
# ~/.local/bin, and renders a demo: a short chord progression to demo.wav with
# its spectrum in demo.png.
set -euo pipefail
cd "$(dirname "$0")/.."

# The demo needs no cross compilers or Wine.
LUMIVOX_WINDOWS=0 bash scripts/setup.sh
cmake --workflow --preset release
mkdir -p "$HOME/.vst"
cp build-release/Lumivox.so "$HOME/.vst/"
echo "Installed $HOME/.vst/Lumivox.so"
# A bundle is a folder: the old one goes whole, so no stale file stays behind.
mkdir -p "$HOME/.lv2"
rm -rf "$HOME/.lv2/lumivox.lv2"
cp -r build-release/lumivox.lv2 "$HOME/.lv2/"
echo "Installed $HOME/.lv2/lumivox.lv2"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Lumivox.vst3"
cp -r build-release/Lumivox.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Lumivox.vst3"
mkdir -p "$HOME/.local/bin"
install -m 755 build-release/lumivox "$HOME/.local/bin/lumivox"
echo "Installed $HOME/.local/bin/lumivox (start a JACK server, then run lumivox)"

build-release/lumivox-demo-song build-release/demo.mid
build-release/lumivox-render --plugin "$HOME/.vst/Lumivox.so" --midi build-release/demo.mid --midi-mode \
  --set 1Harm=100 --set 2Harm=45 --set 3Harm=25 --set 4Harm=12 --set 5Harm=6 --set Volume=-12dB \
  -o demo.wav --plot demo.png
echo "Demo: $PWD/demo.wav (listen to it), spectrum: $PWD/demo.png"
