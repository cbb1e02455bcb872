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
    openjdk-17-jdk-headless libpicocli-java junit5
    valgrind devscripts python3
    # --window: AWT and libjawt (openjdk-17-jre) with jawt.h (the full JDK),
    # Xlib; its tests run Xvfb, xdotool, xwininfo and ImageMagick's import.
    openjdk-17-jdk libx11-dev
    xvfb xdotool x11-utils imagemagick
)
# Cross build for ARMv7-A and its tests under qemu-arm, against armhf Mesa and
# the armhf JVM through multiarch. openjdk-17-jre:armhf has the libjawt FindJNI wants.
arm_packages=(
    g++-arm-linux-gnueabihf qemu-user
    libc6:armhf libstdc++6:armhf
    libgtest-dev:armhf libgmock-dev:armhf libbenchmark-dev:armhf
    libegl1:armhf libgles2:armhf libegl-mesa0:armhf libgl1-mesa-dri:armhf
    libegl-dev:armhf libgles-dev:armhf
    openjdk-17-jre-headless:armhf openjdk-17-jre:armhf
)
if [ "$with_arm" -eq 1 ]; then packages+=("${arm_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

add_arch=""
if [ "$with_arm" -eq 1 ]; then add_arch="dpkg --add-architecture armhf && "; fi
if [ "$(id -u)" -ne 0 ]; then
    echo "setup.sh: missing packages; as root, run:" >&2
    echo "  ${add_arch}apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
echo "setup.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The armhf packages come from the same archive once dpkg knows the architecture;
# apt then upgrades a few amd64 packages in lockstep with their armhf twins.
if [ "$with_arm" -eq 1 ]; then dpkg --add-architecture armhf; fi
apt-get -o DPkg::Lock::Timeout=600 update -q
apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
