# Cross build for 32-bit ARMv7-A, Thumb-2, hard-float (Debian armhf) on a
# Debian amd64 host: `cmake --preset armv7`. Tests run under qemu-arm.

set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(_cross_triplet arm-linux-gnueabihf)
# VFPv3-D16 rather than the full register file: it runs on every VFPv3 core.
set(_cross_flags "-march=armv7-a -mthumb -mfpu=vfpv3-d16 -mfloat-abi=hard")
set(_cross_qemu qemu-arm)
set(_cross_jvm armhf)
include(${CMAKE_CURRENT_LIST_DIR}/cross-multiarch.cmake)
