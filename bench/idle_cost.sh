#!/usr/bin/env bash
# What the open editor costs while nothing changes, for each window it lives
# in, on an X server of this run's own (Xvfb):
#   vst         the VST module's editor, idled 50 times a second by
#               idle_cost_probe as a host's effEditIdle, at scales 1 and 2;
#   lv2         the LV2 UI embedded the same way, through its idle interface,
#               at scales 1 and 2 (ui:scaleFactor);
#   jalv        the LV2 UI in jalv.gtk3 (-r 50): jalv's main thread, which is
#               GTK's as well as ours, so only its change tells ours;
#   standalone  the lumivox program's main thread, which runs nothing but the
#               window's idle calls (50 a second) and the wait between them,
#               beside the same program with --no-gui, whose loop wakes as
#               often for nothing: the difference is the window's; at
#               scales 1 and 2 (--scale 2).
# Each row gives the CPU time per idle call, the share of a core at 50 Hz, and
# the X server's share over the same time, since every round trip wakes the
# server too. jalv and standalone need jackd; a row whose program is missing
# is skipped and says so.
#
#   bash bench/idle_cost.sh [BUILD_DIR] [SECONDS]   (defaults: build, 10)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
span=${2:-10}
probe="$build/bench/idle_cost_probe"
[ -x "$probe" ] || { echo "no $probe: build the dev preset first" >&2; exit 1; }

scratch=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Nanoseconds on a CPU, from the scheduler's accounting (clock ticks would be
# too coarse): of one thread, or of all the threads of a process.
thread_ns() { awk '{ print $1 }' "/proc/$1/task/$1/schedstat"; }
process_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 1 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.05
done
export DISPLAY=":$(tr -dc '0-9' <"$scratch/display")"

for scale in 1 2; do
  "$probe" vst "$build/Lumivox.so" --seconds "$span" --server-pid "$xvfb" --scale "$scale"
  "$probe" lv2 "$build/lumivox.lv2/lumivox_lv2_ui.so" "$build/lumivox.lv2/" --seconds "$span" \
    --server-pid "$xvfb" --scale "$scale"
done

# Measures the main thread of process pid for span seconds, rate idle calls a
# second, with the X server beside it.
measure_thread() {
  local name=$1 pid=$2 rate=$3
  local t0 x0 t1 x1
  t0=$(thread_ns "$pid")
  x0=$(process_ns "$xvfb")
  sleep "$span"
  t1=$(thread_ns "$pid")
  x1=$(process_ns "$xvfb")
  awk -v n="$name" -v t=$((t1 - t0)) -v x=$((x1 - x0)) -v s="$span" -v r="$rate" \
    'BEGIN { printf "%s: %d idle calls, %.2f us CPU each, %.3f %% of a core at %d Hz; X server %.3f %%\n",
             n, s * r, t / (s * r) / 1e3, t / 1e9 / s * 100, r, x / 1e9 / s * 100 }'
}

if ! command -v jackd >/dev/null; then
  echo "jalv, standalone: skipped (no jackd)"
  exit 0
fi
export JACK_DEFAULT_SERVER="lumivox-idle-cost-$$"
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
jackd --no-realtime -d dummy -r 48000 -p 1024 >"$scratch/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.1
done

# Waits for a top-level window of that name, then a little for it to settle.
await_window() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 2
}

if command -v jalv.gtk3 >/dev/null; then
  ln -s "$build/lumivox.lv2" "$scratch/lumivox.lv2"
  LV2_PATH="$scratch" jalv.gtk3 -r 50 https://lumivox.example.org/plugins/lumivox \
    >"$scratch/jalv.log" 2>&1 &
  jalv=$!
  pids+=("$jalv")
  await_window '^Lumivox$'
  measure_thread "jalv (main thread)" "$jalv" 50
  kill "$jalv"
  wait "$jalv" 2>/dev/null || true
else
  echo "jalv: skipped (no jalv.gtk3)"
fi

# The program's loop wakes 50 times a second with or without a window: the
# row without one is the floor that the window's cost comes on top of.
for window in no yes 2; do
  args=(--no-connect --fresh --state "$scratch/idle.state")
  [ "$window" = no ] && args+=(--no-gui)
  [ "$window" = 2 ] && args+=(--scale 2)
  "$build/lumivox" "${args[@]}" >"$scratch/lumivox.log" 2>&1 &
  standalone=$!
  pids+=("$standalone")
  if [ "$window" != no ]; then
    await_window '^Lumivox$'
    scale=1
    [ "$window" = 2 ] && scale=2
    measure_thread "standalone at scale $scale (main thread)" "$standalone" 50
  else
    sleep 2
    measure_thread "standalone --no-gui (main thread)" "$standalone" 50
  fi
  kill "$standalone"
  wait "$standalone" 2>/dev/null || true
done
