// The host's headless run without the JVM: the same EGL context (see
// pbuffer_context.h), what init and step call (setupGraphics, renderFrame),
// each frame then glFinish and eglSwapBuffers, timed from the first frame to
// the last swap. With --read, the frame is read back instead of glFinish, as
// --verify does: one pixel, eleven, the two rows about the triangle's base,
// the whole frame, or the host's two ways of reading every pixel within 8
// frames, an eighth of the rows each frame (eighths) or the whole frame
// every 8th (whole8) (bare_reads.h). Prints one line on stdout, the median
// frame time as the host's summary gives its p50:
//   native: N frames in S s, F frames/s, median frame M ms
// SIGTERM ends the run after the frame being drawn.
// Usage: native_loop [--size WxH] [--frames N] [--read one|eleven|band|whole|eighths|whole8];
// exit 0, 2 usage, 3 EGL/GL.
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bare_reads.h"
#include "log.h"
#include "loop_arguments.h"
#include "orvik_exports.h"
#include "pbuffer_context.h"

namespace {

volatile std::sig_atomic_t stopAsked = 0;

int usage(const char* why) {
    std::fprintf(stderr,
                 "native_loop: %s\nusage: native_loop [--size WxH] [--frames N] "
                 "[--read one|eleven|band|whole|eighths|whole8]\n",
                 why);
    return 2;
}

int eglFailed(const char* call) {
    std::fprintf(stderr, "native_loop: %s failed: EGL error 0x%x\n", call, static_cast<unsigned>(eglGetError()));
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    LoopArguments args = {480, 800, 202};
    // --read is this program's own; the rest is the loops' shared command line.
    const char* read = nullptr;
    std::vector<char*> shared = {argv[0]};
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--read") == 0 && i + 1 < argc) {
            read = argv[++i];
        } else {
            shared.push_back(argv[i]);
        }
    }
    // Each read is given the frame's index since the first, from 0.
    void (*readBack)(BareReads&, long) = nullptr;
    if (read != nullptr && std::strcmp(read, "one") == 0) {
        readBack = [](BareReads& r, long) { r.onePixel(); };
    } else if (read != nullptr && std::strcmp(read, "eleven") == 0) {
        readBack = [](BareReads& r, long) { r.elevenPixels(); };
    } else if (read != nullptr && std::strcmp(read, "band") == 0) {
        readBack = [](BareReads& r, long) { r.band(r.format); };
    } else if (read != nullptr && std::strcmp(read, "whole") == 0) {
        readBack = [](BareReads& r, long) { r.wholeFrame(); };
    } else if (read != nullptr && std::strcmp(read, "eighths") == 0) {
        readBack = [](BareReads& r, long index) { r.eighth(index); };
    } else if (read != nullptr && std::strcmp(read, "whole8") == 0) {
        readBack = [](BareReads& r, long index) { r.wholeEvery(index); };
    } else if (read != nullptr) {
        return usage("--read takes one, eleven, band, whole, eighths or whole8");
    }
    // Eleven pixels need a frame large enough to hold them apart.
    const int minSide = read != nullptr ? 16 : 1;
    if (const char* why = parseLoopArguments(static_cast<int>(shared.size()), shared.data(), minSide, &args)) {
        return usage(why);
    }
    const int width = args.width;
    const int height = args.height;
    const long frames = args.frames;
    // The host prints nothing with --quiet either.
    quendar_log_set_sink([](int, const char*, const char*, void*) {}, nullptr, QUENDAR_LOG_SINK_ONLY);

    PbufferContext egl;
    const char* failedCall = nullptr;
    if (!openPbufferContext(width, height, &egl, &failedCall)) return eglFailed(failedCall);

    if (!setupGraphics(width, height)) {
        std::fprintf(stderr, "native_loop: setupGraphics failed\n");
        return 3;
    }
    BareReads reads(width, height);
    std::vector<double> frameMillis;
    frameMillis.reserve(static_cast<size_t>(std::min(frames, 1L << 20)));
    // SIGTERM ends the run after the frame being drawn, as it does the host's.
    std::signal(SIGTERM, [](int) { stopAsked = 1; });
    auto start = std::chrono::steady_clock::now();
    auto begin = start;
    long drawn = 0;
    for (; drawn < frames && !stopAsked; drawn++) {
        renderFrame();
        if (readBack != nullptr) {
            readBack(reads, drawn);
        } else {
            glFinish();
        }
        if (!eglSwapBuffers(egl.display, egl.surface)) return eglFailed("eglSwapBuffers");
        auto end = std::chrono::steady_clock::now();
        frameMillis.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        begin = end;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    closePbufferContext(&egl);
    if (drawn == 0) {
        std::fprintf(stderr, "native_loop: stopped before the first frame\n");
        return 3;
    }
    std::nth_element(frameMillis.begin(), frameMillis.begin() + drawn / 2, frameMillis.end());
    std::printf("native: %ld frames in %.3f s, %.1f frames/s, median frame %.3f ms\n", drawn, seconds, drawn / seconds,
                frameMillis[static_cast<size_t>(drawn / 2)]);
    return 0;
}
