#!/usr/bin/env bash
# Builds the converter and converts the example model that ships with it:
# example/cube.inf (with cube.ver, cube.nor, cube.tri) becomes example/cube.obj.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBEETLE2OBJ_TESTS=OFF >/dev/null
cmake --build build/release --target beetle2obj -j "$(nproc)" >/dev/null
./build/release/beetle2obj example/cube.inf
echo "example: wrote example/cube.obj ($(wc -l <example/cube.obj) lines)"
