// The EGL work every surface back end shares: a display, its config and a GL
// ES 2.0 context, the surface a back end makes on them, making them current,
// swapping, and saying what failed.
#ifndef ORVIK_HOST_EGL_CORE_H
#define ORVIK_HOST_EGL_CORE_H

#include <EGL/egl.h>

#include <string>
#include <vector>

#include "egl_handles.h"

struct EglConfigSizes {
    int red, green, blue, alpha, depth, stencil, samples;
};

// Why a session failed, as Java is told: sizeRefused for a size past the
// config's pbuffers, which is a SizeLimitException rather than EGL failing.
struct SessionFailure {
    std::string message;
    bool sizeRefused = false;
};

class EglCore {
public:
    // Each returns false on failure and says why in failure().
    bool openDisplay(EGLenum platform, void* nativeDisplay);
    // The API is bound per thread; a session opened on one thread and made
    // current on another binds it again there.
    bool bindApi();
    // Every config that matches attribs, in EGL's order.
    bool matchingConfigs(const EGLint* attribs, std::vector<EGLConfig>* configs);
    // The first config for surfaceType with exactly 8 bits of red, green,
    // blue and alpha: EGL's own first match may have 10 bits a colour and 2
    // of alpha, which a compositor shows as transparent.
    bool chooseRgba8888Config(EGLint surfaceType);
    void useConfig(EGLConfig config) { config_ = config; }
    bool createContext();
    void destroyContext() { context_.reset(); }
    bool hasContext() const { return context_ != nullptr; }

    bool createPbuffer(int width, int height);
    // A window surface for the platform's native window, whose address EGL keeps.
    bool createWindowSurface(void* nativeWindow);
    void destroySurface() { surface_.reset(); }
    bool makeCurrent();
    bool swapBuffers();
    // Frames per swap: 1 waits for the display's refresh where it has one, 0 never waits.
    bool setSwapInterval(int interval);
    bool querySurfaceSize(int* width, int* height);

    EGLDisplay display() const { return display_.get(); }
    int configAttrib(EGLConfig config, EGLint attribute) const;
    int configAttrib(EGLint attribute) const { return configAttrib(config_, attribute); }
    EglConfigSizes configSizes() const;
    // The largest pbuffer of the config: EGL_MAX_PBUFFER_WIDTH and _HEIGHT.
    void maxPbufferSize(int* width, int* height) const;
    const char* eglString(EGLint name) const { return eglQueryString(display(), name); }

    // Sets failure() to "what failed: EGL_..." and returns false.
    bool fail(const std::string& what);
    void setError(const std::string& why) { failure_ = {why, false}; }
    // A size the config cannot hold: set apart from EGL failing.
    void refuseSize(const std::string& why) { failure_ = {why, true}; }
    const SessionFailure& failure() const { return failure_; }
    const std::string& error() const { return failure_.message; }
    bool sizeRefused() const { return failure_.sizeRefused; }

private:
    // In the order of their making, so each goes before what it was made on.
    EglDisplayOwner display_;
    EGLConfig config_ = nullptr;
    EglContextOwner context_;
    EglSurfaceOwner surface_;
    SessionFailure failure_;
};

#endif
