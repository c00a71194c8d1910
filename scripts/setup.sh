#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  # editor: window, drawing, fonts, and the real-window and leak tests
  libx11-dev libcairo2-dev libfontconfig1-dev fonts-liberation xvfb xdotool valgrind
  # lumivox-render: WAV files, the spectrum picture and its lettering
  libsndfile1-dev libcairo2-dev fonts-dejavu-core
)
# Reliability: the sanitizer runtimes of gcc, and clang with libFuzzer.
packages+=(libasan8 libubsan1 libtsan2 clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
