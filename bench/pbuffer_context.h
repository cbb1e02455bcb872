// The host's headless EGL set-up, made here on its own so that what the
// benchmarks compare with the host shares nothing with it but the library:
// the surfaceless platform, an RGBA8888 pbuffer with a depth buffer, GL ES 2.0,
// current on the calling thread.
#pragma once

#include <EGL/egl.h>

struct PbufferContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

// On failure returns false and names the EGL call that failed.
bool openPbufferContext(int width, int height, PbufferContext* out, const char** failedCall);
void closePbufferContext(PbufferContext* context);
