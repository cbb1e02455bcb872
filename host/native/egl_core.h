// The EGL work every surface back end shares: a display, its config and a GL
// ES 2.0 context, the surface a back end makes on them, making them current,
// swapping, and saying what failed.
#ifndef ORVIK_HOST_EGL_CORE_H
#define ORVIK_HOST_EGL_CORE_H

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>
#include <vector>

#include "egl_handles.h"

struct EglConfigSizes {
    int red, green, blue, alpha, depth, stencil, samples;

    bool operator==(const EglConfigSizes& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha && depth == o.depth &&
               stencil == o.stencil && samples == o.samples;
    }
};

// A config as --config list shows it and a missing config's message weighs
// it: these attributes, in this order (NativeHost.CONFIG_ROW_LENGTH).
constexpr EGLint kConfigRowAttributes[] = {EGL_CONFIG_ID,    EGL_RED_SIZE,        EGL_GREEN_SIZE,
                                           EGL_BLUE_SIZE,    EGL_ALPHA_SIZE,      EGL_DEPTH_SIZE,
                                           EGL_STENCIL_SIZE, EGL_SAMPLES,         EGL_SURFACE_TYPE,
                                           EGL_RENDERABLE_TYPE, EGL_NATIVE_VISUAL_ID, EGL_CONFIG_CAVEAT,
                                           EGL_COLOR_COMPONENT_TYPE_EXT};
constexpr int kConfigRowLength = sizeof kConfigRowAttributes / sizeof kConfigRowAttributes[0];

// Why a session failed, as Java is told: sizeRefused for a size past the
// config's pbuffers, which is a SizeLimitException rather than EGL failing;
// configMissing for a --config the display does not have, with the rows of
// every config it does (offered), for Java to name the nearest.
struct SessionFailure {
    std::string message;
    bool sizeRefused = false;
    bool configMissing = false;
    EglConfigSizes wanted{};
    EGLint surfaceType = 0;
    std::vector<EGLint> offered;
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
    // The first config for surfaceType and GL ES 2.0 whose sizes are wanted's
    // exactly: EGL's own match is "at least", and its first a larger one.
    // visualId, unless 0, must be its native visual too.
    bool chooseExactConfig(EGLint surfaceType, const EglConfigSizes& wanted, unsigned long visualId = 0);
    // Every config for surfaceType and GL ES 2.0 of exactly wanted's sizes, in EGL's order.
    bool exactConfigs(EGLint surfaceType, const EglConfigSizes& wanted, std::vector<EGLConfig>* configs);
    // wanted's config when given, else the default one for surfaceType.
    bool chooseConfig(EGLint surfaceType, const EglConfigSizes* wanted) {
        return wanted != nullptr ? chooseExactConfig(surfaceType, *wanted) : chooseRgba8888Config(surfaceType);
    }
    // Every config of the display, kConfigRowLength values each, in EGL's order.
    std::vector<EGLint> configRows() const;
    void useConfig(EGLConfig config) { config_ = config; }
    bool createContext();
    void destroyContext() { context_.reset(); }
    bool hasContext() const { return context_ != nullptr; }
    EGLContext context() const { return context_.get(); }

    bool createPbuffer(int width, int height);
    // A window surface for the platform's native window, whose address EGL keeps.
    bool createWindowSurface(void* nativeWindow);
    void destroySurface() { surface_.reset(); }
    bool makeCurrent();
    // The context current on no surface at all (EGL_KHR_surfaceless_context).
    bool makeCurrentWithoutSurface();
    bool swapBuffers();
    // Frames per swap: 1 waits for the display's refresh where it has one, 0 never waits.
    bool setSwapInterval(int interval);
    bool querySurfaceSize(int* width, int* height);

    EGLDisplay display() const { return display_.get(); }
    int configAttrib(EGLConfig config, EGLint attribute) const;
    int configAttrib(EGLint attribute) const { return configAttrib(config_, attribute); }
    EglConfigSizes configSizes() const { return configSizes(config_); }
    EglConfigSizes configSizes(EGLConfig config) const;
    // The largest pbuffer of the config: EGL_MAX_PBUFFER_WIDTH and _HEIGHT.
    void maxPbufferSize(int* width, int* height) const;
    const char* eglString(EGLint name) const { return eglQueryString(display(), name); }
    bool hasExtension(const char* name) const;

    // Sets failure() to "what failed: EGL_..." and returns false.
    bool fail(const std::string& what);
    void setError(const std::string& why) {
        failure_ = SessionFailure();
        failure_.message = why;
    }
    // A size the config cannot hold: set apart from EGL failing.
    void refuseSize(const std::string& why) {
        setError(why);
        failure_.sizeRefused = true;
    }
    // No config has wanted's sizes for surfaceType: set apart, with what there is.
    void missConfig(const EglConfigSizes& wanted, EGLint surfaceType);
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
