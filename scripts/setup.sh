#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those missing.
# Quiet when everything is there. Usage: scripts/setup.sh [--no-arm]
set -euo pipefail

with_arm=1
for arg in "$@"; do
    case $arg in
        --no-arm) with_arm=0 ;;
        -h|--help) echo "usage: $0 [--no-arm]"; exit 0 ;;
        *) echo "setup.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

# Build and test on the host, with Mesa's software GL.
packages=(
    cmake g++ make pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
    openjdk-17-jdk-headless
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "setup.sh: missing packages; as root, run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
echo "setup.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update -q
apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
