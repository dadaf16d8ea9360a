# shellcheck shell=bash
# Sourced by the scripts that run the Windows programs: one Wine prefix for
# all runs, in the build tree, with a server that stays up between the runs
# (which keeps each start short); the script stops it (wineserver -k) when
# it ends.
#
# The prefix must be made after the 32-bit Wine is installed: one made before
# cannot start a 32-bit program ("could not load kernel32.dll"), so such a
# prefix is made again.
#
# Wine takes the programs' ANSI code page from the Unix locale and reads the
# Unix command line in it: a UTF-8 locale carries any path, and the programs'
# manifest makes their ANSI code page UTF-8 too.
export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d"
export LC_ALL=C.UTF-8
if [ -d "$WINEPREFIX/drive_c/windows" ] && [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true  # one may be running already
wine cmd /c exit >/dev/null 2>&1 || true  # makes the prefix on the first run
