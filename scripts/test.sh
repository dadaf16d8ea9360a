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
# What it needs it installs when it runs as root, and a part whose packages
# cannot be installed then fails the run; without root, a part it cannot run
# it names as SKIPPED. Every part runs in the UTF-8 locale C.UTF-8, whatever
# the caller's (the locale test sets its own). A step that fails shows the
# tail of its output and a line "test: FAILED: STEP".
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

bash scripts/setup.sh || { echo "test: FAILED: installing the build tools (scripts/setup.sh)"; exit 1; }
proof=yes
setup_part proof "valgrind, the fuzzers and the OBJ reader tests" || proof=no

# A locale with a decimal comma, to show that none changes the output.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    step "making the locale de_DE.UTF-8" localedef -i de_DE -f UTF-8 de_DE.UTF-8
  else
    echo "test: locale de_DE.UTF-8 missing and not root: the locale test will be skipped"
  fi
fi

if setup_part format "the format check"; then
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror ||
    { echo "test: FAILED: the format check (clang-format -i on the files above)"; exit 1; }
  echo "test: sources are formatted as .clang-format says"
fi
python3 scripts/check_links.py README.md doc/DEVELOPING.md ||
  { echo "test: FAILED: the documents' links"; exit 1; }
echo "test: every relative link of the documents leads to its file and heading"

jobs=$(nproc)
run_suite() {
  local dir=$1
  shift
  echo "== $dir"
  step "configuring $dir" cmake -S . -B "$dir" "$@"
  step "building $dir" cmake --build "$dir" -j "$jobs"
  if ! ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 >"$dir/ctest.log" 2>&1; then
    cat "$dir/ctest.log"
    echo "test: FAILED: the tests in $dir"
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
  echo "test: SKIPPED valgrind and the fuzzers"
fi

bash scripts/test-windows.sh build/test
bash scripts/test-gui.sh build/test
bash scripts/test-blender.sh build/test
bash scripts/test-web.sh build/test
bash scripts/test-release.sh
echo "test: all passed"
