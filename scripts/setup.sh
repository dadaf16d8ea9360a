#!/usr/bin/env bash
# Installs what a part of the build needs, from Debian's archive, when it is
# missing. Installing needs root; otherwise it names what is missing and
# fails (status 1).
#   scripts/setup.sh           the build tools and test libraries
#   scripts/setup.sh windows   the MinGW-w64 cross compilers (x64 and x86) and Wine (64- and 32-bit)
#   scripts/setup.sh release   zip, dpkg-deb, dpkg-shlibdeps, lintian, man and groff, for the
#                              release archives
#   scripts/setup.sh gui       Xvfb, xdotool, zenity and ImageMagick, for the chooser tests
#   scripts/setup.sh proof     clang with libFuzzer, valgrind, and the OBJ readers the
#                              tests load the output with (assimp, tinyobjloader, Blender)
#   scripts/setup.sh blender   Blender, numpy, pyflakes and pycodestyle, for the add-on
#   scripts/setup.sh web       emscripten, Node.js with npm, Chromium, and Firefox with Xvfb,
#                              for the page
#                              (its npm packages come with scripts/build-web.sh)
set -euo pipefail

have() { command -v "$1" >/dev/null 2>&1; }
need=()
case "${1:-core}" in
  core)
    have cmake || need+=(cmake)
    have g++ || need+=(g++)
    have make || need+=(make)
    [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
    [ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
    [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
    have localedef || need+=(locales)
    have python3 || need+=(python3)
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
    compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null ||
      need+=(libclang-rt-14-dev)
    have valgrind || need+=(valgrind)
    have assimp || need+=(assimp-utils)
    [ -f /usr/include/assimp/cimport.h ] || need+=(libassimp-dev)
    [ -f /usr/include/tiny_obj_loader.h ] || need+=(libtinyobjloader-dev)
    have blender || need+=(blender)
    ;;
  blender)
    have blender || need+=(blender)
    [ -f /usr/lib/python3/dist-packages/numpy/__init__.py ] || need+=(python3-numpy)
    have pyflakes3 || need+=(pyflakes3)
    have pycodestyle || need+=(pycodestyle)
    have zip || need+=(zip)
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
  *)
    echo "usage: scripts/setup.sh [core|windows|release|gui|proof|blender|web]" >&2
    exit 2
    ;;
esac

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing ${need[*]}; install them (apt-get install ${need[*]}) or run as root" >&2
  exit 1
fi
echo "setup: installing ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
if [[ " ${need[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
