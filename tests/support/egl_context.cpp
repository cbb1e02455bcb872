/*
 * Brings up EGL without a window system and leaves a GL ES 2.0 context current on a pbuffer.
 * create() runs display, config, context, surface and make-current in that order, since each step
 * needs handles from earlier ones. A failed step records its reason in error_ and runs destroy(),
 * which the destructor also calls, so partial setups are released the same way as complete ones.
 */
#include "egl_context.h"

#include <EGL/eglext.h>

#include <cstdio>

HeadlessContext::~HeadlessContext() { destroy(); }

bool HeadlessContext::fail(const char* what) {
    char code[16];
    // Read the error before destroy(), whose own EGL calls would replace it. A bad config, for
    // instance, prints as 0x3005.
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    error_ = std::string(what) + " failed with EGL error " + code;
    destroy();
    return false;
}

bool HeadlessContext::create(int width, int height) {
    display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY) return fail("eglGetPlatformDisplay(surfaceless)");
    if (!eglInitialize(display_, nullptr, nullptr)) return fail("eglInitialize");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("eglBindAPI");

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                    EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 16, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display_, configAttribs, &config, 1, &count)) return fail("eglChooseConfig");
    // Finding no match still counts as success for eglChooseConfig, so fail() would report 0x3000,
    // EGL_SUCCESS; this branch writes its own message.
    if (count == 0) {
        error_ = "eglChooseConfig found no RGBA8888 pbuffer config for GL ES 2.0";
        destroy();
        return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
    if (context_ == EGL_NO_CONTEXT) return fail("eglCreateContext");
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display_, config, surfaceAttribs);
    if (surface_ == EGL_NO_SURFACE) return fail("eglCreatePbufferSurface");
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) return fail("eglMakeCurrent");
    return true;
}

void HeadlessContext::destroy() {
    if (display_ == EGL_NO_DISPLAY) return;
    // Unbind first: EGL defers destroying a context or surface while it is current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    eglTerminate(display_);
    // Resetting the display turns a second destroy() into a no-op, as when the destructor follows
    // a failed create().
    display_ = EGL_NO_DISPLAY;
    context_ = EGL_NO_CONTEXT;
    surface_ = EGL_NO_SURFACE;
}
