#!/usr/bin/env bash
# Puts the Windows archive together from the two cross builds, as
# scripts/package.sh does, and checks it as a Windows user meets it: its
# name, exactly its files, each DLL built for its folder's bitness, and a
# README that says which goes where. Skipped (77) without the cross builds,
# unless LUMIVOX_REQUIRE_WINDOWS is set.
#
#   check_windows_archive.sh <source folder> <scratch folder> <version> <build-win32> <build-win64>
set -euo pipefail
source=$1
scratch=$2
version=$3
win32=$4
win64=$5
if [ ! -f "$win32/Lumivox.dll" ] || [ ! -f "$win64/Lumivox.dll" ]; then
  [ -n "${LUMIVOX_REQUIRE_WINDOWS:-}" ] && { echo "FAIL: no Windows builds in $win32 and $win64"; exit 1; }
  echo "no Windows builds (scripts/build_windows.sh makes them): skipped"
  exit 77
fi
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$scratch" && mkdir -p "$scratch/unpacked"
cmake -DWIN32_BUILD="$win32" -DWIN64_BUILD="$win64" -DOUTPUT_DIR="$scratch" -P "$source/packaging/windows_archive.cmake"
archive=$scratch/Lumivox-$version-windows.zip
[ -f "$archive" ] || { echo "FAIL: no $archive"; exit 1; }

held=$(cmake -E tar tf "$archive" | sort | tr '\n' ' ')
wanted="LICENSE.txt Lumivox.vst3/ Lumivox.vst3/Contents/ Lumivox.vst3/Contents/x86-win/ Lumivox.vst3/Contents/x86-win/Lumivox.vst3 Lumivox.vst3/Contents/x86_64-win/ Lumivox.vst3/Contents/x86_64-win/Lumivox.vst3 README.txt x64/ x64/Lumivox.clap x64/Lumivox.dll x86/ x86/Lumivox.clap x86/Lumivox.dll "
[ "$held" = "$wanted" ] || fail "the archive holds '$held', not '$wanted'"
(cd "$scratch/unpacked" && cmake -E tar xf "$archive")

# The machine field of the PE header: i386 0x14c, x86-64 0x8664.
machine() {
  local pe
  pe=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -t x2 -j $((pe + 4)) -N 2 "$1" | tr -d ' '
}
for module in x86/Lumivox.dll x86/Lumivox.clap Lumivox.vst3/Contents/x86-win/Lumivox.vst3; do
  [ "$(machine "$scratch/unpacked/$module")" = 014c ] || fail "$module is not a 32-bit x86 DLL"
done
for module in x64/Lumivox.dll x64/Lumivox.clap Lumivox.vst3/Contents/x86_64-win/Lumivox.vst3; do
  [ "$(machine "$scratch/unpacked/$module")" = 8664 ] || fail "$module is not a 64-bit x86 DLL"
done
readme=$scratch/unpacked/README.txt
for says in "Lumivox $version" 'x64\Lumivox.dll   VST 2.4, for a 64-bit host' 'x86\Lumivox.dll   VST 2.4, for a 32-bit host' \
            'x64\Lumivox.clap  CLAP, for a 64-bit host' 'x86\Lumivox.clap  CLAP, for a 32-bit host' \
            'C:\Program Files\Common Files\VST2' 'C:\Program Files\Common Files\VST3' \
            'C:\Program Files\Common Files\CLAP'; do
  grep -qF "$says" "$readme" || fail "README.txt does not say: $says"
done
grep -q $'\r$' "$readme" || fail "README.txt does not have Windows line ends"
cmp -s <(tr -d '\r' <"$scratch/unpacked/LICENSE.txt") "$source/LICENSE" || fail "LICENSE.txt is not the licence"

[ "$failures" -eq 0 ] || exit 1
