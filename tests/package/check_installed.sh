#!/usr/bin/env bash
# Checks what the Debian package installs, unpacked into a scratch root
# (<root>/usr as /usr): the LV2 bundle validates and lv2ls finds it in its
# lib/lv2, both programs answer --version with the project's version,
# lumivox-render renders with the installed module without being told where
# it is, the manual pages render and hold every option of --help, and the
# menu entry and the AppStream description validate and name what is there.
#
#   check_installed.sh <root> <version> <source folder>
set -euo pipefail
root=$1
version=$2
source=$3
usr=$root/usr
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# --- Plug-ins
bundle=$usr/lib/lv2/lumivox.lv2
bash "$source/tests/lv2/check_bundle.sh" "$bundle" || fail "the installed LV2 bundle does not check out"
uri=https://lumivox.example.org/plugins/lumivox
LV2_PATH=$usr/lib/lv2 lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri from $usr/lib/lv2"
IFS=. read -r _ minor patch <<<"$version"
grep -q "lv2:minorVersion $minor ;" "$bundle/lumivox.ttl" || fail "the bundle's minorVersion is not $minor"
grep -q "lv2:microVersion $patch ;" "$bundle/lumivox.ttl" || fail "the bundle's microVersion is not $patch"

# --- Programs
for program in lumivox lumivox-render; do
  answer=$("$usr/bin/$program" --version) || fail "$program --version failed"
  [ "$answer" = "$program $version" ] || fail "$program --version says '$answer'"
done
(cd "$scratch" && "$usr/bin/lumivox-render" --chord TON --set 1Harm=100 --seconds 0.1 -o tone.wav >render.log 2>&1) ||
  { cat "$scratch/render.log"; fail "the installed lumivox-render does not render with the installed module"; }
[ -s "$scratch/tone.wav" ] || fail "the installed lumivox-render wrote no WAV file"

# --- Manual pages: each renders without a warning, and names every option
# that --help lists, with the sections that --help leaves out.
for program in lumivox lumivox-render; do
  page=$usr/share/man/man1/$program.1.gz
  text=$(MANWIDTH=100 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$scratch/man.err" | col -b) ||
    fail "man -l $page failed"
  [ ! -s "$scratch/man.err" ] || { cat "$scratch/man.err"; fail "man -l $page warns"; }
  for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES; do
    count=$(grep -c "^$section\$" <<<"$text" || true)
    [ "$count" -eq 1 ] || fail "$program(1) has $count $section sections, not one"
  done
  options=$("$usr/bin/$program" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | sed 's/^[ ,]*//' | sort -u)
  [ -n "$options" ] || fail "no options read from $program --help"
  for option in $options; do
    grep -qe "$option\b" <<<"$text" || fail "$program(1) does not name $option"
  done
done

# --- Menu entry, icon, AppStream description
entry=$usr/share/applications/lumivox.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = /usr/libexec/lumivox/lumivox-from-menu ] || fail "the entry starts '$exec_line'"
[ -x "$root$exec_line" ] || fail "the entry's program $exec_line is not installed"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon named $icon"
metainfo=$(echo "$usr"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -q '<launchable type="desktop-id">lumivox.desktop</launchable>' "$metainfo" ||
  fail "the AppStream description does not launch lumivox.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream description has no release $version"
[ "$(basename "$metainfo")" = "$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo").metainfo.xml" ] ||
  fail "$(basename "$metainfo") is not named after its id"

[ "$failures" -eq 0 ] || exit 1
