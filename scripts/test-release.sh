#!/usr/bin/env bash
# Builds the release archives (scripts/release.sh) and checks each as a user
# would: unpacked into an empty temporary folder, the program converts the
# shipped example into the expected bytes (the .exe files under Wine; the
# .deb unpacked with dpkg-deb -x, never installed, after lintian has passed
# it and apt has found what it depends on). Then it checks what each
# archive holds, the manual page, that every archive carries the page as
# dist/ has it, and that a second clone in another folder gives
# byte-identical archives. (The page itself is tried by test-web.sh.)
# Without the tools, and without root to install them, it says that it
# skipped and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib.sh
export LC_ALL=C

for part in core windows release web blender; do
  setup_part "$part" "the release archives" || exit 0
done
if ! git diff --quiet HEAD -- . 2>/dev/null; then
  echo "test: the release check builds from the last commit; uncommitted changes are not in it"
fi

echo "== release archives"
# The archives are built from a clone of the last commit, as anyone who
# downloads the sources would build them, and again from a second clone in
# another folder: both must give the same bytes.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for clone in first "second clone"; do
  git clone -q --no-local "$root" "$scratch/$clone"
  bash "$scratch/$clone/scripts/release.sh" >"$scratch/$clone.log" 2>&1 ||
    { cat "$scratch/$clone.log"; echo "test: FAILED: scripts/release.sh"; exit 1; }
done
version=$(project_version)
dist=$scratch/first/dist
web_page=beetle2obj-$version-web.html
expected=(
  "$web_page" "beetle2obj-$version-blender.zip" "beetle2obj-$version-linux-x86_64.tar.gz" "beetle2obj-$version-windows-x64.zip"
  "beetle2obj-$version-windows-x86.zip" "beetle2obj_${version}_amd64.deb" SHA256SUMS)
