#!/usr/bin/env bash
# Builds Lumivox for the browser into dist/web/ (the WebAssembly core by the
# wasm preset, the Web Audio Module in dist/web/lumivox-wam/, the page) and
# serves it on 127.0.0.1, on the port given or a free one, printing the
# address. --build only builds.
#
# usage: scripts/web.sh [--build] [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
port=0
for argument in "$@"; do
  case $argument in
    --build) build_only=1 ;;
    ''|*[!0-9]*) echo "usage: scripts/web.sh [--build] [PORT]" >&2; exit 2 ;;
    *) port=$argument ;;
  esac
done

cmake --preset wasm >/dev/null
cmake --build --preset wasm
# The packages as the lockfile pins them, when they are not there yet or
# the lockfile changed.
if [ ! -f web/node_modules/.package-lock.json ] ||
   [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund)
fi

out=dist/web
rm -rf "$out"
mkdir -p "$out/lumivox-wam/sdk" "$out/page"
cp web/wam/*.js web/wam/descriptor.json build-wasm/lumivox.wasm "$out/lumivox-wam/"
sdk=web/node_modules/@webaudiomodules/sdk
cp "$sdk/dist/index.js" "$out/lumivox-wam/sdk/index.js"
cp "$sdk/package.json" "$out/lumivox-wam/sdk/package.json"
cp web/page/index.html "$out/index.html"
cp web/page/*.js web/page/*.css "$out/page/"
echo "built $out/ (the plug-in: $out/lumivox-wam/index.js)"

if [ "$build_only" = 1 ]; then
  exit 0
fi
exec node web/serve.mjs "$out" "$port"
