#!/usr/bin/env bash
# Checks the menu entry's launcher against stand-ins for lumivox, pw-jack and
# notify-send, one case a row: through PipeWire's JACK only where PipeWire
# runs and pw-jack is there, the arguments passed on, and the program's last
# line shown as a notification (and kept on standard error) when it ends
# with an error. Then each dialog the launcher may use, alone on the PATH,
# with the program's long advice: every one must get the whole text, in
# lines short enough to show.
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
for tool in sh dirname readlink mktemp cat grep tail rm id fold sed; do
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

# What each dialog shows goes to $SHOWN: notify-send's body (its last
# argument), zenity's --text, kdialog's --error, xmessage's file or words.
dialog_standin() {
  printf '#!/bin/sh\n%s\n' "$2" >"$scratch/tools/$1"
  chmod +x "$scratch/tools/$1"
}
advice="lumivox: no JACK server to connect to (server default): start a JACK server first (for example: jackd -d alsa), or run under PipeWire's JACK: pw-jack lumivox"
longest=72
# dialog | its stand-in's script
dialogs=(
  'notify-send|for word; do shown=$word; done; printf "%s\n" "$shown" >"$SHOWN"'
  'zenity|for word; do case $word in --text=*) printf "%s\n" "${word#--text=}" >"$SHOWN";; esac; done'
  'kdialog|while [ $# -gt 0 ]; do [ "$1" = --error ] && printf "%s\n" "$2" >"$SHOWN"; shift; done'
  'xmessage|file=; words=; while [ $# -gt 0 ]; do case $1 in -file) file=$2; shift;; -title|-buttons|-geometry) shift;; -*) ;; *) words="$words${words:+ }$1";; esac; shift; done
if [ "$file" = - ]; then cat >"$SHOWN"; elif [ -n "$file" ]; then cat "$file" >"$SHOWN"; else printf "%s\n" "$words" >"$SHOWN"; fi'
)
for row in "${dialogs[@]}"; do
  dialog=${row%%|*}
  rm -f "$scratch/runtime/pipewire-0" "$scratch/tools/pw-jack" "$scratch/shown" \
    "$scratch/tools/notify-send" "$scratch/tools/zenity" "$scratch/tools/kdialog" "$scratch/tools/xmessage"
  dialog_standin "$dialog" "${row#*|}"
  PATH=$scratch/tools XDG_RUNTIME_DIR=$scratch/runtime LOG=$scratch/log SAY=$advice EXIT_STATUS=1 SHOWN=$scratch/shown \
    "$scratch/prefix/libexec/lumivox/lumivox-from-menu" --no-gui 2>/dev/null || true
  if [ ! -f "$scratch/shown" ]; then
    fail "$dialog: was not shown the advice"
    continue
  fi
  joined=$(tr '\n' ' ' <"$scratch/shown" | sed 's/ *$//')
  [ "$joined" = "$advice" ] || fail "$dialog: shown
$(cat "$scratch/shown")
not the whole advice
$advice"
  too_long=$(awk -v most=$longest 'length($0) > most' "$scratch/shown")
  [ -z "$too_long" ] || fail "$dialog: a line longer than $longest characters: $too_long"
done

[ "$failures" -eq 0 ] || exit 1
