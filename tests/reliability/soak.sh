#!/usr/bin/env bash
# A long headless run of the host on llvmpipe at 64x64 that verifies every
# frame, with the process's resident memory read once the frames are under
# way and again at the end: it must stay flat. The Java heap is fixed and
# touched up front, so what could grow is native memory.
# Usage: soak.sh LAUNCHER [FRAMES]   (100000 frames unless given)
set -u
launcher=$1
frames=${2:-100000}
limit_kb=8192
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../support/checks.sh"

cd "$scratch" || exit 1
ORVIK_JAVA_OPTIONS="${ORVIK_JAVA_OPTIONS:-} -Xms64m -Xmx64m -XX:+AlwaysPreTouch" GALLIUM_DRIVER=llvmpipe \
    MESA_SHADER_CACHE_DISABLE=true "$launcher" --size 64x64 --frames "$frames" --verify >out.txt 2>err.txt &
pid=$!

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null; }
# Progress lines (on stderr) come every 5 s; the first sample waits for one
# past the warm-up frames, since on a loaded machine the first can say frame 1.
warm_frames=$((frames / 20))
start_kb="" start_at="" end_kb=""
while kill -0 "$pid" 2>/dev/null; do
    now=$(rss)
    [ -n "$now" ] && end_kb=$now
    latest=$(grep -o '^frame [0-9]*' err.txt | tail -1)
    if [ -z "$start_kb" ] && [ -n "$now" ] && [ -n "$latest" ] && [ "${latest#frame }" -ge "$warm_frames" ]; then
        start_kb=$now
        start_at=$latest
    fi
    sleep 1
done
wait "$pid"
rc=$?

summary=$(grep '^orvik: ' out.txt err.txt | sed 's/^[^:]*://')
[ "$rc" -eq 0 ] || fail_now "the host exited $rc:"$'\n'"$summary"$'\n'"$(tail -5 err.txt)"
grep -q "verdict: PASS, $frames frames" <<<"$summary" || fail_now "no PASS over $frames frames:"$'\n'"$summary"
[ -n "$start_kb" ] || fail_now "the run ended before its first progress line: no memory sample under way"
grown=$((end_kb - start_kb))
echo "$summary"
echo "resident memory: $start_kb kB at $start_at, $end_kb kB at the end ($grown kB)"
[ "$grown" -lt "$limit_kb" ] || fail "resident memory grew by $grown kB over the run (limit $limit_kb kB)"
finish "$frames frames verified, memory flat"
