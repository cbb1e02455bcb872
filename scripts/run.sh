#!/usr/bin/env bash
# The main command: installs what running needs if it is missing, builds, and
# runs the Java host headless, checking each of the default 202 frames (two
# grey cycles), writing a few frames as PNGs and a report into out/
# (ORVIK_OUT names another folder). Further arguments go to the host:
# scripts/run.sh --help. The summary and verdict are the only output on
# stdout; set-up, build and the platform log go to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
# A build folder made here builds no tests, whose packages running does not
# need; scripts/test.sh turns them on in the same folder.
configure=()
[ -f build/default/CMakeCache.txt ] || configure=(-DORVIK_BUILD_TESTS=OFF)
cmake --preset default --log-level=WARNING "${configure[@]}" >&2
cmake --build --preset default -j "$(nproc)" >&2
out=${ORVIK_OUT:-out}
echo "run.sh: running the host (headless unless --window); every 50th frame goes to $out/ as a PNG" >&2
exec ./orvik --out "$out" --png-every 50 --report "$out/report.jsonl" "$@"
