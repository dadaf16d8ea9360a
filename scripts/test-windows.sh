#!/usr/bin/env bash
# Cross-compiles the Windows programs (beetle2obj.exe, obj2beetle.exe) with
# MinGW-w64, x64 (build/windows) and x86 (build/windows-x86), checks their
# resources and runs the end-to-end suite against each build under Wine, driven by the native build's test program
# (the first argument, build/test by default).
# Without the cross compilers or Wine, and without root to install them, it
# says that it skipped the Windows part and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build/test}

if ! bash scripts/setup.sh windows; then
  echo "test: SKIPPED the Windows part: MinGW-w64 or Wine is missing (see above)"
  exit 0
fi

# Builds one Windows program: its folder, its toolchain file, its windres.
build_windows() {
  local dir=$1 toolchain=$2 windres=$3
  echo "== $dir"
  local first=()
  [ -f "$dir/CMakeCache.txt" ] || first=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
  cmake -S . -B "$dir" "${first[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir" --target beetle2obj obj2beetle -j "$(nproc)" >/dev/null
  bash tests/windows/check_resources.sh "$dir/beetle2obj.exe" "$windres"
  bash tests/windows/check_resources.sh "$dir/obj2beetle.exe" "$windres"
}
build_windows build/windows cmake/mingw-w64-x86_64.cmake x86_64-w64-mingw32-windres
build_windows build/windows-x86 cmake/mingw-w64-i686.cmake i686-w64-mingw32-windres

source scripts/wine-prefix.sh
trap 'wineserver -k || true' EXIT
# Now and then a start under Wine fails inside Wine itself ("ShellExecuteEx
# failed: Internal error"): a failed run is repeated once, and says so.
suite() {
  CONVERTER="$PWD/$1/beetle2obj.exe" OBJ2BEETLE="$PWD/$1/obj2beetle.exe" \
    CONVERTER_LAUNCHER=wine "$native/tests/e2e_tests" --gtest_brief=1
}
for build in build/windows build/windows-x86; do
  echo "== $build: beetle2obj.exe and obj2beetle.exe under Wine"
  suite "$build" || { echo "test: the suite failed once under Wine; running it again"; suite "$build"; }
done
echo "test: the Windows programs, x64 and x86, passed under Wine"
