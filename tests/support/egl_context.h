// A headless GL ES 2.0 context for the tests: the host's headless session on
// EGL's surfaceless platform, with a pbuffer surface, on the GL stack the
// test program was given (gl_stack.h).
#ifndef ORVIK_TEST_EGL_CONTEXT_H
#define ORVIK_TEST_EGL_CONTEXT_H

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "gl_stack.h"
#include "session_factory.h"

class HeadlessContext {
public:
    // Creates the context and makes it current on this thread; on failure,
    // or on a GL that is not the stack's, returns false and says why in error().
    bool create(int width, int height) {
        SessionFailure failure;
        session_ = openSession(HeadlessPbuffer{width, height}, &failure);
        if (session_ == nullptr) {
            error_ = failure.message;
            return false;
        }
        error_ = glStackRendererMismatch(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        if (error_.empty()) return true;
        session_.reset();
        return false;
    }
    void destroy() { session_.reset(); }
    const std::string& error() const { return error_; }

private:
    std::unique_ptr<RenderSession> session_;
    std::string error_;
};

#endif
