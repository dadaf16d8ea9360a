#!/usr/bin/env bash
# Builds the page that converts in a browser, as one self-contained HTML file:
#   scripts/build-web.sh [OUTPUT [BUILD_FOLDER]]
# OUTPUT defaults to build/web/beetle2obj-web.html, BUILD_FOLDER to build/web.
# The WebAssembly comes from the project's own sources (Debian's emscripten);
# three.js and fflate are bundled in from the npm packages that
# web/package-lock.json pins, which it installs when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
output=${1:-build/web/beetle2obj-web.html}
build=${2:-build/web}

bash scripts/setup.sh web
# Debian's emscripten finds its acorn there.
export NODE_PATH=/usr/share/nodejs

source scripts/lib.sh
version=$(project_version)
cmake --preset web -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# npm ci installs exactly what the lock file says; it is run again only
# when the lock file has changed since.
if ! cmp -s web/package-lock.json web/node_modules/.package-lock.json.installed 2>/dev/null; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
  cp web/package-lock.json web/node_modules/.package-lock.json.installed
fi
mkdir -p "$(dirname "$output")"
node web/build.mjs "$build/web" "$version" "$output"
