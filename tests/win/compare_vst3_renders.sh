#!/usr/bin/env bash
# Renders the VST3 scenarios with the Linux bundle and, under Wine, with each
# Windows build's bundle and VST3 render host, and requires every file to be
# the same to the bit. Exits 77 (skipped) when the Windows builds or Wine are
# missing, unless LUMIVOX_REQUIRE_WINDOWS=1.
#
# usage: compare_vst3_renders.sh LINUX_HOST LINUX_BUNDLE WORK_DIR WINDOWS_BUILD...
set -euo pipefail

linux_host=$1
linux_bundle=$2
mkdir -p "$3"
work=$(realpath "$3")
shift 3

skip() {
  echo "skipped: $*"
  if [ "${LUMIVOX_REQUIRE_WINDOWS:-0}" = 1 ]; then
    exit 1
  fi
  exit 77
}

"$linux_host" "$linux_bundle" "$work/vst3-linux.f32" "$work/vst3-linux.txt"

builds=()
for build in "$@"; do
  build=$(realpath -m "$build")
  if [ -d "$build/Lumivox.vst3/Contents" ] && [ -f "$build/tests/win/vst3_render_host.exe" ]; then
    builds+=("$build")
  else
    skip "no Lumivox.vst3 and vst3_render_host.exe in $build (scripts/build_windows.sh makes them)"
  fi
done
source "$(dirname "$0")/wine_env.sh"
unset DISPLAY WAYLAND_DISPLAY  # console programs: no display needed

status=0
for build in "${builds[@]}"; do
  name=vst3-$(basename "$build")
  out="$work/$name"
  if ! wine "$build/tests/win/vst3_render_host.exe" "$(windows_path "$build/Lumivox.vst3")" \
       "$(windows_path "$out.f32")" "$(windows_path "$out.txt")" </dev/null >"$out.log" 2>&1; then
    echo "$name: the render host failed:"
    cat "$out.log"
    status=1
    continue
  fi
  for kind in f32 txt; do
    if cmp -s "$work/vst3-linux.$kind" "$out.$kind"; then
      echo "$name: $kind identical to the Linux bundle's ($(stat -c %s "$out.$kind") bytes)"
    else
      echo "$name: $kind differs from the Linux bundle's:"
      cmp "$work/vst3-linux.$kind" "$out.$kind" || true
      [ "$kind" = txt ] && diff "$work/vst3-linux.txt" "$out.txt" | head -20
      status=1
    fi
  done
done
wineserver --wait
exit $status
