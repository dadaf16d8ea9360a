#!/usr/bin/env bash
# The README's two commands as a newcomer runs them, on a new machine: makes
# a fresh Debian chroot (mmdebstrap, the archive's default mirror, only the
# "important" packages with git and ca-certificates, and a `convert` that is
# not ImageMagick's, as such a machine has), clones the last commit
# into it, runs `bash scripts/example.sh` and then `bash scripts/test.sh` as
# written, as root, with a bare environment (no locale set), and prints each
# command's exit status and time. The chroot and its mounts are removed on
# every way out. Needs root, and takes a while (it installs everything the
# suite needs), so it is not part of the test command.
#   scripts/test-fresh.sh SUITE          SUITE: bookworm (Debian 12) or trixie (Debian 13)
# The logs stay in build/fresh-SUITE/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
suite=${1:-}
case "$suite" in
  bookworm | trixie) ;;
  *) echo "usage: scripts/test-fresh.sh bookworm|trixie" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "test-fresh: needs root (mmdebstrap, chroot, mount)" >&2; exit 1; }
bash scripts/setup.sh fresh
if ! git diff --quiet HEAD -- . 2>/dev/null; then
  echo "test-fresh: it clones the last commit; uncommitted changes are not in it"
fi

logs=$PWD/build/fresh-$suite
rm -rf "$logs"
mkdir -p "$logs"
work=$(mktemp -d /var/tmp/beetle2obj-fresh-XXXXXX)
root=$work/root
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  unmount_chroot
  # Only once nothing is mounted in it any more.
  if ! grep -q " $work/" /proc/mounts; then
    rm -rf --one-file-system "$work"
  else
    echo "test-fresh: $work is still mounted; it was left in place" >&2
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

echo "== test-fresh: Debian $suite in $root"
mmdebstrap --variant=important --include=git,ca-certificates "$suite" "$root" >"$logs/mmdebstrap.log" 2>&1 ||
  { tail -n 30 "$logs/mmdebstrap.log"; echo "test-fresh: FAILED: mmdebstrap"; exit 1; }
mount_into "$root" /proc /sys /dev tmpfs:/dev/shm tmpfs:/tmp
cp /etc/resolv.conf "$root/etc/resolv.conf"

# What this machine's network needs: its CA bundle, where its environment
# names one (npm and git reach their registries through it), under the same
# variables. Nothing else of the environment goes in.
pass=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
for variable in NODE_EXTRA_CA_CERTS SSL_CERT_FILE GIT_SSL_CAINFO CURL_CA_BUNDLE; do
  file=${!variable:-}
  if [ -z "$file" ] || [ ! -f "$file" ]; then
    continue
  fi
  mkdir -p "$root/usr/local/share/host-ca"
  cp "$file" "$root/usr/local/share/host-ca/bundle.crt"
  pass+=("$variable=/usr/local/share/host-ca/bundle.crt")
done

# A new machine of this kind has a `convert` on the PATH that is not
# ImageMagick's and hands over to it once it is installed: one like it, which
# even names ImageMagick when asked its version, so that a check by name
# would pass where a check by use fails.
cat >"$root/usr/local/bin/convert" <<'STAND_IN'
#!/bin/sh
[ ! -x /usr/bin/convert ] || exec /usr/bin/convert "$@"
if [ "$*" = -version ]; then
  echo "Version: not ImageMagick, but a stand-in for it"
  exit 0
fi
echo "convert: a stand-in; ImageMagick is not installed" >&2
exit 1
STAND_IN
chmod +x "$root/usr/local/bin/convert"

project=/root/beetle2obj
git clone -q --no-local "$PWD" "$root$project"
git -C "$root$project" checkout -q "$(git rev-parse HEAD)"
echo "test-fresh: cloned $(git rev-parse --short HEAD) into $project"

status=0
for command in "bash scripts/example.sh" "bash scripts/test.sh"; do
  name=${command#bash scripts/}
  start=$(date +%s)
  set +e
  chroot "$root" /usr/bin/env -i "${pass[@]}" /bin/bash -c "cd $project && $command" \
    </dev/null >"$logs/${name%.sh}.log" 2>&1
  code=$?
  set -e
  seconds=$(($(date +%s) - start))
  if [ $code -ne 0 ]; then
    tail -n 40 "$logs/${name%.sh}.log"
    status=1
  fi
  printf 'test-fresh: %s: %s: exit %d in %d min %02d s\n' "$suite" "$command" "$code" \
    $((seconds / 60)) $((seconds % 60))
  [ $code -eq 0 ] || break
done
echo "test-fresh: $suite: disk used in the chroot: $(du -sh --one-file-system "$root" | cut -f1)"
exit $status
