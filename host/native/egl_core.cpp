/*
 * Brings up EGL for OpenGL ES 2.0 and keeps the display, the chosen config, the context and the
 * surface that the later calls work on. The steps depend on each other: openDisplay comes first,
 * then one of the config choosers sets config_, then the context and a pbuffer or window surface
 * are created from it and made current. Steps that can fail return false and leave a message
 * behind, and a failed exact config search also records what was wanted and what the display
 * offers.
 */
#include "egl_core.h"

#include "egl_error.h"

// eglGetError reports on the thread's latest EGL call and resets it, so this must run before any
// other EGL call. It returns false in every case, which lets callers fail in one statement.
bool EglCore::fail(const std::string& what) {
    setError(what + " failed: " + eglErrorName(eglGetError()));
    return false;
}

bool EglCore::openDisplay(EGLenum platform, void* nativeDisplay) {
    EGLDisplay display = eglGetPlatformDisplay(platform, nativeDisplay, nullptr);
    if (display == EGL_NO_DISPLAY) return fail("eglGetPlatformDisplay");
    // Terminated even when it fails to initialise, as EGL allows.
    display_.reset(display);
    if (!eglInitialize(display, nullptr, nullptr)) return fail("eglInitialize");
    return bindApi();
}

bool EglCore::bindApi() {
    // The binding belongs to the calling thread and decides which API eglCreateContext creates
    // for, so createContext has to run on this same thread.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("eglBindAPI(EGL_OPENGL_ES_API)");
    return true;
}

// Asks twice: a null array yields only the count, then the sized array is filled. No match is a
// success with an empty list, so callers must handle that themselves.
bool EglCore::matchingConfigs(const EGLint* attribs, std::vector<EGLConfig>* configs) {
    EGLint count = 0;
    if (!eglChooseConfig(display(), attribs, nullptr, 0, &count)) return fail("eglChooseConfig");
    configs->resize(static_cast<size_t>(count));
    if (count > 0 && !eglChooseConfig(display(), attribs, configs->data(), count, &count)) {
        return fail("eglChooseConfig");
    }
    // The second call rewrites count with the number actually returned; trimming drops any entries
    // left unfilled.
    configs->resize(static_cast<size_t>(count));
    return true;
}

bool EglCore::chooseRgba8888Config(EGLint surfaceType) {
    const EGLint attribs[] = {EGL_SURFACE_TYPE, surfaceType,
                              EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                              EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                              EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 16, EGL_NONE};
    std::vector<EGLConfig> configs;
    if (!matchingConfigs(attribs, &configs)) return false;
    for (EGLConfig config : configs) {
        // EGL treats the colour sizes as minimums and sorts deeper colours first, so a config with
        // 16 bits a channel can precede the 8-bit one. Depth stays a minimum: 24 bits pass for the
        // 16 asked.
        if (configAttrib(config, EGL_RED_SIZE) == 8 && configAttrib(config, EGL_GREEN_SIZE) == 8 &&
            configAttrib(config, EGL_BLUE_SIZE) == 8 && configAttrib(config, EGL_ALPHA_SIZE) == 8) {
            config_ = config;
            return true;
        }
    }
    setError("eglChooseConfig found no RGBA8888 config with a depth buffer for GL ES 2.0");
    return false;
}

// With a depth of 16 wanted, EGL also returns 24-bit configs; the comparison with configSizes
// drops them. An empty result still returns true.
bool EglCore::exactConfigs(EGLint surfaceType, const EglConfigSizes& wanted, std::vector<EGLConfig>* configs) {
    const EGLint attribs[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                              EGL_RED_SIZE, wanted.red, EGL_GREEN_SIZE, wanted.green, EGL_BLUE_SIZE, wanted.blue,
                              EGL_ALPHA_SIZE, wanted.alpha, EGL_DEPTH_SIZE, wanted.depth,
                              EGL_STENCIL_SIZE, wanted.stencil, EGL_SAMPLES, wanted.samples, EGL_NONE};
    std::vector<EGLConfig> atLeast;
    if (!matchingConfigs(attribs, &atLeast)) return false;
    configs->clear();
    for (EGLConfig config : atLeast) {
        if (configSizes(config) == wanted) configs->push_back(config);
    }
    return true;
}

bool EglCore::chooseExactConfig(EGLint surfaceType, const EglConfigSizes& wanted, unsigned long visualId) {
    std::vector<EGLConfig> configs;
    if (!exactConfigs(surfaceType, wanted, &configs)) return false;
    for (EGLConfig config : configs) {
        // A visualId of 0 accepts the first config with the right sizes; any other value must
        // equal the config's native visual.
        if (visualId == 0 || static_cast<unsigned long>(configAttrib(config, EGL_NATIVE_VISUAL_ID)) == visualId) {
            config_ = config;
            return true;
        }
    }
    missConfig(wanted, surfaceType);
    return false;
}

