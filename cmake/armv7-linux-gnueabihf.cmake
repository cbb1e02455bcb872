# Cross build for 32-bit ARMv7-A, Thumb-2, hard-float (Debian armhf) on a
# Debian amd64 host: `cmake --preset armv7`. The armhf libraries come through
# multiarch (scripts/setup.sh installs them) and live in
# /usr/lib/arm-linux-gnueabihf, so the host's own root serves as the sysroot.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(_armhf_triplet arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${_armhf_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${_armhf_triplet}-g++)
set(CMAKE_AR ${_armhf_triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_armhf_triplet}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${_armhf_triplet}-strip CACHE FILEPATH "")

# VFPv3-D16 rather than the full register file: it runs on every VFPv3 core.
set(_armhf_flags "-march=armv7-a -mthumb -mfpu=vfpv3-d16 -mfloat-abi=hard")
set(CMAKE_C_FLAGS_INIT "${_armhf_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_armhf_flags}")

# Libraries and headers: multiarch paths under the host root. CMake looks in
# <prefix>/lib/${CMAKE_LIBRARY_ARCHITECTURE} first, so libEGL.so and
# libGLESv2.so resolve to /usr/lib/arm-linux-gnueabihf. Programs (javac, jar)
# are host tools.
set(CMAKE_FIND_ROOT_PATH /usr/${_armhf_triplet} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Never pick up an amd64 library by accident (also not the host JDK's, which
# FindJNI would otherwise take when JAVA_HOME names the amd64 JDK).
list(APPEND CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu
    /usr/lib/jvm/java-17-openjdk-amd64/lib /usr/lib/jvm/java-17-openjdk-amd64/lib/server)

# pkg-config, if a project uses it, must see the armhf .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${_armhf_triplet}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Run target binaries (CTest, add_custom_command on built executables) under
# qemu-arm. It finds the multiarch loader /lib/ld-linux-armhf.so.3 and the
# libraries in /usr/lib/arm-linux-gnueabihf by itself: do not pass
# -L /usr/arm-linux-gnueabihf (that tree lacks the Mesa/EGL/JVM libraries).
find_program(ARMHF_QEMU NAMES qemu-arm qemu-arm-static
    PATHS /usr/bin /usr/local/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ARMHF_QEMU})

# JNI. The only machine-dependent choice in jni.h and jni_md.h follows _LP64,
# so the host JDK's headers serve; the armhf JRE ships no include/ folder.
# FindJNI only searches the paths given here for them when cross compiling.
# The armhf libjvm is the one to name if anything must link against it (a JNI
# library loaded by java must not). libjawt.so for armhf exists only with
# openjdk-17-jre:armhf (not the headless one).
if(NOT JAVA_INCLUDE_PATH)
  foreach(_jdk /usr/lib/jvm/java-17-openjdk-amd64 /usr/lib/jvm/default-java)
    if(EXISTS ${_jdk}/include/jni.h AND EXISTS ${_jdk}/include/linux/jni_md.h)
      set(JAVA_INCLUDE_PATH ${_jdk}/include CACHE PATH "JNI include directory")
      set(JAVA_INCLUDE_PATH2 ${_jdk}/include/linux CACHE PATH "jni_md.h include directory")
      set(JAVA_AWT_INCLUDE_PATH ${_jdk}/include CACHE PATH "jawt.h include directory")
      break()
    endif()
  endforeach()
endif()
set(ARMHF_JAVA_HOME /usr/lib/jvm/java-17-openjdk-armhf CACHE PATH "armhf Java runtime, for running tests under qemu-arm")
if(NOT JAVA_JVM_LIBRARY AND EXISTS ${ARMHF_JAVA_HOME}/lib/server/libjvm.so)
  set(JAVA_JVM_LIBRARY ${ARMHF_JAVA_HOME}/lib/server/libjvm.so CACHE FILEPATH "Java Virtual Machine library")
endif()
if(NOT JAVA_AWT_LIBRARY AND EXISTS ${ARMHF_JAVA_HOME}/lib/libjawt.so)
  set(JAVA_AWT_LIBRARY ${ARMHF_JAVA_HOME}/lib/libjawt.so CACHE FILEPATH "Java AWT Native Interface library")
endif()

# Java programs run in the armhf JVM under qemu-arm, like the test programs;
# javac and jar stay the host's, the bytecode being the same on every machine.
set(Java_JAVA_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/armhf-java CACHE FILEPATH "armhf java, run under qemu-arm")
