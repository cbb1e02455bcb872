#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test: on the
# host, on the host under the sanitizers, then the ARMv7 build under
# qemu-arm and the AArch64 one under qemu-aarch64 (--no-arm leaves both out).
# Usage: scripts/test.sh [--no-arm]
set -euo pipefail
cd "$(dirname "$0")/.."
with_arm=1
for arg in "$@"; do
    case $arg in
        --no-arm) with_arm=0 ;;
        *) echo "usage: $0 [--no-arm]" >&2; exit 2 ;;
    esac
done
if [ "$with_arm" -eq 1 ]; then scripts/setup.sh run test arm arm64; else scripts/setup.sh run test; fi
cmake --preset default -DORVIK_BUILD_TESTS=ON
cmake --build --preset default -j "$(nproc)"
ctest --preset default -j "$(nproc)"
# Every C++ test again under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize -DORVIK_BUILD_TESTS=ON
cmake --build --preset sanitize -j "$(nproc)"
ctest --preset sanitize -j "$(nproc)"
[ "$with_arm" -eq 1 ] || exit 0
for preset in armv7 arm64; do
    cmake --preset "$preset" -DORVIK_BUILD_TESTS=ON
    cmake --build --preset "$preset" -j "$(nproc)"
    ctest --preset "$preset" -j "$(nproc)"
done
