/*
 * Opens sessions that need no window: the surfaceless platform gives the display, and a pbuffer is
 * what gets drawn to. The work is split so that display, config and context can be made before a
 * size is known, and the surface added and made current afterwards. Reasons for failure collect in
 * the session's EglCore and are copied out before that session is destroyed.
 */
#include "headless_backend.h"

#include <EGL/eglext.h>

#include "session_factory.h"

namespace {

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Past the config's largest pbuffer EGL promises nothing: Mesa makes the
// surface, then cannot allocate it and crashes in glReadPixels.
bool pbufferFits(EglCore& egl, int width, int height) {
    int maxWidth = 0;
    int maxHeight = 0;
    egl.maxPbufferSize(&maxWidth, &maxHeight);
    if (width <= maxWidth && height <= maxHeight) return true;
    egl.refuseSize("the EGL config's pbuffers are at most " + sizeText(maxWidth, maxHeight) +
                   " (EGL_MAX_PBUFFER_WIDTH x EGL_MAX_PBUFFER_HEIGHT)");
    return false;
}

}  // namespace

// A pbuffer of another size than asked for would be drawn and checked at the wrong size.
bool HeadlessBackend::createSurface(EglCore& egl, int width, int height) {
    // The limit is checked first, so a size past it never reaches EGL.
    if (!pbufferFits(egl, width, height) || !egl.createPbuffer(width, height)) return false;
    int madeWidth = 0;
    int madeHeight = 0;
    if (!egl.querySurfaceSize(&madeWidth, &madeHeight)) return false;
    if (madeWidth != width || madeHeight != height) {
        // setError starts a fresh failure, so this mismatch is not marked as a refused size.
        egl.setError("eglCreatePbufferSurface made a " + sizeText(madeWidth, madeHeight) + " pbuffer, not the " +
                     sizeText(width, height) + " asked for");
        return false;
    }
    return true;
}

std::unique_ptr<RenderSession> prepareHeadlessSession(SessionFailure* failure, const EglConfigSizes* config) {
    auto session = std::make_unique<RenderSession>(std::make_unique<HeadlessBackend>());
    EglCore& egl = session->egl();
    if (egl.openDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY) &&
        egl.chooseConfig(EGL_PBUFFER_BIT, config) && egl.createContext()) {
        return session;
    }
    *failure = egl.failure();
    return nullptr;
}

// The context may have been made on another thread.
bool openPbuffer(RenderSession& prepared, int width, int height) {
    // On false the reason stays in prepared.egl().failure(), and the caller still owns the
    // session.
    return prepared.egl().bindApi() && prepared.createSurface(width, height) && prepared.makeCurrent();
}

std::unique_ptr<RenderSession> openSession(const HeadlessPbuffer& pbuffer, SessionFailure* failure) {
    std::unique_ptr<RenderSession> session = prepareHeadlessSession(failure, pbuffer.config);
    if (session == nullptr) return nullptr;
    if (openPbuffer(*session, pbuffer.width, pbuffer.height)) return session;
    *failure = session->egl().failure();
    // The session, and the failure it holds, is destroyed on this return, hence the copy before
    // it.
    return nullptr;
}

bool headlessConfigRows(std::vector<EGLint>* rows, SessionFailure* failure) {
    // A display is enough to list configs; this local one is terminated on either return.
    EglCore egl;
    if (!egl.openDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY)) {
        *failure = egl.failure();
        return false;
    }
    *rows = egl.configRows();
    return true;
}
