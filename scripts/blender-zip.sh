#!/usr/bin/env bash
# Writes the Blender add-on as a zip that installs in Blender 2.93 to 4.1 as
# an add-on and from 4.2 on as an extension: one top folder io_scene_beetle/
# with the package and LICENSE, entries sorted, every time stamp the last
# commit's, so that the same sources give the same bytes.
#   scripts/blender-zip.sh OUTPUT.zip
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "$1")
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/io_scene_beetle"
cp blender/io_scene_beetle/*.py blender/io_scene_beetle/blender_manifest.toml LICENSE \
  "$stage/io_scene_beetle/"
chmod 755 "$stage/io_scene_beetle"
chmod 644 "$stage/io_scene_beetle"/*
find "$stage/io_scene_beetle" -exec touch -h -d "@$epoch" {} +
rm -f "$output"
(cd "$stage" && find io_scene_beetle | LC_ALL=C sort | TZ=UTC zip -X -q -9 -@ "$output")
