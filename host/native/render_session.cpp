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
