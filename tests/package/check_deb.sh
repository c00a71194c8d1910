#!/usr/bin/env bash
# Checks the Debian package as a distribution would: its name, every file it
# holds against debian_files.txt, its control fields (the dependencies read
# from the binaries), and lintian, which must report no error and no
# warning.
#
#   check_deb.sh <package> <version> <debian_files.txt>
set -euo pipefail
deb=$1
version=$2
expected_files=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ "$(basename "$deb")" = "lumivox_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the package is named $(basename "$deb")"

held=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./||' -e '/^$/d' -e '/^usr\/$/d' -e 's|^usr/||' | sort)
wanted=$(grep -v -e '^#' -e '^$' "$expected_files" | sort)
if [ "$held" != "$wanted" ]; then
  diff <(echo "$wanted") <(echo "$held") | sed -e 's/^</missing:/' -e 's/^>/unexpected:/' | grep -E '^(missing|unexpected)' || true
  fail "the package's files differ from $expected_files"
fi

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = lumivox ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
[ "$(field Section)" = sound ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ "$(field Homepage)" =~ ^https:// ]] || fail "Homepage is '$(field Homepage)'"
[ -n "$(field Description)" ] || fail "no Description"
# What only the binaries can have said: the C library, JACK, X11, sndfile.
depends=$(field Depends)
for library in libc6 libjack libx11-6 libcairo2 libsndfile1; do
  grep -q "\b$library" <<<"$depends" || fail "Depends does not name $library: $depends"
done

# Tags that no change of ours could remove, each with its reason; none now.
# A warning that a change can remove fails the test.
accepted_tags=()
suppress=()
[ ${#accepted_tags[@]} -eq 0 ] || suppress=(--suppress-tags "$(IFS=,; echo "${accepted_tags[*]}")")
report=$(lintian --fail-on error,warning "${suppress[@]}" "$deb" 2>&1) ||
  { echo "$report"; fail "lintian reports errors or warnings"; }
echo "lintian:"
grep -E '^[EW]:' <<<"$report" || echo "  no errors or warnings"

[ "$failures" -eq 0 ] || exit 1
