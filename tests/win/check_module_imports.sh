#!/usr/bin/env bash
# Requires each Windows module to be of its build's machine, to export exactly
# its entry (VSTPluginMain and main; clap_entry for Lumivox.clap;
# GetPluginFactory, InitDll and ExitDll for the VST3 bundle's), and to
# import from system DLLs only: a host's process has none of MinGW's runtime
# DLLs. Exits 77 (skipped) when a build is missing,
# unless LUMIVOX_REQUIRE_WINDOWS=1.
#
# usage: check_module_imports.sh WINDOWS_BUILD...
set -euo pipefail

system_dlls=(advapi32 comctl32 comdlg32 gdi32 gdiplus imm32 kernel32 msimg32 msvcrt ntdll ole32
  oleaut32 shell32 shlwapi user32 uxtheme version winmm)
is_system_dll() {
  local name
  for name in "${system_dlls[@]}"; do
    [ "$1" = "$name.dll" ] && return 0
  done
  return 1
}

objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
status=0
# Each module and the exports it must have, and nothing else.
declare -A wanted_exports=([Lumivox.dll]="VSTPluginMain main " [Lumivox.clap]="clap_entry "
  [Lumivox.vst3]="ExitDll GetPluginFactory InitDll ")
for build in "$@"; do
  # The compiler that the build's toolchain file found names the machine.
  case "$(grep -s '^LUMIVOX_MINGW_CXX:' "$build/CMakeCache.txt")" in
    *i686-*) want=pei-i386 vst3_folder=x86-win ;;
    *x86_64-*) want=pei-x86-64 vst3_folder=x86_64-win ;;
    *) want="(no MinGW compiler in $build/CMakeCache.txt)" vst3_folder=missing ;;
  esac
  for module in "$build/Lumivox.dll" "$build/Lumivox.clap" \
                "$build/Lumivox.vst3/Contents/$vst3_folder/Lumivox.vst3"; do
    file=$(basename "$module")
    if [ ! -f "$module" ]; then
      echo "skipped: no $module (scripts/build_windows.sh makes it)"
      [ "${LUMIVOX_REQUIRE_WINDOWS:-0}" = 1 ] && exit 1
      exit 77
    fi
    headers=$("$objdump" -p "$module")
    if ! grep -q "file format $want" <<<"$headers"; then
      echo "$module: not $want"
      status=1
    fi
    exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | awk '/\]/ {print $NF}' |
              grep -v Table | sort | tr '\n' ' ')
    if [ "$exports" != "${wanted_exports[$file]}" ]; then
      echo "$module: exports '$exports', want '${wanted_exports[$file]}'"
      status=1
    fi
    imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$headers" | sort -u)
    for dll in $imports; do
      if ! is_system_dll "$dll"; then
        echo "$module: imports $dll, which is no system DLL"
        status=1
      fi
    done
    echo "$module: $want, exports $exports, imports $(tr '\n' ' ' <<<"$imports")"
  done
done
exit $status
