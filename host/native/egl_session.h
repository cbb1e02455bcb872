// A GL ES 2.0 context on an EGL display and the surface it draws to, current
// on the thread that opened it: a pbuffer on the surfaceless platform, an X11
// window, or a Wayland surface.
#ifndef ORVIK_HOST_EGL_SESSION_H
#define ORVIK_HOST_EGL_SESSION_H

#include <EGL/egl.h>

#include <string>

struct EglConfigSizes {
    int red, green, blue, alpha, depth, stencil;
};

// A window's session derives from this one; any is deleted through it.
class EglSession {
public:
    EglSession() = default;
    virtual ~EglSession();
    EglSession(const EglSession&) = delete;
    EglSession& operator=(const EglSession&) = delete;

    // Surfaceless platform, a pbuffer of width x height, made current. On
    // failure returns false, says why in error() and holds nothing;
    // sizeRefused() then tells a size past the config's pbuffers from EGL failing.
    bool openHeadless(int width, int height);
    // openHeadless in two steps, the first of which needs no size and may run
    // on another thread: the display, its config and a context; then the
    // pbuffer, made current with the context on the calling thread. Each
    // fails as openHeadless does.
    bool prepareHeadless();
    bool openPbuffer(int width, int height);
    // The X11 platform on x11Display (an Xlib Display*), a surface for the
    // window, whose visual the config must share, made current. Fails as
    // openHeadless does.
    bool openWindow(void* x11Display, unsigned long window, unsigned long visualId);
    // These return false on failure and say why in error().
    virtual bool makeCurrent();
    // Hands the frame to the surface (for a pbuffer EGL does nothing).
    virtual bool present();
    // Frames per swap: 1 waits for the display's refresh where it has one, 0 never waits.
    bool setSwapInterval(int interval);
    // The surface's size now; a window's follows the window.
    virtual bool surfaceSize(int* width, int* height);
    virtual void close();

    // What the platform does to a surface and a context while the renderer
    // runs. Each fails as the openers do, saying why in error(), but keeps the
    // display and config, so the caller may go on or close().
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
    bool hasContext() const { return context_ != EGL_NO_CONTEXT; }
    // The X window the surface draws to; 0 for a pbuffer.
    unsigned long window() const { return window_; }

    const std::string& error() const { return error_; }
    bool sizeRefused() const { return sizeRefused_; }
    EglConfigSizes configSizes() const;
    // The largest pbuffer of the session's config: EGL_MAX_PBUFFER_WIDTH and _HEIGHT.
    void maxPbufferSize(int* width, int* height) const;
    const char* eglString(EGLint name) const { return eglQueryString(display_, name); }

protected:
    void setError(const std::string& why) { error_ = why; }
    bool fail(const std::string& what);
    bool openDisplay(EGLenum platform, void* nativeDisplay);
    // The first config with exactly 8 bits of red, green, blue and alpha:
    // EGL's own first match may have 10 bits a colour and 2 of alpha, which a
    // compositor shows as transparent.
    bool chooseConfig(EGLint surfaceType);
    bool createContext();
    // A window surface for the platform's native window, which EGL keeps the address of.
    bool createPlatformWindowSurface(void* nativeWindow);
    // A session of another platform makes and destroys its own native window
    // around the EGL surface; width and height are a pbuffer's.
    virtual bool createSurface(int width, int height);
    virtual void destroySurface();

private:
    bool chooseWindowConfig(unsigned long visualId);
    bool pbufferFits(int width, int height);
    bool createPbuffer(int width, int height);
    bool createWindowSurface(unsigned long window);
    int configAttrib(EGLint attribute) const;

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    unsigned long window_ = 0;  // 0: the surface is a pbuffer
    std::string error_;
    bool sizeRefused_ = false;
};

#endif
