#!/usr/bin/env bash
# Renders the fixed scenarios of one plug-in format with the Linux plug-in
# and, under Wine, with each Windows build's plug-in and that format's render
# host, and requires every file to be the same to the bit. Exits 77 (skipped)
# when the Windows builds or Wine are missing, unless LUMIVOX_REQUIRE_WINDOWS=1.
#
# usage: compare_renders.sh vst|vst3|clap LINUX_HOST LINUX_PLUGIN WORK_DIR WINDOWS_BUILD...
set -euo pipefail

case $1 in
  vst) plugin=Lumivox.dll host=render_host.exe ;;
  vst3) plugin=Lumivox.vst3 host=vst3_render_host.exe ;;
  clap) plugin=Lumivox.clap host=clap_render_host.exe ;;
  *) echo "usage: compare_renders.sh vst|vst3|clap LINUX_HOST LINUX_PLUGIN WORK_DIR WINDOWS_BUILD..." >&2
     exit 2 ;;
esac
format=$1
linux_host=$2
linux_plugin=$3
mkdir -p "$4"
work=$(realpath "$4")
shift 4

skip() {
  echo "skipped: $*"
  if [ "${LUMIVOX_REQUIRE_WINDOWS:-0}" = 1 ]; then
    exit 1
  fi
  exit 77
}

linux=$work/$format-linux
"$linux_host" "$linux_plugin" "$linux.f32" "$linux.txt"

builds=()
for build in "$@"; do
  build=$(realpath -m "$build")
  if [ -e "$build/$plugin" ] && [ -f "$build/tests/win/$host" ]; then
    builds+=("$build")
  else
    skip "no $plugin and $host in $build (scripts/build_windows.sh makes them)"
  fi
done
source "$(dirname "$0")/wine_env.sh"
unset DISPLAY WAYLAND_DISPLAY  # console programs: no display needed

status=0
for build in "${builds[@]}"; do
  name="$format $(basename "$build")"
  out="$work/$format-$(basename "$build")"
  if ! wine "$build/tests/win/$host" "$(windows_path "$build/$plugin")" \
       "$(windows_path "$out.f32")" "$(windows_path "$out.txt")" </dev/null >"$out.log" 2>&1; then
    echo "$name: the render host failed:"
    cat "$out.log"
    status=1
    continue
  fi
  for kind in f32 txt; do
    if cmp -s "$linux.$kind" "$out.$kind"; then
      echo "$name: $kind identical to the Linux plug-in's ($(stat -c %s "$out.$kind") bytes)"
    else
      echo "$name: $kind differs from the Linux plug-in's:"
      cmp "$linux.$kind" "$out.$kind" || true
      [ "$kind" = txt ] && diff "$linux.txt" "$out.txt" | head -20
      status=1
    fi
  done
done
wineserver --wait
exit $status
