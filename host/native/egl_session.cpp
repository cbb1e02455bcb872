/*
 * Takes one EGL session from display to teardown: an opener gets a display, picks a config, makes
 * a context and a surface and binds them to the calling thread, each step using the handles stored
 * by the ones before. The && chains stop at the first step that fails; its reason stays in error_
 * while close() frees whatever had been made. Replacing a surface or context later keeps display_
 * and config_, and releases the old object before making the new one.
 */
#include "egl_session.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <vector>

#include "egl_error.h"

// A virtual call in a destructor goes no further down than this class, so a derived close() does
// not run from here: a derived session has to free its own objects in its own destructor.
EglSession::~EglSession() { close(); }

bool EglSession::fail(const std::string& what) {
    // eglGetError tells of the latest EGL call on this thread, so fail() must come straight after
    // the call that failed; another EGL call in between would replace the code.
    error_ = what + " failed: " + eglErrorName(eglGetError());
    return false;
}

bool EglSession::openHeadless(int width, int height) { return prepareHeadless() && openPbuffer(width, height); }

bool EglSession::prepareHeadless() {
    // Cleared so that a size refused in an earlier attempt is not reported for this one.
    sizeRefused_ = false;
    if (openDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY) && chooseConfig(EGL_PBUFFER_BIT) &&
        createContext()) {
        return true;
    }
    // close() does not touch error_, so the reason outlives the cleanup.
    close();
    return false;
}

// The API is bound per thread, and the context may have been made on another.
bool EglSession::openPbuffer(int width, int height) {
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        fail("eglBindAPI(EGL_OPENGL_ES_API)");
    } else if (pbufferFits(width, height) && createPbuffer(width, height) && makeCurrent()) {
        return true;
    }
    // The display and context go too, so after a refused size prepareHeadless must run again
    // before another attempt.
    close();
    return false;
}

bool EglSession::openWindow(void* x11Display, unsigned long window, unsigned long visualId) {
    if (openDisplay(EGL_PLATFORM_X11_KHR, x11Display) && chooseWindowConfig(visualId) && createContext() &&
        createWindowSurface(window) && makeCurrent()) {
        return true;
    }
    close();
    return false;
}

bool EglSession::openDisplay(EGLenum platform, void* nativeDisplay) {
    display_ = eglGetPlatformDisplay(platform, nativeDisplay, nullptr);
    if (display_ == EGL_NO_DISPLAY) return fail("eglGetPlatformDisplay");
    // From here display_ is set, so even when this fails the opener's close() gets as far as
    // eglTerminate.
    if (!eglInitialize(display_, nullptr, nullptr)) return fail("eglInitialize");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("eglBindAPI(EGL_OPENGL_ES_API)");
    return true;
}

bool EglSession::chooseConfig(EGLint surfaceType) {
    const EGLint attribs[] = {EGL_SURFACE_TYPE, surfaceType,
                              EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                              EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                              EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 16, EGL_NONE};
    EGLint count = 0;
    // With no array to fill, this call only counts the matches; the second one fetches them.
    if (!eglChooseConfig(display_, attribs, nullptr, 0, &count)) return fail("eglChooseConfig");
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    // With no match the second call is skipped, the loop has nothing to visit and the message
    // below is reached.
    if (count > 0 && !eglChooseConfig(display_, attribs, configs.data(), count, &count)) return fail("eglChooseConfig");
    for (EGLint i = 0; i < count; i++) {
        // Set before the test because configAttrib reads config_. The sizes asked for are
        // minimums, so a config with 16 bits a colour matches as well and is passed over here, 16
        // not being 8.
        config_ = configs[i];
        if (configAttrib(EGL_RED_SIZE) == 8 && configAttrib(EGL_GREEN_SIZE) == 8 && configAttrib(EGL_BLUE_SIZE) == 8 &&
            configAttrib(EGL_ALPHA_SIZE) == 8) {
            return true;
        }
    }
    // Otherwise the last rejected candidate would stay behind as if chosen.
    config_ = nullptr;
    error_ = "eglChooseConfig found no RGBA8888 config with a depth buffer for GL ES 2.0";
    return false;
}

