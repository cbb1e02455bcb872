// Times a program's frames from one eglSwapBuffers to the next, preloaded
// (LD_PRELOAD), so that the bench holds the host and the native loop to one
// clock, with whatever each does between its frames counted alike. Each
// frame's time in ms goes, a line each, into the file ORVIK_SWAP_TIMES names
// when the program exits; kept in memory until then, so that timing a frame
// writes nothing during it.
#include <EGL/egl.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Swap = EGLBoolean (*)(EGLDisplay, EGLSurface);

struct SwapTimes {
    const char* path = std::getenv("ORVIK_SWAP_TIMES");
    std::vector<double> millis;
    Clock::time_point last;
    bool swapped = false;

    SwapTimes() {
        if (path != nullptr) millis.reserve(1 << 20);
    }

    ~SwapTimes() {
        if (path == nullptr || !swapped) return;  // a process that drew nothing, such as a launcher
        FILE* out = std::fopen(path, "w");
        if (out == nullptr) {
            std::perror(path);
            return;
        }
        for (double ms : millis) std::fprintf(out, "%.6f\n", ms);
        if (std::fclose(out) != 0) std::perror(path);
    }
};

SwapTimes times;

}  // namespace

extern "C" EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    // The caller has libEGL loaded; a JVM loads it after this library, out of RTLD_NEXT's reach.
    static const Swap real =
        reinterpret_cast<Swap>(dlsym(dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD), "eglSwapBuffers"));
    EGLBoolean result = real(display, surface);
    Clock::time_point now = Clock::now();
    if (times.swapped && times.path != nullptr) {
        times.millis.push_back(std::chrono::duration<double, std::milli>(now - times.last).count());
    }
    times.last = now;
    times.swapped = true;
    return result;
}
