#!/usr/bin/env bash
# Builds everything and runs the whole test suite:
#   - unit, end-to-end and OBJ reader tests on the normal build, and again on a
#     build with AddressSanitizer and UndefinedBehaviorSanitizer;
#   - the converter under valgrind on every loader path;
#   - the fuzzer for about a minute;
#   - the benchmarks' build, so that they cannot rot (they are not run);
#   - the end-to-end suite against both Windows programs (x64, x86) under Wine;
#   - the chooser in real windows on a virtual display (zenity, and the
#     Windows dialog under Wine);
#   - the Blender add-on in headless Blender, installed from its zip;
#   - the page that converts in a browser, in Chromium, against the native
#     programs;
#   - the release archives, built twice from clones and checked as a user
#     would use them.
# What it needs it installs when it runs as root; a part it cannot run it
# names as SKIPPED.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
proof=yes
bash scripts/setup.sh proof || proof=no

# A locale with a decimal comma, to show that none changes the output.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
  else
    echo "test: locale de_DE.UTF-8 missing and not root: the locale test will be skipped"
  fi
fi

if command -v clang-format >/dev/null 2>&1; then
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
  echo "test: sources are formatted as .clang-format says"
else
  echo "test: SKIPPED the format check: clang-format is missing"
fi
python3 scripts/check_links.py README.md doc/DEVELOPING.md
echo "test: every relative link of the documents leads to its file and heading"

jobs=$(nproc)
run_suite() {
  local dir=$1
  shift
  echo "== $dir"
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  if ! ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 >"$dir/ctest.log" 2>&1; then
    cat "$dir/ctest.log"
    echo "test: FAILED in $dir"
    exit 1
  fi
  grep -E 'tests passed' "$dir/ctest.log"
  if [ ! -x "$dir/tests/reader_tests" ]; then
    echo "test: SKIPPED the OBJ reader tests: assimp or tinyobjloader is missing"
  elif grep -q 'blender is not installed' "$dir/ctest.log"; then
    echo "test: SKIPPED the Blender checks: blender is missing"
  fi
}

run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DBEETLE2OBJ_SANITIZE=ON

if [ "$proof" = yes ]; then
  bash tests/valgrind.sh build/test/beetle2obj_dynamic build/test/make_model
  bash scripts/fuzz.sh 60
  bash scripts/fuzz.sh 30 obj
else
  echo "test: SKIPPED valgrind and the fuzzer: clang, libFuzzer or valgrind is missing"
fi

bash scripts/test-windows.sh build/test
bash scripts/test-gui.sh build/test
bash scripts/test-blender.sh build/test
bash scripts/test-web.sh build/test
bash scripts/test-release.sh
echo "test: all passed"
