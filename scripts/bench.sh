#!/usr/bin/env bash
# Installs what is missing, builds, and runs every benchmark side by side,
# printing one table. Usage: scripts/bench.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run test
cmake --preset default --log-level=WARNING
cmake --build --preset default -j "$(nproc)"
exec python3 bench/run_benchmarks.py build/default "$@"
