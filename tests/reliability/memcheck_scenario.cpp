// A whole life of liborvikjni.so in a real GL context, for valgrind to watch:
// setup, 1,000 frames, every way a shader build can fail, a second setup.
// Exits 1 with a message when the library does not behave; valgrind's own
// exit code reports memory errors and leaks.
#include <GLES2/gl2.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "egl_context.h"
#include "gl_stack.h"
#include "log_capture.h"
#include "orvik_exports.h"
#include "test_shaders.h"

namespace {

int gFailures = 0;

__attribute__((format(printf, 1, 2))) void fail(const char* fmt, ...) {
    std::fputs("memcheck_scenario: ", stderr);
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stderr, fmt, args);
    va_end(args);
    std::fputc('\n', stderr);
    ++gFailures;
}

// A point inside the triangle, just below the centre.
void expectTriangle(int size, const char* when) {
    GLubyte p[4] = {0, 0, 0, 0};
    glReadPixels(size / 2, size / 2 - 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    if (p[0] == 0 && p[1] == 255 && p[2] == 0) return;
    fail("%s: expected green (0, 255, 0) observed (%d, %d, %d) at (%d, %d)", when, p[0], p[1], p[2], size / 2,
         size / 2 - 4);
}

// Each failure returns 0 and logs one error record with the driver's info log.
void buildFailures(LogCapture& log) {
    const struct {
        const char* name;
        const char* vertex;
        const char* fragment;
    } pairs[] = {
        {"vertex does not compile", kBadSource, kGoodFragment},
        {"fragment does not compile", kGoodVertex, kBadSource},
        {"pair does not link", kGoodVertex, kFragmentReadingVarying},
    };
    for (const auto& p : pairs) {
        log.clear();
        if (createProgram(p.vertex, p.fragment) != 0) fail("%s: createProgram returned a program", p.name);
        if (log.records().size() != 1 || log.records()[0].prio != QUENDAR_LOG_ERROR)
            fail("%s: expected one error record, observed:\n%s", p.name, log.dump().c_str());
    }
    if (loadShader(GL_VERTEX_SHADER, kBadSource) != 0) fail("loadShader built a vertex shader from a bad source");
    if (loadShader(GL_FRAGMENT_SHADER, kBadSource) != 0) fail("loadShader built a fragment shader from a bad source");
    if (loadShader(GL_TEXTURE_2D, kGoodVertex) != 0) fail("loadShader built a shader of no shader type");
    glGetError();  // the GL_INVALID_ENUM of the last call, which the library leaves pending
}

}  // namespace

int main(int argc, char** argv) {
    if (!takeGlStackArgs(&argc, argv)) return 2;
    const std::string missing = missingGlStackEnvironment();
    if (!missing.empty()) {
        fail("%s", missing.c_str());
        return 1;
    }
    const int size = 64;
    HeadlessContext context;
    if (!context.create(size, size)) {
        fail("%s", context.error().c_str());
        return 1;
    }
    LogCapture log;
    if (!setupGraphics(size, size)) fail("first setupGraphics failed");
    for (int frame = 0; frame < 1000; ++frame) renderFrame();
    expectTriangle(size, "frame 1000");

    buildFailures(log);

    if (!setupGraphics(size, size)) fail("second setupGraphics failed");
    renderFrame();
    expectTriangle(size, "the frame after the second setup");
    context.destroy();
    return gFailures == 0 ? 0 : 1;
}
