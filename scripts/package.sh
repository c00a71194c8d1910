#!/usr/bin/env bash
# Builds what users download into dist/: the Debian package
# lumivox_<version>_<arch>.deb from the release preset, and the Windows
# archive Lumivox-<version>-windows.zip from the win32 and win64 presets.
# LUMIVOX_WINDOWS=0 leaves the archive out.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
mkdir -p dist
cmake --workflow --preset release
cpack -G DEB --config build-release/CPackConfig.cmake -B build-release/package
cp build-release/package/lumivox_*.deb dist/
rm -rf build-release/package/_CPack_Packages
if [ "${LUMIVOX_WINDOWS:-1}" != 0 ]; then
  bash scripts/build_windows.sh
  cmake -DWIN32_BUILD="$PWD/build-win32" -DWIN64_BUILD="$PWD/build-win64" -DOUTPUT_DIR="$PWD/dist" \
    -P packaging/windows_archive.cmake
fi
ls -l dist/
