#!/usr/bin/env bash
# Packages the build as a Debian package with CPack and unpacks it into a
# scratch root with dpkg -x, for the checks that follow (the fixture
# lumivox_deb). The build is the one the tests run in; scripts/package.sh
# packages the release preset the same way.
#
#   build_deb.sh <build folder> <scratch folder>
set -euo pipefail
build=$1
scratch=$2
rm -rf "$scratch/cpack" "$scratch/root"
mkdir -p "$scratch/cpack" "$scratch/root"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb in $scratch/cpack"; exit 1; }
dpkg -x "${debs[0]}" "$scratch/root"
echo "${debs[0]}"
