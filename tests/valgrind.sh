#!/usr/bin/env bash
# Runs the converter under valgrind on every loader path once: a whole
# model, one with a truncated vertex file, and one without its normal file.
# Fails on any memory error or leak.
#   tests/valgrind.sh path/to/beetle2obj path/to/make_model
set -euo pipefail
converter=$(realpath "$1")
make_model=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$make_model" cube whole
"$make_model" sphere 4 6 truncated
truncate -s -1 truncated.ver
"$make_model" cube nonormals
rm nonormals.nor

for model in whole truncated nonormals; do
  valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    "$converter" "$model.inf" >"$model.messages"
  [ -s "$model.obj" ] || { echo "valgrind.sh: $model.obj was not written" >&2; exit 1; }
done
echo "valgrind.sh: no memory errors or leaks on a whole, a truncated and an incomplete model"
