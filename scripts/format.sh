#!/usr/bin/env bash
# Checks the sources listed in scripts/formatted_files.txt against
# .clang-format and names every file that differs; --fix rewrites them instead.
# Files that predate the format file join the list once they conform.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(grep -v -e '^#' -e '^$' scripts/formatted_files.txt)
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
unformatted=()
for f in "${files[@]}"; do
  if [ ! -f "$f" ]; then
    echo "listed in scripts/formatted_files.txt but missing: $f"
    exit 1
  fi
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "not formatted as .clang-format says (bash scripts/format.sh --fix):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
