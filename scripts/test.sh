#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test: on the
# host, on the host under the sanitizers, then the ARMv7 build under
# qemu-arm. Usage: scripts/test.sh [--no-arm]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh "$@"
cmake --preset default
cmake --build --preset default -j "$(nproc)"
ctest --preset default -j "$(nproc)"
# Every C++ test again under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize
cmake --build --preset sanitize -j "$(nproc)"
ctest --preset sanitize -j "$(nproc)"
[ "${1:-}" = --no-arm ] && exit 0
cmake --preset armv7
cmake --build --preset armv7 -j "$(nproc)"
ctest --preset armv7 -j "$(nproc)"
