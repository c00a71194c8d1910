#!/usr/bin/env bash
# Installs the build with cmake --install --prefix <home>/.local, as a user
# without root does, and checks that the layout is the package's, that the
# menu entry starts the launcher of this prefix, and that the installed
# lumivox-render finds the module of this prefix by itself.
#
#   check_user_install.sh <build folder> <scratch folder> <debian_files.txt>
set -euo pipefail
build=$1
scratch=$2
expected_files=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
prefix=$scratch/home/.local
rm -rf "$scratch" && mkdir -p "$prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; exit 1; }

held=$(cd "$prefix" && find . -mindepth 1 \( -type d -printf '%P/\n' -o -printf '%P\n' \) | sort)
wanted=$(grep -v -e '^#' -e '^$' "$expected_files" | sort)
if [ "$held" != "$wanted" ]; then
  diff <(echo "$wanted") <(echo "$held") | sed -e 's/^</missing:/' -e 's/^>/unexpected:/' | grep -E '^(missing|unexpected)' || true
  fail "the install below $prefix differs from $expected_files"
fi

exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/lumivox.desktop")
[ "$exec_line" = "$prefix/libexec/lumivox/lumivox-from-menu" ] || fail "the entry starts '$exec_line'"
(cd "$scratch" && "$prefix/bin/lumivox-render" --set 1Harm=100 --seconds 0.1 -o tone.wav >render.log 2>&1) ||
  { cat "$scratch/render.log"; fail "lumivox-render in $prefix/bin does not render with the module of $prefix"; }

[ "$failures" -eq 0 ] || exit 1
