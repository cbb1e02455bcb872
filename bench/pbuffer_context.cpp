/*
 * Brings the calling thread from no EGL state to a current GL ES 2.0 context, then takes it down
 * again. Each step needs what the one before it made, so the first failure ends the run, and the
 * handles made are kept in the caller's struct, which the closing function takes back.
 */
#include "pbuffer_context.h"

#include <EGL/eglext.h>

bool openPbufferContext(int width, int height, PbufferContext* out, const char** failedCall) {
    PbufferContext& c = *out;
    c.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // The comma operator stores the call's name, then yields false. No EGL call follows a failure,
    // so the caller can still read its code from eglGetError.
    if (c.display == EGL_NO_DISPLAY) return *failedCall = "eglGetPlatformDisplay", false;
    if (!eglInitialize(c.display, nullptr, nullptr)) return *failedCall = "eglInitialize", false;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return *failedCall = "eglBindAPI", false;
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_DEPTH_SIZE, 16, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no match is not an EGL error: the call succeeds with a count of 0, so both are
    // tested.
    if (!eglChooseConfig(c.display, configAttribs, &config, 1, &count) || count == 0) {
        return *failedCall = "eglChooseConfig", false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    c.context = eglCreateContext(c.display, config, EGL_NO_CONTEXT, contextAttribs);
    if (c.context == EGL_NO_CONTEXT) return *failedCall = "eglCreateContext", false;
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    c.surface = eglCreatePbufferSurface(c.display, config, surfaceAttribs);
    if (c.surface == EGL_NO_SURFACE) return *failedCall = "eglCreatePbufferSurface", false;
    if (!eglMakeCurrent(c.display, c.surface, c.surface, c.context)) return *failedCall = "eglMakeCurrent", false;
    return true;
}

void closePbufferContext(PbufferContext* c) {
    // Unbound first, because EGL puts off destroying a surface or context that is still current.
    eglMakeCurrent(c->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(c->display, c->surface);
    eglDestroyContext(c->display, c->context);
    eglTerminate(c->display);
}