[ "$(ls "$dist")" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
  { ls "$dist"; echo "test: FAILED: dist/ does not hold the expected archives"; exit 1; }
for file in "${expected[@]}"; do
  cmp "$dist/$file" "$scratch/second clone/dist/$file" ||
    { echo "test: FAILED: $file differs between two clones"; exit 1; }
done
echo "release: two clones in two folders gave byte-identical archives"

fail() {
  echo "test: FAILED: $1"
  exit 1
}
golden=$root/tests/golden/cube.obj

# Converts the example of an unpacked archive with its own programs, writes
# it back with obj2beetle and converts that again.
#   convert_example FOLDER BEETLE2OBJ OBJ2BEETLE [LAUNCHER]
convert_example() {
  local folder=$1 converter=$2 back=$3
  local launch=("${@:4}")
  (cd "$folder/example" && "${launch[@]}" "$converter" cube.inf >"$scratch/out.txt" 2>&1) ||
    fail "$folder: the converter failed"
  [ ! -s "$scratch/out.txt" ] || fail "$folder: the converter said $(cat "$scratch/out.txt")"
  cmp -s "$folder/example/cube.obj" "$golden" || fail "$folder: the example's OBJ file is not as expected"
  (cd "$folder/example" && "${launch[@]}" "$back" cube.obj again.inf cube.inf >"$scratch/out.txt" 2>&1) ||
    fail "$folder: obj2beetle failed: $(cat "$scratch/out.txt")"
  (cd "$folder/example" && "${launch[@]}" "$converter" again.inf >"$scratch/out.txt" 2>&1) ||
    fail "$folder: the converter failed on what obj2beetle wrote"
  cmp -s "$folder/example/again.obj" "$golden" || fail "$folder: the round trip changed the OBJ file"
}

# No path of the machine that built it is left in a program.
no_build_path() {
  ! grep -aq -e "$scratch" -e "$root" "$1" || fail "$1 holds a build path"
}
no_build_path "$dist/$web_page"
# Each archive carries the page as dist/ has it.
same_page() {
  cmp -s "$1" "$dist/$web_page" || fail "$1 is not $web_page"
}

name=beetle2obj-$version-blender
[ "$(unzip -Z1 "$dist/$name.zip" | tr '\n' ' ')" = \
  "io_scene_beetle/ io_scene_beetle/LICENSE io_scene_beetle/__init__.py io_scene_beetle/blender_manifest.toml io_scene_beetle/export_model.py io_scene_beetle/face_values.py io_scene_beetle/import_model.py io_scene_beetle/mesh_layers.py io_scene_beetle/model_files.py " ] ||
  fail "$name.zip does not hold what it should"
grep -q " $name.zip\$" "$dist/SHA256SUMS" || fail "SHA256SUMS does not list $name.zip"
echo "release: $name.zip holds the add-on (scripts/test-blender.sh installs and tries it)"

name=beetle2obj-$version-linux-x86_64
unpacked=$(mktemp -d -p "$scratch")
tar -C "$unpacked" -xzf "$dist/$name.tar.gz"
[ "$(ls "$unpacked")" = "$name" ] || fail "$name.tar.gz has not one top folder of its name"
[ "$(cd "$unpacked/$name" && find . -type f | sort | tr '\n' ' ')" = \
  "./bin/beetle2obj ./bin/obj2beetle ./example/cube.inf ./example/cube.nor ./example/cube.tri ./example/cube.ver ./share/beetle2obj/beetle2obj-web.html ./share/doc/beetle2obj/LICENSE ./share/doc/beetle2obj/README.md ./share/man/man1/beetle2obj.1 ./share/man/man1/obj2beetle.1 " ] ||
  fail "$name.tar.gz does not hold what it should"
same_page "$unpacked/$name/share/beetle2obj/beetle2obj-web.html"
for program in beetle2obj obj2beetle; do
  file "$unpacked/$name/bin/$program" | grep -q 'statically linked' || fail "$program is not static"
  no_build_path "$unpacked/$name/bin/$program"
  page=$unpacked/$name/share/man/man1/$program.1
  man -l "$page" >/dev/null 2>&1 || fail "the manual page of $program does not render"
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about the manual page of $program: $warnings"
done
convert_example "$unpacked/$name" "$unpacked/$name/bin/beetle2obj" "$unpacked/$name/bin/obj2beetle"
echo "release: $name.tar.gz converts the example"

deb=beetle2obj_${version}_amd64.deb
info=$(dpkg-deb --info "$dist/$deb")
for field in "Package: beetle2obj" "Version: $version" "Architecture: amd64" "Maintainer: " "Description: "; do
  grep -q "^ $field" <<<"$info" || fail "$deb: its control file lacks $field"
done
grep -q "^ Depends: .*libc6" <<<"$info" || fail "$deb: its control file has no Depends on the C library"
# Debian's checker, with every tag it has: none may be left but those the
# package overrides, and an override is only for a tag of severity info.
tags=$(lintian --pedantic -I -E "$dist/$deb" 2>/dev/null) || fail "$deb: lintian failed"
[ -z "$tags" ] || fail "$deb: lintian says
$tags"
overrides=$(dpkg-deb --fsys-tarfile "$dist/$deb" | tar -xOf - ./usr/share/lintian/overrides/beetle2obj)
while read -r tag; do
  lintian-explain-tags "$tag" 2>/dev/null | grep -q '^I: ' || fail "$deb: it overrides $tag, which is not an info tag"
done < <(sed -n 's/^beetle2obj: \([a-z0-9-]*\).*/\1/p' <<<"$overrides")
# What apt would install: every Depends is in Debian's archive.
apt-get -s install "$dist/$deb" >"$scratch/apt.txt" 2>&1 ||
  { cat "$scratch/apt.txt"; fail "$deb: apt cannot install it"; }
unpacked=$(mktemp -d -p "$scratch")
dpkg-deb -x "$dist/$deb" "$unpacked"
[ "$(cd "$unpacked" && find . -type f | sort | tr '\n' ' ')" = \
  "./usr/bin/beetle2obj ./usr/bin/obj2beetle ./usr/share/beetle2obj/beetle2obj-web.html ./usr/share/doc/beetle2obj/README.md ./usr/share/doc/beetle2obj/changelog.gz ./usr/share/doc/beetle2obj/copyright ./usr/share/lintian/overrides/beetle2obj ./usr/share/man/man1/beetle2obj.1.gz ./usr/share/man/man1/obj2beetle.1.gz " ] ||
  fail "$deb does not hold what it should"
for program in beetle2obj obj2beetle; do
  file "$unpacked/usr/bin/$program" | grep -q 'dynamically linked' || fail "$deb: $program is not linked dynamically"
  no_build_path "$unpacked/usr/bin/$program"
done
zcat "$unpacked/usr/share/doc/beetle2obj/changelog.gz" | cmp -s - packaging/deb/changelog ||
  fail "$deb: the changelog is not the project's"
dpkg-parsechangelog -l packaging/deb/changelog -S Version | grep -qx "$version" ||
  fail "packaging/deb/changelog has no entry for $version on top"
same_page "$unpacked/usr/share/beetle2obj/beetle2obj-web.html"
mkdir "$unpacked/example"
cp "$root"/example/cube.{inf,ver,nor,tri} "$unpacked/example/"
convert_example "$unpacked" "$unpacked/usr/bin/beetle2obj" "$unpacked/usr/bin/obj2beetle"
for program in beetle2obj obj2beetle; do
  zcat "$unpacked/usr/share/man/man1/$program.1.gz" | cmp -s - "$root/doc/$program.1" ||
    fail "$deb: the manual page of $program is not the project's"
done
echo "release: $deb converts the example"

# The install recipe of doc/DEVELOPING.md, as written, from the first clone
# into a staging folder: both programs, both manual pages and the documents
# land, and the installed programs convert the example.
# shellcheck disable=SC2016  # the backticks are Markdown's fence, not a command
recipe=$(sed -n '/^### Installing from source/,/^```$/{/^```sh$/,/^```$/p}' "$scratch/first/doc/DEVELOPING.md" |
  grep '^cmake ')
[ "$(printf '%s\n' "$recipe" | wc -l)" -eq 3 ] || fail "DEVELOPING.md's install recipe is not three cmake commands"
staging=$scratch/staging
(cd "$scratch/first" && while read -ra words; do
  for k in "${!words[@]}"; do
    [ "${words[k]}" != /usr/local ] || words[k]=$staging
  done
  "${words[@]}" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; exit 1; }
done <<<"$recipe") || fail "the install recipe failed"
installed=$(cd "$staging" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/beetle2obj ./bin/obj2beetle ./share/doc/beetle2obj/LICENSE ./share/doc/beetle2obj/README.md ./share/man/man1/beetle2obj.1 ./share/man/man1/obj2beetle.1 " ] ||
  fail "the install recipe installs $installed"
mkdir -p "$staging/example"
cp "$scratch/first/example/"cube.* "$staging/example/"
convert_example "$staging" "$staging/bin/beetle2obj" "$staging/bin/obj2beetle"
echo "release: the install recipe puts both programs, both manual pages and the documents in place"

source scripts/wine-prefix.sh
trap 'wineserver -k || true; rm -rf "$scratch"' EXIT
for arch in x86 x64; do
  name=beetle2obj-$version-windows-$arch
  unpacked=$(mktemp -d -p "$scratch")
  (cd "$unpacked" && unzip -q "$dist/$name.zip")
  [ "$(ls "$unpacked")" = "$name" ] || fail "$name.zip has not one top folder of its name"
  [ "$(cd "$unpacked/$name" && find . -type f | sort | tr '\n' ' ')" = \
    "./LICENSE.txt ./README.txt ./beetle2obj-web.html ./beetle2obj.exe ./example/cube.inf ./example/cube.nor ./example/cube.tri ./example/cube.ver ./obj2beetle.exe " ] ||
    fail "$name.zip does not hold what it should"
  same_page "$unpacked/$name/beetle2obj-web.html"
  grep -q $'Download\r$' "$unpacked/$name/README.txt" || fail "$name.zip: README.txt has no CR LF line ends"
  tr -d '\r' <"$unpacked/$name/README.txt" | cmp -s - "$scratch/first/README.md" || fail "$name.zip: README.txt is not the README"
  case $arch in
    x86) format='PE32 executable' ;;
    x64) format='PE32+ executable' ;;
  esac
  for program in beetle2obj obj2beetle; do
    file "$unpacked/$name/$program.exe" | grep -q "$format" || fail "$name.zip: $program.exe is not a $format"
    no_build_path "$unpacked/$name/$program.exe"
  done
  convert_example "$unpacked/$name" "$unpacked/$name/beetle2obj.exe" "$unpacked/$name/obj2beetle.exe" wine
  echo "release: $name.zip converts the example under Wine"
done
echo "test: the release archives passed"
