# Cross build for 64-bit ARMv8-A (Debian arm64) on a Debian amd64 host:
# `cmake --preset arm64`. Tests run under qemu-aarch64.

set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(_cross_triplet aarch64-linux-gnu)
set(_cross_flags "-march=armv8-a")
set(_cross_qemu qemu-aarch64)
set(_cross_jvm arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-multiarch.cmake)
