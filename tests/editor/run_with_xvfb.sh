#!/usr/bin/env bash
# Runs a command under a private Xvfb server, which picks a free display
# number itself (so parallel runs never share one), and stops the server
# afterwards whatever the command does. -noreset: a server that resets when
# its last client leaves refuses the next one for a moment.
set -u

number_file=$(mktemp)
# LUMIVOX_XVFB_SCREEN: a larger screen for windows at scale 2.
Xvfb -displayfd 3 -screen 0 "${LUMIVOX_XVFB_SCREEN:-640x480x24}" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$number_file"' EXIT

display=""
for _ in $(seq 1 200); do
  display=$(tr -dc '0-9' <"$number_file")
  [ -n "$display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done
if [ -z "$display" ]; then
  echo "Xvfb named no display" >&2
  exit 1
fi

DISPLAY=":$display" "$@"
