#!/usr/bin/env bash
# Builds the release archives into dist/:
#   beetle2obj-VERSION-web.html
#       the page that converts in a browser, one self-contained file
#   beetle2obj-VERSION-windows-x86.zip, beetle2obj-VERSION-windows-x64.zip
#       one top folder of the archive's name: beetle2obj.exe, obj2beetle.exe,
#       beetle2obj-web.html, README.txt (the README, CR LF line ends),
#       LICENSE.txt, example/
#   beetle2obj-VERSION-blender.zip
#       the Blender add-on: one top folder io_scene_beetle/ with the package,
#       its manifest and LICENSE
#   beetle2obj-VERSION-linux-x86_64.tar.gz
#       one top folder of that name: bin/beetle2obj, bin/obj2beetle,
#       share/man/man1/ (both manual pages), share/doc/beetle2obj/,
#       share/beetle2obj/beetle2obj-web.html, example/
#   beetle2obj_VERSION_amd64.deb
#       /usr/bin/beetle2obj, /usr/bin/obj2beetle (linked against Debian's
#       libraries), their manual pages (gzipped), the changelog, copyright
#       and README, lintian's overrides and
#       /usr/share/beetle2obj/beetle2obj-web.html
# VERSION is the one in CMakeLists.txt. The archives depend on nothing but
# the sources: every time stamp is the last commit's (SOURCE_DATE_EPOCH),
# entries are sorted, owners and modes fixed, and no build path is kept.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/setup.sh windows
bash scripts/setup.sh release
bash scripts/setup.sh web
bash scripts/setup.sh blender

source scripts/lib.sh
version=$(project_version)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
jobs=$(nproc)
root=$PWD
work=$root/build/dist
rm -rf "$work" dist
mkdir -p "$work" dist

# Every file the archives take gets the commit's time and a fixed mode.
settle() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  find "$1" -type f -path '*/bin/*' -exec chmod 755 {} +
  find "$1" -type f -name '*.exe' -exec chmod 755 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

copy_example() {
  mkdir -p "$1/example"
  cp example/cube.inf example/cube.ver example/cube.nor example/cube.tri "$1/example/"
}

echo "== web"
page=dist/beetle2obj-$version-web.html
bash scripts/build-web.sh "$page" "$work/web" >/dev/null

echo "== linux"
cmake -S . -B "$work/linux" -DCMAKE_BUILD_TYPE=Release -DBEETLE2OBJ_TESTS=OFF >/dev/null
cmake --build "$work/linux" --target beetle2obj obj2beetle -j "$jobs" >/dev/null
name=beetle2obj-$version-linux-x86_64
cmake --install "$work/linux" --prefix "$work/stage/$name" --strip >/dev/null
copy_example "$work/stage/$name"
mkdir -p "$work/stage/$name/share/beetle2obj"
cp "$page" "$work/stage/$name/share/beetle2obj/beetle2obj-web.html"
settle "$work/stage/$name"
tar -C "$work/stage" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  --format=gnu -cf - "$name" | gzip -9n >"dist/$name.tar.gz"

echo "== deb"
# The .deb carries the programs linked against Debian's own libraries, as
# Debian's packages do (the tar.gz keeps the static ones, for any Linux):
# dpkg-shlibdeps tells what they depend on. They are stripped, and of the
# .comment and .note sections too, which a program needs not. They are built
# with Debian's hardening flags (dpkg-buildflags), as Debian builds its own.
(
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  CXXFLAGS="$CPPFLAGS $CXXFLAGS" cmake -S . -B "$work/deb-build" -DCMAKE_BUILD_TYPE=Release \
    -DBEETLE2OBJ_TESTS=OFF -DBEETLE2OBJ_STATIC=OFF >/dev/null
)
cmake --build "$work/deb-build" --target beetle2obj obj2beetle -j "$jobs" >/dev/null
deb=$work/deb
mkdir -p "$deb/DEBIAN" "$deb/usr/bin" "$deb/usr/share/man/man1" "$deb/usr/share/doc/beetle2obj" \
  "$deb/usr/share/beetle2obj" "$deb/usr/share/lintian/overrides"
for program in beetle2obj obj2beetle; do
  objcopy --strip-all --remove-section=.comment --remove-section=.note \
    "$work/deb-build/$program" "$deb/usr/bin/$program"
  gzip -9n <"doc/$program.1" >"$deb/usr/share/man/man1/$program.1.gz"
done
cp packaging/deb/copyright "$deb/usr/share/doc/beetle2obj/copyright"
gzip -9n <packaging/deb/changelog >"$deb/usr/share/doc/beetle2obj/changelog.gz"
cp README.md "$deb/usr/share/doc/beetle2obj/README.md"
cp packaging/deb/lintian-overrides "$deb/usr/share/lintian/overrides/beetle2obj"
cp "$page" "$deb/usr/share/beetle2obj/beetle2obj-web.html"
# dpkg-shlibdeps reads the package's name from a debian/control beside it.
mkdir -p "$work/shlibs/debian"
printf 'Source: beetle2obj\n\nPackage: beetle2obj\nArchitecture: amd64\n' \
  >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$deb/usr/bin/beetle2obj" "$deb/usr/bin/obj2beetle" |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "release: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
size=$(du -sk --exclude=DEBIAN "$deb" | cut -f1)
cat >"$deb/DEBIAN/control" <<CONTROL
Package: beetle2obj
Version: $version
Architecture: amd64
Maintainer: the beetle2obj authors <beetle2obj@example.org>
Installed-Size: $size
Depends: $depends
Section: graphics
Priority: optional
Homepage: https://forum.example.org/viewtopic.php?p=4096
Description: converts Beetle Crazy Cup models into Wavefront OBJ files
 beetle2obj turns one 3D model of the game "Beetle Crazy Cup/Beetle
 Buggin'/Kafer" (a model file set: .inf, .ver, .nor and .tri) into a
 Wavefront OBJ text file that Blender, MeshLab or a game engine can open.
 Every coordinate is written from its exact binary value. obj2beetle
 writes an edited OBJ file back as a model file set. The page in
 /usr/share/beetle2obj does both in a browser.
CONTROL
settle "$deb"
(cd "$deb" && find usr -type f | sort | xargs md5sum >DEBIAN/md5sums)
touch -d "@$SOURCE_DATE_EPOCH" "$deb/DEBIAN/md5sums"
chmod 644 "$deb/DEBIAN/md5sums"
dpkg-deb --root-owner-group -Zgzip -z9 --build "$deb" "dist/beetle2obj_${version}_amd64.deb" >/dev/null

echo "== blender"
bash scripts/blender-zip.sh "dist/beetle2obj-$version-blender.zip"

for arch in x86 x64; do
  echo "== windows-$arch"
  build_windows "$arch" "$work/windows-$arch"
  name=beetle2obj-$version-windows-$arch
  folder=$work/stage/$name
  mkdir -p "$folder"
  cp "$work/windows-$arch/beetle2obj.exe" "$work/windows-$arch/obj2beetle.exe" "$folder/"
  cp "$page" "$folder/beetle2obj-web.html"
  sed 's/$/\r/' README.md >"$folder/README.txt"
  sed 's/$/\r/' LICENSE >"$folder/LICENSE.txt"
  copy_example "$folder"
  settle "$folder"
  (cd "$work/stage" && find "$name" | sort | zip -X -q -9 -@ "$root/dist/$name.zip")
done

(cd dist && sha256sum -- * >SHA256SUMS)
echo "release: dist/ holds"
ls -l dist
