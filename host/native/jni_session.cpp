// The EGL natives of com.quendar.orvik.host.natives.NativeHost. Every one but
// openHeadless and prepareHeadless takes a session on any back end.
#include <memory>
#include <mutex>

#include "com_quendar_orvik_host_natives_NativeHost.h"
#include "jni_support.h"
#include "session_factory.h"
#include "session_handle.h"

// NativeHost names the EGL strings it asks for; the headers must agree.
static_assert(com_quendar_orvik_host_natives_NativeHost_EGL_VENDOR == EGL_VENDOR, "NativeHost.EGL_VENDOR");
static_assert(com_quendar_orvik_host_natives_NativeHost_EGL_VERSION == EGL_VERSION, "NativeHost.EGL_VERSION");
static_assert(com_quendar_orvik_host_natives_NativeHost_CONFIG_ROW_LENGTH == kConfigRowLength,
              "NativeHost.CONFIG_ROW_LENGTH");

// A session made ready on another thread while the host starts, for the
// first openHeadless to take; one never taken is left to the process's exit,
// with no static destructor to tear EGL down while the process ends.
// A failure here is met again, and told, by openHeadless.
static std::mutex preparedLock;
static RenderSession* prepared = nullptr;

extern "C" {

JNIEXPORT jlong JNICALL Java_com_quendar_orvik_host_natives_NativeHost_openHeadless(JNIEnv* env, jclass,
                                                                                    jint width, jint height,
                                                                                    jintArray configSizes) {
    EglConfigSizes wanted{};
    const EglConfigSizes* config = configOf(env, configSizes, &wanted) ? &wanted : nullptr;
    std::unique_ptr<RenderSession> ready;
    {
        std::lock_guard<std::mutex> hold(preparedLock);
        ready.reset(prepared);
        prepared = nullptr;
    }
    // The display made ready has the default config: another is chosen on a
    // display of its own, once that one is terminated.
    if (ready != nullptr && config != nullptr && !(ready->egl().configSizes() == wanted)) ready.reset();
    SessionFailure failure;
    if (ready == nullptr) {
        return handOver(env, openSession(HeadlessPbuffer{width, height, config}, &failure), failure);
    }
    if (!openPbuffer(*ready, width, height)) {
        throwSessionError(env, ready->egl().failure());
        return 0;
    }
    return handOver(env, std::move(ready), failure);
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_prepareHeadless(JNIEnv*, jclass) {
    SessionFailure failure;
    std::unique_ptr<RenderSession> session = prepareHeadlessSession(&failure);
    if (session == nullptr) return;
    std::lock_guard<std::mutex> hold(preparedLock);
    if (prepared == nullptr) prepared = session.release();
}

// A display made ready is looked at rather than opened again beside it: a
// second one would be the same EGLDisplay, terminated under the first.
JNIEXPORT jintArray JNICALL Java_com_quendar_orvik_host_natives_NativeHost_headlessConfigRows(JNIEnv* env, jclass) {
    std::vector<EGLint> rows;
    SessionFailure failure;
    {
        std::lock_guard<std::mutex> hold(preparedLock);
        if (prepared != nullptr) rows = prepared->egl().configRows();
    }
    if (rows.empty() && !headlessConfigRows(&rows, &failure)) {
        throwSessionError(env, failure);
        return nullptr;
    }
    return toInts(env, rows.data(), static_cast<jsize>(rows.size()));
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_present(JNIEnv* env, jclass, jlong handle) {
    if (!sessionOf(handle)->present()) throwGraphics(env, sessionOf(handle)->egl().error());
}

JNIEXPORT jintArray JNICALL Java_com_quendar_orvik_host_natives_NativeHost_surfaceSize(JNIEnv* env, jclass,
                                                                                       jlong handle) {
    jint size[2] = {0, 0};
    if (!sessionOf(handle)->surfaceSize(&size[0], &size[1])) {
        throwGraphics(env, sessionOf(handle)->egl().error());
        return nullptr;
    }
    return toInts(env, size, 2);
}

JNIEXPORT jintArray JNICALL Java_com_quendar_orvik_host_natives_NativeHost_configSizes(JNIEnv* env, jclass,
                                                                                       jlong handle) {
    EglConfigSizes s = sessionOf(handle)->egl().configSizes();
    const jint sizes[] = {s.red, s.green, s.blue, s.alpha, s.depth, s.stencil, s.samples};
    return toInts(env, sizes, sizeof sizes / sizeof sizes[0]);
}

JNIEXPORT jintArray JNICALL Java_com_quendar_orvik_host_natives_NativeHost_maxPbufferSize(JNIEnv* env, jclass,
                                                                                          jlong handle) {
    jint size[2] = {0, 0};
    sessionOf(handle)->egl().maxPbufferSize(&size[0], &size[1]);
    return toInts(env, size, 2);
}

JNIEXPORT jbyteArray JNICALL Java_com_quendar_orvik_host_natives_NativeHost_eglString(JNIEnv* env, jclass,
                                                                                      jlong handle, jint name) {
    return toBytes(env, sessionOf(handle)->egl().eglString(name));
}

// EGL goes first, then the back end's window and connection.
JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeHost_close(JNIEnv*, jclass, jlong handle) {
    // The destructor is virtual, so the derived session's own cleanup runs too. The handle dangles
    // from here on: no native may take it again, this one included.
    delete sessionOf(handle);
}

}  // extern "C"
