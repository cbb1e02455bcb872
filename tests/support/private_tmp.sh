#!/bin/sh
# Runs a command in a mount namespace of its own whose /tmp is a new, empty
# tmpfs, with the folders named kept in sight:
#   private_tmp.sh [--read-only] [KEEP ...] -- COMMAND [ARG ...]
# Each KEEP under /tmp has the folder it lies in at the top of /tmp bound
# back at its place, so that a checkout or a build under /tmp still runs
# there. --read-only leaves the new /tmp (not what is kept) read-only. Root
# only (unshare --mount); exits 77 when the namespace cannot be made.
set -eu
say() { echo "private_tmp.sh: $*" >&2; }

if [ "${1:-}" != --inside ]; then
    # Whether it can be done at all, before the command is committed to it.
    if ! unshare --mount sh -c 'mount -t tmpfs tmpfs /tmp' 2>/dev/null; then
        say "a private /tmp needs root (unshare --mount)"
        exit 77
    fi
    exec unshare --mount "$0" --inside "$@"
fi
shift
read_only=0
if [ "${1:-}" = --read-only ]; then read_only=1; shift; fi
keep=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    path=$(readlink -m -- "$1")
    shift
    case $path in
    /tmp/?*)
        top=${path#/tmp/}
        top=${top%%/*}
        # One line each, so that a name with spaces stays one name.
        keep="$keep$top
" ;;
    esac
done
[ $# -gt 1 ] || { say "no command after --"; exit 2; }
shift

# The machine's /tmp stays reachable through fd 3 once the tmpfs hides it.
exec 3</tmp
mount -t tmpfs -o mode=1777 tmpfs /tmp
printf '%s' "$keep" | sort -u | while IFS= read -r top; do
    [ -n "$top" ] && [ -d "/proc/self/fd/3/$top" ] || continue
    mkdir -p "/tmp/$top"
    # Not canonicalized: the path through fd 3 is the point.
    mount --no-canonicalize --bind "/proc/self/fd/3/$top" "/tmp/$top"
done
exec 3<&-
if [ $read_only -eq 1 ]; then mount -o remount,ro /tmp; fi
exec "$@"
