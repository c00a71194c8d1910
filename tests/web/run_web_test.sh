#!/usr/bin/env bash
# Runs one of the browser build's tests when what it needs is there: node,
# the WebAssembly module (the wasm preset), and for the page the built
# dist/web/ and Chromium. Exits 77 (skipped) when something is missing,
# unless LUMIVOX_REQUIRE_WEB=1 (scripts/test.sh sets it), where a missing
# toolchain or browser fails.
#
# usage: run_web_test.sh wasm WASM RENDER_TOOL WORK_DIR
#        run_web_test.sh page DIST_WEB RENDER_TOOL VST_STATE_RENDER WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

skip() {
  echo "skipped: $*"
  if [ "${LUMIVOX_REQUIRE_WEB:-0}" = 1 ]; then
    exit 1
  fi
  exit 77
}

command -v node >/dev/null || skip "node is not installed"
case ${1:-} in
  wasm)
    [ -f "$2" ] || skip "no $2 (cmake --workflow --preset wasm builds it)"
    exec node "$here/wasm_render_test.mjs" "$2" "$3" "$4"
    ;;
  page)
    [ -f "$2/index.html" ] || skip "no $2/index.html (bash scripts/web.sh --build builds it)"
    [ -d "$here/../../web/node_modules/playwright-core" ] || skip "no playwright-core (npm ci in web/)"
    browser=${LUMIVOX_CHROMIUM:-/usr/bin/chromium}
    [ -x "$browser" ] || skip "no Chromium at $browser (scripts/setup.sh installs it)"
    LUMIVOX_CHROMIUM=$browser exec node "$here/page_test.mjs" "$2" "$3" "$4" "$5"
    ;;
  *)
    echo "usage: run_web_test.sh wasm|page ..." >&2
    exit 2
    ;;
esac
