// A headless GL ES 2.0 context: EGL surfaceless platform, pbuffer surface.
#ifndef ORVIK_TEST_EGL_CONTEXT_H
#define ORVIK_TEST_EGL_CONTEXT_H

#include <EGL/egl.h>

#include <string>

class HeadlessContext {
public:
    HeadlessContext() = default;
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    // Creates the context and makes it current on this thread; on failure
    // returns false and says why in error().
    bool create(int width, int height);
    void destroy();
    const std::string& error() const { return error_; }

private:
    bool fail(const char* what);
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    std::string error_;
};

#endif
