// Put in front of the real GL with LD_PRELOAD: glDrawArrays draws as the
// GL does, until the draw ORVIK_GL_FAULT names ("abort:N" or "segv:N", the
// Nth draw, which is frame N's), where it ends the process as a driver that
// gives up or crashes in a frame would.
#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

extern "C" GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    using Draw = void (*)(GLenum, GLint, GLsizei);
    // The GL the library was loaded with: the JVM loads it locally, out of RTLD_NEXT's sight.
    static Draw real = reinterpret_cast<Draw>(dlsym(dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_NOLOAD), "glDrawArrays"));
    static long draws = 0;
    const char* fault = std::getenv("ORVIK_GL_FAULT");
    const char* at = fault != nullptr ? std::strchr(fault, ':') : nullptr;
    if (at != nullptr && ++draws == std::atol(at + 1)) {
        if (std::strncmp(fault, "segv:", 5) == 0) {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        }
        std::abort();
    }
    real(mode, first, count);
}
