#!/usr/bin/env bash
# Builds the converter and its benchmarks (Release) and runs them:
# the whole conversion against its floor, the iostream writer and
# `assimp export`, and obj2beetle writing the OBJ file back, on 1K to 1M
# vertices, and on the way back's hardest inputs against the normal case;
# then the micro-benchmarks, and the Blender add-on against
# Blender's own OBJ importer and exporter, and the page (Lighthouse, and the
# largest models against the native converter).
#   scripts/bench.sh [RUNS]     default 5 runs of each, interleaved
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

bash scripts/setup.sh
command -v assimp >/dev/null 2>&1 || echo "bench: assimp is not installed: its column stays empty"

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target beetle2obj run_bench floor_writer iostream_writer peak_memory obj2beetle micro_bench make_model \
  -j "$(nproc)" >/dev/null
bin=$PWD/build/bench
echo "== $(uname -srm), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
"$bin/run_bench" --converter "$bin/beetle2obj" --floor "$bin/floor_writer" --obj2beetle "$bin/obj2beetle" \
  --iostream "$bin/iostream_writer" --peak-memory "$bin/peak_memory" --runs "$runs" --work "$bin/work"
# Medians of 10 repetitions: one slow moment of a shared machine moves no figure.
"$bin/micro_bench" --benchmark_min_time=0.2 --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true --benchmark_display_aggregates_only=true

# The Blender add-on against Blender's own OBJ importer and exporter, medians
# of 7, in each Blender it is tested in (the machine's; Debian 13's and
# unstable's where their chroots can be made).
source scripts/lib.sh
blender_bench() {
  local work=$PWD/build/bench/blender
  rm -rf "$work"
  mkdir -p "$work"
  bash scripts/blender-zip.sh "$work/io_scene_beetle.zip"
  "$@" /usr/bin/env BLENDER_USER_SCRIPTS="$work/user-scripts" BLENDER_USER_CONFIG="$work/user-config" \
    blender -b --factory-startup --python-exit-code 1 --python "$PWD/bench/blender_bench.py" -- \
    "$work/io_scene_beetle.zip" "$bin" "$work" 7 2>&1 | grep '^bench:'
}
if command -v blender >/dev/null 2>&1 && bash scripts/setup.sh blender >/dev/null 2>&1; then
  blender_bench
  if bash scripts/setup.sh blender-versions >/dev/null 2>&1; then
    trap unmount_chroot EXIT
    for root in "${blender_chroots[@]}"; do
      mount_into "$root" /proc /dev "$PWD"
      blender_bench in_chroot "$root"
      unmount_chroot
    done
  else
    echo "bench: Debian 13's and unstable's Blenders cannot be set up here: only the machine's is timed"
  fi
else
  echo "bench: Blender is not installed: the add-on is not timed"
fi

# The page: Lighthouse's scores, and the largest models through the page
# against the native converter (its npm packages, Lighthouse among them, are
# the benchmark's own: web/bench/package-lock.json).
if bash scripts/setup.sh web >/dev/null 2>&1; then
  bash scripts/build-web.sh build/bench/beetle2obj-web.html build/bench/web >/dev/null
  if ! cmp -s web/bench/package-lock.json web/bench/node_modules/.package-lock.json.installed 2>/dev/null; then
    (cd web/bench && npm ci --no-audit --no-fund --loglevel=error)
    cp web/bench/package-lock.json web/bench/node_modules/.package-lock.json.installed
  fi
  node web/bench/page_bench.mjs build/bench/beetle2obj-web.html "$bin" "$bin/page"
else
  echo "bench: emscripten, Node.js or Chromium is missing: the page is not measured"
fi
