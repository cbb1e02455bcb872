#!/usr/bin/env bash
# The main command: installs what is missing, builds, and runs the Java host
# headless with --verify over the default 202 frames (two grey cycles),
# writing a few frames as PNGs and a report into out/ (ORVIK_OUT names
# another folder). Further arguments go to the host: scripts/run.sh --help.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default --log-level=WARNING
cmake --build --preset default -j "$(nproc)"
out=${ORVIK_OUT:-out}
echo "run.sh: running the host (headless unless --window); every 50th frame goes to $out/ as a PNG"
exec ./orvik --verify --out "$out" --png-every 50 --report "$out/report.jsonl" "$@"
