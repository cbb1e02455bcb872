// The natives of com.quendar.orvik.host.natives.NativeWindow: the canvas's X11 window
// through JAWT, and a WindowSession on the heap for it, its address the Java
// side's handle. Every call but initX11Threads and open's JAWT read comes
// from the render thread.
#include <jawt_md.h>

#include "com_quendar_orvik_host_natives_NativeWindow.h"
#include "jni_support.h"
#include "window_session.h"

namespace {

WindowSession* session(jlong handle) { return reinterpret_cast<WindowSession*>(handle); }

struct CanvasWindow {
    unsigned long window = 0;
    unsigned long visualId = 0;
    std::string displayName;
};

// Under the JAWT lock, which AWT's own threads wait on, only the copy is made.
bool lockedRead(JAWT_DrawingSurface* surface, CanvasWindow* out, std::string* error) {
    jint lock = surface->Lock(surface);
    if ((lock & JAWT_LOCK_ERROR) != 0) {
        *error = "JAWT could not lock the canvas's drawing surface";
        return false;
    }
    JAWT_DrawingSurfaceInfo* info = surface->GetDrawingSurfaceInfo(surface);
    if (info != nullptr) {
        auto* x11 = static_cast<JAWT_X11DrawingSurfaceInfo*>(info->platformInfo);
        out->window = x11->drawable;
        out->visualId = x11->visualID;
        out->displayName = DisplayString(x11->display);
        surface->FreeDrawingSurfaceInfo(info);
    }
    surface->Unlock(surface);
    if (info == nullptr) *error = "JAWT gave no drawing surface info for the canvas";
    return info != nullptr;
}

bool readCanvasWindow(JNIEnv* env, jobject canvas, CanvasWindow* out, std::string* error) {
    JAWT awt;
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
    bool read = lockedRead(surface, out, error);
    awt.FreeDrawingSurface(surface);
    return read;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_initX11Threads(JNIEnv* env, jclass) {
    if (!XInitThreads()) throwGraphics(env, "XInitThreads failed: Xlib cannot serve two threads");
}

JNIEXPORT jlong JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_open(JNIEnv* env, jclass, jobject canvas,
                                                                      jint swapInterval) {
    CanvasWindow canvasWindow;
    std::string error;
    bool read = readCanvasWindow(env, canvas, &canvasWindow, &error);
    if (env->ExceptionCheck()) return 0;
    if (!read) {
        throwGraphics(env, error);
        return 0;
    }
    auto* opened = new WindowSession;
    if (!opened->open(canvasWindow.displayName, canvasWindow.window, canvasWindow.visualId, swapInterval)) {
        throwGraphics(env, opened->error());
        delete opened;
        return 0;
    }
    return reinterpret_cast<jlong>(opened);
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_present(JNIEnv* env, jclass, jlong handle) {
    if (!session(handle)->egl().present()) throwGraphics(env, session(handle)->egl().error());
}

JNIEXPORT jintArray JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_surfaceSize(JNIEnv* env, jclass,
                                                                                 jlong handle) {
    jint size[2] = {0, 0};
    if (!session(handle)->egl().surfaceSize(&size[0], &size[1])) {
        throwGraphics(env, session(handle)->egl().error());
        return nullptr;
    }
    return toInts(env, size, 2);
}

JNIEXPORT jlong JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_windowId(JNIEnv*, jclass, jlong handle) {
    return static_cast<jlong>(session(handle)->window());
}

JNIEXPORT jintArray JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_configSizes(JNIEnv* env, jclass,
                                                                                 jlong handle) {
    EglConfigSizes s = session(handle)->egl().configSizes();
    const jint sizes[] = {s.red, s.green, s.blue, s.alpha, s.depth, s.stencil};
    return toInts(env, sizes, sizeof sizes / sizeof sizes[0]);
}

JNIEXPORT jbyteArray JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_eglString(JNIEnv* env, jclass, jlong handle,
                                                                                jint name) {
    return toBytes(env, session(handle)->egl().eglString(name));
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_close(JNIEnv*, jclass, jlong handle) {
    delete session(handle);
}

// The window's surface and context made anew; the window and its X connection stay.
JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_replaceSurface(JNIEnv* env, jclass,
                                                                                      jlong handle) {
    if (!session(handle)->egl().replaceSurface(0, 0)) throwGraphics(env, session(handle)->egl().error());
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_releaseContext(JNIEnv*, jclass,
                                                                                      jlong handle) {
    session(handle)->egl().releaseContext();
}

JNIEXPORT void JNICALL Java_com_quendar_orvik_host_natives_NativeWindow_restoreContext(JNIEnv* env, jclass,
                                                                                      jlong handle) {
    if (!session(handle)->egl().restoreContext(0, 0)) throwGraphics(env, session(handle)->egl().error());
}

}  // extern "C"
