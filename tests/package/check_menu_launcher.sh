#!/usr/bin/env bash
# Checks the menu entry's launcher against stand-ins for lumivox, pw-jack and
# notify-send, one case a row: through PipeWire's JACK only where PipeWire
# runs and pw-jack is there, the arguments passed on, and the program's last
# line shown as a notification (and kept on standard error) when it ends
# with an error.
#
#   check_menu_launcher.sh <installed launcher: <prefix>/libexec/lumivox/lumivox-from-menu>
set -euo pipefail
launcher=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The launcher as installed, with a stand-in lumivox in the prefix's bin.
mkdir -p "$scratch/prefix/libexec/lumivox" "$scratch/prefix/bin" "$scratch/tools" "$scratch/runtime"
cp "$launcher" "$scratch/prefix/libexec/lumivox/"
cat >"$scratch/prefix/bin/lumivox" <<'STANDIN'
#!/bin/sh
echo "lumivox $*" >>"$LOG"
[ -n "$SAY" ] && echo "$SAY" >&2
exit "${EXIT_STATUS:-0}"
STANDIN
chmod +x "$scratch/prefix/bin/lumivox"
# Only the commands a shell script needs, so that the machine's own pw-jack
# or notifier cannot take part.
for tool in sh dirname readlink mktemp cat grep tail rm id; do
  ln -s "$(command -v "$tool")" "$scratch/tools/$tool"
done
standin() { printf '#!/bin/sh\necho "%s $*" >>"$LOG"\n%s\n' "$1" "$2" >"$scratch/tools/$1"; chmod +x "$scratch/tools/$1"; }
standin notify-send ""
# PipeWire runs: its socket is in the runtime folder.
perl -MSocket -e 'my $s; socket($s, PF_UNIX, SOCK_STREAM, 0) or die "socket: $!\n";
  bind($s, pack_sockaddr_un($ARGV[0])) or die "bind: $!\n"' "$scratch/pipewire-0"

# case | PipeWire runs | pw-jack installed | lumivox's exit status | its last line | log wanted
cases=(
  "PipeWire and pw-jack: through pw-jack|yes|yes|0||pw-jack $scratch/prefix/bin/lumivox --no-gui;lumivox --no-gui"
  "pw-jack without PipeWire: straight|no|yes|0||lumivox --no-gui"
  "PipeWire without pw-jack: straight|yes|no|0||lumivox --no-gui"
  "no server: the line as a notification|no|no|1|lumivox: no JACK server to connect to|lumivox --no-gui;notify-send --app-name=Lumivox --icon=lumivox Lumivox did not start lumivox: no JACK server to connect to"
  "an error without a line: its status|no|no|2||lumivox --no-gui;notify-send --app-name=Lumivox --icon=lumivox Lumivox did not start lumivox ended with exit status 2"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name pipewire pwjack status line wanted <<<"$row"
  rm -f "$scratch/runtime/pipewire-0" "$scratch/tools/pw-jack" "$scratch/log"
  [ "$pipewire" = yes ] && ln "$scratch/pipewire-0" "$scratch/runtime/pipewire-0"
  [ "$pwjack" = yes ] && standin pw-jack 'exec "$@"'
  got_status=0
  PATH=$scratch/tools XDG_RUNTIME_DIR=$scratch/runtime LOG=$scratch/log SAY=$line EXIT_STATUS=$status \
    "$scratch/prefix/libexec/lumivox/lumivox-from-menu" --no-gui 2>"$scratch/stderr" || got_status=$?
  [ "$got_status" -eq "$status" ] || fail "$name: exit status $got_status, not $status"
  [ "$(cat "$scratch/log")" = "$(tr ';' '\n' <<<"$wanted")" ] ||
    fail "$name: ran
$(cat "$scratch/log")
not
$(tr ';' '\n' <<<"$wanted")"
  [ -z "$line" ] || grep -qxF "$line" "$scratch/stderr" || fail "$name: the line is not on standard error"
done

[ "$failures" -eq 0 ] || exit 1
