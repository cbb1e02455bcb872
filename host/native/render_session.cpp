/*
 * Takes away a session's surface, and its context where asked, and makes them anew or keeps the
 * context current without the window. EGL's surface goes before the native window it draws to, and
 * rebuilding runs context, surface, current. Each chain stops at the first failure, with the old
 * surface already gone.
 */
#include "render_session.h"

void RenderSession::destroySurface() {
    egl_.destroySurface();
    backend_->destroyNativeSurface();
}

bool RenderSession::replaceSurface(int width, int height) {
    destroySurface();
    return createSurface(width, height) && makeCurrent();
}

void RenderSession::releaseContext() {
    destroySurface();
    egl_.destroyContext();
}

bool RenderSession::restoreContext(int width, int height) {
    releaseContext();
    return egl_.createContext() && createSurface(width, height) && makeCurrent();
}

bool RenderSession::keepContext(ContextHold* held) {
    *held = egl_.hasExtension("EGL_KHR_surfaceless_context") ? ContextHold::kSurfaceless : ContextHold::kPbuffer1x1;
    return keepContextHeldBy(*held);
}

// The holding pbuffer is the session's surface until replaceSurface: EGL's,
// not the back end's, as nothing is drawn to it.
bool RenderSession::keepContextHeldBy(ContextHold hold) {
    destroySurface();
    if (hold == ContextHold::kSurfaceless) return egl_.makeCurrentWithoutSurface();
    // A config chosen for windows need not support pbuffers, so the bit is tested before one is
    // made.
    if ((egl_.configAttrib(EGL_SURFACE_TYPE) & EGL_PBUFFER_BIT) == 0) {
        egl_.setError("the context cannot be kept current: EGL offers no EGL_KHR_surfaceless_context and the "
                      "config has no pbuffers");
        return false;
    }
    return egl_.createPbuffer(1, 1) && egl_.makeCurrent();
}
