// The native side of JvmLoop: the native loop's EGL context and its read of
// an eighth of the rows, the host's bands in the host's order, each a native
// method of its own, so that Java calls each step of a frame as the host does.
#include <jni.h>

#include <csignal>
#include <cstdio>

#include "bare_reads.h"
#include "log.h"
#include "pbuffer_context.h"

namespace {

volatile std::sig_atomic_t stopAsked = 0;
PbufferContext egl;
BareReads* reads = nullptr;
long framesRead = 0;

}  // namespace

extern "C" {

// The JVM runs with -Xrs, so SIGTERM comes here and ends the run after the frame being drawn.
JNIEXPORT jboolean JNICALL Java_com_quendar_orvik_bench_JvmLoop_open(JNIEnv*, jclass, jint width, jint height) {
    quendar_log_set_sink([](int, const char*, const char*, void*) {}, nullptr, QUENDAR_LOG_SINK_ONLY);
    const char* failedCall = nullptr;
    if (!openPbufferContext(width, height, &egl, &failedCall)) {
        std::fprintf(stderr, "JvmLoop: %s failed: EGL error 0x%x\n", failedCall, static_cast<unsigned>(eglGetError()));
        return JNI_FALSE;
    }
    reads = new BareReads(width, height);
    std::signal(SIGTERM, [](int) { stopAsked = 1; });
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_quendar_orvik_bench_JvmLoop_stopAsked(JNIEnv*, jclass) {
    return stopAsked ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_bench_JvmLoop_flush(JNIEnv*, jclass) { glFlush(); }

JNIEXPORT void JNICALL Java_com_quendar_orvik_bench_JvmLoop_readEighth(JNIEnv*, jclass) {
    reads->eighthAfterFlush(framesRead++);
}

JNIEXPORT jboolean JNICALL Java_com_quendar_orvik_bench_JvmLoop_swap(JNIEnv*, jclass) {
    return eglSwapBuffers(egl.display, egl.surface) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
