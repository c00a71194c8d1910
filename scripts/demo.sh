#!/usr/bin/env bash
# Sets up, builds and installs Lumivox for this user with
# cmake --install --prefix ~/.local (lumivox and lumivox-render in
# ~/.local/bin, the plug-ins in ~/.local/lib/vst, ~/.local/lib/lv2,
# ~/.local/lib/vst3 and ~/.local/lib/clap, the manual pages, the menu
# entry), links the plug-ins into ~/.vst, ~/.lv2, ~/.vst3 and ~/.clap, where
# hosts look, and renders a demo: a short chord progression to demo.wav with
# its spectrum in demo.png.
# xargs rm < build-release/install_manifest.txt removes the installed files
# again.
set -euo pipefail
cd "$(dirname "$0")/.."

# The demo needs no cross compilers, Wine, the browser build or the hosts the
# tests load it into.
LUMIVOX_WINDOWS=0 LUMIVOX_TEST_HOSTS=0 LUMIVOX_WEB=0 bash scripts/setup.sh
cmake --workflow --preset release
prefix=$HOME/.local
cmake --install build-release --prefix "$prefix"

# Hosts search ~/.vst, ~/.lv2, ~/.vst3 and ~/.clap, not ~/.local/lib: a link
# in each. What an earlier demo copied there goes first, whole, so no stale
# file stays behind.
link() {
  mkdir -p "$(dirname "$2")"
  rm -rf "$2"
  ln -s "$1" "$2"
  echo "Linked $2 -> $1"
}
link "$prefix/lib/vst/Lumivox.so" "$HOME/.vst/Lumivox.so"
link "$prefix/lib/lv2/lumivox.lv2" "$HOME/.lv2/lumivox.lv2"
link "$prefix/lib/vst3/Lumivox.vst3" "$HOME/.vst3/Lumivox.vst3"
link "$prefix/lib/clap/Lumivox.clap" "$HOME/.clap/Lumivox.clap"
echo "Installed $prefix/bin/lumivox (start a JACK server, or run pw-jack lumivox)"

build-release/lumivox-demo-song build-release/demo.mid
# The installed tool finds the installed module by itself.
"$prefix/bin/lumivox-render" --midi build-release/demo.mid --midi-mode \
  --set 1Harm=100 --set 2Harm=45 --set 3Harm=25 --set 4Harm=12 --set 5Harm=6 --set Volume=-12dB --set Smooth=5 \
  -o demo.wav --plot demo.png
echo "Demo: $PWD/demo.wav (listen to it), spectrum: $PWD/demo.png"
