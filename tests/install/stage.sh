#!/usr/bin/env bash
# Installs the build into ROOT as a package would (prefix /usr, DESTDIR=ROOT,
# stripped), for the tests of what is installed. Usage: stage.sh BUILD_DIR ROOT
set -euo pipefail
rm -rf "$2"
DESTDIR=$2 cmake --install "$1" --prefix /usr --strip >/dev/null
