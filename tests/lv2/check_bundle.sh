#!/usr/bin/env bash
# Checks the built bundle as hosts read it: lv2_validate over its
# descriptions (its exit status says nothing, so its summary line is read),
# then lv2info's view of the plug-in, its ports, presets and UI.
#
#   check_bundle.sh <bundle directory>
set -euo pipefail
bundle=$1
uri=https://lumivox.example.org/plugins/lumivox
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

validation=$(lv2_validate "$bundle"/manifest.ttl "$bundle"/lumivox.ttl "$bundle"/presets.ttl 2>&1 || true)
if ! grep -q "^Found 0 errors" <<<"$validation"; then
  echo "$validation" | tail -40
  fail "lv2_validate found errors"
fi

# lv2info reads bundles from LV2_PATH: the bundle alone beside the specifications.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$(cd "$bundle" && pwd)" "$scratch/lumivox.lv2"
info=$(LV2_PATH="$scratch:/usr/lib/lv2" lv2info "$uri" 2>&1) || fail "lv2info failed"

expect() { grep -qF -- "$1" <<<"$info" || fail "lv2info does not say: $1"; }
expect "Class:             Instrument Plugin"
expect "$uri#ui"
expect "http://lv2plug.in/ns/extensions/ui#X11UI"
expect "lumivox_lv2_ui.so"
expect "Required Features: http://lv2plug.in/ns/ext/urid#map"
expect "http://lv2plug.in/ns/ext/state#interface"

# One port's block of lines, by its symbol.
port_block() {
  awk -v want="$1" '
    /^\tPort [0-9]+:/ { if (found) exit; block = ""; }
    { block = block $0 "\n" }
    $1 == "Symbol:" && $2 == want { found = 1 }
    END { if (found) printf "%s", block }' <<<"$info"
}
expect_port() {
  local symbol=$1
  shift
  local block
  block=$(port_block "$symbol")
  [ -n "$block" ] || { fail "no port $symbol"; return; }
  for line in "$@"; do
    grep -qF -- "$line" <<<"$block" || fail "port $symbol lacks: $line"
  done
}
expect_port bypass "Minimum:     0.000000" "Maximum:     1.000000" "lv2core#toggled"
expect_port note "Minimum:     130.500000" "Maximum:     1048.000000" "Default:     440.000000" "port-props#logarithmic"
expect_port harm1 "Minimum:     0.000000" "Maximum:     100.000000"
expect_port harm5 "Minimum:     0.000000" "Maximum:     100.000000"
expect_port volume "Minimum:     -60.000000" "Maximum:     0.000000" "Default:     -6.020"
expect_port peaking "lv2core#toggled"
expect_port midi "lv2core#toggled"
expect_port chords "Maximum:     4.000000" "lv2core#enumeration" "lv2core#integer" \
  '0 = "DUR"' '1 = "MOL"' '2 = "TON"' '3 = "DUR7"' '4 = "DUR12"'
expect_port voice "Maximum:     5.000000" "lv2core#enumeration" \
  '0 = "All the same"' '1 = "First"' '5 = "Fifth"'
expect_port midi_in "atom#AtomPort" "lv2core#InputPort" "Designation: http://lv2plug.in/ns/lv2core#control"
expect_port out_left "lv2core#AudioPort" "lv2core#OutputPort"
expect_port in_right "lv2core#AudioPort" "lv2core#InputPort"
expect_port volume_in_force "Port 18:" "lv2core#OutputPort" "Minimum:     -60.000000"
# Smooth came later: its port follows every older one, which keep their indices.
expect_port smooth "Port 19:" "lv2core#ControlPort" "lv2core#InputPort" "Minimum:     0.000000" \
  "Maximum:     500.000000" "Default:     5.000000"
expect_port headroom "Port 20:" "lv2core#ControlPort" "lv2core#InputPort" "lv2core#enumeration" \
  "Default:     1.000000" '0 = "Guard"' '1 = "Ceiling"'

# Every preset the bundle describes, by the name hosts list.
presets=0
while IFS= read -r label; do
  presets=$((presets + 1))
  expect "$label"
done < <(sed -n 's/^ *rdfs:label "\(.*\)" ;$/\1/p' "$bundle"/presets.ttl)
[ "$presets" -ge 4 ] || fail "only $presets presets"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "bundle checked: 0 errors from lv2_validate, $presets presets"
