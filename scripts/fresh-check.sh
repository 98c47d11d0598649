#!/usr/bin/env bash
# Tries the README's two commands as on a new machine: bootstraps a minimal Debian 12 into
# a folder, copies the committed tree (HEAD, nothing uncommitted) into it and runs
# scripts/demo.sh, then scripts/test.sh, there as root in a chroot without a display.
# Prints each command's result; the exit status is non-zero when either fails. Needs root
# and the network to Debian's mirror; not part of CI.
#
#   scripts/fresh-check.sh [--dir DIR] [--reuse] [--only demo|test]
#
#   --dir DIR    where the system goes (default /var/tmp/velmo-fresh): DIR/base is the
#                bare bootstrap, DIR/root the system the commands run in, made anew
#                from DIR/base on every run and left in place for a look afterwards
#   --reuse      keep an existing DIR/base instead of bootstrapping again
#   --only CMD   run only the demo or only the test command
#
# FUZZ_SECONDS (default 10 here) bounds each fuzz target of the test command;
# CMAKE_BUILD_PARALLEL_LEVEL (default 2) bounds the build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

dir=/var/tmp/velmo-fresh
reuse=0
only=
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) dir="$2"; shift 2 ;;
    --reuse) reuse=1; shift ;;
    --only) only="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "fresh-check: unknown argument $1" >&2; exit 2 ;;
  esac
done
case "$only" in ''|demo|test) ;; *) echo "fresh-check: --only takes demo or test" >&2; exit 2 ;; esac
[ "$(id -u)" = 0 ] || { echo "fresh-check: run as root" >&2; exit 2; }
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
base="$dir/base"
root="$dir/root"

# The Debian mirror this machine's apt uses, so the new system gets the same packages.
mirror=$(grep -hsE '^(URIs:|deb) ' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
           /etc/apt/sources.list.d/*.list | grep -m1 -E '/debian/?$' |
         sed -E 's/^URIs:[[:space:]]*//; s/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//; s/[[:space:]].*//') || true
mirror="${mirror:-http://deb.debian.org/debian}"

if [ "$reuse" = 1 ] && [ -x "$base/usr/bin/apt-get" ]; then
  echo "== reusing the bootstrapped system in $base"
else
  if ! command -v debootstrap >/dev/null; then
    echo "== installing debootstrap"
    DEBIAN_FRONTEND=noninteractive apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap
  fi
  echo "== bootstrapping a minimal Debian 12 from $mirror into $base"
  rm -rf "$base" "$base.new"
  debootstrap --variant=minbase bookworm "$base.new" "$mirror"
  # apt there reads the same sources as here (with updates and security); services
  # installed there (PostgreSQL) are not started.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    cp /etc/apt/sources.list.d/debian.sources "$base.new/etc/apt/sources.list.d/"
    : >"$base.new/etc/apt/sources.list"
  fi
  printf '#!/bin/sh\nexit 101\n' >"$base.new/usr/sbin/policy-rc.d"
  chmod 755 "$base.new/usr/sbin/policy-rc.d"
  [ -s "$base.new/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost\n' >"$base.new/etc/hosts"
  mv "$base.new" "$base"
fi

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mount_in() { # mount_in TARGET MOUNT-ARGUMENTS...
  local target="$1"
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

echo "== copying the committed tree ($(git rev-parse --short HEAD)) into $root/root/velmo"
for m in /proc /sys /dev/pts /dev/shm; do # left behind by an interrupted run
  if mountpoint -q "$root$m"; then umount -l "$root$m"; fi
done
if grep -qF " $root/" /proc/mounts; then
  echo "fresh-check: something is still mounted under $root" >&2
  exit 1
fi
rm -rf "$root"
cp -a "$base" "$root"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/root/velmo"
git -C "$repo" archive HEAD | tar -x -C "$root/root/velmo"

mount_in "$root/proc" -t proc proc
mount_in "$root/sys" -t sysfs sysfs
# The system's own /dev with the usual nodes, not a bind of this machine's.
for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
  IFS=: read -r name major minor <<<"$node"
  [ -c "$root/dev/$name" ] || { rm -f "$root/dev/$name"; mknod -m 666 "$root/dev/$name" c "$major" "$minor"; }
done
ln -sfn /proc/self/fd "$root/dev/fd"
ln -sfn /proc/self/fd/0 "$root/dev/stdin"
ln -sfn /proc/self/fd/1 "$root/dev/stdout"
ln -sfn /proc/self/fd/2 "$root/dev/stderr"
mount_in "$root/dev/pts" -t devpts -o newinstance,ptmxmode=0666 devpts
ln -sfn pts/ptmx "$root/dev/ptmx"
mount_in "$root/dev/shm" -t tmpfs -o mode=1777 shm

# As root on a new machine's console: no display, nothing from this session's environment.
run_in_root() {
  env -i HOME=/root TERM="${TERM:-dumb}" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    FUZZ_SECONDS="${FUZZ_SECONDS:-10}" CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-2}" \
    chroot "$root" /bin/bash -c "cd /root/velmo && $1"
}

results=()
failed=0
for command in demo test; do
  [ -z "$only" ] || [ "$only" = "$command" ] || continue
  echo "== scripts/$command.sh in $root"
  start=$SECONDS
  if run_in_root "scripts/$command.sh"; then
    outcome=passed
  else
    outcome="FAILED (status $?)"
    failed=1
  fi
  results+=("scripts/$command.sh: $outcome in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s")
done

echo "== results on a fresh Debian 12 ($root)"
printf '%s\n' "${results[@]}"
exit "$failed"
