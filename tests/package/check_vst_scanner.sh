#!/usr/bin/env bash
# Lets a real host's VST 2.4 scanner read the installed module, as it does
# when it searches /usr/lib/vst: Ardour's, where it is installed (skipped,
# 77, where it is not; scripts/setup.sh leaves Ardour out for its size).
#
#   check_vst_scanner.sh <root>
set -euo pipefail
module=$1/usr/lib/vst/Lumivox.so
scanner=$(ls /usr/lib/ardour*/ardour-vst-scanner 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$scanner" ]; then
  echo "no Ardour VST scanner installed: skipped"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Its cache goes into the scratch home, not the user's.
report=$(cd "$scratch" && HOME=$scratch XDG_CACHE_HOME=$scratch/cache LD_LIBRARY_PATH=$(dirname "$scanner") \
  timeout 60 "$scanner" --force "$module" 2>&1) || { echo "$report"; echo "FAIL: $scanner failed"; exit 1; }
echo "$report"
grep -q "Found Plugin: '.*' Lumivox$" <<<"$report" || { echo "FAIL: the scanner did not find Lumivox"; exit 1; }