// The first config in EGL's order (the most colour bits first) whose native
// visual is the window's: a surface on any other would not match the window,
// and a display of 16 bits has only 16-bit visuals.
bool EglSession::chooseWindowConfig(unsigned long visualId) {
    // Minimums of 1 let a 5-6-5 config through, and alpha is not asked for at all; the visual
    // decides among the matches.
    const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
                              EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                              EGL_RED_SIZE, 1, EGL_GREEN_SIZE, 1, EGL_BLUE_SIZE, 1,
                              EGL_DEPTH_SIZE, 16, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display_, attribs, nullptr, 0, &count)) return fail("eglChooseConfig");
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (count > 0 && !eglChooseConfig(display_, attribs, configs.data(), count, &count)) return fail("eglChooseConfig");
    for (EGLint i = 0; i < count; i++) {
        EGLint visual = 0;
        // A config whose visual cannot be read is skipped rather than ending the search.
        if (eglGetConfigAttrib(display_, configs[i], EGL_NATIVE_VISUAL_ID, &visual) &&
            static_cast<unsigned long>(visual) == visualId) {
            config_ = configs[i];
            return true;
        }
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "none of the %d EGL configs for GL ES 2.0 windows with a depth buffer has the"
                  " window's X visual 0x%lx",
                  static_cast<int>(count), visualId);
    // Set directly, not through fail(): no EGL call failed, so the message would have ended in
    // EGL_SUCCESS.
    error_ = text;
    return false;
}

bool EglSession::createContext() {
    const EGLint attribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // Shares with no other context, so textures, programs and buffers of an earlier context do not
    // exist in this one and must be made again after restoreContext.
    context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, attribs);
    if (context_ == EGL_NO_CONTEXT) return fail("eglCreateContext");
    return true;
}

static std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Past the config's largest pbuffer EGL promises nothing: Mesa makes the
// surface, then cannot allocate it and crashes in glReadPixels.
bool EglSession::pbufferFits(int width, int height) {
    int maxWidth = 0;
    int maxHeight = 0;
    maxPbufferSize(&maxWidth, &maxHeight);
    // Each side is checked alone: with a limit of 4096x4096, 5000x10 is refused however few pixels
    // it has.
    if (width <= maxWidth && height <= maxHeight) return true;
    error_ = "the EGL config's pbuffers are at most " + sizeText(maxWidth, maxHeight) +
             " (EGL_MAX_PBUFFER_WIDTH x EGL_MAX_PBUFFER_HEIGHT)";
    sizeRefused_ = true;
    return false;
}

// A pbuffer of another size than asked for would be drawn and checked at the wrong size.
bool EglSession::createPbuffer(int width, int height) {
    const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    // Stored before the checks below, so that a surface which fails them is still freed by close()
    // or destroySurface().
    surface_ = eglCreatePbufferSurface(display_, config_, attribs);
    if (surface_ == EGL_NO_SURFACE) return fail("eglCreatePbufferSurface");
    int madeWidth = 0;
    int madeHeight = 0;
    if (!surfaceSize(&madeWidth, &madeHeight)) return false;
    if (madeWidth != width || madeHeight != height) {
        error_ = "eglCreatePbufferSurface made a " + sizeText(madeWidth, madeHeight) + " pbuffer, not the " +
                 sizeText(width, height) + " asked for";
        return false;
    }
    return true;
}

// On the X11 platform a window surface takes a pointer to the window's XID.
bool EglSession::createWindowSurface(unsigned long window) {
    // The member's address is passed on, not the parameter's, which would dangle after the return.
    // A nonzero window_ also makes createSurface choose the window path from now on.
    window_ = window;
    return createPlatformWindowSurface(&window_);
}

