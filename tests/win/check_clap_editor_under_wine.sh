#!/usr/bin/env bash
# Opens Lumivox.clap's editor in each Windows build's CLAP render host under
# Wine on a virtual display (Xvfb), drags Note and closes it. Exits 77
# (skipped) when the Windows builds, Wine or Xvfb are missing, unless
# LUMIVOX_REQUIRE_WINDOWS=1.
#
# usage: check_clap_editor_under_wine.sh WORK_DIR WINDOWS_BUILD...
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
  [ -f "$build/Lumivox.clap" ] && [ -f "$build/tests/win/clap_render_host.exe" ] ||
    skip "no Lumivox.clap and clap_render_host.exe in $build (scripts/build_windows.sh makes them)"
done
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
run_with_xvfb="$(dirname "$0")/../editor/run_with_xvfb.sh"
source "$(dirname "$0")/wine_env.sh"

status=0
for build in "$@"; do
  build=$(realpath "$build")
  name=$(basename "$build")
  log="$work/clap-editor-${name#build-}.log"
  if ! timeout 120 "$run_with_xvfb" wine "$build/tests/win/clap_render_host.exe" --editor \
       "$(windows_path "$build/Lumivox.clap")" </dev/null >"$log" 2>&1; then
    echo "$name: the CLAP editor check failed:"
    cat "$log"
    status=1
    continue
  fi
  grep -v '^X connection' "$log" | sed "s/^/$name: /"
done
wineserver --wait
exit $status
