#!/usr/bin/env bash
# Builds everything and runs the whole test suite: on the normal build, on a
# build with AddressSanitizer and UndefinedBehaviorSanitizer, and the
# end-to-end part against the Windows program under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# A locale with a decimal comma, to show that none changes the output.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
  else
    echo "test: locale de_DE.UTF-8 missing and not root: the locale test will be skipped"
  fi
fi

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
  grep -E 'tests passed|Skipped|Not Run' "$dir/ctest.log"
}

run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DBEETLE2OBJ_SANITIZE=ON
bash scripts/test-windows.sh build/test
echo "test: all passed"