bool EglSession::createPlatformWindowSurface(void* nativeWindow) {
    surface_ = eglCreatePlatformWindowSurface(display_, config_, nativeWindow, nullptr);
    if (surface_ == EGL_NO_SURFACE) return fail("eglCreatePlatformWindowSurface");
    return true;
}

bool EglSession::createSurface(int width, int height) {
    if (window_ != 0) return createWindowSurface(window_);
    sizeRefused_ = false;
    return pbufferFits(width, height) && createPbuffer(width, height);
}

// Released first: a surface current on this thread would outlive eglDestroySurface.
void EglSession::destroySurface() {
    // This unbinds the context as well, so makeCurrent must follow before any more GL calls.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    // Makes a second call harmless, as when restoreContext follows releaseContext.
    surface_ = EGL_NO_SURFACE;
}

bool EglSession::replaceSurface(int width, int height) {
    // The old surface has to go first: EGL refuses a second surface on the same native window. If
    // the new one then fails, the context is still held but not current.
    destroySurface();
    return createSurface(width, height) && makeCurrent();
}

void EglSession::releaseContext() {
    // Also makes the context not current, without which eglDestroyContext would only mark it for
    // deletion later.
    destroySurface();
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    context_ = EGL_NO_CONTEXT;
}

bool EglSession::restoreContext(int width, int height) {
    // Does nothing more if the context was already released, so this works from either state.
    releaseContext();
    return createContext() && createSurface(width, height) && makeCurrent();
}

bool EglSession::makeCurrent() {
    // One surface serves for drawing and reading, so glReadPixels sees what was drawn.
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) return fail("eglMakeCurrent");
    return true;
}

bool EglSession::present() {
    if (!eglSwapBuffers(display_, surface_)) return fail("eglSwapBuffers");
    return true;
}

bool EglSession::setSwapInterval(int interval) {
    if (!eglSwapInterval(display_, interval)) return fail("eglSwapInterval");
    return true;
}

bool EglSession::surfaceSize(int* width, int* height) {
    EGLint w = 0;
    EGLint h = 0;
    // The outputs are written only when both queries succeed.
    if (!eglQuerySurface(display_, surface_, EGL_WIDTH, &w) || !eglQuerySurface(display_, surface_, EGL_HEIGHT, &h)) {
        return fail("eglQuerySurface");
    }
    *width = w;
    *height = h;
    return true;
}

int EglSession::configAttrib(EGLint attribute) const {
    EGLint value = 0;
    // A failed query leaves value at 0; for the pbuffer limits that refuses every positive size.
    eglGetConfigAttrib(display_, config_, attribute, &value);
    return value;
}

void EglSession::maxPbufferSize(int* width, int* height) const {
    *width = configAttrib(EGL_MAX_PBUFFER_WIDTH);
    *height = configAttrib(EGL_MAX_PBUFFER_HEIGHT);
}

EglConfigSizes EglSession::configSizes() const {
    return {configAttrib(EGL_RED_SIZE),   configAttrib(EGL_GREEN_SIZE), configAttrib(EGL_BLUE_SIZE),
            configAttrib(EGL_ALPHA_SIZE), configAttrib(EGL_DEPTH_SIZE), configAttrib(EGL_STENCIL_SIZE)};
}

void EglSession::close() {
    // Lets close() run twice, as when a failed opener is followed by the destructor.
    if (display_ == EGL_NO_DISPLAY) return;
    // Unbound first, since EGL puts off destroying a surface or context that is still current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    eglTerminate(display_);
    display_ = EGL_NO_DISPLAY;
    config_ = nullptr;
    context_ = EGL_NO_CONTEXT;
    surface_ = EGL_NO_SURFACE;
    // Left set, it would make createSurface take the window path in a later pbuffer session.
    window_ = 0;
}
