#!/usr/bin/env bash
# Renders the CLAP render host's fixed scenarios with the Linux Lumivox.clap
# and, under Wine, with each Windows build's Lumivox.clap and CLAP render
# host, and requires every file to be the same to the bit. Exits 77 (skipped)
# when the Windows builds or Wine are missing, unless LUMIVOX_REQUIRE_WINDOWS=1.
#
# usage: compare_clap_renders.sh LINUX_HOST LINUX_MODULE WORK_DIR WINDOWS_BUILD...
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

"$linux_host" "$linux_module" "$work/clap_linux.f32" "$work/clap_linux.txt"

builds=()
for build in "$@"; do
  build=$(realpath -m "$build")
  if [ -f "$build/Lumivox.clap" ] && [ -f "$build/tests/win/clap_render_host.exe" ]; then
    builds+=("$build")
  else
    skip "no Lumivox.clap and clap_render_host.exe in $build (scripts/build_windows.sh makes them)"
  fi
done
source "$(dirname "$0")/wine_env.sh"
unset DISPLAY WAYLAND_DISPLAY  # console programs: no display needed

status=0
for build in "${builds[@]}"; do
  out="$work/clap_$(basename "$build")"
  if ! wine "$build/tests/win/clap_render_host.exe" "$(windows_path "$build/Lumivox.clap")" \
       "$(windows_path "$out.f32")" "$(windows_path "$out.txt")" </dev/null >"$out.log" 2>&1; then
    echo "$(basename "$build"): the CLAP render host failed:"
    cat "$out.log"
    status=1
    continue
  fi
  for kind in f32 txt; do
    if cmp -s "$work/clap_linux.$kind" "$out.$kind"; then
      echo "$(basename "$build"): $kind identical to the Linux plug-in's ($(stat -c %s "$out.$kind") bytes)"
    else
      echo "$(basename "$build"): $kind differs from the Linux plug-in's:"
      cmp "$work/clap_linux.$kind" "$out.$kind" || true
      [ "$kind" = txt ] && diff "$work/clap_linux.txt" "$out.txt" | head -20
      status=1
    fi
  done
done
wineserver --wait
exit $status
