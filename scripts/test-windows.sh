#!/usr/bin/env bash
# Cross-compiles the Windows program with MinGW-w64, checks its resources and
# runs the end-to-end suite against it under Wine, driven by the native
# build's test program (the first argument, build/test by default).
# Without the cross compiler or Wine, and without root to install them, it
# says that it skipped the Windows part and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build/test}

if ! bash scripts/setup.sh windows; then
  echo "test: SKIPPED the Windows part: MinGW-w64 or Wine is missing (see above)"
  exit 0
fi

echo "== build/windows"
toolchain=()
[ -f build/windows/CMakeCache.txt ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
cmake -S . -B build/windows "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DBEETLE2OBJ_TESTS=OFF >/dev/null
cmake --build build/windows --target beetle2obj -j "$(nproc)" >/dev/null
bash tests/windows/check_resources.sh build/windows/beetle2obj.exe

# One Wine prefix for all runs, in the build tree; a server that stays up
# between the runs keeps each start short.
export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d"
export CONVERTER="$PWD/build/windows/beetle2obj.exe" CONVERTER_LAUNCHER=wine
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true  # one may be running already
trap 'wineserver -k || true' EXIT
wine cmd /c exit >/dev/null 2>&1 || true  # makes the prefix on the first run
"$native/tests/e2e_tests" --gtest_brief=1
echo "test: the Windows program passed under Wine"
