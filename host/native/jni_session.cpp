// The EGL natives of com.quendar.orvik.host.natives.NativeHost: a session is an
// EglSession on the heap, its address the Java side's handle.
#include "com_quendar_orvik_host_natives_NativeHost.h"
#include "egl_session.h"
#include "jni_support.h"

// NativeHost names the EGL strings it asks for; the headers must agree.
static_assert(com_quendar_orvik_host_natives_NativeHost_EGL_VENDOR == EGL_VENDOR, "NativeHost.EGL_VENDOR");
static_assert(com_quendar_orvik_host_natives_NativeHost_EGL_VERSION == EGL_VERSION, "NativeHost.EGL_VERSION");

namespace {

EglSession* session(jlong handle) { return reinterpret_cast<EglSession*>(handle); }

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_quendar_orvik_host_natives_NativeHost_openHeadless(JNIEnv* env, jclass, jint width,
                                                                            jint height) {
    auto* opened = new EglSession;
    if (!opened->openHeadless(width, height)) {
        if (opened->sizeRefused()) {
            throwSizeLimit(env, opened->error());
        } else {
            throwGraphics(env, opened->error());
        }
        delete opened;
        return 0;
    }
    return reinterpret_cast<jlong>(opened);
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_present(JNIEnv* env, jclass, jlong handle) {
    if (!session(handle)->present()) throwGraphics(env, session(handle)->error());
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_close(JNIEnv*, jclass, jlong handle) {
    delete session(handle);
}

JNIEXPORT jintArray JNICALL Java_com_quendar_orvik_host_natives_NativeHost_configSizes(JNIEnv* env, jclass, jlong handle) {
    EglConfigSizes s = session(handle)->configSizes();
    const jint sizes[] = {s.red, s.green, s.blue, s.alpha, s.depth, s.stencil};
    return toInts(env, sizes, sizeof sizes / sizeof sizes[0]);
}

JNIEXPORT jbyteArray JNICALL Java_com_quendar_orvik_host_natives_NativeHost_eglString(JNIEnv* env, jclass, jlong handle,
                                                                              jint name) {
    return toBytes(env, session(handle)->eglString(name));
}

}  // extern "C"
