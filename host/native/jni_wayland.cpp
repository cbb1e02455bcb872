// The natives of com.quendar.orvik.host.natives.NativeWayland: a session on
// its WaylandBackend, whose handle NativeHost's session natives take.
// Every call comes from the render thread.
#include <string>

#include "com_quendar_orvik_host_natives_NativeWayland.h"
#include "jni_support.h"
#include "session_factory.h"
#include "session_handle.h"
#include "wayland_backend.h"
#include "wayland_socket.h"

// poll returns the back end's bits to Java unchanged, so the constants on both sides must be
// equal; a difference stops the build here.
static_assert(com_quendar_orvik_host_natives_NativeWayland_CLOSED == WaylandBackend::kClosed, "NativeWayland.CLOSED");
static_assert(com_quendar_orvik_host_natives_NativeWayland_CONNECTION_LOST == WaylandBackend::kConnectionLost,
              "NativeWayland.CONNECTION_LOST");
static_assert(com_quendar_orvik_host_natives_NativeWayland_FRAMES_STOPPED == WaylandBackend::kFramesStopped,
              "NativeWayland.FRAMES_STOPPED");
static_assert(com_quendar_orvik_host_natives_NativeWayland_TIMEOUT_MILLIS == WaylandBackend::kTimeoutMillis,
              "NativeWayland.TIMEOUT_MILLIS");

namespace {

// The title is ASCII and a size; modified UTF-8 passes it unchanged.
std::string stringOf(JNIEnv* env, jstring text) {
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // Null means an OutOfMemoryError is pending. The empty string returned then looks like an
    // empty title, so callers ask ExceptionCheck, not the string.
    if (chars == nullptr) return {};
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_quendar_orvik_host_natives_NativeWayland_open(JNIEnv* env, jclass, jint width,
                                                                               jint height, jboolean fullscreen,
                                                                               jstring title, jint swapInterval,
                                                                               jintArray configSizes) {
    std::string name = stringOf(env, title);
    if (env->ExceptionCheck()) return 0;
    SessionFailure failure;
    EglConfigSizes wanted{};
    WaylandToplevel toplevel{width, height, fullscreen == JNI_TRUE, name,
                             configOf(env, configSizes, &wanted) ? &wanted : nullptr};
    // failure goes to handOver by reference, so what openSession writes to it is seen there
    // whichever argument is evaluated first.
    return handOver(env, openSession(toplevel, swapInterval, &failure), failure);
}

JNIEXPORT jintArray JNICALL Java_com_quendar_orvik_host_natives_NativeWayland_configRows(JNIEnv* env, jclass) {
    std::vector<EGLint> rows;
    SessionFailure failure;
    // Needs no session: waylandConfigRows opens a connection of its own and closes it before it
    // returns.
    if (!waylandConfigRows(&rows, &failure)) {
        throwSessionError(env, failure);
        return nullptr;
    }
    return toInts(env, rows.data(), static_cast<jsize>(rows.size()));
}

JNIEXPORT jint JNICALL Java_com_quendar_orvik_host_natives_NativeWayland_poll(JNIEnv*, jclass, jlong handle) {
    // backendOf's cast is unchecked, so the handle must be one that open of this class returned.
    // egl is passed along because a lost connection leaves its message there.
    return backendOf<WaylandBackend>(handle).poll(sessionOf(handle)->egl());
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeWayland_resize(JNIEnv* env, jclass, jlong handle,
                                                                                jint width, jint height) {
    EglCore& egl = sessionOf(handle)->egl();
    // Fails only while the compositor holds the window at another size. Otherwise the new size is
    // set on the native window at once and shows with a later frame.
    if (!backendOf<WaylandBackend>(handle).resize(egl, width, height)) throwGraphics(env, egl.error());
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeWayland_setTitle(JNIEnv* env, jclass, jlong handle,
                                                                                  jstring title) {
    std::string name = stringOf(env, title);
    // If the string could not be read, the window keeps its title and the pending exception goes
    // to Java.
    if (!env->ExceptionCheck()) backendOf<WaylandBackend>(handle).setTitle(name);
}

JNIEXPORT jstring JNICALL Java_com_quendar_orvik_host_natives_NativeWayland_display(JNIEnv* env, jclass) {
    return env->NewStringUTF(waylandSocketName().c_str());
}

}  // extern "C"
