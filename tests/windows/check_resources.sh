#!/usr/bin/env bash
# Reads the resources back from a built Windows program and fails unless it
# carries the icon (16, 24, 32, 48 and 256 pixels), the version record
# VERSION with its copyright, and the application manifest (type 24, id 1)
# with what it must say.
#   tests/windows/check_resources.sh path/to/beetle2obj.exe VERSION [WINDRES]
set -euo pipefail
exe=$1
version=$2
windres=${3:-x86_64-w64-mingw32-windres}
numbers=${version//./, }
rc=$("$windres" -i "$exe" -O rc)
objdump=${windres%windres}objdump

fail() {
  echo "check_resources: $exe: $1" >&2
  exit 1
}
grep -q 'RT_GROUP_ICON' <<<"$rc" || fail "no icon"
[ "$(grep -c 'RT_ICON \*/' <<<"$rc")" -eq 5 ] || fail "the icon does not have its five images"
grep -q "^ *FILEVERSION $numbers\$" <<<"$rc" || fail "file version is not $version"
grep -q "^ *PRODUCTVERSION $numbers\$" <<<"$rc" || fail "product version is not $version"
grep -qF "VALUE \"FileVersion\", \"$version\"" <<<"$rc" || fail "no FileVersion string"
grep -qF "VALUE \"ProductVersion\", \"$version\"" <<<"$rc" || fail "no ProductVersion string"
grep -q 'VALUE "LegalCopyright", "Copyright (c) 2026 the beetle2obj authors; MIT License"' <<<"$rc" ||
  fail "no LegalCopyright string"

# The manifest's text, from the bytes that windres prints for it.
manifest=$(awk '/^1 24 /,/^END/' <<<"$rc" | sed -n 's/^ *"\(.*\)"$/\1/p' |
  sed 's/""/"/g; s/\\r//g; s/\\n/ /g; s/\\t/ /g' | tr -d '\n')
[ -n "$manifest" ] || fail "no application manifest (type 24, id 1)"
for needle in 'level="asInvoker"' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
  '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' \
  '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '>UTF-8</activeCodePage>' \
  '>true</longPathAware>' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
  '>PerMonitorV2, PerMonitor</dpiAwareness>'; do
  grep -qF -- "$needle" <<<"$manifest" || fail "the manifest lacks $needle"
done

# Only system DLLs are imported: the compiler's runtime is linked in.
imports=$("$objdump" -p "$exe" | awk '/DLL Name:/ {print tolower($3)}' | sort -u | tr '\n' ' ')
for dll in $imports; do
  case "$dll" in
    kernel32.dll | msvcrt.dll | comdlg32.dll | user32.dll | advapi32.dll) ;;
    *) fail "imports $dll, which is not a system DLL" ;;
  esac
done
echo "check_resources: $exe: icon, version $version, manifest; imports $imports"
