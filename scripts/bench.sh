#!/usr/bin/env bash
# Installs what is missing, builds, and runs every benchmark side by side,
# printing the tables; a full run also writes them into docs/performance.md
# between its bench: markers. Usage: scripts/bench.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run test
# The build says what it does on stderr: stdout is the tables'.
cmake --preset default --log-level=WARNING >&2
cmake --build --preset default -j "$(nproc)" >&2
# The ARM figures, emulated, where the cross toolchain is installed.
if command -v arm-linux-gnueabihf-g++ >/dev/null && command -v qemu-arm >/dev/null; then
    cmake --preset armv7 --log-level=WARNING >&2
    cmake --build --preset armv7 -j "$(nproc)" --target native_loop >&2
fi
# orvik report on long runs: MB/s and peak memory.
python3 bench/report_read.py build/default "$@"
exec python3 bench/run_benchmarks.py build/default "$@"
