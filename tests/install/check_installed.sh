#!/usr/bin/env bash
# What `cmake --install` put under PREFIX: the files expected and no other,
# no build path in them, and the installed host verifying a run from there.
# Usage: check_installed.sh PREFIX EXPECTED_FILES SOURCE_DIR BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
check_files "$1" "$2" "$3" "$4"
run_host "$1"
