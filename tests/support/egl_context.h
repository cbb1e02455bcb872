// A headless GL ES 2.0 context for the tests: the host's EglSession on EGL's
// surfaceless platform, with a pbuffer surface.
#ifndef ORVIK_TEST_EGL_CONTEXT_H
#define ORVIK_TEST_EGL_CONTEXT_H

#include <string>

#include "egl_session.h"

class HeadlessContext {
public:
    // Creates the context and makes it current on this thread; on failure
    // returns false and says why in error().
    bool create(int width, int height) { return session_.openHeadless(width, height); }
    void destroy() { session_.close(); }
    const std::string& error() const { return session_.error(); }

private:
    EglSession session_;
};

#endif
