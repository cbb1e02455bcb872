// Where a session draws: a pbuffer (headless_backend.h), an X11 window
// (x11_window_backend.h) or a Wayland toplevel (wayland_backend.h). A back
// end makes the surface and whatever native window is under it; the EGL work
// they share is EglCore's, handed to each call. session_factory.h opens them.
#ifndef ORVIK_HOST_SURFACE_BACKEND_H
#define ORVIK_HOST_SURFACE_BACKEND_H

#include "egl_core.h"

class SurfaceBackend {
public:
    SurfaceBackend() = default;
    virtual ~SurfaceBackend() = default;
    SurfaceBackend(const SurfaceBackend&) = delete;
    SurfaceBackend& operator=(const SurfaceBackend&) = delete;

    // An EGL surface on egl's display and config: a pbuffer of width x
    // height, or the window's at the window's size (width and height unused).
    // Fails as EglCore does, saying why in egl.
    virtual bool createSurface(EglCore& egl, int width, int height) = 0;
    // The native window under the surface, once EGL's surface is gone.
    virtual void destroyNativeSurface() {}
    // After the context is made current on the surface.
    virtual bool afterMakeCurrent(EglCore&) { return true; }
    // Before the swap that hands a frame to the surface.
    virtual bool beforeSwap(EglCore&) { return true; }
    // The surface's size now; a window's follows the window.
    virtual bool surfaceSize(EglCore& egl, int* width, int* height) { return egl.querySurfaceSize(width, height); }
};

#endif
