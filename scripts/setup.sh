#!/usr/bin/env bash
# Installs what a part of the build needs, from Debian's archive, when it is
# missing. Each need is checked by what uses it (a header, a program, a
# library that links), not by a neighbouring file. Installing needs root;
# without it, it names what is missing and fails (status 1). As root, a
# failed installation fails too (status 1), after the tail of apt's output.
#   scripts/setup.sh           the build tools, the test libraries, the locale sources and
#                              ImageMagick (whose decoder the icon's test reads the PNG with)
#   scripts/setup.sh format    clang-format, git and shellcheck, for the format and script
#                              checks
#   scripts/setup.sh windows   the MinGW-w64 cross compilers (x64 and x86) and Wine (64- and 32-bit)
#   scripts/setup.sh release   zip, dpkg-deb, dpkg-shlibdeps, lintian, man and groff, for the
#                              release archives
#   scripts/setup.sh gui       Xvfb, xdotool, zenity and ImageMagick, for the chooser tests
#   scripts/setup.sh proof     clang with libFuzzer, valgrind, and the OBJ readers the
#                              tests load the output with (assimp, tinyobjloader, Blender)
#   scripts/setup.sh blender   Blender, numpy, pyflakes, pycodestyle, pytest, and Xvfb and
#                              ImageMagick (for the picture of its panel), for the add-on
#   scripts/setup.sh web       emscripten, Node.js with npm, Chromium, and Firefox with Xvfb,
#                              for the page
#                              (its npm packages come with scripts/build-web.sh)
#   scripts/setup.sh fresh     mmdebstrap, for scripts/test-fresh.sh
#   scripts/setup.sh blender-versions
#                              Debian 13's Blender (4.3) and Debian unstable's (5.2), each in a
#                              chroot of its own made by mmdebstrap under /var/cache/beetle2obj/
#                              (made once, then reused), for the add-on's tests
set -euo pipefail

part=${1:-core}
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT

have() { command -v "$1" >/dev/null 2>&1; }
# Whether `convert` is ImageMagick's, by its use: a 2 x 1 PNG decoded to its
# RGBA bytes (another program may answer to the name, and even to -version).
decodes_png() {
  local png rgba
  png=$(mktemp)
  printf '\211PNG\r\n\032\n\0\0\0\rIHDR\0\0\0\002\0\0\0\001\010\006\0\0\0\364"\177\212\0\0\0\021IDATx\234c\0202\011\253\230\265\347\336\007\0\r\251\0049S\0\311\272\0\0\0\0IEND\256B`\202' >"$png"
  rgba=$(convert "png:$png" -depth 8 rgba:- 2>/dev/null | od -An -tx1 | tr -d ' \n')
  rm -f "$png"
  [ "$rgba" = 123456789abcdef0 ]
}
# Whether a C++ program links with these arguments: COMPILER SOURCE ARGS...
links() {
  local compiler=$1 source=$2
  shift 2
  have "$compiler" && printf '%s\n' "$source" >"$probe/probe.cpp" &&
    "$compiler" "$probe/probe.cpp" -o "$probe/probe" "$@" >/dev/null 2>&1
}
# The major version of the installed clang, or of the one apt would install.
clang_major() {
  if have clang++; then
    clang++ -dumpversion | cut -d. -f1
  else
    apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' |
      head -n 1 | grep . || echo N  # N until apt's lists are read
  fi
}

