#!/usr/bin/env bash
# The Blender add-on: its Python checked by pyflakes and pycodestyle, its
# file set module by pytest outside Blender, its manifest against the
# project's version, and its tests in headless Blender
# (blender/tests/test_addon.py), which install the zip as a user would into a
# private user folder: in the machine's Blender, and in Debian 13's (4.3) and
# Debian unstable's (5.2), each in a chroot that scripts/setup.sh
# blender-versions makes once under /var/cache/beetle2obj/; and the README's
# picture of the values' panel, in the machine's Blender with a window under
# Xvfb (blender/tests/values_picture.py). Needs a native build for
# make_model and the converter:
#   scripts/test-blender.sh [NATIVE_BUILD]    default build/test
# Without the tools, and without root to install them, it says that it
# skipped and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(realpath "${1:-build/test}")

source scripts/lib.sh
setup_part blender "the Blender add-on" || exit 0
native_build "$native"
echo "== blender add-on"
pyflakes3 blender
pycodestyle --max-line-length=100 blender
# The file set's module needs no Blender: plain pytest, the system's Python.
PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest -q -p no:cacheprovider \
  blender/tests/test_model_files.py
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

# The add-on's tests in one Blender, started by COMMAND... (the Blender
# itself, or a chroot's): NAME is a folder of its own under build/blender.
# Installed as that version's users install it: up to 4.1 a legacy add-on
# (Preferences > Install); from 4.2 an extension, validated and installed
# by Blender's command line.
run_addon_tests() {
  local name=$1
  shift
  local work=$PWD/build/blender/$name
  rm -rf "$work"
  mkdir -p "$work/user-scripts" "$work/user-config" "$work/user-extensions" "$work/scratch"
  local environment=(BLENDER_USER_SCRIPTS="$work/user-scripts" BLENDER_USER_CONFIG="$work/user-config"
    BLENDER_USER_EXTENSIONS="$work/user-extensions")
  local version installed=legacy how="a legacy add-on"
  version=$("$@" /usr/bin/env "${environment[@]}" blender --version 2>/dev/null | sed -n '1s/^Blender //p')
  if [ "$(printf '%s\n' "$version" 4.2 | sort -V | head -n 1)" = 4.2 ]; then
    installed=extension how="an extension"
    step "validating the add-on in Blender $version" \
      "$@" /usr/bin/env "${environment[@]}" blender --command extension validate "$zip"
    step "installing the add-on in Blender $version" "$@" /usr/bin/env "${environment[@]}" \
      blender --command extension install-file -r user_default -e "$zip"
  fi
  "$@" /usr/bin/env "${environment[@]}" blender -b --factory-startup --python-exit-code 1 \
    --python "$PWD/blender/tests/test_addon.py" -- "$zip" "$native" "$work/scratch" "$installed" \
    >"$work/blender.log" 2>&1 ||
    { cat "$work/blender.log"; echo "test: FAILED: the Blender add-on in Blender $version"; exit 1; }
  echo "test: the Blender add-on passed in Blender $version, installed as $how ($(grep -E '^Ran' "$work/blender.log"))"
}

rm -rf build/blender
mkdir -p build/blender
zip=$PWD/build/blender/io_scene_beetle.zip
bash scripts/blender-zip.sh "$zip"
run_addon_tests machine

# The README's picture of the values' panel (doc/blender-values.png is a copy
# of it): the machine's Blender with a window that fills the screen of Xvfb,
# with a private user folder; the script takes the screen with ImageMagick's
# import and checks the parts' colours in it.
start_xvfb 1280x800
picture=$PWD/build/blender/picture
mkdir -p "$picture/user-config" "$picture/user-scripts"
step "taking the values' picture in Blender" timeout 120 /usr/bin/env \
  BLENDER_USER_CONFIG="$picture/user-config" BLENDER_USER_SCRIPTS="$picture/user-scripts" \
  blender --factory-startup --enable-event-simulate -p 0 0 1280 800 \
  --python "$PWD/blender/tests/values_picture.py" -- \
  "$PWD/blender" "$native" "$picture/scratch" "$PWD/build/blender/blender-values.png"
kill "$xvfb" 2>/dev/null || true
echo "test: the values' picture is build/blender/blender-values.png"

# Debian 13's and unstable's Blenders, in chroots with /proc, /dev and the
# project at the same paths; unmounted on every way out.
if ! setup_part blender-versions "the Blender add-on in Blender 4.3 and 5.2"; then
  exit 0
fi
trap unmount_chroot EXIT
for root in "${blender_chroots[@]}"; do
  folders=(/proc /dev "$PWD")
  [[ $native == "$PWD"/* ]] || folders+=("$native")
  mount_into "$root" "${folders[@]}"
  run_addon_tests "$(basename "$root")" in_chroot "$root"
  unmount_chroot
done
