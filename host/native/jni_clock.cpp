// The CPU-time clocks of com.quendar.orvik.host.natives.NativeHost: the JVM's
// own beans for them load a management module a run otherwise never needs.
#include <time.h>

#include "com_quendar_orvik_host_natives_NativeHost.h"

namespace {

jlong nanos(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return -1;
    return static_cast<jlong>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_quendar_orvik_host_natives_NativeHost_processCpuNanos(JNIEnv*, jclass) {
    return nanos(CLOCK_PROCESS_CPUTIME_ID);
}

JNIEXPORT jlong JNICALL Java_com_quendar_orvik_host_natives_NativeHost_threadCpuNanos(JNIEnv*, jclass) {
    return nanos(CLOCK_THREAD_CPUTIME_ID);
}

}  // extern "C"
