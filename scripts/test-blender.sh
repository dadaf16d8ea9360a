#!/usr/bin/env bash
# The Blender add-on: its Python checked by pyflakes and pycodestyle, its
# manifest against the project's version, and its tests in headless Blender
# (blender/tests/test_addon.py), which install the zip as a user would into a
# private user folder. Needs a native build for make_model and the converter:
#   scripts/test-blender.sh [NATIVE_BUILD]    default build/test
# Without the tools, and without root to install them, it says that it
# skipped and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(realpath "${1:-build/test}")

source scripts/lib.sh
setup_part blender "the Blender add-on" || exit 0
echo "== blender add-on"
pyflakes3 blender
pycodestyle --max-line-length=100 blender
version=$(project_version)
/usr/bin/python3 - "$version" <<'PYTHON'
import ast
import sys
import tomllib

version = sys.argv[1]
semantic = ".".join(version.split(".")[:3])
with open("blender/io_scene_beetle/blender_manifest.toml", "rb") as f:
    manifest = tomllib.load(f)
for key, want in [("schema_version", "1.0.0"), ("id", "io_scene_beetle"), ("version", semantic),
                  ("type", "add-on"), ("blender_version_min", "4.2.0"),
                  ("license", ["SPDX:MIT"])]:
    assert manifest.get(key) == want, f"blender_manifest.toml: {key} is {manifest.get(key)!r}"
assert manifest["permissions"]["files"] == "Import and export model files"
assert len(manifest["tagline"]) <= 64
with open("blender/io_scene_beetle/__init__.py") as f:
    tree = ast.parse(f.read())
info = next(ast.literal_eval(node.value) for node in tree.body
            if isinstance(node, ast.Assign) and node.targets[0].id == "bl_info")
assert ".".join(map(str, info["version"])) == semantic, f"bl_info's version is {info['version']}"
print(f"blender: manifest and bl_info carry version {semantic}")
PYTHON

work=build/blender
rm -rf "$work"
mkdir -p "$work/user-scripts" "$work/user-config" "$work/scratch"
bash scripts/blender-zip.sh "$work/io_scene_beetle.zip"
BLENDER_USER_SCRIPTS=$PWD/$work/user-scripts BLENDER_USER_CONFIG=$PWD/$work/user-config \
  blender -b --factory-startup --python-exit-code 1 --python blender/tests/test_addon.py -- \
  "$PWD/$work/io_scene_beetle.zip" "$native" "$PWD/$work/scratch" >"$work/blender.log" 2>&1 ||
  { cat "$work/blender.log"; echo "test: FAILED: the Blender add-on"; exit 1; }
grep -E '^(Ran|OK|FAILED)' "$work/blender.log"
echo "test: the Blender add-on passed in $(blender --version 2>/dev/null | head -n 1)"
