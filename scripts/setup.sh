#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those missing, for the
# profiles named: run (build and run the host), test (every test on the
# host), arm (the ARMv7 cross build and its tests under qemu-arm), arm64 (the
# AArch64 one under qemu-aarch64). With no profile, all four. Quiet when
# everything is there.
# Usage: scripts/setup.sh [run] [test] [arm] [arm64] [--no-arm]
set -euo pipefail

usage="usage: $0 [run] [test] [arm] [arm64] [--no-arm]  (no profile: all; --no-arm: run and test)"
profiles=()
for arg in "$@"; do
    case $arg in
        run|test|arm|arm64) profiles+=("$arg") ;;
        --no-arm) profiles+=(run test) ;;
        -h|--help) echo "$usage"; exit 0 ;;
        *) echo "setup.sh: unknown profile $arg; $usage" >&2; exit 2 ;;
    esac
done
[ ${#profiles[@]} -gt 0 ] || profiles=(run test arm arm64)
wants() { [[ " ${profiles[*]} " == *" $1 "* ]]; }

# Build the library and the host, and run it headless or in a window on
# Mesa's software GL. --window builds against AWT and libjawt
# (openjdk-17-jre) with jawt.h (the full JDK), and Xlib.
run_packages=(
    cmake g++ make pkg-config
    libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
    openjdk-17-jdk-headless openjdk-17-jdk libx11-dev
    libpicocli-java libgoogle-gson-java libhdrhistogram-java
    # The man page from --help, and the packages' architecture and
    # dependencies (dpkg-architecture, dpkg-shlibdeps; cpack's .deb asks
    # file which files are programs).
    help2man dpkg-dev file
    # The other GL stacks (--gl): zink on lavapipe, virgl's vtest server, and
    # the SwiftShader Vulkan driver that chromium-common ships.
    mesa-vulkan-drivers virgl-server chromium-common
    # --wayland: libwayland-client and wayland-egl, the xdg-shell protocol
    # and wayland-scanner, which generates its code at build time.
    libwayland-dev wayland-protocols libwayland-bin
    # --trace records a run's GL calls and orvik replay replays them
    # (apitrace, eglretrace).
    apitrace
)
# The tests and benchmarks: GoogleTest, Google Benchmark, JUnit, valgrind,
# hardening-check (devscripts); the window's tests run Xvfb, xdotool,
# xwininfo and ImageMagick's import.
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev junit5
    valgrind devscripts python3
    # scripts/bench.sh times start-up with hyperfine; perf profiles the host.
    hyperfine linux-perf
    xvfb xdotool x11-utils imagemagick
    # --wayland's tests run a headless weston and its screenshooter.
    weston
    # The HTML report's tests render it in headless Chromium, with the fonts
    # the page names; xmllint validates the JUnit XML.
    chromium fonts-dejavu-core libxml2-utils
    # The packages' checks: lintian, unzip to read the jar, and debootstrap
    # for the clean Debian root the .deb is installed into.
    lintian unzip debootstrap
)
# Cross build for ARMv7-A and its tests under qemu-arm, against armhf Mesa and
# the armhf JVM through multiarch. openjdk-17-jre:armhf has the libjawt FindJNI wants.
arm_packages=(
    g++-arm-linux-gnueabihf qemu-user
    libc6:armhf libstdc++6:armhf
    libgtest-dev:armhf libgmock-dev:armhf libbenchmark-dev:armhf
    libegl1:armhf libgles2:armhf libegl-mesa0:armhf libgl1-mesa-dri:armhf
    libegl-dev:armhf libgles-dev:armhf libwayland-dev:armhf
    openjdk-17-jre-headless:armhf openjdk-17-jre:armhf
    # zink on armhf lavapipe; virgl's client is in libgl1-mesa-dri and talks
    # to the host's server.
    mesa-vulkan-drivers:armhf
)
# The same for AArch64 under qemu-aarch64 (qemu-user), from Debian arm64.
arm64_packages=(
    g++-aarch64-linux-gnu qemu-user
    libc6:arm64 libstdc++6:arm64
    libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
    libegl1:arm64 libgles2:arm64 libegl-mesa0:arm64 libgl1-mesa-dri:arm64
    libegl-dev:arm64 libgles-dev:arm64 libwayland-dev:arm64
    openjdk-17-jre-headless:arm64 openjdk-17-jre:arm64
    mesa-vulkan-drivers:arm64
)
packages=()
if wants run; then packages+=("${run_packages[@]}"); fi
if wants test; then packages+=("${test_packages[@]}"); fi
if wants arm; then packages+=("${arm_packages[@]}"); fi
if wants arm64; then packages+=("${arm64_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# The ARM packages come from the same archive once dpkg knows the architecture;
# apt then upgrades a few amd64 packages in lockstep with their ARM twins.
foreign=()
if wants arm; then foreign+=(armhf); fi
if wants arm64; then foreign+=(arm64); fi
add_arch=""
for a in "${foreign[@]}"; do add_arch+="dpkg --add-architecture $a && "; done
if [ "$(id -u)" -ne 0 ]; then
    echo "setup.sh: missing packages; as root, run:" >&2
    echo "  ${add_arch}apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
echo "setup.sh: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
for a in "${foreign[@]}"; do dpkg --add-architecture "$a"; done
apt-get -o DPkg::Lock::Timeout=600 update -q >&2
apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}" >&2
