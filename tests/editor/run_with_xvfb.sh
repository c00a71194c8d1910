#!/usr/bin/env bash
# Runs a command under a private Xvfb server on a free display number, and
# stops the server afterwards whatever the command does.
set -u

display=""
for n in $(seq 90 250); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    display=$n
    break
  fi
done
if [ -z "$display" ]; then
  echo "no free X display number" >&2
  exit 1
fi

Xvfb ":$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT

for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb :$display did not start" >&2
    exit 1
  fi
  sleep 0.05
done

DISPLAY=":$display" "$@"
