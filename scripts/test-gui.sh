#!/usr/bin/env bash
# Runs the chooser tests in real windows on a virtual X display (Xvfb),
# driven by xdotool: zenity for the POSIX program, and the Windows open-file
# dialog for the Windows program under Wine when build/windows holds it.
# Screenshots of the dialogs are kept in build/test/gui-artefacts.
# Without the tools, and without root to install them, it says that it
# skipped and succeeds.
#   scripts/test-gui.sh [NATIVE_BUILD]     default build/test
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build/test}

source scripts/lib.sh
setup_part gui "the chooser tests in real windows" || exit 0
native_build "$native"

start_xvfb 1280x1024
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
}
trap cleanup EXIT
# Up to the display answering a client, not only taking connections.
for _ in $(seq 1 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done

# The tests wait for what they need: a window drawn, a field that stands
# still, a dialog gone, a program ended.
gui_tests() {
  "$native/tests/gui_tests" --gtest_brief=1
}

echo "== chooser in a window: zenity"
(unset CONVERTER OBJ2BEETLE CONVERTER_LAUNCHER; gui_tests)

if [ -x build/windows/beetle2obj.exe ] && command -v wine >/dev/null 2>&1; then
  source scripts/wine-prefix.sh
  for build in build/windows build/windows-x86; do
    echo "== chooser and console windows: the Windows programs under Wine, $build"
    export CONVERTER="$PWD/$build/beetle2obj.exe" OBJ2BEETLE="$PWD/$build/obj2beetle.exe"
    export CONVERTER_LAUNCHER=wine
    gui_tests
  done
else
  echo "test: SKIPPED the Windows dialog tests: no Windows program or no Wine"
fi
echo "test: the chooser passed in real windows (screenshots in $native/gui-artefacts)"
