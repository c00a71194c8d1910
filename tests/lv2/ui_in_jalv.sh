#!/usr/bin/env bash
# The UI embedded in a real host: jalv.gtk3 on a private JACK server with the
# dummy driver, on the display that run_with_xvfb.sh gives. A drag of the
# Volume slider must reach the plug-in: the UI's message shows in jalv's dump
# of UI-to-plug-in traffic, and the plug-in's Volume-in-force output moves.
#
#   run_with_xvfb.sh ui_in_jalv.sh <bundle directory>
set -euo pipefail
bundle=$1
uri=https://lumivox.example.org/plugins/lumivox

scratch=$(mktemp -d)
pids=()
# jalv can hang on its way out when asked to quit: asked, then made to.
stop() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 1 20); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
# The last started first: jalv before its server.
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop "${pids[i]}"; done
  rm -rf "$scratch"
}
trap cleanup EXIT
ln -s "$(cd "$bundle" && pwd)" "$scratch/lumivox.lv2"

# A server of this run's own, so that parallel runs never meet.
export JACK_DEFAULT_SERVER="lumivox-lv2-ui-$$"
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
# Asked too early, a starting server drops the client: poll until it answers.
# JACK also holds only a few servers per machine at once, so a start that
# finds them all taken tries again.
start_server() {
  jackd --no-realtime -d dummy -r 48000 -p 256 >>"$scratch/jackd.log" 2>&1 &
  server=$!
  for _ in $(seq 1 50); do
    if jack_lsp >/dev/null 2>&1; then
      return 0
    fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  return 1
}
running=""
for _ in $(seq 1 10); do
  if start_server; then
    running=yes
    pids+=("$server")
    break
  fi
  sleep 1
done
if [ -z "$running" ]; then
  cat "$scratch/jackd.log"
  echo "FAIL: the JACK server did not start"
  exit 1
fi

LV2_PATH="$scratch:/usr/lib/lv2" stdbuf -oL jalv.gtk3 -d --print-controls "$uri" >"$scratch/jalv.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Lumivox$' | head -1) || true
if [ -z "$window" ]; then
  cat "$scratch/jalv.log"
  echo "FAIL: jalv showed no window"
  exit 1
fi
# The editor fills the bottom of jalv's window, below jalv's own menu bar.
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -ge 360 ] || { echo "FAIL: the window is $WIDTH wide"; exit 1; }
top=$((Y + HEIGHT - 290))
# Volume is row 7: rows of 16 pixels from 40; its slider runs from 60 to 220
# and its handle starts at the middle.
row_y=$((top + 40 + 16 * 7 + 7))
sleep 1
xdotool mousemove --sync $((X + 139)) "$row_y" mousedown 1 \
  mousemove --sync $((X + 170)) "$row_y" mousemove --sync $((X + 205)) "$row_y" mouseup 1

moved=""
for _ in $(seq 1 50); do
  moved=$(awk '$1 == "volume_in_force" && $3 + 0 > -3.0 { print $3; exit }' "$scratch/jalv.log")
  [ -n "$moved" ] && break
  sleep 0.1
done
failures=0
if ! grep -q 'lumivox#index> "7"' "$scratch/jalv.log"; then
  echo "FAIL: no message from the UI about Volume"
  failures=1
fi
if [ -z "$moved" ]; then
  grep volume_in_force "$scratch/jalv.log" | sort | uniq -c
  echo "FAIL: the plug-in's Volume in force did not follow the drag"
  failures=1
fi
[ "$failures" -eq 0 ] || exit 1
echo "the UI's drag reached the plug-in: Volume in force $moved dB"
