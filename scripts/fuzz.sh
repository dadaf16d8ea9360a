#!/usr/bin/env bash
# Builds the libFuzzer target with clang and runs it for a bounded time on
# the generator's seed corpus (and what earlier runs found, kept in
# build/fuzz/corpus). Fails on any finding; the crashing input is left in
# build/fuzz/.
#   scripts/fuzz.sh [SECONDS]      default 60
#   scripts/fuzz.sh -runs=N        a run of N executions instead
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${1:-60}
case "$limit" in
  -runs=*) bound=("$limit") ;;
  *) bound=("-max_total_time=$limit") ;;
esac

CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBEETLE2OBJ_FUZZ=ON \
  -DBEETLE2OBJ_TESTS=OFF >/dev/null
cmake --build build/fuzz --target loader_fuzzer make_fuzz_seeds -j "$(nproc)" >/dev/null
cd build/fuzz
rm -rf seeds
mkdir -p seeds corpus
./make_fuzz_seeds seeds
echo "== fuzzing: ${bound[*]}"
if ! ./loader_fuzzer "${bound[@]}" -print_final_stats=1 corpus seeds >fuzz.log 2>&1; then
  tail -n 60 fuzz.log
  echo "fuzz: FAILED: a finding is in build/fuzz (crash-*, leak-*, oom-* or timeout-*)"
  exit 1
fi
grep -E '^stat::number_of_executed_units|^Done' fuzz.log
