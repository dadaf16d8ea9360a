#!/usr/bin/env bash
# Reads the resources back from the built Windows program and fails unless it
# carries the icon (three images) and the version record 1.1.0.1000.
#   tests/windows/check_resources.sh path/to/beetle2obj.exe
set -euo pipefail
exe=$1
rc=$(x86_64-w64-mingw32-windres -i "$exe" -O rc)

fail() {
  echo "check_resources: $exe: $1" >&2
  exit 1
}
grep -q 'RT_GROUP_ICON' <<<"$rc" || fail "no icon"
[ "$(grep -c 'RT_ICON \*/' <<<"$rc")" -eq 3 ] || fail "the icon does not have its three images"
grep -Eq '^ *FILEVERSION 1, 1, 0, 1000$' <<<"$rc" || fail "file version is not 1.1.0.1000"
grep -Eq '^ *PRODUCTVERSION 1, 1, 0, 1000$' <<<"$rc" || fail "product version is not 1.1.0.1000"
grep -q 'VALUE "FileVersion", "1.1.0.1000"' <<<"$rc" || fail "no FileVersion string"
grep -q 'VALUE "ProductVersion", "1.1.0.1000"' <<<"$rc" || fail "no ProductVersion string"
echo "check_resources: icon and version 1.1.0.1000 present"
