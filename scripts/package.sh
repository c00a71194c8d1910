#!/usr/bin/env bash
# Builds what users download into dist/: the Debian package
# lumivox_<version>_<arch>.deb from the release preset, and the Windows
# archive Lumivox-<version>-windows.zip from the win32 and win64 presets.
# Both are checked as the test suite checks its own build's package.
# LUMIVOX_WINDOWS=0 leaves the archive out.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
mkdir -p dist
cmake --workflow --preset release
cpack -G DEB --config build-release/CPackConfig.cmake -B build-release/package
cp build-release/package/lumivox_*.deb dist/
rm -rf build-release/package/_CPack_Packages
# What ships passes the checks that the test suite runs on the dev build's
# package: the layout, lintian, and the files installed into a scratch root.
version=$(sed -n 's/^#define LUMIVOX_VERSION_TEXT "\(.*\)"$/\1/p' build-release/generated/lumivox_version.h)
deb=dist/lumivox_${version}_$(dpkg --print-architecture).deb
bash tests/package/check_deb.sh "$deb" "$version" tests/package/debian_files.txt
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
bash tests/package/check_installed.sh "$root" "$version" "$PWD"
if [ "${LUMIVOX_WINDOWS:-1}" != 0 ]; then
  bash scripts/build_windows.sh
  cmake -DWIN32_BUILD="$PWD/build-win32" -DWIN64_BUILD="$PWD/build-win64" -DOUTPUT_DIR="$PWD/dist" \
    -P packaging/windows_archive.cmake
  bash tests/package/check_windows_archive.sh "$PWD" "$root/windows" "$version" "$PWD/build-win32" "$PWD/build-win64"
fi
ls -l dist/
