# shellcheck shell=bash
# Sourced by the scripts (from the project's root): what they share.

# The tests handle names in many scripts (folders named in Japanese, the
# page's files, Wine's command lines): one UTF-8 locale, present on every
# Debian, whatever the caller's. A test that needs another sets its own.
export LC_ALL=C.UTF-8 LANG=C.UTF-8

# Runs a step with its output kept aside; when it fails, shows the tail of
# that output and one line naming the step, and ends the script (status 1).
#   step WHAT COMMAND...
step() {
  local what=$1 log
  shift
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log"
    rm -f "$log"
    echo "test: FAILED: $what"
    exit 1
  fi
  rm -f "$log"
}

# Installs what a part of the tests needs (scripts/setup.sh PART). As root a
# failure ends the run, FAILED; without root the part is skipped: it says so
# and returns 1.
#   setup_part PART WHAT
setup_part() {
  bash scripts/setup.sh "$1" && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "test: FAILED: installing what $2 needs (scripts/setup.sh $1)"
    exit 1
  fi
  echo "test: SKIPPED $2: not root, and scripts/setup.sh $1 names what is missing"
  return 1
}

# Makes sure that a native build is there for a part that drives its
# programs and tests: build/test (the default) is configured and built from
# its preset, as far as it is not up to date; another folder must hold a
# build already.
#   native_build DIR
native_build() {
  local dir=$1
  if [ "$(realpath -m "$dir")" = "$(realpath -m build/test)" ]; then
    bash scripts/setup.sh || { echo "test: FAILED: installing the build tools (scripts/setup.sh)"; exit 1; }
    step "configuring build/test" cmake --preset test
    step "building build/test" cmake --build --preset test -j "$(nproc)"
  elif [ ! -x "$dir/beetle2obj" ] || [ ! -x "$dir/tests/e2e_tests" ]; then
    echo "test: FAILED: $dir holds no native build (cmake --preset test builds build/test)"
    exit 1
  fi
}

# The project's version, from CMakeLists.txt alone.
project_version() {
  sed -n 's/^project(beetle2obj VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt
}

# The windres of a Windows architecture (x64 or x86).
windows_windres() {
  case $1 in
    x64) echo x86_64-w64-mingw32-windres ;;
    x86) echo i686-w64-mingw32-windres ;;
  esac
}

# Builds both Windows programs of an architecture into a folder (Release),
# from the architecture's preset:
#   build_windows ARCH FOLDER
build_windows() {
  local arch=$1 dir=$2
  step "configuring $dir" cmake --preset "windows-$arch" -B "$dir"
  step "building $dir" cmake --build "$dir" --target beetle2obj obj2beetle -j "$(nproc)"
}

# Starts Xvfb on a display it finds free (-displayfd: it reports the number
# once it takes connections), with a screen of SIZE (such as 1280x1024),
# exports DISPLAY, and ends the script when the server did not start; its
# process id is in $xvfb. A free lock file is not enough: in a chroot another
# server may hold the display's socket.
#   start_xvfb SIZE
start_xvfb() {
  local number size=$1
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number" >"$number.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 1 200); do
    grep -q '^[0-9][0-9]*$' "$number" && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  if ! grep -q '^[0-9][0-9]*$' "$number" || ! kill -0 "$xvfb" 2>/dev/null; then
    tail -n 20 "$number.log"
    rm -f "$number" "$number.log"
    echo "test: FAILED: Xvfb did not start"
    exit 1
  fi
  DISPLAY=":$(cat "$number")"
  export DISPLAY
  rm -f "$number" "$number.log"
}

# Mounts what a chroot at ROOT needs, each at the same path inside: /proc as
# a proc file system, tmpfs:PATH as an empty tmpfs, any other folder bound
# (recursively, and as a slave, so that nothing unmounted inside reaches the
# machine). unmount_chroot undoes them all, the last first; call it on every
# way out (trap).
#   mount_into ROOT /proc /dev tmpfs:/tmp FOLDER...
chroot_mounts=()
mount_into() {
  local root=$1 item target
  shift
  for item in "$@"; do
    target=$root${item#tmpfs:}
    mkdir -p "$target"
    case $item in
      /proc) mount -t proc proc "$target" ;;
      tmpfs:*) mount -t tmpfs tmpfs "$target" ;;
      *) mount --rbind "$item" "$target" && mount --make-rslave "$target" ;;
    esac
    chroot_mounts+=("$target")
  done
}
unmount_chroot() {
  local i
  for ((i = ${#chroot_mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${chroot_mounts[i]}" 2>/dev/null || umount -R -l "${chroot_mounts[i]}" 2>/dev/null || true
  done
  chroot_mounts=()
}

# The chroots of the Blenders the add-on is tried in besides the machine's
# (Debian 13's and unstable's; scripts/setup.sh blender-versions makes them),
# and how a command starts in one: with a bare environment.
#   in_chroot ROOT COMMAND...
# shellcheck disable=SC2034  # used by the scripts that source this file
blender_chroots=(/var/cache/beetle2obj/blender-trixie /var/cache/beetle2obj/blender-sid)
in_chroot() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/bin:/bin "$@"
}
