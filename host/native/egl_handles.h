// Owners of EGL objects: each frees its object once, and a session's objects
// go in the reverse order of their making when they are members in that order.
#ifndef ORVIK_HOST_EGL_HANDLES_H
#define ORVIK_HOST_EGL_HANDLES_H

#include <EGL/egl.h>

#include <memory>

namespace egl_handles {

// A surface or context current on this thread would outlive its destruction.
inline void releaseCurrent(EGLDisplay display) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

struct TerminateDisplay {
    void operator()(EGLDisplay display) const { eglTerminate(display); }
};

struct DestroySurface {
    EGLDisplay display = EGL_NO_DISPLAY;
    void operator()(EGLSurface surface) const {
        releaseCurrent(display);
        eglDestroySurface(display, surface);
    }
};

struct DestroyContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    void operator()(EGLContext context) const {
        releaseCurrent(display);
        eglDestroyContext(display, context);
    }
};

}  // namespace egl_handles

// EGLDisplay, EGLSurface and EGLContext are all void*; a null one owns nothing.
using EglDisplayOwner = std::unique_ptr<void, egl_handles::TerminateDisplay>;
using EglSurfaceOwner = std::unique_ptr<void, egl_handles::DestroySurface>;
using EglContextOwner = std::unique_ptr<void, egl_handles::DestroyContext>;

#endif
