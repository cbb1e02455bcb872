// A headless GL ES 2.0 context for the tests: the host's EglSession on EGL's
// surfaceless platform, with a pbuffer surface, on the GL stack the test
// program was given (gl_stack.h).
#ifndef ORVIK_TEST_EGL_CONTEXT_H
#define ORVIK_TEST_EGL_CONTEXT_H

#include <GLES2/gl2.h>

#include <string>

#include "egl_session.h"
#include "gl_stack.h"

class HeadlessContext {
public:
    // Creates the context and makes it current on this thread; on failure,
    // or on a GL that is not the stack's, returns false and says why in error().
    bool create(int width, int height) {
        if (!session_.openHeadless(width, height)) {
            error_ = session_.error();
            return false;
        }
        error_ = glStackRendererMismatch(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        if (error_.empty()) return true;
        session_.close();
        return false;
    }
    void destroy() { session_.close(); }
    const std::string& error() const { return error_; }

private:
    EglSession session_;
    std::string error_;
};

#endif
