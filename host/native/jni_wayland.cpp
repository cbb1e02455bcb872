// The natives of com.quendar.orvik.host.natives.NativeWayland: a
// WaylandSession on the heap, whose handle NativeHost's session natives take.
// Every call comes from the render thread.
#include <string>

#include "com_quendar_orvik_host_natives_NativeWayland.h"
#include "jni_support.h"
#include "session_handle.h"
#include "wayland_session.h"

// poll returns the session's number untouched and Java compares it with its own constants, so the
// two sets must be equal; a mismatch stops the build.
static_assert(com_quendar_orvik_host_natives_NativeWayland_CLOSED == WaylandSession::kClosed, "NativeWayland.CLOSED");
static_assert(com_quendar_orvik_host_natives_NativeWayland_CONNECTION_LOST == WaylandSession::kConnectionLost,
              "NativeWayland.CONNECTION_LOST");
static_assert(com_quendar_orvik_host_natives_NativeWayland_FRAMES_STOPPED == WaylandSession::kFramesStopped,
              "NativeWayland.FRAMES_STOPPED");
static_assert(com_quendar_orvik_host_natives_NativeWayland_TIMEOUT_MILLIS == WaylandSession::kTimeoutMillis,
              "NativeWayland.TIMEOUT_MILLIS");

namespace {

// The cast is unchecked: the handle must come from this class's open. One from openHeadless or
// NativeWindow is also an EglSession, but not a WaylandSession.
WaylandSession* waylandOf(jlong handle) { return static_cast<WaylandSession*>(sessionOf(handle)); }

// The title is ASCII and a size; modified UTF-8 passes it unchanged.
std::string stringOf(JNIEnv* env, jstring text) {
    // Null means the JVM could not make the characters and an exception is pending. The empty
    // string returned then looks just like an empty title, so callers must ask ExceptionCheck.
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr) return {};
    // The copy comes before the release, after which chars is no longer valid.
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_quendar_orvik_host_natives_NativeWayland_open(JNIEnv* env, jclass, jint width,
                                                                               jint height, jboolean fullscreen,
                                                                               jstring title, jint swapInterval) {
    std::string name = stringOf(env, title);
    // Checked before openSession, so no session is made for a title that could not be read, and no
    // other JNI work runs with the exception pending.
    if (env->ExceptionCheck()) return 0;
    return openSession<WaylandSession>(env, [&](WaylandSession& s) {
        return s.open(width, height, fullscreen == JNI_TRUE, name, swapInterval);
    });
}

JNIEXPORT jint JNICALL Java_com_quendar_orvik_host_natives_NativeWayland_poll(JNIEnv*, jclass, jlong handle) {
    // A loss is reported in the returned number and not thrown, so the caller must look at it each
    // time.
    return waylandOf(handle)->poll();
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeWayland_resize(JNIEnv* env, jclass, jlong handle,
                                                                                jint width, jint height) {
    if (!waylandOf(handle)->resize(width, height)) throwGraphics(env, waylandOf(handle)->error());
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeWayland_setTitle(JNIEnv* env, jclass, jlong handle,
                                                                                  jstring title) {
    std::string name = stringOf(env, title);
    // With an exception pending the window keeps its old title, where name would have blanked it.
    if (!env->ExceptionCheck()) waylandOf(handle)->setTitle(name);
}

JNIEXPORT jstring JNICALL Java_com_quendar_orvik_host_natives_NativeWayland_display(JNIEnv* env, jclass) {
    // This needs no handle, so it can be asked before open. NewStringUTF copies the characters
    // before any temporary string is gone.
    return env->NewStringUTF(WaylandSession::socketName().c_str());
}

}  // extern "C"
