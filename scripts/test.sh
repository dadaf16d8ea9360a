#!/usr/bin/env bash
# The test suite, whole or in parts:
#   scripts/test.sh [PART...]
# With no PART it runs them all, in this order; each part builds what it
# needs (a part that drives the native programs builds build/test first,
# as far as it is not up to date):
#   build     the format check (clang-format), the shell scripts' check
#             (shellcheck), the documents' links, and the suite's build
#             (build/test)
#   unit      the unit, end-to-end and OBJ reader tests on build/test (ctest)
#   sanitize  the same tests built with AddressSanitizer and
#             UndefinedBehaviorSanitizer (build/sanitize)
#   proof     the converter under valgrind on every loader path, and both
#             fuzzers: the loader's for a minute, obj2beetle's reader's for
#             half a minute
#   windows   the Windows programs (x64, x86) cross-compiled, their resources
#             checked, and the end-to-end suite against each under Wine
#   gui       the chooser and the console windows in real windows on a
#             virtual display (zenity, and the Windows dialog under Wine)
#   blender   the add-on: pyflakes, pycodestyle and pytest, then its tests in
#             headless Blender 3.4, 4.3 and 5.2, installed from its zip
#   web       the page in Chromium and in Firefox against the native
#             programs, with ESLint and Prettier
#   release   the release archives, built twice from clones and checked as
#             a user would use them
# What a part needs it installs when it runs as root, and a part whose
# packages cannot be installed then fails the run; without root, a part it
# cannot run it names as SKIPPED. Every part runs in the UTF-8 locale
# C.UTF-8, whatever the caller's (the locale test sets its own). A step that
# fails shows the tail of its output and a line "test: FAILED: STEP".
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

all=(build unit sanitize proof windows gui blender web release)
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=("${all[@]}")
for part in "${parts[@]}"; do
  if [[ ! " ${all[*]} " =~ \ $part\  ]]; then
    echo "usage: scripts/test.sh [PART...], PART one of: ${all[*]}" >&2
    exit 2
  fi
done

bash scripts/setup.sh || { echo "test: FAILED: installing the build tools (scripts/setup.sh)"; exit 1; }
jobs=$(nproc)

# The checks of the sources, then the suite's build.
part_build() {
  # The OBJ readers that the reader tests load the output with are found
  # when the build is configured.
  setup_part proof "valgrind, the fuzzers and the OBJ reader tests" || true
  # A locale with a decimal comma, to show that none changes the output.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    if [ "$(id -u)" -eq 0 ]; then
      step "making the locale de_DE.UTF-8" localedef -i de_DE -f UTF-8 de_DE.UTF-8
    else
      echo "test: locale de_DE.UTF-8 missing and not root: the locale test will be skipped"
    fi
  fi
  if setup_part format "the format and script checks"; then
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror ||
      { echo "test: FAILED: the format check (clang-format -i on the files above)"; exit 1; }
    echo "test: sources are formatted as .clang-format says"
    git ls-files '*.sh' .ci/run | xargs shellcheck -x ||
      { echo "test: FAILED: shellcheck on the scripts above"; exit 1; }
    echo "test: the shell scripts pass shellcheck"
  fi
  python3 scripts/check_links.py README.md doc/DEVELOPING.md ||
    { echo "test: FAILED: the documents' links"; exit 1; }
  echo "test: every relative link of the documents leads to its file and heading"
  echo "== build/test"
  native_build build/test
}

# Runs the tests of a build folder (ctest), saying what was skipped.
run_ctest() {
  local dir=$1
  if ! ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 >"$dir/ctest.log" 2>&1; then
    cat "$dir/ctest.log"
    echo "test: FAILED: the tests in $dir"
    exit 1
  fi
  grep -E 'tests passed' "$dir/ctest.log"
  if [ ! -x "$dir/tests/reader_tests" ]; then
    echo "test: SKIPPED the OBJ reader tests: assimp or tinyobjloader is missing"
  elif ! blender --version >/dev/null 2>&1; then
    # The tests' own condition: they skip where `blender --version` fails.
    echo "test: SKIPPED the Blender checks: blender is missing"
  fi
}

part_unit() {
  native_build build/test
  echo "== build/test: the tests"
  run_ctest build/test
}

part_sanitize() {
  echo "== build/sanitize"
  step "configuring build/sanitize" cmake --preset sanitize
  step "building build/sanitize" cmake --build --preset sanitize -j "$jobs"
  run_ctest build/sanitize
}

part_proof() {
  if ! setup_part proof "valgrind and the fuzzers"; then
    return 0
  fi
  native_build build/test
  bash tests/valgrind.sh build/test/beetle2obj_dynamic build/test/make_model
  bash scripts/fuzz.sh 60
  bash scripts/fuzz.sh 30 obj
}

part_windows() { bash scripts/test-windows.sh build/test; }
part_gui() { bash scripts/test-gui.sh build/test; }
part_blender() { bash scripts/test-blender.sh build/test; }
part_web() { bash scripts/test-web.sh build/test; }
part_release() { bash scripts/test-release.sh; }

for part in "${parts[@]}"; do
  "part_$part"
done
if [ ${#parts[@]} -eq ${#all[@]} ]; then
  echo "test: all passed"
else
  echo "test: passed: ${parts[*]}"
fi
