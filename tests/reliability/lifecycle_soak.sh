#!/usr/bin/env bash
# Pause/resume cycles on llvmpipe, every frame verified: each cycle destroys
# the context and surface and makes new ones, then init. The host must hold
# one program after every event, and its resident memory must not grow per
# cycle beyond LIMIT_KB after the first tenth of the cycles. The Java heap is
# fixed and touched up front, so what could grow is native memory.
# Measured on a loaded 15-core machine, Mesa 22.3 llvmpipe: 5 to 15 kB a
# cycle over 600 to 1,000 cycles (the JVM's own native memory and malloc's
# arenas; the same cycles in a C++ program stay flat). A program left behind
# per cycle costs about 100 kB, a context hundreds, so the limit is 48 kB.
# Usage: lifecycle_soak.sh LAUNCHER [CYCLES]   (1000 unless given)
set -u
launcher=$1
cycles=${2:-1000}
limit_kb=48
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../support/checks.sh"

cd "$scratch" || exit 1
ORVIK_JAVA_OPTIONS="${ORVIK_JAVA_OPTIONS:-} -Xms64m -Xmx64m -XX:+AlwaysPreTouch" GALLIUM_DRIVER=llvmpipe \
    MESA_SHADER_CACHE_DISABLE=true "$launcher" --size 64x64 --lifecycle "soak:$cycles" --verify --quiet \
    >out.txt 2>err.txt
rc=$?
summary=$(grep '^orvik: ' out.txt err.txt | sed 's/^[^:]*://')
[ "$rc" -eq 0 ] || fail_now "the host exited $rc:"$'\n'"$summary"$'\n'"$(tail -5 err.txt)"
echo "$summary"
grep -q "verdict: PASS" <<<"$summary" || fail_now "no PASS"
grep -q "after each, at most 1 program and" <<<"$summary" || fail_now "more than one program alive after an event"
per_cycle=$(sed -n "s/.*pause\/resume: $cycles cycles, .* ms each; resident memory \([-+][0-9.]*\) kB per cycle.*/\1/p" \
    <<<"$summary")
[ -n "$per_cycle" ] || fail_now "the summary gives no memory per cycle for $cycles cycles"
awk -v grown="$per_cycle" -v limit="$limit_kb" 'BEGIN { exit !(grown <= limit) }' ||
    fail_now "resident memory grew by $per_cycle kB per cycle (limit $limit_kb kB)"
finish "$cycles pause/resume cycles verified, $per_cycle kB per cycle (limit $limit_kb kB)"
