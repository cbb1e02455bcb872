# What the ARM toolchain files share: a cross build on a Debian amd64 host
# against the target's libraries from multiarch (scripts/setup.sh installs
# them), with the host's own root as the sysroot, and the target's programs
# and JVM run under qemu-user. The including file sets _cross_triplet (the
# multiarch triplet), _cross_flags, _cross_qemu (qemu's program) and
# _cross_jvm (the JVM's folder name suffix, as Debian names it), and
# CMAKE_SYSTEM_PROCESSOR.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${_cross_triplet})

set(CMAKE_C_COMPILER ${_cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${_cross_triplet}-g++)
set(CMAKE_AR ${_cross_triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_cross_triplet}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${_cross_triplet}-strip CACHE FILEPATH "")
set(CMAKE_C_FLAGS_INIT "${_cross_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_cross_flags}")

# Libraries and headers: multiarch paths under the host root. CMake looks in
# <prefix>/lib/${CMAKE_LIBRARY_ARCHITECTURE} first, so libEGL.so and
# libGLESv2.so resolve to /usr/lib/<triplet>. Programs (javac, jar) are host
# tools.
set(CMAKE_FIND_ROOT_PATH /usr/${_cross_triplet} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Never pick up an amd64 library by accident (also not the host JDK's, which
# FindJNI would otherwise take when JAVA_HOME names the amd64 JDK).
list(APPEND CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu
    /usr/lib/jvm/java-17-openjdk-amd64/lib /usr/lib/jvm/java-17-openjdk-amd64/lib/server)

# pkg-config, if a project uses it, must see the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${_cross_triplet}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Run target binaries (CTest, add_custom_command on built executables) under
# qemu. It finds the multiarch loader and the libraries in /usr/lib/<triplet>
# by itself: do not pass -L /usr/<triplet> (that tree lacks the Mesa, EGL and
# JVM libraries, and its loader mixed with the multiarch libc hangs every
# program that starts a thread).
find_program(CROSS_QEMU NAMES ${_cross_qemu} ${_cross_qemu}-static
    PATHS /usr/bin /usr/local/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_QEMU})

# JNI. The only machine-dependent choice in jni.h and jni_md.h follows _LP64,
# so the host JDK's headers serve; the target's JRE ships no include/ folder.
# FindJNI only searches the paths given here for them when cross compiling.
# The target's libjvm is the one to name if anything must link against it (a
# JNI library loaded by java must not). libjawt.so for the target exists only
# with its openjdk-17-jre (not the headless one).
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
set(CROSS_JAVA_HOME /usr/lib/jvm/java-17-openjdk-${_cross_jvm} CACHE PATH "The target's Java runtime, for running tests under qemu")
if(NOT JAVA_JVM_LIBRARY AND EXISTS ${CROSS_JAVA_HOME}/lib/server/libjvm.so)
  set(JAVA_JVM_LIBRARY ${CROSS_JAVA_HOME}/lib/server/libjvm.so CACHE FILEPATH "Java Virtual Machine library")
endif()
if(NOT JAVA_AWT_LIBRARY AND EXISTS ${CROSS_JAVA_HOME}/lib/libjawt.so)
  set(JAVA_AWT_LIBRARY ${CROSS_JAVA_HOME}/lib/libjawt.so CACHE FILEPATH "Java AWT Native Interface library")
endif()

# Java programs run in the target's JVM under qemu, like the test programs
# (cmake/<jvm>-java); javac and jar stay the host's, the bytecode being the
# same on every machine.
set(Java_JAVA_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/${_cross_jvm}-java CACHE FILEPATH "The target's java, run under qemu")
