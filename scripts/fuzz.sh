#!/usr/bin/env bash
# Builds a libFuzzer target with clang and runs it for a bounded time on the
# generator's seed corpus (and what earlier runs found, kept in
# build/fuzz/corpus-TARGET). Fails on any finding; the crashing input is left
# in build/fuzz/.
#   scripts/fuzz.sh [SECONDS] [TARGET] [JOBS]  default 60 seconds of the loader
#   scripts/fuzz.sh -runs=N [TARGET]           a run of N executions instead
# TARGET: loader (a model file set through the converter's run) or obj (an
# OBJ file through obj2beetle's run, with the reader's tokens as a
# dictionary, fuzz/obj.dict, on inputs up to 64 KiB, where an input that
# takes more than 5 seconds is a finding: a way back slower than n log n
# shows there). JOBS above 1 runs that many fuzzing processes side by side
# for the time given (libFuzzer's -fork).
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${1:-60}
target=${2:-loader}
case "$limit" in
  -runs=*) bound=("$limit") ;;
  *) bound=("-max_total_time=$limit") ;;
esac
case "$target" in
  loader) fuzzer=loader_fuzzer seeder=make_fuzz_seeds corpus=corpus dict=() ;;
  obj)
    fuzzer=obj_fuzzer seeder=make_obj_fuzz_seeds corpus=corpus-obj
    dict=("-dict=$PWD/fuzz/obj.dict" -max_len=65536 -timeout=5)
    ;;
  *) echo "usage: scripts/fuzz.sh [SECONDS|-runs=N] [loader|obj] [JOBS]" >&2; exit 2 ;;
esac
jobs=()
if [ "${3:-1}" -gt 1 ]; then
  jobs=("-fork=$3")
fi

source scripts/lib.sh
step "configuring build/fuzz" cmake --preset fuzz
step "building the fuzzer $fuzzer" cmake --build --preset fuzz --target "$fuzzer" "$seeder" -j "$(nproc)"
cd build/fuzz
rm -rf "seeds-$target"
mkdir -p "seeds-$target" "$corpus"
"./$seeder" "seeds-$target"
echo "== fuzzing $target: ${bound[*]}"
if ! "./$fuzzer" "${bound[@]}" "${dict[@]}" "${jobs[@]}" -print_final_stats=1 "$corpus" "seeds-$target" \
  >"fuzz-$target.log" 2>&1; then
  tail -n 60 "fuzz-$target.log"
  echo "fuzz: FAILED: a finding is in build/fuzz (crash-*, leak-*, oom-* or timeout-*)"
  exit 1
fi
# One process ends with its statistics, a fork with the last line of its
# children's progress.
grep -E '^stat::number_of_executed_units|^Done' "fuzz-$target.log" ||
  grep 'oom/timeout/crash' "fuzz-$target.log" | tail -n 1
