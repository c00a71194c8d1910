#!/usr/bin/env bash
# Opens the editor of each Windows build's module in the render host's own
# window under Wine on a virtual display: the host finds the 360 by 290
# window, clicks and drags its controls through window messages, picks a
# native menu entry, and sees the parameters change; in a host that resizes
# windows it zooms with Ctrl and + and drags at the new scale; the module's
# debugger output must carry one line per control row for each of the four
# openings (one into a handle that is no window, three into the host's window).
# A screenshot of each build's window stays in the work folder. Exits 77
# (skipped) when the Windows builds, Wine or Xvfb are missing, unless
# LUMIVOX_REQUIRE_WINDOWS=1.
#
# usage: check_editor_under_wine.sh WORK_DIR WINDOWS_BUILD...
set -euo pipefail

mkdir -p "$1"
work=$(realpath "$1")
shift

skip() {
  echo "skipped: $*"
  if [ "${LUMIVOX_REQUIRE_WINDOWS:-0}" = 1 ]; then
    exit 1
  fi
  exit 77
}

for build in "$@"; do
  [ -f "$build/Lumivox.dll" ] && [ -f "$build/tests/win/render_host.exe" ] ||
    skip "no Lumivox.dll and render_host.exe in $build (scripts/build_windows.sh makes them)"
done
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
run_with_xvfb="$(dirname "$0")/../editor/run_with_xvfb.sh"
source "$(dirname "$0")/wine_env.sh"

rows=10
openings=4
status=0
for build in "$@"; do
  build=$(realpath "$build")
  name=$(basename "$build")
  log="$work/editor-${name#build-}.log"
  shot="$work/editor-${name#build-}.png"
  rm -f "$shot"
  # The debugger output reaches Wine's log on its debugstr channel.
  if ! WINEDEBUG=-all,warn+debugstr timeout 120 \
       "$run_with_xvfb" wine "$build/tests/win/render_host.exe" --editor "$(windows_path "$build/Lumivox.dll")" \
       "$(windows_path "$shot")" </dev/null >"$log" 2>&1; then
    echo "$name: the editor check failed:"
    cat "$log"
    status=1
    continue
  fi
  lines=$(grep -cE 'OutputDebugStringA "i = [0-9] value = [0-9]+\.[0-9]{6}; \\n"' "$log" || true)
  first=$(grep -m1 -o 'OutputDebugStringA ".*"' "$log" || true)
  if [ "$lines" != $((openings * rows)) ] ||
     [ "$first" != 'OutputDebugStringA "i = 0 value = 0.000000; \n"' ]; then
    echo "$name: $lines diagnostic lines, the first $first; want $((openings * rows)), the first for row 0 at 0"
    status=1
  fi
  if [ ! -s "$shot" ]; then
    echo "$name: no screenshot"
    status=1
  fi
  grep -vE 'debugstr|^X connection' "$log" | sed "s/^/$name: /"
  echo "$name: $lines diagnostic lines; screenshot $shot"
done
wineserver --wait
exit $status
