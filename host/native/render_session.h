// What Java's session handle points to: a surface back end and the EGL
// objects it draws through, current on the thread that opened them.
#ifndef ORVIK_HOST_RENDER_SESSION_H
#define ORVIK_HOST_RENDER_SESSION_H

#include <memory>

#include "egl_core.h"
#include "surface_backend.h"

class RenderSession {
public:
    explicit RenderSession(std::unique_ptr<SurfaceBackend> backend) : backend_(std::move(backend)) {}

    EglCore& egl() { return egl_; }
    const EglCore& egl() const { return egl_; }
    SurfaceBackend& backend() { return *backend_; }

    // These return false on failure and say why in egl().
    bool createSurface(int width, int height) { return backend_->createSurface(egl_, width, height); }
    bool makeCurrent() { return egl_.makeCurrent() && backend_->afterMakeCurrent(egl_); }
    // Hands the frame to the surface (for a pbuffer EGL does nothing).
    bool present() { return backend_->beforeSwap(egl_) && egl_.swapBuffers(); }
    bool surfaceSize(int* width, int* height) { return backend_->surfaceSize(egl_, width, height); }

    // What the platform does to a surface and a context while the renderer
    // runs. Each fails as the openers do but keeps the display and config,
    // so the caller may go on or delete the session.
    //
    // The surface goes and a new one is made, the context kept current on it:
    // a pbuffer of width x height, or the window's surface again at the
    // window's size (then width and height are not used).
    bool replaceSurface(int width, int height);
    // The context and its surface are destroyed, as when the platform loses
    // them; nothing is current until restoreContext.
    void releaseContext();
    // A new context and surface on the same display and config, current.
    bool restoreContext(int width, int height);

    // What keeps a context current once its surface has gone.
    enum class ContextHold { kSurfaceless = 0, kPbuffer1x1 = 1 };
    // The surface goes and the context stays, current without it: on no
    // surface where EGL offers EGL_KHR_surfaceless_context, else on a 1x1
    // pbuffer of the config. replaceSurface gives it a surface again.
    bool keepContext(ContextHold* held);
    // The same, held as asked.
    bool keepContextHeldBy(ContextHold hold);

private:
    void destroySurface();

    std::unique_ptr<SurfaceBackend> backend_;
    // After the back end, so EGL goes first: its surface draws to the back
    // end's window, and its display is on the back end's connection.
    EglCore egl_;
};

#endif
