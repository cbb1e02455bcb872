// Put in front of the real GL with LD_PRELOAD: glDrawArrays draws as the
// GL does, until the draw ORVIK_GL_FAULT names ("abort:N" or "segv:N", the
// Nth draw, which is frame N's), where it ends the process as a driver that
// gives up or crashes in a frame would. "clear:N" clears 3 steps too bright
// from the Nth clear colour on, as a driver that gets the clear wrong would,
// and "clear-once:N" the Nth alone, a fault that lasts one frame.
#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

// The GL the library was loaded with: the JVM loads it locally, out of RTLD_NEXT's sight.
void* realGl(const char* name) { return dlsym(dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_NOLOAD), name); }

// N of the fault named kind, or 0.
long faultAt(const char* kind) {
    const char* fault = std::getenv("ORVIK_GL_FAULT");
    size_t length = std::strlen(kind);
    if (fault == nullptr || std::strncmp(fault, kind, length) != 0 || fault[length] != ':') return 0;
    return std::atol(fault + length + 1);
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
    if (draws == faultAt("segv")) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    if (draws == faultAt("abort")) std::abort();
    real(mode, first, count);
}
