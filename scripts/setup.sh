#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  # the format check in scripts/test.sh and scripts/tidy.sh
  clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  # editor: window, drawing, fonts, and the real-window and leak tests
  libx11-dev libcairo2-dev libfontconfig1-dev fonts-liberation xvfb xdotool valgrind
  # lumivox-render: WAV files, the spectrum picture and its lettering
  libsndfile1-dev libcairo2-dev fonts-dejavu-core
)
# lumivox, the standalone program: libjack to build against, and jackd2,
# whose dummy backend the tests run their own servers on.
packages+=(jackd2 libjack-jackd2-dev)
# LV2: the headers, lilv for the test host and lv2info, sord_validate under
# lv2_validate, and jalv for the UI's test (on a server of jackd2's, above).
packages+=(lv2-dev liblilv-dev lilv-utils sordi jalv)
# VST3 and CLAP: the C declaration of the VST3 interfaces (only its travesty/
# headers are used) and the CLAP headers (MIT, in
# /usr/share/dpf/distrho/src/clap), both from dpf-source.
packages+=(dpf-source)
# --- Real hosts the tests load the plug-ins into: Ardour 7, whose headless
# Lua session and VST3 scanner tests/vst3 drive and whose VST scanner
# tests/package runs, and Qtractor, whose plug-in scanner reads Lumivox.clap
# in tests/clap. LUMIVOX_TEST_HOSTS=0 leaves them out (the demo needs neither).
if [ "${LUMIVOX_TEST_HOSTS:-1}" != 0 ]; then
  packages+=(ardour qtractor)
fi
# Reliability: the sanitizer runtimes of gcc, and clang with libFuzzer.
packages+=(libasan8 libubsan1 libtsan2 clang libclang-rt-14-dev)
# Installing and packaging: the manual pages from --help (help2man, gzip),
# the Debian package (dpkg-dev for its dependencies) and its checks in
# tests/package: lintian, the menu entry and AppStream validators, man.
packages+=(help2man gzip dpkg-dev lintian desktop-file-utils appstream man-db)

# --- Windows modules: MinGW-w64 cross compilers and Wine to run the results.
# The editor's test runs on a virtual display, and its text is Arial, which
# Wine draws with the metric-compatible Liberation Sans.
# LUMIVOX_WINDOWS=0 leaves them out. wine32 is an i386 package.
if [ "${LUMIVOX_WINDOWS:-1}" != 0 ]; then
  packages+=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386
             xvfb fonts-liberation)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    if [ "$(id -u)" -ne 0 ]; then sudo dpkg --add-architecture i386; else dpkg --add-architecture i386; fi
  fi
fi
# --- end of Windows modules

# --- The browser build: Debian's emscripten for the wasm preset, node and
# npm for the page's packages (pinned in web/package-lock.json), and the
# Chromium that its tests drive headless (no browser is downloaded).
# LUMIVOX_WEB=0 leaves them out.
if [ "${LUMIVOX_WEB:-1}" != 0 ]; then
  packages+=(emscripten chromium)
  command -v npm >/dev/null || packages+=(nodejs npm)
fi
# --- end of the browser build

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  # jackd2's installer asks whether to raise the audio group's realtime
  # limits; answered beforehand (no, they stay as they are), nothing waits.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo_cmd[@]}" debconf-set-selections
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
