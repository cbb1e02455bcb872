// The native side of JniBench: the scripted no-op GL behind liborvikjni.so,
// an empty native method, and renderFrame() in a native loop.
#include <jni.h>

#include <time.h>

#include "log.h"
#include "orvik_exports.h"
#include "scripted_gl.h"

namespace {

long long nowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_quendar_orvik_bench_JniBench_useNoopGl(JNIEnv*, jclass) {
    quendar_log_set_sink([](int, const char*, const char*, void*) {}, nullptr, QUENDAR_LOG_SINK_ONLY);
    scriptedGlReset();
    setupGraphics(480, 800);
    scriptedGlScript().noop = true;
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_bench_JniBench_empty(JNIEnv*, jclass) {}

JNIEXPORT void JNICALL Java_com_quendar_orvik_bench_JniBench_oneFrame(JNIEnv*, jclass) { renderFrame(); }

JNIEXPORT jlong JNICALL Java_com_quendar_orvik_bench_JniBench_nativeFrames(JNIEnv*, jclass, jint n) {
    long long start = nowNs();
    for (jint i = 0; i < n; ++i) renderFrame();
    return nowNs() - start;
}

}  // extern "C"
