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

source scripts/lib.sh
setup_part windows "the Windows part" || exit 0
native_build "$native"

version=$(project_version)
for arch in x64 x86; do
  case $arch in
    x64) dir=build/windows ;;
    x86) dir=build/windows-x86 ;;
  esac
  echo "== $dir"
  build_windows "$arch" "$dir"
  for program in beetle2obj obj2beetle; do
    bash tests/windows/check_resources.sh "$dir/$program.exe" "$version" "$(windows_windres "$arch")"
  done
  # Only the converter has the open-file dialog.
  ! "$(windows_windres "$arch" | sed 's/windres$/objdump/')" -p "$dir/obj2beetle.exe" |
    grep -qi 'DLL Name: comdlg32' || { echo "test: FAILED: obj2beetle.exe imports comdlg32.dll"; exit 1; }
done

source scripts/wine-prefix.sh
trap 'wineserver -k || true' EXIT
suite() {
  CONVERTER="$PWD/$1/beetle2obj.exe" OBJ2BEETLE="$PWD/$1/obj2beetle.exe" \
    CONVERTER_LAUNCHER=wine "$native/tests/e2e_tests" --gtest_brief=1
}
for build in build/windows build/windows-x86; do
  echo "== $build: beetle2obj.exe and obj2beetle.exe under Wine"
  suite "$build"
done
echo "test: the Windows programs, x64 and x86, passed under Wine"
