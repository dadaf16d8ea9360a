# Sourced by the scripts (from the project's root): what they share.

# The project's version, from CMakeLists.txt alone.
project_version() {
  sed -n 's/^project(beetle2obj VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt
}

# The MinGW-w64 toolchain file and windres of a Windows architecture (x64 or
# x86).
windows_toolchain() {
  case $1 in
    x64) echo cmake/mingw-w64-x86_64.cmake ;;
    x86) echo cmake/mingw-w64-i686.cmake ;;
  esac
}
windows_windres() {
  case $1 in
    x64) echo x86_64-w64-mingw32-windres ;;
    x86) echo i686-w64-mingw32-windres ;;
  esac
}

# Builds both Windows programs of an architecture into a folder (Release):
#   build_windows ARCH FOLDER
build_windows() {
  local arch=$1 dir=$2
  local first=()
  [ -f "$dir/CMakeCache.txt" ] || first=(-DCMAKE_TOOLCHAIN_FILE="$(windows_toolchain "$arch")")
  cmake -S . -B "$dir" "${first[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir" --target beetle2obj obj2beetle -j "$(nproc)" >/dev/null
}

# Runs a command, and once more if it fails, saying so: for the parts that
# now and then fail inside Wine or a window system, not in the programs.
#   twice WHAT COMMAND...
twice() {
  local what=$1
  shift
  "$@" && return 0
  echo "test: $what failed once; running it again"
  "$@"
}

# Starts Xvfb on the first free display from FIRST on, exports DISPLAY, and
# waits until it takes connections; its process id is in $xvfb.
#   start_xvfb FIRST
start_xvfb() {
  local display=$1
  while [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=":$display"
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
  done
}
