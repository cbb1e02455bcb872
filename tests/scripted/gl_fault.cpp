// Put in front of the real GL with LD_PRELOAD: glDrawArrays draws as the
// GL does, until the draw ORVIK_GL_FAULT names ("abort:N" or "segv:N", the
// Nth draw, which is frame N's), where it ends the process as a driver that
// gives up or crashes in a frame would. "clear:N" clears 3 steps too bright
// from the Nth clear colour on, as a driver that gets the clear wrong would,
// and "clear-once:N" the Nth alone, a fault that lasts one frame.
// "abort-first:N" aborts at the Nth draw of the first process only, the one
// that makes the file ORVIK_GL_FAULT_MARK names: a fault that a run again passes.
// "hang-draw:N", "hang-read:N", "hang-swap:N" and "hang-compile:N" never
// return from the Nth glDrawArrays, glReadPixels, eglSwapBuffers or
// glCompileShader, as a driver that waits for a GPU that never answers.
// "refuse-debug:1" refuses every context asked to be a debug one with
// EGL_BAD_ATTRIBUTE, as a display that knows neither way of asking does.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The GL and EGL the libraries were loaded with: the JVM loads them locally, out of RTLD_NEXT's sight.
void* realGl(const char* name) { return dlsym(dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_NOLOAD), name); }

// N of the fault named kind, or 0.
long faultAt(const char* kind) {
    const char* fault = std::getenv("ORVIK_GL_FAULT");
    size_t length = std::strlen(kind);
    if (fault == nullptr || std::strncmp(fault, kind, length) != 0 || fault[length] != ':') return 0;
    return std::atol(fault + length + 1);
}

// Blocks for ever, as a wait on a fence that never signals; a signal's handler still runs.
void hangAt(const char* kind, long& calls) {
    ++calls;
    if (calls != faultAt(kind)) return;
    while (true) pause();
}

}  // namespace

extern "C" GL_APICALL void GL_APIENTRY glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    using Clear = void (*)(GLfloat, GLfloat, GLfloat, GLfloat);
    static Clear real = reinterpret_cast<Clear>(realGl("glClearColor"));
    static long clears = 0;
    long from = faultAt("clear");
    ++clears;
    const bool wrong = (from > 0 && clears >= from) || clears == faultAt("clear-once");
    const GLfloat off = wrong ? 3.0f / 255.0f : 0.0f;
    real(red + off, green + off, blue + off, alpha);
}

extern "C" GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    using Draw = void (*)(GLenum, GLint, GLsizei);
    static Draw real = reinterpret_cast<Draw>(realGl("glDrawArrays"));
    static long draws = 0;
    ++draws;
    static long hangs = 0;
    hangAt("hang-draw", hangs);
    if (draws == faultAt("segv")) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    if (draws == faultAt("abort")) std::abort();
    if (draws == faultAt("abort-first")) {
        const char* mark = std::getenv("ORVIK_GL_FAULT_MARK");
        if (mark != nullptr && open(mark, O_CREAT | O_EXCL | O_WRONLY, 0600) >= 0) std::abort();
    }
    real(mode, first, count);
}

extern "C" GL_APICALL void GL_APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                                    GLenum type, void* pixels) {
    using Read = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    static Read real = reinterpret_cast<Read>(realGl("glReadPixels"));
    static long reads = 0;
    hangAt("hang-read", reads);
    real(x, y, width, height, format, type, pixels);
}

extern "C" GL_APICALL void GL_APIENTRY glCompileShader(GLuint shader) {
    using Compile = void (*)(GLuint);
    static Compile real = reinterpret_cast<Compile>(realGl("glCompileShader"));
    static long compiles = 0;
    hangAt("hang-compile", compiles);
    real(shader);
}

namespace {

void* realEgl(const char* name) { return dlsym(dlopen("libEGL.so.1", RTLD_NOW | RTLD_NOLOAD), name); }

// The error of the call refused here, for the next eglGetError.
EGLint refusal = EGL_SUCCESS;

bool asksDebug(const EGLint* attribs) {
    for (const EGLint* a = attribs; a != nullptr && *a != EGL_NONE; a += 2) {
        if (*a == EGL_CONTEXT_OPENGL_DEBUG || *a == EGL_CONTEXT_FLAGS_KHR) return true;
    }
    return false;
}

}  // namespace

extern "C" EGLContext eglCreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attribs) {
    using Create = EGLContext (*)(EGLDisplay, EGLConfig, EGLContext, const EGLint*);
    static Create real = reinterpret_cast<Create>(realEgl("eglCreateContext"));
    if (faultAt("refuse-debug") > 0 && asksDebug(attribs)) {
        refusal = EGL_BAD_ATTRIBUTE;
        return EGL_NO_CONTEXT;
    }
    return real(display, config, share, attribs);
}

extern "C" EGLint eglGetError() {
    using Error = EGLint (*)();
    static Error real = reinterpret_cast<Error>(realEgl("eglGetError"));
    if (refusal == EGL_SUCCESS) return real();
    EGLint refused = refusal;
    refusal = EGL_SUCCESS;
    return refused;
}

extern "C" EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    using Swap = EGLBoolean (*)(EGLDisplay, EGLSurface);
    static Swap real = reinterpret_cast<Swap>(
        dlsym(dlopen("libEGL.so.1", RTLD_NOW | RTLD_NOLOAD), "eglSwapBuffers"));
    static long swaps = 0;
    hangAt("hang-swap", swaps);
    return real(display, surface);
}
