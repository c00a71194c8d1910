#!/usr/bin/env bash
# Plays the bundles in Ardour 7, headless, and leaves what the test reads in
# WORK: params-*.txt (the parameter lists Ardour read), presets-*.txt (the
# presets it listed, and the last one loaded) and out/*.wav (float
# exports of two seconds). Sessions: "dur7" and "lv2" (the same settings in
# the VST3 and the LV2 plug-in), "voices" (levels of their own for each voice
# of a DUR12 chord), saved and then reloaded in a new process.
#
# Ardour only offers a VST3 plug-in that its scanner has put into the cache
# under XDG_CACHE_HOME, and skips a bundle changed within the same second as
# the scan: the copy is dated back before scanning. Ardour 7.3 sometimes dies
# of a memory fault after an export: a step that dies of a signal is run
# again, at most twice, and the retry is logged.
set -euo pipefail
work=$1
vst3_bundle=$2
lv2_bundle=$3
here=$(cd "$(dirname "$0")" && pwd)
libs=/usr/lib/ardour7

rm -rf "$work"
mkdir -p "$work/vst3" "$work/lv2" "$work/cache" "$work/config/ardour7/export" "$work/out" "$work/home"
cp -r "$vst3_bundle" "$work/vst3/"
cp -r "$lv2_bundle" "$work/lv2/"
find "$work/vst3" -exec touch -d '-5 seconds' {} +
cp "$here/float.preset" "$work/config/ardour7/export/"

export HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export VST3_PATH=$work/vst3 LV2_PATH=$work/lv2
export EXPORT_DIR=$work/out EXPORT_PRESET=4c756d69-766f-7833-8000-000000000001

LD_LIBRARY_PATH=$libs "$libs/ardour-vst3-scanner" -f "$work/vst3/$(basename "$vst3_bundle")"

# Runs a step; again when it died of a signal, after removing what the
# failed attempt left (fresh: paths separated by spaces, or empty).
step() {
  local log=$1 fresh=$2
  shift 2
  local status=0
  for attempt in 1 2 3; do
    status=0
    # shellcheck disable=SC2086
    rm -rf $fresh
    timeout 300 "$@" >"$log" 2>&1 || status=$?
    if [ "$status" -le 128 ] || [ "$status" -eq 124 ]; then
      break
    fi
    echo "retrying $(basename "$log" .log) after signal $((status - 128)) (attempt $attempt)" | tee -a "$work/retries.txt"
  done
  if [ "$status" -ne 0 ]; then
    echo "step failed ($status): $*" >&2
    tail -20 "$log" >&2
    return 1
  fi
}

make_session() {
  local name=$1 type=$2 initial=$3 settings=$4
  SESSION_DIR=$work/sessions/$name SESSION_NAME=$name PLUGIN_TYPE=$type INITIAL=$initial SETTINGS=$settings \
    step "$work/$name.log" "$work/sessions/$name $work/out/$name-before.wav" ardour7-lua "$here/make_session.lua"
  grep '^param ' "$work/$name.log" >"$work/params-$name.txt"
  grep '^preset \|^loaded ' "$work/$name.log" >"$work/presets-$name.txt" || true
}

# Plain values as Ardour shows them: Akordy 3 is DUR7; levels in percent.
simple="10=3,2=30,3=12,4=6"
make_session dur7 VST3 "$simple" ""
make_session lv2 LV2 "$simple" ""
# DUR12 at Volume -10.46 dB (a level of 0.3); voice v gets the levels 2v + 6h
# percent for harmonic h (0 to 4); the third voice is shown at the end.
voices="10=4,7=-10.4575749"
for v in 1 2 3 4 5; do
  voices+=",11=$v"
  for h in 0 1 2 3 4; do
    voices+=",$((2 + h))=$((2 * v + 6 * h))"
  done
done
voices+=",11=3"
make_session voices VST3 "" "$voices"
SESSION_DIR=$work/sessions/voices SESSION_NAME=voices \
  step "$work/voices-reload.log" "$work/out/voices-after.wav" ardour7-lua "$here/reload_session.lua"
ls "$work/out"
