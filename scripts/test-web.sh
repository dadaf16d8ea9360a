#!/usr/bin/env bash
# The page in real browsers (web/tests/page_test.mjs), Chromium and Firefox,
# against the native programs of a build: scripts/test-web.sh NATIVE_BUILD
# Also runs ESLint and Prettier's check over web/, and the coordinate
# formatter's check inside WebAssembly. Without the
# tools, and without root to install them, it says that it skipped and
# succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build/test}

source scripts/lib.sh
setup_part web "the page in the browser" || exit 0
native_build "$native"
echo "== web"
bash scripts/build-web.sh build/web/beetle2obj-web.html build/web
# The page's JavaScript held to its rules (web/eslint.config.mjs) and its
# formatting (web/.prettierrc.json), by the versions web/package.json pins.
(cd web && node_modules/.bin/eslint . && node_modules/.bin/prettier --check --log-level warn .) ||
  { echo "test: FAILED: ESLint or Prettier on web/ (web/node_modules/.bin/prettier --write . formats it)"; exit 1; }
echo "test: the page's JavaScript passes ESLint and is formatted as Prettier says"
# One float bit pattern in 1024, each exponent with both signs.
NODE_PATH=/usr/share/nodejs node build/web/tests/format_checker.js 1024
node --test-reporter=spec web/tests/page_test.mjs build/web/beetle2obj-web.html "$native" build/web/artefacts

# The main checks again in Firefox, headful on a virtual display, where it
# draws WebGL (headless Firefox has none).
start_xvfb 1280x1024
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
echo "== web in Firefox"
PAGE_BROWSER=firefox node --test-reporter=spec web/tests/page_test.mjs build/web/beetle2obj-web.html "$native" build/web/artefacts-firefox
