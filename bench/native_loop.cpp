// The host's headless run without the JVM: the same EGL context (surfaceless
// platform, an RGBA8888 pbuffer with a depth buffer, GL ES 2.0), what init
// and step call (setupGraphics, renderFrame), each frame then glFinish and
// eglSwapBuffers, timed from the first frame to the last swap. EGL is set up
// here, not through the host's code, so the comparison shares nothing with
// the host but the library. Prints one line on stdout:
//   native: N frames in S s, F frames/s
// Usage: native_loop [--size WxH] [--frames N]; exit 0, 2 usage, 3 EGL/GL.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "log.h"
#include "orvik_exports.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr, "native_loop: %s\nusage: native_loop [--size WxH] [--frames N]\n", why);
    return 2;
}

int eglFailed(const char* call) {
    std::fprintf(stderr, "native_loop: %s failed: EGL error 0x%x\n", call, static_cast<unsigned>(eglGetError()));
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 480;
    int height = 800;
    long frames = 202;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
                return usage("--size takes WxH");
            }
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
            if (frames < 1) return usage("--frames takes a positive count");
        } else {
            return usage("unknown argument");
        }
    }
    // The host prints nothing with --quiet either.
    quendar_log_set_sink([](int, const char*, const char*, void*) {}, nullptr, QUENDAR_LOG_SINK_ONLY);

    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return eglFailed("eglGetPlatformDisplay");
    if (!eglInitialize(display, nullptr, nullptr)) return eglFailed("eglInitialize");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return eglFailed("eglBindAPI");
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_DEPTH_SIZE, 16, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) return eglFailed("eglChooseConfig");
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) return eglFailed("eglCreateContext");
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) return eglFailed("eglCreatePbufferSurface");
    if (!eglMakeCurrent(display, surface, surface, context)) return eglFailed("eglMakeCurrent");

    if (!setupGraphics(width, height)) {
        std::fprintf(stderr, "native_loop: setupGraphics failed\n");
        return 3;
    }
    auto start = std::chrono::steady_clock::now();
    for (long n = 0; n < frames; n++) {
        renderFrame();
        glFinish();
        if (!eglSwapBuffers(display, surface)) return eglFailed("eglSwapBuffers");
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    eglTerminate(display);
    std::printf("native: %ld frames in %.3f s, %.1f frames/s\n", frames, seconds, frames / seconds);
    return 0;
}
