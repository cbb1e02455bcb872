#!/usr/bin/env bash
# `orvik --gl all` in the ARM JVM: each stack in a process of its own, the
# vtest server for virgl started by the host, in a /tmp of its own (the
# client's socket path is machine-wide), and every stack's row a PASS.
# Usage: gl_all.sh LAUNCHER OUT STACK...   (exit 77: no private /tmp here)
set -u
launcher=$1
out=$2
shift 2
. "$(dirname "$0")/../support/checks.sh"

private_tmp=$(dirname "$0")/../support/private_tmp.sh
if ! "$private_tmp" -- true 2>/dev/null; then
    echo "skipped: a private /tmp needs root (unshare --mount)"
    exit 77
fi
rm -rf "$out"
# The launcher's build and the output stay in sight when they lie under /tmp.
table=$("$private_tmp" "$(dirname "$(readlink -f "$launcher")")/.." "$(dirname "$out")" -- \
    "$launcher" --gl all --verify --frames 10 --size 64x64 --quiet --out "$out")
status=$?
[ "$status" -eq 0 ] || fail "orvik --gl all exited $status"
for stack in "$@"; do
    grep -Eq "^$stack .*  PASS\$" <<<"$table" || fail "no PASS row for $stack"
done
[ "$failures" -eq 0 ] || echo "$table"
finish "--gl all passes on $*"