void EglCore::missConfig(const EglConfigSizes& wanted, EGLint surfaceType) {
    setError("no EGL config has the sizes asked for");
    failure_.configMissing = true;
    failure_.wanted = wanted;
    failure_.surfaceType = surfaceType;
    failure_.offered = configRows();
}

// The rows lie end to end in one flat list: with n attributes in kConfigRowAttributes, config i
// starts at i * n. A failed query gives an empty list and sets no error.
std::vector<EGLint> EglCore::configRows() const {
    EGLint count = 0;
    std::vector<EGLint> rows;
    if (!eglGetConfigs(display(), nullptr, 0, &count) || count <= 0) return rows;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglGetConfigs(display(), configs.data(), count, &count)) return rows;
    configs.resize(static_cast<size_t>(count));
    for (EGLConfig config : configs) {
        for (EGLint attribute : kConfigRowAttributes) rows.push_back(configAttrib(config, attribute));
    }
    return rows;
}

bool EglCore::createContext() {
    const EGLint attribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display(), config_, EGL_NO_CONTEXT, attribs);
    if (context == EGL_NO_CONTEXT) return fail("eglCreateContext");
    context_ = EglContextOwner(context, {display()});
    return true;
}

// config_ must have been chosen with EGL_PBUFFER_BIT in its surface type, or EGL refuses the
// surface.
bool EglCore::createPbuffer(int width, int height) {
    const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display(), config_, attribs);
    if (surface == EGL_NO_SURFACE) return fail("eglCreatePbufferSurface");
    surface_ = EglSurfaceOwner(surface, {display()});
    return true;
}

// What nativeWindow must point to depends on the platform given to openDisplay.
bool EglCore::createWindowSurface(void* nativeWindow) {
    EGLSurface surface = eglCreatePlatformWindowSurface(display(), config_, nativeWindow, nullptr);
    if (surface == EGL_NO_SURFACE) return fail("eglCreatePlatformWindowSurface");
    surface_ = EglSurfaceOwner(surface, {display()});
    return true;
}

bool EglCore::makeCurrent() {
    if (!eglMakeCurrent(display(), surface_.get(), surface_.get(), context_.get())) return fail("eglMakeCurrent");
    return true;
}

// Works only where the display supports contexts without a surface, which hasExtension can check
// beforehand.
bool EglCore::makeCurrentWithoutSurface() {
    if (!eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, context_.get())) {
        return fail("eglMakeCurrent(EGL_NO_SURFACE)");
    }
    return true;
}

bool EglCore::swapBuffers() {
    if (!eglSwapBuffers(display(), surface_.get())) return fail("eglSwapBuffers");
    return true;
}

// Applies to the surface current on this thread, so makeCurrent comes first. An interval of 0
// swaps without waiting for the display's refresh.
bool EglCore::setSwapInterval(int interval) {
    if (!eglSwapInterval(display(), interval)) return fail("eglSwapInterval");
    return true;
}

// The outputs are written only after both queries succeed, so a failure leaves the caller's values
// alone.
bool EglCore::querySurfaceSize(int* width, int* height) {
    EGLint w = 0;
    EGLint h = 0;
    if (!eglQuerySurface(display(), surface_.get(), EGL_WIDTH, &w) ||
        !eglQuerySurface(display(), surface_.get(), EGL_HEIGHT, &h)) {
        return fail("eglQuerySurface");
    }
    *width = w;
    *height = h;
    return true;
}

int EglCore::configAttrib(EGLConfig config, EGLint attribute) const {
    EGLint value = 0;
    // The result is not checked: an attribute that can't be read comes back as 0.
    eglGetConfigAttrib(display(), config, attribute, &value);
    return value;
}

void EglCore::maxPbufferSize(int* width, int* height) const {
    *width = configAttrib(EGL_MAX_PBUFFER_WIDTH);
    *height = configAttrib(EGL_MAX_PBUFFER_HEIGHT);
}

// A whole word of the list: EGL_KHR_surfaceless_context is not EGL_KHR_surfaceless_context_x.
bool EglCore::hasExtension(const char* name) const {
    const char* list = eglString(EGL_EXTENSIONS);
    if (list == nullptr) return false;
    // The added spaces let the first and last names match too: "A B" becomes " A B ", in which " B
    // " is found.
    const std::string extensions = std::string(" ") + list + " ";
    return extensions.find(std::string(" ") + name + " ") != std::string::npos;
}

EglConfigSizes EglCore::configSizes(EGLConfig config) const {
    // The values are positional and must follow the field order of EglConfigSizes.
    return {configAttrib(config, EGL_RED_SIZE),     configAttrib(config, EGL_GREEN_SIZE),
            configAttrib(config, EGL_BLUE_SIZE),    configAttrib(config, EGL_ALPHA_SIZE),
            configAttrib(config, EGL_DEPTH_SIZE),   configAttrib(config, EGL_STENCIL_SIZE),
            configAttrib(config, EGL_SAMPLES)};
}
