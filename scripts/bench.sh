#!/usr/bin/env bash
# Installs what is missing, builds, and runs every benchmark side by side,
# printing the tables; a full run also writes them into docs/performance.md
# between its bench: markers. Usage: scripts/bench.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run test
# The build says what it does on stderr: stdout is the tables'.
cmake --preset default --log-level=WARNING -DORVIK_BUILD_TESTS=ON >&2
cmake --build --preset default -j "$(nproc)" >&2
# The ARM figures, emulated, where the preset configures: its cross toolchain
# and qemu are installed (scripts/setup.sh arm arm64).
for preset in $(python3 bench/run_benchmarks.py --cross-presets); do
    if cmake --preset "$preset" --log-level=WARNING -DORVIK_BUILD_TESTS=ON >/dev/null 2>&1; then
        cmake --build --preset "$preset" -j "$(nproc)" --target native_loop >&2
    else
        echo "bench: no $preset figures: cmake --preset $preset fails here" >&2
    fi
done
# orvik report on long runs: MB/s and peak memory.
python3 bench/report_read.py build/default "$@"
exec python3 bench/run_benchmarks.py build/default "$@"
