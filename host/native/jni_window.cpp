// The natives of com.quendar.orvik.host.natives.NativeWindow: the canvas's X11
// window through JAWT, and a session on its X11WindowBackend, whose handle
// NativeHost's session natives take. Every call but initX11Threads and open's
// JAWT read comes from the render thread.
#include <jawt_md.h>

#include "com_quendar_orvik_host_natives_NativeWindow.h"
#include "jni_support.h"
#include "session_factory.h"
#include "session_handle.h"
#include "x11_window_backend.h"

namespace {

// Under the JAWT lock, which AWT's own threads wait on, only the copy is made.
bool lockedRead(JAWT_DrawingSurface* surface, X11Window* out, std::string* error) {
    jint lock = surface->Lock(surface);
    // Lock returns a set of bits, and those for a changed clip, bounds or surface are no failure,
    // so only the error bit is tested. After an error the lock is not held and must not be
    // released.
    if ((lock & JAWT_LOCK_ERROR) != 0) {
        *error = "JAWT could not lock the canvas's drawing surface";
        return false;
    }
    JAWT_DrawingSurfaceInfo* info = surface->GetDrawingSurfaceInfo(surface);
    if (info != nullptr) {
        auto* x11 = static_cast<JAWT_X11DrawingSurfaceInfo*>(info->platformInfo);
        out->window = x11->drawable;
        out->visualId = x11->visualID;
        // The name belongs to AWT's Display; assigning it to a std::string copies it, so it can be
        // used after the unlock to open the session's own connection.
        out->displayName = DisplayString(x11->display);
        X11WindowBackend::catchConnectionLoss(x11->display);
        surface->FreeDrawingSurfaceInfo(info);
    }
    // Reached with or without info, since the lock was taken either way; the null case is reported
    // only after the release, so AWT's threads are not kept waiting.
    surface->Unlock(surface);
    if (info == nullptr) *error = "JAWT gave no drawing surface info for the canvas";
    return info != nullptr;
}

// A display's name is ASCII; modified UTF-8 passes it unchanged.
std::string stringOf(JNIEnv* env, jstring text) {
    // GetStringUTFChars must not be given null, so a null name is turned into an empty one first.
    if (text == nullptr) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr) return {};
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

bool readCanvasWindow(JNIEnv* env, jobject canvas, X11Window* out, std::string* error) {
    JAWT awt;
    // JAWT_GetAWT reads the version as the one asked for, so it has to be set before the call.
    awt.version = JAWT_VERSION_9;
    if (JAWT_GetAWT(env, &awt) == JNI_FALSE) {
        *error = "JAWT_GetAWT failed: this JVM's AWT has no native interface for windows";
        return false;
    }
    JAWT_DrawingSurface* surface = awt.GetDrawingSurface(env, canvas);
    if (surface == nullptr) {
        *error = "JAWT found no drawing surface for the canvas: it has no native window yet";
        return false;
    }
    // The result is kept rather than returned at once, because the surface must be given back to
    // JAWT whether the read worked or not.
    bool read = lockedRead(surface, out, error);
    awt.FreeDrawingSurface(surface);
    return read;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_initX11Threads(JNIEnv* env, jclass) {
    // AWT's threads and the render thread both use Xlib, so this has to run before any other Xlib
    // call in the process.
    if (!XInitThreads()) throwGraphics(env, "XInitThreads failed: Xlib cannot serve two threads");
}

JNIEXPORT jlong JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_open(JNIEnv* env, jclass, jobject canvas,
                                                                      jint swapInterval, jintArray configSizes) {
    EglConfigSizes wanted{};
    // The window and visual are 0 until readCanvasWindow fills them in. The config pointer refers
    // to the local above, which lives until openSession has returned.
    X11Window canvasWindow{"", 0, 0, configOf(env, configSizes, &wanted) ? &wanted : nullptr};
    std::string error;
    bool read = readCanvasWindow(env, canvas, &canvasWindow, &error);
    // Asked before read is looked at: an exception JAWT left pending goes to Java as it is, and no
    // second one may be thrown over it.
    if (env->ExceptionCheck()) return 0;
    if (!read) {
        throwGraphics(env, error);
        return 0;
    }
    SessionFailure failure;
    return handOver(env, openSession(canvasWindow, swapInterval, &failure), failure);
}

JNIEXPORT jintArray JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_configRows(JNIEnv* env, jclass,
                                                                                        jstring displayName) {
    std::vector<EGLint> rows;
    SessionFailure failure;
    // Works from the display's name alone, so the configs can be listed without a canvas or a
    // session.
    if (!x11ConfigRows(stringOf(env, displayName), &rows, &failure)) {
        throwSessionError(env, failure);
        return nullptr;
    }
    return toInts(env, rows.data(), static_cast<jsize>(rows.size()));
}

JNIEXPORT jlongArray JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_configVisuals(JNIEnv* env, jclass,
                                                                                           jstring displayName,
                                                                                           jintArray configSizes) {
    EglConfigSizes wanted{};
    // Here the sizes are required: where open falls back to the default config for a null array,
    // this refuses it.
    if (!configOf(env, configSizes, &wanted)) {
        throwIllegalArgument(env, "configVisuals takes the seven sizes of a config");
        return nullptr;
    }
    std::vector<unsigned long> visuals;
    SessionFailure failure;
    if (!x11ConfigVisuals(stringOf(env, displayName), wanted, &visuals, &failure)) {
        throwSessionError(env, failure);
        return nullptr;
    }
    // SetLongArrayRegion takes jlongs, a different type from unsigned long even where both have 64
    // bits, so the ids are converted one by one.
    std::vector<jlong> ids(visuals.begin(), visuals.end());
    jlongArray array = env->NewLongArray(static_cast<jsize>(ids.size()));
    // A null array means OutOfMemoryError is pending, and null is returned with it. No matching
    // visuals gives an array of length 0, not null.
    if (array != nullptr) env->SetLongArrayRegion(array, 0, static_cast<jsize>(ids.size()), ids.data());
    return array;
}

JNIEXPORT jlong JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_windowId(JNIEnv*, jclass, jlong handle) {
    // The handle must come from open of this class: one of another kind of session would be read
    // as the wrong type.
    return static_cast<jlong>(backendOf<X11WindowBackend>(handle).window());
}

JNIEXPORT jint JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_lost(JNIEnv*, jclass, jlong handle,
                                                                              jboolean confirm) {
    using Lost = X11WindowBackend::Lost;
    // Each value is mapped by name, so the enum's own numbers need not match the Java constants.
    // Nothing lost gives 0.
    switch (backendOf<X11WindowBackend>(handle).lost(confirm == JNI_TRUE)) {
        case Lost::kWindowDestroyed: return com_quendar_orvik_host_natives_NativeWindow_WINDOW_DESTROYED;
        case Lost::kConnectionLost: return com_quendar_orvik_host_natives_NativeWindow_CONNECTION_LOST;
        case Lost::kNo: break;
    }
    return 0;
}

// Takes no handle because the back end keeps this answer in a static method, so it can be asked
// without a session.
JNIEXPORT jboolean JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_connectionLost(JNIEnv*, jclass) {
    return X11WindowBackend::connectionLost() ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
