#!/usr/bin/env bash
# Renders the fixed scenarios with the Linux module and, under Wine, with each
# Windows build's module and render host, and requires every file to be the
# same to the bit. Exits 77 (skipped) when the Windows builds or Wine are
# missing, unless LUMIVOX_REQUIRE_WINDOWS=1.
#
# usage: compare_renders.sh LINUX_HOST LINUX_MODULE WORK_DIR WINDOWS_BUILD...
set -euo pipefail

linux_host=$1
linux_module=$2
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

"$linux_host" "$linux_module" "$work/linux.f32" "$work/linux.txt"

builds=()
for build in "$@"; do
  build=$(realpath -m "$build")
  if [ -f "$build/Lumivox.dll" ] && [ -f "$build/tests/win/render_host.exe" ]; then
    builds+=("$build")
  else
    skip "no Lumivox.dll and render_host.exe in $build (scripts/build_windows.sh makes them)"
  fi
done
source "$(dirname "$0")/wine_env.sh"
unset DISPLAY WAYLAND_DISPLAY  # console programs: no display needed

status=0
for build in "${builds[@]}"; do
  name=$(basename "$build")
  out="$work/$name"
  if ! wine "$build/tests/win/render_host.exe" "$(windows_path "$build/Lumivox.dll")" \
       "$(windows_path "$out.f32")" "$(windows_path "$out.txt")" </dev/null >"$out.log" 2>&1; then
    echo "$name: the render host failed:"
    cat "$out.log"
    status=1
    continue
  fi
  for kind in f32 txt; do
    if cmp -s "$work/linux.$kind" "$out.$kind"; then
      echo "$name: $kind identical to the Linux module's ($(stat -c %s "$out.$kind") bytes)"
    else
      echo "$name: $kind differs from the Linux module's:"
      cmp "$work/linux.$kind" "$out.$kind" || true
      [ "$kind" = txt ] && diff "$work/linux.txt" "$out.txt" | head -20
      status=1
    fi
  done
done
wineserver --wait
exit $status