# Fills `need` with the packages of the part that are missing.
missing() {
  need=()
  case "$part" in
    core)
      have cmake || need+=(cmake)
      have g++ || need+=(g++)
      have make || need+=(make)
      [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
      [ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
      [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
      # localedef makes the test's locale from these sources.
      { have localedef && [ -f /usr/share/i18n/charmaps/UTF-8.gz ] &&
        [ -f /usr/share/i18n/locales/de_DE ]; } || need+=(locales)
      have python3 || need+=(python3)
      # The icon's PNG is checked with ImageMagick's decoder.
      decodes_png || need+=(imagemagick)
      ;;
    format)
      have clang-format || need+=(clang-format)
      have git || need+=(git)
      have shellcheck || need+=(shellcheck)
      ;;
    windows)
      have x86_64-w64-mingw32-g++ || need+=(g++-mingw-w64-x86-64)
      have x86_64-w64-mingw32-windres || need+=(binutils-mingw-w64-x86-64)
      have i686-w64-mingw32-g++ || need+=(g++-mingw-w64-i686)
      have i686-w64-mingw32-windres || need+=(binutils-mingw-w64-i686)
      { have wine && [ -x /usr/lib/wine/wine64 ]; } || need+=(wine wine64)
      # The 32-bit Wine, for the x86 program; its packages are i386 ones.
      [ -x /usr/lib/wine/wine ] || need+=(wine32:i386)
      ;;
    release)
      have dpkg-deb || need+=(dpkg)
      have zip || need+=(zip)
      have unzip || need+=(unzip)
      have man || need+=(man-db)
      have groff || need+=(groff)
      have file || need+=(file)
      have dpkg-shlibdeps || need+=(dpkg-dev)
      have objcopy || need+=(binutils)
      have lintian || need+=(lintian)
      ;;
    gui)
      have Xvfb || need+=(xvfb)
      have xdotool || need+=(xdotool)
      have zenity || need+=(zenity)
      have import || need+=(imagemagick)
      ;;
    proof)
      have clang++ || need+=(clang)
      # libFuzzer's runtime comes apart from clang, named after its version.
      links clang++ 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
        -fsanitize=fuzzer || need+=("libclang-rt-$(clang_major)-dev")
      have valgrind || need+=(valgrind)
      have assimp || need+=(assimp-utils)
      [ -f /usr/include/assimp/cimport.h ] || need+=(libassimp-dev)
      # assimp's CMake files name the zlib development library without
      # depending on it.
      links g++ 'int main() {}' -lz || need+=(zlib1g-dev)
      [ -f /usr/include/tiny_obj_loader.h ] || need+=(libtinyobjloader-dev)
      have blender || need+=(blender)
      ;;
    blender)
      have blender || need+=(blender)
      [ -f /usr/lib/python3/dist-packages/numpy/__init__.py ] || need+=(python3-numpy)
      have pyflakes3 || need+=(pyflakes3)
      have pycodestyle || need+=(pycodestyle)
      # The system's Python, whatever python3 the PATH finds first.
      /usr/bin/python3 -c 'import pytest' 2>/dev/null || need+=(python3-pytest)
      have zip || need+=(zip)
      # The picture of the values' panel: a screen of Xvfb, taken by import.
      have Xvfb || need+=(xvfb)
      have import || need+=(imagemagick)
      ;;
    web)
      have emcc || need+=(emscripten)
      # emscripten's optimiser needs acorn, which Debian keeps apart.
      [ -d /usr/share/nodejs/acorn ] || need+=(node-acorn)
      have node || need+=(nodejs)
      have npm || need+=(npm)
      have chromium || need+=(chromium)
      have firefox-esr || need+=(firefox-esr)
      have Xvfb || need+=(xvfb)
      ;;
    fresh | blender-versions)
      have mmdebstrap || need+=(mmdebstrap)
      ;;
    *)
      echo "usage: scripts/setup.sh [core|format|windows|release|gui|proof|blender|web|fresh|blender-versions]" >&2
      exit 2
      ;;
  esac
}

# The chroots of the Blenders other than the machine's: DIR SUITE PACKAGES
# MMDEBSTRAP-OPTIONS... A chroot is complete once its folder has its name; a
# half-made one is made again.
blender_chroot() {
  local dir=$1 suite=$2 packages=$3
  shift 3
  [ -x "$dir/usr/bin/blender" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: $dir is missing; making it needs root" >&2
    exit 1
  fi
  echo "setup: making $dir (Debian $suite with $packages)"
  rm -rf "$dir.part"
  mkdir -p "$(dirname "$dir")"
  if ! mmdebstrap --variant=apt --include="$packages" "$@" "$suite" "$dir.part" >"$probe/mmdebstrap.log" 2>&1; then
    tail -n 30 "$probe/mmdebstrap.log" >&2
    rm -rf "$dir.part"
    echo "setup: mmdebstrap $suite failed" >&2
    exit 1
  fi
  mv "$dir.part" "$dir"
}
if [ "$part" = blender-versions ]; then
  bash "$0" fresh
  blender_chroot /var/cache/beetle2obj/blender-trixie trixie blender,python3-numpy
  # Unstable's Blender imports cattr and requests for its extension system
  # at every start without depending on them; its Release file has expired.
  blender_chroot /var/cache/beetle2obj/blender-sid sid \
    blender,python3-numpy,python3-cattr,python3-requests \
    --aptopt='Acquire::Check-Valid-Until "false"'
  exit 0
fi

missing
if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing ${need[*]}; install them (apt-get install ${need[*]}) or run as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# apt's output, shown only when it fails.
apt_get() {
  if ! apt-get "$@" >"$probe/apt.log" 2>&1; then
    tail -n 30 "$probe/apt.log" >&2
    echo "setup: apt-get $1 failed" >&2
    exit 1
  fi
}
updated=no
# A name found only once others are in (the clang runtime after clang) needs
# a second round.
for _ in 1 2; do
  echo "setup: installing ${need[*]}"
  if [[ " ${need[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    updated=no
  fi
  if [ "$updated" = no ]; then
    apt_get update
    updated=yes
    missing  # names found through apt's lists
  fi
  apt_get install -y --no-install-recommends "${need[@]}"
  missing
  [ ${#need[@]} -eq 0 ] && exit 0
done
echo "setup: still missing after installing: ${need[*]}" >&2
exit 1
