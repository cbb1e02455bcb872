#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test: on the
# host, then the ARMv7 build under qemu-arm. Usage: scripts/test.sh [--no-arm]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh "$@"
cmake --preset default
cmake --build --preset default -j "$(nproc)"
ctest --preset default -j "$(nproc)"
[ "${1:-}" = --no-arm ] && exit 0
cmake --preset armv7
cmake --build --preset armv7 -j "$(nproc)"
ctest --preset armv7 -j "$(nproc)"
